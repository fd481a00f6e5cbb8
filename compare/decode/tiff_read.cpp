// TIFF through libtiff, from memory: the first picture decoded by the library's RGBA interface (any
// compression, photometric interpretation, palette or chroma subsampling it reads, as tiff2rgba
// does, alpha aside) and made grey by the grey rule; a grey picture (one sample per pixel, black or white is
// zero) gives grey RGB, which the rule keeps. No single allocation of the library may pass the
// picture's share of the memory budget, and its messages are kept per file, never printed.
#include "decoders.h"
#include "messages.h"
#include "signature.h"

#ifdef ZOMI_HAVE_TIFF
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "shared_library.h"

namespace {

constexpr int eight_bits = 8;

// The library's functions, loaded on first use.
struct TiffFunctions {
    ZOMI_LIBRARY_FUNCTION(TIFFOpenOptionsAlloc);
    ZOMI_LIBRARY_FUNCTION(TIFFOpenOptionsFree);
    ZOMI_LIBRARY_FUNCTION(TIFFOpenOptionsSetMaxSingleMemAlloc);
    ZOMI_LIBRARY_FUNCTION(TIFFOpenOptionsSetErrorHandlerExtR);
    ZOMI_LIBRARY_FUNCTION(TIFFOpenOptionsSetWarningHandlerExtR);
    ZOMI_LIBRARY_FUNCTION(TIFFClientOpenExt);
    ZOMI_LIBRARY_FUNCTION(TIFFClose);
    ZOMI_LIBRARY_FUNCTION(TIFFGetField);
    ZOMI_LIBRARY_FUNCTION(TIFFGetFieldDefaulted);
    ZOMI_LIBRARY_FUNCTION(TIFFSetField);
    ZOMI_LIBRARY_FUNCTION(TIFFRGBAImageOK);
    ZOMI_LIBRARY_FUNCTION(TIFFReadRGBAImageOriented);
};

// The functions, or null with `error` saying why the library cannot be had.
const TiffFunctions* tiff_functions(std::string& error) {
    static SharedLibrary library(ZOMI_TIFF_SONAME);
    static const TiffFunctions table = [] {
        TiffFunctions t;
        bool ok = true;
        ZOMI_BIND_FUNCTION(library, t, TIFFOpenOptionsAlloc, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFOpenOptionsFree, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFOpenOptionsSetMaxSingleMemAlloc, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFOpenOptionsSetErrorHandlerExtR, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFOpenOptionsSetWarningHandlerExtR, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFClientOpenExt, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFClose, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFGetField, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFGetFieldDefaulted, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFSetField, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFRGBAImageOK, ok);
        ZOMI_BIND_FUNCTION(library, t, TIFFReadRGBAImageOriented, ok);
        return ok ? t : TiffFunctions{};
    }();
    error = library.error();
    return table.TIFFClientOpenExt != nullptr ? &table : nullptr;
}

struct TiffSource {
    Bytes bytes;
    toff_t offset = 0;
    char error[256] = {};
};

tmsize_t read_proc(thandle_t handle, void* into, tmsize_t size) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    if (size < 0 || source->offset >= source->bytes.size()) return 0;
    const std::size_t available = source->bytes.size() - source->offset;
    const std::size_t count = static_cast<std::size_t>(size) < available ? static_cast<std::size_t>(size) : available;
    std::memcpy(into, source->bytes.data() + source->offset, count);
    source->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }

toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    const toff_t base = whence == SEEK_CUR ? source->offset : whence == SEEK_END ? source->bytes.size() : 0;
    source->offset = base + offset;
    return source->offset;
}

int close_proc(thandle_t) { return 0; }

toff_t size_proc(thandle_t handle) { return static_cast<TiffSource*>(handle)->bytes.size(); }

// Keeps the first error's text, on one line; warnings are dropped (the pixels are still checked by the decode).
int on_error(TIFF*, void* user_data, const char*, const char* format, va_list args) {
    TiffSource* source = static_cast<TiffSource*>(user_data);
    if (source->error[0] == '\0') {
        std::vsnprintf(source->error, sizeof source->error, format, args);
        // Some of libtiff's messages run over several lines; ours are one.
        for (char* c = source->error; *c != '\0'; ++c)
            if (*c == '\n' || *c == '\r' || *c == '\t') *c = ' ';
    }
    return 1;
}

