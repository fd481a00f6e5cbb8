// Batches whose workers fail: a pair over --time-limit, a worker killed or stopped by a signal
// while it scores, and a folder given as the list. (SIGSEGV sent from outside is left out: the
// address sanitizer takes it for a fault of its own.) Each such pair gets its row with a message
// naming the pair and the signal or the limit; every other pair is scored; no run hangs.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pictures.h"
#include "support/temp_dir.h"
#include "support/temporary_watch.h"

namespace {

constexpr int small_side = 48;
constexpr int large_side = 2048;  // about a second to score: a worker is caught at it
constexpr int some_failed = 1;
constexpr int usage_failure = 2;
constexpr int batch_limit_ms = 60000;  // a batch still running after this long is a hung batch

// The CSV rows of a run without its header, and the error column of each.
std::vector<std::string> error_column(const std::string& csv) {
    std::vector<std::string> errors;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) errors.push_back(line.substr(line.rfind(',') + 1));
    return errors;
}

// The worker processes of `parent` (its children).
std::vector<pid_t> children_of(pid_t parent) {
    std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    std::vector<pid_t> children;
    pid_t child = 0;
    while (list >> child) children.push_back(child);
    return children;
}

// Processor time used by process `pid` so far, in clock ticks (user and system), or -1.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos) return -1;
    std::istringstream fields(text.substr(end_of_name + 2));
    std::string field;
    long user = -1, system = -1;
    // After the name: state is field 3 of stat(5); utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stol(field);
        if (number == 15) system = std::stol(field);
    }
    return user < 0 || system < 0 ? -1 : user + system;
}

// The state letter of process `pid` (R, S, T, Z, ...), or 0 when it is gone.
char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end_of_name = text.rfind(')');
    return end_of_name == std::string::npos || end_of_name + 2 >= text.size() ? 0 : text[end_of_name + 2];
}

class BatchFaults : public testing::Test {
protected:
    void SetUp() override {
        const std::string small = textured_grey(small_side, small_side, 3);
        write_file(dir.file("small_ref.pgm"), pgm_file(small, small_side, small_side));
        write_file(dir.file("small_coded.pgm"), pgm_file(with_noise(small, 6, 4), small_side, small_side));
        const std::string large = textured_grey(large_side, large_side, 5);
        write_file(dir.file("large_ref.pgm"), pgm_file(large, large_side, large_side));
        write_file(dir.file("large_coded.pgm"), pgm_file(with_noise(large, 6, 6), large_side, large_side));
    }
    // Runs zomi-compare in the test folder, each worker on one thread, so that a large pair takes
    // long enough for a limit or a signal to land while it is scored.
    ProgramResult compare(const std::vector<std::string>& args, RunOptions options = {}) const {
        options.working_dir = dir.path();
        options.time_limit_ms = batch_limit_ms;
        std::vector<std::string> one_thread = {"--threads", "1"};
        one_thread.insert(one_thread.end(), args.begin(), args.end());
        return run_program(COMPARE_PATH, one_thread, options);
    }
    TempDir dir;
};

TEST_F(BatchFaults, APairOverTheTimeLimitFailsAndTheOthersAreScored) {
    write_file(dir.file("pairs.txt"),
               "small_ref.pgm\tsmall_coded.pgm\nlarge_ref.pgm\tlarge_coded.pgm\nsmall_ref.pgm\tsmall_coded.pgm\n");
    const std::string over =
        "large_coded.pgm against large_ref.pgm: scoring this pair took longer than --time-limit 0.2 s";
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        const ProgramResult r = compare({"--csv", "--jobs", jobs, "--time-limit", "0.2", "--pairs", "pairs.txt"});
        EXPECT_EQ(r.status, some_failed) << r.err;
        EXPECT_EQ(error_column(r.out), (std::vector<std::string>{"", over, ""}));
        EXPECT_NE(r.err.find("zomi-compare: " + over + "\n"), std::string::npos) << r.err;
    }
    const ProgramResult unlimited = compare({"--csv", "--time-limit", "100", "--pairs", "pairs.txt"});
    EXPECT_EQ(unlimited.status, 0) << unlimited.err;
    EXPECT_EQ(error_column(unlimited.out), (std::vector<std::string>{"", "", ""}));
}

