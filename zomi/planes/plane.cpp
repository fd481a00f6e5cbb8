// Planes and their stores: slabs of huge pages cut into blocks, and released blocks kept for reuse.
#include "planes/plane.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZOMI_POISON_SLABS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOMI_POISON_SLABS 1
#endif
#endif
#ifdef ZOMI_POISON_SLABS
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace {

// Large blocks come from slabs: mappings whose size and start are multiples of 2 MiB, advised
// for transparent huge pages, cut into blocks one after another. A run's planes are written
// for the first time soon after they are made, and every 4 KiB page of a fresh mapping costs
// one page fault; a huge page is mapped, zero-filled, by one fault, and all the planes of a
// 256 x 256 run fit in one (the page faults and their cost: bench/RESULTS_NOTES.md). Where the system gives no huge pages the slab is
// faulted in page by page like any other mapping. A slab is unmapped when its last block is
// released; the space of a block released before then is not reused for other blocks (released
// blocks are kept for reuse, below). A fresh block from a slab is zero, as a mapping is.
constexpr std::size_t slab_unit = std::size_t{2} << 20;
constexpr std::size_t slab_threshold = std::size_t{64} << 10;   // smaller blocks come from calloc
constexpr std::size_t slab_alignment = 64;                      // of every block in a slab

}  // namespace

// Everything a store holds: its slabs and the blocks kept for reuse.
struct PlaneStore::Blocks {
    static constexpr int slab_limit = 16;   // slabs held at once; then calloc
    struct Slab {
        unsigned char* base;
        std::size_t bytes;
        std::size_t used;    // bytes from the start given out as blocks
        int live_blocks;     // blocks given out and not yet released
    };
    Slab slabs[slab_limit];
    int slab_count = 0;

    // Blocks that free_plane gave back, kept for the next planes. A run makes and releases
    // planes of a few sizes; a kept block's pages are already mapped, where a fresh block faults
    // every page in again. At most this many blocks are kept; a reused block is zero-filled like
    // a new one.
    static constexpr int kept_limit = 2;
    struct KeptBlock {
        void* block;
        std::size_t bytes;
    };
    KeptBlock kept[kept_limit];
    int kept_count = 0;

    Slab* new_slab(std::size_t bytes);
    void* slab_block(std::size_t bytes);
    Slab* slab_of(const void* block);
    void release_block(void* block, std::size_t bytes);
    void* fresh_block(std::size_t bytes);
    void* zeroed_block(std::size_t bytes, std::size_t& capacity);
    void keep_block(void* block, std::size_t bytes);
};

