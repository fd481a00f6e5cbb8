// A program from outside the project that uses the installed loader library and host libraries,
// built the ways README shows: it loads the installed performance library for the images client,
// calls one of its entry points and has a bad status turned into a host error. The host root
// comes from the environment variable CONSUMER_HOST_ROOT.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host_control.h"
#include "host_error.h"
#include "ippzk_stub.h"
#include "zkvrel.h"

int main() {
    const char* host_root = std::getenv("CONSUMER_HOST_ROOT");
    if (host_root == nullptr) {
        std::printf("CONSUMER_HOST_ROOT is not set\n");
        return 1;
    }
    host_control::set_quillon_root(host_root);
    host_control::set_preference(host_control::ValueContent::logical({1}));
    std::printf("vrel %s\n", vrel_version);

    ZkVrel images(IMAGES_CLIENT);
    hvArray info = nullptr;
    const bool loaded = images.getLibraryInfo(&info);
    char line[256];
    hvGetString(info, line, sizeof line);
    hvDestroyArray(info);
    std::printf("library %s: %s\n", loaded ? "loaded" : "not loaded", line);

    auto add = reinterpret_cast<ippsAdd_32f_fn>(images.getMethodPointer("ippsAdd_32f"));
    if (add == nullptr) {
        std::printf("ippsAdd_32f not found\n");
        return 1;
    }
    const float a = 2.0f, b = 3.0f;
    float sum = 0.0f;
    images.vrelCheckStatus(add(&a, &b, &sum, 1));
    std::printf("ippsAdd_32f: %g\n", sum);

    try {
        images.vrelCheckStatus(ippStsSizeErr);
        std::printf("no host error\n");
        return 1;
    } catch (const HostError& error) {
        std::printf("host error %s: %s\n", error.identifier().c_str(), error.text().c_str());
    }
    return 0;
}
