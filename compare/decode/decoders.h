// The decoders of each input format. Each reads the whole input from memory, checks the declared
// size against the limits before it allocates pixels, fills `out` with the grey plane of every
// frame (colour made grey by the grey rule, grey_rule.h) and returns an empty string; on any fault
// it returns the one-line message naming `name`.
#pragma once

#include <string>

#include "decoded.h"

// PNG (libpng): grey, grey + alpha, RGB, RGBA and palette, 1 to 8 bits; alpha ignored with a note.
std::string decode_png(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out);

// JPEG (libjpeg-turbo): a grey JPEG's samples; a colour JPEG decoded to RGB by the library and
// made grey by the rule, or with `settings.jpeg_y` its own Y (and Cb, Cr) channels.
std::string decode_jpeg(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out);

// Binary PGM (P5) and PPM (P6) with maximum sample value 255, one picture, nothing after it.
std::string decode_netpbm(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out);

// WebP (libwebp), AVIF (libavif), JPEG XL (libjxl) and TIFF (libtiff), each decoded to 8-bit RGB
// or grey by its own library; when the build has no such library, the message saying so.
std::string decode_webp(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out);
std::string decode_avif(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out);
std::string decode_jxl(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out);
std::string decode_tiff(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out);

// Y4M with 8-bit samples: the Y plane of every frame, pointing into `bytes` (which must outlive
// `out`), and with `settings.chroma` a colour video's Cb and Cr planes of every frame, copied.
std::string decode_y4m(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out);

// Headerless bytes of exactly width x height; points into `bytes`.
std::string decode_raw(Bytes bytes, const std::string& name, int width, int height, Decoded& out);

// Any input: the format from its signature, or raw with `settings.raw_width` x `raw_height`.
std::string decode_input(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out);
