// A numpy array given to the module, checked and described as a picture the library can read.
#pragma once

#include <pybind11/numpy.h>

#include "zomi.h"

namespace zomi_python {

// A checked 2-D uint8 array and the picture that reads it. `array` is the caller's array itself,
// or a packed copy when its columns are not adjacent bytes or its rows overlap; it keeps the
// pixels alive for as long as `picture` is used.
struct PictureArgument {
    pybind11::array array;
    zomi_picture picture;
};

// Checks `given` (any object numpy can see as an array; `name` is the argument's name in
// messages): TypeError when it does not convert to an array of numbers, ValueError for a dtype
// other than uint8 or a number of dimensions other than 2. The picture is not described yet (see
// describe_pictures).
pybind11::array checked_array(const pybind11::object& given, const char* name);

// Checks the pair (same shape, not empty, sides the library takes) and describes both pictures,
// copying an array only when the library cannot read it in place. ValueError otherwise.
void describe_pictures(PictureArgument& reference, PictureArgument& coded);

// The shape of an array as numpy writes it, "(256, 256)".
pybind11::str shape_text(const pybind11::array& array);

}  // namespace zomi_python
