#include "planes/plane.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "messages.h"

namespace {

// Blocks that free_plane gave back, kept for the next planes. A run makes and releases planes
// of a few sizes (each weighting call's imaginary plane and weight table, then the edge map); a
// kept block's pages are already mapped, where a fresh block faults every page in again. At
// most this many blocks are kept; a reused block is zero-filled like a new one.
constexpr int kept_limit = 2;
struct KeptBlock {
    void* block;
    std::size_t bytes;
};
KeptBlock kept[kept_limit];
int kept_count = 0;

// A zero-filled block of `bytes` bytes: the smallest kept block that holds them, else a new one.
// Returns the block's own size in `capacity`.
void* zeroed_block(std::size_t bytes, std::size_t& capacity) {
    int best = -1;
    for (int k = 0; k < kept_count; ++k) {
        if (kept[k].bytes >= bytes && (best < 0 || kept[k].bytes < kept[best].bytes)) best = k;
    }
    if (best < 0) {
        capacity = bytes;
        return std::calloc(1, bytes);
    }
    void* block = kept[best].block;
    capacity = kept[best].bytes;
    kept[best] = kept[--kept_count];
    std::memset(block, 0, bytes);
    return block;
}

// Keeps a released block for reuse, giving back the smallest kept one when the list is full.
void keep_block(void* block, std::size_t bytes) {
    if (kept_count < kept_limit) {
        kept[kept_count++] = KeptBlock{block, bytes};
        return;
    }
    int smallest = 0;
    for (int k = 1; k < kept_count; ++k) {
        if (kept[k].bytes < kept[smallest].bytes) smallest = k;
    }
    if (kept[smallest].bytes >= bytes) {
        std::free(block);
        return;
    }
    std::free(kept[smallest].block);
    kept[smallest] = KeptBlock{block, bytes};
}

}  // namespace

// The row table has one slot before row 0, which holds the block's size for free_plane.
Plane alloc_plane(int width, int height, int element_size) {
    if (width <= 0 || height <= 0 || element_size <= 0) fatal(msg::no_memory);
    const std::size_t rows = static_cast<std::size_t>(height);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(element_size);

    void** table = static_cast<void**>(std::calloc(rows + 1, sizeof(void*)));
    if (table == nullptr) fatal(msg::no_memory);
    std::size_t capacity = 0;
    unsigned char* block = static_cast<unsigned char*>(zeroed_block(rows * row_bytes, capacity));
    if (block == nullptr) {
        std::free(table);   // a handler of fatal() that unwinds must not lose the row table
        fatal(msg::no_memory);
    }

    table[0] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(capacity));
    Plane plane = table + 1;
    for (std::size_t i = 0; i < rows; ++i) plane[i] = block + i * row_bytes;
    return plane;
}

void free_plane(Plane plane) {
    void** table = plane - 1;
    keep_block(plane[0], static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(table[0])));
    std::free(table);
}

void release_kept_blocks() {
    for (int k = 0; k < kept_count; ++k) std::free(kept[k].block);
    kept_count = 0;
}
