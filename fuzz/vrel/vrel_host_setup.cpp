#include "vrel_host_setup.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ippzk_stub.h"

namespace fs = std::filesystem;

namespace {

fs::path make_temporary_folder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vrel-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

// Copies (not links) the library, so that each root loads an instance of its own.
std::string lay_out(const fs::path& root, const char* library) {
    const fs::path folder = root / "bin" / "win64";
    fs::create_directories(folder);
    fs::copy_file(library, folder / "libippzkonax.dll", fs::copy_options::overwrite_existing);
    return folder.string();
}

fs::path laid_out_folder;

void remove_folder() {
    std::error_code ignored;
    fs::remove_all(laid_out_folder, ignored);
}

}  // namespace

const VrelRoots& vrel_roots() {
    static const VrelRoots roots = [] {
        laid_out_folder = make_temporary_folder();
        std::atexit(remove_folder);
        VrelRoots made;
        made.full = (laid_out_folder / "full").string();
        made.noversion = (laid_out_folder / "noversion").string();
        made.full_folder = lay_out(made.full, PERFLIB_FULL_PATH);
        made.noversion_folder = lay_out(made.noversion, PERFLIB_NOVERSION_PATH);
        return made;
    }();
    return roots;
}

void reset_library_records() {
    const VrelRoots& roots = vrel_roots();
    for (const std::string* folder : {&roots.full_folder, &roots.noversion_folder}) {
        const std::string library = *folder + "/libippzkonax.dll";
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr) continue;  // not mapped: its next load starts afresh anyway
        if (void* reset = dlsym(handle, "zkStubSetLibVersion"))
            reinterpret_cast<zkStubSetLibVersion_fn>(reset)(nullptr);
        dlclose(handle);
    }
}
