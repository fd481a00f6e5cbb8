// zomi-compare's message printers and the table of every message text it prints.
#pragma once

#include <string>

// The command's name, the lead of every line it writes to standard error.
inline constexpr const char program_name[] = "zomi-compare";

// The formatted message as a string (printf conventions).
std::string format_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "zomi-compare: ", the text and a newline to standard error.
void print_error(const std::string& text);

// Writes "zomi-compare: note: ", the text and a newline to standard error.
void print_note(const std::string& text);

// Every message text, passed to format_message().
namespace compare_msg {
// Command line.
inline constexpr const char unknown_option[] = "unknown option %s";
// Used both when the option is the last argument and when --pairs, --output or --report is given
// an empty value.
inline constexpr const char missing_value[] = "%s needs a value";
// One limit serves both sides. The final placeholder is the value as typed, so a bad half of
// WIDTHxHEIGHT is shown in its whole context.
inline constexpr const char bad_size[] = "--size takes N or WIDTHxHEIGHT, each side 1 to %d, not %s";
inline constexpr const char bad_block[] = "--block-size takes a whole number from 1 to %d, not %s";
// The limit is a long long here, unlike the int limits of its neighbours; the placeholder type has
// to follow the constant passed in.
inline constexpr const char bad_max_pixels[] = "--max-pixels takes a whole number from 1 to %lld, not %s";
inline constexpr const char raw_needs_size[] = "--raw needs --size";
// Takes the whole budget, the worker count, the share of each, then the raw width and height. A
// budget of 67108864 shared by 2 workers leaves 33554432, too few for 8192x8192.
inline constexpr const char max_pixels_share[] = "--max-pixels %lld shared by %d workers leaves %lld pixels per picture, fewer than --size %dx%d";
inline constexpr const char bad_jobs[] = "--jobs takes a whole number from 0 to %d, not %s";
inline constexpr const char bad_min_score[] = "--min-score takes a number, not %s";
inline constexpr const char json_and_csv[] = "--json and --csv cannot be given together";
// Given when there is no list and fewer than two operands, so a lone reference is refused as well.
inline constexpr const char no_operands[] = "give a reference and at least one coded picture, or --pairs LIST";
inline constexpr const char pairs_and_operands[] = "--pairs LIST takes no picture operands";
// Printed as a second error line after the actual fault. It goes to print_error() without
// format_message(), which works because it has no placeholders.
inline constexpr const char try_help[] = "try 'zomi-compare --help' for more information";
// Reading files.
inline constexpr const char cant_open[] = "cannot open %s: %s";
// The last placeholder is the system's reason, as with cant_open; collect_pairs() uses both for
// the list file.
inline constexpr const char cant_read[] = "cannot read %s: %s";
inline constexpr const char is_directory[] = "%s is a directory";
inline constexpr const char not_regular[] = "%s is not a regular file";
inline constexpr const char empty_file[] = "%s is empty";
// The sides appear twice, once in the equation and once as the option to type: 4096 bytes = 64 ×
// 64 leads to --size 64x64.
inline constexpr const char raw_square[] = "%s is %lld bytes = %d × %d: give --size %dx%d";
inline constexpr const char raw_no_header[] = "%s is %lld bytes and has no picture header: give its size with --size WxH";
// The last number is the length that the size calls for, at one byte per pixel: 64x48 needs 3072.
inline constexpr const char raw_length[] = "%s is %lld bytes, but --size %dx%d needs %lld";
inline constexpr const char starts_like[] = "%s starts like a %s file; give --raw to read it as raw bytes of --size";
// The last placeholder is a complete example command, here and in the next two messages, so the
// caller has to build it before formatting.
inline constexpr const char unsupported_format[] = "%s is a %s file, which is not read; convert it first, for example: %s";
inline constexpr const char library_missing[] = "%s is a %s file, but its library %s cannot be loaded (%s); convert it first, for example: %s";
inline constexpr const char not_built[] = "%s is a %s file, but this zomi-compare was built without %s; convert it first, for example: %s";
// Sides are long long because a header can declare more than an int holds; they are printed as
// declared.
inline constexpr const char png_cannot_hold[] = "%s is not a valid PNG file: its %lld bytes cannot hold the %lld × %lld pixels its header declares";
inline constexpr const char format_invalid[] = "%s is not a valid %s file: %s";
inline constexpr const char format_layout[] = "%s is a %s file of a kind that is not read: %s";
// The limit per side is an int and the limit in all a long long. The latter is a worker's share of
// --max-pixels, so it can shrink as --jobs grows.
inline constexpr const char too_large[] = "%s declares %lld × %lld pixels; at most %d per side and %lld in all are read";
inline constexpr const char decode_memory[] = "%s: not enough memory to decode its %lld × %lld pixels";
inline constexpr const char out_of_memory[] = "%s: not enough memory to decode it";
inline constexpr const char zero_size[] = "%s declares an empty picture of %lld × %lld pixels";
inline constexpr const char sixteen_bit[] = "%s has 16-bit samples; only 8-bit pictures are read";
inline constexpr const char bit_depth[] = "%s has %d-bit samples; only 8-bit pictures are read";
inline constexpr const char png_invalid[] = "%s is not a valid PNG file: %s";
inline constexpr const char jpeg_invalid[] = "%s is not a valid JPEG file: %s";
inline constexpr const char jpeg_colour[] = "%s is a CMYK or YCCK JPEG; grey, YCbCr and RGB JPEGs are read";
inline constexpr const char jpeg_precision[] = "%s has %d-bit samples; only 8-bit pictures are read";
inline constexpr const char netpbm_header[] = "%s has a malformed %s header";
inline constexpr const char netpbm_plain[] = "%s is a plain (text) Netpbm file; binary PGM (P5) and PPM (P6) are read";
inline constexpr const char netpbm_maxval[] = "%s has the maximum sample value %lld; only 255 (8-bit samples) is read";
// The bytes found come first, the bytes declared second.
inline constexpr const char netpbm_short[] = "%s is cut short: %lld bytes of pixels where its header declares %lld";
inline constexpr const char netpbm_trailing[] = "%s has %lld bytes after its picture";
inline constexpr const char y4m_header[] = "%s has a malformed Y4M header: %s";
// The C is part of the text, so the argument is the tag's value without its leading C.
inline constexpr const char y4m_colour[] = "%s has the colour space C%s; 8-bit mono, 411, 420, 422, 444 and 444alpha are read";
inline constexpr const char y4m_frame_header[] = "%s: frame %lld does not start with a FRAME header";
// Frame number, bytes found, then bytes needed, all long long because a stream can be of any
// length.
inline constexpr const char y4m_short_frame[] = "%s: frame %lld is cut short (%lld of %lld bytes)";
inline constexpr const char y4m_no_frames[] = "%s holds no frames";
// Y4M header faults, the second part of y4m_header.
inline constexpr const char y4m_no_end[] = "no end of line";
// This and the other header faults are fragments: no file name, no placeholders and no capital, as
// they end the sentence of y4m_header.
inline constexpr const char y4m_bad_width[] = "no valid width (W)";
inline constexpr const char y4m_bad_height[] = "no valid height (H)";
inline constexpr const char y4m_bad_field[] = "a malformed field";
// Pairs.
inline constexpr const char size_mismatch[] = "%s is %d × %d but %s is %d × %d; pictures are never resized";
inline constexpr const char frame_mismatch[] = "%s has %lld frames but %s has %lld";
inline constexpr const char score_failed[] = "%s against %s: %s";
// The score has eight decimals so that one just under the minimum does not print as equal to it at
// a coarser rounding; the minimum uses %g to stay short.
inline constexpr const char below_minimum[] = "%s scores %.8f, below --min-score %g";
// The factor number counts from 1, so callers add 1 to their index. The wording is kept as zomi
// has it.
inline constexpr const char out_of_range[] = "%s: the weighted factor%d (%f) is out of it design range";  // zomi's own words
inline constexpr const char out_of_range_gate[] = "%s has a weighted factor outside its design range; --min-score fails it (--allow-out-of-range scores it as it is)";
inline constexpr const char chroma_not_scored[] = "%s against %s: colour is scored on its grey alone; --chroma scores Cb and Cr too";
// Takes a size_t frame number counted from 1. main() uses the result as the name inside other
// messages, as in "clip.y4m frame 1 scores ...".
inline constexpr const char frame_name[] = "%s frame %zu";
inline constexpr const char alpha_ignored[] = "%s: the alpha channel is ignored";
// Pair lists.
inline constexpr const char list_line[] = "%s:%lld: expected two paths separated by a tab (or by spaces)";
inline constexpr const char list_empty[] = "%s lists no pairs";
// Factor maps.
inline constexpr const char map_write[] = "cannot write %s: %s";
inline constexpr const char bad_heatmap_scale[] = "--heatmap-scale takes fixed or stretch, not %s";
// Has the same placeholders in the same order as bad_report_pairs, because parse_command_line()
// picks one of the two in a single call.
inline constexpr const char bad_map_frames[] = "--map-frames takes a whole number from 1 to %d or all, not %s";
inline constexpr const char bad_report_pairs[] = "--report-pairs takes a whole number from 1 to %d or all, not %s";
inline constexpr const char overlay_alone[] = "--overlay needs --heatmap, --composite or --report";
// Workers and output.
inline constexpr const char fork_failed[] = "cannot start a worker process: %s";
inline constexpr const char worker_lost[] = "the worker process scoring this pair ended unexpectedly";
// Printed by main() after the final flush fails; the exit status is then 1, whatever the scores
// were.
inline constexpr const char write_failed[] = "error writing standard output: %s";
inline constexpr const char version[] = "zomi-compare %s";
// Pairs done, pairs in all, seconds elapsed and seconds left, each a long long.
inline constexpr const char progress[] = "%lld/%lld pairs, %lld s elapsed, about %lld s left";
}  // namespace compare_msg
