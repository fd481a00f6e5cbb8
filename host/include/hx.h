// Host execution library (libhx): calling host functions by name, host errors and warnings.
#pragma once

#include "host_error.h"
#include "hv.h"

extern "C" {

// Calls the host function `name` with `inputCount` inputs and fills `outputCount` output slots
// with new values that the caller owns; an unknown function or a failing one raises a host error.
int hxCallQuillon(int outputCount, hvArray* outputs, int inputCount, hvArray* inputs, const char* name);
// Raises a host error with `identifier` and the printf-formatted text; never returns.
[[noreturn]] void hxErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Records a host warning with `identifier` and the printf-formatted text, writes it to standard error, returns.
void hxWarnMsgIdAndTxt(const char* identifier, const char* format, ...) __attribute__((format(printf, 2, 3)));

}
