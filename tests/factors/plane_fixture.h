// Small Planes for the factor tests, released on scope exit, and reproducible test noise.
#pragma once

#include <cstdint>

#include "planes/plane.h"

// A Plane owned by the test: width x height of 1-byte, 16-bit or double elements.
class OwnedPlane {
public:
    OwnedPlane(int width, int height, int element_size)
        : plane_(alloc_plane(width, height, element_size)), width_(width), height_(height) {}
    ~OwnedPlane() { free_plane(plane_); }
    OwnedPlane(const OwnedPlane&) = delete;
    OwnedPlane& operator=(const OwnedPlane&) = delete;

    Plane get() const { return plane_; }
    int width() const { return width_; }
    int height() const { return height_; }
    double& at(int row, int column) { return double_row(plane_, row)[column]; }
    unsigned char& pixel(int row, int column) { return byte_row(plane_, row)[column]; }
    std::uint16_t& uint16_at(int row, int column) { return uint16_row(plane_, row)[column]; }

private:
    Plane plane_;
    int width_;
    int height_;
};

// A double Plane filled with `value`.
inline void fill(OwnedPlane& plane, double value) {
    for (int r = 0; r < plane.height(); ++r)
        for (int c = 0; c < plane.width(); ++c) plane.at(r, c) = value;
}

// A 1-byte Plane filled with `value`.
inline void fill_pixels(OwnedPlane& plane, unsigned char value) {
    for (int r = 0; r < plane.height(); ++r)
        for (int c = 0; c < plane.width(); ++c) plane.pixel(r, c) = value;
}

// Deterministic pseudo-random values in [0, 1), the same on every platform.
class TestNoise {
public:
    explicit TestNoise(unsigned seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
    }

private:
    unsigned state_;
};
