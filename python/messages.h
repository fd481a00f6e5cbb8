// Every message text the Python module raises, as format strings for py::str::format.
#pragma once

namespace pymsg {
// {name}: "reference" or "coded"; {type}: the Python type given.
inline constexpr const char not_an_array[] = "{name} must be a 2-D numpy array of uint8, not {type}";
// {dtype}: the array's dtype.
inline constexpr const char wrong_dtype[] = "{name} must be an array of uint8, not of {dtype}";
// {ndim}, {shape}: the array's number of dimensions and its shape.
inline constexpr const char wrong_ndim[] = "{name} must be 2-D (height, width), not {ndim}-D with shape {shape}";
inline constexpr const char different_shapes[] =
    "reference and coded must have the same shape, not {reference} and {coded}";
inline constexpr const char empty_pictures[] = "reference and coded are empty: shape {shape}";
// {message}: the library's sentence for a status; {shape}: the pictures' shape.
inline constexpr const char library_failure[] = "{message} (pictures of shape {shape})";
// {value}: the block size given.
inline constexpr const char bad_block_size[] = "block_size must be 1 or more, not {value}";
// {value}: the thread count given.
inline constexpr const char bad_threads[] = "threads must be 0 to 1024, not {value}";
// Not a format: raised by a closed Engine.
inline constexpr const char engine_closed[] = "the engine is closed";
}  // namespace pymsg
