// The score's weights and design ranges, and the score from the five factors.
#include "score.h"

#include <cmath>

//                                       factor 1   factor 2   factor 3   factor 4   factor 5
const char* const factor_names[6] = {"",     "factor1", "factor2", "factor3", "factor4", "factor5"};
const double score_weights[6] = {5.797,      0.035,     0.044,     0.01,      -0.132,    -0.135};
const double design_ranges[6] = {0.0,        0.1,       0.1,       1.5,       3.5,       3.5};

double weighted_score(const double factors[5], double weighted[5]) {
    double score = score_weights[0];
    for (int k = 1; k <= 5; ++k) {
        weighted[k - 1] = factors[k - 1] * score_weights[k];
        score = score + weighted[k - 1];
    }
    return score;
}

bool out_of_design_range(int k, double weighted) { return std::fabs(weighted) > design_ranges[k]; }
