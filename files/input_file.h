// Reading an input file safely: its kind checked before anything can block, regular files read
// (never mapped, so a file cut short while it is read gives a short read, not a fault), and pipes,
// FIFOs and standard input read as streams, piece by piece, when the caller declares a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace files {

// What went wrong; errno_value() gives the system's reason where there is one.
enum class InputFault {
    none,
    cant_open,     // open() failed
    is_directory,  // a folder
    not_regular,   // a FIFO, device or socket where a regular file was wanted
    cant_read,     // fstat() or read() failed
    too_long,      // more bytes than the caller's limit
};

// Which kinds of file an open accepts.
enum class Accept {
    regular_only,  // a picture named by its path: FIFOs and devices refused without blocking
    stream_too,    // a declared stream: FIFOs, pipes, character devices and sockets read in order
};

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` with O_NONBLOCK (a FIFO without a writer does not block), checks its kind with
    // fstat, then clears O_NONBLOCK for the reads.
    InputFault open(const std::string& path, Accept accept);
    // Takes a duplicate of descriptor `fd` (0: standard input) as a declared stream; a regular
    // file there is read as a regular file.
    InputFault adopt(int fd);

    bool is_open() const { return fd_ >= 0; }
    bool is_stream() const { return stream_; }  // not a regular file: no size, no seeking
    long long size() const { return size_; }    // a regular file's size when opened; -1 for a stream
    int errno_value() const { return errno_; }  // errno of the last fault

    // Reads up to `count` bytes, retrying interrupted and short reads until `count` bytes or the
    // end; returns the bytes read, or -1 on a read error (cant_read).
    long long read(void* buffer, std::size_t count);
    // Skips `count` bytes (a seek for a regular file, reads for a stream); returns the bytes
    // skipped, fewer at the end, or -1 on a read error.
    long long skip(std::size_t count);
    // Reads from here to the end into `out` (which it replaces); at most `limit` bytes, else
    // too_long. A regular file is read whole even if it grew or shrank since it was opened.
    InputFault read_rest(std::vector<std::uint8_t>& out, std::size_t limit);
    // Moves a regular file to `offset` from its start; false for a stream or on a fault.
    bool seek(long long offset);
    // The current offset from the start of the file (for a stream, the bytes read so far).
    long long offset() const { return offset_; }

    void close();

private:
    InputFault check_kind(Accept accept);

    int fd_ = -1;
    bool stream_ = false;
    long long size_ = -1;
    long long offset_ = 0;
    int errno_ = 0;
};

// "-": the name that means standard input.
bool names_standard_input(const std::string& path);

}  // namespace files
