// Calls from several threads at once run in parallel and give what a single thread gets.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_pictures.h"

namespace {

// Two picture pairs are scored one after the other first, then by one thread per pair, six calls
// each, and the twelve threaded results must match the earlier ones. The pairs differ in size and
// content, so data leaking from one call into the other would show up as a mismatch.
TEST(Threads, ConcurrentCallsGiveTheSingleThreadedResults) {
    struct Pair {
        Picture reference;
        Picture coded;
    };
    std::vector<Pair> pairs;
    pairs.push_back({make_reference(96, 64, 1), {}});
    pairs.push_back({make_reference(45, 77, 2), {}});
    pairs[0].coded = make_coded(pairs[0].reference, Coding::blocks, 8, 1);
    pairs[1].coded = make_coded(pairs[1].reference, Coding::noise, 8, 2);

    std::vector<FullResult> alone;
    for (const Pair& pair : pairs) alone.push_back(score_with_maps(pair.reference.view(), pair.coded.view(), 8));

    constexpr int rounds = 6;
    // Sized before the threads start: each thread appends only to its own inner vector, so no lock
    // is needed.
    std::vector<std::vector<FullResult>> together(pairs.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < pairs.size(); ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i)
                together[t].push_back(score_with_maps(pairs[t].reference.view(), pairs[t].coded.view(), 8));
        });
    }
    // Joining comes before the checks, which read what the threads wrote.
    for (std::thread& thread : threads) thread.join();

    for (size_t t = 0; t < pairs.size(); ++t) {
        ASSERT_EQ(alone[t].status, ZOMI_OK);
        for (const FullResult& result : together[t]) {
            ASSERT_EQ(result.status, ZOMI_OK);
            EXPECT_TRUE(same_bits(result.result, alone[t].result)) << t;
            EXPECT_EQ(result.maps, alone[t].maps) << t;
            EXPECT_EQ(result.map_pictures, alone[t].map_pictures) << t;
        }
    }
}

}  // namespace
