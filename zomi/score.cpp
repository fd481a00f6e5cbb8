#include "score.h"

#include <cmath>
#include <cstdio>

#include "messages.h"

const double score_weights[6] = {5.797, 0.035, 0.044, 0.01, -0.132, -0.135};
const double design_ranges[6] = {0.0, 0.1, 0.1, 1.5, 3.5, 3.5};

double weighted_score(const double factors[5], double weighted[5]) {
    double score = score_weights[0];
    for (int k = 1; k <= 5; ++k) {
        weighted[k - 1] = factors[k - 1] * score_weights[k];
        score = score + weighted[k - 1];
    }
    return score;
}

bool out_of_design_range(int k, double weighted) { return std::fabs(weighted) > design_ranges[k]; }

double assemble_score(const double factors[5]) {
    double weighted[5];
    const double score = weighted_score(factors, weighted);
    for (int k = 1; k <= 5; ++k) {
        if (out_of_design_range(k, weighted[k - 1])) warning(msg::out_of_range, k, weighted[k - 1]);
    }
    return score;
}

void print_score(double score) {
    // A score that did not reach standard output must not pass for a completed run.
    if (std::printf("ZOMI = %11.8f\n", score) < 0 || std::fflush(stdout) != 0) {
        fatal(msg::write_error, msg::standard_output);
    }
}
