// Where the library is looked for, and that every host value made on the way is destroyed.
#include <filesystem>

#include "vrel_fixture.h"

namespace {

struct RootCase {
    const char* label;
    bool deployed;
    const char* root_function;
};

void PrintTo(const RootCase& c, std::ostream* out) { *out << c.label; }

class RootTest : public VrelTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(RootTest, ImagesPathIsUnderTheHostRoot) {
    host_control::set_deployed(GetParam().deployed);
    std::string chosen_root = GetParam().deployed ? root + "/deployed" : root;
    lay_out_library(chosen_root);

    ZkVrel object(IMAGES_CLIENT);
    ASSERT_EQ(host_control::loads().size(), 1u);
    EXPECT_EQ(host_control::loads()[0].requested, library_path_under(chosen_root));
    EXPECT_EQ(host_control::loads()[0].status, 0);

    std::vector<std::string> names;
    for (const auto& call : host_control::host_calls()) names.push_back(call.name);
    EXPECT_EQ(names, (std::vector<std::string>{"onaxgetpref", "isdeployed", GetParam().root_function, "fullfile"}));
    const auto& full_file = host_control::host_calls().back();
    EXPECT_EQ(full_file.inputs, std::vector<std::string>{chosen_root + "/bin/win64/libippzkonax.dll"});
}

INSTANTIATE_TEST_SUITE_P(Roots, RootTest,
                         ::testing::Values(RootCase{"installed", false, "quillonroot"},
                                           RootCase{"deployed", true, "sarvroot"}),
                         [](const ::testing::TestParamInfo<RootCase>& info) { return std::string(info.param.label); });

TEST_F(VrelTest, FullfileNormalisesTheJoinedPath) {
    host_control::set_quillon_root(root + "//./");
    ZkVrel object(IMAGES_CLIENT);
    ASSERT_EQ(host_control::loads().size(), 1u);
    EXPECT_EQ(host_control::host_calls().back().inputs[0], root + "//.//bin/win64/libippzkonax.dll");
    EXPECT_EQ(host_control::loads()[0].requested, library_path_under(root));
    EXPECT_NE(object.getMethodPointer("ippsAdd_32f"), nullptr);
}

TEST_F(VrelTest, BlocksLoadsTheBareNameWithoutHostCalls) {
    ZkVrel object(BLOCKS_CLIENT);
    ASSERT_EQ(host_control::loads().size(), 1u);
    EXPECT_EQ(host_control::loads()[0].requested, "libippzkonax.dll");
    EXPECT_EQ(host_control::loads()[0].resolved, library_path_under(root));
    EXPECT_TRUE(host_control::host_calls().empty());
    EXPECT_NE(object.getMethodPointer("ippsAdd_32f"), nullptr);
}

TEST_F(VrelTest, HostValuesAreDestroyedInTheWrittenOrder) {
    ZkVrel object(IMAGES_CLIENT);
    std::vector<std::string> destroyed;
    for (const auto& event : host_control::destroyed_values()) destroyed.push_back(event.origin);
    // The preference: argument, then result. The path: root, "isdeployed", "fullfile", argument.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"hvCreateString", "onaxgetpref", "quillonroot", "isdeployed",
                                                   "fullfile", "hvCreateString"}));
    EXPECT_EQ(host_control::destroyed_values().front().text, "UseVREL");
    EXPECT_EQ(host_control::destroyed_values().back().text, library_path_under(root));
    EXPECT_EQ(host_control::created_values().size(), host_control::destroyed_values().size());
}

// Roots near the 260-character path buffer. ROOT/bin/win64/libippzkonax.dll is 27 characters
// longer than ROOT, so a root of 232 characters gives a joined path of 259 that just fits with its
// terminator, and one of 233 characters does not. A path that does not fit is never cut and
// loaded: a copy of the library waits at every cut name to show if it were.
struct LongRootCase {
    const char* label;
    client_tag client;
    bool deployed;
    std::size_t root_length;
    bool loads;
};

void PrintTo(const LongRootCase& c, std::ostream* out) { *out << c.label; }

class LongRootTest : public VrelTest, public ::testing::WithParamInterface<LongRootCase> {
protected:
    // A root of exactly `length` characters inside the test's root folder, with the library laid out.
    std::string long_root(std::size_t length) {
        constexpr std::size_t longest_folder_name = 100;
        std::string made = root;
        while (made.size() < length) {
            const std::size_t left = length - made.size() - 1;
            made += "/" + std::string(left < longest_folder_name ? left : longest_folder_name, 'r');
        }
        lay_out_library(made);
        return made;
    }
    // Copies of the library where a cut root or a cut joined path would lead.
    void lay_out_decoys(const std::string& chosen) {
        const std::size_t kept = ZkVrel::pathCapacity - 1;
        const std::string full = library_path_under(chosen);
        if (chosen.size() > kept) lay_out_library(chosen.substr(0, kept));
        else if (full.size() > kept) std::filesystem::copy_file(library_path_under(root), full.substr(0, kept));
    }
};

