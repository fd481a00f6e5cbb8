// JPEG XL through libjxl, from memory: the first frame decoded by the library to 8-bit grey or RGB
// (as djxl does) and RGB made grey by the grey rule. Every allocation the library makes goes
// through a counting allocator that refuses to pass the picture's share of the memory budget, so
// a small file declaring a large picture fails before it costs more than that picture. Alpha is
// ignored with a note; animations and samples deeper than 8 bits are refused.
#include "decoders.h"
#include "messages.h"
#include "signature.h"

#ifdef ZOMI_HAVE_JXL
#include <jxl/decode.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "shared_library.h"

namespace {

constexpr unsigned eight_bits = 8;

// The library's functions, loaded on first use.
struct JxlFunctions {
    ZOMI_LIBRARY_FUNCTION(JxlDecoderCreate);
    ZOMI_LIBRARY_FUNCTION(JxlDecoderDestroy);
    ZOMI_LIBRARY_FUNCTION(JxlDecoderSubscribeEvents);
    ZOMI_LIBRARY_FUNCTION(JxlDecoderSetInput);
    ZOMI_LIBRARY_FUNCTION(JxlDecoderCloseInput);
    ZOMI_LIBRARY_FUNCTION(JxlDecoderProcessInput);
    ZOMI_LIBRARY_FUNCTION(JxlDecoderGetBasicInfo);
    ZOMI_LIBRARY_FUNCTION(JxlDecoderImageOutBufferSize);
    ZOMI_LIBRARY_FUNCTION(JxlDecoderSetImageOutBuffer);
};

// The functions, or null with `error` saying why the library cannot be had.
const JxlFunctions* jxl_functions(std::string& error) {
    static SharedLibrary library(ZOMI_JXL_SONAME);
    static const JxlFunctions table = [] {
        JxlFunctions t;
        bool ok = true;
        ZOMI_BIND_FUNCTION(library, t, JxlDecoderCreate, ok);
        ZOMI_BIND_FUNCTION(library, t, JxlDecoderDestroy, ok);
        ZOMI_BIND_FUNCTION(library, t, JxlDecoderSubscribeEvents, ok);
        ZOMI_BIND_FUNCTION(library, t, JxlDecoderSetInput, ok);
        ZOMI_BIND_FUNCTION(library, t, JxlDecoderCloseInput, ok);
        ZOMI_BIND_FUNCTION(library, t, JxlDecoderProcessInput, ok);
        ZOMI_BIND_FUNCTION(library, t, JxlDecoderGetBasicInfo, ok);
        ZOMI_BIND_FUNCTION(library, t, JxlDecoderImageOutBufferSize, ok);
        ZOMI_BIND_FUNCTION(library, t, JxlDecoderSetImageOutBuffer, ok);
        return ok ? t : JxlFunctions{};
    }();
    error = library.error();
    return table.JxlDecoderCreate != nullptr ? &table : nullptr;
}

// The bytes the library holds, and the most it may.
struct Allowance {
    std::size_t held = 0;
    std::size_t limit = 0;
};

// Each block starts with its size, so that freeing it gives the bytes back.
void* counted_alloc(void* opaque, std::size_t size) {
    Allowance* allowance = static_cast<Allowance*>(opaque);
    if (size > allowance->limit - allowance->held) return nullptr;
    void* block = std::malloc(size + alignof(std::max_align_t));
    if (block == nullptr) return nullptr;
    allowance->held += size;
    *static_cast<std::size_t*>(block) = size;
    return static_cast<char*>(block) + alignof(std::max_align_t);
}

void counted_free(void* opaque, void* address) {
    if (address == nullptr) return;
    void* block = static_cast<char*>(address) - alignof(std::max_align_t);
    static_cast<Allowance*>(opaque)->held -= *static_cast<std::size_t*>(block);
    std::free(block);
}

struct DecoderFree {
    const JxlFunctions* jxl;
    void operator()(JxlDecoder* decoder) const { jxl->JxlDecoderDestroy(decoder); }
};

std::string fault(const std::string& name, const char* what) {
    return format_message(compare_msg::format_invalid, name.c_str(), "JPEG XL", what);
}

}  // namespace

