// The quality score: a constant plus five weighted distortion factors. The table of the factors'
// names, weights and design ranges, which every tool (the program, the library, the module)
// reads from here.
#pragma once

extern const char* const factor_names[6];   // [k] the name of factor k in lines and file names ("factor1")
extern const double score_weights[6];       // [0] constant term, [k] weight of factor k
extern const double design_ranges[6];       // [k] largest magnitude of weighted factor k without a warning

// The score from f1..f5 (factors[0] is f1), with weighted[k - 1] = fk * score_weights[k]; no message.
double weighted_score(const double factors[5], double weighted[5]);

// True when weighted factor k (1..5) lies beyond its design range.
bool out_of_design_range(int k, double weighted);
