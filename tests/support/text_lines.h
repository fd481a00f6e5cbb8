// Splitting captured output into lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// The lines of `text` without their line ends; a last line without one counts as a line.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The factor lines and the score line of a text, in order ("factorK: ..." and "ZOMI = ...").
inline std::string number_lines(const std::string& text) {
    std::string kept;
    for (const std::string& line : lines_of(text))
        if (line.rfind("factor", 0) == 0 || line.rfind("ZOMI = ", 0) == 0) kept += line + "\n";
    return kept;
}
