// A program from outside the project that uses the installed loader library and host libraries:
// it loads the installed performance library for the images client, calls one of its entry
// points and has a bad status turned into a host error.
#include <cstdio>
#include <string>

#include "host_control.h"
#include "host_error.h"
#include "ippzk_stub.h"
#include "zkvrel.h"

#ifndef HOST_ROOT
#error "HOST_ROOT must name the installed host root"
#endif

int main() {
    host_control::set_quillon_root(HOST_ROOT);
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
