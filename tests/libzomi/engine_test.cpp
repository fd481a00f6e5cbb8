// Engine handles: every thread count gives the one-thread bits and the program's output; a
// handle reused across sizes and block sizes; a held reference against many codings; calls on
// several handles at once; interrupts; a fork while another thread scores; growable structs.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "test_pictures.h"

namespace {

// An engine call with every map asked for, in the same shape as score_with_maps.
FullResult engine_with_maps(zomi_engine* engine, const zomi_picture* reference, const zomi_picture& coded,
                            int block_size) {
    // The call writes straight into buffers owned by full through the pointers stored in options.
    // They are sized before their addresses are taken and never resized afterwards, so the
    // pointers stay valid for the whole call.
    FullResult full;
    // Both sides are widened before the multiplication, so the product is formed in size_t and not
    // in int.
    const std::size_t pixels = static_cast<std::size_t>(coded.width) * static_cast<std::size_t>(coded.height);
    zomi_engine_options options = zomi_engine_default_options();
    options.block_size = block_size;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        // Filled before the call: an element the engine fails to write keeps -1.0 here, or 7 in
        // the picture below, instead of whatever the memory held.
        full.maps[k].assign(pixels, -1.0);
        full.map_pictures[k].assign(pixels, 7);
        options.factor_maps[k] = full.maps[k].data();
        options.map_pictures[k] = full.map_pictures[k].data();
    }
    zomi_engine_result result = zomi_engine_default_result();
    // A null reference means the one held by the engine. The caller must then have set a reference
    // of the coded picture's size, otherwise the status is ZOMI_NO_REFERENCE or
    // ZOMI_SIZE_MISMATCH.
    full.status = reference != nullptr ? zomi_engine_score(engine, reference, &coded, &options, &result)
                                       : zomi_engine_score_coded(engine, &coded, &options, &result);
    // The engine's result is another type than the one in FullResult, so the fields are carried
    // over one by one. Copying bytes keeps the exact bits, NaNs included, which the bitwise
    // comparisons rely on.
    std::memcpy(full.result.factors, result.factors, sizeof result.factors);
    std::memcpy(full.result.weighted, result.weighted, sizeof result.weighted);
    full.result.score = result.score;
    full.result.out_of_range = result.out_of_range;
    std::memcpy(full.result.map_minimum, result.map_minimum, sizeof result.map_minimum);
    std::memcpy(full.result.map_maximum, result.map_maximum, sizeof result.map_maximum);
    return full;
}

// Checks one engine call against the one-shot result for the same pair. The ASSERT leaves only
// this helper when the status is bad, so the calling test goes on with its next comparison. Maps
// are compared by value: 0.0 and -0.0 pass as equal there, while a NaN in a map would fail.
void expect_same(const FullResult& got, const FullResult& want, const std::string& what) {
    ASSERT_EQ(got.status, ZOMI_OK) << what << ": " << zomi_status_message(got.status);
    EXPECT_TRUE(same_bits(got.result, want.result)) << what;
    EXPECT_TRUE(got.maps == want.maps) << what;
    EXPECT_TRUE(got.map_pictures == want.map_pictures) << what;
}

// One row of the table that two tests walk. The seed is not part of it: each test counts its own
// upwards, one per row, so a row put in the middle changes the pictures of all rows after it. The
// 256x256 row, the sixth, gets seed 6 in the test that starts at 1 and seed 10 in the one that
// starts at 5.
struct PairCase {
    const char* name;
    int width;
    int height;
    Coding coding;
    int block_size;
};

// Sides with large prime factors (127, 131, 509, 4099), thin pictures, block sizes other than
// 8; all but the last two large enough for the engine to spread their stages over its threads.
const PairCase pair_cases[] = {
    {"96x96 blocks", 96, 96, Coding::blocks, 8},     {"127x131 noise", 127, 131, Coding::noise, 5},
    {"509x17 blur", 509, 17, Coding::blur, 3},       {"2x4099 noise", 2, 4099, Coding::noise, 4},
    {"250x97 blocks", 250, 97, Coding::blocks, 16},  {"256x256 shift", 256, 256, Coding::shift, 8},
    {"1x1 noise", 1, 1, Coding::noise, 8},           {"33x7 identical", 33, 7, Coding::identical, 2},
};
// Entry e belongs to engines[e] in the test below, so the two must keep the same order. The last
// entry also picks the engine whose output is held against the program's.
const int thread_counts[] = {1, 2, 3, 7, 15};

