// The run settings and the command line that sets them.
#include "program/settings.h"

#include <climits>

#include "messages.h"

const char* output_prefix = nullptr;
std::int8_t debug_level = 0;
int block_size = 8;
int picture_width = 256;
int picture_height = 256;

namespace {

// Largest side for which width x height x 8 (the bytes of a plane of doubles) fits in an int.
constexpr int largest_picture_size = 16383;
static_assert(static_cast<long long>(largest_picture_size) * largest_picture_size * 8 <= INT_MAX);
static_assert(static_cast<long long>(largest_picture_size + 1) * (largest_picture_size + 1) * 8 > INT_MAX);

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Low 8 bits of a value, read as a signed 8-bit number.
std::int8_t low_byte_signed(int value) {
    return static_cast<std::int8_t>(static_cast<unsigned>(value) & 0xFFu);
}

// Refuses settings that the run cannot work with, before any file is opened.
void check_settings() {
    if (block_size <= 0) fatal(msg::bad_block_size, block_size);
    if (picture_width <= 0) fatal(msg::bad_picture_size, picture_width);
    if (picture_width > largest_picture_size) fatal(msg::picture_too_large, picture_width, largest_picture_size);
}

}  // namespace

int decimal_value(const char* text) {
    const char* p = text;
    while (is_white_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Magnitudes stop growing once past the int range, so nothing overflows however long the digits run.
    constexpr long long saturated = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (magnitude <= saturated) magnitude = magnitude * 10 + (*p - '0');
    }
    if (negative) return magnitude >= saturated ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

Operands read_command_line(int argc, char** argv) {
    if (argc < 2) print_usage();
    int next = 1;
    while (next < argc && argv[next][0] == '-') {
        const char selector = argv[next][1];
        if (selector != 'b' && selector != 'd' && selector != 'f' && selector != 's') print_usage();
        // A switch takes the following argument as its value, whatever it looks like.
        if (next + 1 >= argc) print_usage();
        const char* value = argv[next + 1];
        switch (selector) {
            case 'b': block_size = decimal_value(value); break;
            case 'd': debug_level = low_byte_signed(decimal_value(value)); break;
            case 'f': output_prefix = value; break;
            case 's': picture_width = picture_height = decimal_value(value); break;
        }
        next += 2;
    }
    if (argc - next != 2) print_usage();
    check_settings();
    return Operands{argv[next], argv[next + 1]};
}
