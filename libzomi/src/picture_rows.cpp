// The caller's pictures checked, and read through row tables into their pixels.
#include "picture_rows.h"

#include <cstddef>
#include <cstdint>

namespace {

// The distance between the starts of two rows: a stride of 0 means packed rows.
std::ptrdiff_t row_stride(const zomi_picture& picture) {
    return picture.stride == 0 ? static_cast<std::ptrdiff_t>(picture.width) : picture.stride;
}

}  // namespace

zomi_status check_picture(const zomi_picture& picture) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return ZOMI_INVALID_ARGUMENT;
    const std::ptrdiff_t stride = row_stride(picture);
    if (stride == PTRDIFF_MIN) return ZOMI_INVALID_ARGUMENT;
    const std::ptrdiff_t step = stride < 0 ? -stride : stride;
    if (step < picture.width) return ZOMI_INVALID_ARGUMENT;
    if (picture.width > ZOMI_MAX_SIDE || picture.height > ZOMI_MAX_SIDE) return ZOMI_TOO_LARGE;
    // Row h - 1 starts (h - 1) * |stride| bytes away from row 0; that offset must be a ptrdiff_t.
    if (step > PTRDIFF_MAX / picture.height) return ZOMI_INVALID_ARGUMENT;
    return ZOMI_OK;
}

PictureRows::PictureRows(const zomi_picture& picture) : rows_(static_cast<std::size_t>(picture.height)) {
    const std::ptrdiff_t stride = row_stride(picture);
    for (int r = 0; r < picture.height; ++r) {
        // The pipeline's Planes are not const, but it never writes to the pictures.
        rows_[static_cast<std::size_t>(r)] = const_cast<std::uint8_t*>(picture.pixels + r * stride);
    }
}
