// The host stand-in's file layout for the loader's fuzz cases: two host roots, each holding a
// build of the stand-in performance library at ROOT/bin/win64/libippzkonax.dll.
#pragma once

#include <string>

struct VrelRoots {
    std::string full;        // root whose library has every entry point
    std::string noversion;   // root whose library lacks "ippiGetLibVersion"
    std::string full_folder;       // full/bin/win64, where a bare file name can be found
    std::string noversion_folder;  // noversion/bin/win64
};

// Lays the roots out once per process, under a fresh temporary folder removed at exit.
const VrelRoots& vrel_roots();

// Gives every instance of the library that is still mapped (the sanitizer build keeps unloaded
// libraries mapped) its default version record again, so that each case starts alike.
void reset_library_records();
