// Y4M: a header line "YUV4MPEG2" with space-separated fields (W width, H height, C colour space,
// XCOLORRANGE=FULL or =LIMITED, others ignored), then frames, each a line starting "FRAME" and
// the planes: Y (width x height), then the Cb and Cr planes of the colour space at its
// subsampling, and 444alpha's alpha plane, which is skipped. Samples are limited range unless the
// header says FULL, and are brought to full range: luma 16..235 and chroma 16..240 to 0..255.
#include "y4m.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "decoders.h"
#include "messages.h"

namespace {

constexpr std::size_t longest_line = 4096;  // of the header and of each frame header
constexpr std::size_t line_chunk = 256;     // bytes read at a time while looking for a line end
constexpr char frame_tag[] = "FRAME";
constexpr char range_tag[] = "XCOLORRANGE=";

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

// Limited-range luma: black at 16, white at 235.
constexpr int limited_black = 16;
constexpr int limited_span = 219;
constexpr int full_white = 255;
// Limited-range chroma: centred on 128, spanning 224 where full range spans 255.
constexpr int chroma_centre = 128;
constexpr int limited_chroma_span = 224;

// The expansion of every sample value, computed once.
std::array<std::uint8_t, 256> expansion_table() {
    std::array<std::uint8_t, 256> table{};
    for (int y = 0; y < 256; ++y) {
        const int above = std::clamp(y - limited_black, 0, limited_span);
        table[static_cast<std::size_t>(y)] =
            static_cast<std::uint8_t>((above * full_white + limited_span / 2) / limited_span);
    }
    return table;
}

// The chroma expansion of every sample value, computed once: halves (C = 16 and 240 only)
// rounded away from the centre, so that 16 and 240 reach 0 and 255.
std::array<std::uint8_t, 256> chroma_expansion_table() {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const int scaled = (c - chroma_centre) * full_white;
        const int magnitude = ((scaled < 0 ? -scaled : scaled) + limited_chroma_span / 2) / limited_chroma_span;
        const int value = chroma_centre + (scaled < 0 ? -magnitude : magnitude);
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::clamp(value, 0, full_white));
    }
    return table;
}

// The line starting at `at`, without its "\n"; false when no "\n" comes within the limit.
bool line_in(Bytes bytes, std::size_t at, std::string& line, std::size_t& next) {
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

std::string parse_y4m_header(const std::string& header, const std::string& name, const DecodeLimits& limits,
                             Y4mLayout& layout) {
    if (!header.empty() && header.back() == '\r')
        return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_crlf);
    long long width = -1, height = -1;
    std::string colour = "420jpeg";
    layout.limited_range = true;
    layout.range_tagged = false;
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
        if (field.rfind(range_tag, 0) == 0) {
            const std::string range = field.substr(std::strlen(range_tag));
            if (range != "FULL" && range != "LIMITED")
                return format_message(compare_msg::y4m_range, name.c_str(), range.c_str());
            layout.limited_range = range == "LIMITED";
            layout.range_tagged = true;
        }
    }
    if (width < 0) return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_bad_width);
    if (height < 0) return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_bad_height);
    const ColourSpace* space = nullptr;
    for (const ColourSpace& candidate : colour_spaces)
        if (colour == candidate.name) space = &candidate;
    if (space == nullptr) return format_message(compare_msg::y4m_colour, name.c_str(), colour.c_str());
    if (std::string error = check_declared_size(name, width, height, limits); !error.empty()) return error;

    const long long chroma_width = (width + (1LL << space->chroma_x_shift) - 1) >> space->chroma_x_shift;
    const long long chroma_height = (height + (1LL << space->chroma_y_shift) - 1) >> space->chroma_y_shift;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.luma_bytes = static_cast<std::size_t>(width * height);
    layout.frame_bytes = layout.luma_bytes + static_cast<std::size_t>(space->extra_planes * chroma_width * chroma_height);
    layout.colour = space->extra_planes >= 2;
    layout.chroma_width = layout.colour ? static_cast<int>(chroma_width) : 0;
    layout.chroma_height = layout.colour ? static_cast<int>(chroma_height) : 0;
    layout.chroma_bytes = static_cast<std::size_t>(layout.chroma_width) * static_cast<std::size_t>(layout.chroma_height);
    return {};
}

std::string check_y4m_frame_header(const std::string& line, const std::string& name, long long number) {
    if (line.compare(0, 5, frame_tag) != 0 || (line.size() > 5 && line[5] != ' '))
        return format_message(compare_msg::y4m_frame_header, name.c_str(), number);
    return {};
}

