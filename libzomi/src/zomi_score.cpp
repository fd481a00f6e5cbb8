// The scoring calls: the one-shot zomi_score and the engine handle's calls. Each checks its
// arguments, runs the engine and turns its failures into statuses.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

#include "engine/engine.h"
#include "factors/compute_factors.h"
#include "fft.h"
#include "map_outputs.h"
#include "picture_rows.h"
#include "score.h"
#include "scratch.h"
#include "zomi.h"

// An engine handle: the engine, kept between calls, and the turn of its calls.
struct zomi_engine {
    explicit zomi_engine(int threads) : engine(threads, true) {}
    Engine engine;
    // Held while a scoring or set-reference call works on `engine`, so the kept reference and
    // planes never change under a running call. zomi_engine_interrupt() does not take it.
    std::mutex turn;
};

namespace {

constexpr int default_block_size = 8;
constexpr int largest_thread_count = 1024;

// What one call computes, whichever struct the caller gave.
struct Outcome {
    double factors[ZOMI_FACTOR_COUNT];
    double weighted[ZOMI_FACTOR_COUNT];
    double score;
    unsigned out_of_range;
    double map_minimum[ZOMI_FACTOR_COUNT];
    double map_maximum[ZOMI_FACTOR_COUNT];
};

// An outcome that holds nothing: every number NaN, no bit set.
Outcome empty_outcome() {
    const double nothing = std::numeric_limits<double>::quiet_NaN();
    Outcome outcome;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        outcome.factors[k] = outcome.weighted[k] = nothing;
        outcome.map_minimum[k] = outcome.map_maximum[k] = nothing;
    }
    outcome.score = nothing;
    outcome.out_of_range = 0;
    return outcome;
}

// The settings of one call, whichever struct the caller gave.
struct Settings {
    // Must be above 0 before scoring; check_pair() and engine_call() refuse other values.
    int block_size;
    MapBuffers maps;
};

// The order of the tests decides the status: each picture is checked alone before the two sizes
// are compared. A packed reference 20000 wide with a coded picture 100 wide therefore gives
// ZOMI_TOO_LARGE, not ZOMI_SIZE_MISMATCH.
zomi_status check_pair(const zomi_picture* reference, const zomi_picture* coded, int block_size) {
    if (reference == nullptr || coded == nullptr || block_size <= 0) return ZOMI_INVALID_ARGUMENT;
    const zomi_status reference_status = check_picture(*reference);
    if (reference_status != ZOMI_OK) return reference_status;
    const zomi_status coded_status = check_picture(*coded);
    if (coded_status != ZOMI_OK) return coded_status;
    if (reference->width != coded->width || reference->height != coded->height) return ZOMI_SIZE_MISMATCH;
    return ZOMI_OK;
}

// The transform's error lines are dropped: the status says the same.
void drop_line(const char*) {}

// Runs `work` and turns the engine's failures into statuses.
template <class Work>
zomi_status guarded(Engine& engine, const Work& work) {
    // Each worker has its own scratch and so its own sink; all are set before `work` starts, so
    // none of them can print.
    for (int worker = 0; worker < engine.threads(); ++worker) engine.pool().scratch(worker).error_sink = drop_line;
    zomi_status status = ZOMI_OK;
    try {
        work();
    } catch (const EngineFailure& failure) {
        status = failure.error == EngineError::transform_failed ? ZOMI_TRANSFORM_FAILED : ZOMI_INTERRUPTED;
    } catch (const std::bad_alloc&) {
        // Covers the row tables built inside `work` as well as the engine's own allocations.
        status = ZOMI_NO_MEMORY;
    } catch (const std::invalid_argument&) {
        // A pair given together has had its sizes compared by check_pair(). A coded picture scored
        // against the held reference has not, so that mismatch can only come up while `work` runs.
        status = ZOMI_SIZE_MISMATCH;
    }
    // Reached on success and after each failure caught above, so a stop request ends with this
    // call and does not carry over into the next one.
    engine.clear_stop();
    return status;
}

// Scores `coded` (against `reference`, or the engine's held one when null) into `outcome`.
void score_on(Engine& engine, const zomi_picture* reference, const zomi_picture& coded, const Settings& settings,
              Outcome& outcome) {
    const int width = coded.width;
    const int height = coded.height;
    MapOutputs outputs(settings.maps, width, height);
    // The table points into the caller's pixels, so both must stay alive until compute_factors()
    // returns; the same holds for `reference_rows` below.
    PictureRows coded_rows(coded);
    std::array<double, ZOMI_FACTOR_COUNT> factors;
    // The last member asks for maps only if at least one output buffer was given. `outputs` is
    // passed as the observer and receives each map through its factor() method.
    const ScoreRequest request{width, height, settings.block_size, outputs.any()};
    if (reference != nullptr) {
        PictureRows reference_rows(*reference);
        factors = compute_factors(engine, reference_rows.plane(), coded_rows.plane(), request, &outputs);
    } else {
        // A null reference plane selects the picture the engine holds; engine_call() has already
        // made sure there is one.
        factors = compute_factors(engine, nullptr, coded_rows.plane(), request, &outputs);
    }
    // Also fills outcome.weighted, which the range test in the loop below reads, so it has to come
    // first.
    outcome.score = weighted_score(factors.data(), outcome.weighted);
    outcome.out_of_range = 0;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        outcome.factors[k] = factors[k];
        // Factors are numbered from 1 and bits from 0: factor 3 out of range (k = 2) sets bit 2,
        // which adds 4 to the flags.
        if (out_of_design_range(k + 1, outcome.weighted[k])) outcome.out_of_range |= 1u << k;
        outcome.map_minimum[k] = outputs.minimum(k);
        outcome.map_maximum[k] = outputs.maximum(k);
    }
}

