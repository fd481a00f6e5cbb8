// Costs of the loader's operations on the host stand-in: making an object (host calls, load,
// thread count, unload), one entry-point lookup, and one version line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host_control.h"
#include "zkvrel.h"

namespace fs = std::filesystem;

namespace {

// A host root holding the stand-in library, kept for the whole run.
class HostRoot {
public:
    HostRoot() {
        std::string pattern = (fs::temp_directory_path() / "vrel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        fs::create_directories(root_ + "/bin/win64");
        fs::copy_file(VREL_BENCH_PERFLIB, root_ + "/bin/win64/libippzkonax.dll");
        apply();
    }
    void apply() const {  // the host answers that point at this root
        host_control::set_quillon_root(root_);
        host_control::set_preference(host_control::ValueContent::logical({1}));
    }
    ~HostRoot() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

private:
    std::string root_;
};

// The host's logs grow with every call; clearing them keeps long runs flat.
void clear_host_logs(const HostRoot& root) {
    host_control::reset_values();
    host_control::reset_loader();
    host_control::reset_calls();
    root.apply();
}

void BM_ConstructImagesObject(benchmark::State& state) {
    HostRoot root;
    ZkVrel keep_loaded(IMAGES_CLIENT);  // the library stays mapped: the loop times a reference-counted load
    for (auto _ : state) {
        ZkVrel object(IMAGES_CLIENT);
        benchmark::DoNotOptimize(&object);
        state.PauseTiming();
        clear_host_logs(root);
        state.ResumeTiming();
    }
}

void BM_LookUpEntryPoint(benchmark::State& state) {
    HostRoot root;
    ZkVrel object(IMAGES_CLIENT);
    std::size_t calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object.getMethodPointer("ippsAdd_32f"));
        if (++calls % 4096 == 0) clear_host_logs(root);
    }
}

void BM_LibraryInfo(benchmark::State& state) {
    HostRoot root;
    ZkVrel object(IMAGES_CLIENT);
    std::size_t calls = 0;
    for (auto _ : state) {
        hvArray info = nullptr;
        benchmark::DoNotOptimize(object.getLibraryInfo(&info));
        hvDestroyArray(info);
        if (++calls % 4096 == 0) clear_host_logs(root);
    }
}

}  // namespace

BENCHMARK(BM_ConstructImagesObject);
BENCHMARK(BM_LookUpEntryPoint);
BENCHMARK(BM_LibraryInfo);
BENCHMARK_MAIN();
