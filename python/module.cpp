// The Python module zomi: the quality score of libzomi on numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>

#include "file_functions.h"
#include "composite.h"
#include "messages.h"
#include "picture_argument.h"
#include "result.h"
#include "score.h"
#include "score_call.h"
#include "zomi.h"

namespace py = pybind11;
using zomi_python::PictureArgument;
using zomi_python::Result;

namespace {

// Binds the scoring functions, Result and Engine to Python. Module functions and Engine methods
// meet in score_on and score_maps_on, the first passing a null engine and the second their open
// handle. There the block size is checked, checked_pair turns the arrays into described pictures,
// and score_pair computes, writing any maps straight into numpy memory. An Engine may be given
// None as the reference, in which case the one it holds is used; with a null engine None is
// treated like any other argument. The initialiser at the end registers all this together with the
// constants of the factor table.
constexpr const char module_doc[] = R"(The zomi objective quality score of a coded 8-bit grey picture against its reference.

score(reference, coded) gives the five distortion factors, their weighted values and the score
(higher is better; identical pictures score 5.797); maps(reference, coded) gives each factor's map,
and score_maps(reference, coded) both from one call. An Engine does the same on several threads
per call and keeps what depends only on the picture size, and on a reference set with
set_reference(), from one call to the next.
Pictures are 2-D numpy arrays of uint8 of any height and width (each at most 16383), row 0
first; views whose columns are adjacent bytes, such as a[10:200, 30:90], are read in place, and
others, such as a[:, ::2], are copied first. The numbers are those the zomi command prints, to the
last digit.

Calls release the interpreter lock while they compute and the library takes no process-wide
lock, so calls from several Python threads run in parallel on as many cores (give each thread its
own Engine, or use the module's functions, which make a one-thread engine per call; one Engine
runs one call at a time). Ctrl-C during a call from the main thread ends it within a few
hundredths of a second with KeyboardInterrupt.)";

constexpr const char score_doc[] = R"(Scores `coded` against `reference`: two 2-D uint8 arrays of the same shape (height, width).
`block_size` is the spacing of the coding block grid measured by the blocking factor (factor 3).

Raises TypeError when an argument does not convert to an array of numbers (None, a dict),
ValueError for another dtype than uint8 (a list of numbers converts to int64), another number of
dimensions than 2, pictures of different shapes, empty pictures, a side above 16383 or
a block size below 1, and MemoryError when the library's planes cannot be allocated.)";

constexpr const char maps_doc[] = R"(The five factor maps of the pair, factor 1 first: each a float64 array of the pictures' shape,
the values whose range zomi -d 2 prints and whose stretched bytes zomi -f writes. The arguments
and errors are those of score().)";

constexpr const char score_maps_doc[] = R"(score() and maps() from one call: (Result, maps), computing the factors once.)";

constexpr const char engine_doc[] = R"(A scorer that runs each call on `threads` threads and keeps its work between calls.

threads=0 (the default) uses as many threads as the processors this process may run on. It keeps
the planes, the transform's scratch and the weight tables of the last picture size, and the
reference given to set_reference() with its edge map and energies; close() (or the end of a
with block, or the object's deletion) frees them. The numbers are those of the module's
functions, to the last bit, whatever the thread count. One Engine runs one call at a time: calls
from several threads on one Engine take turns.)";

constexpr const char engine_score_doc[] = R"(As zomi.score(). With reference=None, against the reference given to set_reference().)";
constexpr const char engine_maps_doc[] = R"(As zomi.maps(). With reference=None, against the reference given to set_reference().)";
constexpr const char engine_score_maps_doc[] =
    R"(As zomi.score_maps(). With reference=None, against the reference given to set_reference().)";
constexpr const char set_reference_doc[] = R"(Keeps a copy of `reference` (a 2-D uint8 array) and what depends on it alone, so that
score(None, coded) and the like skip that work. RuntimeError when the engine is closed.)";

constexpr const char result_doc[] = R"(The outcome of score(): five factors, their weighted values and the score.

The score is WEIGHTS[0] + the sum of WEIGHTS[k] fk: 5.797 + 0.035 f1 + 0.044 f2 + 0.01 f3 - 0.132 f4 - 0.135 f5.)";

// The factors of the result `mask` marks (bit k-1 for factor k), as a tuple of factor numbers.
py::tuple factor_numbers(unsigned mask) {
    py::list numbers;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        // For example, mask 20 has bits 2 and 4 set and gives (3, 5); mask 0 gives an empty tuple.
        if (mask & (1u << k)) {
            numbers.append(k + 1);
        }
    }
    return py::tuple(numbers);
}

