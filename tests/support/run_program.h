// Runs a built program as a child process and captures what it did.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/exit_status.h"

struct ProgramResult {
    std::string out;   // everything written to standard output
    std::string err;   // everything written to standard error
    int status = 0;    // exit status 0..255, or 128 + signal number if killed by a signal
};

struct RunOptions {
    std::string working_dir;                 // empty: the test's own working directory
    std::vector<std::string> environment;    // extra NAME=VALUE entries
    std::string stdout_path;                 // non-empty: send standard output to this file instead
    std::vector<std::string> shell_prefix;   // e.g. {"ulimit -v 100000"}: run through /bin/sh with these first
    int time_limit_ms = 0;                   // > 0: a program still running after this long is killed (SIGKILL)
    long long file_size_limit = -1;          // >= 0: the child's RLIMIT_FSIZE, in bytes (`ulimit -f` without a shell)
    bool unprivileged = false;               // run as the user "nobody" (when started as root), so that file
                                             // permissions bind it
    std::function<void(pid_t)> while_running;  // called on a thread of its own with the child's id, as it runs
};

// Runs `program` with `args` (argv[0] is the program path), waits for it and returns its streams and status.
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options = {});

// Single-quotes `word` for /bin/sh.
std::string shell_quote(const std::string& word);

// Runs `command` with /bin/sh -e in `working_dir` (empty: the test's own) and returns its streams and status.
ProgramResult run_shell(const std::string& command, const std::string& working_dir = {});
