// The pictures of the HTML report as PNG data: URIs: grey pictures, factor maps in the colour
// map's 256-entry palette, and small thumbnails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A grey plane shrunk by a whole factor (each pixel the rounded mean of its box).
struct GreyPlane {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};
GreyPlane shrink_plane(const std::uint8_t* plane, int width, int height, int factor);

// The whole factor by which a picture of this width and height is shrunk to fit `largest` pixels
// on its longer side (1 when it fits).
int shrink_factor(int width, int height, int largest);

// PNG data: URIs of a grey plane and of map levels (0 to 255 along the colour map); with
// `see_through`, each level's opacity is the level itself, so that over a picture the map blends
// as the composite's overlay does.
std::string grey_png_uri(const GreyPlane& plane);
std::string map_png_uri(const GreyPlane& levels, bool see_through);