TEST(Engine, EveryThreadCountGivesTheBitsOfOneThreadAndOfTheProgram) {
    std::vector<zomi_engine*> engines;
    // The handles live through the whole table, so each one meets all eight sizes in turn and not
    // just a single fresh call.
    for (int threads : thread_counts) engines.push_back(zomi_engine_create(threads));
    for (std::size_t e = 0; e < engines.size(); ++e) {
        ASSERT_NE(engines[e], nullptr);
        EXPECT_EQ(zomi_engine_threads(engines[e]), thread_counts[e]);
    }
    unsigned seed = 1;
    for (const PairCase& c : pair_cases) {
        const Picture reference = make_reference(c.width, c.height, seed);
        // The pair shares one seed; the increment takes effect for the next row only.
        const Picture coded = make_coded(reference, c.coding, c.block_size, seed++);
        const zomi_picture r = reference.view();
        // The yardstick for the row: a one-shot call without a handle. It is checked first,
        // because comparing engines with a failed call would say nothing.
        const FullResult alone = score_with_maps(r, coded.view(), c.block_size);
        ASSERT_EQ(alone.status, ZOMI_OK) << c.name;
        for (std::size_t e = 0; e < engines.size(); ++e) {
            const std::string what = std::string(c.name) + ", " + std::to_string(thread_counts[e]) + " threads";
            expect_same(engine_with_maps(engines[e], &r, coded.view(), c.block_size), alone, what);
        }
        // The program prints the same numbers and writes the same map pictures.
        if (c.width != c.height) continue;
        // Only square rows reach this point, since the command line below hands over a single side
        // through -s: 96x96, 256x256 and 1x1.
        TempDir dir;
        write_picture(reference, dir.file("r.raw"));
        write_picture(coded, dir.file("c.raw"));
        const ProgramResult run =
            run_program(ZOMI_PATH, {"-d", "2", "-b", std::to_string(c.block_size), "-s", std::to_string(c.width), "-f",
                                    dir.file("m"), dir.file("r.raw"), dir.file("c.raw")});
        // The raw output is compared only after a clean exit; on any other status the program's
        // error text becomes the failure message.
        ASSERT_EQ(run.status, 0) << run.err;
        const FullResult threaded = engine_with_maps(engines.back(), &r, coded.view(), c.block_size);
        // The two output streams are captured apart, so how they interleaved is lost. The text is
        // joined with standard error first, and program_text has to give its lines in that order.
        EXPECT_EQ(program_text(threaded.result), run.err + run.out) << c.name;
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            // The file names count factors from 1, so map 0 is compared with m.factor1. Comparing
            // inside EXPECT_TRUE keeps a mismatch from printing the raw bytes, 65536 of them for
            // the 256x256 row.
            const std::string bytes(threaded.map_pictures[k].begin(), threaded.map_pictures[k].end());
            EXPECT_TRUE(bytes == read_file(dir.file("m.factor" + std::to_string(k + 1)))) << c.name << " map " << k + 1;
        }
    }
    for (zomi_engine* engine : engines) zomi_engine_release(engine);
}

