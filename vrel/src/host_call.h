// One-output calls of host functions by name.
#pragma once

#include "host_value_guard.h"
#include "hx.h"

namespace vrel_detail {

// Calls the host function `name` with no input and stores its one output in `output`.
inline void call_host(HostValue& output, const char* name) { hxCallQuillon(1, output.slot(), 0, nullptr, name); }

// Calls the host function `name` with the one input `input` and stores its one output in `output`.
inline void call_host(HostValue& output, const char* name, const HostValue& input) {
    hvArray inputs[1] = {input.get()};
    hxCallQuillon(1, output.slot(), 1, inputs, name);
}

}  // namespace vrel_detail
