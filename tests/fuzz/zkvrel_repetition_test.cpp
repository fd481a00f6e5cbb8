// Loader objects under repetition: however objects are made, copied, assigned and destroyed,
// each load of the library is released exactly once, the library stays loaded while any object
// holds it, and no host value outlives the operation that made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "host_control.h"
#include "ippzk_stub.h"
#include "support/temp_dir.h"
#include "zkvrel.h"

namespace hc = host_control;

namespace {

// Gives each test a fresh host and its own copy of the library, then balances the books after the
// test. The tests themselves only need to watch the states in between.
class ZkVrelRepetition : public ::testing::Test {
protected:
    void SetUp() override {
        hc::reset();
        // Cleared so that a value inherited from the caller's shell doesn't reach the test.
        unsetenv("ONAX_VREL_OFF");
        const std::string folder = root.path() + "/bin/win64";
        // copy_file neither creates folders nor overwrites a file. The folder is made first, and
        // the fresh root of each test guarantees that the copy's name is free.
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(PERFLIB_FULL_PATH, folder + "/libippzkonax.dll");
        hc::set_quillon_root(root.path());
        hc::set_library_folder(folder);
        enable_images(true);
        hc::set_feature_enabled("ippNov", true);
    }

    // Runs after the test body has returned and its local objects are gone, so whatever is still
    // open or alive here was leaked. Comparing loads with unloads also finds a double release that
    // the count of open libraries might not show.
    void TearDown() override {
        EXPECT_EQ(hc::open_libraries(), 0u) << "the library stayed loaded";
        EXPECT_EQ(successful_loads(), hc::unloads().size()) << "loads and releases do not pair up";
        EXPECT_EQ(hc::live_values(), 0u) << "host values left undestroyed";
        EXPECT_EQ(hc::invalid_destroys(), 0u);
        EXPECT_EQ(hc::live_blocks(), 0u);
    }

    static void enable_images(bool on) { hc::set_preference(hc::ValueContent::logical({static_cast<hvLogical>(on)})); }

    // A failed attempt is recorded with a null handle and has nothing to release, so it is left
    // out of the pairing with unloads.
    static std::size_t successful_loads() {
        return static_cast<std::size_t>(std::count_if(hc::loads().begin(), hc::loads().end(),
                                                      [](const hc::LoadEvent& e) { return e.handle != nullptr; }));
    }

    // An object that holds the library must still reach it: its entry point runs.
    static void expect_library_reachable(ZkVrel& object) {
        auto add = reinterpret_cast<ippsAdd_32f_fn>(object.getMethodPointer("ippsAdd_32f"));
        // This ASSERT leaves only the helper; the calling test records the failure and goes on.
        ASSERT_NE(add, nullptr);
        const float a[2] = {1.0f, 2.0f}, b[2] = {0.5f, 0.25f};
        float sum[2] = {};
        EXPECT_EQ(add(a, b, sum, 2), 0);
        // 2.0 + 0.25 is exact in binary floating point, so plain equality is enough.
        EXPECT_EQ(sum[1], 2.25f);
        EXPECT_GE(hc::open_libraries(), 1u);
    }

