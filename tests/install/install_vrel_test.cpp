// The loader library as installed: versioned shared library, header, CMake package and
// pkg-config file, with the host libraries as their own component that both packages name.
// A small consumer is built against the prefix both ways and run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "installed_tree.h"

namespace {

namespace fs = std::filesystem;

const std::string vrel_version = VREL_VERSION_TEXT;
const std::string vrel_soname = std::string("libvrel.so.") + VREL_SOVERSION;
const std::string consumer_source = CONSUMER_SOURCE_DIR;

// What the consumer prints when it has loaded the installed library and used it.
void expect_consumer_worked(const ProgramResult& run) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("vrel " + vrel_version + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("library loaded: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ippsAdd_32f: 5\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("host error images:zkvrel:vrelError: Wrong value of data size.\n"), std::string::npos)
        << run.out;
}

// Configures and builds the consumer with CMake against `prefix`; returns the configure or build result.
ProgramResult build_with_cmake(const std::string& prefix, const std::string& build_dir) {
    std::string configure = shell_quote(CMAKE_COMMAND) + " -S " + shell_quote(consumer_source) + " -B " + shell_quote(build_dir) +
                            " -G " + shell_quote(CONSUMER_GENERATOR) + " -DCMAKE_BUILD_TYPE=Release" +
                            " -DCMAKE_PREFIX_PATH=" + shell_quote(prefix) + " -DCMAKE_CXX_COMPILER=" + shell_quote(CONSUMER_CXX) +
                            " -DCMAKE_CXX_FLAGS=" + shell_quote(CONSUMER_FLAGS);
    const ProgramResult configured = run_shell(configure);
    if (configured.status != 0) return configured;
    return run_shell(shell_quote(CMAKE_COMMAND) + " --build " + shell_quote(build_dir));
}

// Compiles the consumer with the flags pkg-config gives for vrel from `prefix`.
ProgramResult build_with_pkg_config(const std::string& prefix, const std::string& program) {
    const std::string pkg_config = "PKG_CONFIG_PATH=" + shell_quote(prefix + "/lib/pkgconfig") + " pkg-config";
    const std::string command =
        "root=$(" + pkg_config + " --variable=hostroot quillon)\n" +
        "flags=$(" + pkg_config + " --cflags --libs vrel)\n" + shell_quote(CONSUMER_CXX) + " -std=c++20 " +
        CONSUMER_FLAGS + " " + shell_quote(consumer_source + "/main.cpp") + " -o " + shell_quote(program) +
        " -DHOST_ROOT=\"\\\"$root\\\"\" $flags -Wl,-rpath," + shell_quote(prefix + "/lib");
    return run_shell(command);
}

class InstalledVrel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tree = std::make_unique<InstalledTree>(); }
    static void TearDownTestSuite() { tree.reset(); }
    void SetUp() override { ASSERT_EQ(tree->install_result().status, 0) << tree->install_result().err; }
    static std::unique_ptr<InstalledTree> tree;
};
std::unique_ptr<InstalledTree> InstalledVrel::tree;

TEST_F(InstalledVrel, EveryPartIsInItsPlace) {
    const char* parts[] = {
        "include/zkvrel.h",
        "lib/cmake/vrel/vrel-config.cmake",
        "lib/cmake/vrel/vrel-config-version.cmake",
        "lib/pkgconfig/vrel.pc",
        "lib/libhv.so", "lib/libhx.so", "lib/libhu.so", "lib/libhs.so",
        "include/quillon/hv.h", "include/quillon/hx.h", "include/quillon/hu.h", "include/quillon/hs.h",
        "include/quillon/host_control.h", "include/quillon/host_error.h", "include/quillon/ippzk_types.h",
        "lib/cmake/quillon/quillon-config.cmake",
        "lib/pkgconfig/quillon.pc",
        "lib/quillon/bin/win64/libippzkonax.dll",
    };
    for (const char* part : parts) {
        EXPECT_TRUE(file_exists(tree->path(part))) << part << " is not installed";
    }
    EXPECT_EQ(file_exists(tree->path("bin/zomi")), WITH_PROGRAM != 0);
}

