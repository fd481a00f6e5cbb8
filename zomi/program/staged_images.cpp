// Picture files staged under temporary names and renamed onto their names together.
#include "program/staged_images.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "messages.h"
#include "program/raw_image.h"

namespace {

// A staged file: where its bytes are now, and the name they are to have.
struct StagedImage {
    std::string temporary;
    std::string name;
};

constexpr const char temporary_lead[] = ".zomi-";   // temporary names are hidden entries
constexpr int temporary_letters = 10;                // random letters after the lead
constexpr int creation_attempts = 100;               // fresh names tried before giving up
constexpr mode_t created_mode = 0666;                // as a plain create: the umask decides

// The files staged and not yet published. Made on first use, before discard_at_exit is
// registered, so that the list outlives the exit handler that empties it.
std::vector<StagedImage>& staged() {
    static std::vector<StagedImage> list;
    return list;
}

void discard_at_exit() { discard_staged_images(); }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder part of `path` with its final '/', or "" for a name in the working folder.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Random bits for a temporary name; the clock and the process number stand in when the
// system has no random source to give.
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

// Creates a new file with a fresh name in `folder`, never following or reusing an entry that
// is there (O_EXCL); stores its name in `temporary`. Returns the descriptor, or -1.
int create_temporary(const std::string& folder, std::string& temporary) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t letter_count = sizeof letters - 1;
    for (int attempt = 0; attempt < creation_attempts; ++attempt) {
        std::uint64_t bits = random_bits();
        temporary = folder + temporary_lead;
        for (int k = 0; k < temporary_letters; ++k) {
            temporary += letters[bits % letter_count];
            bits /= letter_count;
        }
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, created_mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

void check_output_name(const char* path, const char* input) {
    struct stat entry {};
    if (lstat(path, &entry) != 0) return;  // nothing there; a name that cannot be reached fails when written
    struct stat input_file {};
    if (stat(input, &input_file) == 0) {
        struct stat target {};
        const bool link_to_input = S_ISLNK(entry.st_mode) && stat(path, &target) == 0 && same_file(target, input_file);
        if (same_file(entry, input_file) || link_to_input) fatal(msg::same_as_input, path, input);
    }
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) fatal(msg::not_regular_file, path);
}

void stage_image(Plane plane, int width, int height, const char* path) {
    static bool exit_handler_registered = false;
    std::vector<StagedImage>& list = staged();
    if (!exit_handler_registered) exit_handler_registered = std::atexit(discard_at_exit) == 0;

    StagedImage image{std::string(), path};
    const int fd = create_temporary(folder_of(image.name), image.temporary);
    if (fd < 0) fatal(msg::cant_open, path);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(image.temporary.c_str());
        fatal(msg::cant_open, path);
    }
    // Listed before the first byte is written, so that a fatal write error removes it.
    list.push_back(image);
    write_image_file(file, plane, width, height, path);
}

void publish_staged_images() {
    std::vector<StagedImage>& list = staged();
    // Nothing is renamed unless every name can still take its file.
    for (const StagedImage& image : list) {
        struct stat entry {};
        if (lstat(image.name.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode))
            fatal(msg::not_regular_file, image.name.c_str());
    }
    while (!list.empty()) {
        // A rename replaces the entry at the name, a symbolic link included, and never writes
        // into the file that was there.
        if (std::rename(list.front().temporary.c_str(), list.front().name.c_str()) != 0)
            fatal(msg::write_error, list.front().name.c_str());
        list.erase(list.begin());
    }
}

void discard_staged_images() {
    std::vector<StagedImage>& list = staged();
    for (const StagedImage& image : list) unlink(image.temporary.c_str());
    list.clear();
}
