// Host services library (libhs): feature flags and the computational thread count.
#pragma once

#include <cstdint>

#include "hv.h"

typedef void (*hsStateChangeFn)(int state);  // told when a feature is switched
typedef void (*hsHostFunctionFn)(int outputCount, hvArray* outputs, int inputCount, hvArray* inputs);

extern "C" {

// True when the host already knows the feature `name`.
bool hsIsFeatureRegistered(const char* name);
// Makes the feature `name` known to the host; `kind` is the host's feature kind, callbacks may be null.
void hsRegisterFeature(const char* name, int kind, hsStateChangeFn onStateChange, hsHostFunctionFn hostFunction);
// Non-zero when the feature `name` is known and switched on.
int hsIsFeatureEnabled(const char* name);
// The host's computational thread count.
std::uint64_t hsComputeThreadCount(void);

}
