// JPEG through libjpeg-turbo, from memory: a grey JPEG's samples as they are; a colour JPEG (YCbCr
// or RGB) decoded to RGB by the library and made grey by the grey rule, or with --jpeg-y its own
// Y, Cb and Cr channels as the library upsamples them. libjpeg reports faults by longjmp to the
// setjmp in decode(); only C objects live between the two. Every warning (corrupt data, data ending
// early) counts as a fault: the library would otherwise fill the missing part of the picture and
// go on. The library's own memory (a progressive JPEG's coefficients) is capped by the declared
// size, so a tiny file declaring a large picture fails before it costs more than that picture.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "decoders.h"
#include "messages.h"

namespace {

constexpr int eight_bits = 8;
constexpr int warning_level = -1;
constexpr long long library_pools = 1LL << 20;  // bytes of tables and row buffers, beside the coefficients

struct JpegFault {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void on_error(j_common_ptr info) {
    JpegFault* fault = reinterpret_cast<JpegFault*>(info->err);
    info->err->format_message(info, fault->text);
    std::longjmp(fault->jump, 1);
}

void on_message(j_common_ptr info, int level) {
    if (level == warning_level) on_error(info);
}

// 0 on success, 1 after a libjpeg fault (text in fault.text), 2 when `refusal` holds our message.
int decode(Bytes bytes, const std::string& name, const ReadSettings& settings, std::vector<std::uint8_t>& samples,
           Decoded& out, std::string& refusal, JpegFault& fault) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&fault.manager);
    fault.manager.error_exit = on_error;
    fault.manager.emit_message = on_message;
    if (setjmp(fault.jump)) {
        jpeg_destroy_decompress(&info);
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    refusal = check_declared_size(name, info.image_width, info.image_height, settings.limits);
    if (refusal.empty() && info.data_precision != eight_bits)
        refusal = format_message(compare_msg::jpeg_precision, name.c_str(), info.data_precision);
    if (refusal.empty() && (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK))
        refusal = format_message(compare_msg::jpeg_colour, name.c_str());
    if (!refusal.empty()) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    // A progressive JPEG holds every coefficient: 128 bytes per 8 x 8 block of each component,
    // the blocks padded to whole MCUs (up to 4 blocks a side), plus the library's own pools.
    const long long padded_blocks = (info.image_width / 8 + 4LL) * (info.image_height / 8 + 4LL);
    info.mem->max_memory_to_use = static_cast<long>(info.num_components * 128LL * padded_blocks + library_pools);
    const bool colour = info.num_components > 1;
    const bool own_channels = colour && settings.jpeg_y && info.jpeg_color_space == JCS_YCbCr;
    info.out_color_space = !colour ? JCS_GRAYSCALE : own_channels ? JCS_YCbCr : JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    const int channels = info.output_components;
    // Allocated outside libjpeg's calls, so that running out of memory is a refusal, not a throw
    // past them.
    const bool allocated = [&]() noexcept {
        try {
            if (colour)
                make_colour_frame(out, width, height, settings.chroma);
            else
                make_single_frame(out, width, height);
            samples.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels));
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }();
    if (!allocated) {
        jpeg_destroy_decompress(&info);
        refusal = format_message(compare_msg::decode_memory, name.c_str(), static_cast<long long>(width),
                                 static_cast<long long>(height));
        return 2;
    }
    out.jpeg_y = own_channels;
    while (info.output_scanline < info.output_height) {
        const std::size_t at = static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(width);
        JSAMPROW row = samples.data();
        jpeg_read_scanlines(&info, &row, 1);
        if (own_channels) {
            for (int x = 0; x < width; ++x) {
                out.pixels[at + x] = samples[3 * x];
                if (!out.cb.empty()) {
                    out.cb[at + x] = samples[3 * x + 1];
                    out.cr[at + x] = samples[3 * x + 2];
                }
            }
        } else {
            put_pixels(out, at, samples.data(), channels, static_cast<std::size_t>(width));
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
}

}  // namespace

std::string decode_jpeg(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    JpegFault fault;
    std::vector<std::uint8_t> samples;
    std::string refusal;
    const int outcome = decode(bytes, name, settings, samples, out, refusal, fault);
    if (outcome == 1) {
        out = Decoded{};
        return format_message(compare_msg::jpeg_invalid, name.c_str(), fault.text);
    }
    if (outcome == 2) return refusal;
    return {};
}
