// Where the library lies: the bare file name for blocks, ROOT/bin/win64/<file> for images,
// with ROOT the deployed application's root or the host installation's root.
#include <cstring>
#include <string>

#include "host_call.h"
#include "vrel_names.h"
#include "zkvrel.h"

using namespace vrel_detail;

void ZkVrel::getLibraryPath(char (&path)[pathCapacity]) const {
    path[0] = '\0';
    if (client != IMAGES_CLIENT) {
        std::memcpy(path, libraryFileName, pathCapacity);
        return;
    }

    HostValue deployed;
    call_host(deployed, "isdeployed");
    const hvLogical* deployed_flag = hvGetLogicals(deployed.get());
    bool is_deployed = deployed_flag != nullptr && *deployed_flag != 0;

    HostValue root;
    call_host(root, is_deployed ? "sarvroot" : "quillonroot");
    hvGetString(root.get(), path, pathCapacity);
    path[pathCapacity - 1] = '\0';  // terminated whatever the host left in a full buffer

    std::string joined = path;
    joined += "/bin/";
    joined += platform_folder;
    joined += "/";
    joined += libraryFileName;

    HostValue argument(hvCreateString(joined.c_str()));
    HostValue normalised;
    call_host(normalised, "fullfile", argument);
    path[0] = '\0';
    hvGetString(normalised.get(), path, pathCapacity);
    path[pathCapacity - 1] = '\0';

    root.reset();
    deployed.reset();
    normalised.reset();
    argument.reset();
}
