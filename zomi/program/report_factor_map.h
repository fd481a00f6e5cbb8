// Diagnostics of a factor map: its range on standard error and its picture in a file.
#pragma once

#include "factors/map_range.h"
#include "planes/plane.h"

// With debug_level above 1 prints "NAME: [min,max]"; with output_prefix set writes the stretched
// map to a temporary file that publish_staged_images() renames to "PREFIX.NAME", fatal if that
// name does not fit in the file-name buffer. Only reads the map.
void report_factor_map(const char* name, Plane map, int width, int height);
