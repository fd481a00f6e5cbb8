// zomi-compare's command line: the options, their values and checks, and the --help text.
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "messages.h"

// The literals join into one string that main() prints as it is. Defaults and exit statuses are
// repeated here by hand, so a change to an option's default or to the status constants in main()
// has to be made here too.
const char help_text[] =
    "Usage: zomi-compare [OPTION]... REFERENCE CODED...\n"
    "  or:  zomi-compare [OPTION]... --pairs LIST\n"
    "Scores each CODED picture against REFERENCE with the zomi quality score (five distortion\n"
    "factors and their weighted sum), or each pair of a list. PNG, JPEG, PGM, PPM, WebP, AVIF,\n"
    "JPEG XL, TIFF and Y4M files are recognised by their contents; colour is scored on its grey\n"
    "(0.299 R + 0.587 G + 0.114 B, rounded), Y4M frame by frame.\n"
    "\n"
    "  -s, --size N|WxH      read headerless inputs as raw 8-bit grey bytes of N x N or W x H\n"
    "                        pixels\n"
    "      --raw             read every input as raw bytes of --size, whatever its first bytes\n"
    "  -b, --block-size N    block size of the blocking factor (default 8)\n"
    "      --chroma          score a colour picture's Cb and Cr planes too, beside its grey\n"
    "      --jpeg-y          take a colour JPEG's own Y, Cb and Cr channels, not the grey rule\n"
    "      --max-pixels N    pixel budget shared by the workers: with J of them, a picture may\n"
    "                        declare at most N/J pixels (default 67108864)\n"
    "      --json            write the results as JSON\n"
    "      --csv             write the results as CSV with a header row\n"
    "  -p, --pairs LIST      score the pairs listed in LIST, one per line: REFERENCE, a tab\n"
    "                        (or spaces), CODED; '-' reads the list from standard input\n"
    "  -j, --jobs N          score with N worker processes (default 1; 0: one per processor\n"
    "                        this process may use)\n"
    "  -t, --threads N       score N frames of a video at once, or split one picture's work\n"
    "                        N ways, in each process (default 0: the processors this process\n"
    "                        may use, shared among the --jobs workers)\n"
    "      --heatmap PREFIX  write each factor map as a colour PNG named PREFIX.factorK.png\n"
    "      --composite PREFIX  write one PNG per pair, PREFIX.png: both pictures, the five\n"
    "                        maps with their colour bars, the factors and the score\n"
    "      --heatmap-scale fixed|stretch  draw maps on each factor's fixed scale (default)\n"
    "                        or stretched to each map's own range\n"
    "      --overlay         draw the maps over the reference picture in grey\n"
    "      --map-frames N|all  maps of a video's N lowest-scoring frames (default 3)\n"
    "      --report FILE     write a self-contained HTML report of the pairs or frames\n"
    "      --report-pairs N|all  pairs of a batch shown whole in the report, lowest\n"
    "                        scores first (default 12; the table lists every pair)\n"
    "  -o, --output FILE     write the results to FILE (complete, or left untouched on failure)\n"
    "      --time-limit S    fail a pair that is still being scored after S seconds\n"
    "      --min-score X     exit with status 3 when any score is below X or has a weighted\n"
    "                        factor outside its design range\n"
    "      --allow-out-of-range  --min-score looks at the score alone\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Exit status: 0 every pair scored; 1 a pair could not be scored; 2 a bad command line or\n"
    "pair list; 3 every pair scored but a score fails --min-score.\n";

