#include "input_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "decoders.h"
#include "messages.h"

InputFile::~InputFile() { unmap(); }

void InputFile::unmap() {
    if (mapping_ != nullptr) munmap(mapping_, mapped_size_);
    mapping_ = nullptr;
    mapped_size_ = 0;
}

std::string InputFile::load(const std::string& path, const ReadSettings& settings) {
    unmap();
    decoded_ = Decoded{};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return format_message(compare_msg::cant_open, path.c_str(), std::strerror(errno));
    struct stat status {};
    std::string error;
    if (fstat(fd, &status) != 0) {
        error = format_message(compare_msg::cant_read, path.c_str(), std::strerror(errno));
    } else if (S_ISDIR(status.st_mode)) {
        error = format_message(compare_msg::is_directory, path.c_str());
    } else if (!S_ISREG(status.st_mode)) {
        error = format_message(compare_msg::not_regular, path.c_str());
    } else if (status.st_size > 0) {
        mapped_size_ = static_cast<std::size_t>(status.st_size);
        mapping_ = mmap(nullptr, mapped_size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapping_ == MAP_FAILED) {
            mapping_ = nullptr;
            mapped_size_ = 0;
            error = format_message(compare_msg::cant_read, path.c_str(), std::strerror(errno));
        }
    }
    close(fd);
    if (!error.empty()) return error;
    const Bytes bytes(static_cast<const std::uint8_t*>(mapping_), mapped_size_);
    error = decode_input(bytes, path, settings, decoded_);
    if (!error.empty()) decoded_ = Decoded{};
    return error;
}
