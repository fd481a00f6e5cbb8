// The factor-map files of a run as one set of outputs: staged under temporary names, renamed onto
// their names together, through the project's output module.
#include "program/staged_images.h"

#include <string>

#include "files/output_file.h"
#include "messages.h"

namespace {

// The maps staged and not yet published.
files::OutputSet& staged() {
    static files::OutputSet set;
    return set;
}

// Ends the run with the message of a failed output call.
[[noreturn]] void fail(const files::OutputStatus& status, const char* input) {
    switch (status.fault) {
        case files::OutputFault::same_as_input: fatal(msg::same_as_input, status.path.c_str(), input);
        case files::OutputFault::not_regular: fatal(msg::not_regular_file, status.path.c_str());
        case files::OutputFault::cannot_create: fatal(msg::cant_open, status.path.c_str());
        case files::OutputFault::write_failed:
        case files::OutputFault::none: break;
    }
    fatal(msg::write_error, status.path.c_str());
}

}  // namespace

void check_output_name(const char* path, const char* input) {
    files::InputSet inputs;
    inputs.add(input);
    const files::OutputStatus status = files::check_output_name(path, inputs);
    if (!status.ok()) fail(status, input);
}

void stage_image(Plane plane, int width, int height, const char* path) {
    files::OutputSet& set = staged();
    std::size_t file = 0;
    files::OutputStatus status = set.create(path, file);
    if (!status.ok()) fail(status, "");
    const std::size_t row_bytes = static_cast<std::size_t>(width);
    for (int i = 0; i < height && status.ok(); ++i) status = set.write(file, byte_row(plane, i), row_bytes);
    if (!status.ok()) fail(status, "");
}

void publish_staged_images() {
    const files::OutputStatus status = staged().publish();
    if (!status.ok()) fail(status, "");
}

void discard_staged_images() { staged().discard(); }
