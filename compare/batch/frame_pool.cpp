// Frames of one pair scored on several threads, results kept in frame order.
#include "frame_pool.h"

#include <system_error>
#include <utility>

#include "messages.h"

FramePool::FramePool(int threads, Work work, Done done) : work_(std::move(work)), done_(std::move(done)) {
    // With 4 threads, up to 4 frames wait besides the 4 being scored. One thread starts no worker,
    // and submit then does the scoring itself.
    capacity_ = threads > 1 ? static_cast<std::size_t>(threads) : 0;
    for (int t = 0; t < threads && threads > 1; ++t) {
        try {
            threads_.emplace_back([this, t] { run(t); });
        } catch (const std::system_error& error) {
            // Fewer threads; with none, frames are scored in the caller's thread.
            print_note(format_message(compare_msg::thread_failed, error.what()));
            break;
        }
    }
}

FramePool::~FramePool() {
    {
        // Set under the lock, so a worker that has just tested the wait condition can't miss the
        // change and sleep through the notification.
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// With workers running, the caller must hold mutex_. done_ is then called under that lock, so it
// must not call back into the pool.
void FramePool::record(std::size_t index, const FrameScore& score, const std::string& error) {
    if (scores_.size() <= index) {
        scores_.resize(index + 1);
        scored_.resize(index + 1, false);
    }
    scores_[index] = score;
    scored_[index] = true;
    ++scored_count_;
    // Keeps the lowest failed index, with SIZE_MAX for none: if frame 5 fails and then frame 3,
    // the message of 3 stays, and a later failure of 7 changes nothing.
    if (!error.empty() && index < failed_index_) {
        failed_index_ = index;
        failed_error_ = error;
    }
    if (done_) done_(scored_count_);
}

void FramePool::run(int worker) {
    for (;;) {
        FrameTask task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
            // An empty queue here means the pool is closing; tasks still queued at that time are
            // taken first.
            if (waiting_.empty()) return;
            task = std::move(waiting_.front());
            waiting_.erase(waiting_.begin());
        }
        room_.notify_all();
        FrameScore score;
        // A frame after a failed one is not scored: the pair's result is its failure.
        bool skip = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Frames before the failed one are still scored, since one of them may fail too and
            // its message would take precedence. A skipped frame is recorded all the same, or
            // finish would wait forever for the count.
            skip = task.index > failed_index_;
        }
        const std::string error = skip ? std::string() : work_(worker, task, score);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            record(task.index, score, error);
            spares_.push_back(std::move(task));
        }
        // Both submit and finish wait on room_ with different conditions, so waking just one
        // waiter could pick the wrong one.
        room_.notify_all();
    }
}

FrameTask FramePool::spare() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spares_.empty()) return {};
    // The task comes back with its old index and pixels, which the caller has to overwrite.
    FrameTask task = std::move(spares_.back());
    spares_.pop_back();
    return task;
}

bool FramePool::submit(FrameTask task) {
    if (threads_.empty()) {
        ++submitted_;
        FrameScore score;
        const std::string error = work_(0, task, score);
        record(task.index, score, error);
        spares_.push_back(std::move(task));
        return failed_index_ == SIZE_MAX;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return waiting_.size() < capacity_; });
        // Tested after the wait, as a frame may fail meanwhile. The refused task isn't counted in
        // submitted_, so finish doesn't wait for it.
        if (failed_index_ != SIZE_MAX) return false;
        waiting_.push_back(std::move(task));
        ++submitted_;
    }
    wake_.notify_one();
    return true;
}

std::string FramePool::finish(std::vector<FrameScore>& frames) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return scored_count_ == submitted_; });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    frames = scores_;
    return failed_error_;
}
