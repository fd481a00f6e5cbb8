#include "run_batch.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "files/input_file.h"
#include "messages.h"
#include "result_wire.h"
#include "score_pair.h"

namespace {

constexpr std::size_t read_chunk = 1 << 16;
constexpr std::uint64_t no_pair = ~std::uint64_t{0};

void score_in_process(const std::vector<PicturePair>& pairs, const Options& options, const ResultSink& sink) {
    ReferenceCache cache;
    for (std::size_t i = 0; i < pairs.size(); ++i) sink(score_pair(pairs[i], i, pairs.size(), options, cache, true));
}

// The options with --threads resolved: by default the usable processors shared among the workers.
Options with_threads(const Options& given, std::size_t workers) {
    Options options = given;
    if (options.threads == 0) {
        const std::size_t share = static_cast<std::size_t>(usable_processors()) / (workers > 0 ? workers : 1);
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
    int fd = -1;
    std::string buffer;
    std::uint64_t claimed = no_pair;  // the pair it is scoring
};

// Hands the results that are complete, in order, to the sink.
void emit_ready(std::vector<std::optional<PairResult>>& results, std::size_t& next_out, const ResultSink& sink) {
    while (next_out < results.size() && results[next_out].has_value()) {
        sink(*results[next_out]);
        results[next_out].reset();
        ++next_out;
    }
}

}  // namespace

void run_batch(const std::vector<PicturePair>& pairs, const Options& given, const ResultSink& sink) {
    // Standard input can be read by one process only: with it among the inputs, the pairs are
    // scored here (on every thread).
    const bool reads_standard_input = std::any_of(pairs.begin(), pairs.end(), [](const PicturePair& pair) {
        return files::names_standard_input(pair.reference) || files::names_standard_input(pair.coded);
    });
    const std::size_t worker_count =
        reads_standard_input ? 1 : std::min<std::size_t>(static_cast<std::size_t>(given.jobs), pairs.size());
    const Options options = with_threads(given, worker_count);
    if (worker_count <= 1) {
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

    std::fflush(nullptr);
    std::vector<Worker> workers;
    for (std::size_t w = 0; w < worker_count; ++w) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            print_note(format_message(compare_msg::fork_failed, std::strerror(errno)));
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            for (const Worker& other : workers) close(other.fd);
            work(pairs, options, *next, ends[1]);
        }
        close(ends[1]);
        if (pid < 0) {
            print_note(format_message(compare_msg::fork_failed, std::strerror(errno)));
            close(ends[0]);
            break;
        }
        workers.push_back({pid, ends[0], {}, no_pair});
    }

    std::vector<std::optional<PairResult>> results(pairs.size());
    std::size_t next_out = 0;
    std::vector<char> chunk(read_chunk);
    std::size_t open_workers = workers.size();
    while (open_workers > 0) {
        std::vector<pollfd> polled;
        std::vector<Worker*> owners;
        for (Worker& worker : workers) {
            if (worker.fd < 0) continue;
            polled.push_back({worker.fd, POLLIN, 0});
            owners.push_back(&worker);
        }
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t p = 0; p < polled.size(); ++p) {
            if (polled[p].revents == 0) continue;
            Worker& worker = *owners[p];
            const ssize_t n = read(worker.fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                worker.buffer.append(chunk.data(), static_cast<std::size_t>(n));
                WireKind kind{};
                std::uint64_t index = 0;
                PairResult result;
                bool malformed = false;
                while (decode_record(worker.buffer, kind, index, result, malformed)) {
                    if (malformed || index >= pairs.size()) continue;
                    if (kind == WireKind::claimed) {
                        worker.claimed = index;
                        continue;
                    }
                    result.reference = pairs[index].reference;
                    result.coded = pairs[index].coded;
                    results[index] = std::move(result);
                    worker.claimed = no_pair;
                    result = PairResult{};
                }
                emit_ready(results, next_out, sink);
                continue;
            }
            // End of the worker's stream: it has finished, or it died scoring its claimed pair.
            close(worker.fd);
            worker.fd = -1;
            --open_workers;
            int status = 0;
            while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (worker.claimed != no_pair) {
                PairResult lost;
                lost.reference = pairs[worker.claimed].reference;
                lost.coded = pairs[worker.claimed].coded;
                lost.error = format_message(compare_msg::worker_lost);
                results[worker.claimed] = std::move(lost);
                worker.claimed = no_pair;
            }
            emit_ready(results, next_out, sink);
        }
    }
    // Pairs that no worker took (every worker gone early) are scored here.
    ReferenceCache cache;
    for (std::size_t i = next_out; i < pairs.size(); ++i) {
        if (!results[i].has_value() && i >= next->load()) results[i] = score_pair(pairs[i], i, pairs.size(), options, cache);
        if (!results[i].has_value()) {
            PairResult lost;
            lost.reference = pairs[i].reference;
            lost.coded = pairs[i].coded;
            lost.error = format_message(compare_msg::worker_lost);
            results[i] = std::move(lost);
        }
    }
    emit_ready(results, next_out, sink);
    next->~atomic();
    munmap(shared, sizeof(std::atomic<std::uint64_t>));
}
