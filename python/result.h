// What one score call returns to Python: the library's result without the map ranges.
#pragma once

#include <array>

#include "zomi.h"

namespace zomi_python {

struct Result {
    std::array<double, ZOMI_FACTOR_COUNT> factors{};   // f1 .. f5
    std::array<double, ZOMI_FACTOR_COUNT> weighted{};  // each factor times its weight in the score
    double score = 0.0;
    unsigned out_of_range = 0;  // bit k-1: weighted factor k is out of its design range
};

}  // namespace zomi_python