// Makes a new tuple of Python floats at each call, so nothing that Python does with it can change
// the Result.
py::tuple float_tuple(const std::array<double, ZOMI_FACTOR_COUNT>& values) {
    py::tuple tuple(ZOMI_FACTOR_COUNT);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        tuple[k] = py::float_(values[k]);
    }
    return tuple;
}

// Python dicts keep insertion order, so the order of these statements is the order of the keys:
// score, all factors, all weighted values, then out_of_range. Each number has a key of its own, as
// in factor1, which suits one row of a table; out_of_range alone is a tuple.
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

// The !r conversions use Python's repr, which writes a float with enough digits to read back the
// same value, so the text loses no precision.
py::str result_repr(const Result& result) {
    return py::str("zomi.Result(score={!r}, factors={!r}, weighted={!r}, out_of_range={!r})")
        .format(result.score, float_tuple(result.factors), float_tuple(result.weighted),
                factor_numbers(result.out_of_range));
}

// The checked pair of a call, described for the library; without a reference (None, allowed
// where the engine's held reference stands in), the coded picture alone.
struct Pair {
    PictureArgument reference;
    PictureArgument coded;
    // When false, `reference` is empty and was never described, so callers must pass a null
    // pointer in its place.
    bool has_reference;
};

// `held_reference` says whether None is allowed for the reference, which callers grant when they
// have an engine. Without that, None goes to checked_array like any other object. Whether the
// engine really holds a reference is not looked at here.
Pair checked_pair(const py::object& reference, const py::object& coded, bool held_reference) {
    if (held_reference && reference.is_none()) {
        Pair pair{{}, {zomi_python::checked_array(coded, "coded"), {}}, false};
        // describe_pictures works on two pictures, so the coded one is described beside a copy of
        // itself. Their shapes agree by construction, which leaves only the checks that concern a
        // single picture. The copy is dropped; the description that counts is the one in
        // pair.coded.
        PictureArgument copy = pair.coded;
        zomi_python::describe_pictures(copy, pair.coded);
        return pair;
    }
    Pair pair{{zomi_python::checked_array(reference, "reference"), {}},
              {zomi_python::checked_array(coded, "coded"), {}}, true};
    zomi_python::describe_pictures(pair.reference, pair.coded);
    return pair;
}

// The five maps of a call: one block, each map a view of it that keeps it alive.
struct MapBlock {
    py::array_t<double> block;
    // Addresses inside `block`, one for each factor, valid as long as that array lives.
    std::array<double*, ZOMI_FACTOR_COUNT> pointers{};

    // Allocates one array of shape (ZOMI_FACTOR_COUNT, height, width). Its values are not set
    // until the scoring writes them. Height and width must be at least 1, as element (k, 0, 0) has
    // to exist, so the pictures are checked before a MapBlock is made.
    MapBlock(py::ssize_t height, py::ssize_t width) : block({py::ssize_t{ZOMI_FACTOR_COUNT}, height, width}) {
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) pointers[k] = block.mutable_data(k, 0, 0);
    }

    py::tuple views() {
        const py::ssize_t height = block.shape(1);
        const py::ssize_t width = block.shape(2);
        py::tuple result(ZOMI_FACTOR_COUNT);
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            const py::ssize_t row_bytes = width * static_cast<py::ssize_t>(sizeof(double));
            // Naming `block` as the base makes numpy use its memory without a copy and hold a
            // reference to it. The memory is freed when the last view is gone, so keeping a single
            // map keeps all five: for 1000 by 1000 pixels, 40 MB and not 8.
            result[k] = py::array_t<double>({height, width}, {row_bytes, py::ssize_t{sizeof(double)}}, pointers[k], block);
        }
        return result;
    }
};

// The block size is checked before the pictures, so with both wrong the caller hears of the block
// size. The empty braces at the end pass no map pointers, so only the numbers are computed.
Result score_on(zomi_engine* engine, const py::object& reference, const py::object& coded, const py::int_& block_size) {
    const int block = zomi_python::block_size_argument(block_size);
    const Pair pair = checked_pair(reference, coded, engine != nullptr);
    return zomi_python::score_pair(engine, pair.has_reference ? &pair.reference : nullptr, pair.coded, block, {});
}

