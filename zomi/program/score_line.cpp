// The program's score: out-of-range warnings and the score line on standard output.
#include "program/score_line.h"

#include <cstdio>

#include "messages.h"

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
