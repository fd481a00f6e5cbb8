// Scoring a list of pairs in this process or in forked workers: the parent hands out pairs through
// a shared counter, reads each worker's records, enforces the per-pair time limit, and reports the
// pair of a worker that was killed or stopped with the signal's name.
#include "run_batch.h"

#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "files/input_file.h"
#include "files/output_file.h"
#include "messages.h"
#include "result_wire.h"
#include "score_pair.h"

namespace {

constexpr std::size_t read_chunk = 1 << 16;
constexpr std::uint64_t no_pair = ~std::uint64_t{0};
// How often the parent looks at its workers when none has written anything.
constexpr int tick_ms = 50;
// A worker seen stopped (SIGSTOP, SIGTSTP, ...) for this long, and over this many of the parent's
// own ticks, is ended and its pair failed. Counting the parent's ticks keeps a stop that the
// whole process group shared (Ctrl-Z at a terminal) from ending a worker: the parent does not
// tick while it is stopped, and the group's SIGCONT reaches the worker with it.
constexpr double stop_grace_s = 0.5;
constexpr int stop_grace_ticks = 10;

double now_s() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void score_in_process(const std::vector<PicturePair>& pairs, const Options& options, const ResultSink& sink) {
    ReferenceCache cache;
    for (std::size_t i = 0; i < pairs.size(); ++i) sink(score_pair(pairs[i], i, pairs.size(), options, cache, true));
}

// The options with --threads resolved: by default the usable processors shared among the workers.
Options with_threads(const Options& given, std::size_t workers) {
    Options options = given;
    if (options.threads == 0) {
        const std::size_t share = static_cast<std::size_t>(available_processors()) / (workers > 0 ? workers : 1);
        options.threads = share > 1 ? static_cast<int>(share) : 1;
    }
    return options;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A worker: claims the next pair from the shared counter until none is left.
[[noreturn]] void work(const std::vector<PicturePair>& pairs, const Options& options, std::atomic<std::uint64_t>& next,
                       int fd) {
    ReferenceCache cache;
    for (;;) {
        const std::uint64_t i = next.fetch_add(1);
        if (i >= pairs.size()) break;
        if (!write_all(fd, encode_claim(i))) break;
        if (!write_all(fd, encode_result(i, score_pair(pairs[i], i, pairs.size(), options, cache)))) break;
    }
    _exit(0);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;                      // -1 once its stream has ended
    std::string buffer;
    std::uint64_t claimed = no_pair;  // the pair it is scoring
    double claimed_at = 0.0;          // when the claim arrived
    double stopped_at = -1.0;         // when it was seen stopped; -1 while it runs
    int stopped_ticks = 0;            // the parent's ticks since then
    int stop_signal = 0;
    bool ended = false;               // reaped
    int status = 0;                   // its wait status, once reaped
    std::string fault;                // why the parent ended it, for its pair
};

// The signal's name, as "SIGKILL".
std::string signal_name(int number) {
    if (const char* abbreviation = sigabbrev_np(number)) return std::string("SIG") + abbreviation;
    return "signal " + std::to_string(number);
}

// The message for the pair of a worker that ended before its result.
std::string lost_pair_message(const Worker& worker) {
    if (!worker.fault.empty()) return worker.fault;
    if (WIFSIGNALED(worker.status)) return format_message(compare_msg::worker_killed, signal_name(WTERMSIG(worker.status)).c_str());
    return format_message(compare_msg::worker_status, WIFEXITED(worker.status) ? WEXITSTATUS(worker.status) : -1);
}

// The pair's result when its worker ended before giving it: the message names the pair.
PairResult failed_pair(const PicturePair& pair, const std::string& error) {
    PairResult lost;
    lost.reference = pair.reference;
    lost.coded = pair.coded;
    lost.error = format_message(compare_msg::score_failed, pair.coded.c_str(), pair.reference.c_str(), error.c_str());
    return lost;
}

// Hands the results that are complete, in order, to the sink.
void emit_ready(std::vector<std::optional<PairResult>>& results, std::size_t& next_out, const ResultSink& sink) {
    while (next_out < results.size() && results[next_out].has_value()) {
        sink(*results[next_out]);
        results[next_out].reset();
        ++next_out;
    }
}

// Starts the worker processes and watches them until every pair is done or no worker is left.
class Batch {
public:
    Batch(const std::vector<PicturePair>& pairs, const Options& options, std::atomic<std::uint64_t>& next,
          const ResultSink& sink)
        : pairs_(pairs), options_(options), next_(next), sink_(sink), results_(pairs.size()), parent_(getpid()) {}

    void run(std::size_t worker_count) {
        std::fflush(nullptr);
        for (std::size_t w = 0; w < worker_count; ++w)
            if (!start_worker()) break;
        std::vector<char> chunk(read_chunk);
        while (!workers_.empty()) {
            wait_for_records(chunk);
            watch_workers();
            retire_ended_workers();
        }
        // Pairs taken from the counter by a worker that ended before it could claim them, and
        // pairs no worker took (no worker could be started), are scored here.
        ReferenceCache cache;
        for (std::size_t i = next_out_; i < pairs_.size(); ++i)
            if (!results_[i].has_value()) results_[i] = score_pair(pairs_[i], i, pairs_.size(), options_, cache);
        emit_ready(results_, next_out_, sink_);
    }

private:
    bool start_worker() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            print_note(format_message(compare_msg::fork_failed, std::strerror(errno)));
            return false;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            // A worker ends with the parent, so that no orphan goes on writing heatmaps.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent_) _exit(0);
            close(ends[0]);
            for (const Worker& other : workers_)
                if (other.fd >= 0) close(other.fd);
            work(pairs_, options_, next_, ends[1]);
        }
        close(ends[1]);
        if (pid < 0) {
            print_note(format_message(compare_msg::fork_failed, std::strerror(errno)));
            close(ends[0]);
            return false;
        }
        Worker worker;
        worker.pid = pid;
        worker.fd = ends[0];
        workers_.push_back(std::move(worker));
        return true;
    }

