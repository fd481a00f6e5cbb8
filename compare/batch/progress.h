// The progress line of a batch on standard error, shown only when standard error is a terminal:
// pairs done, time elapsed and an estimate of the time left, redrawn in place.
#pragma once

#include <chrono>
#include <cstddef>

class Progress {
public:
    explicit Progress(std::size_t total);
    void pair_done();  // one more pair finished; redraws at most a few times a second
    void clear();      // removes the line (before other text goes to standard error)
    void finish();     // removes the line for good

private:
    void draw();
    bool shown_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
};
