// zomi-compare: the zomi quality score of coded pictures in common formats against their
// references, one pair, one reference against many, or a batch from a list of pairs.
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "batch/pair_list.h"
#include "batch/progress.h"
#include "batch/run_batch.h"
#include "messages.h"
#include "options.h"
#include "output/writers.h"
#include "report/html_report.h"
#include "zomi.h"

namespace {

// Exit statuses.
constexpr int all_scored = 0;
// Covers a pair that could not be scored, a report that could not be written and standard output
// that could not be flushed.
constexpr int some_failed = 1;
// Returned before any result is written: a bad command line, a pair list that cannot be read or
// parsed, or a --size too large for each worker's pixel share.
constexpr int usage_failure = 2;
// Also returned when a weighted factor is out of range under --min-score, even if the score itself
// passes.
constexpr int below_minimum = 3;

// The pairs to score: from the list file, or the first operand against each of the others.
bool collect_pairs(const Options& options, std::vector<PicturePair>& pairs) {
    // An empty list name means operands were given, and parse_command_line() has made sure there
    // are at least two. Operands R, A, B become the pairs (R, A) and (R, B).
    if (options.pair_list.empty()) {
        for (std::size_t i = 1; i < options.operands.size(); ++i) pairs.push_back({options.operands[0], options.operands[i]});
        return true;
    }
    std::string text;
    const bool from_stdin = options.pair_list == "-";
    const std::string list_name = from_stdin ? "standard input" : options.pair_list;
    if (from_stdin) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream list(options.pair_list, std::ios::binary);
        if (!list) {
            print_error(format_message(compare_msg::cant_open, options.pair_list.c_str(), std::strerror(errno)));
            return false;
        }
        std::ostringstream content;
        // An empty list file sets the fail state of `content`, not of `list`, so it passes on as
        // empty text and parse_pair_list() decides what to make of it.
        content << list.rdbuf();
        if (list.bad()) {
            print_error(format_message(compare_msg::cant_read, options.pair_list.c_str(), std::strerror(errno)));
            return false;
        }
        text = content.str();
    }
    const std::string error = parse_pair_list(text, list_name, pairs);
    if (!error.empty()) {
        print_error(error);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    switch (parse_command_line(argc, argv, options, error)) {
        case Action::help:
            std::fputs(help_text, stdout);
            // The flush result decides the status, so help text that never reached a full disk or
            // closed pipe is not reported as success.
            return std::fflush(stdout) == 0 ? all_scored : some_failed;
        case Action::version:
            std::puts(format_message(compare_msg::version, zomi_version()).c_str());
            return std::fflush(stdout) == 0 ? all_scored : some_failed;
        case Action::usage_error:
            print_error(error);
            print_error(compare_msg::try_help);
            return usage_failure;
        case Action::run: break;
    }
    std::vector<PicturePair> pairs;
    if (!collect_pairs(options, pairs)) return usage_failure;
    // The budget is shared by the workers that decode at once.
    if (const std::string share = share_pixel_budget(options, std::min<std::size_t>(options.jobs, pairs.size()));
        !share.empty()) {
        print_error(share);
        return usage_failure;
    }

    const std::unique_ptr<ResultWriter> writer = make_writer(options.output, stdout, options.read);
    Progress progress(pairs.size());
    bool failed = false;
    bool below = false;
    std::vector<PairResult> reported;  // kept for --report
    writer->begin();
    // Runs once per result that run_batch() hands over and gathers the outcome in the locals
    // above, which are read only after run_batch() returns.
    run_batch(pairs, options, [&](const PairResult& result) {
        progress.clear();
        for (const std::string& note : result.notes) print_note(note);
        // An error does not end the callback: the frames the result holds are still checked, and
        // the writer and the report still receive the pair.
        if (!result.error.empty()) {
            failed = true;
            print_error(result.error);
        }
        for (std::size_t f = 0; f < result.frames.size(); ++f) {
            const FrameScore& frame = result.frames[f];
            const std::string name =
                result.sequence ? format_message(compare_msg::frame_name, result.coded.c_str(), f + 1) : result.coded;
            // Bit k of the mask stands for factor k + 1, so a mask of 5 (binary 101) gives notes
            // for factors 1 and 3.
            for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k)
                if ((frame.out_of_range >> k) & 1u) print_note(format_message(compare_msg::out_of_range, name.c_str(), k + 1, frame.weighted[k]));
            // A score equal to the minimum passes. This test and the next are independent, so one
            // frame can give both notes.
            if (options.gate && frame.score < options.min_score) {
                below = true;
                print_note(format_message(compare_msg::below_minimum, name.c_str(), frame.score, options.min_score));
            }
            if (options.gate && !options.allow_out_of_range && frame.out_of_range != 0) {
                below = true;
                print_note(format_message(compare_msg::out_of_range_gate, name.c_str()));
            }
        }
        writer->write(result);
        // Copied because the result is only borrowed for this call; without --report nothing is
        // kept here, however long the batch.
        if (!options.report_path.empty()) reported.push_back(result);
        progress.pair_done();
    });
    writer->end();
    progress.finish();
    if (!options.report_path.empty()) {
        const std::string report_error = write_html_report(options, reported);
        if (!report_error.empty()) {
            failed = true;
            print_error(report_error);
        }
    }
    // Output is buffered, so a write error may show only at this flush; ferror() catches one from
    // an earlier write. Either outranks the other outcomes.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        print_error(format_message(compare_msg::write_failed, std::strerror(errno)));
        return some_failed;
    }
    // Failure wins over a low score, so status 3 implies that every pair was scored.
    if (failed) return some_failed;
    return below ? below_minimum : all_scored;
}
