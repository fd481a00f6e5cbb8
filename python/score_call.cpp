#include "score_call.h"

#include <climits>

#include "messages.h"

namespace py = pybind11;

namespace zomi_python {

namespace {

// The Python exception that stands for a failed status.
PyObject* exception_for(zomi_status status) {
    switch (status) {
    case ZOMI_NO_MEMORY:
        return PyExc_MemoryError;
    case ZOMI_INVALID_ARGUMENT:
    case ZOMI_SIZE_MISMATCH:
    case ZOMI_TOO_LARGE:
        return PyExc_ValueError;
    default:
        return PyExc_RuntimeError;
    }
}

[[noreturn]] void raise_status(zomi_status status, const PictureArgument& reference) {
    const py::str text = py::str(pymsg::library_failure)
                             .format(py::arg("message") = zomi_status_message(status),
                                     py::arg("shape") = shape_text(reference.array));
    PyErr_SetObject(exception_for(status), text.ptr());
    throw py::error_already_set();
}

}  // namespace

int block_size_argument(const py::int_& given) {
    const py::int_ smallest(1);
    if (given < smallest) {
        throw py::value_error(py::str(pymsg::bad_block_size).format(py::arg("value") = given));
    }
    const py::int_ largest(INT_MAX);
    return given > largest ? INT_MAX : given.cast<int>();
}

Result score_pair(const PictureArgument& reference, const PictureArgument& coded, int block_size,
                  const std::array<double*, ZOMI_FACTOR_COUNT>& maps) {
    zomi_options options = zomi_default_options();
    options.block_size = block_size;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        options.factor_maps[k] = maps[k];
    }
    zomi_result scored{};
    zomi_status status;
    {
        py::gil_scoped_release unlocked;
        status = zomi_score(&reference.picture, &coded.picture, &options, &scored);
    }
    if (status != ZOMI_OK) {
        raise_status(status, reference);
    }
    Result result;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        result.factors[k] = scored.factors[k];
        result.weighted[k] = scored.weighted[k];
    }
    result.score = scored.score;
    result.out_of_range = scored.out_of_range;
    return result;
}

}  // namespace zomi_python