void fill_result(const Outcome& outcome, zomi_result& result) {
    std::memcpy(result.factors, outcome.factors, sizeof result.factors);
    std::memcpy(result.weighted, outcome.weighted, sizeof result.weighted);
    result.score = outcome.score;
    result.out_of_range = outcome.out_of_range;
    std::memcpy(result.map_minimum, outcome.map_minimum, sizeof result.map_minimum);
    std::memcpy(result.map_maximum, outcome.map_maximum, sizeof result.map_maximum);
}

// The engine options the caller's struct holds, members beyond its size at their defaults.
bool read_engine_options(const zomi_engine_options* options, Settings& settings) {
    // The empty braces set every map pointer to null, so null options mean block size 8 and no
    // maps.
    settings = Settings{default_block_size, {}};
    if (options == nullptr) return true;
    // A struct too small to hold even its `size` member is refused.
    if (options->size < sizeof(std::size_t)) return false;
    zomi_engine_options given = zomi_engine_default_options();
    // Copies the smaller of the two sizes over the defaults: a shorter struct is not read past its
    // end, and the extra tail of a longer one is ignored.
    std::memcpy(&given, options, std::min(options->size, sizeof given));
    // A size that ends inside block_size would leave it half copied. With an 8-byte size_t and a
    // 4-byte int the member ends at 12, so a size of 10 falls back to 8.
    if (options->size < offsetof(zomi_engine_options, block_size) + sizeof(int)) given.block_size = default_block_size;
    settings.block_size = given.block_size;
    std::memcpy(settings.maps.factor_maps, given.factor_maps, sizeof settings.maps.factor_maps);
    std::memcpy(settings.maps.map_pictures, given.map_pictures, sizeof settings.maps.map_pictures);
    if (options->size < sizeof given) {
        // Members the caller's struct lacks: no output.
        const std::size_t maps_end = offsetof(zomi_engine_options, factor_maps) + sizeof given.factor_maps;
        const std::size_t pictures_end = offsetof(zomi_engine_options, map_pictures) + sizeof given.map_pictures;
        // An array counts only if it lies wholly within the caller's size. With 8-byte pointers
        // factor_maps spans bytes 16 to 56: a size of 40 holds three of its pointers, yet all five
        // are dropped, while a size of 56 keeps them and drops only map_pictures.
        if (options->size < maps_end) std::fill(std::begin(settings.maps.factor_maps), std::end(settings.maps.factor_maps), nullptr);
        if (options->size < pictures_end) std::fill(std::begin(settings.maps.map_pictures), std::end(settings.maps.map_pictures), nullptr);
    }
    return true;
}

// Writes the outcome into the caller's struct, no byte beyond its size.
void write_engine_result(const Outcome& outcome, zomi_engine_result* result) {
    zomi_engine_result full = zomi_engine_default_result();
    std::memcpy(full.factors, outcome.factors, sizeof full.factors);
    std::memcpy(full.weighted, outcome.weighted, sizeof full.weighted);
    full.score = outcome.score;
    full.out_of_range = outcome.out_of_range;
    std::memcpy(full.map_minimum, outcome.map_minimum, sizeof full.map_minimum);
    std::memcpy(full.map_maximum, outcome.map_maximum, sizeof full.map_maximum);
    const std::size_t size = std::min(result->size, sizeof full);
    if (size > sizeof full.size) {
        // Copying starts after `size`, so the caller's value survives and the struct can be used
        // again. With an 8-byte size_t, a size of 48 receives 40 bytes, exactly the five factors.
        std::memcpy(reinterpret_cast<unsigned char*>(result) + sizeof full.size,
                    reinterpret_cast<const unsigned char*>(&full) + sizeof full.size, size - sizeof full.size);
    }
}

// Reads only `size`, which the caller must have set; write_engine_result() relies on this test
// having passed.
bool result_usable(const zomi_engine_result* result) { return result != nullptr && result->size >= sizeof(std::size_t); }

