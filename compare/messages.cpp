// zomi-compare's message printers: formatting, errors and notes on standard error.
#include "messages.h"

#include <cstdarg>
#include <cstdio>

std::string format_message(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list copy;
    // The measuring pass uses up the argument list it is given, so it gets a copy and `args` stays
    // fresh for the writing pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error gives a negative length and so an empty string. The extra byte passed
    // below is the string's own terminator.
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

void print_error(const std::string& text) { std::fprintf(stderr, "%s: %s\n", program_name, text.c_str()); }

void print_note(const std::string& text) { std::fprintf(stderr, "%s: note: %s\n", program_name, text.c_str()); }
