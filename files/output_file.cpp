// Output files staged under temporary names and renamed together, with the process-wide list of
// temporaries that the exit and signal handlers remove.
#include "output_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

constexpr const char temporary_lead[] = ".zomi-";  // temporary names are hidden entries
constexpr int temporary_letters = 10;               // random letters after the lead
constexpr int creation_attempts = 100;              // fresh names tried before giving up
constexpr mode_t created_mode = 0666;               // as a plain create: the umask decides
constexpr std::size_t buffer_bytes = 1 << 16;       // bytes gathered before a write(2)
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

// A temporary file of this process (a forked child inherits the list but not the files).
struct Temporary {
    pid_t owner;
    std::string name;
};

// Every temporary not yet renamed or removed. Changed only with the cleanup signals blocked, so
// that a handler never sees it half changed. Never destroyed, so that the exit handler and the
// destructors of sets that outlive it (a set in a static variable) may still use it.
std::vector<Temporary>& temporaries() {
    static std::vector<Temporary>* const list = new std::vector<Temporary>;
    return *list;
}

// The lock of the list for threads that write files at once (frames scored in parallel). A
// spin lock on a lock-free flag, so that the signal handler may take it too: a cleanup signal
// can land on any thread, and the handler must wait while another thread lists a file it has
// just created. A thread holding it has the cleanup signals blocked, so the handler never runs
// on the thread that holds it.
class ListLock {
public:
    void lock() {
        while (held_.test_and_set(std::memory_order_acquire)) sched_yield();
    }
    void unlock() { held_.clear(std::memory_order_release); }

private:
    std::atomic_flag held_ = ATOMIC_FLAG_INIT;
};

ListLock& list_lock() {
    static ListLock* const lock = new ListLock;
    return *lock;
}

// Blocks the cleanup signals in this thread and holds the list's lock for its lifetime.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int s : cleanup_signals) sigaddset(&held, s);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
        list_lock().lock();
    }
    ~SignalsHeld() {
        list_lock().unlock();
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

void forget(const std::string& name) {
    const SignalsHeld held;
    std::vector<Temporary>& list = temporaries();
    const pid_t self = getpid();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Temporary& t) { return t.owner == self && t.name == name; }),
               list.end());
}

// Removes this process's temporaries; async-signal-safe (unlink and reads of a stable list).
void unlink_own_temporaries() {
    const pid_t self = getpid();
    for (const Temporary& t : temporaries())
        if (t.owner == self) unlink(t.name.c_str());
}

void on_cleanup_signal(int signal_number) {
    const int saved_errno = errno;
    // Taken and never given back: a thread creating a temporary lists it first, and none creates
    // another before the process ends by the signal below.
    list_lock().lock();
    unlink_own_temporaries();
    // Ends the process by the same signal, as it would have without this handler.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal_number, &plain, nullptr);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, signal_number);
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    raise(signal_number);
    errno = saved_errno;
}

void at_exit() { remove_all_temporaries(); }

// The folder part of `path` with its final '/', or "" for a name in the working folder.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Random bits for a temporary name; the clock and the process number stand in when the system
// has no random source to give.
std::uint64_t random_bits() {
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    static std::uint64_t counter = 0;
    bits = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
           (static_cast<std::uint64_t>(getpid()) << 20) ^ ++counter;
    return bits * 0x9E3779B97F4A7C15ull;
}

// The start of every temporary name of process `process`: ".zomi-PID-".
std::string process_lead(pid_t process) {
    char number[24];
    std::snprintf(number, sizeof number, "%ld-", static_cast<long>(process));
    return temporary_lead + std::string(number);
}

// A fresh hidden name in `folder`, ".zomi-PID-" and random letters; nothing is created.
std::string fresh_name(const std::string& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t letter_count = sizeof letters - 1;
    std::uint64_t bits = random_bits();
    std::string name = folder + process_lead(getpid());
    for (int k = 0; k < temporary_letters; ++k) {
        name += letters[bits % letter_count];
        bits /= letter_count;
    }
    return name;
}

