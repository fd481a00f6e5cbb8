// The sentences of the statuses and the version text.
#include <cstring>

#include "zomi.h"

#define ZOMI_TEXT(x) #x
#define ZOMI_NUMBER_TEXT(x) ZOMI_TEXT(x)

namespace {

// Indexed by status.
const char* const status_messages[] = {
    "success",
    "invalid argument: a null pointer, a side or block size of 0 or less, or a row stride shorter than a row",
    "the two pictures differ in width or height",
    ("a side of a picture is larger than " ZOMI_NUMBER_TEXT(ZOMI_MAX_SIDE)),
    "can't allocate memory",
    "the frequency transform failed",
    "the call was interrupted",
    "no reference picture was set on the engine",
};
constexpr int status_count = sizeof status_messages / sizeof status_messages[0];
static_assert(status_count == ZOMI_NO_REFERENCE + 1, "one sentence per status");

const char* const unknown_status_message = "unknown status";

}  // namespace

extern "C" const char* zomi_status_message(zomi_status status) {
    // A C caller may pass any int; its bits are read as an int, not as a value of the enumeration.
    static_assert(sizeof(zomi_status) == sizeof(int));
    int index;
    std::memcpy(&index, &status, sizeof index);
    return index >= 0 && index < status_count ? status_messages[index] : unknown_status_message;
}

extern "C" const char* zomi_version(void) {
    return ZOMI_NUMBER_TEXT(ZOMI_VERSION_MAJOR) "." ZOMI_NUMBER_TEXT(ZOMI_VERSION_MINOR) "." ZOMI_NUMBER_TEXT(
        ZOMI_VERSION_PATCH);
}
