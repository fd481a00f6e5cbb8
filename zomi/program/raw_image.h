// Raw picture files: headerless, one unsigned byte per pixel, row 0 first, width x height bytes.
#pragma once

#include <cstdio>

#include "planes/plane.h"

// Reads the picture at `path` into a new 1-byte Plane; any fault is fatal.
Plane read_image(const char* path, int width, int height);

// Writes a 1-byte Plane to `path` through the output module, replacing any file there whole;
// any fault is fatal ("can't open" when no file can be made there, else "%s: write error").
void write_image(Plane plane, int width, int height, const char* path);
