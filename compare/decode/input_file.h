// An input file mapped into memory and decoded.
#pragma once

#include <string>

#include "decoded.h"

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens, maps and decodes the file at `path`; empty on success, else the message naming it.
    std::string load(const std::string& path, const ReadSettings& settings);

    const Decoded& decoded() const { return decoded_; }
    std::vector<std::string>& notes() { return decoded_.notes; }

private:
    void unmap();

    void* mapping_ = nullptr;
    std::size_t mapped_size_ = 0;
    Decoded decoded_;
};
