// The build date in the exported form "Mmm D YYYY": the compiler's date with single spaces.
#pragma once

#include <array>
#include <cstddef>

namespace vrel_detail {

constexpr std::size_t compiler_date_length = sizeof("Mmm dd yyyy");  // terminator included

// The compiler's date text pads a one-digit day with a second space ("Dec  1 2026");
// this drops every space that follows another one.
constexpr std::array<char, compiler_date_length> single_spaced_date(const char (&date)[compiler_date_length]) {
    std::array<char, compiler_date_length> spaced{};
    std::size_t length = 0;
    for (std::size_t i = 0; i + 1 < compiler_date_length; ++i) {
        if (date[i] == ' ' && length > 0 && spaced[length - 1] == ' ') continue;
        spaced[length++] = date[i];
    }
    return spaced;  // the zero-filled rest terminates the text
}

}  // namespace vrel_detail
