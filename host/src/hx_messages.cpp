// Host errors and warnings: formatted, logged, and then raised or written to standard error.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "host_control.h"
#include "hx.h"
#include "hx_state.h"

namespace {

// Works in two passes: the first vsnprintf only measures, the second writes into a buffer of that
// length plus the terminating zero. A null format, a formatting error (negative length) and a text
// of length 0 each give an empty string.
std::string format_text(const char* format, va_list arguments) {
    if (format == nullptr) return std::string();
    va_list measuring;
    // The measuring pass uses up the list it is given, so it runs on a copy and `arguments` stays
    // unread for the second pass.
    va_copy(measuring, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0) return std::string();
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

}  // namespace

extern "C" {

void hxErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_text(format, arguments);
    va_end(arguments);
    std::string id = identifier != nullptr ? identifier : "";
    // Logged before the throw, since nothing after it runs.
    hx_state().errors.push_back({id, text});
    throw HostError(id, text);
}

void hxWarnMsgIdAndTxt(const char* identifier, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_text(format, arguments);
    va_end(arguments);
    std::string id = identifier != nullptr ? identifier : "";
    hx_state().warnings.push_back({id, text});
    std::fprintf(stderr, "Warning: %s\n", text.c_str());
}

}
