// The exported version texts of the loader library.
#include "build_date.h"
#include "zkvrel.h"

namespace {

constexpr auto build_date_text = vrel_detail::single_spaced_date(__DATE__);

}  // namespace

extern "C" {
const char* const vrel_version = VREL_VERSION_TEXT;
const char* const vrel_build_date = build_date_text.data();
}
