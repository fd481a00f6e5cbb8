// Y4M video read frame by frame from a file or a stream, so that memory stays flat however long
// the video: the header's layout and colour range, and a reader that yields one frame's luma
// (brought to full range) at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "decoded.h"
#include "files/input_file.h"

// What a Y4M header declares.
struct Y4mLayout {
    int width = 0;
    int height = 0;
    std::size_t luma_bytes = 0;   // width x height
    std::size_t frame_bytes = 0;  // every plane of one frame
    bool limited_range = true;    // luma in 16..235, expanded to 0..255 before scoring
    bool range_tagged = false;    // the range came from an XCOLORRANGE tag, not the default
    bool colour = false;          // Cb and Cr planes follow the luma (every colour space but mono)
    int chroma_width = 0;         // of each of those planes, at their own subsampling
    int chroma_height = 0;
    std::size_t chroma_bytes = 0; // chroma_width x chroma_height
};

// A frame's Cb and Cr planes, each chroma_width x chroma_height.
using Y4mChroma = std::array<std::vector<std::uint8_t>, 2>;

// Reads the header line (without its "\n") of `name`; empty on success, else the message.
std::string parse_y4m_header(const std::string& line, const std::string& name, const DecodeLimits& limits,
                             Y4mLayout& layout);

// Checks frame `number`'s header line (without its "\n"); empty on success, else the message.
std::string check_y4m_frame_header(const std::string& line, const std::string& name, long long number);

// Brings `count` limited-range luma samples to full range in place: (Y - 16) x 255 / 219,
// rounded to nearest, clipped to 0..255.
void expand_limited_range(std::uint8_t* luma, std::size_t count);

// Brings `count` limited-range Cb or Cr samples to full range in place: 128 + (C - 128) x 255 /
// 224, rounded to nearest with halves away from 128, clipped to 0..255.
void expand_limited_chroma(std::uint8_t* chroma, std::size_t count);

// The range of a side in words, as text and JSON state it ("limited" or "full").
const char* range_name(bool limited_range);

// The frames of an opened Y4M input, one at a time.
class Y4mReader {
public:
    // Reads the header from `file`, whose first bytes `start` were read already.
    std::string begin(files::InputFile& file, const std::string& start, const std::string& name,
                      const DecodeLimits& limits);
    const Y4mLayout& layout() const { return layout_; }

    // For a regular file: checks every frame header and length without reading the pixels, and
    // counts the frames; the reader then starts again at frame 1. Empty on success.
    std::string check_all_frames(long long& count);

    // The next frame's luma (full range) into `luma`; false at the end of the input or on a
    // fault, whose message is then in `error`.
    bool next(std::vector<std::uint8_t>& luma, std::string& error);
    // As next(), and with `chroma` (not null) of a colour video its Cb and Cr planes (full range);
    // `chroma`'s planes are left empty for a mono video.
    bool next(std::vector<std::uint8_t>& luma, Y4mChroma* chroma, std::string& error);
    long long frames_read() const { return frames_read_; }

private:
    enum class Line { read, end, too_long, fault };  // end: nothing left; too_long: no line end in reach
    Line read_line(std::string& line, std::string& error);  // fault: `error` holds the message
    long long take(std::uint8_t* out, std::size_t count);   // buffered bytes first, then the file
    long long drop(std::size_t count);
    // One frame; luma null: skipped; chroma null: its colour planes skipped.
    bool frame(std::uint8_t* luma, Y4mChroma* chroma, std::string& error);

    files::InputFile* file_ = nullptr;
    std::string name_;
    Y4mLayout layout_;
    std::vector<std::uint8_t> buffer_;  // read past the last line, not yet used
    std::size_t used_ = 0;
    long long frames_read_ = 0;
    long long first_frame_offset_ = 0;
};
