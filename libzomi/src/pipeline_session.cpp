#include "pipeline_session.h"

#include <cstring>

#include "fft.h"
#include "messages.h"
#include "program/settings.h"

namespace {

// Serialises every run: the transform's scratch, the run settings and the handlers are
// process-wide.
std::mutex pipeline_mutex;

// The status of one of the pipeline's fatal conditions, known by its message text. In the
// library the pipeline reads and writes no file and its settings are checked before it runs,
// so only memory and the transform can fail; anything else would be a setting it refused.
zomi_status status_of(const char* format) {
    if (std::strcmp(format, msg::no_memory) == 0) return ZOMI_NO_MEMORY;
    if (std::strcmp(format, msg::fft_failed) == 0) return ZOMI_TRANSFORM_FAILED;
    return ZOMI_INVALID_ARGUMENT;
}

[[noreturn]] void throw_failure(const char* format) { throw PipelineFailure{status_of(format)}; }

// The transform's own error line is dropped: the status that follows it says the same.
void drop_line(const char*) {}

}  // namespace

PipelineSession::PipelineSession(int width, int height, int block_size, FactorMapObserver observer,
                                 void* context)
    : lock_(pipeline_mutex),
      saved_prefix_(output_prefix),
      saved_debug_level_(debug_level),
      saved_block_size_(::block_size),
      saved_width_(picture_width),
      saved_height_(picture_height) {
    output_prefix = nullptr;
    debug_level = 0;
    ::block_size = block_size;
    picture_width = width;
    picture_height = height;
    set_fatal_handler(throw_failure);
    fftseterrorsink(drop_line);
    observe_factor_maps(observer, context);
}

PipelineSession::~PipelineSession() {
    release_factor_planes();
    fftrelease();
    observe_factor_maps(nullptr, nullptr);
    fftseterrorsink(nullptr);
    set_fatal_handler(nullptr);
    output_prefix = saved_prefix_;
    debug_level = saved_debug_level_;
    ::block_size = saved_block_size_;
    picture_width = saved_width_;
    picture_height = saved_height_;
}
