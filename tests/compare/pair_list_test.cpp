// The pair-list reader over a table of lists: separators, comments, blank lines and line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/pair_list.h"

namespace {

struct ListCase {
    const char* name;
    // Held as std::string so that a case can carry a zero byte: built from the bare literal, "a
    // b\0c\n" would end after "a b" and read as a good pair.
    std::string text;
    std::vector<PicturePair> pairs;  // expected when `error` is empty
    std::string error;
};

const std::string list_name = "pairs.txt";

std::string bad_line(int line) {
    return list_name + ":" + std::to_string(line) + ": expected two paths separated by a tab (or by spaces)";
}

TEST(PairList, ReadsEveryCaseOfTheTable) {
    // A tab decides how a line is split. With one, spaces belong to the paths, so "my ref.png\t
    // coded one.jpg" keeps the space before "coded"; without one, runs of white space separate
    // exactly two words.
    const std::vector<ListCase> cases = {
        {"tab", "r.png\tc.jpg\n", {{"r.png", "c.jpg"}}, ""},
        {"tab keeps spaces in paths", "my ref.png\t coded one.jpg\n", {{"my ref.png", " coded one.jpg"}}, ""},
        {"runs of spaces", "  r.png   c.jpg  \n", {{"r.png", "c.jpg"}}, ""},
        {"form feed and vertical tab separate words", "r.png\f\vc.jpg\n", {{"r.png", "c.jpg"}}, ""},
        {"CRLF and repeated carriage returns", "a b\r\nc\td\r\r\n", {{"a", "b"}, {"c", "d"}}, ""},
        {"carriage return before a space", "a b\r \n", {{"a", "b"}}, ""},
        {"no final line end", "a b", {{"a", "b"}}, ""},
        {"comments and blank lines", "# head\n \t\r\n  # indented\n\v#\n\na b\n", {{"a", "b"}}, ""},
        {"hash inside a path", "a#1 b#2\n", {{"a#1", "b#2"}}, ""},
        {"three words", "a b\na b c\n", {}, bad_line(2)},
        {"one word", "\n\nalone\n", {}, bad_line(3)},
        {"two tabs", "a\tb\tc\n", {}, bad_line(1)},
        {"empty coded path after a tab", "a\t\r\n", {}, bad_line(1)},
        {"carriage return inside a space-separated word", "a b\rc\n", {}, bad_line(1)},
        {"zero byte", std::string("a b\0c\n", 6), {}, bad_line(1)},
        {"only comments", "# a b\n\n", {}, list_name + " lists no pairs"},
        {"empty", "", {}, list_name + " lists no pairs"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PicturePair> pairs;
        EXPECT_EQ(parse_pair_list(c.text, list_name, pairs), c.error);
        // After an expected error the contents of `pairs` are left unchecked.
        if (!c.error.empty()) continue;
        // Fatal, because the loop below indexes both vectors with one counter; a mismatch also
        // leaves the later cases unrun.
        ASSERT_EQ(pairs.size(), c.pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].reference, c.pairs[i].reference);
            EXPECT_EQ(pairs[i].coded, c.pairs[i].coded);
        }
    }
}

}  // namespace
