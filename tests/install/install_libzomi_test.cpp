// libzomi as installed: versioned shared library, static library, header, CMake package and
// pkg-config file. A small C consumer is built against the prefix through the CMake package
// (shared and static) and through pkg-config, and run on a sample pair; it prints what the
// program prints for that pair.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "installed_tree.h"

namespace {

namespace fs = std::filesystem;

const std::string library_version = ZOMI_LIBRARY_VERSION_TEXT;
// The soname is the name a linked program records and the loader looks for at start; the file
// itself carries the full version.
const std::string library_soname = std::string("libzomi.so.") + ZOMI_LIBRARY_SOVERSION;
const std::string consumer_source = CONSUMER_SOURCE_DIR;
// SAMPLE_DIR must be a string literal here, because the path is joined to it by the compiler.
const std::string reference = SAMPLE_DIR "/astronaut.raw";
const std::string coded = SAMPLE_DIR "/astronaut-q30.raw";

// What the consumer must print: the version, zomi -d 1's lines for the pair, the mismatch status.
std::string expected_consumer_output() {
    // The -d 1 run writes the factor lines to stderr and the score to stdout, so err is put before
    // out below to match the consumer, which prints both to stdout in that order. The check is an
    // EXPECT because an ASSERT can't be used in a function that returns a value.
    const ProgramResult program = run_program(ZOMI_PATH, {"-d", "1", reference, coded});
    EXPECT_EQ(program.status, 0) << program.err;
    return "zomi " + library_version + "\n" + program.err + program.out +
           "status 2: the two pictures differ in width or height\n";
}

// The expected text is worked out afresh on each call by running the built program, so no score is
// written down here. Stderr must be empty because the consumer writes there only for wrong
// arguments or unreadable pictures.
void expect_consumer_works(const std::string& program) {
    const ProgramResult run = run_program(program, {reference, coded});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected_consumer_output());
    EXPECT_EQ(run.err, "");
}

// Returns the readelf text for callers to search: a library's own soname stands on a "Library
// soname" line, and each library a program needs at run time on a "Shared library" line.
std::string dynamic_section(const std::string& file) {
    const ProgramResult dynamic = run_shell("readelf -d " + shell_quote(file));
    EXPECT_EQ(dynamic.status, 0) << dynamic.err;
    return dynamic.out;
}

// CMAKE_PREFIX_PATH leads find_package to the installed package. A failed configure is returned at
// once, so the caller's message shows the step that really failed and not a build in a half-made
// folder.
ProgramResult configure_and_build(const std::string& prefix, const std::string& source, const std::string& build_dir) {
    const std::string configure = shell_quote(CMAKE_COMMAND) + " -S " + shell_quote(source) + " -B " + shell_quote(build_dir) + " -G " +
                                  shell_quote(CONSUMER_GENERATOR) + " -DCMAKE_BUILD_TYPE=Release" +
                                  " -DCMAKE_PREFIX_PATH=" + shell_quote(prefix) + " -DCMAKE_CXX_COMPILER=" +
                                  shell_quote(CONSUMER_CXX) + " -DZOMI_CONSUMER_LINK_OPTIONS=" + shell_quote(CONSUMER_LINK_FLAGS);
    const ProgramResult configured = run_shell(configure);
    if (configured.status != 0) return configured;
    return run_shell(shell_quote(CMAKE_COMMAND) + " --build " + shell_quote(build_dir));
}

// One installation with both components serves the whole suite. The tests only read it and put
// their own output in a TempDir, which keeps them independent of each other's order; a test that
// changed the tree would break this.
class InstalledLibzomi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree = std::make_unique<InstalledTree>("libzomi");
        // This needs the tree made on the line before, as the second component goes into the same
        // prefix.
        development_install = tree->add_component("libzomi-dev");
    }
    static void TearDownTestSuite() { tree.reset(); }
    // The results are checked before each test, since a fatal failure in SetUp keeps the test's
    // body from running against an incomplete prefix.
    void SetUp() override {
        ASSERT_EQ(tree->install_result().status, 0) << tree->install_result().err;
        ASSERT_EQ(development_install.status, 0) << development_install.err;
    }
    static std::unique_ptr<InstalledTree> tree;
    static ProgramResult development_install;
};
std::unique_ptr<InstalledTree> InstalledLibzomi::tree;
ProgramResult InstalledLibzomi::development_install;