// Creates a new file with a fresh name in `folder`, never following or reusing an entry that is
// there (O_EXCL); the name is listed for removal before the call returns. Returns the descriptor,
// or -1 with errno set.
int create_temporary(const std::string& folder, std::string& temporary) {
    for (int attempt = 0; attempt < creation_attempts; ++attempt) {
        temporary = fresh_name(folder);
        int fd = -1;
        {
            // Listed in the same breath as created, so that no signal finds it unlisted.
            const SignalsHeld held;
            fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, created_mode);
            if (fd >= 0) temporaries().push_back({getpid(), temporary});
        }
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A hard link to what is at `name`, under a fresh hidden name beside it, listed as a temporary;
// empty when there is nothing at the name or the folder allows no link.
std::string keep_previous(const std::string& name) {
    struct stat entry {};
    if (lstat(name.c_str(), &entry) != 0) return {};
    for (int attempt = 0; attempt < creation_attempts; ++attempt) {
        const std::string kept = fresh_name(folder_of(name));
        const SignalsHeld held;
        if (link(name.c_str(), kept.c_str()) == 0) {
            temporaries().push_back({getpid(), kept});
            return kept;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

OutputStatus fault(OutputFault kind, const std::string& path, int error_number) {
    OutputStatus status;
    status.fault = kind;
    status.path = path;
    status.error_number = error_number;
    return status;
}

}  // namespace

void prepare_output_signals() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    temporaries();  // made here, so that a signal handler never makes it
    std::atexit(at_exit);
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int s : cleanup_signals) {
        struct sigaction current {};
        if (sigaction(s, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = on_cleanup_signal;
        sigemptyset(&cleanup.sa_mask);
        for (const int other : cleanup_signals) sigaddset(&cleanup.sa_mask, other);
        sigaction(s, &cleanup, nullptr);
    }
}

void remove_all_temporaries() {
    const SignalsHeld held;
    unlink_own_temporaries();
    const pid_t self = getpid();
    std::vector<Temporary>& list = temporaries();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Temporary& t) { return t.owner == self; }),
               list.end());
}

void remove_temporaries_of(pid_t process, const std::string& folder) {
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) return;
    const std::string lead = process_lead(process);
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = readdir(listing))
        if (std::string_view(entry->d_name).substr(0, lead.size()) == lead) unlink((prefix + entry->d_name).c_str());
    closedir(listing);
}

void InputSet::add(const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) return;
    inputs_.emplace(FileId{file.st_dev, file.st_ino}, path);
}

const std::string* InputSet::find(const std::string& path) const {
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0) return nullptr;
    auto known = inputs_.find(FileId{entry.st_dev, entry.st_ino});
    struct stat target {};
    if (known == inputs_.end() && S_ISLNK(entry.st_mode) && stat(path.c_str(), &target) == 0)
        known = inputs_.find(FileId{target.st_dev, target.st_ino});
    return known == inputs_.end() ? nullptr : &known->second;
}

OutputStatus check_output_name(const std::string& path, const InputSet& inputs) {
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0) return {};  // nothing there; a name that cannot be reached fails when created
    if (const std::string* input = inputs.find(path)) {
        OutputStatus status = fault(OutputFault::same_as_input, path, 0);
        status.input = *input;
        return status;
    }
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) return fault(OutputFault::not_regular, path, 0);
    // A link is replaced, never written through; one that leads to a FIFO, a device or a folder
    // (/dev/stdout on a pipe) names no file to replace and is refused as that.
    struct stat target {};
    if (S_ISLNK(entry.st_mode) && stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return fault(OutputFault::not_regular, path, 0);
    return {};
}

OutputSet::~OutputSet() { discard(); }

