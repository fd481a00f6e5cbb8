// Cutting the blocks that tests run out of a Markdown document such as README.md.
#pragma once

#include <string>

// The text between the lines `<!-- NAME-BEGIN -->` and `<!-- NAME-END -->` of `text`; empty when
// either marker is missing.
inline std::string marked_block(const std::string& text, const std::string& name) {
    const std::string begin = "<!-- " + name + "-BEGIN -->\n", end = "<!-- " + name + "-END -->";
    const std::size_t from = text.find(begin), to = text.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from) return {};
    return text.substr(from + begin.size(), to - from - begin.size());
}

// The contents of the first fenced code block of `language` within `text`; empty when there is none.
inline std::string fenced(const std::string& text, const std::string& language) {
    const std::string open = "```" + language + "\n";
    const std::size_t from = text.find(open);
    if (from == std::string::npos) return {};
    const std::size_t to = text.find("```", from + open.size());
    if (to == std::string::npos) return {};
    return text.substr(from + open.size(), to - from - open.size());
}

// `text` without its code-fence lines (those starting with three backquotes).
inline std::string without_fences(const std::string& text) {
    std::string kept;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t line_end = text.find('\n', at);
        if (line_end == std::string::npos) line_end = text.size();
        const std::string line = text.substr(at, line_end - at);
        if (line.rfind("```", 0) != 0) kept += line + "\n";
        at = line_end + 1;
    }
    return kept;
}