// Without maps the engine makes no map plane and factor 5 walks on a plane of marks, one thread
// or beside factor 4: the numbers are those of a call with every map, in one-shot calls, on
// engines of one and several threads, and against a held reference.
TEST(Engine, WithoutMapsTheNumbersAreTheSame) {
    std::vector<zomi_engine*> engines;
    for (int threads : {1, 3, 7}) engines.push_back(zomi_engine_create(threads));
    unsigned seed = 5;
    for (const PairCase& c : pair_cases) {
        const Picture reference = make_reference(c.width, c.height, seed);
        const Picture coded = make_coded(reference, c.coding, c.block_size, seed++);
        const zomi_picture r = reference.view(), p = coded.view();
        const FullResult with_maps = score_with_maps(r, p, c.block_size);
        ASSERT_EQ(with_maps.status, ZOMI_OK) << c.name;
        // Takes the fields singly because zomi_result and zomi_engine_result are different types.
        // The arrays arrive as pointers without a length, so the sizes come from with_maps. memcmp
        // asks for equal bits: 0.0 against -0.0 would fail, and a NaN matches a NaN of the same
        // pattern.
        auto expect_numbers = [&](const double* factors, const double* weighted, double score, unsigned out_of_range,
                                  const double* map_minimum, const std::string& what) {
            EXPECT_EQ(std::memcmp(factors, with_maps.result.factors, sizeof with_maps.result.factors), 0) << what;
            EXPECT_EQ(std::memcmp(weighted, with_maps.result.weighted, sizeof with_maps.result.weighted), 0) << what;
            EXPECT_EQ(std::memcmp(&score, &with_maps.result.score, sizeof score), 0) << what;
            EXPECT_EQ(out_of_range, with_maps.result.out_of_range) << what;
            // The minimum is the one field that must differ from the call with maps: without a map
            // no range is known, and NaN says so.
            for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) EXPECT_TRUE(std::isnan(map_minimum[k])) << what;
        };
        zomi_options options = zomi_default_options();
        options.block_size = c.block_size;
        // Zeroed, so a map_minimum that the call left alone would be 0 and fail the NaN check.
        zomi_result alone{};
        ASSERT_EQ(zomi_score(&r, &p, &options, &alone), ZOMI_OK) << c.name;
        expect_numbers(alone.factors, alone.weighted, alone.score, alone.out_of_range, alone.map_minimum,
                       std::string(c.name) + ", zomi_score");
        for (zomi_engine* engine : engines) {
            const std::string what = std::string(c.name) + ", " + std::to_string(zomi_engine_threads(engine)) + " threads";
            zomi_engine_options engine_options = zomi_engine_default_options();
            engine_options.block_size = c.block_size;
            // Twice, so that the planes the engine keeps from the first call serve the second;
            // then against the reference held by the engine.
            for (int call = 0; call < 3; ++call) {
                // A new result for each of the three calls, so numbers from the call before can't
                // pass for this one's.
                zomi_engine_result result = zomi_engine_default_result();
                if (call < 2) {
                    ASSERT_EQ(zomi_engine_score(engine, &r, &p, &engine_options, &result), ZOMI_OK) << what;
                } else {
                    // Set only for the third call; the first two name their reference themselves.
                    // It has to be set again for every row because the size changes with the row.
                    ASSERT_EQ(zomi_engine_set_reference(engine, &r), ZOMI_OK) << what;
                    ASSERT_EQ(zomi_engine_score_coded(engine, &p, &engine_options, &result), ZOMI_OK) << what;
                }
                expect_numbers(result.factors, result.weighted, result.score, result.out_of_range, result.map_minimum,
                               what + ", call " + std::to_string(call + 1));
            }
        }
    }
    for (zomi_engine* engine : engines) zomi_engine_release(engine);
}

