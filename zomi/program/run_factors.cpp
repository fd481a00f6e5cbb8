// The program's factor stage over one engine: the settings in, the diagnostics out.
#include "program/run_factors.h"

#include <cstdio>
#include <new>

#include "engine/engine.h"
#include "factors/compute_factors.h"
#include "messages.h"
#include "program/report_factor_map.h"
#include "program/settings.h"
#include "program/staged_images.h"
#include "score.h"

namespace {

// The program's one engine: one thread, as the program runs straight through, its planes from
// the store of the pictures and map pictures, so that they reuse one another's blocks.
Engine& program_engine() {
    static Engine engine(1, false, &default_plane_store());
    return engine;
}

// Reports factor `number` (1..5): the factor map's diagnostics, then at debug level 1 and
// above the factor line with the factor and its weighted value.
class ProgramReport final : public FactorObserver {
public:
    ProgramReport(int width, int height) : width_(width), height_(height) {}

    void factor(int number, double value, Plane map) override {
        if (map != nullptr) report_factor_map(factor_names[number], map, width_, height_);
        if (debug_level > 0) {
            std::fprintf(stderr, "factor%d: %14.10f, weighted: %11.8f\n", number, value, value * score_weights[number]);
        }
    }

private:
    int width_;
    int height_;
};

}  // namespace

std::array<double, 5> compute_factors(Plane reference, Plane coded) {
    constexpr int range_line_debug_level = 1;   // the range lines need the maps above this level
    const ScoreRequest request{picture_width, picture_height, block_size,
                               output_prefix != nullptr || debug_level > range_line_debug_level};
    ProgramReport report(picture_width, picture_height);
    discard_staged_images();   // maps of an earlier call that did not complete are never published
    std::array<double, 5> factors{};
    try {
        factors = compute_factors(program_engine(), reference, coded, request, &report);
    } catch (const EngineFailure& failure) {
        // The transform has printed its own line first.
        fatal(failure.error == EngineError::transform_failed ? msg::fft_failed : msg::no_memory);
    } catch (const std::bad_alloc&) {
        fatal(msg::no_memory);
    }
    publish_staged_images();   // the five maps take their names together, once all are complete
    return factors;
}
