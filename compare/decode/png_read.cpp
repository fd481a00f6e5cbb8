// PNG through libpng, from memory. libpng reports faults by longjmp to the setjmp in decode();
// only C objects live in the frames between the two (the buffers belong to the caller), so no
// destructor is skipped. Memory is bounded before it is spent: text, ICC and other metadata chunks
// are skipped unread, libpng's "benign" errors (a chunk too large for its limit among them) are
// errors, and a declared size the compressed data cannot hold is refused before pixels are allocated.
#include <png.h>

#include <csetjmp>
#include <new>
#include <cstring>
#include <vector>

#include "decoders.h"
#include "messages.h"
#include "png_fault.h"

namespace {

constexpr int eight_bits = 8;
constexpr int rgb_channels = 3;
constexpr png_alloc_size_t largest_chunk = 8u << 20;  // bytes of one ancillary chunk
// Deflate codes at most 258 bytes in 2 bits, so the pixel data (each row's filter byte and its
// samples) is at most 1032 times the compressed bytes; a declared size beyond that cannot be the
// file's, whatever its chunks hold.
constexpr long long deflate_expansion = 1032;
// Chunks whose contents nothing here uses; skipped as they are read, never allocated.
constexpr png_byte skipped_chunks[] = {'t', 'E', 'X', 't', 'z', 'T', 'X', 't', 'i', 'T', 'X', 't', 'i', 'C', 'C', 'P',
                                       'e', 'X', 'I', 'f', 's', 'P', 'L', 'T', 'h', 'I', 'S', 'T', 't', 'I', 'M', 'E'};

struct PngSource {
    Bytes bytes;
    std::size_t offset = 0;
    PngFault fault;
};

void read_bytes(png_structp png, png_bytep into, png_size_t length) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->bytes.size() - source->offset < length) png_error(png, "the file ends early");
    std::memcpy(into, source->bytes.data() + source->offset, length);
    source->offset += length;
}

// The decoding proper into `out`; returns 0 on success, 1 after a libpng fault (text in
// source.fault.text), 2 when `refusal` holds a message of ours. A picture without interlacing is read
// one row at a time, so that only its output planes are held whole.
int decode(PngSource& source, const std::string& name, const ReadSettings& settings, std::vector<png_byte>& samples,
           std::vector<png_bytep>& rows, Decoded& out, bool& alpha, std::string& refusal) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source.fault, png_fault_error, png_fault_warning);
    if (png == nullptr) {
        std::snprintf(source.fault.text, sizeof source.fault.text, "out of memory");
        return 1;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(source.fault.text, sizeof source.fault.text, "out of memory");
        return 1;
    }
    if (setjmp(source.fault.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }
    png_set_read_fn(png, &source, read_bytes);
    // The declared size is checked below before any pixel is allocated; libpng's own limit
    // stops chunks that would make it allocate much (a huge text or ICC chunk).
    png_set_chunk_malloc_max(png, largest_chunk);
    png_set_benign_errors(png, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped_chunks, sizeof skipped_chunks / 4);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr, nullptr);
    refusal = check_declared_size(name, width, height, settings.limits);
    if (refusal.empty() && bit_depth > eight_bits) refusal = format_message(compare_msg::sixteen_bit, name.c_str());
    const long long data_bytes = static_cast<long long>(height) * (1 + static_cast<long long>(png_get_rowbytes(png, info)));
    const long long file_bytes = static_cast<long long>(source.bytes.size());
    if (refusal.empty() && data_bytes > deflate_expansion * file_bytes)
        refusal = format_message(compare_msg::png_cannot_hold, name.c_str(), file_bytes, static_cast<long long>(width),
                                 static_cast<long long>(height));
    if (!refusal.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 2;
    }
    alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < eight_bits) png_set_expand_gray_1_2_4_to_8(png);
    if ((colour_type & PNG_COLOR_MASK_ALPHA) != 0) png_set_strip_alpha(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t row_samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);

    // Allocated outside libpng's calls, so that running out of memory is a refusal, not a throw
    // past them.
    const bool allocated = [&]() noexcept {
        try {
            if (channels >= rgb_channels)
                make_colour_frame(out, static_cast<int>(width), static_cast<int>(height), settings.chroma);
            else
                make_single_frame(out, static_cast<int>(width), static_cast<int>(height));
            samples.resize(passes > 1 ? row_samples * height : row_samples);
            rows.resize(passes > 1 ? height : 0);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }();
    if (!allocated) {
        png_destroy_read_struct(&png, &info, nullptr);
        refusal = format_message(compare_msg::decode_memory, name.c_str(), static_cast<long long>(width),
                                 static_cast<long long>(height));
        return 2;
    }
    if (passes > 1) {
        for (png_uint_32 r = 0; r < height; ++r) rows[r] = samples.data() + r * row_samples;
        png_read_image(png, rows.data());
        put_pixels(out, 0, samples.data(), channels, static_cast<std::size_t>(width) * height);
    } else {
        for (png_uint_32 r = 0; r < height; ++r) {
            png_read_row(png, samples.data(), nullptr);
            put_pixels(out, static_cast<std::size_t>(r) * width, samples.data(), channels, width);
        }
    }
    png_read_end(png, nullptr);  // the chunks after the pixels, up to IEND, with their checksums
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

}  // namespace

std::string decode_png(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    PngSource source;
    source.bytes = bytes;
    std::vector<png_byte> samples;
    std::vector<png_bytep> rows;
    bool alpha = false;
    std::string refusal;
    const int outcome = decode(source, name, settings, samples, rows, out, alpha, refusal);
    if (outcome == 1) return format_message(compare_msg::png_invalid, name.c_str(), source.fault.text);
    if (outcome == 2) return refusal;
    if (alpha) out.notes.push_back(format_message(compare_msg::alpha_ignored, name.c_str()));
    return {};
}
