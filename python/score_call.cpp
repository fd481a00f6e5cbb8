// Library calls from Python: the interpreter lock released, Ctrl-C turned into an interrupt of
// the engine, statuses into exceptions.
#include "score_call.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <signal.h>

#include "batch/pair_result.h"  // copy_scores(), shared with zomi-compare
#include "messages.h"

namespace py = pybind11;

namespace zomi_python {

namespace {

unsigned long main_thread_ident = 0;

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

[[noreturn]] void raise_status(zomi_status status, const PictureArgument& picture) {
    const py::str text = py::str(pymsg::library_failure)
                             .format(py::arg("message") = zomi_status_message(status),
                                     py::arg("shape") = shape_text(picture.array));
    PyErr_SetObject(exception_for(status), text.ptr());
    throw py::error_already_set();
}

// An engine of one thread for one call, released when the call ends.
class CallEngine {
public:
    explicit CallEngine(zomi_engine* given) : engine_(given) {
        if (engine_ == nullptr) {
            owned_ = zomi_engine_create(1);
            if (owned_ == nullptr) throw std::bad_alloc();
            engine_ = owned_;
        }
    }
    CallEngine(const CallEngine&) = delete;
    CallEngine& operator=(const CallEngine&) = delete;
    ~CallEngine() { zomi_engine_release(owned_); }
    zomi_engine* get() const { return engine_; }

private:
    zomi_engine* engine_ = nullptr;
    zomi_engine* owned_ = nullptr;
};

// The engine of the main thread's running call, for the SIGINT handler below, and the
// interpreter's own handler, which it passes the signal on to.
std::atomic<zomi_engine*> interrupted_engine{nullptr};
struct sigaction interpreter_sigint {};

// Stops the running call (an atomic store: safe in a signal handler) and lets the interpreter
// note the signal as it would have, so that its handler runs once the call has returned.
void on_sigint(int signal) {
    if (zomi_engine* engine = interrupted_engine.load()) zomi_engine_interrupt(engine);
    interpreter_sigint.sa_handler(signal);
}

// Runs work() with the interpreter lock released and returns its status. On the main thread,
// while the interpreter handles SIGINT, a SIGINT during the work also interrupts the engine;
// the interpreter's handler then runs once the work has returned, and what it raises
// (KeyboardInterrupt) propagates.
template <class Work>
zomi_status run_released(zomi_engine* engine, const Work& work) {
    struct sigaction current {};
    const bool main_thread = PyThread_get_thread_ident() == main_thread_ident;
    const bool hook = main_thread && sigaction(SIGINT, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
                      current.sa_handler != SIG_IGN && current.sa_handler != SIG_DFL;
    if (hook) {
        interpreter_sigint = current;
        interrupted_engine.store(engine);
        struct sigaction ours = current;
        ours.sa_handler = on_sigint;
        sigaction(SIGINT, &ours, nullptr);
    }
    zomi_status status;
    {
        py::gil_scoped_release unlocked;
        status = work();
    }
    if (hook) {
        sigaction(SIGINT, &current, nullptr);
        interrupted_engine.store(nullptr);
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
    return status;
}

}  // namespace

void note_main_thread() {
    main_thread_ident = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
}

int block_size_argument(const py::int_& given) {
    const py::int_ smallest(1);
    if (given < smallest) {
        throw py::value_error(py::str(pymsg::bad_block_size).format(py::arg("value") = given));
    }
    const py::int_ largest(INT_MAX);
    return given > largest ? INT_MAX : given.cast<int>();
}

Result score_pair(zomi_engine* given, const PictureArgument* reference, const PictureArgument& coded, int block_size,
                  const std::array<double*, ZOMI_FACTOR_COUNT>& maps) {
    const CallEngine engine(given);
    zomi_engine_options options = zomi_engine_default_options();
    options.block_size = block_size;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        options.factor_maps[k] = maps[k];
    }
    zomi_engine_result scored = zomi_engine_default_result();
    const zomi_status status = run_released(engine.get(), [&] {
        return reference != nullptr
                   ? zomi_engine_score(engine.get(), &reference->picture, &coded.picture, &options, &scored)
                   : zomi_engine_score_coded(engine.get(), &coded.picture, &options, &scored);
    });
    if (status != ZOMI_OK) {
        raise_status(status, coded);
    }
    Result result;
    copy_scores(scored, result);
    return result;
}

void set_reference(zomi_engine* engine, const PictureArgument& reference) {
    const zomi_status status =
        run_released(engine, [&] { return zomi_engine_set_reference(engine, &reference.picture); });
    if (status != ZOMI_OK) {
        raise_status(status, reference);
    }
}

}  // namespace zomi_python