// The run-time component is the library under its soname alone (Debian's libzomi1); the rest is
// the development component (libzomi-dev).
TEST(InstallLibzomiComponents, TheRunTimeComponentHoldsTheLibraryUnderItsSonameAlone) {
    InstalledTree run_time("libzomi");
    ASSERT_EQ(run_time.install_result().status, 0) << run_time.install_result().err;
    // The soname's entry comes first because a name sorts before a longer one that begins with it,
    // as so.1 does before so.1.2.3.
    EXPECT_EQ(run_time.listing(), "lib/" + library_soname + "\nlib/libzomi.so." + library_version + "\n");
}

TEST_F(InstalledLibzomi, TheComponentsHoldTheLibraryAlone) {
    // The entries must stand in the byte order that listing() sorts by. For instance
    // zomi-config-version.cmake precedes zomi-config.cmake because '-' (45) is less than '.' (46).
    // A newly installed file has to be added at its sorted place.
    const std::string expected = "include/zomi.h\n"
                                 "lib/cmake/zomi/zomi-config-version.cmake\n"
                                 "lib/cmake/zomi/zomi-config.cmake\n"
                                 "lib/cmake/zomi/zomi-targets-" BUILD_CONFIG ".cmake\n"
                                 "lib/cmake/zomi/zomi-targets.cmake\n"
                                 "lib/libzomi.a\n"
                                 "lib/libzomi.so\n"
                                 "lib/" + library_soname + "\n"
                                 "lib/libzomi.so." + library_version + "\n"
                                 "lib/pkgconfig/zomi.pc\n";
    EXPECT_EQ(tree->listing(), expected);
}

TEST_F(InstalledLibzomi, TheLibrariesExportTheInterfaceAlone) {
    const fs::path library = tree->path("lib/libzomi.so." + library_version);
    // canonical() follows symbolic links to the end, so equal results prove that the development
    // name and the soname both lead to the versioned file.
    EXPECT_EQ(fs::canonical(tree->path("lib/libzomi.so")), fs::canonical(library));
    EXPECT_EQ(fs::canonical(tree->path("lib/" + library_soname)), fs::canonical(library));
    EXPECT_NE(dynamic_section(library.string()).find("Library soname: [" + library_soname + "]"), std::string::npos);

    // Sorted, one name per line, to match the output of sort below. A function added to the
    // interface must be added here too, and any other exported name fails both comparisons.
    const std::string interface =
        "zomi_default_options\nzomi_engine_create\nzomi_engine_interrupt\nzomi_engine_release\nzomi_engine_score\n"
        "zomi_engine_score_coded\nzomi_engine_set_reference\nzomi_engine_threads\nzomi_out_of_range\nzomi_score\n"
        "zomi_status_message\nzomi_version\n";
    // The -D option reads the dynamic symbol table, the one other programs link against, and
    // --defined-only leaves out what the library itself imports. The third column is the name,
    // after address and type.
    const ProgramResult shared_symbols =
        run_shell("nm -D --defined-only " + shell_quote(library.string()) + " | awk '{print $3}' | sort");
    EXPECT_EQ(shared_symbols.out, interface) << shared_symbols.err;
    // Beside the interface the archive keeps the unwinder's references (DW.ref.*: hidden, weak,
    // the same in every object that has them) global, so that its exceptions unwind, and the weak
    // instances of the standard library's inline functions and templates (names under std::), so
    // that a program's own copies of them replace the archive's instead of leaving it dangling.
    const ProgramResult static_symbols = run_shell(
        "nm -g --defined-only " + shell_quote(tree->path("lib/libzomi.a")) +
        " | awk 'NF == 3 && $3 !~ /^DW[.]ref[.]/ && !($2 ~ /^[WVu]$/ && $3 ~ /^_Z(T[ISV])?N?K?St/) {print $3}' | sort");
    EXPECT_EQ(static_symbols.out, interface) << static_symbols.err;
}

TEST_F(InstalledLibzomi, CMakeConsumersOfBothLibrariesBuildAndRun) {
    TempDir work;
    const ProgramResult built = configure_and_build(tree->prefix(), consumer_source, work.file("build"));
    ASSERT_EQ(built.status, 0) << built.out << built.err;

    const std::string shared_program = work.file("build/consumer_shared");
    expect_consumer_works(shared_program);
    // The program must ask for the soname and not the full version, so that a later library with
    // the same soname can take its place.
    EXPECT_NE(dynamic_section(shared_program).find("Shared library: [" + library_soname + "]"), std::string::npos);

    const std::string static_program = work.file("build/consumer_static");
    expect_consumer_works(static_program);
    // No mention of libzomi at all shows that the archive was linked in and nothing is left to
    // find at run time.
    EXPECT_EQ(dynamic_section(static_program).find("libzomi"), std::string::npos);
}

