// The caller's pictures as the pipeline's 8-bit Planes: row tables that point into the caller's
// pixels, so that no pixel is copied and any row stride is honoured.
#pragma once

#include <vector>

#include "planes/plane.h"
#include "zomi.h"

// Checks one picture: ZOMI_INVALID_ARGUMENT for null pixels, a side of 0 or less or a stride
// shorter than a row (or so long that the last row's offset overflows), ZOMI_TOO_LARGE for a side
// above ZOMI_MAX_SIDE; ZOMI_OK otherwise.
zomi_status check_picture(const zomi_picture& picture);

// The row table of a checked picture; the pipeline only reads through it.
class PictureRows {
public:
    explicit PictureRows(const zomi_picture& picture);
    Plane plane() { return rows_.data(); }

private:
    std::vector<void*> rows_;
};
