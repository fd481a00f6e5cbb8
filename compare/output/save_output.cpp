// Writing zomi-compare's picture and report files as outputs checked against the run's inputs.
#include "save_output.h"

#include "output/output_names.h"

std::string stage_output(files::OutputSet& set, const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::size_t file = 0;
    files::OutputStatus status = set.create(path, file);
    if (status.ok()) status = set.write(file, bytes.data(), bytes.size());
    if (status.ok()) status = set.finish(file);
    return output_message(status);
}

std::string publish_outputs(files::OutputSet& set) { return output_message(set.publish()); }

std::string save_output(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    files::OutputSet set(&run_inputs());
    const std::string error = stage_output(set, path, bytes);
    return error.empty() ? publish_outputs(set) : error;
}
