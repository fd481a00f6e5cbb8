// The one-line description of a loaded library's version record.
#pragma once

#include <cstddef>

#include "ippzk_types.h"

namespace vrel_detail {

constexpr std::size_t line_capacity = 1024;  // bytes of the line block, terminator included

// Writes "name version major.minor.majorBuild.build cpu date" into `line` (of `capacity` bytes);
// a line that would not fit keeps its first capacity - 1 characters.
void format_version_line(char* line, std::size_t capacity, const IppLibraryVersion& record);

}  // namespace vrel_detail
