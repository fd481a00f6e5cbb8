// The factor-map file names of a run, checked before any map is written.
#pragma once

// With output_prefix set: fatal when one of the five names "PREFIX.factor1" to "PREFIX.factor5"
// names the same file as the reference or the coded picture, or holds something other than a
// regular file or a symbolic link. Without a prefix it does nothing.
void check_factor_map_names(const char* reference_path, const char* coded_path);