int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    const TiffFunctions* functions;
    void operator()(TIFF* tiff) const { functions->TIFFClose(tiff); }
};
struct OptionsFree {
    const TiffFunctions* functions;
    void operator()(TIFFOpenOptions* options) const { functions->TIFFOpenOptionsFree(options); }
};

std::string fault(const std::string& name, const TiffSource& source, const char* otherwise) {
    return format_message(compare_msg::format_invalid, name.c_str(), "TIFF", source.error[0] != '\0' ? source.error : otherwise);
}

}  // namespace

std::string decode_tiff(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    std::string unloaded;
    const TiffFunctions* lib = tiff_functions(unloaded);
    if (lib == nullptr)
        return format_message(compare_msg::library_missing, name.c_str(), "TIFF", ZOMI_TIFF_SONAME, unloaded.c_str(),
                              format_conversion(Format::tiff));
    TiffSource source;
    source.bytes = bytes;
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(lib->TIFFOpenOptionsAlloc(), OptionsFree{lib});
    if (!options) throw std::bad_alloc();
    // The RGBA raster is 4 bytes per pixel and allocated by us; the library's own buffers (a strip,
    // a tile, a tag's values) stay below the same share.
    lib->TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(4 * settings.limits.max_pixels + (1 << 20)));
    lib->TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, &source);
    lib->TIFFOpenOptionsSetWarningHandlerExtR(options.get(), on_warning, &source);
    // "m": never map (the bytes are ours already).
    const std::unique_ptr<TIFF, TiffClose> tiff(lib->TIFFClientOpenExt(name.c_str(), "rm", &source, read_proc, write_proc,
                                                                  seek_proc, close_proc, size_proc, nullptr, nullptr,
                                                                  options.get()),
                                                TiffClose{lib});
    if (!tiff) return fault(name, source, "its header cannot be read");
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, samples_per_pixel = 1, photometric = 0, extra = 0;
    std::uint16_t* extra_kinds = nullptr;
    lib->TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    lib->TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    lib->TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    lib->TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples_per_pixel);
    lib->TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_EXTRASAMPLES, &extra, &extra_kinds);
    lib->TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    if (std::string error = check_declared_size(name, width, height, settings.limits); !error.empty()) return error;
    if (bits > eight_bits) return format_message(compare_msg::bit_depth, name.c_str(), static_cast<int>(bits));
    // Alpha is ignored, not applied: the extra samples are marked unspecified, so that the RGBA
    // interface takes the stored colour as it is instead of multiplying it by unassociated alpha.
    if (extra > 0) {
        const std::vector<std::uint16_t> unspecified(extra, EXTRASAMPLE_UNSPECIFIED);
        lib->TIFFSetField(tiff.get(), TIFFTAG_EXTRASAMPLES, extra, unspecified.data());
    }
    char reason[1024] = {};
    if (lib->TIFFRGBAImageOK(tiff.get(), reason) == 0) {
        for (char* c = reason; *c != '\0'; ++c)
            if (*c == '\n' || *c == '\r' || *c == '\t') *c = ' ';
        return format_message(compare_msg::format_layout, name.c_str(), "TIFF", reason);
    }

    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    if (lib->TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1) == 0)
        return fault(name, source, "its picture data cannot be decoded");
    const bool grey = samples_per_pixel - extra == 1 &&
                      (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
    if (grey)
        make_single_frame(out, static_cast<int>(width), static_cast<int>(height));
    else
        make_colour_frame(out, static_cast<int>(width), static_cast<int>(height), settings.chroma);
    // Each raster element holds R, G, B and A in its low to high bytes.
    std::uint8_t rgb[3];
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const std::uint32_t pixel = raster[i];
        rgb[0] = static_cast<std::uint8_t>(TIFFGetR(pixel));
        rgb[1] = static_cast<std::uint8_t>(TIFFGetG(pixel));
        rgb[2] = static_cast<std::uint8_t>(TIFFGetB(pixel));
        put_pixels(out, i, rgb, 3, 1);
    }
    if (extra > 0) out.notes.push_back(format_message(compare_msg::alpha_ignored, name.c_str()));
    return {};
}
#else
std::string decode_tiff(Bytes, const std::string& name, const ReadSettings&, Decoded&) {
    return format_message(compare_msg::not_built, name.c_str(), "TIFF", "libtiff", format_conversion(Format::tiff));
}
#endif
