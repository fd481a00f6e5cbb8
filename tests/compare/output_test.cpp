// The output forms, batches, video, heatmaps, --min-score and the command line of zomi-compare.
// JSON is checked by parsing it with Python's json module and CSV by reading it back with its
// csv module.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include "pictures.h"
#include "support/temp_dir.h"

namespace {

// Reference and coded pictures share this side, 48 * 48 = 2304 pixels each. The expectations also
// spell it out as literals ("48 48 4", "size=48x48"), and the notes on which factors leave their
// range depend on pictures of this size, so a new value means revisiting both.
constexpr int side = 48;
// The exit statuses the tests expect. They have an order of precedence: in a run with both a
// missing file and a score under the minimum, 1 wins over 3. Status 2 comes with empty standard
// output, both for a bad command line and for a malformed list.
constexpr int all_scored = 0;
constexpr int some_failed = 1;
constexpr int usage_failure = 2;
constexpr int below_minimum = 3;
// Tests refer to coded0, coded1, coded3 and coded7 by name, so this cannot go below 8.
constexpr int pair_count = 8;

// Standard error without the notes (weighted factors outside their design range, alpha ignored).
std::string without_notes(const std::string& err) {
    // getline drops the line end and the loop puts it back, so the kept lines compare equal to
    // literals ending in \n, and input made of notes alone gives an empty string.
    std::istringstream lines(err);
    std::string line, kept;
    while (std::getline(lines, line))
        if (line.rfind("zomi-compare: note: ", 0) != 0) kept += line + "\n";
    return kept;
}

class Output : public testing::Test {
protected:
    // Runs before each test on a new fixture object, after dir and reference have been built. The
    // second argument of with_noise climbs from 2 for coded0 to 23 for coded7 and the third from
    // 10 to 17. Tests rely on the results: coded1 stays inside the design ranges and coded7 leaves
    // them in factors 3 and 5.
    void SetUp() override {
        write_file(path("ref.pgm"), pgm_file(reference, side, side));
        for (int i = 0; i < pair_count; ++i)
            write_file(path(coded_name(i)), pgm_file(with_noise(reference, 2 + 3 * i, 10 + i), side, side));
    }
    static std::string coded_name(int i) { return "coded" + std::to_string(i) + ".pgm"; }
    std::string path(const std::string& name) const { return dir.file(name); }
    // Runs zomi-compare in the test folder.
    ProgramResult compare(const std::vector<std::string>& args) const {
        // With the test folder as working directory the arguments can be bare names, so expected
        // messages and fields read "ref.pgm" and do not depend on where the temporary folder lies.
        RunOptions options;
        options.working_dir = dir.path();
        return run_program(COMPARE_PATH, args, options);
    }
    // Runs a Python script on `input` (given on standard input) and returns what it prints.
    std::string python(const std::string& script, const std::string& input) const {
        // Script and input both travel through files, so quotes and line breaks in them need no
        // shell escaping. Each call overwrites the files of the one before.
        write_file(path("check.py"), script);
        write_file(path("input.txt"), input);
        const ProgramResult r = shell("/usr/bin/python3 " + quote(path("check.py")) + " < " + quote(path("input.txt")));
        // A failed assert in the script ends Python with a non-zero status, and this turns it into
        // a test failure showing the traceback. It has to be EXPECT: the ASSERT forms return
        // without a value, which a function returning a string cannot do.
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    // The score of one pair in the text form.
    std::string text_score(const std::string& coded) const {
        // The result runs from "ZOMI = " up to, not including, the line end, with the padding of
        // the number kept. It is empty when the output has no score.
        const ProgramResult r = compare({"ref.pgm", coded});
        const std::size_t at = r.out.find("ZOMI = ");
        return at == std::string::npos ? "" : r.out.substr(at, r.out.find('\n', at) - at);
    }
    TempDir dir;
    // Bare pixels, one byte each, without a header. That is why the tests can wrap them in PGM,
    // join them into Y4M frames or write them out as a raw file.
    const std::string reference = textured_grey(side, side, 21);
};

TEST_F(Output, JsonOfOnePairHoldsEveryFieldOfItsSchema) {
    // Block size 4 differs from the default of 8, so finding 4 in the document shows that the
    // option reached it.
    const ProgramResult r = compare({"--json", "--block-size", "4", "ref.pgm", "coded3.pgm"});
    ASSERT_EQ(r.status, all_scored) << r.err;
    // Unpacking into (r,) fails unless there is exactly one result, and comparing the key sets
    // fails on an added key as well as on a lost one. The weighted factors are compared without
    // tolerance, so the document must print enough digits for each double to read back exactly.
    const std::string shown = python(
        "import json, sys\n"
        "d = json.load(sys.stdin)\n"
        "assert d['schema'] == 'zomi-compare' and d['version'] == 1, d\n"
        "(r,) = d['results']\n"
        "assert set(r) == {'reference', 'coded', 'width', 'height', 'block_size', 'factors', 'weighted', 'score', 'out_of_range'}, r\n"
        "assert len(r['factors']) == 5 and len(r['weighted']) == 5\n"
        "weights = [0.035, 0.044, 0.01, -0.132, -0.135]\n"
        "assert all(r['weighted'][k] == r['factors'][k] * weights[k] for k in range(5))\n"
        "print(r['reference'], r['coded'], r['width'], r['height'], r['block_size'])\n"
        "print('ZOMI = %11.8f' % r['score'])\n",
        r.out);
    const ProgramResult text = compare({"--block-size", "4", "ref.pgm", "coded3.pgm"});
    // Taken to the end of the output, not to the end of the line, so the comparison below also
    // requires the score line to be the last one.
    const std::string score = text.out.substr(text.out.find("ZOMI = "));
    EXPECT_EQ(shown, "ref.pgm coded3.pgm 48 48 4\n" + score);
}

TEST_F(Output, CsvReadsBackWithAHeaderRowAndQuotedNames) {
    // The same picture under a name with a comma, spaces and quotes: its score must equal that of
    // coded1, so a difference between the two rows can come from the quoting alone.
    write_file(path("with, comma \"q\".pgm"), read_file(path("coded1.pgm")));
    const ProgramResult r = compare({"--csv", "ref.pgm", "coded1.pgm", "with, comma \"q\".pgm", "missing.pgm"});
    EXPECT_EQ(r.status, some_failed);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "reference,coded,frame,width,height,block_size,factor1,factor2,factor3,factor4,factor5,"
              "weighted1,weighted2,weighted3,weighted4,weighted5,score,out_of_range,colour,chroma_scored,error");
    // DictReader files surplus fields under an extra key, so a name split at its comma would give
    // 22 entries instead of 21. The "and" leaves an empty score empty, where float('') would raise
    // an error on the row of the missing file.
    const std::string shown = python(
        "import csv, sys\n"
        "rows = list(csv.DictReader(sys.stdin))\n"
        "assert all(len(row) == 21 for row in rows)\n"
        "for row in rows: print(row['coded'], row['width'], row['score'] and '%.8f' % float(row['score']), row['error'])\n",
        r.out);
    // Drops the seven characters of "ZOMI = ". The text form pads the number to eleven places and
    // the script's %.8f does not, so the leading spaces go too.
    const std::string score = text_score("coded1.pgm").substr(7);
    const std::string trimmed = score.substr(score.find_first_not_of(' '));
    // Scored rows end in a space because print still separates the empty error field. The missing
    // file's row has three spaces in a run, around its empty width and score.
    EXPECT_EQ(shown, "coded1.pgm 48 " + trimmed + " \nwith, comma \"q\".pgm 48 " + trimmed +
                         " \nmissing.pgm   cannot open missing.pgm: No such file or directory\n");
}

TEST_F(Output, BatchKeepsListOrderWithAnyJobCountAndReportsABadRowInPlace) {
    // The comment and the blank line must be skipped without producing rows.
    std::string list = "# reference<TAB>coded\n\n";
    for (int i = 0; i < pair_count; ++i) {
        list += "ref.pgm\t" + coded_name(i) + "\n";
        // The bad pair sits in the middle, fifth of nine, so a failure that stopped the batch or
        // moved its row to the end would show.
        if (i == 3) list += "ref.pgm  not-there.pgm\r\n";  // spaces and a CRLF line end
    }
    write_file(path("pairs.txt"), list);
    // The rows of single runs, one pair each, in list order.
    std::string expected;
    for (int i = 0; i < pair_count; ++i) {
        const ProgramResult one = compare({"--csv", "ref.pgm", coded_name(i)});
        // Cuts off the header line that each single run prints, leaving the bare row.
        expected += one.out.substr(one.out.find('\n') + 1);
        // A failed pair's row: the names, 18 empty fields (frame to chroma_scored), the error.
        if (i == 3) expected += "ref.pgm,not-there.pgm," + std::string(18, ',') + "cannot open not-there.pgm: No such file or directory\n";
    }
    // One worker, fewer workers than the nine pairs, and more workers than pairs: the output must
    // be identical byte for byte, whichever worker finishes first.
    for (const char* jobs : {"1", "3", "16"}) {
        SCOPED_TRACE(jobs);
        const ProgramResult r = compare({"--csv", "--jobs", jobs, "--pairs", "pairs.txt"});
        EXPECT_EQ(r.status, some_failed);
        EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), expected);
        // The failure is reported once on standard error, in addition to its row in the CSV.
        EXPECT_EQ(without_notes(r.err), "zomi-compare: cannot open not-there.pgm: No such file or directory\n");
    }
    // The same list through standard input, with the short options. The missing picture makes the
    // program fail, and "|| true" keeps that from becoming the status of the shell command.
    const ProgramResult from_stdin = shell("cd " + quote(dir.path()) + " && " + quote(COMPARE_PATH) +
                                           " --csv -j 2 -p - < pairs.txt || true");
    EXPECT_EQ(from_stdin.out.substr(from_stdin.out.find('\n') + 1), expected);
}

