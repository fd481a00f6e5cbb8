// The enabled decision: the "ippNov" feature for blocks, the environment switch and the
// "UseVREL" preference for images.
#include <cstdlib>

#include "host_call.h"
#include "hs.h"
#include "vrel_names.h"
#include "zkvrel.h"

using namespace vrel_detail;

bool ZkVrel::isVrelEnabled() const {
    if (client != IMAGES_CLIENT) return hsIsFeatureEnabled(feature_name) != 0;
    if (ippIsEnvironmentVariableSet()) return false;
    return ippGetPreferenceSetting();
}

bool ZkVrel::ippIsEnvironmentVariableSet() const { return std::getenv(switch_variable) != nullptr; }

bool ZkVrel::ippGetPreferenceSetting() const {
    HostValue argument(hvCreateString(preference_name));
    HostValue preference;
    call_host(preference, "onaxgetpref", argument);

    hvArray value = preference.get();
    bool logical_true = false;
    if (hvIsLogical(value) && !hvIsEmpty(value)) {
        const hvLogical* first = hvGetLogicals(value);
        logical_true = first != nullptr && *first == 1;
    }
    // A NaN compares unequal to zero, so a NaN preference counts as true.
    bool numeric_true = hvIsNumeric(value) && !hvIsEmpty(value) && hvGetScalar(value) != 0.0;

    argument.reset();
    preference.reset();
    return logical_true || numeric_true;
}
