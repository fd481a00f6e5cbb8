// Reading a list of pairs: one reference and one coded path per line, by a tab or by spaces.
#include "pair_list.h"

#include "messages.h"

namespace {

// Leaves out the tab, because a line containing one is split at the tab instead; the set below
// includes it for finding blank lines.
constexpr char word_separators[] = " \r\f\v";
constexpr char blanks[] = " \t\r\f\v";

// The words of `line` separated by runs of spaces (or other white space but tabs and line ends).
std::vector<std::string_view> space_separated(std::string_view line) {
    // The words are views into the caller's text and copy nothing, so they are valid only as long
    // as it is.
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(word_separators, at);
        if (start == std::string_view::npos) break;
        const std::size_t end = line.find_first_of(word_separators, start);
        words.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return words;
}

}  // namespace

// On a bad line the pairs read before it remain in the output; only the returned message tells
// failure from success.
std::string parse_pair_list(std::string_view text, const std::string& list_name, std::vector<PicturePair>& pairs) {
    pairs.clear();
    long long line_number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a line end runs to the end of the text. With one, at lands on the
        // text's size and the loop stops, so no extra empty line is counted.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Counted before the skips below, so the number in a message includes blank and comment
        // lines.
        ++line_number;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(blanks);
        if (first == std::string_view::npos || line[first] == '#') continue;

        std::string_view reference, coded;
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos) {
            reference = line.substr(0, tab);
            coded = line.substr(tab + 1);
            // A second tab makes the split ambiguous; emptying the coded path sends the line to
            // the error below.
            if (coded.find('\t') != std::string_view::npos) coded = {};
        } else {
            const std::vector<std::string_view> words = space_separated(line);
            // Any other number of words leaves both paths empty, which is reported as a bad line:
            // "my a.png b.png" has three and needs a tab.
            if (words.size() == 2) {
                reference = words[0];
                coded = words[1];
            }
        }
        // A NUL is refused because a path used as a C string would end there.
        if (reference.empty() || coded.empty() || line.find('\0') != std::string_view::npos)
            return format_message(compare_msg::list_line, list_name.c_str(), line_number);
        pairs.push_back({std::string(reference), std::string(coded)});
    }
    if (pairs.empty()) return format_message(compare_msg::list_empty, list_name.c_str());
    return {};
}
