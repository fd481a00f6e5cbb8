// Test fixture for the loader: a fresh host with a temporary root that holds the stand-in
// library at ROOT/bin/win64/libippzkonax.dll, and checks that nothing is left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host_control.h"
#include "host_error.h"
#include "ippzk_stub.h"
#include "support/temp_dir.h"
#include "zkvrel.h"

enum class LibraryBuild { full, without_version };

// Copies the chosen build of the stand-in library to ROOT/bin/win64/libippzkonax.dll; a copy
// (not a link) gives every root its own instance of the library with fresh recorded state.
std::string lay_out_library(const std::string& root, LibraryBuild build = LibraryBuild::full);

// The library's path under `root` as the images client builds it.
std::string library_path_under(const std::string& root);

class VrelTest : public ::testing::Test {
protected:
    void SetUp() override;     // host reset, switch absent, preference true, root laid out
    void TearDown() override;  // no host value, block or library may be left over

    // Looks `name` up through `object` and casts it to the entry point type `Entry`.
    template <typename Entry>
    static Entry entry(ZkVrel& object, const char* name) {
        return reinterpret_cast<Entry>(object.getMethodPointer(name));
    }
    // The thread count the library recorded, read back through `object`.
    static int recorded_threads(ZkVrel& object);
    // How often the library's ippSetNumThreads ran, read back through `object`.
    static int thread_calls(ZkVrel& object);
    // The text of a host string, which the test then destroys.
    static std::string take_text(hvArray value);

    TempDir root_dir;
    std::string root;
};
