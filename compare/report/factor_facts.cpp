// The report's view of the score tables, read from the scoring program's own tables.
#include "factor_facts.h"

#include "score.h"

double factor_weight(int k) { return score_weights[k]; }

double factor_design_range(int k) { return design_ranges[k]; }
