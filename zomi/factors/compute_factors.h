// The five distortion factors of a coded picture against its reference.
#pragma once

#include <array>

#include "planes/plane.h"

// Computes f1..f5 (element 0 is f1) from the two 1-byte Planes, printing the factor lines
// and range lines that the debug level asks for and writing the factor maps when a prefix is set.
std::array<double, 5> compute_factors(Plane reference, Plane coded);
