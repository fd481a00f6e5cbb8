// The enabled decision: environment switch, "UseVREL" preference, "ippNov" feature.
#include <cmath>
#include <cstdlib>

#include "vrel_fixture.h"

using host_control::ValueContent;

namespace {

// One preference value and the decision expected from it. The label serves both as the test's name
// suffix and as its printed form.
struct PreferenceCase {
    const char* label;
    ValueContent preference;
    bool enabled;
};

// GoogleTest finds this by argument type and prints the label in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const PreferenceCase& c, std::ostream* out) { *out << c.label; }

class PreferenceTest : public VrelTest, public ::testing::WithParamInterface<PreferenceCase> {};

TEST_P(PreferenceTest, DecidesAnImagesObject) {
    // Set before the object is made, because construction is when the preference is asked for.
    host_control::set_preference(GetParam().preference);
    ZkVrel object(IMAGES_CLIENT);
    EXPECT_EQ(host_control::count_calls("onaxgetpref"), 1u);
    // The query has to be the first call to the host, with the preference's name as its only
    // input.
    ASSERT_EQ(host_control::host_calls().front().inputs, std::vector<std::string>{"UseVREL"});
    bool loaded = object.getMethodPointer("ippsAdd_32f") != nullptr;
    EXPECT_EQ(loaded, GetParam().enabled);
    // A disabled object must not even try to load the library; a null pointer alone would not show
    // that.
    EXPECT_EQ(host_control::loads().size(), GetParam().enabled ? 1u : 0u);
}

// For logical values the first element decides and must be exactly 1, so {1, 0, 0} enables while
// {0, 1, 1} and {2} do not. A number enables when it is not zero, which takes in -1 and NaN. Empty
// values and text disable, even the text "true". The labels become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Preferences, PreferenceTest,
    ::testing::Values(PreferenceCase{"logical_true", ValueContent::logical({1}), true},
                      PreferenceCase{"logical_false", ValueContent::logical({0}), false},
                      PreferenceCase{"empty_logical", ValueContent::logical({}), false},
                      PreferenceCase{"logical_array_first_true", ValueContent::logical({1, 0, 0}), true},
                      PreferenceCase{"logical_array_first_false", ValueContent::logical({0, 1, 1}), false},
                      PreferenceCase{"logical_two_is_not_true", ValueContent::logical({2}), false},
                      PreferenceCase{"numeric_zero", ValueContent::number({0.0}), false},
                      PreferenceCase{"numeric_two", ValueContent::number({2.0}), true},
                      PreferenceCase{"numeric_nan", ValueContent::number({std::nan("")}), true},
                      PreferenceCase{"numeric_negative", ValueContent::number({-1.0}), true},
                      PreferenceCase{"empty_numeric", ValueContent::number({}), false},
                      PreferenceCase{"text_true", ValueContent::string("true"), false},
                      PreferenceCase{"text_one", ValueContent::string("1"), false}),
    [](const ::testing::TestParamInfo<PreferenceCase>& info) { return std::string(info.param.label); });

class SwitchTest : public VrelTest, public ::testing::WithParamInterface<const char*> {};

// The presence of the variable counts, not its value: "0" disables just as "1" does. The empty
// call list shows that the switch is looked at before the host is asked for anything.
TEST_P(SwitchTest, PresentSwitchDisablesImagesWithoutAskingTheHost) {
    setenv("ONAX_VREL_OFF", GetParam(), 1);
    ZkVrel object(IMAGES_CLIENT);
    EXPECT_EQ(object.getMethodPointer("ippsAdd_32f"), nullptr);
    EXPECT_EQ(object.getMethodPointer("ippGetStatusString"), nullptr);
    EXPECT_EQ(host_control::count_calls("onaxgetpref"), 0u);
    EXPECT_TRUE(host_control::host_calls().empty());
    EXPECT_TRUE(host_control::loads().empty());
}

INSTANTIATE_TEST_SUITE_P(Values, SwitchTest, ::testing::Values("", "0", "1", "off"));

TEST_F(VrelTest, DefaultObjectIsAnImagesObject) {
    setenv("ONAX_VREL_OFF", "", 1);
    ZkVrel object;
    // A blocks object would have registered its feature by now, so an empty list tells the two
    // kinds apart.
    EXPECT_TRUE(host_control::registrations().empty());
    hvArray info = nullptr;
    object.getLibraryInfo(&info);
    EXPECT_EQ(take_text(info), "Library libippzkonax.dll was disabled.");
    // Status checking still throws although the library is disabled.
    EXPECT_THROW(object.vrelCheckStatus(-6), HostError);
}

// The three inputs that could sway a blocks object; only feature_on is expected to matter.
struct FeatureCase {
    bool feature_on;
    bool switch_set;
    bool preference_true;
};

void PrintTo(const FeatureCase& c, std::ostream* out) {
    *out << "feature " << c.feature_on << " switch " << c.switch_set << " preference " << c.preference_true;
}

class BlocksTest : public VrelTest, public ::testing::WithParamInterface<FeatureCase> {};

TEST_P(BlocksTest, FollowsTheFeatureAlone) {
    const FeatureCase& c = GetParam();
    host_control::set_feature_enabled("ippNov", c.feature_on);
    if (c.switch_set) setenv("ONAX_VREL_OFF", "", 1);
    // For an images object this value would decide; here it is set against the feature to show
    // that it is ignored.
    host_control::set_preference(ValueContent::logical({c.preference_true ? hvLogical{1} : hvLogical{0}}));
    ZkVrel object(BLOCKS_CLIENT);
    EXPECT_EQ(object.getMethodPointer("ippsAdd_32f") != nullptr, c.feature_on);
    EXPECT_EQ(host_control::count_calls("onaxgetpref"), 0u);
}

// In all four rows the preference says the opposite of the feature, and each feature state is
// tried with the switch unset and set. A blocks object that obeyed the preference would fail in
// all of them, and one that obeyed the switch would fail in the second.
INSTANTIATE_TEST_SUITE_P(Features, BlocksTest,
                         ::testing::Values(FeatureCase{true, false, false}, FeatureCase{true, true, false},
                                           FeatureCase{false, false, true}, FeatureCase{false, true, true}));

// Both objects are alive together, yet the host sees a single registration, so the second
// constructor must notice that the first has done it.
TEST_F(VrelTest, BlocksRegistersTheFeatureOnlyOnce) {
    ZkVrel first(BLOCKS_CLIENT);
    ZkVrel second(BLOCKS_CLIENT);
    ASSERT_EQ(host_control::registrations().size(), 1u);
    EXPECT_EQ(host_control::registrations()[0].name, "ippNov");
    EXPECT_EQ(host_control::registrations()[0].kind, 1);
    EXPECT_TRUE(host_control::registrations()[0].null_callbacks);
}

// A derived class whose decision is the opposite of the base class's.
class AlwaysOn : public ZkVrel {
public:
    AlwaysOn() : ZkVrel(IMAGES_CLIENT) {}
    bool isVrelEnabled() const override { return true; }
};

// While a base constructor runs, a virtual call reaches the base class's version, because the
// derived part does not exist yet. The switch therefore disables the object, and the later
// getMethodPointer call keeps that decision rather than asking the override, which would say true.
TEST_F(VrelTest, AnOverrideHasNoSayDuringConstruction) {
    setenv("ONAX_VREL_OFF", "", 1);
    AlwaysOn object;
    EXPECT_EQ(object.getMethodPointer("ippsAdd_32f"), nullptr);
    EXPECT_TRUE(host_control::loads().empty());
}

}  // namespace
