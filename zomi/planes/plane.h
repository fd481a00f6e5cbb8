// Planes: a table of row addresses into one zero-filled contiguous block, so that the block is
// also one row-major array. A Plane does not record its size; every operation is given it.
#pragma once

#include <cstdint>

using Plane = void**;

// Where planes come from: large blocks from slabs of huge pages, and the blocks of released
// planes kept for reuse. Each engine has its own; one store serves one thread at a time.
class PlaneStore {
public:
    PlaneStore();
    PlaneStore(const PlaneStore&) = delete;
    PlaneStore& operator=(const PlaneStore&) = delete;
    ~PlaneStore();   // every plane made from the store must be released before

    // Gives the kept blocks back to the system.
    void release_kept_blocks();

    struct Blocks;

private:
    friend Plane alloc_plane(PlaneStore& store, int width, int height, int element_size);
    friend void free_plane(Plane plane);
    Blocks* blocks_;
};

// The store of the program and of alloc_plane without a store.
PlaneStore& default_plane_store();

// Makes a zero-filled Plane of height rows by width columns of `element_size` (1, 2 or 8) bytes
// from `store`; throws std::bad_alloc when it cannot (also for a side of 0 or less).
Plane alloc_plane(PlaneStore& store, int width, int height, int element_size);

// The same from default_plane_store().
Plane alloc_plane(int width, int height, int element_size);

// Releases the Plane to its store. Its block is kept for a later alloc_plane (at most two blocks
// are kept, the largest released), so that the planes a run makes one after another reuse
// mapped memory.
void free_plane(Plane plane);

// Gives the default store's kept blocks back to the system.
void release_kept_blocks();

// Row i of a Plane of 1-byte pixels.
inline unsigned char* byte_row(Plane plane, int i) { return static_cast<unsigned char*>(plane[i]); }

// Row i of a Plane of 16-bit unsigned integers.
inline std::uint16_t* uint16_row(Plane plane, int i) { return static_cast<std::uint16_t*>(plane[i]); }

// Row i of a Plane of doubles; byte_row/double_row(plane, 0) is the start of the whole block.
inline double* double_row(Plane plane, int i) { return static_cast<double*>(plane[i]); }

// Releases a Plane when the scope that made it ends, also when a failure unwinds through it.
class PlaneRelease {
public:
    explicit PlaneRelease(Plane plane) : plane_(plane) {}
    PlaneRelease(const PlaneRelease&) = delete;
    PlaneRelease& operator=(const PlaneRelease&) = delete;
    ~PlaneRelease() { free_plane(plane_); }

private:
    Plane plane_;
};
