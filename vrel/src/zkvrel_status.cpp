// Status reporting: a non-zero library status becomes a host error (images) or a host warning
// (blocks), always through the format "%s" so that the library's text is shown literally.
#include "hx.h"
#include "vrel_names.h"
#include "zkvrel.h"

using namespace vrel_detail;

namespace {

// The report identifier by client and by whether the library's status texts are at hand.
const char* report_identifier(bool images_client, bool library_texts) {
    if (images_client) return library_texts ? "images:zkvrel:vrelError" : "images:zkvrel:unknownVrelError";
    return library_texts ? "ulmar:zkvrel:vrelError" : "ulmar:zkvrel:unknownVrelError";
}

}  // namespace

void ZkVrel::vrelCheckStatus(IppStatus status) const {
    if (status == 0) return;

    bool library_texts = statusTextEntry != nullptr;
    const char* text = library_texts ? statusTextEntry(status) : nullptr;
    if (text == nullptr) text = unknown_error_text;  // also when the library has no text for this code

    const char* identifier = report_identifier(client == IMAGES_CLIENT, library_texts);
    if (client == IMAGES_CLIENT) hxErrMsgIdAndTxt(identifier, "%s", text);
    else hxWarnMsgIdAndTxt(identifier, "%s", text);
}
