// zomi-compare's message printers and the table of every message text it prints.
#pragma once

#include <string>

// The command's name, the lead of every line it writes to standard error.
inline constexpr const char program_name[] = "zomi-compare";

// The formatted message as a string (printf conventions).
std::string format_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "zomi-compare: ", the text and a newline to standard error.
void print_error(const std::string& text);

// Writes "zomi-compare: note: ", the text and a newline to standard error.
void print_note(const std::string& text);

// Every message text, passed to format_message(): one constant per entry of message_table.h,
// and the list of them all, which the manual page is checked against.
namespace compare_msg {
#define ZOMI_COMPARE_MESSAGE(name, text) inline constexpr const char name[] = text;
#include "message_table.h"
#undef ZOMI_COMPARE_MESSAGE

inline constexpr const char* const every_message[] = {
#define ZOMI_COMPARE_MESSAGE(name, text) name,
#include "message_table.h"
#undef ZOMI_COMPARE_MESSAGE
};
}  // namespace compare_msg
