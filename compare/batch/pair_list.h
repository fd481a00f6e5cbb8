// The list of pairs of a batch: one pair per line, the reference path then the coded path,
// separated by one tab (paths may then hold spaces) or, on a line without a tab, by spaces.
// Blank lines and lines whose first character other than white space is "#" are skipped; carriage
// returns at the end of a line (CRLF files) are dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PicturePair {
    std::string reference;
    std::string coded;
};

// Parses `text`, read from the list named `list_name`. Empty on success with the pairs in list
// order; else the message naming the list and the line.
std::string parse_pair_list(std::string_view text, const std::string& list_name, std::vector<PicturePair>& pairs);
