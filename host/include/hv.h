// Host value library (libhv): the host's values (texts, logicals, doubles) and host memory.
#pragma once

#include <cstddef>

struct hvValue;
typedef hvValue* hvArray;        // the host's opaque value handle
typedef unsigned char hvLogical; // one logical element: 0 or 1

extern "C" {

// Makes a new text value holding a copy of `text` (a null text gives an empty text).
hvArray hvCreateString(const char* text);
// Makes a new logical array of `count` elements copied from `elements` (count 0: an empty logical).
hvArray hvCreateLogicalArray(const hvLogical* elements, std::size_t count);
// Makes a new double array of `count` elements copied from `elements` (count 0: an empty double).
hvArray hvCreateDoubleArray(const double* elements, std::size_t count);

// Class test: true when `value` is of the host's logical class.
bool hvIsLogical(hvArray value);
// Class test: true when `value` is a numeric (double) value.
bool hvIsNumeric(hvArray value);
// Class test: true when `value` is a text.
bool hvIsText(hvArray value);
// True when `value` has no elements.
bool hvIsEmpty(hvArray value);
// Number of elements of `value` (characters for a text).
std::size_t hvGetNumberOfElements(hvArray value);

// Address of the first logical element, or null when `value` is not logical or is empty.
hvLogical* hvGetLogicals(hvArray value);
// First element as a double (logicals as 0 or 1); 0.0 for an empty value or a text.
double hvGetScalar(hvArray value);
// Copies a text into `buffer` with a terminator, never more than `size` characters in all:
// 0 when the whole text fit, 1 when it was cut or `value` is not a text (then `buffer` holds "").
int hvGetString(hvArray value, char* buffer, std::size_t size);
// Releases `value`; a null value is ignored.
void hvDestroyArray(hvArray value);

// Zero-filled block of `count` * `size` bytes from the host's memory manager, or null.
void* hvCalloc(std::size_t count, std::size_t size);
// Releases a block from hvCalloc; null is ignored.
void hvFree(void* block);

}