TEST_F(Output, AMalformedListIsRefusedBeforeAnythingIsScored) {
    // The first line is a valid pair and the second has three names. Empty output therefore shows
    // that the whole list is checked before the first pair is scored.
    write_file(path("pairs.txt"), "ref.pgm\tcoded0.pgm\nref.pgm coded1.pgm coded2.pgm\n");
    const ProgramResult r = compare({"--json", "--pairs", "pairs.txt"});
    EXPECT_EQ(r.status, usage_failure);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zomi-compare: pairs.txt:2: expected two paths separated by a tab (or by spaces)\n");
    write_file(path("blank.txt"), "# nothing\n\n");
    // A list with nothing but comments and blank lines is an error, not a batch that succeeds with
    // no results.
    EXPECT_EQ(compare({"--pairs", "blank.txt"}).err, "zomi-compare: blank.txt lists no pairs\n");
}

TEST_F(Output, VideoIsScoredFrameByFrameWithTheMeanAndTheMinimum) {
    std::string reference_frames, coded_frames;
    for (int f = 0; f < 3; ++f) {
        reference_frames += reference;
        // The comparison counts as 0 or 1, so the noise argument is 4, 10, 4 over the three
        // frames. Index 1 is the frame the program numbers 2.
        const std::string coded = with_noise(reference, 4 + 6 * (f == 1) , 30 + f);  // frame 2 is the worst
        coded_frames += coded;
        write_file(path("frame" + std::to_string(f) + ".pgm"), pgm_file(coded, side, side));
    }
    // The last argument differs between the two files, so a mono video is scored against one that
    // is not.
    write_file(path("ref.y4m"), y4m_file(reference_frames, side, side, false));
    write_file(path("coded.y4m"), y4m_file(coded_frames, side, side, true));
    const ProgramResult r = compare({"--json", "ref.y4m", "coded.y4m"});
    ASSERT_EQ(r.status, all_scored) << r.err;
    // The mean gets a tolerance because adding the scores in another order may round differently.
    // The minimum is one of the frame scores unchanged, so it is compared exactly.
    const std::string shown = python(
        "import json, sys\n"
        "(r,) = json.load(sys.stdin)['results']\n"
        "assert r['frame_count'] == 3 and [f['frame'] for f in r['frames']] == [1, 2, 3]\n"
        "scores = [f['score'] for f in r['frames']]\n"
        "assert abs(r['mean']['score'] - sum(scores) / 3) < 1e-12, r['mean']\n"
        "assert r['minimum'] == {'frame': 2, 'score': min(scores)}, r['minimum']\n"
        "for s in scores: print('ZOMI = %11.8f' % s)\n",
        r.out);
    std::string expected;
    // Each coded frame was also saved as a still picture. Scoring those one by one must give the
    // video's frame scores to all eight printed decimals.
    for (int f = 0; f < 3; ++f) expected += text_score("frame" + std::to_string(f) + ".pgm") + "\n";
    EXPECT_EQ(shown, expected);
    // CSV: one row per frame, numbered from 1.
    const ProgramResult csv = compare({"--csv", "ref.y4m", "coded.y4m"});
    EXPECT_EQ(python("import csv, sys\nprint([r['frame'] for r in csv.DictReader(sys.stdin)])\n", csv.out),
              "['1', '2', '3']\n");
    // A video against a still picture: the frame counts differ.
    EXPECT_EQ(compare({"ref.y4m", "frame0.pgm"}).err, "zomi-compare: ref.y4m has 3 frames but frame0.pgm has 1\n");
}

