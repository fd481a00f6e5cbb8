// read_picture, read_frames, to_grey and score_files: the same decoders, the same grey rule and
// the same per-frame scoring as zomi-compare, so that every plane and number equals the
// command's to the last bit. A file that cannot be read raises ValueError with zomi-compare's
// message; MemoryError when a plane cannot be allocated.
#include "file_functions.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <vector>

#include "batch/pair_result.h"
#include "batch/score_plane.h"
#include "decode/grey_rule.h"
#ifdef ZOMI_PYTHON_DECODERS
#include "decode/input_file.h"
#include "../compare/messages.h"  // zomi-compare's messages (python/messages.h is the module's)
#endif
#include "zomi.h"

namespace py = pybind11;

namespace {

// Copies decoded planes into numpy arrays, applies the grey rule to RGB arrays, and turns the
// scores of two files into nested Python dicts. Keyword arguments first become a ReadSettings,
// which load() hands to the decoder with the path; an error text coming back is raised as
// ValueError. score_files gathers the numbers of all frames in a PairResult before it builds the
// dict, so a failure part of the way leaves no half-filled result. Without ZOMI_PYTHON_DECODERS
// the same functions are registered, but those that read files raise RuntimeError, while to_grey
// works as before.
constexpr const char read_picture_doc[] = R"(The grey plane zomi-compare scores for the picture file at `path`: a 2-D uint8 array (height, width).

The format comes from the file's bytes (PNG, JPEG, PGM, PPM, WebP, AVIF, JPEG XL, TIFF); colour is
made grey by the one rule, floor((299 R + 587 G + 114 B + 500) / 1000); `size` (N or (width,
height)) reads a headerless file as raw grey bytes, `raw` whatever its first bytes, `jpeg_y` takes
a colour JPEG's own Y channel. A Y4M video raises ValueError (read_frames reads it); so does any
file zomi-compare refuses, with its message.)";

constexpr const char read_frames_doc[] = R"(The grey planes of every frame of the file at `path`: a 3-D uint8 array (frames, height, width);
a Y4M video's Y planes, or a still picture as one frame. The other arguments are read_picture's.)";

constexpr const char to_grey_doc[] = R"(The one grey rule on an RGB picture: `rgb` is an (height, width, 3) uint8 array, the result the
(height, width) uint8 array floor((299 R + 587 G + 114 B + 500) / 1000), as zomi-compare and
README's conversion recipes make it.)";

constexpr const char score_files_doc[] = R"(Scores the file `coded` against the file `reference` as zomi-compare does and returns the
result that its --json output holds for the pair, as a dict: reference, coded, width, height,
block_size, then factors, weighted, score and out_of_range (for a video frame_count, frames, mean
and minimum); a colour pair has colour and chroma_scored, and with `chroma` the member chroma
holding cb and cr. The numbers are the command's to the last bit. Raises ValueError with the
command's message when a file cannot be read or the pictures differ in size.)";

#ifdef ZOMI_PYTHON_DECODERS
// zomi-compare's reading settings from the keyword arguments.
ReadSettings read_settings(const py::object& size, bool raw, bool jpeg_y, bool chroma) {
    ReadSettings settings;
    settings.raw = raw;
    settings.jpeg_y = jpeg_y;
    settings.chroma = chroma;
    if (!size.is_none()) {
        // A single number means a square: size=512 reads 512 by 512.
        if (py::isinstance<py::int_>(size)) {
            settings.raw_width = settings.raw_height = size.cast<int>();
        } else {
            try {
                // Any sequence of two integers converts, so the list [640, 480] works like the
                // tuple. Whatever does not convert ends in the handler below, which raises
                // TypeError instead of pybind11's own cast error.
                const auto sides = size.cast<std::pair<int, int>>();
                settings.raw_width = sides.first;
                settings.raw_height = sides.second;
            } catch (const py::cast_error&) {
                throw py::type_error("size must be N or (width, height), not " + py::str(size).cast<std::string>());
            }
        }
        // Both sides must lie in 1 to max_side. Refusing 0 here also matters for the test on `raw`
        // below, which takes a width of 0 as no size given.
        if (settings.raw_width < 1 || settings.raw_height < 1 || settings.raw_width > settings.limits.max_side ||
            settings.raw_height > settings.limits.max_side)
            throw py::value_error(format_message(compare_msg::bad_size, settings.limits.max_side,
                                                 py::str(size).cast<std::string>().c_str()));
    }
    // Sides that were given are 1 or more by now, so a width of 0 means that `size` was None; raw
    // bytes carry no size of their own.
    if (raw && settings.raw_width == 0) throw py::value_error(compare_msg::raw_needs_size);
    return settings;
}

