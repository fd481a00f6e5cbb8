// The program's message printers and the table of every message text it prints.
#pragma once

// Writes "Error: ", the formatted message and ".\n" to standard error and exits with status -1.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called by fatal() with the message's format (one of the texts below) before anything is
// printed. A handler that does not return (a library throws) takes the place of printing and
// exiting; one that returns leaves fatal() to go on as without a handler.
using FatalHandler = void (*)(const char* format);

// Installs `handler` for fatal(); null (the default) restores printing and exiting.
void set_fatal_handler(FatalHandler handler);

// Writes "Warning: ", the formatted message and ".\n" to standard error and returns.
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the usage text to standard output and exits with status -1.
[[noreturn]] void print_usage();

// Every message text, passed to fatal() or warning() without the final period.
namespace msg {
inline constexpr const char cant_open[] = "can't open %s";
inline constexpr const char cant_seek[] = "%s: can't seek to end of file";
inline constexpr const char wrong_size[] = "%s: incorrect number of bytes";
inline constexpr const char read_error[] = "%s: read error at %d";
inline constexpr const char write_error[] = "%s: write error";
inline constexpr const char no_memory[] = "can't allocate memory";
inline constexpr const char fft_failed[] = "forward FFT failed";
inline constexpr const char out_of_range[] = "the weighted factor%d (%f) is out of it design range";
inline constexpr const char name_too_long[] = "the file name for %s is longer than %d characters";  // factor name, limit
inline constexpr const char bad_block_size[] = "invalid block size %d";
inline constexpr const char bad_picture_size[] = "invalid picture size %d";
inline constexpr const char picture_too_large[] = "picture size %d is too large (at most %d)";
inline constexpr const char standard_output[] = "standard output";
}  // namespace msg