py::tuple score_maps_on(zomi_engine* engine, const py::object& reference, const py::object& coded,
                        const py::int_& block_size) {
    const int block = zomi_python::block_size_argument(block_size);
    const Pair pair = checked_pair(reference, coded, engine != nullptr);
    // Sized from the coded picture, because the reference may be empty when the engine's own
    // stands in.
    MapBlock maps(pair.coded.picture.height, pair.coded.picture.width);
    const Result result =
        zomi_python::score_pair(engine, pair.has_reference ? &pair.reference : nullptr, pair.coded, block, maps.pointers);
    return py::make_tuple(result, maps.views());
}

Result score(const py::object& reference, const py::object& coded, const py::int_& block_size) {
    return score_on(nullptr, reference, coded, block_size);
}

// Takes element 1 of the (Result, maps) pair. The score is computed as well and thrown away, so a
// caller who needs both should use score_maps and not make two calls.
py::tuple maps(const py::object& reference, const py::object& coded, const py::int_& block_size) {
    return score_maps_on(nullptr, reference, coded, block_size)[1];
}

py::tuple score_maps(const py::object& reference, const py::object& coded, const py::int_& block_size) {
    return score_maps_on(nullptr, reference, coded, block_size);
}

// The Python Engine: a library engine handle, freed by close() or with the object.
class PyEngine {
public:
    // A negative count is refused before the library is asked, and a null handle, the library's
    // own refusal, raises the same message. An exception here leaves nothing to free, because no
    // engine was made.
    explicit PyEngine(int threads) {
        if (threads < 0) throw py::value_error(py::str(pymsg::bad_threads).format(py::arg("value") = threads));
        engine_ = zomi_engine_create(threads);
        if (engine_ == nullptr) throw py::value_error(py::str(pymsg::bad_threads).format(py::arg("value") = threads));
    }
    // The object owns its handle, so a copy would release the same engine a second time.
    PyEngine(const PyEngine&) = delete;
    PyEngine& operator=(const PyEngine&) = delete;
    ~PyEngine() { zomi_engine_release(engine_); }

    void close() {
        zomi_engine_release(engine_);
        // Cleared so that open() can tell that the engine is closed, and so that a second close()
        // or the destructor passes null and not the released handle.
        engine_ = nullptr;
    }
    // Asks the library, as the constructor's argument is not kept; on a closed engine it raises
    // like the other methods.
    int threads() const { return zomi_engine_threads(open()); }
    Result score(const py::object& reference, const py::object& coded, const py::int_& block_size) {
        // open() runs before score_on starts, so a closed engine is reported before any argument
        // is looked at.
        return score_on(open(), reference, coded, block_size);
    }
    py::tuple maps(const py::object& reference, const py::object& coded, const py::int_& block_size) {
        return score_maps_on(open(), reference, coded, block_size)[1];
    }
    py::tuple score_maps(const py::object& reference, const py::object& coded, const py::int_& block_size) {
        return score_maps_on(open(), reference, coded, block_size);
    }
    void set_reference(const py::object& reference) {
        // With None as reference and `held_reference` true, checked_pair describes just one
        // picture. The new reference therefore sits in pair.coded, which is what the next line
        // passes on.
        Pair pair = checked_pair(py::none(), reference, true);
        zomi_python::set_reference(open(), pair.coded);
    }

private:
    // Every use of the handle by a method goes through here, except its release. The runtime_error
    // becomes RuntimeError in Python.
    zomi_engine* open() const {
        if (engine_ == nullptr) throw std::runtime_error(pymsg::engine_closed);
        return engine_;
    }
    zomi_engine* engine_ = nullptr;
};

// What pickling keeps of a result, so that results travel between processes (Dask, multiprocessing).
py::tuple result_state(const Result& result) {
    // The order of these four members is the format that result_from_state reads by index; change
    // both together. Only plain floats, tuples and an integer are stored, so they pickle without
    // help.
    return py::make_tuple(float_tuple(result.factors), float_tuple(result.weighted), result.score, result.out_of_range);
}

Result result_from_state(const py::tuple& state) {
    // Only the number of members is tested here; one of the wrong type makes its cast below throw.
    if (state.size() != 4) {
        throw std::runtime_error("invalid zomi.Result state");
    }
    Result result;
    const auto factors = state[0].cast<py::sequence>();
    const auto weighted = state[1].cast<py::sequence>();
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        result.factors[k] = factors[k].cast<double>();
        // The weighted values are restored from the state, not worked out again from the factors,
        // so the copy equals the original to the last bit.
        result.weighted[k] = weighted[k].cast<double>();
    }
    result.score = state[2].cast<double>();
    result.out_of_range = state[3].cast<unsigned>();
    return result;
}

}  // namespace

