// Reading an input file safely: no blocking open, no mapping, streams read in order.
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace files {

namespace {

// Wraps one file descriptor that is either a regular file, with a known size and seeking, or a
// stream that can only be read forward. Opening a path or adopting a descriptor first closes what
// was held, then classifies the new one, and a failed classification closes it again. Reads, skips
// and seeks keep offset_ in step with the position, and failed system calls leave their error code
// in errno_.
constexpr std::size_t stream_chunk = 1 << 16;

}  // namespace

InputFile::~InputFile() { close(); }

// The assignment closes the current descriptor first, so this relies on fd_ starting out negative.
InputFile::InputFile(InputFile&& other) noexcept { *this = std::move(other); }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        close();
        // Taking the descriptor out of the source keeps its destructor from closing a file that
        // now belongs to this object.
        fd_ = std::exchange(other.fd_, -1);
        stream_ = other.stream_;
        size_ = other.size_;
        offset_ = other.offset_;
        errno_ = other.errno_;
    }
    return *this;
}

// Leaves errno_ alone, so a caller can save the error, close, and still report the cause. Repeated
// calls are harmless because fd_ is -1 after the first.
void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    stream_ = false;
    size_ = -1;
    offset_ = 0;
}

InputFault InputFile::check_kind(Accept accept) {
    struct stat status {};
    if (fstat(fd_, &status) != 0) {
        // Saved before close(), which may itself change errno.
        errno_ = errno;
        close();
        return InputFault::cant_read;
    }
    if (S_ISDIR(status.st_mode)) {
        close();
        return InputFault::is_directory;
    }
    if (S_ISREG(status.st_mode)) {
        stream_ = false;
        size_ = static_cast<long long>(status.st_size);
    } else if (accept == Accept::stream_too) {
        stream_ = true;
        size_ = -1;
    } else {
        close();
        return InputFault::not_regular;
    }
    // Reads block from here on: a stream's writer may be slower than its reader.
    const int flags = fcntl(fd_, F_GETFL);
    // The flag belongs to the open file description, so for an adopted descriptor the caller's
    // original becomes blocking too.
    if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return InputFault::none;
}

InputFault InputFile::open(const std::string& path, Accept accept) {
    close();
    errno_ = 0;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that check_kind can
    // refuse it instead of hanging here.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        errno_ = errno;
        return InputFault::cant_open;
    }
    return check_kind(accept);
}

InputFault InputFile::adopt(int fd) {
    close();
    errno_ = 0;
    // The duplicate gets number 3 or higher, clear of the standard streams. The caller still owns
    // fd, and the two share one file position.
    fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) {
        errno_ = errno;
        return InputFault::cant_open;
    }
    const InputFault fault = check_kind(Accept::stream_too);
    // Standard input may have been read from already: a regular file goes on from where it is.
    if (fault == InputFault::none && !stream_) {
        const off_t at = lseek(fd_, 0, SEEK_CUR);
        if (at > 0) offset_ = static_cast<long long>(at);
    }
    return fault;
}

// Repeats short reads, as pipes give them, until count bytes have arrived, so a result below count
// means the end of the input was reached.
long long InputFile::read(void* buffer, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            errno_ = errno;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    offset_ += static_cast<long long>(done);
    return static_cast<long long>(done);
}

long long InputFile::skip(std::size_t count) {
    if (!stream_) {
        // Never past the end, so that a skipped frame cut short is seen as short.
        const off_t here = lseek(fd_, 0, SEEK_CUR);
        struct stat status {};
        if (here < 0 || fstat(fd_, &status) != 0) {
            errno_ = errno;
            return -1;
        }
        // lseek would accept a target beyond the end, so the step is bounded by the current size:
        // at 90 of 100 bytes, skipping 20 moves and returns 10.
        const long long left = std::max<long long>(0, static_cast<long long>(status.st_size) - here);
        const long long step = std::min<long long>(left, static_cast<long long>(count));
        if (lseek(fd_, static_cast<off_t>(step), SEEK_CUR) < 0) {
            errno_ = errno;
            return -1;
        }
        offset_ += step;
        return step;
    }
    // A stream is skipped by reading into a throwaway buffer, and read() advances offset_.
    // Skipping 150000 bytes takes pieces of 65536, 65536 and 18928.
    std::vector<unsigned char> sink(std::min(count, stream_chunk));
    long long done = 0;
    while (static_cast<std::size_t>(done) < count) {
        const std::size_t piece = std::min(sink.size(), count - static_cast<std::size_t>(done));
        const long long n = read(sink.data(), piece);
        if (n < 0) return -1;
        done += n;
        if (static_cast<std::size_t>(n) < piece) break;
    }
    return done;
}

// The buffer may grow to limit + 1 bytes, so limit must be below the largest size_t. That extra
// byte tells a full fit from an overrun: with limit 10, a 10-byte input leaves one byte unfilled
// and succeeds, while an 11-byte one fills the buffer and is too long.
InputFault InputFile::read_rest(std::vector<std::uint8_t>& out, std::size_t limit) {
    out.clear();
    // A regular file's size is the first guess; reading goes on to the real end either way.
    std::size_t capacity = stream_chunk;
    // The spare byte lets one pass see the end: 100000 bytes left give a buffer of 100001, which
    // comes back short.
    if (!stream_ && size_ > offset_) capacity = static_cast<std::size_t>(size_ - offset_) + 1;
    capacity = std::min(capacity, limit + 1);
    for (;;) {
        const std::size_t have = out.size();
        if (have > limit) return InputFault::too_long;
        out.resize(std::min(std::max(capacity, have + stream_chunk), limit + 1));
        const long long n = read(out.data() + have, out.size() - have);
        if (n < 0) {
            out.clear();
            return InputFault::cant_read;
        }
        const std::size_t got = have + static_cast<std::size_t>(n);
        if (got < out.size()) {
            out.resize(got);
            out.shrink_to_fit();
            return InputFault::none;
        }
        if (got > limit) {
            out.clear();
            return InputFault::too_long;
        }
        // A full buffer has not shown the end yet, so it doubles, from 65536 to 131072 and so on,
        // up to limit + 1.
        capacity = got * 2;
    }
}

// Streams and negative offsets are refused without setting errno_. A position past the end is
// accepted for a regular file, and a read there returns 0.
bool InputFile::seek(long long offset) {
    if (stream_ || offset < 0) return false;
    if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        errno_ = errno;
        return false;
    }
    offset_ = offset;
    return true;
}

// Only the exact text counts, so a file really named "-" can still be reached as "./-".
bool names_standard_input(const std::string& path) { return path == "-"; }

}  // namespace files