    // Reads what the workers have written, waiting a tick at most.
    void wait_for_records(std::vector<char>& chunk) {
        std::vector<pollfd> polled;
        std::vector<Worker*> owners;
        for (Worker& worker : workers_) {
            if (worker.fd < 0) continue;
            polled.push_back({worker.fd, POLLIN, 0});
            owners.push_back(&worker);
        }
        if (poll(polled.data(), polled.size(), tick_ms) <= 0) return;
        for (std::size_t p = 0; p < polled.size(); ++p) {
            if (polled[p].revents == 0) continue;
            Worker& worker = *owners[p];
            const ssize_t n = read(worker.fd, chunk.data(), chunk.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                close(worker.fd);
                worker.fd = -1;
                continue;
            }
            worker.buffer.append(chunk.data(), static_cast<std::size_t>(n));
            take_records(worker);
        }
        emit_ready(results_, next_out_, sink_);
    }

    void take_records(Worker& worker) {
        WireKind kind{};
        std::uint64_t index = 0;
        PairResult result;
        bool malformed = false;
        while (decode_record(worker.buffer, kind, index, result, malformed)) {
            if (malformed || index >= pairs_.size()) continue;
            if (kind == WireKind::claimed) {
                worker.claimed = index;
                worker.claimed_at = now_s();
                continue;
            }
            result.reference = pairs_[index].reference;
            result.coded = pairs_[index].coded;
            results_[index] = std::move(result);
            worker.claimed = no_pair;
            result = PairResult{};
        }
    }