// Loads `path`; ValueError with zomi-compare's message when it cannot be read.
void load(InputFile& file, const std::string& path, const ReadSettings& settings) {
    // Failure comes back as text, not as an exception; an empty string means that the file was
    // loaded.
    const std::string error = file.load_whole(path, settings);
    if (!error.empty()) throw py::value_error(error);
}

// Copies `count` planes, from frame `first` on, into a new array that shares no memory with
// `decoded`, so the caller's InputFile may be destroyed on return. With planes3d, 10 frames of 640
// by 480 give the shape (10, 480, 640). Without it the array has room for one plane, so count must
// be 1.
py::array_t<std::uint8_t> frames_array(const Decoded& decoded, std::size_t first, std::size_t count, bool planes3d) {
    const std::size_t plane = static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height);
    std::vector<py::ssize_t> shape;
    if (planes3d) shape.push_back(static_cast<py::ssize_t>(count));
    shape.push_back(decoded.height);
    shape.push_back(decoded.width);
    py::array_t<std::uint8_t> array(shape);
    std::uint8_t* out = array.mutable_data();
    // Each frame has its own source pointer, so the decoder's planes need not be adjacent; in the
    // array frame f starts at byte f * plane.
    for (std::size_t f = 0; f < count; ++f) std::memcpy(out + f * plane, decoded.frames[first + f], plane);
    return array;
}

// Returns frame 0 without a frame axis. A sequence is refused whatever its number of frames, so
// the shape of the result never depends on how long a video is. Chroma is switched off in the
// settings because only the grey plane is returned.
py::array_t<std::uint8_t> read_picture(const std::string& path, const py::object& size, bool raw, bool jpeg_y) {
    InputFile file;
    load(file, path, read_settings(size, raw, jpeg_y, false));
    if (file.decoded().sequence)
        throw py::value_error(path + " is a video (Y4M); zomi.read_frames reads its frames");
    return frames_array(file.decoded(), 0, 1, false);
}

// Keeps the frame axis for a still picture too, giving (1, height, width), so a caller can loop
// over the result in the same way for both kinds of file.
py::array_t<std::uint8_t> read_frames(const std::string& path, const py::object& size, bool raw, bool jpeg_y) {
    InputFile file;
    load(file, path, read_settings(size, raw, jpeg_y, false));
    return frames_array(file.decoded(), 0, file.decoded().frames.size(), true);
}

#endif

// The flags on the argument let numpy convert another dtype to uint8 and copy a view with gaps
// into packed C order. The loop relies on that packing, since it walks the pixels with one pointer
// and no strides.
py::array_t<std::uint8_t> to_grey(const py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>& rgb) {
    if (rgb.ndim() != 3 || rgb.shape(2) != 3)
        throw py::value_error(
            py::str("rgb must be an (height, width, 3) array, not of shape {}").format(rgb.attr("shape")).cast<std::string>());
    py::array_t<std::uint8_t> grey({rgb.shape(0), rgb.shape(1)});
    const std::uint8_t* in = rgb.data();
    std::uint8_t* out = grey.mutable_data();
    const std::size_t count = static_cast<std::size_t>(rgb.shape(0)) * static_cast<std::size_t>(rgb.shape(1));
    // Input moves three bytes for each output byte. Pure red (255, 0, 0) gives (76245 + 500) /
    // 1000, which is 76 after rounding down.
    for (std::size_t i = 0; i < count; ++i, in += 3) out[i] = rgb_to_grey(in[0], in[1], in[2]);
    return grey;
}