TEST(Engine, OneHandleAcrossSizesAndBlockSizesAndAHeldReference) {
    zomi_engine* engine = zomi_engine_create(4);
    ASSERT_NE(engine, nullptr);
    struct Step {
        int width, height, block_size;
    };
    // The areas go 4096, 4096, 5400, 4096, 3400, 5400 pixels, so the handle must grow, shrink and
    // grow again, and once change only its block size. The first and fourth steps have equal sizes
    // but seeds 11 and 14, so anything wrongly kept from the first would show in the fourth.
    const Step steps[] = {{64, 64, 8}, {64, 64, 3}, {120, 45, 8}, {64, 64, 8}, {17, 200, 5}, {120, 45, 1}};
    unsigned seed = 11;
    for (const Step& s : steps) {
        const Picture reference = make_reference(s.width, s.height, seed);
        const zomi_picture r = reference.view();
        const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height) + " b" +
                                 std::to_string(s.block_size);
        // A reference set on the handle, then scored against several codings.
        ASSERT_EQ(zomi_engine_set_reference(engine, &r), ZOMI_OK) << size;
        // The reference is set once per step, before this loop. Pair calls and held calls then
        // take turns on the handle, so the held reference must still give the right numbers after
        // other calls have run.
        for (Coding coding : {Coding::noise, Coding::blocks, Coding::identical}) {
            const Picture coded = make_coded(reference, coding, s.block_size, seed);
            const FullResult alone = score_with_maps(r, coded.view(), s.block_size);
            expect_same(engine_with_maps(engine, &r, coded.view(), s.block_size), alone, size + " pair");
            expect_same(engine_with_maps(engine, nullptr, coded.view(), s.block_size), alone,
                        size + " held reference " + coding_name(coding));
        }
        // Raised only after all the codings, because they must be made from the reference that the
        // handle holds.
        ++seed;
    }
    // A coded picture of another size than the held reference.
    const Picture other = make_reference(10, 10, 1);
    // The handle still holds the 120x45 reference of the last step, which is what the 10x10
    // picture is measured against.
    zomi_engine_result result = zomi_engine_default_result();
    const zomi_picture o = other.view();
    EXPECT_EQ(zomi_engine_score_coded(engine, &o, nullptr, &result), ZOMI_SIZE_MISMATCH);
    // A refused call gives NaN as its score, so a caller who overlooks the status doesn't get a
    // plausible number.
    EXPECT_TRUE(std::isnan(result.score));
    zomi_engine_release(engine);

    // A handle that never had a reference answers with a status of its own, not with the size
    // mismatch above.
    zomi_engine* fresh = zomi_engine_create(1);
    EXPECT_EQ(zomi_engine_score_coded(fresh, &o, nullptr, &result), ZOMI_NO_REFERENCE);
    zomi_engine_release(fresh);
}

TEST(Engine, CreationArguments) {
    // The values just outside the accepted range on each side. Both are refused with a null
    // handle, not moved to the nearest valid count.
    EXPECT_EQ(zomi_engine_create(-1), nullptr);
    EXPECT_EQ(zomi_engine_create(1025), nullptr);
    // With 0 the library picks the count itself, so only the lower bound of 1 can be tested.
    zomi_engine* automatic = zomi_engine_create(0);
    ASSERT_NE(automatic, nullptr);
    EXPECT_GE(zomi_engine_threads(automatic), 1);
    zomi_engine_release(automatic);
    // Releasing null does nothing, as with free, and a null handle reports 0 threads, a count that
    // the working handles here never have.
    zomi_engine_release(nullptr);
    EXPECT_EQ(zomi_engine_threads(nullptr), 0);
    zomi_engine_result result = zomi_engine_default_result();
    // The result is the only pointer that isn't null: the call must return a status without
    // following the others.
    EXPECT_EQ(zomi_engine_score(nullptr, nullptr, nullptr, nullptr, &result), ZOMI_INVALID_ARGUMENT);
}

TEST(Engine, SeveralHandlesOnSeveralThreadsAtOnce) {
    const Picture reference = make_reference(160, 120, 3);
    const Picture coded = make_coded(reference, Coding::noise, 8, 3);
    const FullResult alone = score_with_maps(reference.view(), coded.view(), 8);
    constexpr int thread_count = 4;
    // Sized before the threads start and never resized, so each thread can write its own elements
    // without a lock. Thread t owns elements t * 3 to t * 3 + 2: thread 2 writes 6, 7 and 8.
    std::vector<FullResult> results(thread_count * 3);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        // t is captured by value because the loop changes it while the threads run. The pictures
        // are captured by reference and only read, so sharing them is fine.
        threads.emplace_back([&, t] {
            // Each thread makes, uses and releases its own handle, so no handle is used from two
            // threads. The handles have 1, 2, 3 and 4 threads.
            zomi_engine* engine = zomi_engine_create(t + 1);
            const zomi_picture r = reference.view();
            for (int i = 0; i < 3; ++i) results[t * 3 + i] = engine_with_maps(engine, &r, coded.view(), 8);
            zomi_engine_release(engine);
        });
    }
    // The results may be read only after the joins; they order the threads' writes before the
    // comparisons below.
    for (std::thread& thread : threads) thread.join();
    for (const FullResult& result : results) expect_same(result, alone, "concurrent handles");
}

