// Encoding PNG pictures into memory with libpng.
#include "png_encode.h"

#include <png.h>

#include <csetjmp>

#include "png_fault.h"

namespace {

// Encodes a picture as a PNG held in a byte vector. encode_png() lays out the row pointers, text
// entries and palette in the forms libpng takes, and encode_rows() makes the libpng calls on them.
// The two share a PngSink: libpng's output is appended to its vector, and its fault carries both
// the jump target and the message of an error. The arrays belong to encode_png() and outlive the
// libpng structs.
constexpr int eight_bits = 8;

struct PngSink {
    std::vector<std::uint8_t>* bytes;
    PngFault fault;
};

// libpng calls this many times for one picture, so each piece goes after the bytes already there.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + length);
}

// Memory needs no flush, but a null flush function would make libpng use its default, which treats
// the io pointer as a FILE*.
void flush_nothing(png_structp) {}

int colour_type(PngKind kind) {
    switch (kind) {
        case PngKind::rgb: return PNG_COLOR_TYPE_RGB;
        case PngKind::palette: return PNG_COLOR_TYPE_PALETTE;
        case PngKind::grey: break;
    }
    return PNG_COLOR_TYPE_GRAY;
}

// The libpng calls, apart so that nothing with a destructor lives in the frame setjmp returns to.
bool encode_rows(PngSink& sink, const PngPicture& picture, png_bytep* rows, png_text* texts, int text_count,
                 png_color* palette, int palette_count) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink.fault, png_fault_error, png_fault_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in a libpng call below comes back here with a nonzero value; both structs are then
    // freed before the failure is returned.
    if (setjmp(sink.fault.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, append_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), eight_bits,
                 colour_type(picture.kind), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture.kind == PngKind::palette) {
        png_set_PLTE(png, info, palette, palette_count);
        // The alphas go with the palette entries in order; if there are fewer alphas than entries,
        // the remaining entries are opaque.
        if (!picture.alpha.empty())
            png_set_tRNS(png, info, picture.alpha.data(), static_cast<int>(picture.alpha.size()), nullptr);
    }
    if (text_count > 0) png_set_text(png, info, texts, text_count);
    // libpng keeps these pointers without copying the rows, so the pixels must stay valid until
    // png_write_png() returns.
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encode_png(const PngPicture& picture, std::vector<std::uint8_t>& bytes, std::string& fault) {
    // A row of 640 pixels takes 1920 bytes in RGB and 640 in grey or palette form, so RGB row 2
    // starts at byte 3840.
    const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * (picture.kind == PngKind::rgb ? 3 : 1);
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (int r = 0; r < picture.height; ++r)
        rows[static_cast<std::size_t>(r)] = const_cast<png_bytep>(picture.pixels + static_cast<std::size_t>(r) * row_bytes);
    std::vector<png_text> texts(picture.texts.size());
    for (std::size_t t = 0; t < texts.size(); ++t) {
        texts[t].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[t].key = const_cast<char*>(picture.texts[t].key.c_str());
        texts[t].text = const_cast<char*>(picture.texts[t].value.c_str());
        texts[t].text_length = picture.texts[t].value.size();
    }
    // Whole entries only: 7 palette bytes give 2 colours and the last byte is ignored.
    std::vector<png_color> palette(picture.palette.size() / 3);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
    PngSink sink{&bytes, {}};
    // Earlier contents are dropped, but after a failure the vector may hold the start of a PNG, so
    // callers must go by the return value.
    bytes.clear();
    if (!encode_rows(sink, picture, rows.data(), texts.data(), static_cast<int>(texts.size()), palette.data(),
                     static_cast<int>(palette.size()))) {
        fault = sink.fault.text;
        return false;
    }
    return true;
}
