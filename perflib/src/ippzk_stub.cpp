// The stand-in performance library: status texts, the thread-count setting, the version
// record (left out of the build without version) and one computational entry point.
#include <cstring>
#include <string>

#include "ippzk_stub.h"

// Answers the exported C functions from two pieces of shared state: the thread count with its call
// counter, and one version record. The setters change that state and the getters read it back, so
// a test can see what a caller did to the library. The status texts and the addition touch none of
// it.
#define IPPZK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int thread_count = 1;
int set_thread_calls = 0;

// The version record and the texts it points to, owned by the library.
struct VersionRecord {
    std::string name = "ippzk";
    std::string version = "1.0.0 stand-in";
    std::string build_date = "Dec 31 2026";
    bool null_name = false, null_version = false, null_build_date = false;  // texts the caller left null
    IppLibraryVersion record{1, 0, 0, 1, {'z', '9', '\0', '\0'}, nullptr, nullptr, nullptr};

    // Points the record's texts at the strings of this object. It must run again after the strings
    // change or are assigned, because earlier c_str() pointers may then be stale.
    void publish() {
        record.Name = null_name ? nullptr : name.c_str();
        record.Version = null_version ? nullptr : version.c_str();
        record.BuildDate = null_build_date ? nullptr : build_date.c_str();
    }
};

// Built once, on the first call, even when several threads arrive together; later calls get the
// same object, so the record's address stays the same.
VersionRecord& version_record() {
    static VersionRecord held = [] {
        VersionRecord fresh;
        fresh.publish();
        return fresh;
    }();
    return held;
}

}  // namespace

IPPZK_EXPORT const char* ippGetStatusString(IppStatus status) {
    switch (status) {
    case ippStsNoErr: return "No errors.";
    case ippStsSizeErr: return "Wrong value of data size.";
    case ippStsNullPtrErr: return "Null pointer error.";
    case ippStsSaturated: return "Work buffer is 100%full.";
    default: return nullptr;
    }
}

IPPZK_EXPORT IppStatus ippSetNumThreads(int count) {
    // Counted before the check, so a refused call counts too: ippSetNumThreads(0) raises the
    // counter by one and leaves the thread count as it was.
    ++set_thread_calls;
    if (count <= 0) return ippStsSizeErr;
    thread_count = count;
    return ippStsNoErr;
}

IPPZK_EXPORT IppStatus ippGetNumThreads(int* count) {
    if (count == nullptr) return ippStsNullPtrErr;
    *count = thread_count;
    return ippStsNoErr;
}

IPPZK_EXPORT IppStatus ippsAdd_32f(const float* a, const float* b, float* sum, int length) {
    // Null is tested first, so a null pointer with length 0 gives -8, not -6.
    if (a == nullptr || b == nullptr || sum == nullptr) return ippStsNullPtrErr;
    if (length <= 0) return ippStsSizeErr;
    for (int i = 0; i < length; ++i) sum[i] = a[i] + b[i];
    return ippStsNoErr;
}

IPPZK_EXPORT int zkStubSetNumThreadsCalls(void) { return set_thread_calls; }

IPPZK_EXPORT void zkStubSetLibVersion(const IppLibraryVersion* record) {
    VersionRecord& held = version_record();
    if (record == nullptr) {
        held = VersionRecord();
    } else {
        held.name = record->Name != nullptr ? record->Name : "";
        held.version = record->Version != nullptr ? record->Version : "";
        held.build_date = record->BuildDate != nullptr ? record->BuildDate : "";
        held.null_name = record->Name == nullptr;
        held.null_version = record->Version == nullptr;
        held.null_build_date = record->BuildDate == nullptr;
        // Brings in the caller's text pointers along with the numbers; publish() must follow, as
        // it replaces them with the library's own copies.
        held.record = *record;
    }
    held.publish();
}

#ifndef IPPZK_WITHOUT_VERSION
IPPZK_EXPORT const IppLibraryVersion* ippiGetLibVersion(void) { return &version_record().record; }
#endif
