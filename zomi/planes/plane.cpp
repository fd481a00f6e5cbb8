#include "planes/plane.h"

#include <cstddef>
#include <cstdlib>

#include "messages.h"

Plane alloc_plane(int width, int height, int element_size) {
    if (width <= 0 || height <= 0 || element_size <= 0) fatal(msg::no_memory);
    const std::size_t rows = static_cast<std::size_t>(height);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(element_size);

    Plane plane = static_cast<Plane>(std::calloc(rows, sizeof(void*)));
    if (plane == nullptr) fatal(msg::no_memory);
    unsigned char* block = static_cast<unsigned char*>(std::calloc(rows, row_bytes));
    if (block == nullptr) {
        std::free(plane);   // a handler of fatal() that unwinds must not lose the row table
        fatal(msg::no_memory);
    }

    for (std::size_t i = 0; i < rows; ++i) plane[i] = block + i * row_bytes;
    return plane;
}

void free_plane(Plane plane) {
    std::free(plane[0]);
    std::free(plane);
}