void expand_limited_range(std::uint8_t* luma, std::size_t count) {
    static const std::array<std::uint8_t, 256> table = expansion_table();
    for (std::size_t i = 0; i < count; ++i) luma[i] = table[luma[i]];
}

void expand_limited_chroma(std::uint8_t* chroma, std::size_t count) {
    static const std::array<std::uint8_t, 256> table = chroma_expansion_table();
    for (std::size_t i = 0; i < count; ++i) chroma[i] = table[chroma[i]];
}

const char* range_name(bool limited_range) { return limited_range ? "limited" : "full"; }

std::string decode_y4m(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    const DecodeLimits& limits = settings.limits;
    std::string header;
    std::size_t at = 0;
    if (!line_in(bytes, 0, header, at)) return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_no_end);
    Y4mLayout layout;
    if (std::string error = parse_y4m_header(header, name, limits, layout); !error.empty()) return error;

    out.width = layout.width;
    out.height = layout.height;
    out.frames.clear();
    out.sequence = true;
    out.luma_range = range_name(layout.limited_range);
    out.colour = layout.colour;
    // Every frame is checked before any is scored, so that a short last frame is an error and
    // not a partial result.
    while (at < bytes.size()) {
        // Frames are numbered from 1, as the results number them.
        const long long number = static_cast<long long>(out.frames.size()) + 1;
        std::string frame_header;
        std::size_t data = 0;
        if (!line_in(bytes, at, frame_header, data)) return format_message(compare_msg::y4m_frame_header, name.c_str(), number);
        if (std::string error = check_y4m_frame_header(frame_header, name, number); !error.empty()) return error;
        const std::size_t available = bytes.size() - data;
        if (available < layout.frame_bytes)
            return format_message(compare_msg::y4m_short_frame, name.c_str(), number, static_cast<long long>(available),
                                  static_cast<long long>(layout.frame_bytes));
        out.frames.push_back(bytes.data() + data);
        at = data + layout.frame_bytes;
    }
    if (out.frames.empty()) return format_message(compare_msg::y4m_no_frames, name.c_str());
    if (settings.chroma && layout.colour) {
        // Every frame's Cb and Cr, frame after frame, brought to full range like its luma.
        const std::size_t plane = layout.chroma_bytes;
        out.chroma_width = layout.chroma_width;
        out.chroma_height = layout.chroma_height;
        out.cb.resize(out.frames.size() * plane);
        out.cr.resize(out.frames.size() * plane);
        for (std::size_t f = 0; f < out.frames.size(); ++f) {
            std::memcpy(out.cb.data() + f * plane, out.frames[f] + layout.luma_bytes, plane);
            std::memcpy(out.cr.data() + f * plane, out.frames[f] + layout.luma_bytes + plane, plane);
        }
        if (layout.limited_range) {
            expand_limited_chroma(out.cb.data(), out.cb.size());
            expand_limited_chroma(out.cr.data(), out.cr.size());
        }
    }
    if (layout.limited_range) {
        // Expanded copies: the bytes themselves are only read.
        out.pixels.resize(out.frames.size() * layout.luma_bytes);
        for (std::size_t f = 0; f < out.frames.size(); ++f) {
            std::uint8_t* copy = out.pixels.data() + f * layout.luma_bytes;
            std::memcpy(copy, out.frames[f], layout.luma_bytes);
            expand_limited_range(copy, layout.luma_bytes);
            out.frames[f] = copy;
        }
    }
    return {};
}

// The streaming reader.

long long Y4mReader::take(std::uint8_t* out, std::size_t count) {
    const std::size_t buffered = std::min(count, buffer_.size() - used_);
    if (out != nullptr && buffered > 0) std::memcpy(out, buffer_.data() + used_, buffered);
    used_ += buffered;
    if (buffered == count) return static_cast<long long>(count);
    const long long rest = out != nullptr ? file_->read(out + buffered, count - buffered) : file_->skip(count - buffered);
    if (rest < 0) return -1;
    return static_cast<long long>(buffered) + rest;
}

