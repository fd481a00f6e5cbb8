// Picture files that appear under their names together. Each is written to a new temporary file
// in the folder of its name; once the set is complete, all are renamed onto their names. Until
// then the names keep what they held, and a failed run leaves no temporary file behind.
#pragma once

#include "planes/plane.h"

// Fatal when `path` names the same file as `input` (same device and inode, the entry itself or
// what a symbolic link there leads to), or holds something other than a regular file or a
// symbolic link (a FIFO, a device, a folder). A name with nothing there passes.
void check_output_name(const char* path, const char* input);

// Writes a 1-byte Plane to a new temporary file beside `path`, kept for publish_staged_images();
// any fault is fatal and names `path`.
void stage_image(Plane plane, int width, int height, const char* path);

// Renames every staged file onto its name, in the order they were staged, after checking that
// each name can still take it; a fault is fatal with "%s: write error" naming the file's name.
void publish_staged_images();

// Removes every staged file not yet published. Also runs when the process exits, so that a
// fatal error anywhere in a run leaves no temporary file.
void discard_staged_images();
