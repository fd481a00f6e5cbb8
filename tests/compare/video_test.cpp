// Video, streams and Y4M colour range through the built zomi-compare: frames scored on several
// threads equal one thread and the zomi program to the last bit and come in frame order; a video
// cut into frame ranges scores as the whole; standard input and pipes; limited-range luma
// expanded by the standard formula (checked against Y4M files this test writes itself from the
// format's documented layout); FIFOs and devices named as pictures refused without hanging.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "pictures.h"
#include "support/temp_dir.h"

namespace {

constexpr int side = 48;
constexpr int frame_count = 7;
constexpr int all_scored = 0;
constexpr int some_failed = 1;
constexpr int usage_failure = 2;
constexpr int no_hang_ms = 10000;  // a run still going after this long has hung

enum class Range { untagged, limited, full };

// A Y4M file as the format documents it: the header line "YUV4MPEG2 W.. H.. F.. C420jpeg" with
// an optional XCOLORRANGE tag, then for each frame "FRAME\n", the Y plane and the two chroma
// planes of (W+1)/2 x (H+1)/2 bytes.
std::string y4m_layout(const std::vector<std::string>& frames, int width, int height, Range range) {
    std::string file = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F30000:1001 C420jpeg";
    if (range == Range::limited) file += " XCOLORRANGE=LIMITED";
    if (range == Range::full) file += " XCOLORRANGE=FULL";
    file += "\n";
    const std::size_t chroma = static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2);
    for (const std::string& frame : frames) file += "FRAME\n" + frame + std::string(chroma, '\x70') + std::string(chroma, '\x90');
    return file;
}

// Limited-range luma brought to full range, computed here in floating point: round((Y - 16) x
// 255 / 219), clipped to 0..255.
std::string expanded(const std::string& luma) {
    std::string out = luma;
    for (char& c : out) {
        const double y = std::round((static_cast<std::uint8_t>(c) - 16) * 255.0 / 219.0);
        c = static_cast<char>(static_cast<int>(std::fmin(255.0, std::fmax(0.0, y))));
    }
    return out;
}

// Frame rows of a CSV without the names and the frame number: what must agree between routes.
std::vector<std::string> numbers_of_rows(const std::string& csv) {
    std::istringstream lines(csv);
    std::string line;
    std::vector<std::string> rows;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::size_t at = 0;
        for (int comma = 0; comma < 3; ++comma) at = line.find(',', at) + 1;
        rows.push_back(line.substr(at));
    }
    return rows;
}

// The frame numbers of a CSV's rows (its third column).
std::vector<std::string> frame_column(const std::string& csv) {
    std::istringstream lines(csv);
    std::string line;
    std::vector<std::string> frames;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        const std::size_t third = line.find(',', second + 1);
        frames.push_back(line.substr(second + 1, third - second - 1));
    }
    return frames;
}

class Video : public testing::Test {
protected:
    void SetUp() override {
        for (int f = 0; f < frame_count; ++f) {
            // Limited-range content (16..235), damage growing and falling frame by frame so that
            // frame order shows in the scores.
            std::string reference = textured_grey(side, side, 40 + f);
            for (char& c : reference) c = static_cast<char>(16 + static_cast<std::uint8_t>(c) * 219 / 255);
            reference_frames.push_back(reference);
            coded_frames.push_back(with_noise(reference, 2 + 5 * ((f * 3) % frame_count), 70 + f));
        }
        write_file(path("ref.y4m"), y4m_layout(reference_frames, side, side, Range::untagged));
        write_file(path("coded.y4m"), y4m_layout(coded_frames, side, side, Range::untagged));
    }
    std::string path(const std::string& name) const { return dir.file(name); }
    ProgramResult compare(const std::vector<std::string>& args) const {
        RunOptions options;
        options.working_dir = dir.path();
        options.time_limit_ms = no_hang_ms;
        return run_program(COMPARE_PATH, args, options);
    }
    ProgramResult sh(const std::string& command) const { return run_shell(command, dir.path()); }

    TempDir dir;
    std::vector<std::string> reference_frames, coded_frames;
};

