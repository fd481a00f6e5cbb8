// Loading libraries with the system's dynamic loader, and the load log.
#include <dlfcn.h>

#include <map>

#include "host_control.h"
#include "hu.h"

namespace {

// Status codes that huLoadLibrary reports.
constexpr std::int32_t load_succeeded = 0;
constexpr std::int32_t load_failed = 1;

#ifdef HOST_KEEP_UNLOADED_MAPPED
// Sanitizer builds keep an unloaded library mapped, so that a leak report can still name
// the code inside it that made the allocation.
constexpr int load_flags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int load_flags = RTLD_NOW | RTLD_LOCAL;
#endif

struct LoaderState {
    std::string library_folder;
    int null_handle_loads = 0;
    std::map<huLibraryHandle, std::size_t> open;  // handle -> loads not yet released
    std::vector<host_control::LoadEvent> loads;
    std::vector<huLibraryHandle> unloads;
    std::vector<host_control::SymbolLookup> lookups;
};

LoaderState& loader() {
    static LoaderState s;
    return s;
}

std::string resolve(const std::string& path) {
    if (path.find('/') != std::string::npos) return path;
    if (loader().library_folder.empty()) return std::string();
    return loader().library_folder + "/" + path;
}

}  // namespace

namespace host_control {

void reset_loader() {
    loader().library_folder.clear();
    loader().null_handle_loads = 0;
    loader().loads.clear();
    loader().unloads.clear();
    loader().lookups.clear();
}

void set_library_folder(const std::string& folder) { loader().library_folder = folder; }
void return_null_handles_with_success(int loads) { loader().null_handle_loads = loads; }
const std::vector<LoadEvent>& loads() { return loader().loads; }
const std::vector<huLibraryHandle>& unloads() { return loader().unloads; }
const std::vector<SymbolLookup>& symbol_lookups() { return loader().lookups; }

std::size_t open_libraries() {
    std::size_t count = 0;
    for (const auto& entry : loader().open) count += entry.second;
    return count;
}

}  // namespace host_control

extern "C" {

huLibraryHandle huLoadLibrary(const char* path, std::int32_t* status) {
    std::string requested = path != nullptr ? path : "";
    host_control::LoadEvent event{requested, resolve(requested), nullptr, load_failed};
    if (loader().null_handle_loads > 0) {
        --loader().null_handle_loads;
        event.status = load_succeeded;  // a faulty host answer: no library, yet success
    } else if (!event.resolved.empty()) {
        event.handle = static_cast<huLibraryHandle>(dlopen(event.resolved.c_str(), load_flags));
        event.status = event.handle != nullptr ? load_succeeded : load_failed;
    }
    if (event.handle != nullptr) ++loader().open[event.handle];
    loader().loads.push_back(event);
    if (status != nullptr) *status = event.status;
    return event.handle;
}

void* huFindSymbolInLibrary(huLibraryHandle library, const char* name) {
    loader().lookups.push_back({library, name != nullptr ? name : ""});
    if (library == nullptr || name == nullptr) return nullptr;
    return dlsym(library, name);
}

void huUnloadLibrary(huLibraryHandle library) {
    if (library == nullptr) return;
    loader().unloads.push_back(library);
    auto found = loader().open.find(library);
    if (found != loader().open.end() && --found->second == 0) loader().open.erase(found);
    dlclose(library);
}

}
