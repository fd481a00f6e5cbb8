// Raw picture files: headerless, one unsigned byte per pixel, row 0 first, width x height bytes.
#pragma once

#include <cstdio>

#include "planes/plane.h"

// Reads the picture at `path` into a new 1-byte Plane; any fault is fatal.
Plane read_image(const char* path, int width, int height);

// Writes a 1-byte Plane to `path`, replacing any file there; any fault is fatal.
void write_image(Plane plane, int width, int height, const char* path);

// Writes a 1-byte Plane to the open `file` and closes it; a fault is fatal with "%s: write error"
// naming `name`, the file's name as the user knows it.
void write_image_file(std::FILE* file, Plane plane, int width, int height, const char* name);