namespace {

// Bounds both the typed value and the processor count that replaces --jobs 0.
constexpr int largest_jobs = 1024;
constexpr int largest_threads = 1024;
// 1099511627776 pixels, beyond a 32-bit int, hence parse_long() and a long long budget.
constexpr long long largest_budget = 1LL << 40;
constexpr int largest_count = 1000000;  // --map-frames, --report-pairs

// A whole decimal number in [low, high] making up all of `text`.
bool parse_long(const char* text, long long low, long long high, long long& value) {
    // strtoll() would accept leading spaces and a sign, so the first character must be a digit.
    // This also turns away empty text, whose first character is the terminator.
    if (*text < '0' || *text > '9') return false;
    // strtoll() sets errno on overflow but never clears it, so a leftover value would make a good
    // number look bad.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // The end check refuses trailing text: "12k" stops at the k. `value` is written only on
    // success, so a refused number leaves the caller's setting as it was.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool parse_int(const char* text, int low, int high, int& value) {
    if (*text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // The range is checked while the number is still a long, so the cast to int below cannot lose
    // digits.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = static_cast<int>(parsed);
    return true;
}

// "N" (a square) or "WxH".
bool parse_size(const char* text, int largest, int& width, int& height) {
    // Splits at the first x: "640x480" gives "640" and "480". "640x" fails on its empty second
    // half, and "640x480x2" because "480x2" is not a whole number.
    const char* cross = std::strchr(text, 'x');
    // The same text is parsed for both sides, so "64" means 64 x 64.
    if (cross == nullptr) return parse_int(text, 1, largest, width) && parse_int(text, 1, largest, height);
    const std::string width_text(text, cross);
    return parse_int(width_text.c_str(), 1, largest, width) && parse_int(cross + 1, 1, largest, height);
}

}  // namespace

// Goes through the arguments once from left to right, then checks how the options combine. The
// first fault stops it, and a repeated value option keeps its last value. --help and --version
// return at once, so a fault before them is reported and one after them is not seen.
Action parse_command_line(int argc, char** argv, Options& options, std::string& error) {
    bool operands_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The empty test must precede the look at the first character. A lone "-" is an operand,
        // not an option.
        if (operands_only || argument.empty() || argument[0] != '-' || argument == "-") {
            options.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            // Everything after "--" is an operand, which is how a file named "-a.png" can be
            // given.
            operands_only = true;
            continue;
        }
        // "--name=value" or "--name value"; short options take their value from the next argument.
        std::string name(argument);
        const char* value = nullptr;
        bool inline_value = false;
        // Only long names are split, at the first equals sign: "--size=64x48" becomes the name
        // "--size" and the value "64x48", and "--output=a=b" keeps "a=b". A short form such as
        // "-s=64" stays whole and ends as an unknown option.
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            // Points into argv rather than into `name`, which is cut on the next line; argv
            // outlives the parse and its strings are null-terminated.
            value = argv[i] + equals + 1;
            name.resize(equals);
            inline_value = true;
        }
        auto is = [&](const char* long_name, const char* short_name) {
            return name == long_name || (short_name != nullptr && name == short_name);
        };
        // Moves `i` on when the value is the next argument, so it may be called only once per
        // option. That argument is taken even if it starts with a dash, which lets "--min-score
        // -1" and "--pairs -" work.
        auto take_value = [&]() -> const char* {
            if (inline_value) return value;
            if (i + 1 >= argc) return nullptr;
            return argv[++i];
        };
        if (is("--help", "-h")) return Action::help;
        if (is("--version", "-V")) return Action::version;
        if (is("--raw", nullptr)) {
            options.read.raw = true;
            continue;
        }
        if (is("--chroma", nullptr)) {
            options.read.chroma = true;
            continue;
        }
        if (is("--jpeg-y", nullptr)) {
            options.read.jpeg_y = true;
            continue;
        }
        if (is("--allow-out-of-range", nullptr)) {
            options.allow_out_of_range = true;
            continue;
        }
        if (is("--overlay", nullptr)) {
            options.overlay = true;
            continue;
        }
        if (is("--json", nullptr) || is("--csv", nullptr)) {
            const OutputForm form = name == "--json" ? OutputForm::json : OutputForm::csv;
            // Repeating the same form is accepted; only the mix of the two is refused, in either
            // order.
            if (options.output != OutputForm::text && options.output != form) {
                error = format_message(compare_msg::json_and_csv);
                return Action::usage_error;
            }
            options.output = form;
            continue;
        }
        // Settled before a value is taken, so an unknown option at the end of the line is reported
        // as unknown, not as lacking a value. A new value option needs both a place in this list
        // and a branch below: without the branch it would fall into the last else and be read as
        // --min-score.
        const bool takes_value = is("--size", "-s") || is("--block-size", "-b") || is("--pairs", "-p") ||
                                 is("--jobs", "-j") || is("--threads", "-t") || is("--heatmap", nullptr) || is("--min-score", nullptr) ||
                                 is("--max-pixels", nullptr) ||
                                 is("--composite", nullptr) || is("--heatmap-scale", nullptr) ||
                                 is("--map-frames", nullptr) || is("--report", nullptr) || is("--report-pairs", nullptr) ||
                                 is("--output", "-o") || is("--time-limit", nullptr);
        if (!takes_value) {
            error = format_message(compare_msg::unknown_option, name.c_str());
            return Action::usage_error;
        }
        const char* text = take_value();
        // Null means that no argument followed. An empty inline value, as in "--size=", is not
        // null and is left to the option's own check.
        if (text == nullptr) {
            error = format_message(compare_msg::missing_value, name.c_str());
            return Action::usage_error;
        }
        if (is("--size", "-s")) {
            const int largest = options.read.limits.max_side;
            if (!parse_size(text, largest, options.read.raw_width, options.read.raw_height)) {
                error = format_message(compare_msg::bad_size, largest, text);
                return Action::usage_error;
            }
        } else if (is("--max-pixels", nullptr)) {
            // Only the total is stored here; the limit per picture is worked out after the loop,
            // so --size and --max-pixels may come in either order.
            if (!parse_long(text, 1, largest_budget, options.pixel_budget)) {
                error = format_message(compare_msg::bad_max_pixels, largest_budget, text);
                return Action::usage_error;
            }
        } else if (is("--block-size", "-b")) {
            if (!parse_int(text, 1, options.read.limits.max_side, options.block_size)) {
                error = format_message(compare_msg::bad_block, options.read.limits.max_side, text);
                return Action::usage_error;
            }
        } else if (is("--jobs", "-j")) {
            // 0 is accepted here and replaced by the processor count after the loop.
            if (!parse_int(text, 0, largest_jobs, options.jobs)) {
                error = format_message(compare_msg::bad_jobs, largest_jobs, text);
                return Action::usage_error;
            }
        } else if (is("--threads", "-t")) {
            if (!parse_int(text, 0, largest_threads, options.threads)) {
                error = format_message(compare_msg::bad_threads, largest_threads, text);
                return Action::usage_error;
            }
        } else if (is("--pairs", "-p")) {
            options.pair_list = text;
            // An empty name later means that no list was given, so it cannot be accepted as a
            // value.
            if (options.pair_list.empty()) {
                error = format_message(compare_msg::missing_value, name.c_str());
                return Action::usage_error;
            }
        } else if (is("--output", "-o")) {
            options.output_path = text;
            if (options.output_path.empty()) {
                error = format_message(compare_msg::missing_value, name.c_str());
                return Action::usage_error;
            }
        } else if (is("--time-limit", nullptr)) {
            char* end = nullptr;
            errno = 0;
            options.time_limit = std::strtod(text, &end);
            // strtod() also reads "nan" and "inf". The negated comparison catches NaN, which a
            // plain "<= 0" test would let through, and isfinite() catches infinity. errno catches
            // numbers out of range, such as 1e999.
            if (*text == '\0' || *end != '\0' || errno != 0 || !(options.time_limit > 0.0) ||
                !std::isfinite(options.time_limit)) {
                error = format_message(compare_msg::bad_time_limit, text);
                return Action::usage_error;
            }
        } else if (is("--heatmap", nullptr)) {
            // The flag, not the prefix, records that maps were asked for, and the --overlay check
            // below relies on it.
            options.heatmaps = true;
            options.heatmap_prefix = text;
        } else if (is("--composite", nullptr)) {
            options.composites = true;
            options.composite_prefix = text;
        } else if (is("--heatmap-scale", nullptr)) {
            const std::string_view mode = text;
            if (mode != "fixed" && mode != "stretch") {
                error = format_message(compare_msg::bad_heatmap_scale, text);
                return Action::usage_error;
            }
            options.map_scale = mode == "fixed" ? ScaleMode::fixed : ScaleMode::stretch;
        } else if (is("--map-frames", nullptr) || is("--report-pairs", nullptr)) {
            const bool frames = name == "--map-frames";
            int count = 0;
            // "all" skips the parse and leaves the count at 0. Typed numbers start at 1, so 0 can
            // only mean all.
            if (std::string_view(text) != "all" && !parse_int(text, 1, largest_count, count)) {
                error = format_message(frames ? compare_msg::bad_map_frames : compare_msg::bad_report_pairs, largest_count, text);
                return Action::usage_error;
            }
            (frames ? options.map_frames : options.report_pairs) = static_cast<std::size_t>(count);
        } else if (is("--report", nullptr)) {
            options.report_path = text;
            // An empty path is how the rest of the program knows that no report was asked for.
            if (options.report_path.empty()) {
                error = format_message(compare_msg::missing_value, name.c_str());
                return Action::usage_error;
            }
        } else {
            // Reached only by --min-score, the one name in the list above without its own branch.
            // Negative and zero minimums are accepted.
            char* end = nullptr;
            errno = 0;
            options.min_score = std::strtod(text, &end);
            if (*text == '\0' || *end != '\0' || errno != 0 || !std::isfinite(options.min_score)) {
                error = format_message(compare_msg::bad_min_score, text);
                return Action::usage_error;
            }
            // Marks that a minimum was given, since no value of min_score could say so by itself:
            // 0 is a valid minimum.
            options.gate = true;
        }
    }
    // The combinations are checked after the loop because options and operands may come in any
    // order.
    if (!options.pair_list.empty() && !options.operands.empty()) {
        error = format_message(compare_msg::pairs_and_operands);
        return Action::usage_error;
    }
    if (options.pair_list.empty() && options.operands.size() < 2) {
        error = format_message(compare_msg::no_operands);
        return Action::usage_error;
    }
    // A width of 0 means that --size was not given, as parse_size() accepts no side below 1.
    if (options.read.raw && options.read.raw_width == 0) {
        error = format_message(compare_msg::raw_needs_size);
        return Action::usage_error;
    }
    if (options.overlay && !options.heatmaps && !options.composites && options.report_path.empty()) {
        error = format_message(compare_msg::overlay_alone);
        return Action::usage_error;
    }
    // Standard input can be read only once, so two "-" operands could not both get their data.
    if (std::count(options.operands.begin(), options.operands.end(), "-") > 1) {
        error = format_message(compare_msg::stdin_twice);
        return Action::usage_error;
    }
    // Capped like a typed value, so a machine with 2000 processors gets 1024 jobs.
    if (options.jobs == 0) options.jobs = std::min(available_processors(), largest_jobs);
    // Sets the limit for a single worker, which already refuses a raw size above the whole budget.
    // main() calls it again once the number of pairs, and so of workers, is known.
    error = share_pixel_budget(options, 1);
    return error.empty() ? Action::run : Action::usage_error;
}

// Starts from the full pixel_budget at each call, not from the previous share, so calling it again
// with another worker count replaces the limit instead of dividing it twice.
std::string share_pixel_budget(Options& options, std::size_t workers) {
    // An empty set of pairs gives 0 workers; counting at least one avoids a division by zero.
    const long long count = static_cast<long long>(std::max<std::size_t>(workers, 1));
    // The division rounds down and would give 0 when there are more workers than pixels, so the
    // share is held at 1 or more.
    options.read.limits.max_pixels = std::max(options.pixel_budget / count, 1LL);
    // The cast makes the product a long long, since two int sides can overflow an int: 65536 x
    // 65536 is 4294967296. Without --size the product is 0 and the check passes.
    const long long raw = static_cast<long long>(options.read.raw_width) * options.read.raw_height;
    if (raw > options.read.limits.max_pixels)
        return format_message(compare_msg::max_pixels_share, options.pixel_budget, static_cast<int>(count),
                              options.read.limits.max_pixels, options.read.raw_width, options.read.raw_height);
    return {};
}
