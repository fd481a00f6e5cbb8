// The refusal of output names that lead to an input or hold something other than a file.
#include "output/output_names.h"

#include <dirent.h>

#include <cstring>
#include <regex>

#include "messages.h"

namespace {

files::InputSet& inputs() {
    static files::InputSet set;
    return set;
}

// Whether `rest`, what follows the prefix in an entry's name, is that of a picture file the run
// may write: ".pairN" (only with several pairs), ".frameN" (video), then ".factorK.png" for a
// heatmap or ".png" for a composite.
bool map_file_suffix(const std::string& rest, bool several_pairs, bool heatmap) {
    static const std::regex patterns[2][2] = {
        {std::regex(R"((\.frame[0-9]+)?\.png)"), std::regex(R"((\.frame[0-9]+)?\.factor[1-5]\.png)")},
        {std::regex(R"((\.pair[0-9]+)?(\.frame[0-9]+)?\.png)"),
         std::regex(R"((\.pair[0-9]+)?(\.frame[0-9]+)?\.factor[1-5]\.png)")},
    };
    return std::regex_match(rest, patterns[several_pairs ? 1 : 0][heatmap ? 1 : 0]);
}

// Empty when no entry of the prefix's folder that bears the name of a picture file of the run
// leads to an input or holds a FIFO, device or folder; else the message naming the first. A
// folder that cannot be read holds nothing the run could replace (its files fail when created).
std::string check_map_files(const std::string& prefix, std::size_t pair_count, bool heatmap) {
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : prefix.substr(0, slash + 1);
    const std::string lead = prefix.substr(folder.size());
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) return {};
    std::string message;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, lead.size(), lead) != 0 || !map_file_suffix(name.substr(lead.size()), pair_count > 1, heatmap))
            continue;
        const files::OutputStatus status = files::check_output_name(folder + name, inputs());
        if (!status.ok()) {
            message = output_message(status);
            break;
        }
    }
    closedir(listing);
    return message;
}

}  // namespace

void set_run_inputs(const std::vector<PicturePair>& pairs) {
    for (const PicturePair& pair : pairs) {
        inputs().add(pair.reference);
        inputs().add(pair.coded);
    }
}

const files::InputSet& run_inputs() { return inputs(); }

std::string check_run_outputs(const Options& options, std::size_t pair_count) {
    for (const std::string* path : {&options.output_path, &options.report_path}) {
        if (path->empty() || (path == &options.output_path && *path == "-")) continue;
        const files::OutputStatus status = files::check_output_name(*path, inputs());
        if (!status.ok()) return output_message(status);
    }
    if (options.heatmaps)
        if (std::string message = check_map_files(options.heatmap_prefix, pair_count, true); !message.empty()) return message;
    if (options.composites)
        if (std::string message = check_map_files(options.composite_prefix, pair_count, false); !message.empty())
            return message;
    return {};
}

std::string output_message(const files::OutputStatus& status) {
    switch (status.fault) {
        case files::OutputFault::none: return {};
        case files::OutputFault::same_as_input:
            return format_message(compare_msg::output_is_input, status.path.c_str(), status.input.c_str());
        case files::OutputFault::not_regular: return format_message(compare_msg::not_regular, status.path.c_str());
        case files::OutputFault::cannot_create:
        case files::OutputFault::write_failed: break;
    }
    return format_message(compare_msg::map_write, status.path.c_str(), std::strerror(status.error_number));
}
