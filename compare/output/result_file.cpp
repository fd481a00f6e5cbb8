// The results' stream over standard output or over a staged output file.
#include "output/result_file.h"

#include <cerrno>
#include <cstring>

#include "messages.h"
#include "output/output_names.h"

// Gives the results one FILE* whether they go to standard output or to a staged file. For a file,
// stdio passes its buffered bytes to write_to_set(), which forwards them to the output set, and
// close() publishes the set only if no write failed. If close() was not called, the destructor
// closes the stream without publishing.
ResultFile::~ResultFile() {
    if (stream_ != stdout) std::fclose(stream_);
}

ssize_t ResultFile::write_to_set(void* cookie, const char* bytes, std::size_t size) {
    ResultFile& self = *static_cast<ResultFile*>(cookie);
    const files::OutputStatus status = self.set_.write(self.file_, bytes, size);
    if (status.ok()) return static_cast<ssize_t>(size);
    // Only the first failure is kept; later ones would hide its cause.
    if (self.fault_.ok()) self.fault_ = status;
    errno = status.error_number;
    return -1;
}

std::string ResultFile::open(const std::string& path) {
    path_ = path;
    if (path.empty() || path == "-") return {};
    const files::OutputStatus status = set_.create(path, file_);
    if (!status.ok()) return output_message(status);
    cookie_io_functions_t functions{};
    functions.write = write_to_set;
    std::FILE* stream = fopencookie(this, "w", functions);
    if (stream == nullptr) return format_message(compare_msg::map_write, path.c_str(), std::strerror(errno));
    stream_ = stream;
    return {};
}

std::string ResultFile::close() {
    if (stream_ == stdout) {
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) return format_message(compare_msg::write_failed, std::strerror(errno));
        return {};
    }
    const bool stream_failed = std::fclose(stream_) != 0;
    // Resetting the stream keeps the destructor from closing it twice.
    stream_ = stdout;
    // Checked after fclose(), whose final flush can still record a fault.
    if (!fault_.ok()) {
        set_.discard();
        return output_message(fault_);
    }
    if (stream_failed) {
        // Read before discard(), which may change errno.
        const int error = errno;
        set_.discard();
        return format_message(compare_msg::map_write, path_.c_str(), std::strerror(error));
    }
    return output_message(set_.publish());
}
