// One pair of planes scored by the grey planes' pipeline, for zomi-compare's --chroma planes and
// the Python module's file functions.
#include "score_plane.h"

bool score_plane(const std::uint8_t* reference, const std::uint8_t* coded, int width, int height, int block_size,
                 PlaneScore& plane, zomi_status& status) {
    zomi_options settings = zomi_default_options();
    settings.block_size = block_size;
    const zomi_picture reference_picture{reference, width, height, 0};
    const zomi_picture coded_picture{coded, width, height, 0};
    zomi_result scored{};
    status = zomi_score(&reference_picture, &coded_picture, &settings, &scored);
    if (status != ZOMI_OK) return false;
    copy_scores(scored, plane);
    return true;
}
