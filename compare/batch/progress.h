// The progress lines of a batch and of a video on standard error, shown only when standard error
// is a terminal. A batch:
// pairs done, time elapsed and an estimate of the time left, redrawn in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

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

// The progress line of one video pair on standard error (a terminal): frames scored so far and
// time elapsed, redrawn in place at most a few times a second.
class FrameProgress {
public:
    FrameProgress(const std::string& name, bool wanted);
    void frame_done(std::size_t scored);  // called with the frames scored so far
    void clear();                         // removes the line

private:
    std::string name_;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
};
