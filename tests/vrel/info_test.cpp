// Library information: the version line and the two explanatory lines.
#include <filesystem>

#include "vrel_fixture.h"

namespace {

// Record with the given texts and processor code, numbers 7.0.5.12.
IppLibraryVersion record_of(const char* name, const char* version, const char (&cpu)[4], const char* date) {
    IppLibraryVersion record{7, 0, 5, 12, {cpu[0], cpu[1], cpu[2], cpu[3]}, name, version, date};
    return record;
}

// The line of the stand-in library's own record: ippzk, "1.0.0 stand-in", 1.0.0.1, z9, Dec 31 2026.
const std::string default_line =
    "ippzk" + std::string(4, ' ') + "1.0.0 stand-in" + std::string(2, ' ') + "1.0.0.1" + std::string(3, ' ') + "z9" +
    std::string(3, ' ') + "Dec 31 2026";

class InfoTest : public VrelTest {
protected:
    // Replaces the library's version record through the object, then asks for the line.
    std::string line_for(ZkVrel& object, const IppLibraryVersion& record, bool* described = nullptr) {
        auto set = entry<zkStubSetLibVersion_fn>(object, "zkStubSetLibVersion");
        EXPECT_NE(set, nullptr);
        if (set != nullptr) set(&record);
        hvArray info = nullptr;
        bool result = object.getLibraryInfo(&info);
        if (described != nullptr) *described = result;
        return take_text(info);
    }
};

struct LineCase {
    const char* label;
    IppLibraryVersion record;
    std::string line;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.label; }

std::string spaces(std::size_t count) { return std::string(count, ' '); }

class VersionLineTest : public InfoTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(VersionLineTest, FormatsTheRecord) {
    ZkVrel object(IMAGES_CLIENT);
    bool described = false;
    EXPECT_EQ(line_for(object, GetParam().record, &described), GetParam().line);
    EXPECT_TRUE(described);
}

INSTANTIATE_TEST_SUITE_P(
    Records, VersionLineTest,
    ::testing::Values(
        LineCase{"example", record_of("ippi", "ver7.0", {'m', '7', 0, 0}, "D"),
                 "ippi" + spaces(5) + "ver7.0" + spaces(10) + "7.0.5.12" + spaces(2) + "m7" + spaces(3) + "D"},
        LineCase{"four_character_code", record_of("ippi", "ver7.0", {'s', '8', 'x', 'y'}, "D"),
                 "ippi" + spaces(5) + "ver7.0" + spaces(10) + "7.0.5.12" + spaces(2) + "s8xy" + spaces(1) + "D"},
        LineCase{"one_character_code", record_of("ippi", "ver7.0", {'a', 0, 'x', 'y'}, "D"),
                 "ippi" + spaces(5) + "ver7.0" + spaces(10) + "7.0.5.12" + spaces(2) + "a" + spaces(4) + "D"},
        LineCase{"long_fields_are_not_cut", record_of("ippimagelib", "2026.1.0 (r1234)", {'e', '9', 0, 0}, "Jan 5"),
                 "ippimagelib 2026.1.0 (r1234) 7.0.5.12  e9   Jan 5"},
        LineCase{"null_texts_read_as_empty", record_of(nullptr, nullptr, {0, 0, 0, 0}, nullptr),
                 spaces(8 + 1 + 15 + 1) + "7.0.5.12" + spaces(1 + 1 + 4 + 1)}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.label); });

TEST_F(InfoTest, ALineThatWouldNotFitKeepsItsFirst1023Characters) {
    ZkVrel object(IMAGES_CLIENT);
    std::string name(2000, 'n');
    std::string line = line_for(object, record_of(name.c_str(), "v", {'a', 0, 0, 0}, "D"));
    EXPECT_EQ(line, std::string(1023, 'n'));
}

