// The program's score: warnings for weighted factors out of range, and the score line.
#pragma once

#include "score.h"

// Forms the score from f1..f5 (factors[0] is f1), warning for each weighted factor out of its range.
double assemble_score(const double factors[5]);

// Prints the score line "ZOMI = %11.8f\n" to standard output; a line that cannot be written is fatal.
void print_score(double score);
