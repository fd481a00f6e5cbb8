// A C++ program on the static libzomi for the tests: makes a SIDE x SIDE pair, then (with
// "limit") caps its address space a little above what it uses, and scores the pair with
// zomi_score and with an engine of two threads, printing each status. An exception that the
// library lets through, or a broken unwinder in the archive, ends it without those lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "zomi.h"

namespace {

// The process's address-space size in bytes, from /proc/self/statm (in pages).
long long address_space_bytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * 4096;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: static_memory_probe SIDE limit|nolimit\n");
        return 2;
    }
    const int side = std::atoi(argv[1]);
    std::vector<std::uint8_t> reference(static_cast<std::size_t>(side) * side), coded(reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) {
        reference[i] = static_cast<std::uint8_t>(i * 7 % 251);
        coded[i] = static_cast<std::uint8_t>(reference[i] ^ (i % 13 == 0 ? 8 : 0));
    }
    zomi_engine* engine = zomi_engine_create(2);
    if (engine == nullptr) {
        std::printf("no engine\n");
        return 1;
    }
    if (std::strcmp(argv[2], "limit") == 0) {
        // Room for a few small blocks, not for a plane of doubles (8 side^2 bytes).
        const long long room = 8LL * side * side / 2;
        const rlimit limit{static_cast<rlim_t>(address_space_bytes() + room), static_cast<rlim_t>(address_space_bytes() + room)};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }
    const zomi_picture r{reference.data(), side, side, 0};
    const zomi_picture c{coded.data(), side, side, 0};
    zomi_result result;
    const zomi_status one_shot = zomi_score(&r, &c, nullptr, &result);
    std::printf("zomi_score: %d %s\n", one_shot, zomi_status_message(one_shot));
    zomi_engine_result engine_result = zomi_engine_default_result();
    const zomi_status held = zomi_engine_score(engine, &r, &c, nullptr, &engine_result);
    std::printf("zomi_engine_score: %d %s\n", held, zomi_status_message(held));
    zomi_engine_release(engine);
    return 0;
}