TEST_F(InfoTest, ANumberLongerThanItsWidthIsNotCut) {
    ZkVrel object(IMAGES_CLIENT);
    IppLibraryVersion record = record_of("n", "v", {'c', 0, 0, 0}, "D");
    record.major = -2147483647 - 1;
    record.build = 12345;
    EXPECT_EQ(line_for(object, record), "n        v               -2147483648.0.5.12345 c    D");
}

TEST_F(InfoTest, EachCallLooksTheVersionUpAgainAndMakesAFreshString) {
    ZkVrel object(IMAGES_CLIENT);
    hvArray first = nullptr, second = nullptr;
    EXPECT_TRUE(object.getLibraryInfo(&first));
    EXPECT_TRUE(object.getLibraryInfo(&second));
    EXPECT_NE(first, second);
    std::size_t version_lookups = 0;
    for (const auto& lookup : host_control::symbol_lookups()) version_lookups += lookup.name == "ippiGetLibVersion";
    EXPECT_EQ(version_lookups, 2u);
    EXPECT_EQ(host_control::calloc_calls(), 2u);
    EXPECT_EQ(take_text(first), take_text(second));
}

TEST_F(InfoTest, ADisabledObjectSaysSoWithoutALoad) {
    host_control::set_preference(host_control::ValueContent::logical({0}));
    ZkVrel object(IMAGES_CLIENT);
    hvArray info = nullptr;
    EXPECT_FALSE(object.getLibraryInfo(&info));
    EXPECT_EQ(take_text(info), "Library libippzkonax.dll was disabled.");
    EXPECT_TRUE(host_control::loads().empty());
    EXPECT_TRUE(host_control::errors().empty());
}

TEST_F(InfoTest, AFailedLoadSaysSoAndIsRetried) {
    std::filesystem::remove(library_path_under(root));
    ZkVrel object(IMAGES_CLIENT);
    std::size_t loads = host_control::loads().size();
    hvArray info = nullptr;
    EXPECT_FALSE(object.getLibraryInfo(&info));
    EXPECT_EQ(take_text(info), "Library libippzkonax.dll could not be loaded.");
    EXPECT_EQ(host_control::loads().size(), loads + 1);

    lay_out_library(root);
    EXPECT_TRUE(object.getLibraryInfo(&info));
    EXPECT_EQ(take_text(info), default_line);
    EXPECT_TRUE(host_control::errors().empty());
    EXPECT_TRUE(host_control::warnings().empty());
}

TEST_F(InfoTest, ALibraryWithoutVersionCouldNotBeLoaded) {
    lay_out_library(root, LibraryBuild::without_version);
    ZkVrel object(BLOCKS_CLIENT);
    EXPECT_NE(object.getMethodPointer("ippsAdd_32f"), nullptr);
    hvArray info = nullptr;
    EXPECT_FALSE(object.getLibraryInfo(&info));
    EXPECT_EQ(take_text(info), "Library libippzkonax.dll could not be loaded.");
    EXPECT_TRUE(host_control::warnings().empty());
}

TEST_F(InfoTest, WithoutHostMemoryTheLineIsStillMade) {
    ZkVrel object(IMAGES_CLIENT);
    host_control::fail_next_calloc();
    hvArray info = nullptr;
    EXPECT_TRUE(object.getLibraryInfo(&info));
    EXPECT_EQ(take_text(info), default_line);
}

TEST_F(InfoTest, AFailingStringCreationStillFreesTheBlock) {
    ZkVrel object(IMAGES_CLIENT);
    host_control::fail_string_creation_at(1);
    hvArray info = nullptr;
    EXPECT_THROW(object.getLibraryInfo(&info), HostError);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(host_control::live_blocks(), 0u);
}

TEST_F(InfoTest, NoPlaceForTheStringMakesNoString) {
    ZkVrel object(IMAGES_CLIENT);
    std::size_t values = host_control::created_values().size();
    EXPECT_TRUE(object.getLibraryInfo(nullptr));
    EXPECT_EQ(host_control::created_values().size(), values);
}

}  // namespace
