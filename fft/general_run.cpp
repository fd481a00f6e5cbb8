// The choice of register width for the general butterfly, made once per process.
#include "general_run.h"

#include "general_run_avx2.h"
#include "general_run_avx512.h"

namespace run_loops {
namespace {

bool have_avx512() {
#if defined(__x86_64__)
    // The static is initialised on the first call, under the language's thread-safe guard, so
    // later runs only read the stored answer.
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    return avx512;
#else
    return false;
#endif
}

bool have_avx2() {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

template <class T>
void run_widest(const GeneralRun<T>& run) {
#if defined(__x86_64__)
    // Widest first: processors with AVX-512 F also report AVX2, so testing AVX2 earlier would
    // leave the 64-byte path unreached.
    if (have_avx512()) {
        butterfly_general_run_avx512(run);
        return;
    }
    if (have_avx2()) {
        butterfly_general_run_avx2(run);
        return;
    }
#endif
    // Other architectures compile only this call, since the AVX functions are declared for x86-64
    // alone.
    butterfly_general_run_base(run);
}

}  // namespace

void butterfly_general_run(const GeneralRun<double>& run) { run_widest(run); }
void butterfly_general_run(const GeneralRun<float>& run) { run_widest(run); }

}  // namespace run_loops
