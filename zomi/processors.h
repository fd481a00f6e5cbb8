// The processors this process may run on, which the engine's default thread count and
// zomi-compare's default job and thread counts are made of.
#pragma once

#include <sched.h>
#include <unistd.h>

// The processors this process may run on (its affinity mask), at least 1.
inline int available_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
