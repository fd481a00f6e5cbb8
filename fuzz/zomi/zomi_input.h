// One run of the zomi program decoded from arbitrary bytes: a command line of any shape and
// two picture files of any length and content.
//
// Layout: one byte of argument count (mod 16); each argument as one length byte and that many
// bytes; two bytes (little-endian) of reference-file length; the reference file; the rest is
// the coded file. Missing bytes shorten what they would have filled.
//
// An argument that is exactly one of these placeholders names a prepared entry of the run's
// folder: "@R" the reference file, "@C" the coded file, "@N" a path that does not exist, "@D" a
// folder, "@P" a prefix inside that folder, "@L" a prefix too long for a file name. Every other
// argument has its '/' characters replaced by '_', so that nothing the program opens or writes
// lies outside the run's folder, and its newlines too, so that a message that quotes it stays
// one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZomiRun {
    std::vector<std::string> arguments;  // after the program name, placeholders expanded
    std::string reference;               // bytes of the file "@R" names
    std::string coded;                   // bytes of the file "@C" names
};

// Names of the prepared entries, relative to the run's folder.
namespace zomi_run_names {
inline constexpr const char reference[] = "reference.raw";
inline constexpr const char coded[] = "coded.raw";
inline constexpr const char missing[] = "missing.raw";
inline constexpr const char folder[] = "folder";
inline constexpr const char prefix_in_folder[] = "folder/run";
}  // namespace zomi_run_names

// Largest picture file a run writes, so that every run stays short.
inline constexpr std::size_t zomi_run_file_limit = 1 << 16;

// Decodes the bytes into a run.
ZomiRun decode_zomi_run(const std::uint8_t* data, std::size_t size);

// Prepares the run's entries in `folder` (which must exist): the two files and the folder.
// Returns false when something could not be written.
bool lay_out_zomi_run(const ZomiRun& run, const std::string& folder);