#ifdef ZOMI_PYTHON_DECODERS
// `values` must point at ZOMI_FACTOR_COUNT numbers; they are copied into the list.
py::list numbers(const double* values) {
    py::list list;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) list.append(values[k]);
    return list;
}

// Bit k stands for factor k + 1, so flags 18 (bits 1 and 4) give [2, 5], and 0 gives an empty
// list.
py::list range_list(unsigned flags) {
    py::list list;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k)
        if ((flags >> k) & 1u) list.append(k + 1);
    return list;
}

// The members of one plane's score, as zomi-compare's JSON has them.
void plane_members(py::dict& into, const PlaneScore& plane) {
    into["factors"] = numbers(plane.factors);
    into["weighted"] = numbers(plane.weighted);
    into["score"] = plane.score;
    into["out_of_range"] = range_list(plane.out_of_range);
}

// Puts the frame's own plane at the top level of the dict and, if chroma was scored, adds a nested
// dict for each of Cb and Cr with the same members. When it was not scored the key "chroma" is
// absent, not empty. Still pictures, video frames and the mean all pass through here, so their
// members stay alike.
void frame_members(py::dict& into, const PairResult& result, const FrameScore& frame) {
    plane_members(into, frame);
    if (!result.chroma) return;
    py::dict chroma;
    for (int c = 0; c < 2; ++c) {
        py::dict plane;
        plane_members(plane, frame.chroma[c]);
        chroma[c == 0 ? "cb" : "cr"] = plane;
    }
    into["chroma"] = chroma;
}

// Scores a pair of planes as zomi-compare does, with the interpreter lock released; false with
// `status` on a failure of the library.
bool score_plane_unlocked(const std::uint8_t* reference, const std::uint8_t* coded, int width, int height,
                          int block_size, PlaneScore& plane, zomi_status& status) {
    // Other Python threads may run during the scoring, so the planes must not belong to Python
    // objects that they could change. The caller passes planes of its own InputFile objects and of
    // a local vector. The lock is back before the function returns.
    py::gil_scoped_release unlocked;
    return score_plane(reference, coded, width, height, block_size, plane, status);
}

