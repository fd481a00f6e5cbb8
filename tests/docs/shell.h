// Reading the pictures that the documented command lines make, for the documentation tests;
// the command lines run through run_shell() of the shared support.
#pragma once

#include <string>

#include "support/run_program.h"

// A grey picture decoded from a file: width x height bytes, row 0 first.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::string pixels;
};

// Parses a binary PGM (P5) or PPM (P6) file of 8-bit samples; a PPM must be grey (R = G = B).
// Throws std::runtime_error for anything else.
GreyPicture parse_netpbm(const std::string& bytes);

// A colour picture decoded from a file: width x height pixels of red, green and blue bytes, row 0 first.
struct ColourPicture {
    int width = 0;
    int height = 0;
    std::string rgb;
};

// Parses a binary PPM (P6) file of 8-bit samples. Throws std::runtime_error for anything else.
ColourPicture parse_colour_netpbm(const std::string& bytes);

// Peak signal-to-noise ratio in decibels of two pictures of equal size (infinite when equal).
double psnr(const std::string& a, const std::string& b);
