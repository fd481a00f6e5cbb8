// The loader library as installed: versioned shared library, header, CMake package and
// pkg-config file; the host stand-in only as its own component, which both packages name.
// A small extension that uses HostError is built against the prefix with README's two snippets,
// copied verbatim, and run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "installed_tree.h"
#include "support/readme_blocks.h"

namespace {

namespace fs = std::filesystem;

const std::string vrel_version = VREL_VERSION_TEXT;
const std::string vrel_soname = std::string("libvrel.so.") + VREL_SOVERSION;
const std::string extension_source = CONSUMER_SOURCE_DIR "/my_extension.cpp";
const std::string host_root_in_prefix = "lib/quillon";

// The code block of README between <!-- NAME-BEGIN --> and <!-- NAME-END -->, without its fences.
std::string readme_block(const std::string& name) {
    const std::string block = without_fences(marked_block(read_file(README_PATH), name));
    if (block.empty()) throw std::runtime_error("README has no block " + name);
    return block;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A fresh project folder holding the extension's source as my_extension.cpp.
void make_project(const std::string& folder) {
    fs::create_directories(folder);
    write_file(folder + "/my_extension.cpp", read_file(extension_source));
}

// Runs the built extension against the host root installed under `prefix`.
ProgramResult run_extension(const std::string& program, const std::string& prefix) {
    RunOptions options;
    options.environment = {"CONSUMER_HOST_ROOT=" + prefix + "/" + host_root_in_prefix};
    return run_program(program, {}, options);
}

// What the extension prints when it has loaded the installed library and used it.
void expect_extension_worked(const ProgramResult& run) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("vrel " + vrel_version + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("library loaded: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ippsAdd_32f: 5\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("host error images:zkvrel:vrelError: Wrong value of data size.\n"), std::string::npos)
        << run.out;
}

// Configures and builds the extension with README's CMake lines, after the lines that make the
// program, against `prefix`, adding `link_flags` to the link; returns the configure or build
// result. The program is `work`/build/my_extension.
ProgramResult build_with_cmake(const std::string& prefix, const std::string& work, const std::string& link_flags = {}) {
    const std::string project = work + "/project";
    make_project(project);
    write_file(project + "/CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.25)\nproject(my_extension LANGUAGES CXX)\n"
               "set(CMAKE_CXX_STANDARD 20)\nadd_executable(my_extension my_extension.cpp)\n" +
                   readme_block("VREL-CMAKE"));
    const std::string build = work + "/build";
    const std::string configure = shell_quote(CMAKE_COMMAND) + " -S " + shell_quote(project) + " -B " + shell_quote(build) + " -G " +
                                  shell_quote(CONSUMER_GENERATOR) + " -DCMAKE_BUILD_TYPE=Release" +
                                  " -DCMAKE_PREFIX_PATH=" + shell_quote(prefix) +
                                  " -DCMAKE_CXX_COMPILER=" + shell_quote(CONSUMER_CXX) +
                                  " -DCMAKE_CXX_FLAGS=" + shell_quote(CONSUMER_FLAGS) +
                                  " -DCMAKE_EXE_LINKER_FLAGS=" + shell_quote(link_flags);
    const ProgramResult configured = run_shell(configure);
    if (configured.status != 0) return configured;
    return run_shell(shell_quote(CMAKE_COMMAND) + " --build " + shell_quote(build));
}

// Builds the extension with README's pkg-config lines against `prefix`, with `<prefix>` filled in
// and this build's compiler and flags (and `link_flags`) in place of c++; the program is
// `work`/project/my_extension.
ProgramResult build_with_pkg_config(const std::string& prefix, const std::string& work,
                                    const std::string& link_flags = {}) {
    const std::string project = work + "/project";
    make_project(project);
    // Each line is matched from its start: the block after a newline.
    std::string commands(1, '\n');
    commands += replace_all(readme_block("VREL-PKG-CONFIG"), "<prefix>", shell_quote(prefix));
    std::string compiler(1, '\n');
    compiler += shell_quote(CONSUMER_CXX);
    compiler += " " CONSUMER_FLAGS " ";
    compiler += link_flags;
    compiler += ' ';
    commands = replace_all(commands, "\nc++ ", compiler);
    return run_shell(commands, project);
}

// The file names of the shared libraries that `program` names as needed.
std::set<std::string> needed_libraries(const std::string& program) {
    const ProgramResult dynamic = run_shell("readelf -d " + shell_quote(program));
    std::set<std::string> names;
    const std::string tag = "Shared library: [";
    for (std::size_t at = dynamic.out.find(tag); at != std::string::npos; at = dynamic.out.find(tag, at)) {
        at += tag.size();
        const std::string name = dynamic.out.substr(at, dynamic.out.find(']', at) - at);
        names.insert(fs::path(name).filename().string());
    }
    return names;
}

// vrel's component, with the host stand-in added as its own component.
class InstalledVrel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree = std::make_unique<InstalledTree>("vrel");
        host_install = tree->add_component("host");
    }
    static void TearDownTestSuite() { tree.reset(); }
    void SetUp() override {
        ASSERT_EQ(tree->install_result().status, 0) << tree->install_result().err;
        ASSERT_EQ(host_install.status, 0) << host_install.err;
    }
    static std::unique_ptr<InstalledTree> tree;
    static ProgramResult host_install;
};
std::unique_ptr<InstalledTree> InstalledVrel::tree;
ProgramResult InstalledVrel::host_install;

const char* const host_parts[] = {
    "lib/libhv.so", "lib/libhx.so", "lib/libhu.so", "lib/libhs.so",
    "include/quillon/hv.h", "include/quillon/hx.h", "include/quillon/hu.h", "include/quillon/hs.h",
    "include/quillon/host_control.h", "include/quillon/host_error.h", "include/quillon/ippzk_types.h",
    "lib/cmake/quillon/quillon-config.cmake",
    "lib/pkgconfig/quillon.pc",
    "lib/quillon/bin/win64/libippzkonax.dll",
};

TEST_F(InstalledVrel, EveryPartIsInItsPlace) {
    const char* parts[] = {
        "include/zkvrel.h",
        "lib/cmake/vrel/vrel-config.cmake",
        "lib/cmake/vrel/vrel-config-version.cmake",
        "lib/pkgconfig/vrel.pc",
    };
    for (const char* part : parts) EXPECT_TRUE(file_exists(tree->path(part))) << part << " is not installed";
    for (const char* part : host_parts) EXPECT_TRUE(file_exists(tree->path(part))) << part << " is not installed";
    EXPECT_FALSE(file_exists(tree->path("bin/zomi")));
}

// A default installation, into a system prefix say, holds the zomi deliverables but neither vrel
// (whose packages name the host's) nor the host stand-in: every pkg-config file in it is complete
// with what the prefix holds.
TEST(InstallVrelComponents, DefaultInstallationLeavesOutVrelAndTheHostStandIn) {
    InstalledTree tree;
    ASSERT_EQ(tree.install_result().status, 0) << tree.install_result().err;
    EXPECT_FALSE(file_exists(tree.path("lib/libvrel.so")));
    EXPECT_FALSE(file_exists(tree.path("include/zkvrel.h")));
    for (const char* part : host_parts) EXPECT_FALSE(file_exists(tree.path(part))) << part << " is installed";
    EXPECT_EQ(tree.listing().find("quillon"), std::string::npos) << tree.listing();
    EXPECT_EQ(tree.listing().find("vrel"), std::string::npos) << tree.listing();

    const std::string pkgconfig_dir = tree.path("lib/pkgconfig");
    if (!fs::is_directory(pkgconfig_dir)) return;
    for (const auto& entry : fs::directory_iterator(pkgconfig_dir)) {
        const std::string package = entry.path().stem().string();
        const ProgramResult complete = run_shell("PKG_CONFIG_LIBDIR=" + shell_quote(pkgconfig_dir) +
                                                 " pkg-config --print-errors --cflags --libs " + shell_quote(package));
        EXPECT_EQ(complete.status, 0) << package << ": " << complete.err;
    }
}

TEST_F(InstalledVrel, ReadmeCMakeLinesBuildAnExtensionThatRuns) {
    TempDir work;
    const ProgramResult built = build_with_cmake(tree->prefix(), work.path());
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const std::string program = work.file("build/my_extension");
    expect_extension_worked(run_extension(program, tree->prefix()));

    // The program names the library by its soname, so a compatible update replaces it.
    EXPECT_EQ(needed_libraries(program).count(vrel_soname), 1u);
}

TEST_F(InstalledVrel, ReadmePkgConfigLinesBuildAnExtensionThatRuns) {
    const ProgramResult version =
        run_shell("PKG_CONFIG_PATH=" + shell_quote(tree->path("lib/pkgconfig")) + " pkg-config --modversion vrel");
    EXPECT_EQ(version.out, vrel_version + "\n") << version.err;

    TempDir work;
    const ProgramResult built = build_with_pkg_config(tree->prefix(), work.path());
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    expect_extension_worked(run_extension(work.file("project/my_extension"), tree->prefix()));
}

// Both routes hand the program the same libraries: the loader and all four host libraries. The
// linker keeps every library it is given, so that the program's list shows the link line.
TEST_F(InstalledVrel, BothRoutesLinkTheSameLibraries) {
    const std::string keep_every_library = "-Wl,--no-as-needed";
    TempDir cmake_work, pkg_config_work;
    ASSERT_EQ(build_with_cmake(tree->prefix(), cmake_work.path(), keep_every_library).status, 0);
    ASSERT_EQ(build_with_pkg_config(tree->prefix(), pkg_config_work.path(), keep_every_library).status, 0);
    const std::set<std::string> from_cmake = needed_libraries(cmake_work.file("build/my_extension"));
    const std::set<std::string> from_pkg_config = needed_libraries(pkg_config_work.file("project/my_extension"));
    EXPECT_EQ(from_cmake, from_pkg_config);
    for (const char* library : {"libhv.so", "libhx.so", "libhu.so", "libhs.so"}) {
        EXPECT_EQ(from_cmake.count(library), 1u) << library;
    }
    EXPECT_EQ(from_cmake.count(vrel_soname), 1u);
}

// Without the rpath that README's note asks for, a program built against a private prefix does
// not start: the note is needed.
TEST_F(InstalledVrel, PkgConfigBuildWithoutTheRpathDoesNotStart) {
    TempDir work;
    const std::string project = work.file("project");
    make_project(project);
    const std::string pkg_config = "PKG_CONFIG_PATH=" + shell_quote(tree->path("lib/pkgconfig")) + " pkg-config";
    const ProgramResult built = run_shell(shell_quote(CONSUMER_CXX) + " " + CONSUMER_FLAGS +
                                          " -std=c++20 my_extension.cpp -o my_extension $(" + pkg_config +
                                          " --cflags --libs vrel)",
                                      project);
    ASSERT_EQ(built.status, 0) << built.err;
    const ProgramResult run = run_extension(work.file("project/my_extension"), tree->prefix());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("libvrel.so"), std::string::npos) << run.err;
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
    const ProgramResult cmake_build = build_with_cmake(tree.prefix(), work.path());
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