// Reads both files whole, checks that they match, scores frame by frame, and builds the dict last.
// Both InputFile objects live to the end of the call, because `ref` and `coded` are references
// into them and the scoring reads their planes in place.
py::dict score_files(const std::string& reference_path, const std::string& coded_path, int block_size,
                     const py::object& size, bool raw, bool chroma, bool jpeg_y) {
    // Tested before any file is opened, so a bad block size costs no decoding.
    if (block_size < 1) throw py::value_error(py::str("block_size must be 1 or more, not {}").format(block_size));
    const ReadSettings settings = read_settings(size, raw, jpeg_y, chroma);
    InputFile reference_file, coded_file;
    load(reference_file, reference_path, settings);
    load(coded_file, coded_path, settings);
    const Decoded& ref = reference_file.decoded();
    const Decoded& coded = coded_file.decoded();
    if (ref.width != coded.width || ref.height != coded.height)
        throw py::value_error(format_message(compare_msg::size_mismatch, reference_path.c_str(), ref.width, ref.height,
                                             coded_path.c_str(), coded.width, coded.height));
    // Frames are paired by index, so the counts must agree. A still picture can therefore be
    // scored against a video of one frame.
    if (ref.frames.size() != coded.frames.size())
        throw py::value_error(format_message(compare_msg::frame_mismatch, reference_path.c_str(),
                                             static_cast<long long>(ref.frames.size()), coded_path.c_str(),
                                             static_cast<long long>(coded.frames.size())));
    PairResult result;
    // One video is enough for the video layout: a still picture against a one-frame video gives
    // frame_count 1 with frames, mean and minimum.
    result.sequence = ref.sequence || coded.sequence;
    result.colour = ref.colour || coded.colour;
    // Asking for chroma on two grey files is no error; the request is dropped here, as neither
    // side has colour planes to score.
    result.chroma = chroma && result.colour;
    result.jpeg_y = ref.jpeg_y || coded.jpeg_y;
    result.reference_range = ref.luma_range;
    result.coded_range = coded.luma_range;
    // --chroma: both sides' Cb and Cr planes of one size, a grey side taking the colour side's.
    const int ref_chroma[2] = {ref.chroma_width > 0 ? ref.chroma_width : ref.width,
                               ref.chroma_height > 0 ? ref.chroma_height : ref.height};
    // A chroma width or height of 0 falls back to that of the grey plane, on either side.
    const int coded_chroma[2] = {coded.chroma_width > 0 ? coded.chroma_width : coded.width,
                                 coded.chroma_height > 0 ? coded.chroma_height : coded.height};
    // Only two colour files can disagree here: a grey side has no chroma planes and takes the size
    // of the other.
    if (result.chroma && ref.colour && coded.colour &&
        (ref_chroma[0] != coded_chroma[0] || ref_chroma[1] != coded_chroma[1]))
        throw py::value_error(format_message(compare_msg::chroma_size_mismatch, reference_path.c_str(), ref_chroma[0],
                                             ref_chroma[1], coded_path.c_str(), coded_chroma[0], coded_chroma[1]));
    // For a grey reference and a 640 by 480 coded file with 4:2:0 chroma, this gives 320 by 240
    // from the coded side.
    const int chroma_width = ref.colour ? ref_chroma[0] : coded_chroma[0];
    const int chroma_height = ref.colour ? ref_chroma[1] : coded_chroma[1];
    const std::size_t chroma_size = static_cast<std::size_t>(chroma_width) * static_cast<std::size_t>(chroma_height);
    // 128 is the Cb and Cr value of a colourless pixel. This one plane stands in for both chroma
    // planes of a grey side, in every frame, so a grey file is compared as a picture without
    // colour.
    const std::vector<std::uint8_t> neutral(chroma_size, 128);
    for (std::size_t f = 0; f < ref.frames.size(); ++f) {
        FrameScore frame;
        zomi_status status = ZOMI_OK;
        bool ok = score_plane_unlocked(ref.frames[f], coded.frames[f], ref.width, ref.height, block_size, frame, status);
        // Stops at the first failure, so that `status` still holds the code of the plane that
        // failed when it is read below.
        for (int c = 0; c < 2 && ok && result.chroma; ++c) {
            const std::vector<std::uint8_t>& ref_plane = c == 0 ? ref.cb : ref.cr;
            const std::vector<std::uint8_t>& coded_plane = c == 0 ? coded.cb : coded.cr;
            // A video's planes frame after frame; a still picture's one plane.
            ok = score_plane_unlocked(ref_plane.empty() ? neutral.data() : ref_plane.data() + f * chroma_size,
                                      coded_plane.empty() ? neutral.data() : coded_plane.data() + f * chroma_size,
                                      chroma_width, chroma_height, block_size, frame.chroma[c], status);
        }
        if (!ok) {
            const std::string message = format_message(compare_msg::score_failed, coded_path.c_str(), reference_path.c_str(),
                                                       zomi_status_message(status));
            // pybind11 turns bad_alloc into MemoryError, so lack of memory stays distinct from the
            // other failures, which become a ValueError naming both files.
            if (status == ZOMI_NO_MEMORY) throw std::bad_alloc();
            throw py::value_error(message);
        }
        result.frames.push_back(frame);
    }
    py::dict out;
    out["reference"] = reference_path;
    out["coded"] = coded_path;
    out["width"] = ref.width;
    out["height"] = ref.height;
    out["block_size"] = block_size;
    // The member appears as soon as one side states a range; the side that states none is then
    // reported as "full".
    if (!result.reference_range.empty() || !result.coded_range.empty()) {
        py::dict range;
        range["reference"] = result.reference_range.empty() ? "full" : result.reference_range;
        range["coded"] = result.coded_range.empty() ? "full" : result.coded_range;
        range["scored"] = "full";
        out["luma_range"] = range;
    }
    if (result.jpeg_y) out["grey"] = "JPEG Y channel";
    if (result.colour) {
        out["colour"] = true;
        out["chroma_scored"] = result.chroma;
    }
    // Two still pictures put their members straight into the outer dict, with no frame list, mean
    // or minimum.
    if (!result.sequence) {
        frame_members(out, result, result.frames[0]);
        return out;
    }
    out["frame_count"] = result.frames.size();
    py::list frames;
    for (std::size_t f = 0; f < result.frames.size(); ++f) {
        py::dict frame;
        // Frames are numbered from 1 in the result, while the loop and lowest_frame count from 0.
        frame["frame"] = f + 1;
        frame_members(frame, result, result.frames[f]);
        frames.append(frame);
    }
    out["frames"] = frames;
    py::dict mean;
    // The mean comes back as a FrameScore, so it gets the same members as a single frame, chroma
    // included when it was scored.
    frame_members(mean, result, mean_over_frames(result));
    out["mean"] = mean;
    // An index into result.frames: index 0 is reported as frame 1. Only the number and the grey
    // plane's score are given here; the frame's other values are in the list of frames.
    const std::size_t lowest = lowest_frame(result);
    py::dict minimum;
    minimum["frame"] = lowest + 1;
    minimum["score"] = result.frames[lowest].score;
    out["minimum"] = minimum;
    return out;
}

