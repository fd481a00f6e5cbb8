// Status reporting: host errors for images, host warnings for blocks, the four identifiers.
#include <filesystem>

#include "vrel_fixture.h"

namespace {

enum class Setup { loaded, disabled, failed_at_construction };

struct StatusCase {
    const char* label;
    client_tag client;
    Setup setup;
    IppStatus status;
    const char* identifier;
    const char* text;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.label; }

class StatusTest : public VrelTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, ReportsThroughTheHost) {
    const StatusCase& c = GetParam();
    if (c.setup == Setup::disabled) {
        setenv("ONAX_VREL_OFF", "", 1);
        host_control::set_feature_enabled("ippNov", false);
    }
    if (c.setup == Setup::failed_at_construction) std::filesystem::remove(library_path_under(root));
    ZkVrel object(c.client);

    if (c.client == IMAGES_CLIENT) {
        try {
            object.vrelCheckStatus(c.status);
            ADD_FAILURE() << "vrelCheckStatus returned after a host error";
        } catch (const HostError& error) {
            EXPECT_EQ(error.identifier(), c.identifier);
            EXPECT_EQ(error.text(), c.text);
        }
        ASSERT_EQ(host_control::errors().size(), 1u);
        EXPECT_TRUE(host_control::warnings().empty());
    } else {
        object.vrelCheckStatus(c.status);  // a warning returns
        ASSERT_EQ(host_control::warnings().size(), 1u);
        EXPECT_EQ(host_control::warnings()[0].identifier, c.identifier);
        EXPECT_EQ(host_control::warnings()[0].text, c.text);
        EXPECT_TRUE(host_control::errors().empty());
    }
}

constexpr const char* unknown = "Unknown error occurred in VREL.";

INSTANTIATE_TEST_SUITE_P(
    Rows, StatusTest,
    ::testing::Values(
        StatusCase{"images_negative", IMAGES_CLIENT, Setup::loaded, -6, "images:zkvrel:vrelError",
                   "Wrong value of data size."},
        StatusCase{"images_positive", IMAGES_CLIENT, Setup::loaded, 33, "images:zkvrel:vrelError",
                   "Work buffer is 100%full."},
        StatusCase{"images_no_text", IMAGES_CLIENT, Setup::loaded, 12345, "images:zkvrel:vrelError", unknown},
        StatusCase{"images_disabled", IMAGES_CLIENT, Setup::disabled, -8, "images:zkvrel:unknownVrelError", unknown},
        StatusCase{"images_failed", IMAGES_CLIENT, Setup::failed_at_construction, -8,
                   "images:zkvrel:unknownVrelError", unknown},
        StatusCase{"blocks_negative", BLOCKS_CLIENT, Setup::loaded, -8, "ulmar:zkvrel:vrelError",
                   "Null pointer error."},
        StatusCase{"blocks_percent", BLOCKS_CLIENT, Setup::loaded, 33, "ulmar:zkvrel:vrelError",
                   "Work buffer is 100%full."},
        StatusCase{"blocks_no_text", BLOCKS_CLIENT, Setup::loaded, -12345, "ulmar:zkvrel:vrelError", unknown},
        StatusCase{"blocks_disabled", BLOCKS_CLIENT, Setup::disabled, -6, "ulmar:zkvrel:unknownVrelError", unknown},
        StatusCase{"blocks_failed", BLOCKS_CLIENT, Setup::failed_at_construction, 1, "ulmar:zkvrel:unknownVrelError",
                   unknown}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.label); });

class StatusZeroTest : public VrelTest, public ::testing::WithParamInterface<client_tag> {};

TEST_P(StatusZeroTest, StatusZeroMakesNoHostCall) {
    ZkVrel object(GetParam());
    std::size_t calls = host_control::host_calls().size();
    std::size_t values = host_control::created_values().size();
    object.vrelCheckStatus(0);
    EXPECT_EQ(host_control::host_calls().size(), calls);
    EXPECT_EQ(host_control::created_values().size(), values);
    EXPECT_TRUE(host_control::errors().empty());
    EXPECT_TRUE(host_control::warnings().empty());
}

INSTANTIATE_TEST_SUITE_P(Clients, StatusZeroTest, ::testing::Values(IMAGES_CLIENT, BLOCKS_CLIENT));

}  // namespace