// A video's mean flags the mean's own weighted factors outside their range, not the union of
// its frames' flags: a perfect frame and coded7 (factors 3 and 5 out) average to factor 3 inside
// (2.87 / 2 < 1.5) and factor 5 outside (7.34 / 2 > 3.5).
TEST_F(Output, AVideosMeanFlagsItsOwnWeightedFactors) {
    // Reads back the pixels of the file SetUp wrote, so the frame is coded7 itself and the noise
    // arguments are not repeated here.
    const std::string coded7 = pgm_pixels(read_file(path("coded7.pgm")));
    write_file(path("ref.y4m"), y4m_file(reference + reference, side, side, true));
    write_file(path("coded.y4m"), y4m_file(reference + coded7, side, side, true));
    const ProgramResult r = compare({"--json", "ref.y4m", "coded.y4m"});
    ASSERT_EQ(r.status, all_scored) << r.err;
    // The script works the flags out again from the mean's own weighted values, counting factors
    // from 1. The printed lists then pin the actual outcome, so a document with no flags at all
    // could not pass by agreeing with itself.
    EXPECT_EQ(python("import json, sys\n"
                     "r = json.load(sys.stdin)['results'][0]\n"
                     "m = r['mean']\n"
                     "ranges = [0.1, 0.1, 1.5, 3.5, 3.5]\n"
                     "assert m['out_of_range'] == [k + 1 for k in range(5) if abs(m['weighted'][k]) > ranges[k]], m\n"
                     "print([f['out_of_range'] for f in r['frames']], m['out_of_range'])\n",
                     r.out),
              "[[], [3, 5]] [5]\n");
}

