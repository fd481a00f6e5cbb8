/*
 * Turns one fuzz input into a single run of the picture decoder or the pair-list parser, and
 * returns a text naming the first broken property, or an empty one. The leading byte picks the
 * path and the read settings; the bytes after the header go to one of two checkers. A refused
 * input passes as long as its error message is well formed, while an accepted one has its result
 * compared with the settings or, for a list, written out and parsed again.
 */
#include "compare_case.h"

#include <vector>

#include "batch/pair_list.h"
#include "decode/decoders.h"

namespace {

// mode_count is the divisor that maps a byte to a mode, so it stays last and the modes stay
// contiguous from 0. Changing it remaps saved inputs.
enum Mode : std::uint8_t { picture_file = 0, raw_file = 1, pair_list = 2, mode_count = 3 };

const std::string input_name = "fuzz-input";
constexpr int largest_raw_side = 64;

// Smaller than the command's limits, so that a declared size the decoders accept stays quick to
// decode; the check against the limits is the same code.
DecodeLimits fuzz_limits() {
    DecodeLimits limits;
    limits.max_side = 1024;
    // 262144 pixels, so the area can bind before the sides do: 1024 x 256 just fits, 1024 x 257
    // does not.
    limits.max_pixels = 1 << 18;
    return limits;
}

// Searching backwards from position 0 tests the prefix alone. An empty message fails too, as the
// name is not empty.
std::string check_message(const std::string& message, const std::string& name) {
    if (message.rfind(name, 0) != 0) return "the message does not start with the input's name: " + message;
    if (message.find('\n') != std::string::npos) return "the message is more than one line: " + message;
    return {};
}

std::string check_picture(Bytes bytes, const ReadSettings& settings) {
    Decoded decoded;
    const std::string error = decode_input(bytes, input_name, settings, decoded);
    if (!error.empty()) return check_message(error, input_name);
    // The product is taken in long long so that it cannot wrap, and this test comes before the
    // plane size is computed from the same sides.
    if (decoded.width < 1 || decoded.height < 1 || decoded.width > settings.limits.max_side ||
        decoded.height > settings.limits.max_side ||
        static_cast<long long>(decoded.width) * decoded.height > settings.limits.max_pixels)
        return "a decoded size outside the limits: " + std::to_string(decoded.width) + " x " + std::to_string(decoded.height);
    if (decoded.frames.empty()) return "a decoded input without frames";
    if (!decoded.sequence && decoded.frames.size() != 1) return "a still picture with several frames";
    if (settings.raw_width > 0 && (decoded.width != settings.raw_width || decoded.height != settings.raw_height))
        return "raw input of another size than --size";
    // Every byte of every frame is read; the sanitizers catch a plane that is not all there.
    const std::size_t plane = static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height);
    // Unsigned, so the sum may wrap harmlessly; its value is never compared.
    unsigned checksum = 0;
    for (const std::uint8_t* frame : decoded.frames)
        for (std::size_t i = 0; i < plane; ++i) checksum += frame[i];
    // An owned buffer may hold all frames or just one plane: for three 4 x 2 frames, 24 or 8 bytes
    // pass.
    if (!decoded.pixels.empty() && decoded.pixels.size() != plane * decoded.frames.size() && decoded.pixels.size() != plane)
        return "an owned pixel buffer of the wrong size";
    // One filled chroma plane is enough to require both at full size. Absent planes are a failure
    // only for a still colour picture, so a sequence may leave them out.
    if (!decoded.cb.empty() || !decoded.cr.empty()) {
        if (!settings.chroma || !decoded.colour) return "chroma planes nobody asked for, or of a grey picture";
        if (decoded.cb.size() != plane || decoded.cr.size() != plane) return "chroma planes of the wrong size";
        for (std::size_t i = 0; i < plane; ++i) checksum += decoded.cb[i] + decoded.cr[i];
    } else if (settings.chroma && decoded.colour && !decoded.sequence) {
        return "a colour picture without the chroma planes asked for";
    }
    for (const std::string& note : decoded.notes)
        if (std::string failure = check_message(note, input_name); !failure.empty()) return failure;
    volatile unsigned kept = checksum;  // keeps the reads
    (void)kept;
    return {};
}

std::string check_pair_list(Bytes bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<PicturePair> pairs;
    const std::string error = parse_pair_list(text, input_name, pairs);
    if (!error.empty()) return check_message(error, input_name);
    if (pairs.empty()) return "a list accepted without pairs";
    std::string written;
    for (const PicturePair& pair : pairs) {
        if (pair.reference.empty() || pair.coded.empty()) return "a pair with an empty path";
        // A tab or line break inside a path would shift the fields of the list written below.
        for (const std::string* path : {&pair.reference, &pair.coded})
            if (path->find_first_of("\t\n") != std::string::npos || path->find('\0') != std::string::npos)
                return "a path holding a tab, a line break or a zero byte";
        if (pair.coded.back() == '\r') return "a path ending in the carriage return of a CRLF line";
        written += pair.reference + "\t" + pair.coded + "\n";
    }
    std::vector<PicturePair> again;
    // Equal counts are established here, which keeps again[i] in range in the loop that follows.
    if (!parse_pair_list(written, input_name, again).empty() || again.size() != pairs.size())
        return "the pairs written back as a list do not read back";
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (again[i].reference != pairs[i].reference || again[i].coded != pairs[i].coded)
            return "pair " + std::to_string(i) + " reads back differently";
    return {};
}

}  // namespace

std::string run_compare_case(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    // The low six bits pick the mode; bit 7 asks for the chroma planes, bit 6 for a JPEG's own channels.
    const Mode mode = static_cast<Mode>((data[0] & 0x3f) % mode_count);
    // For example, 0x85 asks for chroma and gives 5 % 3 = 2, a pair list, where these settings go
    // unused.
    ReadSettings settings;
    settings.limits = fuzz_limits();
    settings.chroma = (data[0] & 0x80) != 0;
    settings.jpeg_y = (data[0] & 0x40) != 0;
    std::size_t header = 1;
    if (mode == raw_file) {
        // Raw mode needs the mode byte and two side bytes; with exactly three, the decoder gets an
        // empty input.
        if (size < 3) return {};
        // Sides run from 1 to 64: byte 63 gives 64, byte 64 gives 1.
        settings.raw_width = 1 + data[1] % largest_raw_side;
        settings.raw_height = 1 + data[2] % largest_raw_side;
        header = 3;
    }
    // The input in a buffer of its own, so that reading past its end is caught.
    const std::vector<std::uint8_t> bytes(data + header, data + size);
    const Bytes view(bytes.data(), bytes.size());
    return mode == pair_list ? check_pair_list(view) : check_picture(view, settings);
}