TEST_F(InstalledVrel, LibraryCarriesItsVersionAndSoname) {
    const fs::path development_link = tree->path("lib/libvrel.so");
    const fs::path soname_link = tree->path("lib/" + vrel_soname);
    const fs::path library = tree->path("lib/libvrel.so." + vrel_version);
    ASSERT_TRUE(fs::is_symlink(development_link));
    ASSERT_TRUE(fs::is_symlink(soname_link));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(library)));
    EXPECT_EQ(fs::canonical(development_link), fs::canonical(library));
    EXPECT_EQ(fs::canonical(soname_link), fs::canonical(library));

    const ProgramResult dynamic = run_shell("readelf -d " + shell_quote(library.string()));
    ASSERT_EQ(dynamic.status, 0) << dynamic.err;
    EXPECT_NE(dynamic.out.find("Library soname: [" + vrel_soname + "]"), std::string::npos) << dynamic.out;
}

TEST_F(InstalledVrel, CMakeConsumerFindsThePackageAndRuns) {
    TempDir work;
    const ProgramResult built = build_with_cmake(tree->prefix(), work.file("build"));
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const std::string program = work.file("build/consumer");
    expect_consumer_worked(run_program(program, {}));

    // The program names the library by its soname, so a compatible update replaces it.
    const ProgramResult dynamic = run_shell("readelf -d " + shell_quote(program));
    EXPECT_NE(dynamic.out.find("Shared library: [" + vrel_soname + "]"), std::string::npos) << dynamic.out;
}

TEST_F(InstalledVrel, PkgConfigConsumerBuildsAndRuns) {
    const ProgramResult version =
        run_shell("PKG_CONFIG_PATH=" + shell_quote(tree->path("lib/pkgconfig")) + " pkg-config --modversion vrel");
    EXPECT_EQ(version.out, vrel_version + "\n") << version.err;

    TempDir work;
    const std::string program = work.file("consumer");
    const ProgramResult built = build_with_pkg_config(tree->prefix(), program);
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    expect_consumer_worked(run_program(program, {}));
}

TEST_F(InstalledVrel, PackageRefusesAnIncompatibleVersion) {
    TempDir work;
    const std::string project = work.file("source");
    fs::create_directories(project);
    write_file(project + "/CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.25)\nproject(wants_next LANGUAGES NONE)\n"
               "find_package(vrel 99 REQUIRED)\n");
    const ProgramResult configured = run_shell(shell_quote(CMAKE_COMMAND) + " -S " + shell_quote(project) + " -B " +
                                           shell_quote(work.file("build")) + " -DCMAKE_PREFIX_PATH=" + shell_quote(tree->prefix()));
    EXPECT_NE(configured.status, 0);
    EXPECT_NE(configured.err.find("vrel"), std::string::npos) << configured.err;
}

// Without the host component, neither package can be used, and both say what is missing.
TEST(InstallVrelComponents, PackagesNameTheHostAsTheirDependency) {
    InstalledTree tree("vrel");
    ASSERT_EQ(tree.install_result().status, 0) << tree.install_result().err;
    EXPECT_FALSE(file_exists(tree.path("lib/libhv.so")));
    EXPECT_TRUE(file_exists(tree.path("lib/libvrel.so")));

    TempDir work;
    const ProgramResult cmake_build = build_with_cmake(tree.prefix(), work.file("build"));
    EXPECT_NE(cmake_build.status, 0);
    EXPECT_NE(cmake_build.err.find("quillon"), std::string::npos) << cmake_build.err;

    const ProgramResult pkg_config =
        run_shell("PKG_CONFIG_PATH=" + shell_quote(tree.path("lib/pkgconfig")) + " pkg-config --cflags --libs vrel");
    EXPECT_NE(pkg_config.status, 0);
    EXPECT_NE((pkg_config.out + pkg_config.err).find("quillon"), std::string::npos) << pkg_config.err;
}

TEST(InstallVrelComponents, HostComponentHoldsOnlyTheHost) {
    InstalledTree tree("host");
    ASSERT_EQ(tree.install_result().status, 0) << tree.install_result().err;
    EXPECT_TRUE(file_exists(tree.path("lib/libhv.so")));
    EXPECT_TRUE(file_exists(tree.path("include/quillon/hv.h")));
    EXPECT_FALSE(file_exists(tree.path("lib/libvrel.so")));
    EXPECT_FALSE(file_exists(tree.path("include/zkvrel.h")));
    EXPECT_EQ(tree.listing().find("zomi"), std::string::npos) << tree.listing();
}

}  // namespace