TEST_F(Video, FramesOnAnyThreadCountEqualOneThreadAndZomiInFrameOrder) {
    const ProgramResult one = compare({"--csv", "--threads", "1", "ref.y4m", "coded.y4m"});
    ASSERT_EQ(one.status, all_scored) << one.err;
    std::vector<std::string> expected_frames;
    for (int f = 1; f <= frame_count; ++f) expected_frames.push_back(std::to_string(f));
    EXPECT_EQ(frame_column(one.out), expected_frames);
    for (const char* threads : {"2", "3", "7", "15"}) {
        const ProgramResult many = compare({"--csv", "--threads", threads, "ref.y4m", "coded.y4m"});
        ASSERT_EQ(many.status, all_scored) << many.err;
        EXPECT_EQ(many.out, one.out) << "--threads " << threads;
    }
    // The default (the usable processors) and several worker processes too.
    EXPECT_EQ(compare({"--csv", "ref.y4m", "coded.y4m"}).out, one.out);
    // Each frame's score is zomi's on the same (expanded) planes.
    const ProgramResult text = compare({"--threads", "4", "ref.y4m", "coded.y4m"});
    ASSERT_EQ(text.status, all_scored) << text.err;
    for (int f = 0; f < frame_count; ++f) {
        write_file(path("r.raw"), expanded(reference_frames[f]));
        write_file(path("c.raw"), expanded(coded_frames[f]));
        const ProgramResult zomi = run_program(ZOMI_PATH, {"-s", std::to_string(side), path("r.raw"), path("c.raw")});
        ASSERT_EQ(zomi.status, 0) << zomi.err;
        const std::string line = "frame " + std::to_string(f + 1) + ": " + zomi.out;
        EXPECT_NE(text.out.find(line), std::string::npos) << line << " in\n" << text.out;
    }
}

TEST_F(Video, AVideoCutIntoFrameRangesScoresAsTheWhole) {
    const ProgramResult whole = compare({"--csv", "ref.y4m", "coded.y4m"});
    ASSERT_EQ(whole.status, all_scored) << whole.err;
    std::vector<std::string> pieces;
    for (const auto& [first, end] : {std::pair{0, 2}, std::pair{2, 3}, std::pair{3, frame_count}}) {
        const std::vector<std::string> r(reference_frames.begin() + first, reference_frames.begin() + end);
        const std::vector<std::string> c(coded_frames.begin() + first, coded_frames.begin() + end);
        write_file(path("r-part.y4m"), y4m_layout(r, side, side, Range::untagged));
        write_file(path("c-part.y4m"), y4m_layout(c, side, side, Range::untagged));
        const ProgramResult part = compare({"--csv", "--threads", "2", "r-part.y4m", "c-part.y4m"});
        ASSERT_EQ(part.status, all_scored) << part.err;
        for (const std::string& row : numbers_of_rows(part.out)) pieces.push_back(row);
    }
    EXPECT_EQ(pieces, numbers_of_rows(whole.out));
}

