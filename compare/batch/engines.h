// The libzomi engines of one process, kept from pair to pair: one per frame thread for a video
// (each keeps the planes and weight tables of its picture size from frame to frame), one with
// every thread for a still picture, holding the reference when one reference is scored against
// many coded pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pair_result.h"
#include "zomi.h"

class Engines {
public:
    Engines() = default;
    ~Engines();
    Engines(const Engines&) = delete;
    Engines& operator=(const Engines&) = delete;

    // Makes engines 0 .. count-1 run `threads` threads each (keeping those that do); false when
    // an engine could not be made.
    bool prepare(int count, int threads);

    // Scores a pair on engine `slot`. `reference_key`, when not 0, names the reference's pixels:
    // a slot that holds the reference of that key scores only the coded picture against it.
    zomi_status score(int slot, const zomi_picture& reference, const zomi_picture& coded,
                      const zomi_engine_options& options, std::uint64_t reference_key, zomi_engine_result& result);

private:
    struct Slot {
        zomi_engine* engine = nullptr;
        int threads = 0;
        std::uint64_t reference_key = 0;  // the reference it holds (0: none)
    };
    std::vector<Slot> slots_;
};

// Copies an engine result into a frame's score.
FrameScore frame_score(const zomi_engine_result& result);
