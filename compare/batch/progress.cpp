// The progress line of a batch, drawn in place on a terminal and erased before other text.
#include "progress.h"

#include <unistd.h>

#include <cstdio>

#include "messages.h"

namespace {
constexpr auto redraw_interval = std::chrono::milliseconds(200);
// Returns to the first column, then erases to the end of the line, so a shorter text leaves no
// remains of a longer one.
constexpr char erase_line[] = "\r\033[K";
}  // namespace

// A single pair shows no line, nor does standard error sent to a file or pipe.
Progress::Progress(std::size_t total)
    : shown_(total > 1 && isatty(STDERR_FILENO) == 1), total_(total), start_(std::chrono::steady_clock::now()) {}

void Progress::pair_done() {
    ++done_;
    // The last pair draws nothing, since no time is left to estimate; a line already drawn stays
    // until clear or finish.
    if (!shown_ || done_ >= total_) return;
    const auto now = std::chrono::steady_clock::now();
    // last_draw_ means nothing until a first draw, hence the test of drawn_. As clear resets that
    // flag, the next finished pair redraws at once, without waiting out the interval.
    if (drawn_ && now - last_draw_ < redraw_interval) return;
    last_draw_ = now;
    draw();
}

void Progress::draw() {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Assumes the remaining pairs take the average time so far: 3 of 12 done in 30 s gives 30 / 3
    // * 9 = 90 s left. The 0.5 added below rounds this to whole seconds, while the elapsed time is
    // cut down.
    const double left = done_ > 0 ? elapsed / static_cast<double>(done_) * static_cast<double>(total_ - done_) : 0.0;
    std::fputs(erase_line, stderr);
    std::fputs(format_message(compare_msg::progress, static_cast<long long>(done_), static_cast<long long>(total_),
                              static_cast<long long>(elapsed), static_cast<long long>(left + 0.5))
                   .c_str(),
               stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::clear() {
    if (!drawn_) return;
    std::fputs(erase_line, stderr);
    drawn_ = false;
}

void Progress::finish() {
    clear();
    // Later calls of pair_done still count but no longer draw.
    shown_ = false;
}

FrameProgress::FrameProgress(const std::string& name, bool wanted)
    : name_(name), shown_(wanted && isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

// Takes the count from the caller rather than keeping its own, so calls dropped by the interval
// lose nothing: the next draw shows the current number.
void FrameProgress::frame_done(std::size_t scored) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - last_draw_ < redraw_interval) return;
    last_draw_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    std::fputs(erase_line, stderr);
    std::fputs(format_message(compare_msg::frame_progress, name_.c_str(), static_cast<long long>(scored),
                              static_cast<long long>(elapsed))
                   .c_str(),
               stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void FrameProgress::clear() {
    if (!drawn_) return;
    std::fputs(erase_line, stderr);
    drawn_ = false;
}
