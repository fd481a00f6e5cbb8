// An input opened for scoring: a still picture read whole (never mapped) and decoded, or a Y4M
// video whose frames are read one at a time. A path of "-" is standard input, read as a stream;
// FIFOs and devices named by a path are refused without blocking.
#pragma once

#include <memory>
#include <string>

#include "decoded.h"
#include "files/input_file.h"
#include "y4m.h"

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;  // the frame reader holds the open file
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path`: a still picture is read and decoded, a Y4M video's header read. Empty on
    // success, else the message naming it.
    std::string load(const std::string& path, const ReadSettings& settings);
    // As load(), but a Y4M video is read whole too, every frame in decoded() (for callers that
    // want all frames at once; memory grows with the video).
    std::string load_whole(const std::string& path, const ReadSettings& settings);

    // The name in messages: the path, or "standard input" for "-".
    const std::string& name() const { return name_; }
    bool is_video() const { return video_ != nullptr; }
    bool is_stream() const { return file_.is_stream(); }
    int width() const { return is_video() ? video_->layout().width : decoded_.width; }
    int height() const { return is_video() ? video_->layout().height : decoded_.height; }

    // A still picture (or a Y4M read whole from memory elsewhere): its frames.
    const Decoded& decoded() const { return decoded_; }
    std::vector<std::string>& notes() { return decoded_.notes; }
    // A video: the reader of its frames.
    Y4mReader& video() { return *video_; }

private:
    std::string open_and_read(const std::string& path, const ReadSettings& settings, bool video_whole);

    std::string name_;
    files::InputFile file_;
    std::unique_ptr<Y4mReader> video_;
    Decoded decoded_;
    std::vector<std::uint8_t> bytes_;  // a still picture's bytes; raw frames point into them
};

// The message for an input fault of the file `name`.
std::string input_fault_message(files::InputFault fault, const std::string& name, int errno_value,
                                long long limit);
