// The one place where zomi-compare's heatmaps, composite pictures and reports become files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `bytes` as the file at `path`, replacing it whole or leaving it as it was; empty on
// success, else the message naming the file.
std::string save_output(const std::string& path, const std::vector<std::uint8_t>& bytes);