// --jpeg-y, a coded-domain view, is named in every output form; the grey rule is the default.
TEST_F(Output, AJpegsOwnYChannelIsNamedInEveryOutput) {
    // A colour picture is needed: the last check expects the Y channel and the grey rule to give
    // different numbers.
    write_file(path("colour.ppm"), ppm_file(textured_rgb(side, side, 5), side, side));
    ASSERT_EQ(shell("cd " + quote(dir.path()) + " && cjpeg -quality 50 colour.ppm > colour.jpg").status, 0);
    const ProgramResult text = compare({"--jpeg-y", "colour.ppm", "colour.jpg"});
    EXPECT_NE(text.out.find("block size 8, grey from the JPEG Y channel\n"), std::string::npos) << text.out;
    EXPECT_NE(compare({"--jpeg-y", "--json", "colour.ppm", "colour.jpg"}).out.find("\"grey\": \"JPEG Y channel\""),
              std::string::npos);
    const ProgramResult csv = compare({"--jpeg-y", "--csv", "colour.ppm", "colour.jpg"});
    // The grey column is there because of --jpeg-y; the header checked in the CSV test has no such
    // field. Without the column, r['grey'] would raise an error and fail the script.
    EXPECT_EQ(python("import csv, sys\nprint([r['grey'] for r in csv.DictReader(sys.stdin)])\n", csv.out),
              "['JPEG Y channel']\n");
    // Without it, nothing says so, and the numbers are the grey rule's.
    const ProgramResult plain = compare({"colour.ppm", "colour.jpg"});
    EXPECT_EQ(plain.out.find("JPEG Y"), std::string::npos);
    // Compared from "ZOMI" onwards, since the lines before it differ anyway by the words about the
    // Y channel and would let the check pass with equal scores.
    EXPECT_NE(plain.out.substr(plain.out.find("ZOMI")), text.out.substr(text.out.find("ZOMI")));
}

