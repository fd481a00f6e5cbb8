// Entry points of the stand-in performance library "libippzkonax.dll", as a caller sees them.
// Besides the library's own entry points, the stand-in exports a few that let tests read back
// and change what it recorded; they are looked up by name like any other.
#pragma once

#include "ippzk_types.h"

// Status codes that the stand-in knows a text for; every other code has no text (null).
enum : IppStatus {
    ippStsNoErr = 0,
    ippStsSizeErr = -6,     // "Wrong value of data size."
    ippStsNullPtrErr = -8,  // "Null pointer error."
    ippStsSaturated = 33,   // "Work buffer is 100%full." (a percent sign followed by a letter)
};

extern "C" {
typedef const char* (*ippGetStatusString_fn)(IppStatus status);             // text for a status code, or null
typedef IppStatus (*ippSetNumThreads_fn)(int count);                         // records the thread count
typedef IppStatus (*ippGetNumThreads_fn)(int* count);                        // reads back the thread count
typedef const IppLibraryVersion* (*ippiGetLibVersion_fn)(void);              // the version record
typedef IppStatus (*ippsAdd_32f_fn)(const float* a, const float* b, float* sum, int length);  // sum = a + b
typedef int (*zkStubSetNumThreadsCalls_fn)(void);                            // how often ippSetNumThreads ran
typedef void (*zkStubSetLibVersion_fn)(const IppLibraryVersion* record);    // copies a record in, null texts kept null (null record: default)
}
