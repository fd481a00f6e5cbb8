// Y4M colour through the built zomi-compare: with --chroma each frame's Cb and Cr planes (at their
// own subsampled size, limited range expanded) score exactly as those planes written as raw files
// score, in zomi-compare and in zomi, on one thread or several, from a file or standard input;
// without --chroma a colour video says its chroma was not scored, a mono one says nothing; planes
// of two sizes are refused. The Y4M files are written here from the format's documented layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "pictures.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

constexpr int all_scored = 0;
constexpr int some_failed = 1;
constexpr int frames = 3;
constexpr int plane_columns = 12;   // factor1..5, weighted1..5, score, out_of_range
constexpr int grey_column = 6;      // after reference, coded, frame, width, height, block_size
constexpr int cb_column = grey_column + plane_columns + 2;  // after colour, chroma_scored
constexpr char not_scored_line[] = "chroma: not scored (a colour picture; --chroma scores it)\n";

enum class Range { untagged, limited, full };

// One side of a video: each frame's Y, Cb and Cr planes as stored.
struct Clip {
    std::vector<std::string> luma, cb, cr;
};

// A Y4M file as the format documents it: "YUV4MPEG2 W.. H.. F25:1 C<space>" with an optional
// XCOLORRANGE tag, then per frame "FRAME\n", the Y plane, then (unless mono) Cb and Cr.
std::string y4m(const Clip& clip, int width, int height, const std::string& space, Range range) {
    std::string file = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F25:1 C" + space;
    if (range == Range::limited) file += " XCOLORRANGE=LIMITED";
    if (range == Range::full) file += " XCOLORRANGE=FULL";
    file += "\n";
    for (std::size_t f = 0; f < clip.luma.size(); ++f)
        file += "FRAME\n" + clip.luma[f] + (clip.cb.empty() ? "" : clip.cb[f] + clip.cr[f]);
    return file;
}

// Limited-range chroma brought to full range, here in floating point: 128 + round((C - 128) x
// 255 / 224), halves away from 128, clipped to 0..255.
std::string expanded_chroma(const std::string& plane) {
    std::string out = plane;
    for (char& c : out) {
        const double value = 128 + std::round((static_cast<std::uint8_t>(c) - 128) * 255.0 / 224.0);
        c = static_cast<char>(static_cast<int>(std::fmin(255.0, std::fmax(0.0, value))));
    }
    return out;
}

// Content squeezed into 16..top, as limited-range samples are.
std::string squeezed(const std::string& plane, int top) {
    std::string out = plane;
    for (char& c : out) c = static_cast<char>(16 + static_cast<std::uint8_t>(c) * (top - 16) / 255);
    return out;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = line.find(',', at);
        fields.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) return fields;
        at = comma + 1;
    }
}

// The fields of a CSV's rows after the header.
std::vector<std::vector<std::string>> csv_rows(const std::string& csv) {
    std::istringstream lines(csv);
    std::string line;
    std::vector<std::vector<std::string>> rows;
    std::getline(lines, line);
    while (std::getline(lines, line)) rows.push_back(split(line));
    return rows;
}

// One plane's twelve columns from `first` on, joined: compared as text, they are the bits.
std::string plane_fields(const std::vector<std::string>& row, int first) {
    std::string joined;
    for (int k = first; k < first + plane_columns && k < static_cast<int>(row.size()); ++k) joined += row[k] + ",";
    return joined;
}

// The lines zomi prints for a plane (factor lines and the score), from a CSV's full-precision
// numbers of the plane starting at `first`.
std::string zomi_lines(const std::vector<std::string>& row, int first) {
    std::string lines;
    char line[96];
    for (int k = 0; k < 5; ++k) {
        std::snprintf(line, sizeof line, "factor%d: %14.10f, weighted: %11.8f\n", k + 1,
                      std::strtod(row[first + k].c_str(), nullptr), std::strtod(row[first + 5 + k].c_str(), nullptr));
        lines += line;
    }
    std::snprintf(line, sizeof line, "ZOMI = %11.8f\n", std::strtod(row[first + 10].c_str(), nullptr));
    return lines + line;
}


