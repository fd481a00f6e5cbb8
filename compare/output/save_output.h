// The one place where zomi-compare's heatmaps, composite pictures and reports become files,
// through the output module (files/output_file.h): never over an input, whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/output_file.h"

// Writes `bytes` as the file at `path`, replacing it whole or leaving it as it was; empty on
// success, else the message naming the file.
std::string save_output(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes `bytes` to a new temporary file for `path` in `set`, which the caller publishes with the
// set's other files; empty on success, else the message naming the file.
std::string stage_output(files::OutputSet& set, const std::string& path, const std::vector<std::uint8_t>& bytes);

// Publishes `set`: every file takes its name, or none does; empty on success, else the message.
std::string publish_outputs(files::OutputSet& set);
