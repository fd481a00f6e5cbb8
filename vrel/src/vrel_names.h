// The fixed texts of the loader: file name, switches, host names, entry points, identifiers.
#pragma once

namespace vrel_detail {

constexpr const char* library_file_name = "libippzkonax.dll";
constexpr const char* switch_variable = "ONAX_VREL_OFF";    // present: the images client is off
constexpr const char* preference_name = "UseVREL";          // the images client's host preference
constexpr const char* feature_name = "ippNov";              // the blocks client's host feature
constexpr int feature_kind = 1;                             // the host's kind for that feature
constexpr const char* platform_folder = "win64";

constexpr const char* status_text_symbol = "ippGetStatusString";
constexpr const char* thread_count_symbol = "ippSetNumThreads";
constexpr const char* version_symbol = "ippiGetLibVersion";

constexpr const char* unknown_error_text = "Unknown error occurred in VREL.";

}  // namespace vrel_detail
