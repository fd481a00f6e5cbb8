// The factor-map file names of a run, checked against the inputs before any map is written.
#include "program/factor_map_names.h"

#include <string>

#include "program/staged_images.h"
#include "program/settings.h"
#include "score.h"

namespace {

constexpr int factor_count = 5;

}  // namespace

void check_factor_map_names(const char* reference_path, const char* coded_path) {
    if (output_prefix == nullptr) return;
    for (int number = 1; number <= factor_count; ++number) {
        // The name report_factor_map gives the map ("%s.%s" with the prefix and "factorN").
        const std::string name = std::string(output_prefix) + "." + factor_names[number];
        check_output_name(name.c_str(), reference_path);
        check_output_name(name.c_str(), coded_path);
    }
}
