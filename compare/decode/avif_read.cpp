// AVIF through libavif, from memory: the first picture decoded and converted to 8-bit RGB by the
// library (its own chroma upsampling and matrix, as avifdec does), then made grey by the grey rule;
// a monochrome (4:0:0) picture gives grey RGB, which the rule keeps. Alpha is ignored with a note;
// an image sequence and samples deeper than 8 bits are refused.
#include "decoders.h"
#include "messages.h"
#include "signature.h"

#ifdef ZOMI_HAVE_AVIF
#include <avif/avif.h>

#include <memory>
#include <new>

#include "shared_library.h"

namespace {

constexpr int eight_bits = 8;

// The library's functions, loaded on first use.
struct AvifFunctions {
    ZOMI_LIBRARY_FUNCTION(avifDecoderCreate);
    ZOMI_LIBRARY_FUNCTION(avifDecoderDestroy);
    ZOMI_LIBRARY_FUNCTION(avifDecoderSetIOMemory);
    ZOMI_LIBRARY_FUNCTION(avifDecoderParse);
    ZOMI_LIBRARY_FUNCTION(avifDecoderNextImage);
    ZOMI_LIBRARY_FUNCTION(avifRGBImageSetDefaults);
    ZOMI_LIBRARY_FUNCTION(avifRGBImageAllocatePixels);
    ZOMI_LIBRARY_FUNCTION(avifRGBImageFreePixels);
    ZOMI_LIBRARY_FUNCTION(avifImageYUVToRGB);
    ZOMI_LIBRARY_FUNCTION(avifResultToString);
};

// The functions, or null with `error` saying why the library cannot be had.
const AvifFunctions* avif_functions(std::string& error) {
    // Both statics are set up once, `library` first because the initialiser of `table` binds from
    // it. The outcome is kept, so a failure is not tried again by later calls.
    static SharedLibrary library(ZOMI_AVIF_SONAME);
    static const AvifFunctions table = [] {
        AvifFunctions t;
        bool ok = true;
        ZOMI_BIND_FUNCTION(library, t, avifDecoderCreate, ok);
        ZOMI_BIND_FUNCTION(library, t, avifDecoderDestroy, ok);
        ZOMI_BIND_FUNCTION(library, t, avifDecoderSetIOMemory, ok);
        ZOMI_BIND_FUNCTION(library, t, avifDecoderParse, ok);
        ZOMI_BIND_FUNCTION(library, t, avifDecoderNextImage, ok);
        ZOMI_BIND_FUNCTION(library, t, avifRGBImageSetDefaults, ok);
        ZOMI_BIND_FUNCTION(library, t, avifRGBImageAllocatePixels, ok);
        ZOMI_BIND_FUNCTION(library, t, avifRGBImageFreePixels, ok);
        ZOMI_BIND_FUNCTION(library, t, avifImageYUVToRGB, ok);
        ZOMI_BIND_FUNCTION(library, t, avifResultToString, ok);
        // The table is all or nothing: when one function could not be bound the others are dropped
        // too, so testing a single pointer below answers for the whole set.
        return ok ? t : AvifFunctions{};
    }();
    error = library.error();
    return table.avifResultToString != nullptr ? &table : nullptr;
}

// Carries the table because the destroy function is known only at run time, through a pointer
// bound from the loaded library.
struct DecoderFree {
    const AvifFunctions* avif;
    void operator()(avifDecoder* decoder) const { avif->avifDecoderDestroy(decoder); }
};

std::string library_fault(const AvifFunctions* avif, const std::string& name, avifResult result) {
    return format_message(compare_msg::format_invalid, name.c_str(), "AVIF", avif->avifResultToString(result));
}

}  // namespace