TEST(Engine, AnInterruptEndsTheCallWithItsStatusAndIsClearedAfter) {
    zomi_engine* engine = zomi_engine_create(2);
    const Picture reference = make_reference(64, 48, 2);
    const Picture coded = make_coded(reference, Coding::noise, 8, 2);
    const zomi_picture r = reference.view(), c = coded.view();
    zomi_engine_result result = zomi_engine_default_result();
    zomi_engine_interrupt(engine);   // asked before the call: the next call stops
    EXPECT_EQ(zomi_engine_score(engine, &r, &c, nullptr, &result), ZOMI_INTERRUPTED);
    EXPECT_TRUE(std::isnan(result.score));
    // The same call with no new request succeeds: the stopped call used up the interrupt, so one
    // request stops one call.
    EXPECT_EQ(zomi_engine_score(engine, &r, &c, nullptr, &result), ZOMI_OK);

    // Asked from another thread while a long call runs: it stops well before it would end.
    const Picture big = make_reference(1024, 1024, 4);
    const Picture big_coded = make_coded(big, Coding::noise, 8, 4);
    const zomi_picture br = big.view(), bc = big_coded.view();
    std::thread stopper([engine] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        zomi_engine_interrupt(engine);
    });
    const zomi_status status = zomi_engine_score(engine, &br, &bc, nullptr, &result);
    stopper.join();
    EXPECT_TRUE(status == ZOMI_INTERRUPTED || status == ZOMI_OK) << zomi_status_message(status);
    EXPECT_EQ(zomi_engine_score(engine, &r, &c, nullptr, &result), ZOMI_OK);
    // Nothing the stopped call left behind changes a later call at its size.
    zomi_engine_result again = zomi_engine_default_result();
    // The same size and pixels as the call that was asked to stop, so planes kept from it would be
    // used again here. The one-shot call below has no handle and thus no such leftovers.
    ASSERT_EQ(zomi_engine_score(engine, &br, &bc, nullptr, &again), ZOMI_OK);
    zomi_result fresh;
    ASSERT_EQ(zomi_score(&br, &bc, nullptr, &fresh), ZOMI_OK);
    EXPECT_EQ(std::memcmp(&again.score, &fresh.score, sizeof fresh.score), 0);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) EXPECT_EQ(std::memcmp(&again.factors[k], &fresh.factors[k], sizeof(double)), 0);
    zomi_engine_release(engine);
}

