// A small host program: lays out a host root with the performance library, makes a loader
// object, prints the library's version line, calls one entry point and reports a bad status
// through both clients.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host_control.h"
#include "hx.h"
#include "ippzk_stub.h"
#include "zkvrel.h"

namespace fs = std::filesystem;

namespace {

// Makes ROOT/bin/win64/libippzkonax.dll in a fresh temporary folder and returns ROOT.
std::string make_host_root(const char* library) {
    std::string pattern = (fs::temp_directory_path() / "vrel-example-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    fs::create_directories(pattern + "/bin/win64");
    fs::copy_file(library, pattern + "/bin/win64/libippzkonax.dll");
    return pattern;
}

// Prints the host string's text and destroys it.
void print_and_destroy(hvArray text) {
    char line[1024];
    hvGetString(text, line, sizeof line);
    std::printf("library: %s\n", line);
    hvDestroyArray(text);
}

int run(const std::string& root) {
    host_control::set_quillon_root(root);
    host_control::set_preference(host_control::ValueContent::logical({1}));
    host_control::set_feature_enabled("ippNov", true);
    host_control::set_library_folder(root + "/bin/win64");
    host_control::set_thread_count(4);

    ZkVrel images(IMAGES_CLIENT);
    hvArray info = nullptr;
    images.getLibraryInfo(&info);
    print_and_destroy(info);

    auto add = reinterpret_cast<ippsAdd_32f_fn>(images.getMethodPointer("ippsAdd_32f"));
    if (add == nullptr) {
        std::printf("ippsAdd_32f was not found\n");
        return 1;
    }
    float a[1] = {1}, b[1] = {10}, sum[1] = {0};
    IppStatus status = add(a, b, sum, 1);
    images.vrelCheckStatus(status);  // 0: nothing happens
    std::printf("ippsAdd_32f: %g + %g = %g\n", a[0], b[0], sum[0]);

    status = add(a, b, sum, 0);  // a zero length is refused by the library
    std::printf("ippsAdd_32f with length 0 gives status %d\n", status);
    try {
        images.vrelCheckStatus(status);
    } catch (const HostError& error) {
        std::printf("images client: host error %s: %s\n", error.identifier().c_str(), error.text().c_str());
    }

    ZkVrel blocks(BLOCKS_CLIENT);
    std::fflush(stdout);  // keep the printed lines in order with the warning on standard error
    blocks.vrelCheckStatus(status);  // a warning, written to standard error, and we carry on
    std::printf("blocks client: warning %s issued, carrying on\n", host_control::warnings().back().identifier.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* library = argc > 1 ? argv[1] : VREL_EXAMPLE_PERFLIB;
    std::string root = make_host_root(library);
    if (root.empty()) {
        std::fprintf(stderr, "cannot make a host root under %s\n", fs::temp_directory_path().c_str());
        return 1;
    }
    int result = 1;
    try {
        result = run(root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "example failed: %s\n", error.what());
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
