// Writing zomi-compare's picture and report files, through the heatmap writer's file path.
#include "save_output.h"

#include "output/heatmap.h"

std::string save_output(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return write_heatmap_bytes(path, bytes);
}
