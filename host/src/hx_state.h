// The host's answers and logs of libhx, shared by its host functions and its message printers.
#pragma once

#include <string>
#include <vector>

#include "host_control.h"

struct HxState {
    bool deployed = false;
    std::string sarv_root = "/opt/sarv";
    std::string quillon_root = "/opt/quillon";
    host_control::ValueContent preference = host_control::ValueContent::logical({1});
    std::string raising_function;
    std::vector<host_control::HostCall> calls;
    std::vector<host_control::HostMessage> errors;
    std::vector<host_control::HostMessage> warnings;
};

HxState& hx_state();  // the one state of the host stand-in
