#include "zomi_outcome.h"

#include <sys/stat.h>

#include <regex>
#include <vector>

#include "support/exit_status.h"
#include "support/text_lines.h"

namespace {

const char* const factor_names[] = {"factor1", "factor2", "factor3", "factor4", "factor5"};
const char* const usage_text =
    "Usage:zomi [-switch <switch value>] <referenceFile> <codedFile>.\n"
    " switch <switch value> :\n"
    "  -d <debug level>\n  -f <prefix>\n  -b <blocksize>\n  -s <picture size>\n"
    " defaults :\n  blocksize=8\n  picture size=256\n";

// Lines that a run may write to standard error before its end: factor lines, range lines and
// range warnings, all with finite numbers.
bool is_diagnostic_line(const std::string& line) {
    static const std::regex factor_line(R"(factor[1-5]: +-?[0-9]+\.[0-9]{10}, weighted: +-?[0-9]+\.[0-9]{8})");
    static const std::regex range_line(R"(factor[1-5]: \[-?[0-9]+\.[0-9]{6},-?[0-9]+\.[0-9]{6}\])");
    static const std::regex range_warning(
        R"(Warning: the weighted factor[1-5] \(-?[0-9]+\.[0-9]{6}\) is out of it design range\.)");
    return std::regex_match(line, factor_line) || std::regex_match(line, range_line) ||
           std::regex_match(line, range_warning);
}

// The transform's own error lines, which come just before the program's closing error line.
bool is_transform_error_line(const std::string& line) {
    static const std::regex transform_line(R"(Error: fft(n|nf|radix|radixf)\(\) - [a-z .]+)");
    return std::regex_match(line, transform_line);
}

// The factor-map prefix of a command line that the program accepted: the last -f value.
bool effective_prefix(const std::vector<std::string>& arguments, std::string& prefix) {
    bool set = false;
    for (std::size_t i = 0; i + 1 < arguments.size() && !arguments[i].empty() && arguments[i][0] == '-'; i += 2) {
        if (arguments[i].size() > 1 && arguments[i][1] == 'f') {
            prefix = arguments[i + 1];
            set = true;
        }
    }
    return set;
}

std::string check_completed(const ZomiRun& run, const ZomiOutcome& outcome, const std::string& folder) {
    static const std::regex score_line(R"(ZOMI = +-?[0-9]+\.[0-9]{8}\n)");
    if (!std::regex_match(outcome.out, score_line)) return "a completed run printed: " + outcome.out;
    for (const std::string& line : lines_of(outcome.err)) {
        if (!is_diagnostic_line(line)) return "a completed run wrote to standard error: " + line;
    }
    std::string prefix;
    if (!effective_prefix(run.arguments, prefix)) return {};
    for (const char* name : factor_names) {
        // A uniform map may be left out; a file that is there holds one whole picture.
        const std::string path = folder + "/" + prefix + "." + name;
        struct stat entry {};
        if (stat(path.c_str(), &entry) != 0) continue;
        if (static_cast<std::size_t>(entry.st_size) != run.reference.size())
            return path + " holds " + std::to_string(entry.st_size) + " bytes, not a picture of " +
                   std::to_string(run.reference.size());
    }
    return {};
}

std::string check_failed(const ZomiOutcome& outcome) {
    if (outcome.out == usage_text) {
        return outcome.err.empty() ? std::string() : "the usage text came with standard error: " + outcome.err;
    }
    if (!outcome.out.empty()) return "a failed run printed to standard output: " + outcome.out;
    const std::vector<std::string> err = lines_of(outcome.err);
    if (err.empty()) return "a failed run said nothing";
    const std::string& last = err.back();
    if (last.rfind("Error: ", 0) != 0 || last.back() != '.' || outcome.err.back() != '\n')
        return "a failed run did not close with an error line: " + last;
    for (std::size_t i = 0; i + 1 < err.size(); ++i) {
        if (!is_diagnostic_line(err[i]) && !is_transform_error_line(err[i]))
            return "a failed run wrote before its error line: " + err[i];
    }
    return {};
}

}  // namespace

std::string check_zomi_outcome(const ZomiRun& run, const ZomiOutcome& outcome, const std::string& folder) {
    if (outcome.status == 0) return check_completed(run, outcome, folder);
    if (outcome.status == failed_status) return check_failed(outcome);
    return "the run ended with status " + std::to_string(outcome.status) + "\n" + outcome.err;
}