TEST_F(Output, MinScoreGatesTheExitStatus) {
    // coded1's weighted factors are all inside their design ranges, coded7's factors 3 and 5 are not.
    const ProgramResult csv = compare({"--csv", "ref.pgm", "coded1.pgm", "coded7.pgm"});
    EXPECT_EQ(python("import csv, sys\nprint([r['out_of_range'] for r in csv.DictReader(sys.stdin)])\n", csv.out),
              "['', '3 5']\n");
    const std::string score = text_score("coded1.pgm").substr(7);
    const double value = std::stod(score);
    // std::to_string writes six decimals, an error of at most 0.0000005, so a margin of 0.001
    // keeps both limits on their own side of the score. A value of 1.23456789 gives a lower limit
    // of "1.233568".
    const std::string below = std::to_string(value - 0.001), above = std::to_string(value + 0.001);
    EXPECT_EQ(compare({"--min-score", below, "ref.pgm", "coded1.pgm"}).status, all_scored);
    const ProgramResult gated = compare({"--min-score", above, "ref.pgm", "coded0.pgm", "coded1.pgm"});
    EXPECT_EQ(gated.status, below_minimum);
    EXPECT_NE(gated.err.find("coded1.pgm scores"), std::string::npos) << gated.err;
    EXPECT_NE(gated.out.find("coded0.pgm against"), std::string::npos);  // every pair is still written
    // Out of its design range fails the gate whatever the score, unless --allow-out-of-range.
    const ProgramResult outside = compare({"--min-score", "-100", "ref.pgm", "coded7.pgm"});
    EXPECT_EQ(outside.status, below_minimum);
    EXPECT_NE(outside.err.find("coded7.pgm has a weighted factor outside its design range; --min-score fails it"),
              std::string::npos) << outside.err;
    EXPECT_EQ(compare({"--min-score", "-100", "--allow-out-of-range", "ref.pgm", "coded7.pgm"}).status, all_scored);
    // A pair that cannot be scored outweighs a low score.
    EXPECT_EQ(compare({"--min-score", above, "ref.pgm", "coded1.pgm", "missing.pgm"}).status, some_failed);
    EXPECT_EQ(compare({"--min-score", "high", "ref.pgm", "coded1.pgm"}).status, usage_failure);
}

// The text chunks of a PNG file as "keyword=text" lines, and its IHDR colour type.
constexpr char png_chunks[] =
    "import struct, sys\n"
    "data = sys.stdin.buffer.read()\n"
    "at = 8\n"
    "while at < len(data):\n"
    "    length, kind = struct.unpack('>I4s', data[at:at + 8])\n"
    "    body = data[at + 8:at + 8 + length]\n"
    "    if kind == b'IHDR': print('size=%dx%d type=%d depth=%d' % (struct.unpack('>II', body[:8]) + (body[9], body[8])))\n"
    "    if kind == b'tEXt': print(body.replace(b'\\0', b'=').decode())\n"
    "    at += 12 + length\n";

