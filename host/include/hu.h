// Host utility library (libhu): loading and unloading dynamic libraries, finding their symbols.
#pragma once

#include <cstdint>

struct huLibrary;
typedef huLibrary* huLibraryHandle;  // opaque handle of a loaded library

extern "C" {

// Loads the library at `path`; a bare file name (no '/') is looked up in the host's library folder.
// Sets *status to 0 on success and to a non-zero code on failure (then the handle is null).
huLibraryHandle huLoadLibrary(const char* path, std::int32_t* status);
// Address of the exported symbol `name` of `library`, or null (also for a null library).
void* huFindSymbolInLibrary(huLibraryHandle library, const char* name);
// Releases one load of `library`; null is ignored.
void huUnloadLibrary(huLibraryHandle library);

}
