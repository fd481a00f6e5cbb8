// The manual page of zomi-compare: it must format without a single warning, and it must document
// every message of the command's table, every option with its default and every exit status.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "messages.h"
#include "shell.h"
#include "support/temp_dir.h"

namespace {

const std::string manual_page = MANUAL_PAGE;

// The page as UTF-8 text (the messages hold "×") on lines long enough that nothing is broken or
// hyphenated.
std::string rendered_page() {
    const ProgramResult r = run_shell("groff -man -Tutf8 -rLL=3000n -P-cbou " + shell_quote(manual_page));
    if (r.status != 0) throw std::runtime_error("groff failed: " + r.err);
    return r.out;
}

// A regular expression for a printf format: each conversion (with its flags, width, precision
// and length) stands for one word.
std::string format_pattern(const std::string& format) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    static const std::string length_modifiers = "hlLqjzt";
    std::string pattern;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%') {
            ++i;
            while (i < format.size() && !std::isalpha(static_cast<unsigned char>(format[i]))) ++i;
            while (i < format.size() && length_modifiers.find(format[i]) != std::string::npos) ++i;
            pattern += R"(\S+)";
        } else {
            if (special.find(format[i]) != std::string::npos) pattern += '\\';
            pattern += format[i];
        }
    }
    return pattern;
}

TEST(CompareManualPage, GroffFormatsItWithoutWarnings) {
    const ProgramResult r = run_shell("groff -ww -z -man " + shell_quote(manual_page));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "groff -ww reports problems";
}

TEST(CompareManualPage, ManShowsItWithoutWarnings) {
    const ProgramResult r = run_shell("MANWIDTH=80 man --warnings=w -l " + shell_quote(manual_page) + " > /dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "man reports problems";
}

TEST(CompareManualPage, DocumentsEveryMessageOfTheCommand) {
    const std::string page = rendered_page();
    const std::vector<std::string> messages = {
        compare_msg::unknown_option, compare_msg::missing_value, compare_msg::bad_size, compare_msg::bad_block, compare_msg::bad_jobs,
        compare_msg::bad_max_pixels, compare_msg::raw_needs_size, compare_msg::max_pixels_share, compare_msg::not_built, compare_msg::library_missing,
        compare_msg::decode_memory, compare_msg::out_of_memory,
        compare_msg::png_cannot_hold, compare_msg::format_invalid, compare_msg::format_layout, compare_msg::out_of_range_gate,
        compare_msg::chroma_not_scored,
        compare_msg::bad_min_score, compare_msg::json_and_csv, compare_msg::no_operands, compare_msg::pairs_and_operands, compare_msg::try_help,
        compare_msg::cant_open, compare_msg::cant_read, compare_msg::is_directory, compare_msg::not_regular, compare_msg::empty_file,
        compare_msg::raw_square, compare_msg::raw_no_header, compare_msg::raw_length, compare_msg::starts_like, compare_msg::unsupported_format,
        compare_msg::too_large, compare_msg::zero_size, compare_msg::sixteen_bit, compare_msg::bit_depth, compare_msg::png_invalid,
        compare_msg::jpeg_invalid, compare_msg::jpeg_colour, compare_msg::jpeg_precision, compare_msg::netpbm_header, compare_msg::netpbm_plain,
        compare_msg::netpbm_maxval, compare_msg::netpbm_short, compare_msg::netpbm_trailing, compare_msg::y4m_header, compare_msg::y4m_colour,
        compare_msg::y4m_frame_header, compare_msg::y4m_short_frame, compare_msg::y4m_no_frames, compare_msg::y4m_no_end,
        compare_msg::y4m_bad_width, compare_msg::y4m_bad_height, compare_msg::y4m_bad_field, compare_msg::size_mismatch,
        compare_msg::frame_mismatch, compare_msg::score_failed, compare_msg::below_minimum, compare_msg::out_of_range, compare_msg::frame_name,
        compare_msg::alpha_ignored, compare_msg::list_line, compare_msg::list_empty, compare_msg::map_write, compare_msg::fork_failed,
        compare_msg::worker_lost, compare_msg::write_failed, compare_msg::version, compare_msg::progress,
        compare_msg::bad_heatmap_scale, compare_msg::bad_map_frames, compare_msg::bad_report_pairs, compare_msg::overlay_alone,
    };
    for (const std::string& message : messages) {
        EXPECT_TRUE(std::regex_search(page, std::regex(format_pattern(message))))
            << "the manual page does not show the message \"" << message << "\"";
    }
}

TEST(CompareManualPage, DocumentsEveryOptionAndItsDefault) {
    const std::string page = rendered_page();
    struct Option {
        const char* name;
        const char* default_text;
    };
    const Option options[] = {{"--size", "default: no raw input"}, {"--block-size", "default 8"},
                              {"--raw", "default"},                 {"--chroma", "default"},
                              {"--jpeg-y", "default"},              {"--max-pixels", "default 67108864"},
                              {"--allow-out-of-range", "default"},
                              {"--jobs", "default 1"},             {"--heatmap", "default: no files"},
                              {"--min-score", "default: no gate"}, {"--json", ""},
                              {"--csv", ""},                        {"--pairs", ""},
                              {"--help", ""},                       {"--version", ""},
                              {"--composite", "default: no files"}, {"--heatmap-scale", "default fixed"},
                              {"--overlay", "default: the map alone"}, {"--map-frames", "default 3"},
                              {"--report", "default: no report"},   {"--report-pairs", "default 12"}};
    for (const Option& o : options) {
        SCOPED_TRACE(o.name);
        // The option's own entry: its name on an indented line, then its text.
        // (A short name such as --raw shares its line with the text.)
        const std::regex entry("\\n +[^\\n]*" + std::string(o.name) + "[^\\n]*(\\n +[^\\n]*)?" + o.default_text);
        EXPECT_TRUE(std::regex_search(page, entry));
    }
}

// The manual pages carry the one version of the project and its library.
TEST(CompareManualPage, ManualPagesCarryTheProjectVersion) {
    for (const char* page : {"zomi.1", "zomi-compare.1"}) {
        const std::string text = read_file(std::string(MANUAL_DIR) + "/" + page);
        EXPECT_NE(text.substr(0, text.find('\n')).find("\"zomi " ZOMI_VERSION_TEXT "\""), std::string::npos) << page;
    }
}

TEST(CompareManualPage, ShowsTheExitStatusesAndTheJsonSchema) {
    const std::string page = rendered_page();
    for (const char* status : {R"(\n +0 +Every pair was scored)", R"(\n +1 +A pair could not be scored)",
                               R"(\n +2 +A bad command line)", R"(\n +3 +Every pair was scored but a score is below)"})
        EXPECT_TRUE(std::regex_search(page, std::regex(status))) << status;
    EXPECT_NE(page.find("\"schema\": \"zomi-compare\", \"version\": 1"), std::string::npos);
    for (const char* member : {"reference", "coded", "width", "height", "block_size", "factors", "weighted", "score",
                               "out_of_range", "frame_count", "frames", "mean", "minimum", "error"})
        EXPECT_NE(page.find(member), std::string::npos) << member;
}

}  // namespace
