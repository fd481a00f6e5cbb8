// Text pieces of the HTML report: escaping, base64 data: URIs and exact numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `text` with &, <, >, " and ' replaced by character references.
std::string html_escape(std::string_view text);

// "data:MIME;base64,..." of `bytes`.
std::string data_uri(const char* mime, const std::vector<std::uint8_t>& bytes);

// A number as the JSON output writes it (%.17g; "null" when not finite).
std::string json_number_text(double value);

// A number shown in the page: a span whose text is the value printed with `format` and whose
// data-json attribute names the number's place in the JSON output (dot-separated, list indices
// from 0), data-value holds its JSON text and data-format the printf format of the text shown, so
// that a reader (or a test) finds it there.
std::string number_span(double value, const char* format, const std::string& json_path);

// The same for a whole number (data-format "%d").
std::string count_span(long long value, const std::string& json_path);

// printf into a string.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
