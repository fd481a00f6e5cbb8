// Memory is bounded before it is spent: tiny hostile files that declare huge pictures or huge
// metadata chunks, each run in a child whose memory is limited (an address-space limit, or under
// the sanitizers a limit on any single allocation), must end with our one-line refusal, not with
// the library running out of memory or the process being killed. And the --max-pixels budget is
// shared by the --jobs workers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures.h"
#include "support/temp_dir.h"

namespace {

constexpr int some_failed = 1;
constexpr long long limit_mib = 512;  // far below what the unguarded decoders took (1 to 2 GiB)

std::string be32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

// A PNG chunk: length, type, data, checksum; `declared` overrides the length field.
std::string chunk(const std::string& type, const std::string& data, long long declared = -1) {
    return be32(static_cast<std::uint32_t>(declared >= 0 ? declared : static_cast<long long>(data.size()))) + type +
           data + be32(crc32(type + data));
}

std::string ihdr(std::uint32_t width, std::uint32_t height, int colour_type, int interlace) {
    return chunk("IHDR", be32(width) + be32(height) + std::string{8, static_cast<char>(colour_type), 0, 0,
                                                                   static_cast<char>(interlace)});
}

const std::string png_signature = "\x89PNG\r\n\x1a\n";

// 44 bytes: a text chunk that declares 2^31 - 1 bytes of text and holds three.
std::string png_huge_text() { return png_signature + ihdr(64, 48, 0, 0) + "\x7f\xff\xff\xfftEXtabc"; }

// 57 bytes: an interlaced RGB picture of `side` squared with an empty IDAT chunk.
std::string png_interlaced(std::uint32_t side) { return png_signature + ihdr(side, side, 2, 1) + chunk("IDAT", "") + chunk("IEND", ""); }

class Memory : public testing::Test {
protected:
    void SetUp() override {
        write_file(dir.file("ref.pgm"), pgm_file(textured_grey(64, 48, 3), 64, 48));
        write_file(dir.file("grey.pgm"), pgm_file(textured_grey(16, 16, 4), 16, 16));
        const ProgramResult r = shell("cd " + quote(dir.path()) +
                                      " && cjpeg -progressive -quality 50 grey.pgm > small.jpg");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // zomi-compare with `args` in the test folder, with its memory limited.
    ProgramResult limited(const std::string& args) const {
        std::string command = "cd " + quote(dir.path()) + " && ";
#if ZOMI_SANITIZED
        // The sanitizers reserve terabytes of address space; cap each allocation instead.
        command += "ASAN_OPTIONS=max_allocation_size_mb=" + std::to_string(limit_mib) + ":allocator_may_return_null=1 ";
#else
        command += "ulimit -v " + std::to_string(limit_mib * 1024) + " && ";
#endif
        return shell(command + quote(COMPARE_PATH) + " " + args + " 2>&1 || echo status $?");
    }
    // A 16 x 16 progressive JPEG with its frame header (SOF2) patched to `side` squared.
    std::string jpeg_declaring(int side) const {
        std::string jpeg = read_file(dir.file("small.jpg"));
        const std::size_t sof = jpeg.find("\xFF\xC2");
        jpeg[sof + 5] = static_cast<char>(side >> 8);
        jpeg[sof + 6] = static_cast<char>(side);
        jpeg[sof + 7] = static_cast<char>(side >> 8);
        jpeg[sof + 8] = static_cast<char>(side);
        return jpeg;
    }
    TempDir dir;
};

TEST_F(Memory, TinyHostileFilesAreRefusedWithinTheLimit) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* options;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"PNG text chunk of 2^31 - 1 bytes", png_huge_text(), "", "bomb is not a valid PNG file: "},
        {"interlaced PNG of 16383 squared", png_interlaced(16383), "",
         "bomb declares 16383 × 16383 pixels; at most 16383 per side and 67108864 in all are read"},
        {"interlaced PNG of 16383 squared, budget raised", png_interlaced(16383), "--max-pixels 300000000 ",
         "bomb is not a valid PNG file: its 57 bytes cannot hold the 16383 × 16383 pixels its header declares"},
        {"progressive JPEG of 16383 squared", jpeg_declaring(16383), "",
         "bomb declares 16383 × 16383 pixels; at most 16383 per side and 67108864 in all are read"},
        {"progressive JPEG of 8192 squared, budget lowered", jpeg_declaring(8192), "--max-pixels 1000000 ",
         "bomb declares 8192 × 8192 pixels; at most 16383 per side and 1000000 in all are read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir.file("bomb"), c.bytes);
        const ProgramResult r = limited(std::string(c.options) + "ref.pgm bomb");
        EXPECT_NE(r.out.find("zomi-compare: " + c.message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("status " + std::to_string(some_failed)), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("memory"), std::string::npos) << r.out;  // refused, not out of memory
    }
    EXPECT_EQ(png_huge_text().size(), 44u);
    EXPECT_EQ(png_interlaced(16383).size(), 57u);
}

#if !ZOMI_SANITIZED
// Within the budget but beyond the memory there is: the documented refusal and status, not a
// crash. (Under the sanitizers operator new ends the process instead of throwing.)
TEST_F(Memory, ADeclaredSizeWithinTheBudgetButNotInMemoryIsRefused) {
    // An interlaced RGB PNG of 8000 x 8000 black pixels, 190 kB: its grey, Cb and Cr planes (192
    // MB) fit under the limit below, its interlaced samples (192 MB more) do not.
    const ProgramResult made = shell(
        "cd " + quote(dir.path()) + " && /usr/bin/python3 -c '\n"
        "import struct, zlib\n"
        "def chunk(t, d): return struct.pack(\">I\", len(d)) + t + d + struct.pack(\">I\", zlib.crc32(t + d))\n"
        "rows = bytes(8000 * (1 + 3 * 8000))\n"
        "png = b\"\\x89PNG\\r\\n\\x1a\\n\" + chunk(b\"IHDR\", struct.pack(\">IIBBBBB\", 8000, 8000, 8, 2, 0, 0, 1))\n"
        "png += chunk(b\"IDAT\", zlib.compress(rows, 9)) + chunk(b\"IEND\", b\"\")\n"
        "open(\"big.png\", \"wb\").write(png)\n'");
    ASSERT_EQ(made.status, 0) << made.err;
    const ProgramResult r = shell("cd " + quote(dir.path()) + " && ulimit -v 320000 && " + quote(COMPARE_PATH) +
                                  " --chroma big.png big.png 2>&1 || echo status $?");
    EXPECT_EQ(r.out, "zomi-compare: big.png: not enough memory to decode its 8000 × 8000 pixels\nstatus 1\n");
}
#endif

TEST_F(Memory, TheBudgetIsSharedByTheWorkers) {
    write_file(dir.file("a.pgm"), pgm_file(textured_grey(60, 60, 1), 60, 60));
    write_file(dir.file("b.pgm"), pgm_file(textured_grey(60, 60, 2), 60, 60));
    write_file(dir.file("pairs.txt"), "a.pgm\tb.pgm\nb.pgm\ta.pgm\n");
    // 3600 pixels a picture: one worker's share of 4000 holds them, each of two workers' does not.
    EXPECT_NE(limited("--max-pixels 4000 -j 1 --pairs pairs.txt").out.find("ZOMI ="), std::string::npos);
    const ProgramResult shared = limited("--max-pixels 4000 -j 2 --pairs pairs.txt");
    EXPECT_NE(shared.out.find("a.pgm declares 60 × 60 pixels; at most 16383 per side and 2000 in all are read"),
              std::string::npos) << shared.out;
    EXPECT_EQ(shared.out.find("ZOMI ="), std::string::npos) << shared.out;
    // --jobs 0 is one worker per processor this process may run on (its affinity mask), so that
    // pinned to one processor it is one worker, with the whole budget.
    if (shell("command -v taskset").status != 0) GTEST_SKIP() << "taskset is not installed";
    const ProgramResult pinned = shell("cd " + quote(dir.path()) + " && taskset -c 0 " + quote(COMPARE_PATH) +
                                       " --max-pixels 4000 -j 0 --pairs pairs.txt 2>&1");
    EXPECT_EQ(pinned.status, 0) << pinned.out;
    EXPECT_NE(pinned.out.find("ZOMI ="), std::string::npos) << pinned.out;
}

}  // namespace
