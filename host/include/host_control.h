// The host stand-in's control panel: sets the host's answers and shows what happened inside it.
// Tests, the example and fuzz targets drive the host only through this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hu.h"
#include "hv.h"

namespace host_control {

// Description of a host value that the host makes afresh each time it hands one out.
struct ValueContent {
    enum class Kind { logical, number, text };
    Kind kind = Kind::logical;
    std::vector<hvLogical> logicals;
    std::vector<double> numbers;
    std::string text;

    static ValueContent logical(std::vector<hvLogical> elements);  // logical array (empty allowed)
    static ValueContent number(std::vector<double> elements);      // double array (empty allowed)
    static ValueContent string(std::string text);                  // text value
};

// ---- host values (libhv) ----
struct ValueEvent {
    std::uint64_t serial = 0;  // 1, 2, ... in order of creation since the process started
    std::string origin;        // "hvCreateString", or the host function that made the value
    std::string text;          // the value's text, empty for other classes
};
void reset_values();                                   // clears the value logs and failure settings (live values stay)
hvArray make_value(const ValueContent& content);             // new host value from a description
void set_origin(hvArray value, const std::string& origin);  // relabels a live value and its creation
std::uint64_t serial_of(hvArray value);                // serial of a live value, 0 if unknown
const std::vector<ValueEvent>& created_values();       // creations since the last reset, in order
const std::vector<ValueEvent>& destroyed_values();     // destructions since the last reset, in order
std::size_t live_values();                             // values created and not yet destroyed
std::size_t invalid_destroys();                        // hvDestroyArray calls on values that are not live
void fail_string_creation_at(int call);                // the call-th hvCreateString from now raises a host error (0: never)
void fail_next_calloc();                               // the next hvCalloc returns null
std::size_t calloc_calls();                            // hvCalloc calls since the last reset
std::size_t live_blocks();                             // host memory blocks not yet freed
std::size_t invalid_frees();                           // hvFree calls on blocks that are not live
void reset_memory();                                   // clears the memory counts and failure setting (live blocks stay)

// ---- host functions, errors and warnings (libhx) ----
struct HostCall {
    std::string name;
    int outputs = 0;
    std::vector<std::string> inputs;  // text inputs as text, others as "<value>"
};
struct HostMessage {
    std::string identifier;
    std::string text;
};
void reset_calls();                                  // default answers, clears the logs
void set_deployed(bool deployed);                    // answer of "isdeployed"
void set_sarv_root(const std::string& root);         // answer of "sarvroot"
void set_quillon_root(const std::string& root);      // answer of "quillonroot"
void set_preference(const ValueContent& value);         // answer of "onaxgetpref" for "UseVREL"
void set_raising_function(const std::string& name);  // this host function raises a host error (empty: none)
const std::vector<HostCall>& host_calls();           // hxCallQuillon calls since the last reset
std::size_t count_calls(const std::string& name);    // how many of them called `name`
const std::vector<HostMessage>& errors();            // host errors raised
const std::vector<HostMessage>& warnings();          // host warnings issued

// ---- dynamic libraries (libhu) ----
struct LoadEvent {
    std::string requested;        // path as given to huLoadLibrary
    std::string resolved;         // path handed to the system loader
    huLibraryHandle handle = nullptr;
    std::int32_t status = 0;
};
struct SymbolLookup {
    huLibraryHandle handle = nullptr;
    std::string name;
};
void reset_loader();                                  // default settings, clears the logs
void set_library_folder(const std::string& folder);   // where a bare file name is looked up
void return_null_handles_with_success(int loads);     // the next `loads` loads yield null with status 0
const std::vector<LoadEvent>& loads();                // huLoadLibrary calls since the last reset
const std::vector<huLibraryHandle>& unloads();        // huUnloadLibrary calls since the last reset
const std::vector<SymbolLookup>& symbol_lookups();    // huFindSymbolInLibrary calls since the last reset
std::size_t open_libraries();                         // successful loads not yet unloaded

// ---- features and thread count (libhs) ----
struct FeatureRegistration {
    std::string name;
    int kind = 0;
    bool null_callbacks = false;  // both callbacks were null
};
void reset_features();                                    // forgets features, default thread count 1
void set_feature_enabled(const std::string& name, bool on);  // switch of a feature (takes effect once registered)
void set_thread_count(std::uint64_t count);               // answer of hsComputeThreadCount
const std::vector<FeatureRegistration>& registrations();  // hsRegisterFeature calls since the last reset

// Resets every part of the host stand-in.
inline void reset() {
    reset_values();
    reset_memory();
    reset_calls();
    reset_loader();
    reset_features();
}

}  // namespace host_control
