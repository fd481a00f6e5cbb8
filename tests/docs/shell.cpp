/*
 * Decodes binary netpbm files held in memory and measures how far two pictures differ. Both
 * parsers begin with netpbm_header(), which checks the magic number, reads width, height and
 * largest sample in that order, and compares the data length with the sizes. The parsers can
 * therefore index or copy the samples without checks of their own. Input that does not fit ends in
 * a std::runtime_error.
 */
#include "shell.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr int largest_sample = 255;

// Reads one header number of a netpbm file, skipping white space and comments before it.
int header_number(const std::string& bytes, std::size_t& at) {
    // White space and comments may follow each other in any order. A comment is skipped up to its
    // newline, which the next pass then takes as white space.
    while (at < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        if (std::isspace(c)) {
            ++at;
        } else if (c == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
        } else {
            break;
        }
    }
    if (at >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[at]))) {
        throw std::runtime_error("netpbm header: number expected");
    }
    int value = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
        // Tested before the multiplication, so the value can reach at most 1000000 * 10 + 9, far
        // inside the range of int.
        if (value > 1000000) throw std::runtime_error("netpbm header: number too large");
        value = value * 10 + (bytes[at] - '0');
        ++at;
    }
    return value;
}

}  // namespace

namespace {

// The header of a binary PGM (P5) or PPM (P6) file of 8-bit samples whose data fills the rest of
// the file: its sizes, samples per pixel and where the data starts.
struct NetpbmHeader {
    int width = 0;
    int height = 0;
    std::size_t channels = 0;
    std::size_t data = 0;
};

NetpbmHeader netpbm_header(const std::string& bytes, bool grey_allowed) {
    const bool grey = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '5';
    const bool colour = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '6';
    if (!colour && !(grey && grey_allowed)) {
        throw std::runtime_error(grey_allowed ? "not a binary PGM or PPM file" : "not a binary PPM file");
    }
    NetpbmHeader header;
    header.channels = colour ? 3 : 1;
    // Starts after the two magic bytes. Each header_number() call moves `at` past what it read, so
    // the order of the calls is the order of the header.
    std::size_t at = 2;
    header.width = header_number(bytes, at);
    header.height = header_number(bytes, at);
    if (header_number(bytes, at) != largest_sample) throw std::runtime_error("samples are not 8-bit");
    header.data = at + 1;  // after the single white-space character that ends the header

    // The cast comes first because the product of two accepted sizes can be too large for int.
    const std::size_t pixels = static_cast<std::size_t>(header.width) * header.height;
    // The first test keeps the unsigned subtraction from wrapping when the file ends right after
    // its header. The length must match exactly: a 2 x 2 PPM needs 12 data bytes, and 11 or 13 are
    // refused.
    if (bytes.size() < header.data || bytes.size() - header.data != pixels * header.channels) {
        throw std::runtime_error("netpbm data has the wrong length");
    }
    return header;
}

}  // namespace

GreyPicture parse_netpbm(const std::string& bytes) {
    const NetpbmHeader header = netpbm_header(bytes, true);
    GreyPicture picture;
    picture.width = header.width;
    picture.height = header.height;
    const std::size_t pixels = static_cast<std::size_t>(header.width) * header.height;
    picture.pixels.resize(pixels);
    for (std::size_t p = 0; p < pixels; ++p) {
        const char* sample = &bytes[header.data + p * header.channels];
        // The channel test comes first: in a PGM, sample[1] is already the next pixel, or lies
        // past the last one.
        if (header.channels == 3 && (sample[1] != sample[0] || sample[2] != sample[0])) {
            throw std::runtime_error("colour picture where grey was expected");
        }
        picture.pixels[p] = sample[0];
    }
    return picture;
}

ColourPicture parse_colour_netpbm(const std::string& bytes) {
    const NetpbmHeader header = netpbm_header(bytes, false);
    ColourPicture picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.rgb = bytes.substr(header.data);
    return picture;
}

double psnr(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) throw std::runtime_error("psnr of pictures of different sizes");
    double squared_error = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The bytes go through unsigned char because plain char may be signed, and 200 would then
        // count as -56.
        const double d = static_cast<double>(static_cast<unsigned char>(a[i])) - static_cast<unsigned char>(b[i]);
        squared_error += d * d;
    }
    if (squared_error == 0.0) return std::numeric_limits<double>::infinity();
    const double mean = squared_error / static_cast<double>(a.size());
    // A difference of 1 in every byte gives a mean of 1 and so 10 * log10(65025), about 48.13 dB.
    return 10.0 * std::log10(largest_sample * largest_sample / mean);
}