OutputStatus OutputSet::create(const std::string& path, std::size_t& file) {
    prepare_output_signals();
    static const InputSet no_inputs;
    OutputStatus status = check_output_name(path, inputs_ != nullptr ? *inputs_ : no_inputs);
    if (!status.ok()) return status;
    Output output;
    output.name = path;
    output.fd = create_temporary(folder_of(path), output.temporary);
    if (output.fd < 0) return fault(OutputFault::cannot_create, path, errno);
    file = outputs_.size();
    outputs_.push_back(std::move(output));
    return {};
}

bool OutputSet::flush(Output& output) {
    std::size_t done = 0;
    while (done < output.pending.size() && output.error_number == 0) {
        const ssize_t n = ::write(output.fd, output.pending.data() + done, output.pending.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A short write is followed by the call that reports why (a full disk, a size limit).
        if (n < 0) output.error_number = errno;
        else if (n == 0) output.error_number = ENOSPC;
        else done += static_cast<std::size_t>(n);
    }
    output.pending.clear();
    return output.error_number == 0;
}

OutputStatus OutputSet::write(std::size_t file, const void* bytes, std::size_t size) {
    Output& output = outputs_[file];
    if (output.fd < 0 && output.error_number == 0) output.error_number = EBADF;  // written after finish()
    if (output.error_number != 0) return fault(OutputFault::write_failed, output.name, output.error_number);
    output.pending.append(static_cast<const char*>(bytes), size);
    if (output.pending.size() >= buffer_bytes && !flush(output))
        return fault(OutputFault::write_failed, output.name, output.error_number);
    return {};
}

OutputStatus OutputSet::finish(std::size_t file) {
    Output& output = outputs_[file];
    if (output.fd >= 0) {
        flush(output);
        // A failed close is a failed write: some file systems report the fault only there.
        if (close(output.fd) != 0 && output.error_number == 0) output.error_number = errno;
        output.fd = -1;
    }
    if (output.error_number != 0) return fault(OutputFault::write_failed, output.name, output.error_number);
    return {};
}

OutputStatus OutputSet::publish() {
    static const InputSet no_inputs;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        Output& output = outputs_[i];
        finish(i);
        if (output.error_number != 0) {
            const OutputStatus status = fault(OutputFault::write_failed, output.name, output.error_number);
            discard();
            return status;
        }
    }
    // Nothing is renamed unless every name can still take its file.
    for (const Output& output : outputs_) {
        const OutputStatus status = check_output_name(output.name, inputs_ != nullptr ? *inputs_ : no_inputs);
        if (!status.ok()) {
            discard();
            return status;
        }
    }
    // A rename replaces the entry at the name, a symbolic link included, and never writes into the
    // file that was there. What each name held is kept under a hard link until all are renamed.
    std::vector<std::string> previous(outputs_.size());
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        if (outputs_.size() > 1) previous[i] = keep_previous(outputs_[i].name);
        if (std::rename(outputs_[i].temporary.c_str(), outputs_[i].name.c_str()) == 0) {
            forget(outputs_[i].temporary);
            continue;
        }
        const OutputStatus status = fault(OutputFault::write_failed, outputs_[i].name, errno);
        for (std::size_t j = i; j-- > 0;) {
            if (!previous[j].empty()) {
                if (std::rename(previous[j].c_str(), outputs_[j].name.c_str()) == 0) forget(previous[j]);
            } else {
                unlink(outputs_[j].name.c_str());
            }
        }
        for (const std::string& kept : previous)
            if (!kept.empty()) {
                unlink(kept.c_str());
                forget(kept);
            }
        for (std::size_t j = 0; j < i; ++j) outputs_[j].temporary.clear();
        discard();
        return status;
    }
    for (const std::string& kept : previous)
        if (!kept.empty()) {
            unlink(kept.c_str());
            forget(kept);
        }
    outputs_.clear();
    return {};
}

void OutputSet::discard() {
    for (Output& output : outputs_) {
        if (output.fd >= 0) close(output.fd);
        if (!output.temporary.empty()) {
            unlink(output.temporary.c_str());
            forget(output.temporary);
        }
    }
    outputs_.clear();
}

}  // namespace files
