// Loading at construction, the thread count, lookups by name and the retry of a failed load.
#include <climits>
#include <filesystem>

#include "vrel_fixture.h"

namespace {

class LoadTest : public VrelTest, public ::testing::WithParamInterface<client_tag> {};

TEST_P(LoadTest, AnEnabledObjectLoadsDuringConstructionAndSetsTheThreadCountOnce) {
    host_control::set_thread_count(7);
    ZkVrel object(GetParam());
    EXPECT_EQ(host_control::loads().size(), 1u);  // before the constructor returned
    EXPECT_EQ(host_control::open_libraries(), 1u);
    EXPECT_EQ(recorded_threads(object), 7);
    EXPECT_EQ(thread_calls(object), 1);
    std::vector<std::string> looked_up;
    for (const auto& lookup : host_control::symbol_lookups()) looked_up.push_back(lookup.name);
    EXPECT_EQ(looked_up, (std::vector<std::string>{"ippGetStatusString", "ippSetNumThreads", "ippGetNumThreads",
                                                   "zkStubSetNumThreadsCalls"}));
}

INSTANTIATE_TEST_SUITE_P(Clients, LoadTest, ::testing::Values(IMAGES_CLIENT, BLOCKS_CLIENT));

TEST_F(VrelTest, AThreadCountBeyondIntIsCapped) {
    host_control::set_thread_count(std::uint64_t{1} << 32 | 3);
    ZkVrel object(IMAGES_CLIENT);
    EXPECT_EQ(recorded_threads(object), INT_MAX);
}

TEST_F(VrelTest, ADisabledObjectNeverLoadsNorSetsThreads) {
    host_control::set_preference(host_control::ValueContent::logical({0}));
    {
        ZkVrel object(IMAGES_CLIENT);
        EXPECT_EQ(object.getMethodPointer("ippSetNumThreads"), nullptr);
        EXPECT_EQ(object.getMethodPointer("ippsAdd_32f"), nullptr);
    }
    EXPECT_TRUE(host_control::loads().empty());
    EXPECT_TRUE(host_control::symbol_lookups().empty());
    EXPECT_TRUE(host_control::unloads().empty());
}

TEST_F(VrelTest, EntryPointsAreRealAddressesInTheLoadedLibrary) {
    ZkVrel object(IMAGES_CLIENT);
    auto add = entry<ippsAdd_32f_fn>(object, "ippsAdd_32f");
    ASSERT_NE(add, nullptr);
    float a[3] = {1, 2, 3}, b[3] = {10, 20, 30}, sum[3] = {};
    EXPECT_EQ(add(a, b, sum, 3), 0);
    EXPECT_EQ(sum[2], 33.0f);
}

TEST_F(VrelTest, AnUnknownSymbolGivesNullAndTheObjectStaysLoaded) {
    ZkVrel object(IMAGES_CLIENT);
    EXPECT_EQ(object.getMethodPointer("ippNoSuchFunction"), nullptr);
    EXPECT_EQ(object.getMethodPointer(nullptr), nullptr);
    EXPECT_NE(object.getMethodPointer("ippsAdd_32f"), nullptr);
    EXPECT_EQ(host_control::loads().size(), 1u);
    EXPECT_TRUE(host_control::unloads().empty());
}

TEST_F(VrelTest, EachLookupAsksTheLibraryAgain) {
    ZkVrel object(IMAGES_CLIENT);
    std::size_t before = host_control::symbol_lookups().size();
    object.getMethodPointer("ippsAdd_32f");
    object.getMethodPointer("ippsAdd_32f");
    EXPECT_EQ(host_control::symbol_lookups().size(), before + 2);
}

TEST_F(VrelTest, AFailedConstructionLoadIsRetriedOnEveryLookup) {
    std::filesystem::remove(library_path_under(root));
    ZkVrel object(IMAGES_CLIENT);
    ASSERT_EQ(host_control::loads().size(), 2u);  // both construction lookups tried
    EXPECT_NE(host_control::loads()[0].status, 0);
    EXPECT_EQ(object.getMethodPointer("ippsAdd_32f"), nullptr);
    EXPECT_EQ(host_control::loads().size(), 3u);
    EXPECT_TRUE(host_control::symbol_lookups().empty());

    lay_out_library(root);
    EXPECT_NE(object.getMethodPointer("ippsAdd_32f"), nullptr);
    EXPECT_EQ(host_control::loads().size(), 4u);
    EXPECT_NE(object.getMethodPointer("ippsAdd_32f"), nullptr);
    EXPECT_EQ(host_control::loads().size(), 4u);

    // Both construction-time entry points stayed null: no thread count, no library texts.
    EXPECT_EQ(thread_calls(object), 0);
    try {
        object.vrelCheckStatus(-6);
        ADD_FAILURE() << "no host error";
    } catch (const HostError& error) {
        EXPECT_EQ(error.identifier(), "images:zkvrel:unknownVrelError");
        EXPECT_EQ(error.text(), "Unknown error occurred in VREL.");
    }
}

TEST_F(VrelTest, ANullHandleCountsAsAFailedLoadEvenWithStatusZero) {
    host_control::return_null_handles_with_success(2);
    ZkVrel object(IMAGES_CLIENT);
    ASSERT_EQ(host_control::loads().size(), 2u);
    EXPECT_EQ(host_control::loads()[0].status, 0);
    EXPECT_EQ(host_control::loads()[0].handle, nullptr);
    EXPECT_TRUE(host_control::symbol_lookups().empty()) << "a null handle reached the symbol search";

    EXPECT_NE(object.getMethodPointer("ippsAdd_32f"), nullptr);  // retried, now for real
    EXPECT_EQ(host_control::loads().size(), 3u);
    for (const auto& lookup : host_control::symbol_lookups()) EXPECT_NE(lookup.handle, nullptr);
}

TEST_F(VrelTest, DestructionUnloadsOnce) {
    { ZkVrel object(IMAGES_CLIENT); }
    ASSERT_EQ(host_control::loads().size(), 1u);
    ASSERT_EQ(host_control::unloads().size(), 1u);
    EXPECT_EQ(host_control::unloads()[0], host_control::loads()[0].handle);
}

}  // namespace
