// Run settings: written only while the command line is read, read-only afterwards.
//
// Their path through a run: main() calls read_command_line(), which sets them from the switches;
// nothing writes them afterwards. They are read in three places only:
//   main()               picture_width, picture_height: the size read_image() expects of both files;
//   compute_factors()    picture_width, picture_height, handed on as the width and height of
//                        every factor, filter and edge-map call; block_size, handed on to
//                        blocking_factor(); debug_level > 0 for the factor lines;
//   report_factor_map()  debug_level > 1 for the range lines; output_prefix for the map files.
// Every other function gets what it needs as arguments.
#pragma once

#include <cstdint>

extern const char* output_prefix;   // prefix of the factor-map files, or nullptr for none (-f)
extern std::int8_t debug_level;     // > 0: factor lines; > 1: also range lines (-d)
extern int block_size;              // spacing of the coding block grid (-b)
extern int picture_width;           // columns of both pictures and every plane (-s)
extern int picture_height;          // rows of both pictures and every plane (-s)

// The two picture paths named on the command line.
struct Operands {
    const char* reference_path;
    const char* coded_path;
};

// Reads argv into the run settings; prints the usage text and exits on a bad command line,
// and exits through fatal() on settings the run cannot work with.
Operands read_command_line(int argc, char** argv);

// Decimal conversion of a switch value: skips white space, takes a sign, stops at the first
// non-digit, 0 without digits; saturates at the int limits.
int decimal_value(const char* text);
