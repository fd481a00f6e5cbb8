// The messages from a worker process to the parent: a pair claimed, and a pair's result, each
// one length-prefixed record (the paths are not sent; the parent has them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pair_result.h"

enum class WireKind : std::uint8_t { claimed = 1, result = 2 };

// One record: its kind, the pair index and (for a result) the result's fields.
std::string encode_claim(std::uint64_t index);
std::string encode_result(std::uint64_t index, const PairResult& result);

// Takes the first whole record off the front of `buffer`; false when none is complete yet.
// On a malformed record `malformed` becomes true.
bool decode_record(std::string& buffer, WireKind& kind, std::uint64_t& index, PairResult& result, bool& malformed);
