#include "shell.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr int largest_sample = 255;

// Reads one header number of a netpbm file, skipping white space and comments before it.
int header_number(const std::string& bytes, std::size_t& at) {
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
        if (value > 1000000) throw std::runtime_error("netpbm header: number too large");
        value = value * 10 + (bytes[at] - '0');
        ++at;
    }
    return value;
}

}  // namespace

GreyPicture parse_netpbm(const std::string& bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) {
        throw std::runtime_error("not a binary PGM or PPM file");
    }
    const int channels = bytes[1] == '5' ? 1 : 3;
    std::size_t at = 2;
    GreyPicture picture;
    picture.width = header_number(bytes, at);
    picture.height = header_number(bytes, at);
    if (header_number(bytes, at) != largest_sample) throw std::runtime_error("samples are not 8-bit");
    ++at;  // the single white-space character that ends the header

    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    if (bytes.size() - at != pixels * channels) throw std::runtime_error("netpbm data has the wrong length");
    picture.pixels.resize(pixels);
    for (std::size_t p = 0; p < pixels; ++p) {
        const char* sample = &bytes[at + p * channels];
        if (channels == 3 && (sample[1] != sample[0] || sample[2] != sample[0])) {
            throw std::runtime_error("colour picture where grey was expected");
        }
        picture.pixels[p] = sample[0];
    }
    return picture;
}

ColourPicture parse_colour_netpbm(const std::string& bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') throw std::runtime_error("not a binary PPM file");
    constexpr std::size_t channels = 3;
    std::size_t at = 2;
    ColourPicture picture;
    picture.width = header_number(bytes, at);
    picture.height = header_number(bytes, at);
    if (header_number(bytes, at) != largest_sample) throw std::runtime_error("samples are not 8-bit");
    ++at;  // the single white-space character that ends the header

    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    if (bytes.size() - at != pixels * channels) throw std::runtime_error("netpbm data has the wrong length");
    picture.rgb = bytes.substr(at);
    return picture;
}

double psnr(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) throw std::runtime_error("psnr of pictures of different sizes");
    double squared_error = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(static_cast<unsigned char>(a[i])) - static_cast<unsigned char>(b[i]);
        squared_error += d * d;
    }
    if (squared_error == 0.0) return std::numeric_limits<double>::infinity();
    const double mean = squared_error / static_cast<double>(a.size());
    return 10.0 * std::log10(largest_sample * largest_sample / mean);
}
