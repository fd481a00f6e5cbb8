// Recognising a file's format from its first bytes (never from its name).
#pragma once

#include "decoded.h"

enum class Format { png, jpeg, pgm, ppm, plain_netpbm, pam, y4m, gif, tiff, webp, none };

// The format whose signature the bytes start with; Format::none for headerless (raw) data.
Format detect_format(Bytes bytes);

// The format's name in messages ("PNG", "JPEG", ...).
const char* format_name(Format format);