TEST_F(InstalledLibzomi, PkgConfigConsumerBuildsAndRuns) {
    const std::string pkg_config = "PKG_CONFIG_PATH=" + shell_quote(tree->path("lib/pkgconfig")) + " pkg-config";
    const ProgramResult version = run_shell(pkg_config + " --modversion zomi");
    EXPECT_EQ(version.out, library_version + "\n") << version.err;
    // The unquoted $(...) inside echo squeezes pkg-config's spacing to single blanks, so the text
    // can be compared exactly. With --static the C++ runtime must appear, because a C compiler
    // driver doesn't add it when linking.
    const ProgramResult static_libs = run_shell("echo $(" + pkg_config + " --static --libs-only-l zomi)");
    EXPECT_EQ(static_libs.out, "-lzomi -lstdc++ -lm\n") << static_libs.err;

    TempDir work;
    const std::string program = work.file("consumer");
    // The source precedes the libraries because the linker resolves from left to right. The rpath
    // and the quoted path join into one shell word, and this path lets the program find the
    // library in the temporary prefix.
    const ProgramResult built = run_shell(std::string(PKG_CONSUMER_CC) + " " + shell_quote(consumer_source + "/main.c") +
                                      " -o " + shell_quote(program) + " $(" + pkg_config + " --cflags --libs zomi) -Wl,-rpath," +
                                      shell_quote(tree->path("lib")));
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    expect_consumer_works(program);
}

// README's note for a private prefix: without the rpath the program stops at start for want of
// the library, and LD_LIBRARY_PATH, the note's other way, lets it run.
TEST_F(InstalledLibzomi, PkgConfigProgramOfAPrivatePrefixNeedsTheRunTimePathNote) {
    const std::string pkg_config = "PKG_CONFIG_PATH=" + shell_quote(tree->path("lib/pkgconfig")) + " pkg-config";
    TempDir work;
    const std::string program = work.file("consumer");
    const ProgramResult built = run_shell(std::string(PKG_CONSUMER_CC) + " " + shell_quote(consumer_source + "/main.c") +
                                          " -o " + shell_quote(program) + " $(" + pkg_config + " --cflags --libs zomi)");
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    // A copy known to the system's loader would let the bare program start and spoil the check
    // below. The pipeline's status is grep's, so 0 means that the soname was found in the loader's
    // cache.
    if (run_shell("/sbin/ldconfig -p | grep -q " + shell_quote(library_soname)).status == 0) {
        GTEST_SKIP() << library_soname << " is installed on this system, where any program finds it";
    }
    const ProgramResult bare = run_program(program, {reference, coded});
    EXPECT_NE(bare.status, 0);
    // The loader names the library it could not find, which tells this failure from any other
    // non-zero exit.
    EXPECT_NE(bare.err.find(library_soname), std::string::npos) << bare.err;
    // The assignment before the command holds for that one run, so the same program file now
    // starts without being rebuilt.
    const ProgramResult with_path =
        run_shell("LD_LIBRARY_PATH=" + shell_quote(tree->path("lib")) + " " + shell_quote(program) + " " +
                  shell_quote(reference) + " " + shell_quote(coded));
    EXPECT_EQ(with_path.status, 0) << with_path.err;
    EXPECT_EQ(with_path.out, expected_consumer_output());
}

TEST_F(InstalledLibzomi, PackageRefusesAnIncompatibleVersion) {
    TempDir work;
    const std::string project = work.file("source");
    fs::create_directories(project);
    // Both requests must be refused. Each gets its own build folder, b2 and b0.9, so that the
    // second configure doesn't start from the first one's cache.
    for (const char* wanted : {"2", "0.9"}) {
        // LANGUAGES NONE skips the search for compilers, so the configure step does little besides
        // look for the package.
        write_file(project + "/CMakeLists.txt", std::string("cmake_minimum_required(VERSION 3.25)\n") +
                                                    "project(wants LANGUAGES NONE)\nfind_package(zomi " + wanted +
                                                    " REQUIRED)\n");
        const ProgramResult configured =
            run_shell(shell_quote(CMAKE_COMMAND) + " -S " + shell_quote(project) + " -B " + shell_quote(work.file(std::string("b") + wanted)) +
                  " -DCMAKE_PREFIX_PATH=" + shell_quote(tree->prefix()));
        EXPECT_NE(configured.status, 0) << wanted;
        // CMake lists the versions it considered and turned down. Finding ours there proves that
        // the package was found and refused, not merely missed.
        EXPECT_NE(configured.err.find(library_version), std::string::npos) << configured.err;
    }
}

}  // namespace