std::string decode_avif(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    std::string unloaded;
    const AvifFunctions* avif = avif_functions(unloaded);
    if (avif == nullptr)
        return format_message(compare_msg::library_missing, name.c_str(), "AVIF", ZOMI_AVIF_SONAME, unloaded.c_str(),
                              format_conversion(Format::avif));
    const std::unique_ptr<avifDecoder, DecoderFree> decoder(avif->avifDecoderCreate(), DecoderFree{avif});
    // decode_input catches this and reports the picture as out of memory, the same as a failed
    // allocation of the planes.
    if (!decoder) throw std::bad_alloc();
    decoder->maxThreads = 1;
    decoder->imageSizeLimit = static_cast<std::uint32_t>(settings.limits.max_pixels);
    decoder->imageDimensionLimit = static_cast<std::uint32_t>(settings.limits.max_side);
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    // libavif reads `bytes` in place, so they must stay alive as long as the decoder. Parsing runs
    // only if this succeeded, and `result` keeps the first failure.
    avifResult result = avif->avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size());
    if (result == AVIF_RESULT_OK) result = avif->avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK) return library_fault(avif, name, result);
    // Parsing has filled in size, depth and image count without decoding pixels, so the refusals
    // below come before the costly work.
    const avifImage* header = decoder->image;
    if (std::string error = check_declared_size(name, header->width, header->height, settings.limits); !error.empty())
        return error;
    if (header->depth != eight_bits) return format_message(compare_msg::bit_depth, name.c_str(), static_cast<int>(header->depth));
    if (decoder->imageCount > 1)
        return format_message(compare_msg::format_layout, name.c_str(), "AVIF", "an image sequence; convert it with "
                              "ffmpeg -i IN.avif -pix_fmt yuv420p -f yuv4mpegpipe OUT.y4m");
    result = avif->avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK) return library_fault(avif, name, result);
    avifImage* image = decoder->image;
    avifRGBImage rgb;
    // Takes the size and depth from the image and sets the other fields to defaults, so it must
    // come before the overrides below and would undo them if it came later.
    avif->avifRGBImageSetDefaults(&rgb, image);
    // RGBA, unpremultiplied: converting to RGB alone would apply the alpha to the colour.
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.alphaPremultiplied = AVIF_FALSE;
    rgb.depth = eight_bits;
    avif->avifRGBImageAllocatePixels(&rgb);
    result = avif->avifImageYUVToRGB(image, &rgb);
    // Nothing frees the RGB buffer by itself, so this early return has to release it, as the
    // normal path does after the copy.
    if (result != AVIF_RESULT_OK) {
        avif->avifRGBImageFreePixels(&rgb);
        return library_fault(avif, name, result);
    }
    const bool colour = image->yuvFormat != AVIF_PIXEL_FORMAT_YUV400;
    const int width = static_cast<int>(image->width), height = static_cast<int>(image->height);
    if (colour)
        make_colour_frame(out, width, height, settings.chroma);
    else
        make_single_frame(out, width, height);
    // Copied row by row because `rowBytes` may differ from the packed output row: with width 100,
    // row 2 is written from pixel 200 and read from byte 2 * rowBytes. Four channels are passed,
    // so put_pixels steps over alpha.
    for (int y = 0; y < height; ++y)
        put_pixels(out, static_cast<std::size_t>(y) * width, rgb.pixels + static_cast<std::size_t>(y) * rgb.rowBytes,
                   4, static_cast<std::size_t>(width));
    avif->avifRGBImageFreePixels(&rgb);
    // Tests for the presence of an alpha plane, not its values, so a fully opaque one is noted as
    // well. The plane belongs to the decoder's image, not to the buffer just freed.
    if (image->alphaPlane != nullptr) out.notes.push_back(format_message(compare_msg::alpha_ignored, name.c_str()));
    return {};
}
#else
// Keeps the signature of the real decoder, so the switch in decode_any needs no build condition of
// its own; the output is left untouched.
std::string decode_avif(Bytes, const std::string& name, const ReadSettings&, Decoded&) {
    return format_message(compare_msg::not_built, name.c_str(), "AVIF", "libavif", format_conversion(Format::avif));
}
#endif