TEST_F(Output, StretchedHeatmapsAreColourPngsWithTheirValueRange) {
    // Raw files hold pixels with no header, so both programs have to be told the size.
    write_file(path("ref.raw"), reference);
    write_file(path("coded.raw"), with_noise(reference, 9, 3));
    const std::string size = std::to_string(side);
    // At -d 2 zomi prints the range of each map to standard error, and -f writes the maps as
    // zomi.factor1 to zomi.factor5. These serve as the reference for the PNG files. The paths are
    // full because this call sets no working directory.
    const ProgramResult zomi = run_program(ZOMI_PATH, {"-d", "2", "-s", size, "-f", path("zomi"), path("ref.raw"), path("coded.raw")});
    ASSERT_EQ(zomi.status, 0) << zomi.err;
    // Stretched to each map's range, the levels are the ones zomi -f writes.
    const ProgramResult r = compare({"--heatmap", "maps", "--heatmap-scale", "stretch", "--size", size + "x" + size, "ref.raw", "coded.raw"});
    ASSERT_EQ(r.status, all_scored) << r.err;
    for (int k = 1; k <= 5; ++k) {
        const std::string factor = "factor" + std::to_string(k);
        SCOPED_TRACE(factor);
        const std::string chunks = python(png_chunks, read_file(path("maps." + factor + ".png")));
        EXPECT_NE(chunks.find("size=48x48 type=2 depth=8\n"), std::string::npos) << chunks;
        EXPECT_NE(chunks.find("Factor=" + factor + "\n"), std::string::npos) << chunks;
        // The range, printed as zomi -d 2 prints it, is zomi's range line.
        const std::string range = python(
            "import sys, re\n"
            "t = dict(l.split('=', 1) for l in sys.stdin.read().splitlines() if '=' in l)\n"
            "print('" + factor + ": [%f,%f]' % (float(t['Minimum']), float(t['Maximum'])))\n",
            chunks);
        // Both sides are rounded to six decimals by %f before they are compared as text.
        EXPECT_NE(zomi.err.find(range), std::string::npos) << range << zomi.err;
        // Equal map values have equal colours; the ends of the map are the ends of the colour map.
        const std::string map = read_file(path("zomi." + factor));
        const ProgramResult rgb = shell("convert " + quote(path("maps." + factor + ".png")) + " rgb:-");
        // The map has one byte per pixel and the converted PNG three: 2304 against 6912. It must
        // stop the test on a mismatch, since the loop below takes three bytes for each map entry.
        ASSERT_EQ(rgb.out.size(), 3 * map.size());
        std::string colour_of[256];
        for (std::size_t i = 0; i < map.size(); ++i) {
            const std::string colour = rgb.out.substr(3 * i, 3);
            // The first pixel of a level records its colour and later pixels of that level must
            // repeat it. The cast matters where char is signed: byte 200 would otherwise index the
            // table at -56.
            std::string& known = colour_of[static_cast<std::uint8_t>(map[i])];
            if (known.empty()) known = colour;
            EXPECT_EQ(known, colour) << i;
        }
        // Stretching makes the levels 0 and 255 occur in each map. If one did not, its entry would
        // still be empty and the comparison would fail.
        EXPECT_EQ(colour_of[0], "\x44\x01\x54");
        EXPECT_EQ(colour_of[255], "\xFD\xE7\x25");
    }
}