// Common path of both engine scoring calls; a null `reference` means the one the engine holds.
zomi_status engine_call(zomi_engine* engine, const zomi_picture* reference, const zomi_picture* coded,
                        const zomi_engine_options* options, zomi_engine_result* result) {
    if (engine == nullptr || !result_usable(result)) return ZOMI_INVALID_ARGUMENT;
    Outcome outcome = empty_outcome();
    // Written before the options are read, so a call refused further down leaves NaN in the result
    // and not the numbers of an earlier call.
    write_engine_result(outcome, result);
    Settings settings;
    if (!read_engine_options(options, settings)) return ZOMI_INVALID_ARGUMENT;
    // Taken before the engine's reference is looked at, because another thread may be replacing
    // it.
    const std::lock_guard<std::mutex> turn(engine->turn);
    zomi_status status;
    if (reference != nullptr) {
        status = check_pair(reference, coded, settings.block_size);
    } else if (coded == nullptr || settings.block_size <= 0) {
        status = ZOMI_INVALID_ARGUMENT;
    } else {
        status = check_picture(*coded);
        if (status == ZOMI_OK && engine->engine.reference() == nullptr) status = ZOMI_NO_REFERENCE;
    }
    if (status != ZOMI_OK) {
        // guarded() is not reached on this path, so a pending stop request is cleared here;
        // otherwise it would interrupt the next call.
        engine->engine.clear_stop();
        return status;
    }
    status = guarded(engine->engine, [&] { score_on(engine->engine, reference, *coded, settings, outcome); });
    // `outcome` may be partly filled when scoring fails, so a fresh empty one is written instead.
    write_engine_result(status == ZOMI_OK ? outcome : empty_outcome(), result);
    return status;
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
    // Puts NaN in the result first; each failure below can then return without touching it again.
    fill_result(empty_outcome(), *result);
    const zomi_options given = options != nullptr ? *options : zomi_default_options();
    const zomi_status checked = check_pair(reference, coded, given.block_size);
    if (checked != ZOMI_OK) return checked;
    Settings settings{given.block_size, {}};
    std::memcpy(settings.maps.factor_maps, given.factor_maps, sizeof settings.maps.factor_maps);
    std::memcpy(settings.maps.map_pictures, given.map_pictures, sizeof settings.maps.map_pictures);
    Outcome outcome = empty_outcome();
    zomi_status status;
    try {
        // A one-call engine on the caller's thread: nothing outlives the call.
        Engine engine(1);
        status = guarded(engine, [&] { score_on(engine, reference, *coded, settings, outcome); });
    } catch (const std::bad_alloc&) {
        // Catches a failure while the engine itself is being built, which happens outside
        // guarded().
        status = ZOMI_NO_MEMORY;
    }
    if (status == ZOMI_OK) fill_result(outcome, *result);
    return status;
}

extern "C" zomi_engine* zomi_engine_create(int threads) {
    if (threads < 0 || threads > largest_thread_count) return nullptr;
    // The processor count is capped at the limit that explicit requests must meet: 2000 processors
    // would give 1024 threads.
    const int count = threads == 0 ? std::min(available_processors(), largest_thread_count) : threads;
    try {
        return new zomi_engine(count);
    } catch (...) {
        return nullptr;
    }
}

extern "C" void zomi_engine_release(zomi_engine* engine) { delete engine; }

extern "C" int zomi_engine_threads(const zomi_engine* engine) { return engine == nullptr ? 0 : engine->engine.threads(); }

extern "C" zomi_status zomi_engine_score(zomi_engine* engine, const zomi_picture* reference, const zomi_picture* coded,
                                         const zomi_engine_options* options, zomi_engine_result* result) {
    // Stopped here because engine_call() would take the null for "use the held reference" and
    // might score against the wrong picture. A usable result is still filled with NaN.
    if (reference == nullptr) return result_usable(result) ? (write_engine_result(empty_outcome(), result), ZOMI_INVALID_ARGUMENT) : ZOMI_INVALID_ARGUMENT;
    return engine_call(engine, reference, coded, options, result);
}

extern "C" zomi_status zomi_engine_score_coded(zomi_engine* engine, const zomi_picture* coded,
                                               const zomi_engine_options* options, zomi_engine_result* result) {
    return engine_call(engine, nullptr, coded, options, result);
}

extern "C" zomi_status zomi_engine_set_reference(zomi_engine* engine, const zomi_picture* reference) {
    if (engine == nullptr || reference == nullptr) return ZOMI_INVALID_ARGUMENT;
    const zomi_status checked = check_picture(*reference);
    if (checked != ZOMI_OK) return checked;
    // The picture is checked before waiting for the turn, so a bad one is refused at once even
    // while another call runs.
    const std::lock_guard<std::mutex> turn(engine->turn);
    return guarded(engine->engine, [&] {
        // This row table ends with the lambda, so the engine cannot go on using it; it has to hold
        // its own copy of the pixels.
        PictureRows rows(*reference);
        engine->engine.set_reference(rows.plane(), reference->width, reference->height);
    });
}

extern "C" void zomi_engine_interrupt(zomi_engine* engine) {
    // Does not wait for `turn`: the running call holds it until it ends, so the request would come
    // too late to stop that call.
    if (engine != nullptr) engine->engine.request_stop();
}
