// Factor 5: the error near edges of the reference, weighted down where the reference is busy.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/engine.h"
#include "factors/distortion_factors.h"

namespace {

constexpr int edge_threshold = 400;        // edge magnitude from which a pixel is an edge pixel
constexpr int edge_reach = 4;              // the neighbourhood is (2 * 4 + 1) x (2 * 4 + 1)
constexpr double contrast_decay = -0.02;   // per grey level of reference contrast

constexpr int contrast_values = 256;       // |a - b| of two pixels is 0..255

// exp(-0.02 |a - b|) for every contrast |a - b|: 1 across flat reference, towards exp(-5.1)
// across a contrast of 255. The contrast is a whole number, so each entry is the value of the
// call on the contrast of any pixel pair that has it.
struct ContrastWeights {
    double of[contrast_values];
};

ContrastWeights contrast_weights() {
    ContrastWeights weights;
    for (int contrast = 0; contrast < contrast_values; ++contrast) {
        weights.of[contrast] = std::exp(contrast_decay * static_cast<double>(contrast));
    }
    return weights;
}

// The weight across the pixel values a and b.
double contrast_weight(const ContrastWeights& weights, unsigned char a, unsigned char b) {
    return weights.of[std::abs(static_cast<int>(a) - static_cast<int>(b))];
}

}  // namespace

namespace {

// Rows of the walk between two looks at a stop request.
constexpr int rows_between_stop_checks = 64;

// The walk's record of the positions it has weighted, in the factor's map: a position holds its
// weighted error, 0 until it is weighted. A position whose weighted error is 0 is weighted
// again each time it is reached, which adds that 0 once more.
struct MapVisits {
    Plane map;
    double* row(int i) const { return double_row(map, i); }
    static bool seen(const double& element) { return element != 0.0; }
    static void record(double& element, double weighted) { element = weighted; }
};

// The record in a plane of bytes, when no map is asked for: 1 once a position is weighted. Each
// position is then weighted once; what that leaves out is adding +0 again to a sum of values
// that are never negative, which changes no bit of the sum.
struct MarkVisits {
    Plane marks;
    unsigned char* row(int i) const { return byte_row(marks, i); }
    static bool seen(const unsigned char& element) { return element != 0; }
    static void record(unsigned char& element, double) { element = 1; }
};

// The walk over the edge pixels; `between_rows` (may be null) runs every few rows.
template <class Visits, class BetweenRows>
double edge_error_walk(Plane reference, Plane error, Plane edges, const Visits& visits, int width, int height,
                       const BetweenRows& between_rows) {
    const ContrastWeights weights = contrast_weights();
    int edge_count = 0;
    double total = 0.0;
    for (int r = 0; r < height; ++r) {
        if (r % rows_between_stop_checks == rows_between_stop_checks - 1) between_rows();
        const std::uint16_t* g = uint16_row(edges, r);
        const int top = std::max(r - edge_reach, 1);
        const int bottom = std::min(r + edge_reach, height - 2);
        // Columns up to this one of rows top..bottom have been visited for an earlier edge
        // pixel of this row. Visiting a position again finds it weighted (and skips it) or
        // weighs it to 0 again and adds that 0: no change either way, so those columns are
        // left out.
        int visited_to = 0;
        for (int c = 0; c < width; ++c) {
            if (g[c] < edge_threshold) continue;
            edge_count = edge_count + 1;
            // The neighbourhood stays off the outermost rows and columns, so that all four
            // neighbours of every visited position exist. A position is weighted the first time
            // it is reached.
            const int left = std::max({c - edge_reach, 1, visited_to + 1});
            const int right = std::min(c + edge_reach, width - 2);
            for (int i = top; i <= bottom; ++i) {
                const unsigned char* ref_above = byte_row(reference, i - 1);
                const unsigned char* ref = byte_row(reference, i);
                const unsigned char* ref_below = byte_row(reference, i + 1);
                const double* e = double_row(error, i);
                auto* visited = visits.row(i);
                for (int j = left; j <= right; ++j) {
                    if (Visits::seen(visited[j])) continue;
                    const double weighted = (contrast_weight(weights, ref[j - 1], ref[j + 1]) +
                                             contrast_weight(weights, ref_above[j], ref_below[j])) *
                                            std::fabs(e[j]);
                    Visits::record(visited[j], weighted);
                    total = total + weighted;
                }
            }
            visited_to = std::max(visited_to, right);
        }
    }
    if (edge_count == 0) return 0.0;
    return total / edge_count;
}

}  // namespace

double edge_error_factor(Plane reference, Plane error, Plane edges, Plane map, int width, int height) {
    return edge_error_walk(reference, error, edges, MapVisits{map}, width, height, [] {});
}

double edge_error_factor(Engine& engine, Plane reference, Plane error, Plane edges, Plane map, int width, int height) {
    return edge_error_walk(reference, error, edges, MapVisits{map}, width, height, [&engine] { engine.check_stop(); });
}

double edge_error_factor_unmapped(Plane reference, Plane error, Plane edges, Plane marks, int width, int height) {
    return edge_error_walk(reference, error, edges, MarkVisits{marks}, width, height, [] {});
}

double edge_error_factor_unmapped(Engine& engine, Plane reference, Plane error, Plane edges, Plane marks, int width,
                                  int height) {
    return edge_error_walk(reference, error, edges, MarkVisits{marks}, width, height,
                           [&engine] { engine.check_stop(); });
}