TEST_F(Output, CommandLine) {
    const ProgramResult version = compare({"--version"});
    EXPECT_EQ(version.status, all_scored);
    // rfind with position 0 can match at the start alone, which makes it a prefix test.
    EXPECT_EQ(version.out.rfind("zomi-compare 1.", 0), 0u) << version.out;
    EXPECT_EQ(version.out, "zomi-compare " ZOMI_VERSION_TEXT "\n");
    const ProgramResult help = compare({"--help"});
    EXPECT_EQ(help.status, all_scored);
    EXPECT_EQ(help.out.rfind("Usage: zomi-compare [OPTION]... REFERENCE CODED...\n", 0), 0u);
    struct Bad {
        std::vector<std::string> args;
        std::string message;
    };
    // Each entry isolates one mistake. Some names, such as ref.raw and list, do not exist here, so
    // the complaint must come before files are opened. In the budget case 40 x 40 is 1600 pixels,
    // more than the 1000 allowed.
    const Bad bad[] = {
        {{"--colour", "ref.pgm", "coded0.pgm"}, "unknown option --colour"},
        {{"ref.pgm"}, "give a reference and at least one coded picture, or --pairs LIST"},
        {{"--json", "--csv", "ref.pgm", "coded0.pgm"}, "--json and --csv cannot be given together"},
        {{"--size", "64x", "ref.pgm", "coded0.pgm"}, "--size takes N or WIDTHxHEIGHT, each side 1 to 16383, not 64x"},
        {{"--size", "16384x1", "ref.pgm", "coded0.pgm"}, "--size takes N or WIDTHxHEIGHT, each side 1 to 16383, not 16384x1"},
        {{"--size", "16384", "ref.pgm", "coded0.pgm"}, "--size takes N or WIDTHxHEIGHT, each side 1 to 16383, not 16384"},
        {{"--raw", "ref.pgm", "coded0.pgm"}, "--raw needs --size"},
        {{"--max-pixels", "0", "ref.pgm", "coded0.pgm"}, "--max-pixels takes a whole number from 1 to 1099511627776, not 0"},
        {{"--max-pixels", "1000", "-s", "40", "ref.raw", "coded0.raw"},
         "--max-pixels 1000 shared by 1 workers leaves 1000 pixels per picture, fewer than --size 40x40"},
        {{"--block", "4", "ref.pgm", "coded0.pgm"}, "unknown option --block"},
        {{"--block-size=0", "ref.pgm", "coded0.pgm"}, "--block-size takes a whole number from 1 to 16383, not 0"},
        {{"--jobs", "-1", "ref.pgm", "coded0.pgm"}, "--jobs takes a whole number from 0 to 1024, not -1"},
        {{"ref.pgm", "coded0.pgm", "--heatmap"}, "--heatmap needs a value"},
        {{"--pairs", "list", "ref.pgm", "coded0.pgm"}, "--pairs LIST takes no picture operands"},
    };
    for (const Bad& b : bad) {
        const ProgramResult r = compare(b.args);
        EXPECT_EQ(r.status, usage_failure) << b.message;
        EXPECT_EQ(r.out, "");
        // Command-line errors end with the pointer to --help; the errors about a list's contents,
        // tested above, do not.
        EXPECT_EQ(r.err, "zomi-compare: " + b.message + "\nzomi-compare: try 'zomi-compare --help' for more information\n");
    }
}

TEST_F(Output, ProgressOnlyWhenStandardErrorIsATerminal) {
    std::string list;
    for (int i = 0; i < pair_count; ++i) list += "ref.pgm\t" + coded_name(i) + "\n";
    write_file(path("pairs.txt"), list);
    // Here standard error is captured and not a terminal, so apart from notes it must stay empty.
    // This part runs even where script is missing, as the skip comes after it.
    EXPECT_EQ(without_notes(compare({"-j", "2", "--pairs", "pairs.txt"}).err), "");
    if (shell("command -v script").status != 0) GTEST_SKIP() << "script(1) is not installed";
    // Under a terminal (script gives the command one), the line is drawn and erased again.
    const ProgramResult tty = shell("cd " + quote(dir.path()) + " && script -qec " +
                                    quote(quote(COMPARE_PATH) + " --pairs pairs.txt > out.txt") + " /dev/null");
    // With -e, script passes on the command's own exit status. Standard output goes to out.txt, so
    // tty.out holds what the program drew on the terminal.
    EXPECT_EQ(tty.status, 0) << tty.err;
    EXPECT_NE(tty.out.find("pairs,"), std::string::npos) << tty.out;
    EXPECT_NE(tty.out.find("s left"), std::string::npos) << tty.out;
    // The results themselves must still arrive complete in the redirected file, down to the last
    // pair.
    EXPECT_NE(read_file(path("out.txt")).find("coded7.pgm against"), std::string::npos);
}

}  // namespace