std::string decode_jxl(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    std::string unloaded;
    const JxlFunctions* jxl = jxl_functions(unloaded);
    if (jxl == nullptr)
        return format_message(compare_msg::library_missing, name.c_str(), "JPEG XL", ZOMI_JXL_SONAME, unloaded.c_str(),
                              format_conversion(Format::jxl));
    // The decoder's own state (some megabytes) plus working memory in proportion to the picture.
    constexpr std::size_t fixed_allowance = 64u << 20;
    Allowance allowance;
    allowance.limit = fixed_allowance + static_cast<std::size_t>(working_bytes_per_pixel * settings.limits.max_pixels);
    const JxlMemoryManager manager{&allowance, counted_alloc, counted_free};
    const std::unique_ptr<JxlDecoder, DecoderFree> decoder(jxl->JxlDecoderCreate(&manager), DecoderFree{jxl});
    if (!decoder) throw std::bad_alloc();
    if (jxl->JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        jxl->JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size()) != JXL_DEC_SUCCESS)
        return fault(name, "the decoder cannot start");
    jxl->JxlDecoderCloseInput(decoder.get());
    JxlBasicInfo info{};
    JxlPixelFormat format{1, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<std::uint8_t> samples;
    for (;;) {
        const JxlDecoderStatus status = jxl->JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_ERROR)
            return fault(name, allowance.held + (1u << 20) >= allowance.limit ? "it needs more memory than its size allows"
                                                                              : "its data cannot be decoded");
        if (status == JXL_DEC_NEED_MORE_INPUT) return fault(name, "the file ends early");
        if (status == JXL_DEC_BASIC_INFO) {
            if (jxl->JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) return fault(name, "its header cannot be read");
            if (std::string error = check_declared_size(name, info.xsize, info.ysize, settings.limits); !error.empty())
                return error;
            if (info.bits_per_sample > eight_bits)
                return format_message(compare_msg::bit_depth, name.c_str(), static_cast<int>(info.bits_per_sample));
            if (info.have_animation)
                return format_message(compare_msg::format_layout, name.c_str(), "JPEG XL", "an animation; convert it with "
                                      "djxl IN.jxl OUT.apng, then ffmpeg -i OUT.apng -pix_fmt yuv420p -f yuv4mpegpipe OUT.y4m");
            format.num_channels = info.num_color_channels >= 3 ? 3 : 1;
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            std::size_t size = 0;
            if (jxl->JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS ||
                size != static_cast<std::size_t>(info.xsize) * info.ysize * format.num_channels)
                return fault(name, "its picture buffer has an unexpected size");
            samples.resize(size);
            if (jxl->JxlDecoderSetImageOutBuffer(decoder.get(), &format, samples.data(), size) != JXL_DEC_SUCCESS)
                return fault(name, "its picture buffer is refused");
        } else if (status == JXL_DEC_FULL_IMAGE || status == JXL_DEC_SUCCESS) {
            break;
        }
    }
    if (samples.empty()) return fault(name, "it holds no picture");
    const int width = static_cast<int>(info.xsize), height = static_cast<int>(info.ysize);
    if (format.num_channels == 3)
        make_colour_frame(out, width, height, settings.chroma);
    else
        make_single_frame(out, width, height);
    put_pixels(out, 0, samples.data(), static_cast<int>(format.num_channels), out.pixels.size());
    if (info.alpha_bits > 0) out.notes.push_back(format_message(compare_msg::alpha_ignored, name.c_str()));
    return {};
}
#else
std::string decode_jxl(Bytes, const std::string& name, const ReadSettings&, Decoded&) {
    return format_message(compare_msg::not_built, name.c_str(), "JPEG XL", "libjxl", format_conversion(Format::jxl));
}
#endif
