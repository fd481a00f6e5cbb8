// One run of the scoring pipeline inside the library: the process-wide lock, the run settings,
// failures turned into statuses instead of messages and exits, and everything released after.
#pragma once

#include <cstdint>
#include <mutex>

#include "factors/compute_factors.h"
#include "zomi.h"

// Thrown by the library's handler of the pipeline's fatal conditions; caught at the C boundary.
struct PipelineFailure {
    zomi_status status;
};

// Holds the lock for its lifetime. While it lives the pipeline runs at `width` x `height` with
// `block_size`, prints nothing, writes no file, throws PipelineFailure where the program would
// end, and hands each factor map to `observer`. On leaving, also by a failure, it gives back
// every plane and the transform's scratch and restores the settings and handlers it found.
class PipelineSession {
public:
    PipelineSession(int width, int height, int block_size, FactorMapObserver observer, void* context);
    PipelineSession(const PipelineSession&) = delete;
    PipelineSession& operator=(const PipelineSession&) = delete;
    ~PipelineSession();

private:
    std::lock_guard<std::mutex> lock_;
    const char* saved_prefix_;
    std::int8_t saved_debug_level_;
    int saved_block_size_;
    int saved_width_;
    int saved_height_;
};
