// Arrays given to the module: checked, and described (or copied) as pictures the library reads.
#include "picture_argument.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "messages.h"

namespace py = pybind11;

namespace zomi_python {

namespace {

// Number of dimensions of a picture: rows and columns.
constexpr py::ssize_t picture_ndim = 2;

// Describes the pixels of a checked array in place, when the library can read them there: the
// columns of a row must be adjacent bytes, and rows must not overlap (|row stride| >= width).
// Returns false when it cannot.
bool describe_in_place(const py::array& array, zomi_picture& picture) {
    const py::ssize_t height = array.shape(0);
    const py::ssize_t width = array.shape(1);
    const py::ssize_t column_step = array.strides(1);
    const py::ssize_t row_step = array.strides(0);
    if (width > 1 && column_step != 1) {
        return false;
    }
    if (height > 1 && std::llabs(row_step) < width) {
        return false;
    }
    picture.pixels = static_cast<const std::uint8_t*>(array.data());
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.stride = height > 1 ? row_step : 0;  // a single row has no meaningful row step
    return true;
}

// Describes `argument` as a picture, replacing its array by a packed copy when needed.
void describe_picture(PictureArgument& argument) {
    if (describe_in_place(argument.array, argument.picture)) {
        return;
    }
    using packed_array = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;
    argument.array = packed_array::ensure(argument.array);
    if (!argument.array) {
        throw py::error_already_set();
    }
    if (!describe_in_place(argument.array, argument.picture)) {
        throw std::logic_error("a packed copy is not readable in place");
    }
}

}  // namespace

py::str shape_text(const py::array& array) {
    return py::repr(array.attr("shape"));
}

py::array checked_array(const py::object& given, const char* name) {
    const bool is_array = py::isinstance<py::array>(given);
    py::array array = py::array::ensure(given);
    if (!array || (!is_array && array.dtype().kind() == 'O')) {
        throw py::type_error(py::str(pymsg::not_an_array).format(py::arg("name") = name,
                                                                 py::arg("type") = py::type::handle_of(given).attr("__name__")));
    }
    if (!py::isinstance<py::array_t<std::uint8_t>>(array)) {
        throw py::value_error(py::str(pymsg::wrong_dtype).format(py::arg("name") = name, py::arg("dtype") = array.dtype()));
    }
    if (array.ndim() != picture_ndim) {
        throw py::value_error(py::str(pymsg::wrong_ndim)
                                  .format(py::arg("name") = name, py::arg("ndim") = array.ndim(),
                                          py::arg("shape") = shape_text(array)));
    }
    return array;
}

void describe_pictures(PictureArgument& reference, PictureArgument& coded) {
    const py::str reference_shape = shape_text(reference.array);
    if (reference.array.shape(0) != coded.array.shape(0) || reference.array.shape(1) != coded.array.shape(1)) {
        throw py::value_error(py::str(pymsg::different_shapes)
                                  .format(py::arg("reference") = reference_shape, py::arg("coded") = shape_text(coded.array)));
    }
    if (reference.array.size() == 0) {
        throw py::value_error(py::str(pymsg::empty_pictures).format(py::arg("shape") = reference_shape));
    }
    // Sides the library refuses are refused before any copy: a broadcast view can be far larger
    // than the memory behind it.
    if (reference.array.shape(0) > ZOMI_MAX_SIDE || reference.array.shape(1) > ZOMI_MAX_SIDE) {
        throw py::value_error(py::str(pymsg::library_failure)
                                  .format(py::arg("message") = zomi_status_message(ZOMI_TOO_LARGE),
                                          py::arg("shape") = reference_shape));
    }
    describe_picture(reference);
    describe_picture(coded);
}

}  // namespace zomi_python
