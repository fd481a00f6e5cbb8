// Where the results go: standard output, or the --output file, written under a temporary name
// and renamed onto its name once the last result is in it.
#pragma once

#include <cstdio>
#include <string>

#include "files/output_file.h"

class ResultFile {
public:
    ResultFile() = default;
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // Standard output for an empty `path` or "-", else a new temporary file for `path`; empty
    // on success, else the message naming the file.
    std::string open(const std::string& path);
    // The stream the results are written to.
    std::FILE* stream() const { return stream_; }
    // Writes out the stream and, for a file, renames it onto its name; empty on success, else
    // the message (a file's name keeps what it held).
    std::string close();

private:
    static ssize_t write_to_set(void* cookie, const char* bytes, std::size_t size);
    files::OutputSet set_;
    std::string path_;
    std::size_t file_ = 0;
    std::FILE* stream_ = stdout;
    files::OutputStatus fault_;  // the first failed write through the stream
};
