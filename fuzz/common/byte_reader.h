// Reads typed values from a fuzz input, front to back. Past the end every read yields zeros,
// so any input, however short, decodes to some case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Next byte, or 0 past the end.
    std::uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }

    // Next sizeof(T) bytes as the bit pattern of a T (zero bytes past the end).
    template <class T>
    T raw() {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // An integer in [low, high], taken from as few bytes as the range needs.
    long long in_range(long long low, long long high) {
        const unsigned long long span = static_cast<unsigned long long>(high - low);
        unsigned long long value = 0;
        for (unsigned long long covered = 0; covered < span && !empty(); covered = (covered << 8) | 0xFF)
            value = (value << 8) | byte();
        return low + static_cast<long long>(span == ~0ULL ? value : value % (span + 1));
    }

    // True or false from one byte.
    bool flag() { return (byte() & 1) != 0; }

    // Up to `limit` bytes as text; the length comes first (two bytes).
    std::string text(std::size_t limit) {
        const std::size_t length = static_cast<std::size_t>(in_range(0, static_cast<long long>(limit)));
        std::string result;
        for (std::size_t i = 0; i < length && !empty(); ++i) result += static_cast<char>(byte());
        return result;
    }

    // True when every byte has been read.
    bool empty() const { return offset_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};
