// Opening a format library with dlopen and finding its functions.
#include "shared_library.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* soname) {
    // RTLD_NOW makes unresolved functions fail here, not in a later call.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : soname;
    }
}

void* SharedLibrary::address(const char* name) {
    if (handle_ == nullptr) return nullptr;
    // Clears any stale message, so the one read below belongs to this dlsym.
    dlerror();
    void* found = dlsym(handle_, name);
    // The first failure's text is kept over later ones.
    if (found == nullptr && error_.empty()) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : name;
    }
    return found;
}