TEST(Engine, AForkWhileAnotherThreadScoresLeavesTheChildWorking) {
    const Picture reference = make_reference(512, 512, 6);
    const Picture coded = make_coded(reference, Coding::noise, 8, 6);
    const Picture small = make_reference(40, 30, 7);
    const Picture small_coded = make_coded(small, Coding::blocks, 8, 7);
    // Worked out before the fork, so the child compares with numbers made while nothing else was
    // running.
    const FullResult expected = score_with_maps(small.view(), small_coded.view(), 8);
    zomi_engine* engine = zomi_engine_create(3);   // its threads are the parent's alone
    const zomi_picture sr = small.view();
    // The engine has already worked once when the process forks. A fork copies only the calling
    // thread, so the child inherits a used handle without the threads behind it.
    ASSERT_EQ(engine_with_maps(engine, &sr, small_coded.view(), 8).status, ZOMI_OK);

    // Tells the busy thread when to stop. It stays true until the child has been waited for, so
    // the parent keeps scoring around the fork.
    std::atomic<bool> scoring{true};
    std::atomic<int> calls{0};
    std::thread busy([&] {
        while (scoring.load()) {
            zomi_result result;
            // A short call and then a long one, 1200 pixels against 262144, so a fork at a random
            // moment most likely falls into the long one.
            zomi_score(&sr, &sr, nullptr, &result);
            const zomi_picture r = reference.view(), c = coded.view();
            zomi_score(&r, &c, nullptr, &result);
            ++calls;
        }
    });
    while (calls.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above lets one full round finish first; this pause then lets the next round get
    // under way before the fork.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const pid_t child = fork();
    // The child uses no test macros: a failure recorded there would stay in its copy of memory.
    // Its verdict travels to the parent as the exit status.
    if (child == 0) {
        // In the child: a one-shot call and a call on the engine made before the fork.
        const FullResult one_shot = score_with_maps(small.view(), small_coded.view(), 8);
        const FullResult held = engine_with_maps(engine, &sr, small_coded.view(), 8);
        const bool good = one_shot.status == ZOMI_OK && same_bits(one_shot.result, expected.result) &&
                          held.status == ZOMI_OK && same_bits(held.result, expected.result) &&
                          held.maps == expected.maps;
        // _exit skips the exit handlers and the flushing of stdio buffers. With exit, test output
        // buffered before the fork could be written twice, and the handlers would run in a process
        // that lacks the parent's other threads.
        _exit(good ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    scoring.store(false);
    busy.join();
    // The exit code means something only after a normal exit, so WIFEXITED comes first. A child
    // ended by a signal fails here too, and the raw status is printed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    zomi_engine_release(engine);
}

TEST(Engine, StructsOfAnEarlierSizeAreReadAndWrittenOnlyAsFarAsTheyReach) {
    zomi_engine* engine = zomi_engine_create(1);
    const Picture reference = make_reference(32, 32, 9);
    const Picture coded = make_coded(reference, Coding::noise, 8, 9);
    const zomi_picture r = reference.view(), c = coded.view();
    // The yardstick for the shortened result below; the later calls with shortened options write
    // into it again.
    zomi_engine_result full = zomi_engine_default_result();
    ASSERT_EQ(zomi_engine_score(engine, &r, &c, nullptr, &full), ZOMI_OK);

    // A result that ends after the score: the bytes after it stay as they were.
    constexpr std::size_t short_size = offsetof(zomi_engine_result, out_of_range);
    zomi_engine_result partial;
    // Every byte gets a known pattern before the size is set, so any write past that size can be
    // seen afterwards.
    std::memset(&partial, 0xAB, sizeof partial);
    // The size field is how the caller tells the engine the length of its struct. This one claims
    // to end where out_of_range begins.
    partial.size = short_size;
    ASSERT_EQ(zomi_engine_score(engine, &r, &c, nullptr, &partial), ZOMI_OK);
    EXPECT_EQ(std::memcmp(&partial.score, &full.score, sizeof full.score), 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&partial);
    // Runs from the claimed end to the real end, so out_of_range and everything behind it must
    // still hold the pattern.
    for (std::size_t i = short_size; i < sizeof partial; ++i) ASSERT_EQ(bytes[i], 0xAB) << "byte " << i;

    // Options that end after the block size: no maps, whatever lies beyond.
    zomi_engine_options options;
    std::memset(&options, 0xCD, sizeof options);
    // The claimed end lies just before the map pointers, which hold the 0xCD pattern. An engine
    // that read them would take them for buffers and write through wild addresses.
    options.size = offsetof(zomi_engine_options, factor_maps);
    // Lies within the claimed size, so it is read and must be set: the pattern left in it is no
    // usable block size.
    options.block_size = 8;
    ASSERT_EQ(zomi_engine_score(engine, &r, &c, &options, &full), ZOMI_OK);
    // full was just rewritten by the call with the shortened options, while partial still has the
    // score from the call with null options. Equal bits show that block size 8 without maps is the
    // default.
    EXPECT_EQ(std::memcmp(&partial.score, &full.score, sizeof full.score), 0);
    // A size of 0 doesn't even cover the size field. It is an error and not a request for the
    // defaults, which a null pointer stands for.
    options.size = 0;
    EXPECT_EQ(zomi_engine_score(engine, &r, &c, &options, &full), ZOMI_INVALID_ARGUMENT);
    zomi_engine_release(engine);
}

}  // namespace
