// The scoring call: checks the arguments, runs the pipeline under its lock and fills the result.
#include <array>
#include <limits>
#include <new>

#include "factors/compute_factors.h"
#include "map_outputs.h"
#include "picture_rows.h"
#include "pipeline_session.h"
#include "score.h"
#include "zomi.h"

namespace {

constexpr int default_block_size = 8;

// A result that holds nothing: every number NaN, no bit set.
void clear_result(zomi_result& result) {
    const double nothing = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        result.factors[k] = nothing;
        result.weighted[k] = nothing;
        result.map_minimum[k] = nothing;
        result.map_maximum[k] = nothing;
    }
    result.score = nothing;
    result.out_of_range = 0;
}

zomi_status check_arguments(const zomi_picture* reference, const zomi_picture* coded, const zomi_options& options) {
    if (reference == nullptr || coded == nullptr || options.block_size <= 0) return ZOMI_INVALID_ARGUMENT;
    const zomi_status reference_status = check_picture(*reference);
    if (reference_status != ZOMI_OK) return reference_status;
    const zomi_status coded_status = check_picture(*coded);
    if (coded_status != ZOMI_OK) return coded_status;
    if (reference->width != coded->width || reference->height != coded->height) return ZOMI_SIZE_MISMATCH;
    return ZOMI_OK;
}

// Runs the pipeline on checked arguments; throws PipelineFailure or std::bad_alloc on a failure.
void score_pair(const zomi_picture& reference, const zomi_picture& coded, const zomi_options& options,
                zomi_result& result) {
    const int width = reference.width;
    const int height = reference.height;
    PictureRows reference_rows(reference);
    PictureRows coded_rows(coded);
    MapOutputs outputs(options, width, height);

    std::array<double, ZOMI_FACTOR_COUNT> factors;
    {
        const PipelineSession session(width, height, options.block_size, MapOutputs::observe, &outputs);
        factors = compute_factors(reference_rows.plane(), coded_rows.plane());
    }

    result.score = weighted_score(factors.data(), result.weighted);
    result.out_of_range = 0;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        result.factors[k] = factors[k];
        if (out_of_design_range(k + 1, result.weighted[k])) result.out_of_range |= 1u << k;
        result.map_minimum[k] = outputs.minimum(k);
        result.map_maximum[k] = outputs.maximum(k);
    }
}

}  // namespace

extern "C" zomi_options zomi_default_options(void) {
    zomi_options options{};
    options.block_size = default_block_size;
    return options;
}

extern "C" zomi_status zomi_score(const zomi_picture* reference, const zomi_picture* coded,
                                  const zomi_options* options, zomi_result* result) {
    if (result == nullptr) return ZOMI_INVALID_ARGUMENT;
    clear_result(*result);
    const zomi_options settings = options != nullptr ? *options : zomi_default_options();
    const zomi_status checked = check_arguments(reference, coded, settings);
    if (checked != ZOMI_OK) return checked;
    try {
        score_pair(*reference, *coded, settings, *result);
        return ZOMI_OK;
    } catch (const PipelineFailure& failure) {
        clear_result(*result);
        return failure.status;
    } catch (const std::bad_alloc&) {
        clear_result(*result);
        return ZOMI_NO_MEMORY;
    }
}
