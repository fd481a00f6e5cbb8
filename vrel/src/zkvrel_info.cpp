// Library information: the version line of the loaded library, or the line that says why
// there is none, handed to the host as a new host string.
#include <cstdio>

#include "host_value_guard.h"
#include "version_line.h"
#include "vrel_names.h"
#include "zkvrel.h"

using namespace vrel_detail;

bool ZkVrel::getLibraryInfo(hvArray* info) {
    versionEntry = reinterpret_cast<VersionEntry>(getMethodPointer(version_symbol));

    HostBlock block(hvCalloc(line_capacity, 1));
    // Should the host have no memory to give, the line is made in a buffer of our own instead.
    char own_line[line_capacity] = {};
    char* line = block.get() != nullptr ? static_cast<char*>(block.get()) : own_line;

    const IppLibraryVersion* record = versionEntry != nullptr ? versionEntry() : nullptr;
    bool described = record != nullptr;
    if (described)
        format_version_line(line, line_capacity, *record);
    else if (vrelEnabled)
        std::snprintf(line, line_capacity, "Library %s could not be loaded.", libraryFileName);
    else
        std::snprintf(line, line_capacity, "Library %s was disabled.", libraryFileName);

    if (info != nullptr) *info = hvCreateString(line);
    block.reset();
    return described;
}
