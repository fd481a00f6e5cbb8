// The program's factor stage: the engine's factors with the run settings, the factor lines,
// range lines and map files the settings ask for, and failures as the program's messages.
#pragma once

#include <array>

#include "planes/plane.h"

// Computes f1..f5 (element 0 is f1) from the two 1-byte Planes of picture_width x picture_height
// on the program's engine (one thread), printing the factor lines and range lines the debug
// level asks for and writing the factor maps when a prefix is set. Any failure is fatal.
std::array<double, 5> compute_factors(Plane reference, Plane coded);
