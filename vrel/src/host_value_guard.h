// Guards that give host values and host memory back when they go out of scope, also when a
// host error unwinds through the code that made them.
#pragma once

#include "hv.h"

namespace vrel_detail {

// Owns one host value; `slot()` lets a host call store its output straight into the guard.
class HostValue {
public:
    HostValue() = default;
    explicit HostValue(hvArray value) : value_(value) {}
    ~HostValue() { reset(); }
    HostValue(const HostValue&) = delete;
    HostValue& operator=(const HostValue&) = delete;

    hvArray get() const { return value_; }   // the value, or null
    hvArray* slot() { return &value_; }      // output slot for hxCallQuillon
    void reset() {                           // destroys the value now
        if (value_ != nullptr) hvDestroyArray(value_);
        value_ = nullptr;
    }

private:
    hvArray value_ = nullptr;
};

// Owns one block of host memory from hvCalloc.
class HostBlock {
public:
    explicit HostBlock(void* block) : block_(block) {}
    ~HostBlock() { reset(); }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;

    void* get() const { return block_; }  // the block, or null
    void reset() {                        // frees the block now
        if (block_ != nullptr) hvFree(block_);
        block_ = nullptr;
    }

private:
    void* block_ = nullptr;
};

}  // namespace vrel_detail
