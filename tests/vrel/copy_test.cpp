// Copies and assignments carry the loaded library; every load is released exactly once.
#include <filesystem>
#include <memory>

#include "vrel_fixture.h"

namespace {

TEST_F(VrelTest, ACopyKeepsTheLibraryLoadedAfterTheSourceGoes) {
    auto source = std::make_unique<ZkVrel>(IMAGES_CLIENT);
    std::size_t calls_before = host_control::host_calls().size();
    ZkVrel copy(*source);
    EXPECT_EQ(host_control::host_calls().size(), calls_before);  // copying calls nothing outside
    auto add = entry<ippsAdd_32f_fn>(*source, "ippsAdd_32f");
    source.reset();
    EXPECT_TRUE(host_control::unloads().empty());
    EXPECT_EQ(host_control::open_libraries(), 1u);

    float a = 1, b = 2, sum = 0;
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(&a, &b, &sum, 1), 0);
    EXPECT_EQ(sum, 3.0f);
    EXPECT_EQ(recorded_threads(copy), 1);
    EXPECT_THROW(copy.vrelCheckStatus(-6), HostError);  // the status texts came along
    EXPECT_EQ(host_control::errors().back().identifier, "images:zkvrel:vrelError");
}

TEST_F(VrelTest, CopiesAndAssignmentsLoadAndUnloadInBalance) {
    {
        ZkVrel first(IMAGES_CLIENT);
        lay_out_library(root + "/other");
        host_control::set_quillon_root(root + "/other");
        ZkVrel second(IMAGES_CLIENT);  // a second instance of the library
        ASSERT_EQ(host_control::open_libraries(), 2u);
        {
            ZkVrel third(first);
            third = second;  // drops its share of the first library, takes one of the second
            EXPECT_TRUE(host_control::unloads().empty());
            second = first;
            EXPECT_TRUE(host_control::unloads().empty());  // third still holds the second library
            ZkVrel& same = first;
            first = same;  // self-assignment keeps everything
            EXPECT_NE(first.getMethodPointer("ippsAdd_32f"), nullptr);
        }
        EXPECT_EQ(host_control::unloads().size(), 1u);  // the second library's last holder went
        EXPECT_EQ(host_control::unloads()[0], host_control::loads()[1].handle);
    }
    ASSERT_EQ(host_control::unloads().size(), 2u);
    EXPECT_EQ(host_control::unloads()[1], host_control::loads()[0].handle);
    EXPECT_EQ(host_control::open_libraries(), 0u);
}

TEST_F(VrelTest, CopiesOfADisabledOrWaitingObjectHoldNothing) {
    std::filesystem::remove(library_path_under(root));
    ZkVrel waiting(IMAGES_CLIENT);
    ZkVrel copy(waiting);
    lay_out_library(root);
    EXPECT_NE(copy.getMethodPointer("ippsAdd_32f"), nullptr);  // the copy loads for itself
    EXPECT_NE(waiting.getMethodPointer("ippsAdd_32f"), nullptr);
    ZkVrel assigned(BLOCKS_CLIENT);
    assigned = waiting;
    EXPECT_EQ(host_control::unloads().size(), 1u);  // the blocks object's own load went
    EXPECT_EQ(host_control::open_libraries(), 2u);
}

TEST_F(VrelTest, AssignmentTakesTheSourcesClientAndDecision) {
    setenv("ONAX_VREL_OFF", "", 1);
    ZkVrel disabled(IMAGES_CLIENT);
    ZkVrel blocks(BLOCKS_CLIENT);
    blocks = disabled;
    EXPECT_EQ(blocks.getMethodPointer("ippsAdd_32f"), nullptr);
    EXPECT_EQ(host_control::unloads().size(), 1u);
    EXPECT_THROW(blocks.vrelCheckStatus(5), HostError);  // now an images object
}

}  // namespace
