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

TEST_F(VrelTest, ARootLongerThanAPathIsCutNeverOverrun) {
    std::string long_root = root + "/" + std::string(300, 'r');
    host_control::set_quillon_root(long_root);
    ZkVrel object(IMAGES_CLIENT);

    const std::size_t kept = ZkVrel::pathCapacity - 1;
    ASSERT_EQ(host_control::count_calls("fullfile"), 2u);  // the failed load is tried again by the second lookup
    EXPECT_EQ(host_control::host_calls().back().inputs[0], long_root.substr(0, kept) + "/bin/win64/libippzkonax.dll");
    ASSERT_EQ(host_control::loads().size(), 2u);
    EXPECT_EQ(host_control::loads()[0].requested, long_root.substr(0, kept));
    EXPECT_NE(host_control::loads()[0].status, 0);
    EXPECT_EQ(object.getMethodPointer("ippsAdd_32f"), nullptr);
}

TEST_F(VrelTest, ANormalisedPathLongerThanAPathIsCut) {
    // The root fits, but the joined path does not.
    std::string root_near_limit = root + "/" + std::string(ZkVrel::pathCapacity - 10 - root.size(), 'n');
    host_control::set_quillon_root(root_near_limit);
    ZkVrel object(IMAGES_CLIENT);
    ASSERT_FALSE(host_control::loads().empty());
    std::string full = root_near_limit + "/bin/win64/libippzkonax.dll";
    EXPECT_EQ(host_control::loads()[0].requested, full.substr(0, ZkVrel::pathCapacity - 1));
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
