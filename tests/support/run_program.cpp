/*
 * Starts a child process with its output streams on pipes, collects what it writes and turns its
 * end into one status number. run_shell is a thin layer over run_program, which builds the
 * argument list, forks, sets up the child according to the options and executes the program. The
 * parent then empties both pipes through drain and only afterwards reaps the child. Set-up errors
 * in the parent throw, while those in the child can only show as exit status 126 or 127.
 */
#include "support/run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <thread>
#include <stdexcept>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// putenv in the child changes this list, and execve hands it to the program.
extern char** environ;

namespace {

// Uses the monotonic clock, so setting the system time does not move a deadline. Nanoseconds are
// cut to whole milliseconds: 2 s and 345678901 ns give 2345.
long long monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads both pipes until both are closed, so that neither child stream can fill up and block.
// With a time limit, kills the child once it has run that long; its pipes then close.
void drain(int out_fd, int err_fd, std::string& out, std::string& err, pid_t child, int time_limit_ms) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open_count = 2;
    char buffer[65536];
    const long long deadline = monotonic_ms() + time_limit_ms;
    bool killed = false;
    while (open_count > 0) {
        // -1 lets poll wait without limit: the case when there is no time limit, and again after
        // the kill, when only the closing of the pipes is awaited.
        int wait_ms = -1;
        if (time_limit_ms > 0 && !killed) {
            const long long left = deadline - monotonic_ms();
            if (left <= 0) {
                kill(child, SIGKILL);
                killed = true;
            } else {
                // What is left never exceeds time_limit_ms, so it fits an int.
                wait_ms = static_cast<int>(left);
            }
        }
        const int ready = poll(fds, 2, wait_ms);
        if (ready < 0) {
            // The next pass works out the wait from the fixed deadline again, so signals do not
            // stretch the time limit.
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        // The wait ran out; the next pass finds no time left and kills the child.
        if (ready == 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed write end may be reported as POLLHUP without POLLIN, and it takes a read
            // returning 0 to notice the end and close the pipe.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips entries with a negative descriptor, so the other stream can go on
                // alone.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

}  // namespace

// A single quote cannot be escaped inside single quotes, so it closes the quotes, adds an escaped
// quote and opens them again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

ProgramResult run_shell(const std::string& command, const std::string& working_dir) {
    RunOptions options;
    options.working_dir = working_dir;
    // The command stays one argument and needs no quoting here; the shell itself parses it.
    return run_program("/bin/sh", {"-e", "-c", command}, options);
}

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options) {
    std::vector<std::string> words;
    if (options.shell_prefix.empty()) {
        words.push_back(program);
        words.insert(words.end(), args.begin(), args.end());
    } else {
        // The prefix lines go in unquoted for the shell to interpret, the program and its
        // arguments quoted. With the prefix ulimit -v 100000, the program /bin/x and the argument
        // a b, the script is: ulimit -v 100000; exec '/bin/x' 'a b'.
        std::string script;
        for (const auto& line : options.shell_prefix) {
            script += line;
            script += "; ";
        }
        // exec replaces the shell, so the child's id is that of the program itself for the time
        // limit's kill and for while_running.
        script += "exec ";
        script += shell_quote(program);
        for (const auto& a : args) {
            script += ' ';
            script += shell_quote(a);
        }
        words = {"/bin/sh", "-c", script};
    }

    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    // Looked up before the fork: the child calls only what is safe between fork and exec.
    uid_t user = 0;
    gid_t group = 0;
    if (options.unprivileged && geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) throw std::runtime_error("no user nobody to run as");
        user = nobody->pw_uid;
        group = nobody->pw_gid;
    }

    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        if (!options.stdout_path.empty()) {
            // Opened before the change of folder and of user: a relative path counts from the
            // caller's folder, and the file is opened with the caller's rights.
            int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) _exit(126);
            dup2(fd, 1);
            close(fd);
        } else {
            dup2(out_pipe[1], 1);
        }
        dup2(err_pipe[1], 2);
        // The program must not inherit these spare ends. When standard output goes to a file, this
        // also closes the child's last write end of that pipe, and result.out stays empty.
        close(out_pipe[0]); close(out_pipe[1]);
        close(err_pipe[0]); close(err_pipe[1]);
        int null_in = open("/dev/null", O_RDONLY);
        if (null_in >= 0) { dup2(null_in, 0); close(null_in); }
        if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) _exit(126);
        // putenv keeps the pointer it is given, hence the copy. Only the child's environment
        // changes.
        for (const auto& entry : options.environment) putenv(strdup(entry.c_str()));
        if (options.file_size_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        // The user id goes last, since without root rights the groups could no longer be changed.
        // user is still 0 when no switch was asked for or the caller is not root.
        if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0)) _exit(126);
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execve(argv[0], argv.data(), environ);
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    // While the parent held a write end open, drain would never see the end of that stream.
    close(out_pipe[1]);
    close(err_pipe[1]);

    ProgramResult result;
    std::thread watcher;
    if (options.while_running) watcher = std::thread(options.while_running, child);
    drain(out_pipe[0], err_pipe[0], result.out, result.err, child, options.time_limit_ms);
    // Joined before waitpid: until it is reaped the child's id cannot be reused, so the callback
    // cannot signal an unrelated process.
    if (watcher.joinable()) watcher.join();
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    // A child killed at the time limit gives 128 + 9 = 137.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return result;
}
