// Library calls from Python: the interpreter lock released, Ctrl-C turned into an interrupt of
// the engine, statuses into exceptions.
#include "score_call.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "messages.h"

namespace py = pybind11;

namespace zomi_python {

namespace {

// How often the main thread looks for a signal while the library works.
constexpr std::chrono::milliseconds signal_poll_interval(20);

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

// Runs work() with the interpreter lock released and returns its status. On the main thread the
// work runs on a helper thread while this one checks for signals; when a handler raises, the
// engine is interrupted, the work is waited for and the handler's exception is raised.
template <class Work>
zomi_status run_released(zomi_engine* engine, const Work& work) {
    if (PyThread_get_thread_ident() != main_thread_ident) {
        py::gil_scoped_release unlocked;
        return work();
    }
    zomi_status status = ZOMI_OK;
    bool raised = false;
    {
        py::gil_scoped_release unlocked;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread helper;
        try {
            helper = std::thread([&] {
                const zomi_status s = work();
                std::lock_guard<std::mutex> lock(mutex);
                status = s;
                done = true;
                finished.notify_one();
            });
        } catch (const std::system_error&) {
            return work();   // no thread to be had: the call runs here, not interruptible
        }
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished.wait_for(lock, signal_poll_interval, [&] { return done; })) {
            if (raised) continue;
            lock.unlock();
            {
                py::gil_scoped_acquire locked;
                if (PyErr_CheckSignals() != 0) raised = true;   // the exception stays set for below
            }
            if (raised) zomi_engine_interrupt(engine);
            lock.lock();
        }
        lock.unlock();
        helper.join();
    }
    if (raised) throw py::error_already_set();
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
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        result.factors[k] = scored.factors[k];
        result.weighted[k] = scored.weighted[k];
    }
    result.score = scored.score;
    result.out_of_range = scored.out_of_range;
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
