#include "score.h"

#include <cmath>
#include <cstdio>

#include "messages.h"

const double score_weights[6] = {5.797, 0.035, 0.044, 0.01, -0.132, -0.135};
const double design_ranges[6] = {0.0, 0.1, 0.1, 1.5, 3.5, 3.5};

double assemble_score(const double factors[5]) {
    double score = score_weights[0];
    for (int k = 1; k <= 5; ++k) {
        const double weighted = factors[k - 1] * score_weights[k];
        if (std::fabs(weighted) > design_ranges[k]) warning(msg::out_of_range, k, weighted);
        score = score + weighted;
    }
    return score;
}

void print_score(double score) {
    // A score that did not reach standard output must not pass for a completed run.
    if (std::printf("ZOMI = %11.8f\n", score) < 0 || std::fflush(stdout) != 0) {
        fatal(msg::write_error, msg::standard_output);
    }
}