std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class Y4mChroma : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }
    ProgramResult compare(const std::vector<std::string>& args) const {
        RunOptions options;
        options.working_dir = dir.path();
        options.time_limit_ms = 10000;
        return run_program(COMPARE_PATH, args, options);
    }
    // A reference clip and a coded one (noise on every plane), chroma planes of cw x ch (none
    // when cw is 0), limited-range content unless `full`.
    void make_clips(int width, int height, int cw, int ch, bool full) {
        reference = coded = Clip{};
        for (int f = 0; f < frames; ++f) {
            std::string y = textured_grey(width, height, 10 + f);
            reference.luma.push_back(full ? y : squeezed(y, 235));
            coded.luma.push_back(with_noise(reference.luma.back(), 4 + 6 * f, 20 + f));
            if (cw == 0) continue;
            for (int c = 0; c < 2; ++c) {
                const std::string plane = textured_grey(cw, ch, 30 + 2 * f + c);
                (c == 0 ? reference.cb : reference.cr).push_back(full ? plane : squeezed(plane, 240));
                // Noise past 16..240 on the coded side, so that the expansion's clipping counts.
                (c == 0 ? coded.cb : coded.cr)
                    .push_back(with_noise((c == 0 ? reference.cb : reference.cr).back(), 30 + 5 * f, 40 + 2 * f + c));
            }
        }
    }

    TempDir dir;
    Clip reference, coded;
};

// The colour spaces, sizes and ranges; the chroma planes are square so that zomi reads them raw.
struct Layout {
    const char* label;
    const char* space;
    int side;         // of the luma
    int chroma_side;  // of each chroma plane
    Range range;
};

constexpr Layout layouts[] = {
    {"4:4:4, limited (untagged)", "444", 64, 64, Range::untagged},
    {"4:2:0, full", "420jpeg", 128, 64, Range::full},
    {"4:2:0 mpeg2, limited (tagged)", "420mpeg2", 128, 64, Range::limited},
};

