// The pictures that the documented conversion and viewing recipes are run on: one colour JPEG
// made from the bundled samples, its lossless PNG, the grey picture that the documented formula
// gives for it, and the factor maps of a real run. Built with SAMPLE_DIR and ZOMI_PATH defined.
#pragma once

#include <string>

#include "shell.h"
#include "support/temp_dir.h"

namespace recipe_pictures {

constexpr int side = 256;                          // the square the recipes cut
constexpr std::size_t picture_bytes = side * side;
constexpr int photo_width = 320;                   // wider than the square, so resizing shows

// The documented grey formula, 0.299 R + 0.587 G + 0.114 B rounded to nearest with halves up,
// on the side x side square at offset 0 of `photo`.
std::string grey_by_formula(const ColourPicture& photo);

// Runs `command` with /bin/sh in `dir`; throws when it fails.
ProgramResult run_or_throw(const std::string& command, const std::string& dir);

// A folder holding photo.jpg, a photo_width x side colour JPEG whose three channels are three
// different pictures (so every channel weight matters); photo.png, its libjpeg-turbo decoding
// stored losslessly; photo.raw, the expected grey square (when asked for); and the five factor
// maps maps.factor1 ... maps.factor5 of a run on the bundled astronaut pair.
class RecipeFolder {
public:
    explicit RecipeFolder(bool with_grey_picture = true);
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const ColourPicture& decoded_photo() const { return decoded_; }
    const std::string& expected_grey() const { return expected_grey_; }

private:
    TempDir dir_;
    ColourPicture decoded_;
    std::string expected_grey_;
};

}  // namespace recipe_pictures
