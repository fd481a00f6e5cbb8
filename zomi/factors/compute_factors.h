// The five distortion factors of a coded picture against its reference, on an engine.
#pragma once

#include <array>

#include "planes/plane.h"

class Engine;

// What one run is asked for.
struct ScoreRequest {
    int width;
    int height;
    int block_size;   // spacing of the coding block grid (factor 3)
    bool maps;        // whether the observer is handed each factor's map
};

// Receives each factor as soon as it is known, with its map when maps were asked for (null
// otherwise); only reads the map, which is valid until the call returns.
class FactorObserver {
public:
    virtual ~FactorObserver() = default;
    virtual void factor(int number, double value, Plane map) = 0;
};

// Computes f1..f5 (element 0 is f1) from two 1-byte Planes of the request's size on the
// engine, handing each to `observer` (may be null). With `reference` null, against the engine's
// held reference, which must have the request's size. Throws EngineFailure or std::bad_alloc.
std::array<double, 5> compute_factors(Engine& engine, Plane reference, Plane coded, const ScoreRequest& request,
                                      FactorObserver* observer);

// Computes what depends on the reference alone (edge map, energies) into the engine's held reference.
struct ReferenceWork;
void compute_reference_work(Engine& engine, ReferenceWork& reference);
