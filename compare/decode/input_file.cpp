// Opening an input for scoring: the kind of file checked before anything blocks, a still picture
// read whole and decoded, a Y4M video handed to its frame reader.
#include "input_file.h"

#include <unistd.h>

#include <cstring>

#include "decoders.h"
#include "messages.h"

namespace {

constexpr char y4m_signature[] = "YUV4MPEG2 ";
constexpr std::size_t y4m_signature_length = sizeof y4m_signature - 1;

// The most bytes a still picture's file may hold: well above any file that decodes to a picture
// within the pixel limit, so that an endless stream is refused and not held in memory.
long long largest_still_file(const DecodeLimits& limits) { return 4 * limits.max_pixels + (1LL << 20); }
constexpr long long largest_whole_video = 1LL << 40;

}  // namespace

std::string input_fault_message(files::InputFault fault, const std::string& name, int errno_value, long long limit) {
    switch (fault) {
        case files::InputFault::none: return {};
        case files::InputFault::cant_open: return format_message(compare_msg::cant_open, name.c_str(), std::strerror(errno_value));
        case files::InputFault::is_directory: return format_message(compare_msg::is_directory, name.c_str());
        case files::InputFault::not_regular: return format_message(compare_msg::not_regular, name.c_str());
        case files::InputFault::cant_read: return format_message(compare_msg::cant_read, name.c_str(), std::strerror(errno_value));
        case files::InputFault::too_long: return format_message(compare_msg::input_too_long, name.c_str(), limit);
    }
    return {};
}

std::string InputFile::load(const std::string& path, const ReadSettings& settings) {
    return open_and_read(path, settings, false);
}

std::string InputFile::load_whole(const std::string& path, const ReadSettings& settings) {
    return open_and_read(path, settings, true);
}

std::string InputFile::open_and_read(const std::string& path, const ReadSettings& settings, bool video_whole) {
    decoded_ = Decoded{};
    video_.reset();
    bytes_.clear();
    const bool standard_input = files::names_standard_input(path);
    name_ = standard_input ? std::string(compare_msg::standard_input) : path;
    const files::InputFault opened =
        standard_input ? file_.adopt(STDIN_FILENO) : file_.open(path, files::Accept::regular_only);
    if (opened != files::InputFault::none) return input_fault_message(opened, name_, file_.errno_value(), 0);

    // A Y4M video is read frame by frame; anything else whole.
    std::string start(y4m_signature_length, '\0');
    const long long got = settings.raw_width > 0 ? 0 : file_.read(start.data(), start.size());
    if (got < 0) return input_fault_message(files::InputFault::cant_read, name_, file_.errno_value(), 0);
    start.resize(static_cast<std::size_t>(got));
    if (start == y4m_signature && !video_whole) {
        video_ = std::make_unique<Y4mReader>();
        std::string error = video_->begin(file_, start, name_, settings.limits);
        if (!error.empty()) video_.reset();
        return error;
    }
    // A whole video is as long as it is; anything else is held to what a picture can need.
    const long long limit = start == y4m_signature ? largest_whole_video : largest_still_file(settings.limits);
    const files::InputFault fault = file_.read_rest(bytes_, static_cast<std::size_t>(limit));
    file_.close();
    if (fault != files::InputFault::none) return input_fault_message(fault, name_, file_.errno_value(), limit);
    bytes_.insert(bytes_.begin(), start.begin(), start.end());
    std::string error = decode_input(Bytes(bytes_.data(), bytes_.size()), name_, settings, decoded_);
    if (!error.empty()) decoded_ = Decoded{};
    return error;
}
