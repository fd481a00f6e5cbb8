// The five distortion factors of a coded picture against its reference.
#pragma once

#include <array>

#include "planes/plane.h"

// Computes f1..f5 (element 0 is f1) from the two 1-byte Planes, printing the factor lines
// and range lines that the debug level asks for and writing the factor maps when a prefix is set.
std::array<double, 5> compute_factors(Plane reference, Plane coded);

// Receives each factor map (factor `number`, 1..5) right after its diagnostics; only reads it.
using FactorMapObserver = void (*)(int number, Plane map, int width, int height, void* context);

// Hands every factor map of later compute_factors() calls to `observer` with `context`; null for none.
void observe_factor_maps(FactorMapObserver observer, void* context);

// Gives back the planes that compute_factors() keeps after it returns or fails.
void release_factor_planes();