TEST_F(Video, StandardInputAndPipesAreReadAsStreams) {
    const ProgramResult files = compare({"--csv", "ref.y4m", "coded.y4m"});
    ASSERT_EQ(files.status, all_scored) << files.err;
    const std::vector<std::string> expected = numbers_of_rows(files.out);
    struct Case {
        const char* what;
        std::string command;
    };
    const std::string program = shell_quote(COMPARE_PATH);
    const Case cases[] = {
        {"a pipe on standard input", "cat coded.y4m | " + program + " --csv ref.y4m -"},
        {"the reference from a pipe", "cat ref.y4m | " + program + " --csv -t 3 - coded.y4m"},
        {"a regular file on standard input", program + " --csv ref.y4m - < coded.y4m"},
    };
    for (const Case& c : cases) {
        const ProgramResult r = sh(c.command);
        ASSERT_EQ(r.status, all_scored) << c.what << r.err;
        EXPECT_EQ(numbers_of_rows(r.out), expected) << c.what;
        const bool named = r.out.find("\n-,") != std::string::npos || r.out.find(",-,1,") != std::string::npos;
        EXPECT_TRUE(named) << c.what << ": standard input is named '-'\n" << r.out;
    }
    // A path naming a pipe is not a declared stream: refused at once, without waiting for it.
    const ProgramResult named = sh("cat coded.y4m | " + program + " --csv ref.y4m /dev/stdin");
    EXPECT_EQ(named.status, some_failed);
    EXPECT_EQ(named.err, "zomi-compare: /dev/stdin is not a regular file\n");
    // A still picture through a pipe, and a still reference from standard input against two.
    write_file(path("a.pgm"), pgm_file(expanded(reference_frames[0]), side, side));
    write_file(path("b.pgm"), pgm_file(expanded(coded_frames[0]), side, side));
    const ProgramResult still = compare({"a.pgm", "b.pgm"});
    ASSERT_EQ(still.out.rfind("b.pgm against", 0), 0u) << still.out;
    const std::string piped = sh("cat b.pgm | " + program + " a.pgm -").out;
    EXPECT_EQ(piped.substr(0, 2), "- ");
    EXPECT_EQ(piped.substr(1), still.out.substr(5));
    const ProgramResult twice = sh("cat a.pgm | " + program + " - b.pgm b.pgm");
    EXPECT_EQ(twice.status, all_scored) << twice.err;
    // With worker processes too: standard input is read once, in this process.
    const ProgramResult jobs = sh("cat a.pgm | " + program + " --jobs 3 - b.pgm b.pgm b.pgm");
    EXPECT_EQ(jobs.status, all_scored) << jobs.err;
    EXPECT_EQ(jobs.out, twice.out + "\n" + twice.out.substr(twice.out.find("b.pgm", 1)));
    // A video reference from a stream is read once: the second pair fails, named.
    const ProgramResult video_twice = sh("cat ref.y4m | " + program + " --csv - coded.y4m coded.y4m");
    EXPECT_EQ(video_twice.status, some_failed);
    EXPECT_NE(video_twice.err.find("standard input is a stream and was read already"), std::string::npos) << video_twice.err;
    // A stream shorter than the other side: counted as it ends, no frame printed.
    std::string cut = y4m_layout({coded_frames.begin(), coded_frames.begin() + 3}, side, side, Range::untagged);
    write_file(path("cut.y4m"), cut);
    const ProgramResult short_stream = sh("cat cut.y4m | " + program + " ref.y4m -");
    EXPECT_EQ(short_stream.status, some_failed);
    EXPECT_EQ(short_stream.out, "");
    EXPECT_EQ(short_stream.err,
              "zomi-compare: note: - against ref.y4m: colour is scored on its grey alone; --chroma scores Cb and Cr too\n"
              "zomi-compare: standard input ended after 3 frames but ref.y4m goes on\n");
    // Standard input named twice is a command-line fault.
    EXPECT_EQ(compare({"-", "-"}).status, usage_failure);
}

TEST_F(Video, LimitedRangeLumaIsExpandedAndTheRangeIsStated) {
    // Every sample value, so that the expansion is checked for all 256.
    std::string ramp(side * side, '\0');
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<char>(i % 256);
    struct Case {
        Range range;
        bool expands;
        const char* stated;  // the text form's range line
        const char* json;
    };
    const Case cases[] = {
        {Range::untagged, true, "luma range: reference full, coded limited (expanded to full)\n", "limited"},
        {Range::limited, true, "luma range: reference full, coded limited (expanded to full)\n", "limited"},
        {Range::full, false, "luma range: reference full, coded full\n", "full"},
    };
    for (const Case& c : cases) {
        write_file(path("ramp.y4m"), y4m_layout({ramp}, side, side, c.range));
        // The PGM holds the luma the Y4M frame must become: the pair is identical, 5.797.
        write_file(path("ramp.pgm"), pgm_file(c.expands ? expanded(ramp) : ramp, side, side));
        const ProgramResult r = compare({"ramp.pgm", "ramp.y4m"});
        ASSERT_EQ(r.status, all_scored) << r.err;
        EXPECT_NE(r.out.find(c.stated), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("frame 1: ZOMI =  5.79700000\n"), std::string::npos) << r.out;
        const ProgramResult json = compare({"--json", "ramp.pgm", "ramp.y4m"});
        EXPECT_NE(json.out.find(std::string("\"luma_range\": {\"reference\": \"full\", \"coded\": \"") + c.json +
                                "\", \"scored\": \"full\"}"),
                  std::string::npos)
            << json.out;
    }
    // Both sides limited: both expanded, so the pair is scored on one scale.
    write_file(path("ramp.y4m"), y4m_layout({ramp}, side, side, Range::limited));
    write_file(path("ramp-untagged.y4m"), y4m_layout({ramp}, side, side, Range::untagged));
    EXPECT_NE(compare({"ramp.y4m", "ramp-untagged.y4m"}).out.find("ZOMI =  5.79700000"), std::string::npos);
    // A full-range side against a limited-range side holding the same picture.
    write_file(path("full.y4m"), y4m_layout({expanded(ramp)}, side, side, Range::full));
    EXPECT_NE(compare({"full.y4m", "ramp.y4m"}).out.find("ZOMI =  5.79700000"), std::string::npos);
    // A range tag of another value is refused, named.
    std::string odd = y4m_layout({ramp}, side, side, Range::full);
    odd.replace(odd.find("FULL"), 4, "WIDE");
    write_file(path("odd.y4m"), odd);
    EXPECT_EQ(compare({"ramp.pgm", "odd.y4m"}).err,
              "zomi-compare: odd.y4m has the colour range XCOLORRANGE=WIDE; FULL and LIMITED are read\n");
}

