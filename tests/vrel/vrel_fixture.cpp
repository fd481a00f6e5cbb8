#include "vrel_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::string lay_out_library(const std::string& root, LibraryBuild build) {
    fs::create_directories(root + "/bin/win64");
    const char* source = build == LibraryBuild::full ? PERFLIB_FULL_PATH : PERFLIB_NOVERSION_PATH;
    std::string target = library_path_under(root);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

std::string library_path_under(const std::string& root) { return root + "/bin/win64/libippzkonax.dll"; }

void VrelTest::SetUp() {
    host_control::reset();
    unsetenv("ONAX_VREL_OFF");
    root = root_dir.path();
    host_control::set_quillon_root(root);
    host_control::set_sarv_root(root + "/deployed");
    host_control::set_preference(host_control::ValueContent::logical({1}));
    host_control::set_feature_enabled("ippNov", true);
    host_control::set_library_folder(root + "/bin/win64");
    lay_out_library(root);
}

void VrelTest::TearDown() {
    unsetenv("ONAX_VREL_OFF");
    EXPECT_EQ(host_control::live_values(), 0u) << "host values left undestroyed";
    EXPECT_EQ(host_control::invalid_destroys(), 0u) << "host values destroyed twice";
    EXPECT_EQ(host_control::live_blocks(), 0u) << "host memory left unfreed";
    EXPECT_EQ(host_control::invalid_frees(), 0u);
    EXPECT_EQ(host_control::open_libraries(), 0u) << "libraries left loaded";
}

int VrelTest::recorded_threads(ZkVrel& object) {
    auto read = entry<ippGetNumThreads_fn>(object, "ippGetNumThreads");
    if (read == nullptr) return -1;
    int count = -1;
    read(&count);
    return count;
}

int VrelTest::thread_calls(ZkVrel& object) {
    auto calls = entry<zkStubSetNumThreadsCalls_fn>(object, "zkStubSetNumThreadsCalls");
    return calls != nullptr ? calls() : -1;
}

std::string VrelTest::take_text(hvArray value) {
    EXPECT_TRUE(hvIsText(value));
    std::string text(hvGetNumberOfElements(value) + 1, '\0');
    hvGetString(value, text.data(), text.size());
    text.pop_back();
    hvDestroyArray(value);
    return text;
}
