// Planes: a table of row addresses into one zero-filled contiguous block, so that the block is
// also one row-major array. A Plane does not record its size; every operation is given it.
#pragma once

using Plane = void**;

// Makes a zero-filled Plane of height rows by width columns of `element_size` (1 or 8) bytes.
Plane alloc_plane(int width, int height, int element_size);

// Releases the block, then the row table.
void free_plane(Plane plane);

// Row i of a Plane of 1-byte pixels.
inline unsigned char* byte_row(Plane plane, int i) { return static_cast<unsigned char*>(plane[i]); }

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
