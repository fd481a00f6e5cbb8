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
    for (const std::string message : compare_msg::every_message) {
        EXPECT_TRUE(std::regex_search(page, std::regex(format_pattern(message))))
            << "the manual page does not show the message \"" << message << "\"";
    }
}

// Every message is an entry of the one table (message_table.h), which every_message lists: the
// header declares no message text of its own beside it.
TEST(CompareManualPage, EveryMessageComesFromTheTable) {
    const std::string header = read_file(MESSAGES_HEADER);
    const std::size_t table = header.find("namespace compare_msg {");
    ASSERT_NE(table, std::string::npos);
    const std::string messages = header.substr(table);
    EXPECT_FALSE(std::regex_search(messages, std::regex(R"(\[\]\s*=\s*")"))) << "a message text outside message_table.h";
    EXPECT_GT(std::size(compare_msg::every_message), 60u);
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
                              {"--threads", "default 0"},
                              {"--min-score", "default: no gate"}, {"--json", ""},
                              {"--csv", ""},                        {"--pairs", ""},
                              {"--help", ""},                       {"--version", ""},
                              {"--composite", "default: no files"}, {"--heatmap-scale", "default fixed"},
                              {"--overlay", "default: the map alone"}, {"--map-frames", "default 3"},
                              {"--report", "default: no report"},   {"--report-pairs", "default 12"},
                              {"--output", "default: standard output"}, {"--time-limit", "default: no limit"}};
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
                               "out_of_range", "frame_count", "frames", "mean", "minimum", "error", "luma_range"})
        EXPECT_NE(page.find(member), std::string::npos) << member;
}

}  // namespace