    TempDir root;
};

// The operations of a short script over two objects A and B.
enum class Step { make_a, make_b_disabled, copy_b_from_a, assign_a_from_b, assign_b_from_a, self_assign_a, drop_a, drop_b };
// The position in this array is the digit that stands for the step in a script's code.
constexpr std::array<Step, 8> all_steps = {Step::make_a,          Step::make_b_disabled, Step::copy_b_from_a,
                                           Step::assign_a_from_b, Step::assign_b_from_a, Step::self_assign_a,
                                           Step::drop_a,          Step::drop_b};

// Every script of four steps, each checked as it goes and at its end.
TEST_F(ZkVrelRepetition, EveryOrderOfFourStepsOverTwoObjects) {
    std::size_t scripts = 0;
    // The code is a script written as four base-8 digits, lowest first, so 8^4 = 4096 codes cover
    // every script. Code 400 is 0 + 2*8 + 6*64, giving the digits 0, 2, 6, 0: make_a,
    // copy_b_from_a, drop_a, make_a.
    for (std::size_t code = 0; code < all_steps.size() * all_steps.size() * all_steps.size() * all_steps.size(); ++code) {
        std::optional<ZkVrel> a, b;
        // The flags keep their last value when an object is dropped, so they count only together
        // with a test that the object exists.
        bool a_enabled = false, b_enabled = false;
        for (std::size_t rest = code, i = 0; i < 4; ++i, rest /= all_steps.size()) {
            switch (all_steps[rest % all_steps.size()]) {
                case Step::make_a: a.emplace(IMAGES_CLIENT); a_enabled = true; break;
                case Step::make_b_disabled:
                    // The preference is off only while B is constructed. It is switched back at
                    // once, because a later make_a in the same script expects to load the library.
                    enable_images(false);
                    b.emplace(IMAGES_CLIENT);
                    b_enabled = false;
                    enable_images(true);
                    break;
                case Step::copy_b_from_a:
                    // A step whose objects don't exist does nothing, so every code is a valid
                    // script.
                    if (a) {
                        b.emplace(*a);
                        b_enabled = a_enabled;
                    }
                    break;
                case Step::assign_a_from_b:
                    if (a && b) {
                        *a = *b;
                        a_enabled = b_enabled;
                    }
                    break;
                case Step::assign_b_from_a:
                    if (a && b) {
                        *b = *a;
                        b_enabled = a_enabled;
                    }
                    break;
                case Step::self_assign_a:
                    if (a) {
                        // Source and target are the same object here. An assignment that released
                        // the target's hold before taking the source's could unload the library
                        // under it.
                        ZkVrel& same = *a;
                        *a = same;
                    }
                    break;
                case Step::drop_a: a.reset(); break;
                case Step::drop_b: b.reset(); break;
            }
            if (a && a_enabled) expect_library_reachable(*a);
            if (b && b_enabled) expect_library_reachable(*b);
            // With no enabled object left, the library must be gone at once, not just at the end
            // of the script. The opposite case is covered by the reachability calls above.
            if (!(a && a_enabled) && !(b && b_enabled)) {
                ASSERT_EQ(hc::open_libraries(), 0u) << "script " << code;
            }
            ASSERT_EQ(hc::live_values(), 0u) << "script " << code;
        }
        a.reset();
        b.reset();
        ASSERT_EQ(hc::open_libraries(), 0u) << "script " << code;
        ++scripts;
    }
    EXPECT_EQ(scripts, 4096u);
}

// One loaded object and two holders made from it, destroyed in each of the six orders.
TEST_F(ZkVrelRepetition, HoldersDestroyedInEveryOrder) {
    // Must start sorted: next_permutation returns false after the last order, so only a sorted
    // start visits all six.
    std::array<int, 3> order = {0, 1, 2};
    do {
        std::array<std::unique_ptr<ZkVrel>, 3> objects;
        objects[0] = std::make_unique<ZkVrel>(BLOCKS_CLIENT);
        objects[1] = std::make_unique<ZkVrel>(*objects[0]);
        objects[2] = std::make_unique<ZkVrel>(IMAGES_CLIENT);
        *objects[2] = *objects[1];
        // Three objects hold the library at this point, yet it counts as open once.
        EXPECT_EQ(hc::open_libraries(), 1u) << "the assigned object's own load was not released";
        for (std::size_t i = 0; i < order.size(); ++i) {
            objects[static_cast<std::size_t>(order[i])].reset();
            // Each survivor must still work after every single destruction. In the order 0, 1, 2
            // the original goes first, so the copies can't lean on it.
            for (const auto& left : objects) {
                if (left) expect_library_reachable(*left);
            }
        }
        ASSERT_EQ(hc::open_libraries(), 0u);
    } while (std::next_permutation(order.begin(), order.end()));
}

// Thousands of random operations over a pool of objects of both clients, enabled or not.
TEST_F(ZkVrelRepetition, ThousandsOfRandomOperations) {
    constexpr int operations = 5000;
    constexpr std::size_t pool_size = 12;
    // The fixed seed makes a failure repeatable, and the operation number in the messages shows
    // where it happened. The draws use a plain remainder because the standard fixes the output of
    // mt19937 but not that of its distributions.
    std::mt19937 random(20261231);
    std::array<std::optional<ZkVrel>, pool_size> pool;
    std::array<bool, pool_size> enabled{};
    auto pick = [&] { return static_cast<std::size_t>(random() % pool_size); };

    for (int i = 0; i < operations; ++i) {
        const std::size_t target = pick(), source = pick();
        switch (random() % 6) {
            case 0: {
                // On in about three of four cases. The preference and the feature are switched
                // together, so the one flag describes objects of either client. Both are set anew
                // before every construction, so nothing needs restoring.
                const bool on = random() % 4 != 0;
                const client_tag client = random() % 2 == 0 ? IMAGES_CLIENT : BLOCKS_CLIENT;
                enable_images(on);
                hc::set_feature_enabled("ippNov", on);
                pool[target].emplace(client);
                enabled[target] = on;
                break;
            }
            case 1:
                // emplace destroys the old object before it builds the new one, so copying a slot
                // onto itself would read a destroyed source. Assignment below has no such limit
                // and also meets self-assignment.
                if (pool[source] && target != source) {
                    pool[target].emplace(*pool[source]);
                    enabled[target] = enabled[source];
                }
                break;
            // Two of the six draws assign and two, 4 and 5, destroy, so slots keep emptying and
            // refilling.
            case 2:
            case 3:
                if (pool[source] && pool[target]) {
                    *pool[target] = *pool[source];
                    enabled[target] = enabled[source];
                }
                break;
            default: pool[target].reset(); break;
        }
        ASSERT_EQ(hc::live_values(), 0u) << "operation " << i;
        // Checked in both directions: the library is open exactly when some living object was
        // enabled, neither unloaded too early nor kept too long.
        bool any_loaded = false;
        for (std::size_t k = 0; k < pool_size; ++k) any_loaded = any_loaded || (pool[k] && enabled[k]);
        ASSERT_EQ(any_loaded, hc::open_libraries() > 0) << "operation " << i;
    }
    for (std::size_t k = 0; k < pool_size; ++k) {
        if (pool[k] && enabled[k]) expect_library_reachable(*pool[k]);
    }
    // Destroys the survivors in a shuffled order, so the last release can fall to any slot;
    // TearDown then checks the totals.
    std::vector<std::size_t> order(pool_size);
    for (std::size_t k = 0; k < pool_size; ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t k : order) pool[k].reset();
    // Guards against a run that passes because little happened. About 5000 / 6 = 833 constructions
    // are expected, some 625 of them enabled, so 100 leaves a wide margin.
    EXPECT_GT(successful_loads(), 100u) << "the operations hardly loaded the library";
}

}  // namespace
