// The manual page: it must format without a single warning, and it must document every message
// the program can print (taken from the program's own message table) and every switch with its
// default.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "messages.h"
#include "shell.h"
#include "support/temp_dir.h"

namespace {

const std::string manual_page = MANUAL_PAGE;

// The page formatted as plain text on lines long enough that no sentence is broken or hyphenated.
std::string rendered_page() {
    const ProgramResult r = run_shell("groff -man -Tascii -rLL=3000n -P-cbou " + shell_quote(manual_page));
    if (r.status != 0) throw std::runtime_error("groff failed: " + r.err);
    return r.out;
}

// A regular expression for a printf format: each conversion stands for one word.
std::string format_pattern(const std::string& format) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string pattern;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%') {
            while (i + 1 < format.size() && !std::isalpha(static_cast<unsigned char>(format[i + 1]))) ++i;
            ++i;
            pattern += R"(\S+)";
        } else {
            if (special.find(format[i]) != std::string::npos) pattern += '\\';
            pattern += format[i];
        }
    }
    return pattern;
}

TEST(ManualPage, GroffFormatsItWithoutWarnings) {
    const ProgramResult r = run_shell("groff -ww -z -man " + shell_quote(manual_page));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "groff -ww reports problems";
}

TEST(ManualPage, ManShowsItWithoutWarnings) {
    const ProgramResult r =
        run_shell("MANWIDTH=80 man --warnings=w -l " + shell_quote(manual_page) + " > /dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "man reports problems";
}

// The texts defined in the program's message table, read from its source: each line
// `inline constexpr const char NAME[] = "TEXT";` gives one.
std::vector<std::string> texts_defined_in_table() {
    const std::string source = read_file(MESSAGES_HEADER);
    static const std::regex definition(R"re(inline constexpr const char \w+\[\] = "((?:[^"\\]|\\.)*)";)re");
    std::vector<std::string> texts;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), definition); it != std::sregex_iterator(); ++it) {
        texts.push_back((*it)[1].str());
    }
    return texts;
}

// The lists that the test below walks hold every text of the table, each once.
TEST(ManualPage, MessageListsCoverTheWholeTable) {
    std::vector<std::string> listed(std::begin(msg::every_message), std::end(msg::every_message));
    listed.insert(listed.end(), std::begin(msg::every_argument), std::end(msg::every_argument));
    std::vector<std::string> defined = texts_defined_in_table();
    ASSERT_FALSE(defined.empty()) << "no message definitions found in " << MESSAGES_HEADER;
    std::sort(listed.begin(), listed.end());
    std::sort(defined.begin(), defined.end());
    EXPECT_EQ(listed, defined);
}

TEST(ManualPage, DocumentsEveryMessageOfTheProgram) {
    const std::string page = rendered_page();
    std::vector<std::string> messages(std::begin(msg::every_message), std::end(msg::every_message));
    // The one argument text appears in the page inside its message.
    messages.push_back(std::string(msg::standard_output) + ": write error");
    for (const std::string& message : messages) {
        EXPECT_TRUE(std::regex_search(page, std::regex(format_pattern(message))))
            << "the manual page does not show the message \"" << message << "\"";
    }
}

TEST(ManualPage, DocumentsEverySwitchWithItsDefault) {
    const std::string page = rendered_page();
    struct Switch {
        const char* name;
        const char* default_text;
    };
    const Switch switches[] = {{"-d", "default 0"}, {"-f", "default: no files"},
                               {"-b", "default 8"}, {"-s", "default 256"}};
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        // The switch's own entry: its name at the start of an indented line, then its text.
        const std::regex entry("\\n +" + std::string(s.name) + " [^\\n]*\\n +[^\\n]*" + s.default_text);
        EXPECT_TRUE(std::regex_search(page, entry));
    }
}

TEST(ManualPage, ShowsTheScoreLineAndTheExitStatuses) {
    const std::string page = rendered_page();
    EXPECT_NE(page.find("ZOMI = S"), std::string::npos);
    EXPECT_NE(page.find("EXIT STATUS"), std::string::npos);
    EXPECT_TRUE(std::regex_search(page, std::regex(R"(\n +0 +The score line was written)")));
    EXPECT_TRUE(std::regex_search(page, std::regex(R"(\n +255 +A bad command line)")));
}

}  // namespace
