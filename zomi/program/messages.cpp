// The program's message printers (errors end the run, warnings do not) and its usage text.
#include "messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Exit status of every failed run; the shell sees it as 255.
constexpr int failure_status = -1;

FatalHandler fatal_handler = nullptr;

// Writes `lead`, the formatted message and ".\n" to standard error.
void print_message(const char* lead, const char* format, std::va_list args) {
    std::fputs(lead, stderr);
    std::vfprintf(stderr, format, args);
    std::fputs(".\n", stderr);
}

}  // namespace

void set_fatal_handler(FatalHandler handler) { fatal_handler = handler; }

void fatal(const char* format, ...) {
    if (fatal_handler != nullptr) fatal_handler(format);
    std::va_list args;
    va_start(args, format);
    print_message("Error: ", format, args);
    va_end(args);
    std::exit(failure_status);
}

void warning(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    print_message("Warning: ", format, args);
    va_end(args);
}

void print_usage() {
    std::printf("Usage:zomi [-switch <switch value>] <referenceFile> <codedFile>.\n");
    std::printf(" switch <switch value> :\n");
    std::printf("  -d <debug level>\n  -f <prefix>\n  -b <blocksize>\n  -s <picture size>\n");
    std::printf(" defaults :\n  blocksize=8\n  picture size=256\n");
    std::exit(failure_status);
}
