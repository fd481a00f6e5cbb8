// The edge magnitude map: the largest Kirsch compass-mask response at every interior pixel.
#include "factors/edge_map.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "factors/factor_rows.h"

namespace {

constexpr int ring_size = 8;
constexpr int mask_high_weight = 5;   // the Kirsch weight on three consecutive neighbours
constexpr int mask_low_weight = 3;    // minus this on the other five
// 5 T - 3 (S - T) rewritten over T and S.
constexpr int window_weight = mask_high_weight + mask_low_weight;
constexpr int largest_pixel = 255;
// The largest magnitude, 5 T with T three pixels of 255, fits the map's elements.
static_assert(mask_high_weight * 3 * largest_pixel <= std::numeric_limits<std::uint16_t>::max());
static_assert(edge_map_element_size == sizeof(std::uint16_t));

// The eight neighbours of (i, j), clockwise from the upper left.
void neighbour_ring(Plane picture, int i, int j, int ring[ring_size]) {
    const unsigned char* above = byte_row(picture, i - 1);
    const unsigned char* centre = byte_row(picture, i);
    const unsigned char* below = byte_row(picture, i + 1);
    ring[0] = above[j - 1];
    ring[1] = above[j];
    ring[2] = above[j + 1];
    ring[3] = centre[j + 1];
    ring[4] = below[j + 1];
    ring[5] = below[j];
    ring[6] = below[j - 1];
    ring[7] = centre[j - 1];
}

// Fills the interior pixels of rows first .. last - 1 (clipped to the interior).
void fill_edge_rows(Plane picture, Plane edges, int width, int height, int first, int last) {
    for (int i = std::max(first, 1); i < std::min(last, height - 1); ++i) {
        std::uint16_t* out = uint16_row(edges, i);
        for (int j = 1; j < width - 1; ++j) {
            int ring[ring_size];
            neighbour_ring(picture, i, j, ring);
            int largest_window = 0;
            int ring_sum = 0;
            for (int m = 1; m <= ring_size; ++m) {
                const int window = ring[m - 1] + ring[m % ring_size] + ring[(m + 1) % ring_size];
                if (window > largest_window) largest_window = window;
                ring_sum += ring[m - 1];
            }
            out[j] = static_cast<std::uint16_t>(window_weight * largest_window - mask_low_weight * ring_sum);
        }
    }
}

}  // namespace

Plane edge_magnitude_map(Plane picture, int width, int height) {
    Plane edges = alloc_plane(width, height, edge_map_element_size);
    fill_edge_rows(picture, edges, width, height, 0, height);
    return edges;
}

void fill_edge_map(Engine& engine, Plane picture, Plane edges, int width, int height) {
    for_row_bands(engine, height, [&](int first, int last) { fill_edge_rows(picture, edges, width, height, first, last); });
}