#else
// Without zomi-compare's decoders in the build, the functions that read files say so.
[[noreturn]] void no_decoders(const char* function) {
    throw std::runtime_error(std::string("zomi.") + function +
                             " needs zomi-compare's decoders, which this build lacks (libpng and libjpeg were not found)");
}

// These have the same parameter lists as the functions of the full build, so the registration
// below serves both builds without a condition.
py::array_t<std::uint8_t> read_picture(const std::string&, const py::object&, bool, bool) { no_decoders("read_picture"); }
py::array_t<std::uint8_t> read_frames(const std::string&, const py::object&, bool, bool) { no_decoders("read_frames"); }
py::dict score_files(const std::string&, const std::string&, int, const py::object&, bool, bool, bool) {
    no_decoders("score_files");
}
#endif

}  // namespace

namespace zomi_python {

// Arguments after kw_only must be named by the caller: read_picture(path, raw=True) works,
// read_picture(path, None, True) raises TypeError. The defaults are set here alone, as the C++
// functions have none.
void add_file_functions(py::module_& module) {
    using namespace pybind11::literals;
    module.def("read_picture", &read_picture, read_picture_doc, "path"_a, py::kw_only(), "size"_a = py::none(),
               "raw"_a = false, "jpeg_y"_a = false);
    module.def("read_frames", &read_frames, read_frames_doc, "path"_a, py::kw_only(), "size"_a = py::none(),
               "raw"_a = false, "jpeg_y"_a = false);
    module.def("to_grey", &to_grey, to_grey_doc, "rgb"_a);
    module.def("score_files", &score_files, score_files_doc, "reference"_a, "coded"_a, "block_size"_a = 8, py::kw_only(),
               "size"_a = py::none(), "raw"_a = false, "chroma"_a = false, "jpeg_y"_a = false);
}

}  // namespace zomi_python
