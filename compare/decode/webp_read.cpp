// WebP through libwebp, from memory: the picture decoded to 8-bit RGB by the library (its own
// upsampling of a lossy picture's chroma, as dwebp does) and made grey by the grey rule. Alpha is
// ignored with a note; an animation is refused with the conversion to Y4M.
#include "decoders.h"
#include "messages.h"
#include "signature.h"

#ifdef ZOMI_HAVE_WEBP
#include <webp/decode.h>

#include <vector>

#include "shared_library.h"

namespace {

// The library's functions, loaded on first use.
struct WebpFunctions {
    ZOMI_LIBRARY_FUNCTION(WebPGetFeaturesInternal);
    ZOMI_LIBRARY_FUNCTION(WebPDecodeRGBInto);
};

// The functions, or null with `error` saying why the library cannot be had.
const WebpFunctions* webp_functions(std::string& error) {
    static SharedLibrary library(ZOMI_WEBP_SONAME);
    static const WebpFunctions table = [] {
        WebpFunctions t;
        bool ok = true;
        ZOMI_BIND_FUNCTION(library, t, WebPGetFeaturesInternal, ok);
        ZOMI_BIND_FUNCTION(library, t, WebPDecodeRGBInto, ok);
        return ok ? t : WebpFunctions{};
    }();
    error = library.error();
    return table.WebPDecodeRGBInto != nullptr ? &table : nullptr;
}

}  // namespace

std::string decode_webp(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    std::string unloaded;
    const WebpFunctions* webp = webp_functions(unloaded);
    if (webp == nullptr)
        return format_message(compare_msg::library_missing, name.c_str(), "WebP", ZOMI_WEBP_SONAME, unloaded.c_str(),
                              format_conversion(Format::webp));
    WebPBitstreamFeatures features;
    if (webp->WebPGetFeaturesInternal(bytes.data(), bytes.size(), &features, WEBP_DECODER_ABI_VERSION) != VP8_STATUS_OK)
        return format_message(compare_msg::format_invalid, name.c_str(), "WebP", "its header cannot be read");
    if (features.has_animation)
        return format_message(compare_msg::format_layout, name.c_str(), "WebP", "an animation; convert it with "
                              "ffmpeg -i IN.webp -pix_fmt yuv420p -f yuv4mpegpipe OUT.y4m");
    if (std::string error = check_declared_size(name, features.width, features.height, settings.limits); !error.empty())
        return error;
    const std::size_t stride = static_cast<std::size_t>(features.width) * 3;
    std::vector<std::uint8_t> rgb(stride * static_cast<std::size_t>(features.height));
    if (webp->WebPDecodeRGBInto(bytes.data(), bytes.size(), rgb.data(), rgb.size(), static_cast<int>(stride)) == nullptr)
        return format_message(compare_msg::format_invalid, name.c_str(), "WebP", "its picture data cannot be decoded");
    make_colour_frame(out, features.width, features.height, settings.chroma);
    put_pixels(out, 0, rgb.data(), 3, out.pixels.size());
    if (features.has_alpha) out.notes.push_back(format_message(compare_msg::alpha_ignored, name.c_str()));
    return {};
}
#else
std::string decode_webp(Bytes, const std::string& name, const ReadSettings&, Decoded&) {
    return format_message(compare_msg::not_built, name.c_str(), "WebP", "libwebp", format_conversion(Format::webp));
}
#endif
