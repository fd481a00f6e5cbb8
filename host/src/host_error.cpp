// The host error type; its destructor anchors the type information in libhv for every library.
#include "host_error.h"

HostError::HostError(const std::string& identifier, const std::string& text)
    : std::runtime_error(identifier + ": " + text), identifier_(identifier), text_(text) {}

HostError::~HostError() = default;
