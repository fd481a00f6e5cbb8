// A small pool of threads that share the independent items of one stage: the calling thread is
// worker 0 and takes items too; each worker has its own transform scratch.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "fft.h"
#include "processors.h"  // available_processors(), the default thread count
#include "scratch.h"

class WorkerPool final : public FftWorkers {
public:
    // A pool of `threads` workers (at least 1; 1 starts no thread). Items are skipped once
    // `*stop` is true (null: never).
    WorkerPool(int threads, const std::atomic<bool>* stop);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() override;

    int count() const override { return count_; }
    FftScratch& scratch(int worker) override { return *scratches_[static_cast<std::size_t>(worker)]; }
    // Whether run() spreads items over the workers (on by default); off, the calling thread
    // runs them all, for stages too small to be worth waking the others.
    void spread(bool on) { spread_ = on; }
    bool spreads() const { return spread_ && count_ > 1; }

    // Runs every item not skipped by a stop request, then returns.
    void run(long items, void (*item)(void* context, long index, int worker), void* context) override;

    // Runs body(index, worker) for every index in 0 .. items - 1.
    template <class Body>
    void for_each(long items, const Body& body) {
        run(items, [](void* context, long index, int worker) { (*static_cast<const Body*>(context))(index, worker); },
            const_cast<Body*>(&body));
    }

    // Runs body(index, worker) for every index as for_each, while the calling thread first runs
    // beside() (other work) and then takes items too. What beside() throws is thrown once every
    // item has run or been skipped.
    template <class Body, class Beside>
    void for_each_beside(long items, const Body& body, const Beside& beside) {
        run_beside(
            items, [](void* context, long index, int worker) { (*static_cast<const Body*>(context))(index, worker); },
            const_cast<Body*>(&body), [](void* context) { (*static_cast<const Beside*>(context))(); },
            const_cast<Beside*>(&beside));
    }

    // The untyped form of for_each_beside.
    void run_beside(long items, void (*item)(void* context, long index, int worker), void* context,
                    void (*beside)(void* context), void* beside_context);

    // Gives back every worker's transform scratch.
    void release_scratch();

    struct Crew;

private:
    int count_;
    bool spread_ = true;
    const std::atomic<bool>* stop_;
    std::vector<std::unique_ptr<FftScratch>> scratches_;
    Crew* crew_;   // the threads; null for a pool of 1
};

