// The scoring engine's state: everything one run needs, owned by the caller. Its threads and
// transform scratch, the planes and weight tables of the last picture size, and optionally one
// reference picture with what depends on it alone. No state is shared between engines, so
// engines on different threads run in parallel; one engine runs one call at a time.
#pragma once

#include <atomic>
#include <vector>

#include "engine/worker_pool.h"
#include "planes/plane.h"

// Why a run ended early; thrown out of the run and caught by its caller. Running out of memory
// is std::bad_alloc.
enum class EngineError { transform_failed, interrupted };
struct EngineFailure {
    EngineError error;
};

// The planes and tables of one picture size, kept from call to call.
struct SizeWork {
    int width = 0;
    int height = 0;
    Plane error = nullptr;       // E: handed from factor to factor
    Plane imaginary = nullptr;   // the transforms' imaginary parts; after them the factors' scratch
    // M, where the factors write their maps: not a plane of its own but the imaginary plane
    // during a call that asks for maps (each factor writes its map once its transforms are
    // done, and the observer has read it before the next factor's transforms start); else null.
    Plane map = nullptr;
    Plane edges = nullptr;       // the edge map of a reference not held by the engine (2 bytes per pixel)
    Plane second = nullptr;      // factor 5's map while factor 4 runs beside it (engines of several threads)
    Plane marks = nullptr;       // factor 5's 1-byte marks of the positions it weighed, made when no map is asked for
    Plane lowpass = nullptr;     // the two weight tables, filled on first use
    Plane bandpass = nullptr;
};

// A reference picture held by the engine (a copy) and what depends on it alone.
struct ReferenceWork {
    Plane pixels = nullptr;   // 1-byte plane
    Plane edges = nullptr;    // its edge map
    int width = 0;
    int height = 0;
    double energy = 0.0;            // factor 1's sum of squared pixels
    double luminance_energy = 0.0;  // factor 2's sum of squared luminances
};

class Engine {
public:
    // An engine running on `threads` threads (at least 1: the caller's alone). With `keep` it
    // keeps the planes and weight tables of a size from call to call; without, every call
    // gives them back as soon as it is done with them, for the smallest peak. Its planes come
    // from `store` when given (which must outlive the engine), else from a store of its own.
    explicit Engine(int threads, bool keep = false, PlaneStore* store = nullptr);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    int threads() const { return pool_.count(); }
    bool keeps() const { return keep_; }
    WorkerPool& pool() { return pool_; }
    FftScratch& scratch() { return pool_.scratch(0); }
    PlaneStore& store() { return store_ != nullptr ? *store_ : own_store_; }

    // The planes of a width x height run, made (or re-made for another size) as needed.
    SizeWork& size_work(int width, int height);

    // The held reference, or null.
    const ReferenceWork* reference() const { return reference_.pixels != nullptr ? &reference_ : nullptr; }
    // Replaces the held reference by a copy of the 1-byte plane `pixels` and computes its work.
    void set_reference(Plane pixels, int width, int height);

    // Asks the running call, or the next, to stop; safe from any thread and from a signal handler.
    void request_stop() { stop_.store(true, std::memory_order_relaxed); }
    // Clears the request (at the end of every call).
    void clear_stop() { stop_.store(false, std::memory_order_relaxed); }
    // Throws EngineFailure{interrupted} when a stop was asked for.
    void check_stop() const {
        if (stop_.load(std::memory_order_relaxed)) throw EngineFailure{EngineError::interrupted};
    }

    // Gives back everything the engine keeps between calls (planes, tables, scratch, reference).
    void release_all();
    // Gives back the planes and tables of the size.
    void release_size_work();
    // Gives back one plane of the size work (a member of size_work()) and clears it.
    void release_plane(Plane& plane);

private:
    void release_reference();

    bool keep_;
    std::atomic<bool> stop_{false};
    WorkerPool pool_;
    PlaneStore own_store_;
    PlaneStore* store_;
    SizeWork size_;
    ReferenceWork reference_;
};
