// The score's own tables as the report shows them: each factor's weight and design range.
#pragma once

// The weight of factor k (1 to 5) in the score; k = 0 gives the constant term.
double factor_weight(int k);

// The largest magnitude of weighted factor k (1 to 5) that draws no out-of-range warning.
double factor_design_range(int k);
