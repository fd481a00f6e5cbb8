// Raw picture files: read whole into a plane, written row by row.
#include "program/raw_image.h"

#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "messages.h"

namespace {

// Opens a picture file for reading. A FIFO is opened without waiting for a writer, so that
// such an input is refused by the size check instead of hanging the run.
std::FILE* open_for_reading(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

}  // namespace

Plane read_image(const char* path, int width, int height) {
    std::FILE* file = open_for_reading(path);
    if (file == nullptr) fatal(msg::cant_open, path);
    if (std::fseek(file, 0, SEEK_END) != 0) fatal(msg::cant_seek, path);
    const long size = std::ftell(file);
    const long expected = static_cast<long>(width) * height;
    if (size != expected) fatal(msg::wrong_size, path);
    std::rewind(file);

    Plane picture = alloc_plane(width, height, 1);
    // One read for the whole block; a short read names the first row that did not arrive whole.
    const std::size_t wanted = static_cast<std::size_t>(expected);
    const std::size_t got = std::fread(byte_row(picture, 0), 1, wanted, file);
    if (got < wanted) fatal(msg::read_error, path, static_cast<int>(got / static_cast<std::size_t>(width)));
    std::fclose(file);
    return picture;
}

void write_image_file(std::FILE* file, Plane plane, int width, int height, const char* name) {
    const std::size_t row_bytes = static_cast<std::size_t>(width);
    for (int i = 0; i < height; ++i) {
        if (std::fwrite(byte_row(plane, i), 1, row_bytes, file) < row_bytes) fatal(msg::write_error, name);
    }
    // Buffered bytes reach the file only when it is closed: a failed close is a failed write.
    if (std::fclose(file) != 0) fatal(msg::write_error, name);
}

void write_image(Plane plane, int width, int height, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) fatal(msg::cant_open, path);
    write_image_file(file, plane, width, height, path);
}