// ffmpeg's grey PNG export of a Y4M frame holding every sample value: the frame scores 5.797
// against it whatever its range, ffmpeg's expansion being the standard one computed here.
TEST_F(Video, AY4mFrameAgainstFfmpegsGreyExportScoresAsIdentical) {
    std::string ramp(side * side, '\0');
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<char>(i % 256);
    for (const Range range : {Range::untagged, Range::limited, Range::full}) {
        write_file(path("ramp.y4m"), y4m_layout({ramp}, side, side, range));
        const ProgramResult exported =
            sh("rm -f ramp.png && ffmpeg -v error -i ramp.y4m -pix_fmt gray ramp.png && "
               "ffmpeg -v error -i ramp.png -f image2pipe -vcodec pgm -");
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(pgm_pixels(exported.out), range == Range::full ? ramp : expanded(ramp));
        const ProgramResult r = compare({"ramp.png", "ramp.y4m"});
        EXPECT_NE(r.out.find("frame 1: ZOMI =  5.79700000\n"), std::string::npos) << r.out;
    }
}

// A still picture's work split over several threads, and one still reference held against
// several coded pictures: the numbers of one thread and of separate runs, to the last bit.
TEST_F(Video, AStillPictureOnAnyThreadCountAndAHeldReferenceGiveTheSameNumbers) {
    constexpr int still_side = 96;
    const std::string reference = textured_grey(still_side, still_side, 5);
    write_file(path("a.pgm"), pgm_file(reference, still_side, still_side));
    std::vector<std::string> singles;
    const char* const coded[] = {"b0.pgm", "b1.pgm", "b2.pgm"};
    for (int c = 0; c < 3; ++c) {
        write_file(path(coded[c]), pgm_file(with_noise(reference, 3 + 9 * c, 60 + c), still_side, still_side));
        const ProgramResult one = compare({"--csv", "-t", "1", "a.pgm", coded[c]});
        ASSERT_EQ(one.status, all_scored) << one.err;
        singles.push_back(numbers_of_rows(one.out).at(0));
    }
    for (const char* threads : {"1", "2", "3", "7", "15"}) {
        const ProgramResult held = compare({"--csv", "-t", threads, "a.pgm", "b0.pgm", "b1.pgm", "b2.pgm"});
        ASSERT_EQ(held.status, all_scored) << held.err;
        EXPECT_EQ(numbers_of_rows(held.out), singles) << "--threads " << threads;
    }
    // Several worker processes, each holding the reference.
    const ProgramResult jobs = compare({"--csv", "-j", "2", "a.pgm", "b0.pgm", "b1.pgm", "b2.pgm"});
    EXPECT_EQ(numbers_of_rows(jobs.out), singles);
}

TEST_F(Video, FrameProgressOnlyWhenStandardErrorIsATerminal) {
    EXPECT_EQ(compare({"-t", "2", "ref.y4m", "coded.y4m"}).err.find("frames scored"), std::string::npos);
    ASSERT_EQ(sh("command -v script").status, 0) << "script(1) is missing (util-linux)";
    // Under a terminal (script gives the command one), the line is drawn and erased again.
    const ProgramResult tty = sh("script -qec " + shell_quote(shell_quote(COMPARE_PATH) + " -t 2 ref.y4m coded.y4m > out.txt") +
                                 " /dev/null");
    EXPECT_EQ(tty.status, 0) << tty.err;
    EXPECT_NE(tty.out.find("coded.y4m: 1 frames scored, 0 s elapsed"), std::string::npos) << tty.out;
    EXPECT_NE(tty.out.find("\r\033[K"), std::string::npos) << tty.out;
    EXPECT_NE(read_file(path("out.txt")).find("frame 7: ZOMI ="), std::string::npos);
}

