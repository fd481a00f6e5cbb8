// The performance-library loader: decides whether "libippzkonax.dll" may be used, loads it,
// hands out its entry points by name, reports its status codes and its version to the host.
#pragma once

#include <cstddef>

#include "hu.h"
#include "hv.h"
#include "ippzk_types.h"

#define ZKVREL_EXPORT __attribute__((visibility("default")))

// The host client that owns a loader object.
enum client_tag {
    IMAGES_CLIENT = 0,  // the image-processing package: environment switch and preference; failures are host errors
    BLOCKS_CLIENT = 1,  // the block-diagram blocks: the "ippNov" feature; failures are host warnings
};

class ZKVREL_EXPORT ZkVrel {
public:
    static constexpr std::size_t pathCapacity = 260;  // characters of a path, terminator included

    // Makes the enabled decision and, when enabled, loads the library and sets its thread count.
    explicit ZkVrel(client_tag client = IMAGES_CLIENT);
    // Takes the source's settings, entry points and loaded library; calls nothing outside.
    ZkVrel(const ZkVrel& source);
    // As the copy constructor, after letting go of the library this object held.
    ZkVrel& operator=(const ZkVrel& source);

protected:
    // The enabled decision: the "ippNov" feature for blocks, switch and preference for images.
    // Declared before the destructor: the first virtual slot is the decision, the second the destructor.
    virtual bool isVrelEnabled() const;

public:
    // Releases the library once the last object holding it goes.
    virtual ~ZkVrel();

    // Address of the library's exported symbol `name`, or null; loads the library first when it is not loaded yet.
    void* getMethodPointer(const char* name);
    // Turns a non-zero status into a host error (images client) or a host warning (blocks client).
    void vrelCheckStatus(IppStatus status) const;
    // Stores a new host string in *info: the version line (true) or why there is none (false).
    bool getLibraryInfo(hvArray* info);

private:
    typedef const char* (*StatusTextEntry)(IppStatus status);
    typedef const IppLibraryVersion* (*VersionEntry)(void);
    typedef IppStatus (*ThreadCountEntry)(int count);

    // True when "ONAX_VREL_OFF" is present in the environment, whatever its value.
    bool ippIsEnvironmentVariableSet() const;
    // True when the host preference "UseVREL" is a true logical or a non-zero number.
    bool ippGetPreferenceSetting() const;
    // Writes the library's path into `path`: the bare name for blocks, under the host root for images.
    // False when the root or the normalised path does not fit in `path`: such a path is not loaded.
    bool getLibraryPath(char (&path)[pathCapacity]) const;
    char libraryFileName[pathCapacity];
    huLibraryHandle libraryHandle;
    bool vrelEnabled;
    client_tag client;
    StatusTextEntry statusTextEntry;
    VersionEntry versionEntry;
    ThreadCountEntry threadCountEntry;
    std::size_t* libraryHolders;  // objects sharing libraryHandle, null while nothing is loaded
};

extern "C" {
ZKVREL_EXPORT extern const char* const vrel_version;     // four decimal numbers separated by points
ZKVREL_EXPORT extern const char* const vrel_build_date;  // "Mmm D YYYY", single spaces
}