TEST_F(Y4mChroma, EachFramesPlanesScoreAsThePlanesThemselvesOnAnyThreadCountAndFromAStream) {
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.label);
        const bool full = layout.range == Range::full;
        make_clips(layout.side, layout.side, layout.chroma_side, layout.chroma_side, full);
        write_file(path("ref.y4m"), y4m(reference, layout.side, layout.side, layout.space, layout.range));
        write_file(path("coded.y4m"), y4m(coded, layout.side, layout.side, layout.space, layout.range));

        const ProgramResult one = compare({"--csv", "--chroma", "--threads", "1", "ref.y4m", "coded.y4m"});
        ASSERT_EQ(one.status, all_scored) << one.err;
        const ProgramResult three = compare({"--csv", "--chroma", "--threads", "3", "ref.y4m", "coded.y4m"});
        ASSERT_EQ(three.status, all_scored) << three.err;
        EXPECT_EQ(three.out, one.out);
        // From standard input: the same rows but for the coded side's name.
        const ProgramResult piped = run_shell("cat coded.y4m | " + quote(COMPARE_PATH) +
                                                  " --csv --chroma --threads 3 ref.y4m -",
                                              dir.path());
        ASSERT_EQ(piped.status, all_scored) << piped.err;
        const auto rows = csv_rows(one.out);
        const auto piped_rows = csv_rows(piped.out);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(frames)) << one.out;
        ASSERT_EQ(piped_rows.size(), rows.size()) << piped.out;
        for (std::size_t f = 0; f < rows.size(); ++f) {
            EXPECT_EQ(piped_rows[f][1], "-");
            EXPECT_EQ(std::vector<std::string>(piped_rows[f].begin() + 2, piped_rows[f].end()),
                      std::vector<std::string>(rows[f].begin() + 2, rows[f].end()));
        }

        // Each frame's Cb and Cr: the planes written raw (expanded here when limited) score the
        // same to the last bit in zomi-compare, and give zomi's printed numbers.
        const std::string size = std::to_string(layout.chroma_side);
        for (int f = 0; f < frames; ++f) {
            ASSERT_EQ(rows[f].size(), static_cast<std::size_t>(cb_column + 2 * plane_columns + 1)) << one.out;
            EXPECT_EQ(rows[f][cb_column - 2], "1");  // colour
            EXPECT_EQ(rows[f][cb_column - 1], "1");  // chroma_scored
            for (int c = 0; c < 2; ++c) {
                SCOPED_TRACE("frame " + std::to_string(f + 1) + (c == 0 ? " Cb" : " Cr"));
                const std::string& r = (c == 0 ? reference.cb : reference.cr)[f];
                const std::string& d = (c == 0 ? coded.cb : coded.cr)[f];
                write_file(path("r.raw"), full ? r : expanded_chroma(r));
                write_file(path("c.raw"), full ? d : expanded_chroma(d));
                const ProgramResult still = compare({"--csv", "--raw", "--size", size, "r.raw", "c.raw"});
                ASSERT_EQ(still.status, all_scored) << still.err;
                const auto still_rows = csv_rows(still.out);
                ASSERT_EQ(still_rows.size(), 1u) << still.out;
                const int column = cb_column + c * plane_columns;
                EXPECT_EQ(plane_fields(rows[f], column), plane_fields(still_rows[0], grey_column));
                const ProgramResult zomi = run_program(ZOMI_PATH, {"-d", "1", "-s", size, path("r.raw"), path("c.raw")});
                ASSERT_EQ(zomi.status, 0) << zomi.err;
                EXPECT_EQ(zomi_lines(rows[f], column), number_lines(zomi.err) + number_lines(zomi.out));
            }
        }

        // JSON and text: "chroma" in every frame and in the mean; text's per-frame and mean lines.
        const ProgramResult json = compare({"--json", "--chroma", "ref.y4m", "coded.y4m"});
        ASSERT_EQ(json.status, all_scored) << json.err;
        EXPECT_EQ(count(json.out, "\"chroma\": {"), static_cast<std::size_t>(frames + 1)) << json.out;
        EXPECT_EQ(count(json.out, "\"chroma_scored\": true"), 1u);
        const ProgramResult text = compare({"--chroma", "ref.y4m", "coded.y4m"});
        ASSERT_EQ(text.status, all_scored) << text.err;
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c) {
                char line[64];
                std::snprintf(line, sizeof line, "frame %d: %s ZOMI = %11.8f\n", f + 1, c == 0 ? "Cb" : "Cr",
                              std::strtod(rows[f][cb_column + c * plane_columns + 10].c_str(), nullptr));
                EXPECT_NE(text.out.find(line), std::string::npos) << line << " in\n" << text.out;
            }
        EXPECT_EQ(count(text.out, "\nCb ZOMI = "), 1u) << text.out;  // the mean's
        EXPECT_EQ(count(text.out, "\nCr ZOMI = "), 1u) << text.out;
        EXPECT_EQ(text.out.find("chroma: not scored"), std::string::npos);
        EXPECT_EQ(text.err.find("colour is scored on its grey alone"), std::string::npos) << text.err;
    }
}

