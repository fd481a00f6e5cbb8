// Construction, copying and destruction of the loader object, with the library shared by copies.
#include <climits>
#include <cstring>

#include "hs.h"
#include "hu.h"
#include "vrel_names.h"
#include "zkvrel.h"

using namespace vrel_detail;

namespace {

// Lets go of one object's share of a loaded library; the last holder unloads it.
void release_share(huLibraryHandle handle, std::size_t* holders) {
    if (handle == nullptr) return;
    if (holders != nullptr && --*holders > 0) return;
    delete holders;
    huUnloadLibrary(handle);
}

// The library takes its thread count as an int; a larger host count is capped rather than wrapped.
int thread_count_argument(std::uint64_t host_count) {
    return host_count > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(host_count);
}

}  // namespace

ZkVrel::ZkVrel(client_tag client)
    : libraryFileName{},
      libraryHandle(nullptr),
      vrelEnabled(false),
      client(client),
      statusTextEntry(nullptr),
      versionEntry(nullptr),
      threadCountEntry(nullptr),
      libraryHolders(nullptr) {
    std::strncpy(libraryFileName, library_file_name, pathCapacity - 1);

    if (client == BLOCKS_CLIENT && !hsIsFeatureRegistered(feature_name))
        hsRegisterFeature(feature_name, feature_kind, nullptr, nullptr);

    // This class's own decision: an override in a derived class has no say during construction.
    vrelEnabled = ZkVrel::isVrelEnabled();

    try {
        statusTextEntry = reinterpret_cast<StatusTextEntry>(getMethodPointer(status_text_symbol));
        threadCountEntry = reinterpret_cast<ThreadCountEntry>(getMethodPointer(thread_count_symbol));
        if (vrelEnabled && threadCountEntry != nullptr) threadCountEntry(thread_count_argument(hsComputeThreadCount()));
    } catch (...) {
        // No destructor runs for an object whose constructor fails: give back what it loaded.
        release_share(libraryHandle, libraryHolders);
        throw;
    }
}

ZkVrel::ZkVrel(const ZkVrel& source)
    : libraryFileName{},
      libraryHandle(source.libraryHandle),
      vrelEnabled(source.vrelEnabled),
      client(source.client),
      statusTextEntry(source.statusTextEntry),
      versionEntry(source.versionEntry),
      threadCountEntry(source.threadCountEntry),
      libraryHolders(source.libraryHolders) {
    std::memcpy(libraryFileName, source.libraryFileName, pathCapacity);
    if (libraryHolders != nullptr) ++*libraryHolders;
}

ZkVrel& ZkVrel::operator=(const ZkVrel& source) {
    if (this == &source) return *this;
    // Take the new share before dropping the old one, so that a library both objects share stays loaded.
    if (source.libraryHolders != nullptr) ++*source.libraryHolders;
    release_share(libraryHandle, libraryHolders);

    std::memcpy(libraryFileName, source.libraryFileName, pathCapacity);
    libraryHandle = source.libraryHandle;
    vrelEnabled = source.vrelEnabled;
    client = source.client;
    statusTextEntry = source.statusTextEntry;
    versionEntry = source.versionEntry;
    threadCountEntry = source.threadCountEntry;
    libraryHolders = source.libraryHolders;
    return *this;
}

ZkVrel::~ZkVrel() { release_share(libraryHandle, libraryHolders); }
