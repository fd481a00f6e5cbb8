// Entry points by name: loads the library on the first lookup of an enabled object, then asks it.
#include <memory>

#include "hu.h"
#include "zkvrel.h"

void* ZkVrel::getMethodPointer(const char* name) {
    if (libraryHandle == nullptr && vrelEnabled) {
        char path[pathCapacity];
        // A path cut by its copy would load whatever lies at the cut name: the object stays Waiting.
        if (!getLibraryPath(path)) return nullptr;
        auto holders = std::make_unique<std::size_t>(1);  // made first: nothing can fail after the load
        std::int32_t status = 0;
        libraryHandle = huLoadLibrary(path, &status);
        if (libraryHandle != nullptr) libraryHolders = holders.release();
        if (status != 0) return nullptr;
    }
    // A null handle is a failed load whatever the status said, and the object stays Waiting; it is
    // never passed on, since the system loader would then search the whole process for `name`.
    if (!vrelEnabled || libraryHandle == nullptr || name == nullptr) return nullptr;
    return huFindSymbolInLibrary(libraryHandle, name);
}
