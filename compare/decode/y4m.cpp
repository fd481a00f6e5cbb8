// Y4M: a header line "YUV4MPEG2" with space-separated fields (W width, H height, C colour space,
// others ignored), then frames, each a line starting "FRAME" and the planes: Y (width x height),
// then the chroma and alpha planes of the colour space, which are skipped.
#include <cstring>

#include "decoders.h"
#include "messages.h"

namespace {

constexpr std::size_t longest_line = 4096;  // of the header and of each frame header
constexpr char frame_tag[] = "FRAME";

struct ColourSpace {
    const char* name;
    int extra_planes;     // planes after Y
    int chroma_x_shift;   // horizontal subsampling of those planes, as a power of two
    int chroma_y_shift;
};

// Every 8-bit colour space; the chroma planes of 444alpha include its alpha plane.
constexpr ColourSpace colour_spaces[] = {
    {"420jpeg", 2, 1, 1}, {"420paldv", 2, 1, 1}, {"420mpeg2", 2, 1, 1}, {"420", 2, 1, 1},
    {"422", 2, 1, 0},     {"411", 2, 2, 0},      {"444", 2, 0, 0},      {"444alpha", 3, 0, 0},
    {"mono", 0, 0, 0},
};

// The line starting at `at`, without its "\n"; false when no "\n" comes within the limit.
bool read_line(Bytes bytes, std::size_t at, std::string& line, std::size_t& next) {
    for (std::size_t i = at; i < bytes.size() && i - at <= longest_line; ++i) {
        if (bytes[i] == '\n') {
            line.assign(reinterpret_cast<const char*>(bytes.data()) + at, i - at);
            next = i + 1;
            return true;
        }
    }
    return false;
}

// A positive decimal number making up the whole of `text`.
bool parse_side(const std::string& text, long long& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::string decode_y4m(Bytes bytes, const std::string& name, const DecodeLimits& limits, Decoded& out) {
    std::string header;
    std::size_t at = 0;
    if (!read_line(bytes, 0, header, at)) return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_no_end);
    long long width = -1, height = -1;
    std::string colour = "420jpeg";
    std::size_t field_start = header.find(' ');
    while (field_start != std::string::npos) {
        const std::size_t field_end = header.find(' ', field_start + 1);
        const std::string field = header.substr(field_start + 1, field_end == std::string::npos
                                                                     ? std::string::npos
                                                                     : field_end - field_start - 1);
        field_start = field_end;
        if (field.empty()) return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_bad_field);
        const std::string value = field.substr(1);
        if (field[0] == 'W' && !parse_side(value, width))
            return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_bad_width);
        if (field[0] == 'H' && !parse_side(value, height))
            return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_bad_height);
        if (field[0] == 'C') colour = value;
    }
    if (width < 0) return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_bad_width);
    if (height < 0) return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_bad_height);
    const ColourSpace* space = nullptr;
    for (const ColourSpace& candidate : colour_spaces)
        if (colour == candidate.name) space = &candidate;
    if (space == nullptr) return format_message(compare_msg::y4m_colour, name.c_str(), colour.c_str());
    if (std::string error = check_declared_size(name, width, height, limits); !error.empty()) return error;

    const std::size_t luma_bytes = static_cast<std::size_t>(width * height);
    const long long chroma_width = (width + (1LL << space->chroma_x_shift) - 1) >> space->chroma_x_shift;
    const long long chroma_height = (height + (1LL << space->chroma_y_shift) - 1) >> space->chroma_y_shift;
    const std::size_t frame_bytes = luma_bytes + static_cast<std::size_t>(space->extra_planes * chroma_width * chroma_height);

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.frames.clear();
    out.sequence = true;
    // Every frame is checked before any is scored, so that a short last frame is an error and
    // not a partial result.
    while (at < bytes.size()) {
        // Frames are numbered from 1, as the results number them.
        const long long number = static_cast<long long>(out.frames.size()) + 1;
        std::string frame_header;
        std::size_t data = 0;
        if (!read_line(bytes, at, frame_header, data) || frame_header.compare(0, 5, frame_tag) != 0 ||
            (frame_header.size() > 5 && frame_header[5] != ' '))
            return format_message(compare_msg::y4m_frame_header, name.c_str(), number);
        const std::size_t available = bytes.size() - data;
        if (available < frame_bytes)
            return format_message(compare_msg::y4m_short_frame, name.c_str(), number, static_cast<long long>(available),
                                  static_cast<long long>(frame_bytes));
        out.frames.push_back(bytes.data() + data);
        at = data + frame_bytes;
    }
    if (out.frames.empty()) return format_message(compare_msg::y4m_no_frames, name.c_str());
    return {};
}
