#include "zomi_outcome.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

std::string file_summary(std::size_t size, const std::string& bytes) {
    return "file of " + std::to_string(size) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
}

// The entries of the folder other than `exempt` must be as they were: no input written, no
// link, FIFO or folder touched, nothing new (no temporary file).
std::string check_unchanged(const ZomiFolder& before, const ZomiFolder& after, const std::vector<std::string>& exempt) {
    const auto is_exempt = [&exempt](const std::string& name) {
        for (const std::string& e : exempt) if (e == name) return true;
        return false;
    };
    for (const auto& [name, summary] : before) {
        if (is_exempt(name)) continue;
        const auto found = after.find(name);
        if (found == after.end()) return name + " is gone";
        if (found->second != summary) return name + " changed from " + summary + " to " + found->second;
    }
    for (const auto& [name, summary] : after) {
        if (!is_exempt(name) && before.find(name) == before.end()) return "the run left " + name + ": " + summary;
    }
    return {};
}

std::string check_completed(const ZomiRun& run, const ZomiOutcome& outcome, const std::string& folder,
                            const ZomiFolder& before) {
    static const std::regex score_line(R"(ZOMI = +-?[0-9]+\.[0-9]{8}\n)");
    if (!std::regex_match(outcome.out, score_line)) return "a completed run printed: " + outcome.out;
    for (const std::string& line : lines_of(outcome.err)) {
        if (!is_diagnostic_line(line)) return "a completed run wrote to standard error: " + line;
    }
    const ZomiFolder after = snapshot_zomi_folder(folder);
    std::string prefix;
    if (!effective_prefix(run.arguments, prefix)) return check_unchanged(before, after, {});
    // The set is complete: each of the five names holds one whole picture. A completed run has
    // two operands, the last two arguments; a map name that is one of them had to be refused.
    const std::size_t count = run.arguments.size();
    std::vector<std::string> maps;
    const std::string whole_map = "file of " + std::to_string(run.reference.size()) + " bytes,";
    for (const char* name : factor_names) {
        maps.push_back(prefix + "." + name);
        if (count >= 2 && (maps.back() == run.arguments[count - 1] || maps.back() == run.arguments[count - 2]))
            return "a completed run wrote a map over its input " + maps.back();
        const auto found = after.find(maps.back());
        if (found == after.end()) return "a completed run left no " + maps.back();
        if (found->second.rfind(whole_map, 0) != 0)
            return maps.back() + " is not a whole picture of " + std::to_string(run.reference.size()) + " bytes: " +
                   found->second;
    }
    return check_unchanged(before, after, maps);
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

ZomiFolder snapshot_zomi_folder(const std::string& folder) {
    namespace fs = std::filesystem;
    ZomiFolder entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().lexically_relative(folder).string();  // links not resolved
        switch (it->symlink_status().type()) {
            case fs::file_type::regular: {
                std::ifstream in(it->path(), std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                entries[name] = file_summary(bytes.size(), bytes);
                break;
            }
            case fs::file_type::symlink: entries[name] = "link to " + fs::read_symlink(it->path()).string(); break;
            case fs::file_type::fifo: entries[name] = "fifo"; break;
            case fs::file_type::directory: entries[name] = "folder"; break;
            default: entries[name] = "other entry"; break;
        }
    }
    return entries;
}

std::string check_zomi_outcome(const ZomiRun& run, const ZomiOutcome& outcome, const std::string& folder,
                               const ZomiFolder& before) {
    std::string verdict;
    if (outcome.status == 0) {
        verdict = check_completed(run, outcome, folder, before);
    } else if (outcome.status == failed_status) {
        verdict = check_failed(outcome);
        if (verdict.empty()) verdict = check_unchanged(before, snapshot_zomi_folder(folder), {});
    } else {
        verdict = "the run ended with status " + std::to_string(outcome.status) + "\n" + outcome.err;
    }
    return verdict;
}
