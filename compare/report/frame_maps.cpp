// Scoring one frame with its maps, and choosing the frames that get maps.
#include "frame_maps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// Scores a frame with its factor maps kept, repackages the outcome for the composite picture, and
// picks the lowest-scoring frames from a list. FrameMaps owns the map buffers, while a
// CompositeInput merely points at them and at the two pictures, so these must stay alive and
// unresized until the composite is drawn. The returned status tells whether the scoring succeeded.
zomi_status score_with_maps(const std::uint8_t* reference, const std::uint8_t* coded, int width, int height,
                            int block_size, FrameMaps& out) {
    out.width = width;
    out.height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    zomi_options settings = zomi_default_options();
    settings.block_size = block_size;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        // Sized before the addresses are taken, since a later resize could move the data away from
        // the pointers in settings.
        out.maps[k].assign(count, 0.0);
        out.stretched[k].assign(count, 0);
        settings.factor_maps[k] = out.maps[k].data();
        settings.map_pictures[k] = out.stretched[k].data();
    }
    const zomi_picture ref{reference, width, height, 0};
    const zomi_picture cod{coded, width, height, 0};
    return zomi_score(&ref, &cod, &settings, &out.result);
}

CompositeInput composite_input(const std::uint8_t* reference, const std::uint8_t* coded, const FrameMaps& maps,
                               ScaleMode mode, bool overlay) {
    CompositeInput input;
    input.reference = reference;
    input.coded = coded;
    input.width = maps.width;
    input.height = maps.height;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        input.maps[k] = maps.maps[k].data();
        input.factors[k] = maps.result.factors[k];
        input.weighted[k] = maps.result.weighted[k];
    }
    input.score = maps.result.score;
    input.out_of_range = maps.result.out_of_range;
    input.mode = mode;
    input.overlay = overlay;
    return input;
}

std::vector<std::size_t> lowest_frames(const std::vector<double>& scores, std::size_t count) {
    std::vector<std::size_t> order(scores.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (count == 0 || count >= scores.size()) return order;
    // A score that is not a number sorts first: it is no better than any other.
    auto key = [&](std::size_t i) { return std::isnan(scores[i]) ? -HUGE_VAL : scores[i]; };
    // Comparing NaN directly would break the strict ordering the sort requires, hence the key.
    // Scores 0.9, 0.5, 0.7, 0.4 with count 2 are ordered 3, 1, 2, 0, cut to 3, 1 and returned as
    // 1, 3.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    order.resize(count);
    std::sort(order.begin(), order.end());
    return order;
}
