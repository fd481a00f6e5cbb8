// The committed inputs of a fuzz target: its seed corpus and the inputs of earlier findings.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct CorpusFile {
    std::string name;   // "<corpus or regressions>_<file>", usable as a test name
    std::string bytes;  // the input
};

// Every file of fuzz/corpus/<target> and fuzz/regressions/<target>, in name order.
std::vector<CorpusFile> corpus_files(const std::string& target);

// Shows a corpus file by its name in test output.
inline void PrintTo(const CorpusFile& file, std::ostream* out) { *out << file.name; }

// Test-name form of a corpus file's name (letters, digits and underscores only).
std::string corpus_test_name(const CorpusFile& file);