// The maps of a video's lowest-scoring frames: the same files from a file on one thread, on
// several, and from a stream, whose frames are kept as they come since they cannot be read again.
TEST_F(Video, MapsOfTheLowestFramesAreTheSameFromAFileAndAStreamOnAnyThreads) {
    struct Run {
        const char* folder;
        std::string command;
    };
    const std::string program = shell_quote(COMPARE_PATH);
    const Run runs[] = {
        {"one", program + " -t 1 --heatmap one/m ref.y4m coded.y4m"},
        {"many", program + " -t 5 --heatmap many/m ref.y4m coded.y4m"},
        {"stream", "cat coded.y4m | " + program + " -t 3 --heatmap stream/m ref.y4m -"},
    };
    for (const Run& run : runs) {
        ASSERT_EQ(sh(std::string("mkdir ") + run.folder + " && " + run.command).status, all_scored) << run.command;
    }
    const ProgramResult listed = sh("ls one");
    // Three frames (the default --map-frames), five maps each: the three lowest scores' frames.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 15) << listed.out;
    const ProgramResult json = compare({"--json", "ref.y4m", "coded.y4m"});
    std::vector<std::pair<double, int>> scores;
    for (std::size_t at = json.out.find("\"frame\": "); at != std::string::npos; at = json.out.find("\"frame\": ", at + 1)) {
        const int frame = std::stoi(json.out.substr(at + 9));
        const std::size_t score = json.out.find("\"score\": ", at);
        scores.emplace_back(std::stod(json.out.substr(score + 9)), frame);
    }
    ASSERT_GE(scores.size(), static_cast<std::size_t>(frame_count)) << json.out;
    scores.resize(frame_count);  // the minimum's frame comes last
    std::sort(scores.begin(), scores.end());
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(listed.out.find("m.frame" + std::to_string(scores[k].second) + ".factor1.png"), std::string::npos)
            << "frame " << scores[k].second << " in\n" << listed.out;
    for (const char* other : {"many", "stream"}) {
        EXPECT_EQ(sh(std::string("ls ") + other).out, listed.out) << other;
        EXPECT_EQ(sh(std::string("cd one && for f in *; do cmp \"$f\" ../") + other + "/\"$f\"; done").status, 0) << other;
    }
}

TEST_F(Video, AY4mHeaderEndingInCrLfIsNamedSo) {
    const std::string layout = y4m_layout({reference_frames[0]}, side, side, Range::untagged);
    const std::size_t line_end = layout.find('\n');
    const std::string crlf = layout.substr(0, line_end) + "\r" + layout.substr(line_end);
    write_file(path("crlf.y4m"), crlf);
    const ProgramResult r = compare({"crlf.y4m", "crlf.y4m"});
    EXPECT_EQ(r.status, some_failed);
    EXPECT_EQ(r.err, "zomi-compare: crlf.y4m has a malformed Y4M header: its line ends in CR LF; Y4M lines end in LF alone\n");
}

TEST_F(Video, FifosAndDevicesNamedAsPicturesAreRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo(path("fifo.y4m").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"fifo.y4m", "coded.y4m"}, "zomi-compare: fifo.y4m is not a regular file\n"},
        {{"ref.y4m", "fifo.y4m"}, "zomi-compare: fifo.y4m is not a regular file\n"},
        {{"ref.y4m", "/dev/zero"}, "zomi-compare: /dev/zero is not a regular file\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult r = compare(c.args);
        EXPECT_EQ(r.status, some_failed) << r.err;  // a hang would be killed: 128 + 9
        EXPECT_EQ(r.err, c.message);
    }
    // The zomi program reads raw pictures: a FIFO given to it is refused without waiting too.
    RunOptions options;
    options.time_limit_ms = no_hang_ms;
    const ProgramResult zomi = run_program(ZOMI_PATH, {"-s", "48", path("fifo.y4m"), path("ref.y4m")}, options);
    EXPECT_NE(zomi.status, 128 + 9) << "zomi waited on the FIFO";
    EXPECT_NE(zomi.status, 0);
}

}  // namespace
