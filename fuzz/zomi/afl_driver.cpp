// AFL++ driver of the zomi program: reads one input (the file named by the only argument, or
// standard input), prepares the run's files in a folder of its own and runs the program's own
// main, unchanged, on the decoded command line in a child process, which records its coverage
// in the same shared map. The driver then judges the run from outside (check_zomi_outcome) and
// aborts, which AFL++ saves as a crash, when the run is unsound: a signal or sanitizer report, a
// wrong status, a malformed verdict, an incomplete map set, a written input, a map name changed
// by a failed run, a file left behind, or a run that does not end.
//
// The driver runs as a constructor, before the program's main would run on the driver's own
// command line, and never returns from there; it starts AFL++'s fork server itself.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "zomi_input.h"
#include "zomi_outcome.h"

int main(int argc, char** argv);  // the program's main (zomi/program/main.cpp)

namespace {

// A run that takes longer is a hang: the largest pictures a run can have (255 x 255, or the
// prime 251 x 251) take under a second in the sanitizer build. Below AFL++'s own -t.
constexpr int default_run_limit_ms = 5000;

std::string run_folder;

void remove_run_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(run_folder, ignored);
}

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "zomi_afl finding: %s\n", what.c_str());
    std::abort();
}

std::vector<char> read_input(int argc, char** argv) {
    if (argc > 1) {
        std::ifstream file(argv[1], std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(file), {});
    }
    return std::vector<char>(std::istreambuf_iterator<char>(std::cin.rdbuf()), {});
}

long long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Runs the program's main in a child with its standard streams on pipes and the run's file-size
// limit (0: none); collects the streams and the status.
ZomiOutcome run_child(std::vector<std::string> arguments, std::size_t file_size_limit, int limit_ms) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) finding("no pipe");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) finding("no fork");
    if (child == 0) {
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        if (file_size_limit > 0) {
            const rlimit limit{file_size_limit, file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
        }
        arguments.insert(arguments.begin(), "zomi");
        std::vector<char*> argv_run;
        for (std::string& a : arguments) argv_run.push_back(a.data());
        argv_run.push_back(nullptr);
        std::exit(main(static_cast<int>(arguments.size()), argv_run.data()));
    }
    close(out_pipe[1]);
    close(err_pipe[1]);

    ZomiOutcome outcome;
    pollfd streams[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* texts[2] = {&outcome.out, &outcome.err};
    const long long deadline = now_ms() + limit_ms;
    int open_streams = 2;
    while (open_streams > 0) {
        const long long left = deadline - now_ms();
        if (left <= 0 || poll(streams, 2, static_cast<int>(left)) == 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            finding("the run did not end within " + std::to_string(limit_ms) + " ms");
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(streams[i].fd);
                streams[i].fd = -1;
                --open_streams;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

}  // namespace

__attribute__((constructor)) void run_program_on_fuzz_input(int argc, char** argv) {
#ifdef __AFL_HAVE_MANUAL_CONTROL
    // The fork server starts here, so that every run begins after the process is set up.
    __AFL_INIT();
#endif
    const std::vector<char> input = read_input(argc, argv);
    const ZomiRun run = decode_zomi_run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());

    const char* base = std::getenv("ZOMI_FUZZ_FOLDER");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zomi-run-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::_Exit(2);
    }
    run_folder = std::filesystem::absolute(pattern).string();
    if (!lay_out_zomi_run(run, run_folder) || chdir(run_folder.c_str()) != 0) {
        std::perror(run_folder.c_str());
        remove_run_folder();
        std::_Exit(2);
    }
    const char* limit = std::getenv("ZOMI_FUZZ_RUN_LIMIT_MS");
    const int limit_ms = limit != nullptr && std::atoi(limit) > 0 ? std::atoi(limit) : default_run_limit_ms;

    const ZomiFolder before = snapshot_zomi_folder(run_folder);
    const ZomiOutcome outcome = run_child(run.arguments, run.file_size_limit, limit_ms);
    const std::string verdict = check_zomi_outcome(run, outcome, run_folder, before);
    remove_run_folder();
    if (!verdict.empty()) finding(verdict);
    std::_Exit(0);
}
