// The composite picture of a pair drawn into a numpy array with zomi-compare's own drawing code.
#include "composite.h"

#include <pybind11/numpy.h>

#include <cstring>
#include <string>
#include <vector>

#include "picture_argument.h"
#include "report/composite.h"
#include "score_call.h"

namespace py = pybind11;

namespace zomi_python {
namespace {

// Checks the two arrays, scores them with all the factor maps requested, passes pixels, maps and
// results to render_composite, and copies the finished canvas into a new numpy array. The pixel
// copies and maps are buffers of the call itself; the drawing input receives pointers to them, so
// they must live until the drawing ends.
constexpr const char composite_doc[] = R"(The composite picture of the pair as zomi-compare --composite draws it: the reference, the
coded picture and the five factor maps, each with its colour bar and the values printed on it,
the factors, weighted factors and the score. Returns a (height, width, 3) uint8 RGB array, for
display with matplotlib's imshow or saving with any image library.

`scale` is "fixed" (each factor's documented fixed scale, so that two codings compare) or
"stretch" (each map stretched to its own range); `overlay` draws the maps over the reference in
grey. The arguments and errors of score() apply; ValueError for another scale.)";

// The pixels of a described picture as packed rows.
std::vector<std::uint8_t> packed(const zomi_picture& picture) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    // A stride of 0 means rows without gaps. With width 90 and stride 640, row 2 starts at byte
    // 1280 of the source and at byte 180 of the result.
    const std::ptrdiff_t stride = picture.stride == 0 ? picture.width : picture.stride;
    for (int r = 0; r < picture.height; ++r)
        std::memcpy(&pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(picture.width)], picture.pixels + r * stride,
                    static_cast<std::size_t>(picture.width));
    return pixels;
}

py::array_t<std::uint8_t> composite(const py::object& reference, const py::object& coded, const py::int_& block_size,
                                    const std::string& scale, bool overlay) {
    // Tested before the arrays, so a wrong scale costs no conversion or scoring.
    if (scale != "fixed" && scale != "stretch") throw py::value_error("scale must be 'fixed' or 'stretch', not '" + scale + "'");
    const int block = block_size_argument(block_size);
    PictureArgument ref{checked_array(reference, "reference"), {}};
    PictureArgument cod{checked_array(coded, "coded"), {}};
    // Must run before the sizes are read. Width and height are then taken from the reference
    // alone, which needs both pictures to have one shape.
    describe_pictures(ref, cod);
    const int width = ref.picture.width, height = ref.picture.height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // One block holds the maps one after another, map k starting at k * count: for a 4 by 3 pair,
    // count is 12 and factor 3 (k = 2) starts at element 24.
    std::vector<double> maps(count * ZOMI_FACTOR_COUNT);
    std::array<double*, ZOMI_FACTOR_COUNT> pointers{};
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) pointers[k] = maps.data() + k * count;
    const Result result = score_pair(nullptr, &ref, cod, block, pointers);
    const std::vector<std::uint8_t> reference_pixels = packed(ref.picture), coded_pixels = packed(cod.picture);

    CompositeInput input;
    input.reference = reference_pixels.data();
    input.coded = coded_pixels.data();
    input.width = width;
    input.height = height;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        input.maps[k] = pointers[k];
        input.factors[k] = result.factors[k];
        input.weighted[k] = result.weighted[k];
    }
    input.score = result.score;
    input.out_of_range = result.out_of_range;
    input.mode = scale == "fixed" ? ScaleMode::fixed : ScaleMode::stretch;
    input.overlay = overlay;
    // A one-pixel placeholder, declared here so that the canvas assigned in the unlocked scope is
    // still there after it.
    Canvas canvas(1, 1, {0, 0, 0});
    {
        // The input refers to C++ buffers only, so drawing needs no interpreter lock. The lock is
        // taken back at the end of this scope, before the numpy array is made.
        py::gil_scoped_release unlocked;
        canvas = render_composite(input);
    }
    py::array_t<std::uint8_t> picture({py::ssize_t{canvas.height}, py::ssize_t{canvas.width}, py::ssize_t{3}});
    // One copy for the whole picture: it needs rgb to hold exactly height * width * 3 bytes, row
    // after row.
    std::memcpy(picture.mutable_data(), canvas.rgb.data(), canvas.rgb.size());
    return picture;
}

}  // namespace

void register_composite(py::module_& module) {
    module.def("composite", &composite, composite_doc, py::arg("reference"), py::arg("coded"), py::arg("block_size") = 8,
               py::arg("scale") = "fixed", py::arg("overlay") = false);
}

}  // namespace zomi_python
