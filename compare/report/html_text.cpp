// Escaping, base64 and number spans for the HTML report.
#include "html_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

// A single pass over the input, so the references it adds are not escaped again, but an "&lt;"
// already in the text becomes "&amp;lt;". Bytes of UTF-8 sequences pass unchanged.
std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string data_uri(const char* mime, const std::vector<std::uint8_t>& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = std::string("data:") + mime + ";base64,";
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned>(bytes[i]) << 16 | static_cast<unsigned>(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63u];
    }
    // One or two bytes remain and are filled up with zero bits: the single byte 0x4D becomes
    // "TQ==", while two bytes give three characters and one "=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = static_cast<unsigned>(bytes[i]) << 16 | (two ? static_cast<unsigned>(bytes[i + 1]) << 8 : 0u);
        out += alphabet[(v >> 18) & 63u];
        out += alphabet[(v >> 12) & 63u];
        out += two ? alphabet[(v >> 6) & 63u] : '=';
        out += '=';
    }
    return out;
}

std::string json_number_text(double value) {
    if (!std::isfinite(value)) return "null";
    // 17 significant digits are enough to read back the same double.
    return printed("%.17g", value);
}

// format has to take exactly one double and goes into the attribute unescaped, so it must not
// contain a quote.
std::string number_span(double value, const char* format, const std::string& json_path) {
    const std::string shown = std::isfinite(value) ? printed(format, value) : std::string("none");
    return "<span class=\"num\" data-json=\"" + html_escape(json_path) + "\" data-value=\"" + json_number_text(value) +
           "\" data-format=\"" + format + "\">" + shown + "</span>";
}

std::string count_span(long long value, const std::string& json_path) {
    return "<span class=\"num\" data-json=\"" + html_escape(json_path) + "\" data-value=\"" + printed("%lld", value) +
           "\" data-format=\"%d\">" + printed("%lld", value) + "</span>";
}

std::string printed(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The first pass only measures and uses up args, so the second needs its own copy. Its
    // terminator falls on the string's own, hence size + 1. A formatting error gives an empty
    // string.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}
