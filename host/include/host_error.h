// A host error: it ends the current host operation and unwinds to whoever called into the host.
// Raised by hxErrMsgIdAndTxt and by the host's own libraries when one of their calls fails.
#pragma once

#include <stdexcept>
#include <string>

class __attribute__((visibility("default"))) HostError : public std::runtime_error {
public:
    HostError(const std::string& identifier, const std::string& text);  // identifier such as "images:zkvrel:vrelError"
    ~HostError() override;
    const std::string& identifier() const { return identifier_; }  // the colon-separated identifier
    const std::string& text() const { return text_; }              // the formatted message
private:
    std::string identifier_;
    std::string text_;
};
