// JPEG through libjpeg-turbo, from memory, decoded straight to grey: for a grey JPEG its samples,
// for a YCbCr JPEG its own Y plane, for an RGB JPEG the library's conversion with the same BT.601
// weights as luma.h. libjpeg reports faults by longjmp to the setjmp in decode(); only C objects
// live between the two. Every warning (corrupt data, data ending early) counts as a fault: the
// library would otherwise fill the missing part of the picture and go on.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include "decoders.h"
#include "messages.h"

namespace {

constexpr int eight_bits = 8;
constexpr int warning_level = -1;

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
int decode(Bytes bytes, const std::string& name, const DecodeLimits& limits, std::vector<std::uint8_t>& pixels,
           int& width, int& height, std::string& refusal, JpegFault& fault) {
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
    refusal = check_declared_size(name, info.image_width, info.image_height, limits);
    if (refusal.empty() && info.data_precision != eight_bits)
        refusal = format_message(compare_msg::jpeg_precision, name.c_str(), info.data_precision);
    if (refusal.empty() && (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK))
        refusal = format_message(compare_msg::jpeg_colour, name.c_str());
    if (!refusal.empty()) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
}

}  // namespace

std::string decode_jpeg(Bytes bytes, const std::string& name, const DecodeLimits& limits, Decoded& out) {
    JpegFault fault;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    std::string refusal;
    const int outcome = decode(bytes, name, limits, pixels, width, height, refusal, fault);
    if (outcome == 1) return format_message(compare_msg::jpeg_invalid, name.c_str(), fault.text);
    if (outcome == 2) return refusal;
    out.width = width;
    out.height = height;
    out.pixels = std::move(pixels);
    out.frames.assign(1, out.pixels.data());
    return {};
}
