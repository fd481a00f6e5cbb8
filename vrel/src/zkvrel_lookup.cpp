// Entry points by name: loads the library on the first lookup of an enabled object, then asks it.
#include <memory>

#include "hu.h"
#include "zkvrel.h"

void* ZkVrel::getMethodPointer(const char* name) {
    if (libraryHandle == nullptr && vrelEnabled) {
        char path[pathCapacity];
        getLibraryPath(path);
        auto holders = std::make_unique<std::size_t>(1);  // made first: nothing can fail after the load
        std::int32_t status = 0;
        libraryHandle = huLoadLibrary(path, &status);
        if (libraryHandle != nullptr) libraryHolders = holders.release();
        // A null handle is a failed load whatever the status says; it stays Waiting for the next lookup.
        if (status != 0 || libraryHandle == nullptr) return nullptr;
    }
    // A null handle would make the system loader search the whole process: never pass it on.
    if (!vrelEnabled || libraryHandle == nullptr || name == nullptr) return nullptr;
    return huFindSymbolInLibrary(libraryHandle, name);
}
