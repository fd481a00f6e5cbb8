// Recognising a file's format from its first bytes (never from its name), and what to do with the
// formats that are known but not read.
#pragma once

#include "decoded.h"

enum class Format {
    png, jpeg, pgm, ppm, y4m, webp, avif, jxl, tiff,                            // read
    plain_netpbm, pam, gif, bmp, heif, mp4, matroska, avi, jpeg2000, none  // known, not read
};

// The format whose signature the bytes start with; Format::none for headerless (raw) data.
Format detect_format(Bytes bytes);

// The format's name in messages ("PNG", "JPEG", ...).
const char* format_name(Format format);

// For a format that is not read (or whose library this build lacks), a command that converts
// such a file into one that is read; empty for the formats read.
const char* format_conversion(Format format);
