// The engine's state: making and keeping the planes of a size, the held reference and release.
#include "engine/engine.h"

#include <cstring>
#include <initializer_list>

#include "engine/reference_work.h"

// The pool gets the address of stop_, which is declared before it and therefore outlives it.
Engine::Engine(int threads, bool keep, PlaneStore* store) : keep_(keep), pool_(threads, &stop_), store_(store) {}

void Engine::release_plane(Plane& plane) {
    if (plane != nullptr) free_plane(plane);
    plane = nullptr;
}

Engine::~Engine() { release_all(); }

void Engine::release_size_work() {
    // The map is left out of this list because it aliases the imaginary plane, which would
    // otherwise be freed twice.
    for (Plane* plane :
         {&size_.error, &size_.imaginary, &size_.edges, &size_.second, &size_.marks, &size_.lowpass, &size_.bandpass}) {
        release_plane(*plane);
    }
    size_.map = nullptr;   // one of the planes above
    size_.width = size_.height = 0;
}

void Engine::release_reference() {
    for (Plane* plane : {&reference_.pixels, &reference_.edges}) {
        if (*plane != nullptr) free_plane(*plane);
        *plane = nullptr;
    }
    reference_ = ReferenceWork{};
}

void Engine::release_all() {
    release_size_work();
    release_reference();
    pool_.release_scratch();
    store().release_kept_blocks();
}

SizeWork& Engine::size_work(int width, int height) {
    constexpr int double_size = 8;
    if (size_.width != width || size_.height != height) {
        release_size_work();
        store().release_kept_blocks();
        size_.error = alloc_plane(store(), width, height, double_size);
        // Recorded only once the error plane exists: if that allocation throws, the size stays 0 x
        // 0 and the next call starts over.
        size_.width = width;
        size_.height = height;
    }
    // Tested apart from the size, since release_plane() can drop this plane while the size stays
    // the same.
    if (size_.imaginary == nullptr) size_.imaginary = alloc_plane(store(), width, height, double_size);
    return size_;
}

void Engine::set_reference(Plane pixels, int width, int height) {
    // The old reference goes first, so `pixels` must not be the held plane itself, and a failed
    // allocation leaves no reference.
    release_reference();
    reference_.pixels = alloc_plane(store(), width, height, 1);
    for (int r = 0; r < height; ++r) std::memcpy(byte_row(reference_.pixels, r), byte_row(pixels, r), static_cast<std::size_t>(width));
    reference_.width = width;
    reference_.height = height;
    try {
        compute_reference_work(*this, reference_);
    } catch (...) {
        // reference() tests only the pixels plane, so without this a stopped computation would be
        // handed out as a finished reference.
        release_reference();
        throw;
    }
}
