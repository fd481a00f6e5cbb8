// Feature flags and the computational thread count.
#include <map>
#include <set>

#include "host_control.h"
#include "hs.h"

namespace {

struct FeatureState {
    std::set<std::string> registered;
    std::map<std::string, bool> switched_on;
    std::uint64_t thread_count = 1;
    std::vector<host_control::FeatureRegistration> registrations;
};

FeatureState& features() {
    static FeatureState s;
    return s;
}

}  // namespace

namespace host_control {

void reset_features() { features() = FeatureState(); }
void set_feature_enabled(const std::string& name, bool on) { features().switched_on[name] = on; }
void set_thread_count(std::uint64_t count) { features().thread_count = count; }
const std::vector<FeatureRegistration>& registrations() { return features().registrations; }

}  // namespace host_control

extern "C" {

bool hsIsFeatureRegistered(const char* name) { return name != nullptr && features().registered.count(name) != 0; }

void hsRegisterFeature(const char* name, int kind, hsStateChangeFn onStateChange, hsHostFunctionFn hostFunction) {
    std::string feature = name != nullptr ? name : "";
    features().registrations.push_back({feature, kind, onStateChange == nullptr && hostFunction == nullptr});
    features().registered.insert(feature);
}

int hsIsFeatureEnabled(const char* name) {
    if (!hsIsFeatureRegistered(name)) return 0;
    auto found = features().switched_on.find(name);
    return found != features().switched_on.end() && found->second ? 1 : 0;
}

std::uint64_t hsComputeThreadCount(void) { return features().thread_count; }

}