// Runs once, when Python first imports the module.
PYBIND11_MODULE(zomi, module) {
    module.doc() = module_doc;
    module.attr("__version__") = zomi_version();
    module.attr("FACTOR_COUNT") = ZOMI_FACTOR_COUNT;
    module.attr("MAX_SIDE") = ZOMI_MAX_SIDE;
    // The factors' table of the engine: names, weights (the constant term first) and design ranges.
    py::tuple names(ZOMI_FACTOR_COUNT), weights(ZOMI_FACTOR_COUNT + 1), ranges(ZOMI_FACTOR_COUNT);
    weights[0] = score_weights[0];
    // The engine's tables count factors from 1, and index 0 of the weights is the constant term.
    // Names and ranges move down by one while weights keep their place: factor 1 is
    // FACTOR_NAMES[0] and DESIGN_RANGES[0], but WEIGHTS[1].
    for (int k = 1; k <= ZOMI_FACTOR_COUNT; ++k) {
        names[k - 1] = factor_names[k];
        weights[k] = score_weights[k];
        ranges[k - 1] = design_ranges[k];
    }
    module.attr("FACTOR_NAMES") = names;
    module.attr("WEIGHTS") = weights;
    module.attr("DESIGN_RANGES") = ranges;

    // Registered before the functions that return it, so that pybind11 can write the Python name
    // Result in their signatures. The properties have no setters, so a Result is read-only in
    // Python.
    py::class_<Result>(module, "Result", result_doc)
        .def_property_readonly(
            "factors", [](const Result& r) { return float_tuple(r.factors); }, "The five factors f1 .. f5.")
        .def_property_readonly(
            "weighted", [](const Result& r) { return float_tuple(r.weighted); },
            "Each factor times its weight in the score (zomi.WEIGHTS[1:]).")
        .def_property_readonly(
            "score", [](const Result& r) { return r.score; }, "5.797 plus the sum of the weighted factors; higher is better.")
        .def_property_readonly(
            "out_of_range", [](const Result& r) { return factor_numbers(r.out_of_range); },
            "The numbers (1 to 5) of the factors whose weighted value is beyond its design range\n"
            "(zomi.DESIGN_RANGES), those zomi warns about; empty when there are none.")
        .def("as_dict", &as_dict,
             "The result as one flat dict: score, factor1 .. factor5, weighted1 .. weighted5, out_of_range.")
        .def("__repr__", &result_repr)
        .def(py::pickle(&result_state, &result_from_state));

    module.def("score", &score, score_doc, py::arg("reference"), py::arg("coded"), py::arg("block_size") = 8);
    module.def("maps", &maps, maps_doc, py::arg("reference"), py::arg("coded"), py::arg("block_size") = 8);
    module.def("score_maps", &score_maps, score_maps_doc, py::arg("reference"), py::arg("coded"),
               py::arg("block_size") = 8);

    // __enter__ gives back the same object. __exit__ closes the engine and returns None, so an
    // exception raised inside the with block still reaches the caller.
    py::class_<PyEngine>(module, "Engine", engine_doc)
        .def(py::init<int>(), py::arg("threads") = 0)
        .def_property_readonly("threads", &PyEngine::threads, "The number of threads each call runs on.")
        .def("score", &PyEngine::score, engine_score_doc, py::arg("reference"), py::arg("coded"),
             py::arg("block_size") = 8)
        .def("maps", &PyEngine::maps, engine_maps_doc, py::arg("reference"), py::arg("coded"),
             py::arg("block_size") = 8)
        .def("score_maps", &PyEngine::score_maps, engine_score_maps_doc, py::arg("reference"), py::arg("coded"),
             py::arg("block_size") = 8)
        .def("set_reference", &PyEngine::set_reference, set_reference_doc, py::arg("reference"))
        .def("close", &PyEngine::close, "Frees everything the engine holds; later calls raise RuntimeError.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](PyEngine& engine, const py::args&) { engine.close(); });
    // Called during the import, so it runs in whichever thread imports the module first.
    zomi_python::note_main_thread();
    zomi_python::add_file_functions(module);
    zomi_python::register_composite(module);
}
