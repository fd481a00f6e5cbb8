// Host memory: zero-filled blocks from hvCalloc, released with hvFree, counted for the tests.
#include <cstdlib>
#include <limits>
#include <set>

#include "host_control.h"
#include "hv.h"

namespace {

struct MemoryState {
    std::set<void*> live;
    std::size_t calloc_calls = 0;
    std::size_t invalid_frees = 0;
    bool fail_next = false;
};

MemoryState& memory() {
    static MemoryState s;
    return s;
}

}  // namespace

namespace host_control {

void fail_next_calloc() { memory().fail_next = true; }
std::size_t calloc_calls() { return memory().calloc_calls; }
std::size_t live_blocks() { return memory().live.size(); }
std::size_t invalid_frees() { return memory().invalid_frees; }

void reset_memory() {
    memory().calloc_calls = 0;
    memory().invalid_frees = 0;
    memory().fail_next = false;
}

}  // namespace host_control

extern "C" {

void* hvCalloc(std::size_t count, std::size_t size) {
    ++memory().calloc_calls;
    if (memory().fail_next) {
        memory().fail_next = false;
        return nullptr;
    }
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    void* block = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (block != nullptr) memory().live.insert(block);
    return block;
}

void hvFree(void* block) {
    if (block == nullptr) return;
    if (memory().live.erase(block) == 0) {
        ++memory().invalid_frees;  // not a live host block: counted, never freed
        return;
    }
    std::free(block);
}

}
