// PNG through libpng, from memory. libpng reports faults by longjmp to the setjmp in decode();
// only C objects live between the two (the pixel buffer and the row table belong to the caller),
// so no destructor is skipped.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "decoders.h"
#include "luma.h"
#include "messages.h"

namespace {

constexpr int eight_bits = 8;
constexpr int rgb_channels = 3;

struct PngSource {
    Bytes bytes;
    std::size_t offset = 0;
    std::jmp_buf jump;
    char fault[256] = {};
};

void on_error(png_structp png, png_const_charp text) {
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->fault, sizeof source->fault, "%s", text);
    std::longjmp(source->jump, 1);
}

// Warnings (a bad checksum of an ancillary chunk, say) do not stop the decoding; the data
// that is scored is still checked.
void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep into, png_size_t length) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->bytes.size() - source->offset < length) png_error(png, "the file ends early");
    std::memcpy(into, source->bytes.data() + source->offset, length);
    source->offset += length;
}

// The decoding proper; returns 0 on success, 1 after a libpng fault (text in source.fault),
// 2 when `refusal` holds a message of ours.
int decode(PngSource& source, const std::string& name, const DecodeLimits& limits, std::vector<png_byte>& samples,
           std::vector<png_bytep>& rows, png_uint_32& width, png_uint_32& height, int& channels, bool& alpha,
           std::string& refusal) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
    if (png == nullptr) {
        std::snprintf(source.fault, sizeof source.fault, "out of memory");
        return 1;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(source.fault, sizeof source.fault, "out of memory");
        return 1;
    }
    if (setjmp(source.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }
    png_set_read_fn(png, &source, read_bytes);
    // The declared size is checked below before any pixel is allocated; libpng's own limits
    // stop chunks that would make it allocate much (a huge text or ICC chunk).
    png_set_user_limits(png, PNG_USER_WIDTH_MAX, PNG_USER_HEIGHT_MAX);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);

    int bit_depth = 0, colour_type = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
    refusal = check_declared_size(name, width, height, limits);
    if (refusal.empty() && bit_depth > eight_bits) refusal = format_message(msg::sixteen_bit, name.c_str());
    if (!refusal.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 2;
    }
    alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < eight_bits) png_set_expand_gray_1_2_4_to_8(png);
    if ((colour_type & PNG_COLOR_MASK_ALPHA) != 0) png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    channels = png_get_channels(png, info);

    samples.resize(static_cast<std::size_t>(width) * height * static_cast<std::size_t>(channels));
    rows.resize(height);
    for (png_uint_32 r = 0; r < height; ++r)
        rows[r] = samples.data() + static_cast<std::size_t>(r) * width * static_cast<std::size_t>(channels);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);  // the chunks after the pixels, up to IEND, with their checksums
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

}  // namespace

std::string decode_png(Bytes bytes, const std::string& name, const DecodeLimits& limits, Decoded& out) {
    PngSource source;
    source.bytes = bytes;
    std::vector<png_byte> samples;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    int channels = 0;
    bool alpha = false;
    std::string refusal;
    const int outcome = decode(source, name, limits, samples, rows, width, height, channels, alpha, refusal);
    if (outcome == 1) return format_message(msg::png_invalid, name.c_str(), source.fault);
    if (outcome == 2) return refusal;

    make_single_frame(out, static_cast<int>(width), static_cast<int>(height));
    const png_byte* sample = samples.data();
    for (std::uint8_t& pixel : out.pixels) {
        pixel = channels >= rgb_channels ? rgb_luma(sample[0], sample[1], sample[2]) : sample[0];
        sample += channels;
    }
    if (alpha) out.notes.push_back(format_message(msg::alpha_ignored, name.c_str()));
    return {};
}
