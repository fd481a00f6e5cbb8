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

// Whether `rest`, what follows the prefix in an entry's name, is that of a heatmap the run may
// write: ".pairN" (only with several pairs), ".frameN" (video), then ".factorK.png".
bool heatmap_suffix(const std::string& rest, bool several_pairs) {
    static const std::regex with_pair(R"((\.pair[0-9]+)?(\.frame[0-9]+)?\.factor[1-5]\.png)");
    static const std::regex without_pair(R"((\.frame[0-9]+)?\.factor[1-5]\.png)");
    return std::regex_match(rest, several_pairs ? with_pair : without_pair);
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
    if (!options.output_path.empty() && options.output_path != "-") {
        const files::OutputStatus status = files::check_output_name(options.output_path, inputs());
        if (!status.ok()) return output_message(status);
    }
    if (!options.heatmaps) return {};
    // Every entry of the prefix's folder that bears a heatmap's name; a folder that cannot be
    // read holds nothing the run could replace (its files fail when created).
    const std::size_t slash = options.heatmap_prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : options.heatmap_prefix.substr(0, slash + 1);
    const std::string lead = options.heatmap_prefix.substr(folder.size());
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) return {};
    std::string message;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, lead.size(), lead) != 0 || !heatmap_suffix(name.substr(lead.size()), pair_count > 1)) continue;
        const files::OutputStatus status = files::check_output_name(folder + name, inputs());
        if (!status.ok()) {
            message = output_message(status);
            break;
        }
    }
    closedir(listing);
    return message;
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
