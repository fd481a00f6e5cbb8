// The Python module zomi: the quality score of libzomi on numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>

#include "file_functions.h"
#include "composite.h"
#include "picture_argument.h"
#include "result.h"
#include "score_call.h"
#include "zomi.h"

namespace py = pybind11;
using zomi_python::PictureArgument;
using zomi_python::Result;

namespace {

constexpr const char module_doc[] = R"(The zomi objective quality score of a coded 8-bit grey picture against its reference.

score(reference, coded) gives the five distortion factors, their weighted values and the score
(higher is better; identical pictures score 5.797); maps(reference, coded) gives each factor's map.
Pictures are 2-D numpy arrays of uint8 of any height and width (each at most 16383), row 0
first; views whose columns are adjacent bytes, such as a[10:200, 30:90], are read in place, and
others, such as a[:, ::2], are copied first. The numbers are those the zomi command prints, to the
last digit.

Calls release the interpreter lock while they compute, so other Python threads run meanwhile;
the library itself scores one pair at a time per process (its frequency transform keeps
process-wide scratch), so score many pairs in parallel with processes.)";

constexpr const char score_doc[] = R"(Scores `coded` against `reference`: two 2-D uint8 arrays of the same shape (height, width).
`block_size` is the spacing of the coding block grid measured by the blocking factor (factor 3).

Raises TypeError when an argument does not convert to an array of numbers (None, a dict),
ValueError for another dtype than uint8 (a list of numbers converts to int64), another number of
dimensions than 2, pictures of different shapes, empty pictures, a side above 16383 or
a block size below 1, and MemoryError when the library's planes cannot be allocated.)";

constexpr const char maps_doc[] = R"(The five factor maps of the pair, factor 1 first: each a float64 array of the pictures' shape,
the values whose range zomi -d 2 prints and whose stretched bytes zomi -f writes. The arguments
and errors are those of score().)";

constexpr const char result_doc[] = R"(The outcome of score(): five factors, their weighted values and the score.

The score is 5.797 + 0.035 f1 + 0.044 f2 + 0.01 f3 - 0.132 f4 - 0.135 f5.)";

// The factors of the result `mask` marks (bit k-1 for factor k), as a tuple of factor numbers.
py::tuple factor_numbers(unsigned mask) {
    py::list numbers;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        if (mask & (1u << k)) {
            numbers.append(k + 1);
        }
    }
    return py::tuple(numbers);
}

py::tuple float_tuple(const std::array<double, ZOMI_FACTOR_COUNT>& values) {
    py::tuple tuple(ZOMI_FACTOR_COUNT);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        tuple[k] = py::float_(values[k]);
    }
    return tuple;
}

py::dict as_dict(const Result& result) {
    py::dict fields;
    fields["score"] = result.score;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        fields[py::str("factor{}").format(k + 1)] = result.factors[k];
    }
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        fields[py::str("weighted{}").format(k + 1)] = result.weighted[k];
    }
    fields["out_of_range"] = factor_numbers(result.out_of_range);
    return fields;
}

py::str result_repr(const Result& result) {
    return py::str("zomi.Result(score={!r}, factors={!r}, weighted={!r}, out_of_range={!r})")
        .format(result.score, float_tuple(result.factors), float_tuple(result.weighted),
                factor_numbers(result.out_of_range));
}

// The checked pair of a call, described for the library.
struct Pair {
    PictureArgument reference;
    PictureArgument coded;
};

Pair checked_pair(const py::object& reference, const py::object& coded) {
    Pair pair{{zomi_python::checked_array(reference, "reference"), {}},
              {zomi_python::checked_array(coded, "coded"), {}}};
    zomi_python::describe_pictures(pair.reference, pair.coded);
    return pair;
}

Result score(const py::object& reference, const py::object& coded, const py::int_& block_size) {
    const int block = zomi_python::block_size_argument(block_size);
    const Pair pair = checked_pair(reference, coded);
    return zomi_python::score_pair(pair.reference, pair.coded, block, {});
}

py::tuple maps(const py::object& reference, const py::object& coded, const py::int_& block_size) {
    const int block = zomi_python::block_size_argument(block_size);
    const Pair pair = checked_pair(reference, coded);
    const py::ssize_t height = pair.reference.picture.height;
    const py::ssize_t width = pair.reference.picture.width;
    // One block for all five maps; each map handed out is a view of it that keeps it alive.
    py::array_t<double> block_of_maps({py::ssize_t{ZOMI_FACTOR_COUNT}, height, width});
    std::array<double*, ZOMI_FACTOR_COUNT> pointers{};
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        pointers[k] = block_of_maps.mutable_data(k, 0, 0);
    }
    zomi_python::score_pair(pair.reference, pair.coded, block, pointers);
    py::tuple result(ZOMI_FACTOR_COUNT);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        const py::ssize_t row_bytes = width * static_cast<py::ssize_t>(sizeof(double));
        result[k] = py::array_t<double>({height, width}, {row_bytes, py::ssize_t{sizeof(double)}}, pointers[k],
                                        block_of_maps);
    }
    return result;
}

// What pickling keeps of a result, so that results travel between processes (Dask, multiprocessing).
py::tuple result_state(const Result& result) {
    return py::make_tuple(float_tuple(result.factors), float_tuple(result.weighted), result.score, result.out_of_range);
}

Result result_from_state(const py::tuple& state) {
    if (state.size() != 4) {
        throw std::runtime_error("invalid zomi.Result state");
    }
    Result result;
    const auto factors = state[0].cast<py::sequence>();
    const auto weighted = state[1].cast<py::sequence>();
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        result.factors[k] = factors[k].cast<double>();
        result.weighted[k] = weighted[k].cast<double>();
    }
    result.score = state[2].cast<double>();
    result.out_of_range = state[3].cast<unsigned>();
    return result;
}

}  // namespace

PYBIND11_MODULE(zomi, module) {
    module.doc() = module_doc;
    module.attr("__version__") = zomi_version();
    module.attr("FACTOR_COUNT") = ZOMI_FACTOR_COUNT;
    module.attr("MAX_SIDE") = ZOMI_MAX_SIDE;

    py::class_<Result>(module, "Result", result_doc)
        .def_property_readonly(
            "factors", [](const Result& r) { return float_tuple(r.factors); }, "The five factors f1 .. f5.")
        .def_property_readonly(
            "weighted", [](const Result& r) { return float_tuple(r.weighted); },
            "Each factor times its weight in the score (0.035, 0.044, 0.01, -0.132, -0.135).")
        .def_property_readonly(
            "score", [](const Result& r) { return r.score; }, "5.797 plus the sum of the weighted factors; higher is better.")
        .def_property_readonly(
            "out_of_range", [](const Result& r) { return factor_numbers(r.out_of_range); },
            "The numbers (1 to 5) of the factors whose weighted value is beyond its design range\n"
            "(0.1, 0.1, 1.5, 3.5, 3.5), those zomi warns about; empty when there are none.")
        .def("as_dict", &as_dict,
             "The result as one flat dict: score, factor1 .. factor5, weighted1 .. weighted5, out_of_range.")
        .def("__repr__", &result_repr)
        .def(py::pickle(&result_state, &result_from_state));

    module.def("score", &score, score_doc, py::arg("reference"), py::arg("coded"), py::arg("block_size") = 8);
    module.def("maps", &maps, maps_doc, py::arg("reference"), py::arg("coded"), py::arg("block_size") = 8);
    zomi_python::add_file_functions(module);
    zomi_python::register_composite(module);
}