TEST_F(Y4mChroma, AColourVideoWithoutChromaSaysSoAndAMonoOneSaysNothing) {
    make_clips(48, 48, 24, 24, false);
    write_file(path("ref.y4m"), y4m(reference, 48, 48, "420", Range::untagged));
    write_file(path("coded.y4m"), y4m(coded, 48, 48, "420", Range::untagged));
    const ProgramResult text = compare({"ref.y4m", "coded.y4m"});
    ASSERT_EQ(text.status, all_scored) << text.err;
    EXPECT_EQ(count(text.out, not_scored_line), 1u) << text.out;
    EXPECT_NE(text.err.find("coded.y4m against ref.y4m: colour is scored on its grey alone; --chroma scores Cb and Cr too"),
              std::string::npos)
        << text.err;
    const ProgramResult json = compare({"--json", "ref.y4m", "coded.y4m"});
    EXPECT_NE(json.out.find("\"colour\": true,\n      \"chroma_scored\": false,"), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("\"chroma\": {"), std::string::npos);
    const ProgramResult csv = compare({"--csv", "ref.y4m", "coded.y4m"});
    for (const auto& row : csv_rows(csv.out)) {
        EXPECT_EQ(row[cb_column - 2], "1");
        EXPECT_EQ(row[cb_column - 1], "0");
    }
    // The luma scores are the same with --chroma.
    const ProgramResult with = compare({"--csv", "--chroma", "ref.y4m", "coded.y4m"});
    ASSERT_EQ(with.status, all_scored) << with.err;
    const auto rows = csv_rows(csv.out), with_rows = csv_rows(with.out);
    ASSERT_EQ(rows.size(), with_rows.size());
    for (std::size_t f = 0; f < rows.size(); ++f) EXPECT_EQ(plane_fields(rows[f], grey_column), plane_fields(with_rows[f], grey_column));

    // Mono: nothing to say, with or without --chroma.
    make_clips(48, 48, 0, 0, false);
    write_file(path("ref.y4m"), y4m(reference, 48, 48, "mono", Range::untagged));
    write_file(path("coded.y4m"), y4m(coded, 48, 48, "mono", Range::untagged));
    for (const bool chroma : {false, true}) {
        std::vector<std::string> args = {"ref.y4m", "coded.y4m"};
        if (chroma) args.insert(args.begin(), "--chroma");
        const ProgramResult mono = compare(args);
        ASSERT_EQ(mono.status, all_scored) << mono.err;
        EXPECT_EQ(mono.out.find("chroma"), std::string::npos) << mono.out;
        EXPECT_EQ(mono.out.find("Cb "), std::string::npos) << mono.out;
        EXPECT_EQ(mono.err.find("colour"), std::string::npos) << mono.err;
        args.insert(args.begin(), "--json");
        const ProgramResult mono_json = compare(args);
        EXPECT_EQ(mono_json.out.find("\"colour\""), std::string::npos) << mono_json.out;
        EXPECT_EQ(mono_json.out.find("\"chroma"), std::string::npos) << mono_json.out;
    }
}

TEST_F(Y4mChroma, AMonoSideHasNeutralPlanesAndPlanesOfTwoSizesAreRefused) {
    // Mono reference, 4:4:4 coded: the reference's planes are 128 everywhere, at the coded's size.
    make_clips(64, 64, 64, 64, true);
    const Clip colour = coded;
    write_file(path("coded.y4m"), y4m(colour, 64, 64, "444", Range::full));
    Clip mono = reference;
    mono.cb.clear();
    mono.cr.clear();
    write_file(path("mono.y4m"), y4m(mono, 64, 64, "mono", Range::full));
    const ProgramResult scored = compare({"--csv", "--chroma", "mono.y4m", "coded.y4m"});
    ASSERT_EQ(scored.status, all_scored) << scored.err;
    const auto rows = csv_rows(scored.out);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(frames));
    write_file(path("r.raw"), std::string(64 * 64, '\x80'));
    for (int f = 0; f < frames; ++f) {
        write_file(path("c.raw"), colour.cb[f]);
        const ProgramResult still = compare({"--csv", "--raw", "--size", "64", "r.raw", "c.raw"});
        ASSERT_EQ(still.status, all_scored) << still.err;
        EXPECT_EQ(plane_fields(rows[f], cb_column), plane_fields(csv_rows(still.out)[0], grey_column)) << "frame " << f + 1;
    }

    // 4:2:0 against 4:4:4 of the same luma size: scored on luma alone, refused with --chroma.
    Clip halved = reference;
    for (std::vector<std::string>* planes : {&halved.cb, &halved.cr})
        for (std::string& plane : *planes) plane.resize(32 * 32);
    write_file(path("halved.y4m"), y4m(halved, 64, 64, "420jpeg", Range::full));
    EXPECT_EQ(compare({"halved.y4m", "coded.y4m"}).status, all_scored);
    const ProgramResult refused = compare({"--chroma", "halved.y4m", "coded.y4m"});
    EXPECT_EQ(refused.status, some_failed);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("halved.y4m has Cb and Cr planes of 32 × 32 but coded.y4m of 64 × 64; --chroma scores "
                               "planes of one size"),
              std::string::npos)
        << refused.err;
}

}  // namespace