    // Reaps the workers that ended and ends those stopped too long or over the time limit.
    void watch_workers() {
        const double now = now_s();
        for (Worker& worker : workers_) {
            int status = 0;
            pid_t got = 0;
            while (!worker.ended && (got = waitpid(worker.pid, &status, WNOHANG | WUNTRACED | WCONTINUED)) == worker.pid) {
                if (WIFSTOPPED(status)) {
                    worker.stopped_at = now;
                    worker.stopped_ticks = 0;
                    worker.stop_signal = WSTOPSIG(status);
                } else if (WIFCONTINUED(status)) {
                    worker.stopped_at = -1.0;
                } else {
                    worker.ended = true;
                    worker.status = status;
                    // A worker killed by a signal it cannot catch leaves its temporary files.
                    if (WIFSIGNALED(status)) remove_temporaries_of(worker.pid);
                }
            }
            if (worker.ended || !worker.fault.empty()) continue;
            if (worker.stopped_at >= 0.0 && ++worker.stopped_ticks >= stop_grace_ticks &&
                now - worker.stopped_at >= stop_grace_s) {
                worker.fault = format_message(compare_msg::worker_stopped, signal_name(worker.stop_signal).c_str());
                kill(worker.pid, SIGKILL);
            } else if (options_.time_limit > 0.0 && worker.claimed != no_pair &&
                       now - worker.claimed_at > options_.time_limit) {
                worker.fault = format_message(compare_msg::time_limit, options_.time_limit);
                kill(worker.pid, SIGKILL);
            }
        }
    }

    // A worker that has ended and whose stream is read to its end gives up its pair, failed, and
    // is replaced while pairs remain.
    void retire_ended_workers() {
        std::size_t replacements = 0;
        for (std::size_t w = 0; w < workers_.size();) {
            Worker& worker = workers_[w];
            if (!worker.ended || worker.fd >= 0) {
                ++w;
                continue;
            }
            const bool finished = worker.fault.empty() && WIFEXITED(worker.status) && WEXITSTATUS(worker.status) == 0;
            if (worker.claimed != no_pair)
                results_[worker.claimed] = failed_pair(pairs_[worker.claimed], lost_pair_message(worker));
            if (worker.claimed != no_pair || !finished) ++replacements;
            workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(w));
        }
        emit_ready(results_, next_out_, sink_);
        for (; replacements > 0 && next_.load() < pairs_.size(); --replacements)
            if (!start_worker()) break;
    }

    // Removes the temporary files a worker left in the folders of the map files' names.
    void remove_temporaries_of(pid_t worker) const {
        const bool wanted[] = {options_.heatmaps, options_.composites};
        const std::string* prefixes[] = {&options_.heatmap_prefix, &options_.composite_prefix};
        for (int p = 0; p < 2; ++p) {
            if (!wanted[p]) continue;
            const std::size_t slash = prefixes[p]->rfind('/');
            files::remove_temporaries_of(worker, slash == std::string::npos ? std::string() : prefixes[p]->substr(0, slash + 1));
        }
    }

    const std::vector<PicturePair>& pairs_;
    const Options& options_;
    std::atomic<std::uint64_t>& next_;
    const ResultSink& sink_;
    std::vector<std::optional<PairResult>> results_;
    std::size_t next_out_ = 0;
    std::vector<Worker> workers_;
    pid_t parent_;
};

}  // namespace

void run_batch(const std::vector<PicturePair>& pairs, const Options& given, const ResultSink& sink) {
    // Standard input can be read by one process only: with it among the inputs, the pairs are
    // scored here (on every thread), and a time limit cannot be kept.
    const bool reads_standard_input = std::any_of(pairs.begin(), pairs.end(), [](const PicturePair& pair) {
        return files::names_standard_input(pair.reference) || files::names_standard_input(pair.coded);
    });
    // A time limit needs a process to end, so a limited batch always has workers.
    const bool limited = given.time_limit > 0.0 && !reads_standard_input;
    const std::size_t wanted = static_cast<std::size_t>(limited ? std::max(given.jobs, 1) : given.jobs);
    const std::size_t worker_count = reads_standard_input ? 1 : std::min<std::size_t>(wanted, pairs.size());
    const Options options = with_threads(given, worker_count);
    if (worker_count == 0 || (worker_count == 1 && !limited)) {
        score_in_process(pairs, options, sink);
        return;
    }
    // The counter of the next pair to claim, shared by every worker.
    void* shared = mmap(nullptr, sizeof(std::atomic<std::uint64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        print_note(format_message(compare_msg::fork_failed, std::strerror(errno)));
        score_in_process(pairs, options, sink);
        return;
    }
    auto* next = new (shared) std::atomic<std::uint64_t>(0);
    Batch(pairs, options, *next, sink).run(worker_count);
    next->~atomic();
    munmap(shared, sizeof(std::atomic<std::uint64_t>));
}
