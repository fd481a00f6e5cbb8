// The host stand-in itself: what the loader's tests rely on it to do.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host_control.h"
#include "hs.h"
#include "hu.h"
#include "hx.h"

namespace {

class HostStubTest : public ::testing::Test {
protected:
    void SetUp() override { host_control::reset(); }
    void TearDown() override { EXPECT_EQ(host_control::live_values(), 0u); }

    // Calls `name` with one text input and returns the text of its output.
    static std::string call_text(const char* name, const char* input) {
        std::unique_ptr<hvValue, void (*)(hvArray)> argument(hvCreateString(input), hvDestroyArray);
        hvArray inputs[1] = {argument.get()};
        hvArray result = nullptr;
        hxCallQuillon(1, &result, 1, inputs, name);
        char buffer[512];
        hvGetString(result, buffer, sizeof buffer);
        hvDestroyArray(result);
        return buffer;
    }
};

TEST_F(HostStubTest, GetStringNeverWritesBeyondItsSize) {
    hvArray text = hvCreateString("abcdefgh");
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(hvGetString(text, buffer, 4), 1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'X');
    EXPECT_EQ(hvGetString(text, buffer, 0), 1);
    hvDestroyArray(text);
}

TEST_F(HostStubTest, FullfileNormalisesSeparators) {
    struct Case {
        const char* given;
        const char* normalised;
    } cases[] = {{"/a//b/./c", "/a/b/c"}, {"/a/b/c", "/a/b/c"}, {"rel/./x//y", "rel/x/y"}, {"/a/.b", "/a/.b"}};
    for (const auto& c : cases) EXPECT_EQ(call_text("fullfile", c.given), c.normalised) << c.given;
}

TEST_F(HostStubTest, UnknownFunctionsAndPreferencesRaiseHostErrors) {
    hvArray result = nullptr;
    EXPECT_THROW(hxCallQuillon(1, &result, 0, nullptr, "nosuchfunction"), HostError);
    EXPECT_THROW(call_text("onaxgetpref", "OtherPreference"), HostError);
    EXPECT_EQ(host_control::errors().size(), 2u);
    EXPECT_EQ(result, nullptr);
}

TEST_F(HostStubTest, ErrorTextIsFormattedOnce) {
    try {
        hxErrMsgIdAndTxt("a:b:c", "%s", "100%full");
        FAIL();
    } catch (const HostError& error) {
        EXPECT_EQ(error.identifier(), "a:b:c");
        EXPECT_EQ(error.text(), "100%full");
    }
}

TEST_F(HostStubTest, BareNamesNeedTheLibraryFolder) {
    std::int32_t status = 0;
    EXPECT_EQ(huLoadLibrary("libippzkonax.dll", &status), nullptr);
    EXPECT_NE(status, 0);
    EXPECT_EQ(huFindSymbolInLibrary(nullptr, "ippsAdd_32f"), nullptr);
}

TEST_F(HostStubTest, DoubleDestroysAndForeignFreesAreCountedNotCommitted) {
    hvArray value = hvCreateString("x");
    hvDestroyArray(value);
    hvDestroyArray(value);
    EXPECT_EQ(host_control::invalid_destroys(), 1u);
    int local = 0;
    hvFree(&local);
    EXPECT_EQ(host_control::invalid_frees(), 1u);
}

TEST_F(HostStubTest, FeaturesAreOnOnlyOnceRegistered) {
    host_control::set_feature_enabled("ippNov", true);
    EXPECT_EQ(hsIsFeatureEnabled("ippNov"), 0);
    hsRegisterFeature("ippNov", 1, nullptr, nullptr);
    EXPECT_TRUE(hsIsFeatureRegistered("ippNov"));
    EXPECT_NE(hsIsFeatureEnabled("ippNov"), 0);
}

}  // namespace