TEST_P(LongRootTest, APathThatDoesNotFitIsNotLoaded) {
    const LongRootCase& c = GetParam();
    const std::string chosen = long_root(c.root_length);
    ASSERT_EQ(chosen.size(), c.root_length);
    lay_out_decoys(chosen);
    host_control::set_deployed(c.deployed);
    if (c.deployed) host_control::set_sarv_root(chosen);
    else host_control::set_quillon_root(chosen);

    ZkVrel object(c.client);
    hvArray info = nullptr;
    const bool described = object.getLibraryInfo(&info);
    const std::string line = take_text(info);
    void* add = object.getMethodPointer("ippsAdd_32f");
    if (c.loads) {
        ASSERT_EQ(host_control::loads().size(), 1u);
        const std::string expected = c.client == IMAGES_CLIENT ? library_path_under(chosen) : "libippzkonax.dll";
        EXPECT_EQ(host_control::loads()[0].requested, expected);
        EXPECT_EQ(host_control::loads()[0].status, 0);
        EXPECT_TRUE(described) << line;
        EXPECT_NE(add, nullptr);
    } else {
        // As for a missing file: the object waits, every lookup tries again, and it says nothing itself.
        EXPECT_TRUE(host_control::loads().empty()) << host_control::loads()[0].requested;
        EXPECT_FALSE(described);
        EXPECT_EQ(line, "Library libippzkonax.dll could not be loaded.");
        EXPECT_EQ(add, nullptr);
        EXPECT_EQ(host_control::count_calls(c.deployed ? "sarvroot" : "quillonroot"), 4u);
        EXPECT_TRUE(host_control::errors().empty());
        EXPECT_TRUE(host_control::warnings().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LongRootTest,
    ::testing::Values(LongRootCase{"images_232_fits", IMAGES_CLIENT, false, 232, true},
                      LongRootCase{"images_233_does_not_fit", IMAGES_CLIENT, false, 233, false},
                      LongRootCase{"deployed_232_fits", IMAGES_CLIENT, true, 232, true},
                      LongRootCase{"deployed_233_does_not_fit", IMAGES_CLIENT, true, 233, false},
                      LongRootCase{"root_longer_than_the_buffer", IMAGES_CLIENT, false, 300, false},
                      LongRootCase{"blocks_233_loads_the_bare_name", BLOCKS_CLIENT, false, 233, true}),
    [](const ::testing::TestParamInfo<LongRootCase>& info) { return std::string(info.param.label); });

TEST_F(VrelTest, ALongPathIsLoadedOnceTheRootIsShortAgain) {
    host_control::set_quillon_root(root + "/" + std::string(ZkVrel::pathCapacity, 'r'));
    ZkVrel object(IMAGES_CLIENT);
    EXPECT_EQ(object.getMethodPointer("ippsAdd_32f"), nullptr);
    host_control::set_quillon_root(root);
    EXPECT_NE(object.getMethodPointer("ippsAdd_32f"), nullptr);
    ASSERT_EQ(host_control::loads().size(), 1u);
    EXPECT_EQ(host_control::loads()[0].requested, library_path_under(root));
}

class HostErrorTest : public VrelTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostErrorTest, AHostErrorPartWayStillDestroysEveryValue) {
    host_control::set_raising_function(GetParam());
    EXPECT_THROW(ZkVrel object(IMAGES_CLIENT), HostError);
    EXPECT_EQ(host_control::live_values(), 0u);
    EXPECT_EQ(host_control::created_values().size(), host_control::destroyed_values().size());
    EXPECT_TRUE(host_control::loads().empty());
}

INSTANTIATE_TEST_SUITE_P(Functions, HostErrorTest,
                         ::testing::Values("onaxgetpref", "isdeployed", "quillonroot", "fullfile"));

TEST_F(VrelTest, AHostErrorInALaterLookupLeavesNothingBehind) {
    std::filesystem::remove(library_path_under(root));
    ZkVrel object(IMAGES_CLIENT);
    host_control::set_raising_function("fullfile");
    EXPECT_THROW(object.getMethodPointer("ippsAdd_32f"), HostError);
    EXPECT_EQ(host_control::live_values(), 0u);
}

TEST_F(VrelTest, AFailingTextCreationLeavesNothingBehind) {
    host_control::fail_string_creation_at(1);  // the "UseVREL" argument
    EXPECT_THROW(ZkVrel first(IMAGES_CLIENT), HostError);
    host_control::fail_string_creation_at(3);  // the joined path (the second text is the host's root)
    EXPECT_THROW(ZkVrel second(IMAGES_CLIENT), HostError);
    EXPECT_EQ(host_control::live_values(), 0u);
}

}  // namespace
