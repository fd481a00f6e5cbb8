// What the loader library exports: the class ZkVrel, its type data and the two version texts.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "support/run_program.h"
#include "zkvrel.h"

namespace {

// Demangled names of the dynamic symbols that the library defines.
std::set<std::string> exported_names() {
    ProgramResult listed = run_program(NM_PROGRAM, {"-D", "--defined-only", "-C", "--format=posix", VREL_LIBRARY_PATH});
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::set<std::string> names;
    std::istringstream lines(listed.out);
    std::string line;
    while (std::getline(lines, line)) {
        // posix format: "<name> <type> <value> [<size>]"; demangled names hold spaces, so cut from the right.
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.size() < 3) continue;
        std::size_t tail = words.size() >= 4 && words[words.size() - 3].size() == 1 ? 3 : 2;
        std::string name;
        for (std::size_t i = 0; i + tail < words.size(); ++i) name += (i ? " " : "") + words[i];
        names.insert(name);
    }
    return names;
}

bool belongs_to_the_interface(const std::string& name) {
    static const std::regex allowed(
        R"(ZkVrel::.*|vtable for ZkVrel|typeinfo for ZkVrel|typeinfo name for ZkVrel|vrel_version|vrel_build_date)");
    return std::regex_match(name, allowed);
}

TEST(VrelExports, ExportsTheWholeClassAndTheVersionDataOnly) {
    std::set<std::string> names = exported_names();
    for (const auto& name : names) EXPECT_TRUE(belongs_to_the_interface(name)) << "also exported: " << name;

    const char* required[] = {
        "ZkVrel::ZkVrel(client_tag)",
        "ZkVrel::ZkVrel(ZkVrel const&)",
        "ZkVrel::operator=(ZkVrel const&)",
        "ZkVrel::~ZkVrel()",
        "ZkVrel::getMethodPointer(char const*)",
        "ZkVrel::vrelCheckStatus(int) const",
        "ZkVrel::getLibraryInfo(hvValue**)",
        "ZkVrel::isVrelEnabled() const",
        "ZkVrel::ippIsEnvironmentVariableSet() const",
        "ZkVrel::ippGetPreferenceSetting() const",
        "ZkVrel::getLibraryPath(char (&) [260]) const",
        "vtable for ZkVrel",
        "typeinfo for ZkVrel",
        "vrel_version",
        "vrel_build_date",
    };
    for (const char* name : required) EXPECT_EQ(names.count(name), 1u) << "not exported: " << name;
}

TEST(VrelExports, VirtualSlotsAreTheDecisionThenTheDestructor) {
    void* library = dlopen(VREL_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "the test links the loader library";
    auto** vtable = static_cast<void**>(dlsym(library, "_ZTV6ZkVrel"));
    ASSERT_NE(vtable, nullptr);
    // Itanium layout: offset-to-top, type information, then the virtual slots in order.
    EXPECT_EQ(vtable[2], dlsym(library, "_ZNK6ZkVrel13isVrelEnabledEv"));
    EXPECT_EQ(vtable[3], dlsym(library, "_ZN6ZkVrelD1Ev"));
    EXPECT_EQ(vtable[4], dlsym(library, "_ZN6ZkVrelD0Ev"));
    dlclose(library);
}

TEST(VrelExports, VersionTextsHaveTheirForms) {
    EXPECT_TRUE(std::regex_match(vrel_version, std::regex(R"([0-9]+\.[0-9]+\.[0-9]+\.[0-9]+)"))) << vrel_version;
    EXPECT_TRUE(std::regex_match(vrel_build_date,
                                 std::regex(R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [1-9][0-9]? [0-9]{4})")))
        << vrel_build_date;
}

TEST(VrelExports, ClientTagsHaveTheirValues) {
    EXPECT_EQ(static_cast<int>(IMAGES_CLIENT), 0);
    EXPECT_EQ(static_cast<int>(BLOCKS_CLIENT), 1);
    EXPECT_EQ(sizeof(client_tag), 4u);
}

}  // namespace
