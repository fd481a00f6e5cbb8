// The published types of the performance library that callers of its entry points need.
#pragma once

#include <cstdint>

typedef std::int32_t IppStatus;  // 0 for success; any other value, of either sign, is a fault or a warning

// The version record whose address "ippiGetLibVersion" returns; it belongs to the library.
struct IppLibraryVersion {
    int major;            // major version number
    int minor;            // minor version number
    int majorBuild;       // major build number
    int build;            // build number
    char targetCpu[4];    // target-processor code, not terminated when all four characters are used
    const char* Name;     // library name
    const char* Version;  // version text
    const char* BuildDate;  // build date text
};
