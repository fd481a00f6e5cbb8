// Where the library lies: the bare file name for blocks, ROOT/bin/win64/<file> for images,
// with ROOT the deployed application's root or the host installation's root.
#include <cstring>
#include <string>

#include "host_call.h"
#include "vrel_names.h"
#include "zkvrel.h"

using namespace vrel_detail;

namespace {

// Copies the host text `value` into `path`, always terminated. False when the text is longer
// than the buffer holds: the cut copy would name some other file.
bool copy_whole_text(const HostValue& value, char (&path)[ZkVrel::pathCapacity]) {
    path[0] = '\0';
    hvGetString(value.get(), path, ZkVrel::pathCapacity);
    path[ZkVrel::pathCapacity - 1] = '\0';  // terminated whatever the host left in a full buffer
    return !(hvIsText(value.get()) && hvGetNumberOfElements(value.get()) >= ZkVrel::pathCapacity);
}

}  // namespace

bool ZkVrel::getLibraryPath(char (&path)[pathCapacity]) const {
    path[0] = '\0';
    if (client != IMAGES_CLIENT) {
        std::memcpy(path, libraryFileName, pathCapacity);
        return true;
    }

    HostValue deployed;
    call_host(deployed, "isdeployed");
    const hvLogical* deployed_flag = hvGetLogicals(deployed.get());
    bool is_deployed = deployed_flag != nullptr && *deployed_flag != 0;

    HostValue root;
    call_host(root, is_deployed ? "sarvroot" : "quillonroot");
    // Leaving now destroys the root, then the "isdeployed" value: the written order.
    if (!copy_whole_text(root, path)) return false;

    std::string joined = path;
    joined += "/bin/";
    joined += platform_folder;
    joined += "/";
    joined += libraryFileName;

    HostValue argument(hvCreateString(joined.c_str()));
    HostValue normalised;
    call_host(normalised, "fullfile", argument);
    const bool whole = copy_whole_text(normalised, path);

    root.reset();
    deployed.reset();
    normalised.reset();
    argument.reset();
    return whole;
}