TEST_F(BatchFaults, AWorkerKilledOrStoppedLeavesItsPairFailedWithTheSignalsName) {
    write_file(dir.file("pairs.txt"), "large_ref.pgm\tlarge_coded.pgm\nlarge_ref.pgm\tlarge_coded.pgm\n"
                                      "small_ref.pgm\tsmall_coded.pgm\n");
    struct Case {
        int signal;
        const char* message;
    };
    const Case cases[] = {
        {SIGKILL, "the worker process scoring this pair was killed by SIGKILL"},
        {SIGTERM, "the worker process scoring this pair was killed by SIGTERM"},
        {SIGSTOP, "the worker process scoring this pair was stopped by SIGSTOP"},
        {SIGTSTP, "the worker process scoring this pair was stopped by SIGTSTP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunOptions options;
        // A worker that has spent a little processor time is in the middle of a large pair
        // (a small one takes far less, a large one far more), whatever the machine's load: it
        // gets the signal.
        // The kernel discards SIGTSTP sent to a process of an orphaned process group (as the
        // test's may be, by how it was started): such a worker goes on, and its pair is scored.
        std::atomic<bool> landed{true};
        options.while_running = [&c, &landed](pid_t parent) {
            constexpr long busy_ticks = 5;
            for (int waited = 0; waited < batch_limit_ms; waited += 5) {
                for (const pid_t worker : children_of(parent)) {
                    if (cpu_ticks(worker) >= busy_ticks) {
                        kill(worker, c.signal);
                        if (c.signal == SIGTSTP) {
                            bool stopped = false;
                            for (int look = 0; look < 300 && !stopped; ++look) {
                                stopped = process_state(worker) == 'T';
                                if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            }
                            landed = stopped;
                        }
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        const ProgramResult r = compare({"--csv", "--jobs", "2", "--pairs", "pairs.txt"}, options);
        const std::vector<std::string> errors = error_column(r.out);
        ASSERT_EQ(errors.size(), 3u) << r.out;
        if (!landed) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(errors, (std::vector<std::string>{"", "", ""}));
            continue;
        }
        EXPECT_EQ(r.status, some_failed) << r.err;
        const std::string failed = std::string("large_coded.pgm against large_ref.pgm: ") + c.message;
        // One of the two large pairs is lost with its worker; the other pairs are scored.
        EXPECT_TRUE((errors[0] == failed && errors[1].empty()) || (errors[0].empty() && errors[1] == failed))
            << errors[0] << " | " << errors[1];
        EXPECT_EQ(errors[2], "");
        EXPECT_NE(r.err.find("zomi-compare: " + failed + "\n"), std::string::npos) << r.err;
    }
}

TEST_F(BatchFaults, AWorkerKilledWhileItWritesHeatmapsLeavesNoTemporaryFile) {
    // Pictures of 1024 x 1024: five heatmaps take long enough to write that the kill lands among them.
    constexpr int medium_side = 1024;
    const std::string medium = textured_grey(medium_side, medium_side, 7);
    write_file(dir.file("medium_ref.pgm"), pgm_file(medium, medium_side, medium_side));
    write_file(dir.file("medium_coded.pgm"), pgm_file(with_noise(medium, 6, 8), medium_side, medium_side));
    write_file(dir.file("pairs.txt"), "medium_ref.pgm\tmedium_coded.pgm\nmedium_ref.pgm\tmedium_coded.pgm\n");
    RunOptions options;
    // The first worker to create a temporary file (".zomi-PID-...") is killed by SIGKILL, which it
    // cannot catch.
    const std::string folder = dir.path();
    options.while_running = [folder](pid_t) {
        on_first_temporary(folder, batch_limit_ms,
                           [](const char* name) { kill(static_cast<pid_t>(std::atol(name + 6)), SIGKILL); });
    };
    const ProgramResult r = compare({"--csv", "--jobs", "2", "--heatmap", "m", "--pairs", "pairs.txt"}, options);
    EXPECT_EQ(r.status, some_failed) << r.err;
    const std::vector<std::string> errors = error_column(r.out);
    ASSERT_EQ(errors.size(), 2u) << r.out;
    const std::string failed =
        "medium_coded.pgm against medium_ref.pgm: the worker process scoring this pair was killed by SIGKILL";
    const int lost = errors[0] == failed ? 0 : 1;
    EXPECT_EQ(errors[lost], failed);
    EXPECT_EQ(errors[1 - lost], "");
    // The scored pair's five heatmaps, none of the lost pair's, and no temporary file.
    std::vector<std::string> heatmaps, temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("m.", 0) == 0) heatmaps.push_back(name);
        if (name.rfind(".zomi-", 0) == 0) temporaries.push_back(name);
    }
    std::sort(heatmaps.begin(), heatmaps.end());
    std::vector<std::string> expected;
    for (int k = 1; k <= 5; ++k) expected.push_back("m.pair" + std::to_string(2 - lost) + ".factor" + std::to_string(k) + ".png");
    EXPECT_EQ(heatmaps, expected);
    EXPECT_EQ(temporaries, std::vector<std::string>{});
}

TEST_F(BatchFaults, AStopOfTheWholeCommandEndsNoWorker) {
    write_file(dir.file("pairs.txt"), "large_ref.pgm\tlarge_coded.pgm\nlarge_ref.pgm\tlarge_coded.pgm\n");
    RunOptions options;
    // The command and its workers stopped for a second, as Ctrl-Z stops them, then continued.
    options.while_running = [](pid_t parent) {
        for (int waited = 0; waited < batch_limit_ms; waited += 10) {
            const std::vector<pid_t> workers = children_of(parent);
            if (workers.size() >= 2) {
                kill(parent, SIGSTOP);
                for (const pid_t worker : workers) kill(worker, SIGSTOP);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                kill(parent, SIGCONT);
                for (const pid_t worker : workers) kill(worker, SIGCONT);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    const ProgramResult r = compare({"--csv", "--jobs", "2", "--pairs", "pairs.txt"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(error_column(r.out), (std::vector<std::string>{"", ""}));
}

TEST_F(BatchFaults, BadTimeLimitsAndAFolderAsTheListAreRefused) {
    const ProgramResult folder = compare({"--pairs", "."});
    EXPECT_EQ(folder.status, usage_failure);
    EXPECT_EQ(folder.err, "zomi-compare: . is a directory; --pairs takes a file that lists pairs\n");
    for (const char* limit : {"0", "-1", "soon", "", "inf", "nan"}) {
        SCOPED_TRACE(limit);
        const ProgramResult r = compare({"--time-limit", limit, "small_ref.pgm", "small_coded.pgm"});
        EXPECT_EQ(r.status, usage_failure);
        EXPECT_EQ(r.err, "zomi-compare: --time-limit takes a number of seconds above 0, not " + std::string(limit) +
                             "\nzomi-compare: try 'zomi-compare --help' for more information\n");
    }
}

}  // namespace
