#include "version_line.h"

#include <cstdio>
#include <cstring>

namespace vrel_detail {

namespace {

constexpr std::size_t cpu_code_length = sizeof(IppLibraryVersion::targetCpu);

// A text field of the record, read as empty when the library left it null.
const char* text_field(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void format_version_line(char* line, std::size_t capacity, const IppLibraryVersion& record) {
    // The processor code fills its four characters without a terminator when all are used.
    char cpu_code[cpu_code_length + 1] = {};
    std::memcpy(cpu_code, record.targetCpu, cpu_code_length);

    std::snprintf(line, capacity, "%-8s %-15s %d.%d.%d.%-3d %-4s %s", text_field(record.Name),
                  text_field(record.Version), record.major, record.minor, record.majorBuild, record.build, cpu_code,
                  text_field(record.BuildDate));
}

}  // namespace vrel_detail