Y4mReader::Line Y4mReader::read_line(std::string& line, std::string& error) {
    line.clear();
    for (;;) {
        const auto* start = buffer_.data() + used_;
        const std::size_t left = buffer_.size() - used_;
        const auto* end = left > 0 ? static_cast<const std::uint8_t*>(std::memchr(start, '\n', left)) : nullptr;
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : left;
        if (line.size() + length > longest_line) return Line::too_long;
        if (length > 0) line.append(reinterpret_cast<const char*>(start), length);
        if (end != nullptr) {
            used_ += length + 1;
            return Line::read;
        }
        buffer_.assign(line_chunk, 0);
        used_ = 0;
        const long long n = file_->read(buffer_.data(), line_chunk);
        if (n < 0) {
            error = format_message(compare_msg::cant_read, name_.c_str(), std::strerror(file_->errno_value()));
            buffer_.clear();
            return Line::fault;
        }
        buffer_.resize(static_cast<std::size_t>(n));
        if (n == 0) return line.empty() ? Line::end : Line::too_long;  // no end of line before the end
    }
}

std::string Y4mReader::begin(files::InputFile& file, const std::string& start, const std::string& name,
                             const DecodeLimits& limits) {
    file_ = &file;
    name_ = name;
    buffer_.assign(start.begin(), start.end());
    used_ = 0;
    frames_read_ = 0;
    std::string header, error;
    switch (read_line(header, error)) {
        case Line::read: break;
        case Line::fault: return error;
        case Line::end:
        case Line::too_long: return format_message(compare_msg::y4m_header, name.c_str(), compare_msg::y4m_no_end);
    }
    if (std::string fault = parse_y4m_header(header, name, limits, layout_); !fault.empty()) return fault;
    first_frame_offset_ = file.offset() - static_cast<long long>(buffer_.size() - used_);
    return {};
}

bool Y4mReader::frame(std::uint8_t* luma, Y4mChroma* chroma, std::string& error) {
    const long long number = frames_read_ + 1;
    std::string line;
    switch (read_line(line, error)) {
        case Line::read: break;
        case Line::fault: return false;
        case Line::too_long: error = format_message(compare_msg::y4m_frame_header, name_.c_str(), number); return false;
        case Line::end:
            // The end of the input between frames: the last frame, unless there was none.
            if (frames_read_ == 0) error = format_message(compare_msg::y4m_no_frames, name_.c_str());
            return false;
    }
    if (error = check_y4m_frame_header(line, name_, number); !error.empty()) return false;
    // The frame's pieces in order: luma, then Cb and Cr when they are kept, then the rest skipped.
    const bool keep_chroma = luma != nullptr && chroma != nullptr && layout_.colour;
    std::uint8_t* pieces[] = {luma, keep_chroma ? (*chroma)[0].data() : nullptr,
                              keep_chroma ? (*chroma)[1].data() : nullptr, nullptr};
    const std::size_t chroma_bytes = keep_chroma ? layout_.chroma_bytes : 0;
    const std::size_t sizes[] = {layout_.luma_bytes, chroma_bytes, chroma_bytes,
                                 layout_.frame_bytes - layout_.luma_bytes - 2 * chroma_bytes};
    long long available = 0;
    for (std::size_t p = 0; p < 4; ++p) {
        const long long got = take(pieces[p], sizes[p]);
        if (got < 0) {
            error = format_message(compare_msg::cant_read, name_.c_str(), std::strerror(file_->errno_value()));
            return false;
        }
        available += got;
        if (got < static_cast<long long>(sizes[p])) break;
    }
    if (available < static_cast<long long>(layout_.frame_bytes)) {
        error = format_message(compare_msg::y4m_short_frame, name_.c_str(), number, available,
                               static_cast<long long>(layout_.frame_bytes));
        return false;
    }
    if (luma != nullptr && layout_.limited_range) expand_limited_range(luma, layout_.luma_bytes);
    if (keep_chroma && layout_.limited_range)
        for (std::vector<std::uint8_t>& plane : *chroma) expand_limited_chroma(plane.data(), plane.size());
    ++frames_read_;
    return true;
}

bool Y4mReader::next(std::vector<std::uint8_t>& luma, std::string& error) { return next(luma, nullptr, error); }

bool Y4mReader::next(std::vector<std::uint8_t>& luma, Y4mChroma* chroma, std::string& error) {
    error.clear();
    luma.resize(layout_.luma_bytes);
    if (chroma != nullptr)
        for (std::vector<std::uint8_t>& plane : *chroma) plane.resize(layout_.colour ? layout_.chroma_bytes : 0);
    return frame(luma.data(), chroma, error);
}

std::string Y4mReader::check_all_frames(long long& count) {
    std::string error;
    while (frame(nullptr, nullptr, error)) {
    }
    if (!error.empty()) return error;
    count = frames_read_;
    if (!file_->seek(first_frame_offset_))
        return format_message(compare_msg::cant_read, name_.c_str(), std::strerror(file_->errno_value()));
    buffer_.clear();
    used_ = 0;
    frames_read_ = 0;
    return {};
}
