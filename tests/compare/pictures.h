// Test pictures for zomi-compare: generated grey and colour content, coded versions of it, and
// the file forms the tests feed the command.
#pragma once

#include <cstdint>
#include <string>

#include "support/run_program.h"

// Deterministic grey content of width x height bytes: gradients, edges, a texture and noise.
std::string textured_grey(int width, int height, unsigned seed);

// Deterministic RGB content, width x height x 3 bytes (R, G, B per pixel).
std::string textured_rgb(int width, int height, unsigned seed);

// Kinds of coding damage applied to a grey picture.
std::string quantised(const std::string& grey, int step);                // values to multiples of step
std::string with_noise(const std::string& grey, int amplitude, unsigned seed);  // uniform noise, clipped
std::string blurred(const std::string& grey, int width, int height);     // 3 x 3 box filter

// The CRC-32 that PNG's chunks carry (the ISO 3309 polynomial), of `bytes`.
std::uint32_t crc32(const std::string& bytes);

// Binary PGM (P5) and PPM (P6) files of 8-bit samples.
std::string pgm_file(const std::string& grey, int width, int height);
std::string ppm_file(const std::string& rgb, int width, int height);

// A Y4M file of grey full-range frames (tagged XCOLORRANGE=FULL, so that they are scored as they
// are; C420jpeg, chroma planes of 128, or Cmono when `mono`).
std::string y4m_file(const std::string& frames, int width, int height, bool mono);

// Runs `command` with /bin/sh -e -c.
ProgramResult shell(const std::string& command);

// Single-quotes a word for /bin/sh.
std::string quote(const std::string& word);

// The pixels of a binary PGM made by another program (header skipped); throws on anything else.
std::string pgm_pixels(const std::string& pgm);
