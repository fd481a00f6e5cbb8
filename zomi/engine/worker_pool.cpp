// The worker pool: threads that wait for a stage's items and claim them one at a time.
#include "worker_pool.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unistd.h>

// The threads of a pool and the stage they work on. A process that forks keeps only the
// forking thread, so a child finds the crew's threads gone (and its lock perhaps held): the
// pool then leaves the old crew untouched and starts a new one.
struct WorkerPool::Crew {
    pid_t owner = getpid();
    std::mutex mutex;
    std::condition_variable start;
    std::condition_variable done;
    std::vector<std::thread> threads;
    bool ending = false;
    unsigned long generation = 0;   // stages handed out so far
    int busy = 0;                   // workers still on the current stage
    // The current stage.
    long items = 0;
    void (*item)(void*, long, int) = nullptr;
    void* context = nullptr;
    std::atomic<long> next{0};
    const std::atomic<bool>* stop = nullptr;

    // Claims and runs items of the current stage until none is left.
    void work(int worker) {
        for (;;) {
            const long index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= items) return;
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) continue;
            item(context, index, worker);
        }
    }

    void serve(int worker) {
        unsigned long seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                start.wait(lock, [&] { return ending || generation != seen; });
                if (ending) return;
                seen = generation;
            }
            work(worker);
            std::lock_guard<std::mutex> lock(mutex);
            if (--busy == 0) done.notify_one();
        }
    }

    Crew(int count, const std::atomic<bool>* stop_request) : stop(stop_request) {
        threads.reserve(static_cast<std::size_t>(count - 1));
        try {
            for (int worker = 1; worker < count; ++worker) threads.emplace_back([this, worker] { serve(worker); });
        } catch (...) {
            end();
            throw;
        }
    }

    void end() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending = true;
        }
        start.notify_all();
        for (std::thread& thread : threads) thread.join();
    }
};

WorkerPool::WorkerPool(int threads, const std::atomic<bool>* stop)
    : count_(threads < 1 ? 1 : threads), stop_(stop), crew_(nullptr) {
    for (int worker = 0; worker < count_; ++worker) scratches_.push_back(std::make_unique<FftScratch>());
    if (count_ > 1) crew_ = new Crew(count_, stop_);
}

WorkerPool::~WorkerPool() {
    if (crew_ != nullptr && crew_->owner == getpid()) {
        crew_->end();
        delete crew_;
    }
}

void WorkerPool::release_scratch() {
    for (auto& scratch : scratches_) ::release_scratch(*scratch);
}

void WorkerPool::run(long items, void (*item)(void* context, long index, int worker), void* context) {
    run_beside(items, item, context, nullptr, nullptr);
}

void WorkerPool::run_beside(long items, void (*item)(void* context, long index, int worker), void* context,
                            void (*beside)(void* context), void* beside_context) {
    if (crew_ == nullptr || (items <= 1 && beside == nullptr) || !spread_) {
        if (beside != nullptr) beside(beside_context);
        for (long index = 0; index < items; ++index) {
            if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) return;
            item(context, index, 0);
        }
        return;
    }
    if (crew_->owner != getpid()) crew_ = new Crew(count_, stop_);   // the old one is left as it is
    Crew& crew = *crew_;
    {
        std::lock_guard<std::mutex> lock(crew.mutex);
        crew.items = items;
        crew.item = item;
        crew.context = context;
        crew.next.store(0, std::memory_order_relaxed);
        crew.busy = count_ - 1;
        ++crew.generation;
    }
    crew.start.notify_all();
    std::exception_ptr failure;
    if (beside != nullptr) {
        try {
            beside(beside_context);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    crew.work(0);
    {
        std::unique_lock<std::mutex> lock(crew.mutex);
        crew.done.wait(lock, [&] { return crew.busy == 0; });
    }
    if (failure) std::rethrow_exception(failure);
}