namespace {

std::size_t round_up(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

using Slab = PlaneStore::Blocks::Slab;

// A new slab of at least `bytes` bytes, or nullptr when none can be had or the table is full.
// Under the address sanitizer the slab comes from its allocator, so that the limits set on that
// allocator hold for planes too and a slab never released is reported; the parts of a slab not
// given out are marked unaddressable there.
Slab* PlaneStore::Blocks::new_slab(std::size_t bytes) {
    if (slab_count == slab_limit || bytes > SIZE_MAX - 2 * slab_unit) return nullptr;
    const std::size_t size = round_up(bytes, slab_unit);
#ifdef ZOMI_POISON_SLABS
    auto* base = static_cast<unsigned char*>(std::aligned_alloc(slab_unit, size));
    if (base == nullptr) return nullptr;
    std::memset(base, 0, size);
#else
    // Mapped one unit longer, then trimmed to a start on a multiple of the unit.
    void* mapped = mmap(nullptr, size + slab_unit, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = round_up(start, slab_unit);
    if (aligned > start) munmap(mapped, aligned - start);
    if (aligned - start < slab_unit) munmap(reinterpret_cast<void*>(aligned + size), slab_unit - (aligned - start));
    auto* base = reinterpret_cast<unsigned char*>(aligned);
#endif
    madvise(base, size, MADV_HUGEPAGE);   // a system without huge pages refuses; pages then come one by one
    ASAN_POISON_MEMORY_REGION(base, size);
    slabs[slab_count] = Slab{base, size, 0, 0};
    return &slabs[slab_count++];
}

// A fresh zero block of `bytes` bytes from a slab, or nullptr when no slab can give one.
void* PlaneStore::Blocks::slab_block(std::size_t bytes) {
    Slab* slab = nullptr;
    for (int k = 0; k < slab_count && slab == nullptr; ++k) {
        if (slabs[k].bytes - slabs[k].used >= bytes) slab = &slabs[k];
    }
    if (slab == nullptr) slab = new_slab(bytes);
    if (slab == nullptr) return nullptr;
    unsigned char* block = slab->base + slab->used;
    slab->used = std::min(slab->bytes, round_up(slab->used + bytes, slab_alignment));
    ++slab->live_blocks;
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    return block;
}

// The slab that holds `block`, or nullptr for a block from calloc.
Slab* PlaneStore::Blocks::slab_of(const void* block) {
    const auto* address = static_cast<const unsigned char*>(block);
    for (int k = 0; k < slab_count; ++k) {
        if (address >= slabs[k].base && address < slabs[k].base + slabs[k].bytes) return &slabs[k];
    }
    return nullptr;
}

// Gives a block back for good: to calloc's heap, or to its slab, which is unmapped with its last block.
void PlaneStore::Blocks::release_block(void* block, std::size_t bytes) {
    Slab* slab = slab_of(block);
    if (slab == nullptr) {
        std::free(block);
        return;
    }
    ASAN_POISON_MEMORY_REGION(block, bytes);
    if (--slab->live_blocks > 0) return;
    ASAN_UNPOISON_MEMORY_REGION(slab->base, slab->bytes);
#ifdef ZOMI_POISON_SLABS
    std::free(slab->base);
#else
    munmap(slab->base, slab->bytes);
#endif
    *slab = slabs[--slab_count];
}

// A fresh zero block: from a slab when it is large, else (or when no slab can be had) from calloc.
void* PlaneStore::Blocks::fresh_block(std::size_t bytes) {
    if (bytes >= slab_threshold) {
        if (void* block = slab_block(bytes)) return block;
    }
    return std::calloc(1, bytes);
}

// A zero-filled block of `bytes` bytes: the smallest kept block that holds them, else a new one.
// Returns the block's own size in `capacity`.
void* PlaneStore::Blocks::zeroed_block(std::size_t bytes, std::size_t& capacity) {
    int best = -1;
    for (int k = 0; k < kept_count; ++k) {
        if (kept[k].bytes >= bytes && (best < 0 || kept[k].bytes < kept[best].bytes)) best = k;
    }
    if (best < 0) {
        capacity = bytes;
        return fresh_block(bytes);
    }
    void* block = kept[best].block;
    capacity = kept[best].bytes;
    kept[best] = kept[--kept_count];
    ASAN_UNPOISON_MEMORY_REGION(block, capacity);
    std::memset(block, 0, bytes);
    return block;
}

// Keeps a released block for reuse, giving back the smallest kept one when the list is full.
void PlaneStore::Blocks::keep_block(void* block, std::size_t bytes) {
    if (slab_of(block) != nullptr) ASAN_POISON_MEMORY_REGION(block, bytes);   // unused until reused, as if freed
    if (kept_count < kept_limit) {
        kept[kept_count++] = KeptBlock{block, bytes};
        return;
    }
    int smallest = 0;
    for (int k = 1; k < kept_count; ++k) {
        if (kept[k].bytes < kept[smallest].bytes) smallest = k;
    }
    if (kept[smallest].bytes >= bytes) {
        release_block(block, bytes);
        return;
    }
    release_block(kept[smallest].block, kept[smallest].bytes);
    kept[smallest] = KeptBlock{block, bytes};
}

PlaneStore::PlaneStore() : blocks_(new Blocks) {}

PlaneStore::~PlaneStore() {
    release_kept_blocks();
    delete blocks_;
}

void PlaneStore::release_kept_blocks() {
    for (int k = 0; k < blocks_->kept_count; ++k) blocks_->release_block(blocks_->kept[k].block, blocks_->kept[k].bytes);
    blocks_->kept_count = 0;
}

PlaneStore& default_plane_store() {
    // Never destroyed: planes made through it may be released by exit handlers.
    static PlaneStore* const store = new PlaneStore;
    return *store;
}

// The row table has two slots before row 0: the store, and the block's size for free_plane.
Plane alloc_plane(PlaneStore& store, int width, int height, int element_size) {
    if (width <= 0 || height <= 0 || element_size <= 0) throw std::bad_alloc();
    const std::size_t rows = static_cast<std::size_t>(height);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(element_size);

    void** table = static_cast<void**>(std::calloc(rows + 2, sizeof(void*)));
    if (table == nullptr) throw std::bad_alloc();
    std::size_t capacity = 0;
    unsigned char* block = static_cast<unsigned char*>(store.blocks_->zeroed_block(rows * row_bytes, capacity));
    if (block == nullptr) {
        std::free(table);
        throw std::bad_alloc();
    }

    table[0] = &store;
    table[1] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(capacity));
    Plane plane = table + 2;
    for (std::size_t i = 0; i < rows; ++i) plane[i] = block + i * row_bytes;
    return plane;
}

Plane alloc_plane(int width, int height, int element_size) {
    return alloc_plane(default_plane_store(), width, height, element_size);
}

void free_plane(Plane plane) {
    void** table = plane - 2;
    PlaneStore& store = *static_cast<PlaneStore*>(table[0]);
    store.blocks_->keep_block(plane[0], static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(table[1])));
    std::free(table);
}

void release_kept_blocks() { default_plane_store().release_kept_blocks(); }
