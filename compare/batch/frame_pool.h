// Frames of one pair scored on several threads at once: the caller hands over frames in order
// and gets every frame's score back in frame order, whatever order the threads finish in. The
// frames waiting at any time are bounded, so memory stays flat however long the video.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pair_result.h"

// One frame of both sides, full-range luma, and with --chroma a video side's full-range Cb and
// Cr planes (empty for a still picture, whose planes stay in its decoded picture, and for mono).
struct FrameTask {
    std::size_t index = 0;  // from 0
    std::vector<std::uint8_t> reference;
    std::vector<std::uint8_t> coded;
    std::array<std::vector<std::uint8_t>, 2> reference_chroma;
    std::array<std::vector<std::uint8_t>, 2> coded_chroma;
};

class FramePool {
public:
    // Scores a frame on thread `worker` (0 .. threads-1) into `score`; empty on success, else the
    // message.
    using Work = std::function<std::string(int worker, const FrameTask& task, FrameScore& score)>;
    // Called after each frame is scored, with the number of frames scored so far (serialised).
    using Done = std::function<void(std::size_t scored)>;

    // `threads` of 1 scores each frame in the caller's thread as it is handed over.
    FramePool(int threads, Work work, Done done);
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // Hands over the next frame; waits while every thread is busy and as many frames wait.
    // False once a frame has failed (further frames are not worth reading).
    bool submit(FrameTask task);
    // Waits for every frame handed over. Returns the first failed frame's message (in frame
    // order), or empty; `frames` then holds every frame's score in frame order.
    std::string finish(std::vector<FrameScore>& frames);

    // A spare task whose buffers can be reused for the next frame read.
    FrameTask spare();

private:
    void run(int worker);
    void record(std::size_t index, const FrameScore& score, const std::string& error);

    Work work_;
    Done done_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;     // a task arrived, or the pool is closing
    std::condition_variable room_;     // a task was taken, or one finished
    std::vector<FrameTask> waiting_;   // handed over, not yet taken
    std::vector<FrameTask> spares_;    // finished tasks' buffers
    std::size_t capacity_ = 0;
    bool closing_ = false;
    std::vector<FrameScore> scores_;   // by frame index
    std::vector<bool> scored_;
    std::size_t submitted_ = 0;
    std::size_t scored_count_ = 0;
    std::size_t failed_index_ = SIZE_MAX;
    std::string failed_error_;
};
