// libpng's way of reporting a fault, shared by the PNG reader and the heatmap writer: libpng calls
// the error callback, which keeps the text and jumps back to the caller's setjmp.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>

// Where a libpng call in progress jumps back to, and the text of its fault; passed to libpng as
// the error pointer.
struct PngFault {
    std::jmp_buf jump;
    char text[256] = {};
};

// libpng's error callback: keeps the text in the PngFault and jumps back to its setjmp.
inline void png_fault_error(png_structp png, png_const_charp text) {
    PngFault* fault = static_cast<PngFault*>(png_get_error_ptr(png));
    std::snprintf(fault->text, sizeof fault->text, "%s", text);
    std::longjmp(fault->jump, 1);
}

// libpng's warning callback: warnings (a bad checksum of an ancillary chunk, say) do not stop the
// work; the data that is read or written is still checked.
inline void png_fault_warning(png_structp, png_const_charp) {}
