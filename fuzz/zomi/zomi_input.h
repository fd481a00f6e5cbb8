// One run of the zomi program decoded from arbitrary bytes: a command line of any shape and
// two picture files of any length and content.
//
// Layout: one byte whose low four bits are the argument count and whose high four bits are the
// file-size limit of the run in steps of 4096 bytes (0: none); each argument as one length byte
// and that many bytes; two bytes (little-endian) of reference-file length; the reference file;
// the rest is the coded file. Missing bytes shorten what they would have filled.
//
// An argument that is exactly one of these placeholders names a prepared entry of the run's
// folder: "@R" the reference file, "@C" the coded file, "@N" a path that does not exist, "@D" a
// folder, "@P" a prefix inside that folder, "@L" a prefix too long for a file name. Prefixes whose
// map names are in the way: "@M" one whose first map name is a copy of the reference, which "@X"
// names as an operand; "@H" one whose second map name is a hard link to the reference file; "@S"
// one whose third is a symbolic link to another file; "@F" one whose fourth is a FIFO; "@Y" one
// whose fifth is a folder. Every other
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
    std::size_t file_size_limit = 0;     // bytes a file of the run may grow to, 0: no limit
};

// Names of the prepared entries, relative to the run's folder.
namespace zomi_run_names {
inline constexpr const char reference[] = "reference.raw";
inline constexpr const char coded[] = "coded.raw";
inline constexpr const char missing[] = "missing.raw";
inline constexpr const char folder[] = "folder";
inline constexpr const char prefix_in_folder[] = "folder/run";
inline constexpr const char clash_prefix[] = "clash";               // clash.factor1: a copy of the reference
inline constexpr const char clash_map[] = "clash.factor1";
inline constexpr const char hard_link_prefix[] = "hard";            // hard.factor2: the reference file itself
inline constexpr const char hard_link_map[] = "hard.factor2";
inline constexpr const char symbolic_link_prefix[] = "link";        // link.factor3 -> link-target
inline constexpr const char symbolic_link_map[] = "link.factor3";
inline constexpr const char link_target[] = "link-target";
inline constexpr const char fifo_prefix[] = "fifo";                 // fifo.factor4: a FIFO
inline constexpr const char fifo_map[] = "fifo.factor4";
inline constexpr const char folder_prefix[] = "dir";                // dir.factor5: a folder
inline constexpr const char folder_map[] = "dir.factor5";
}  // namespace zomi_run_names

// Largest picture file a run writes, so that every run stays short.
inline constexpr std::size_t zomi_run_file_limit = 1 << 16;

// Decodes the bytes into a run.
ZomiRun decode_zomi_run(const std::uint8_t* data, std::size_t size);

// Steps of the file-size limit.
inline constexpr std::size_t zomi_run_limit_step = 4096;

// Prepares the run's entries in `folder` (which must exist): the two files, the folder and the
// entries in the way of the placeholder prefixes' map names.
// Returns false when something could not be written.
bool lay_out_zomi_run(const ZomiRun& run, const std::string& folder);
