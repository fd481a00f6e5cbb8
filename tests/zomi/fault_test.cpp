// Faults met while the program runs: memory, full files and devices, unwritable output, and
// factor-map names that lead to an input, a link, a FIFO or a folder.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t picture_bytes = 256 * 256;
// A name that is refused is refused before any factor is computed; a FIFO opened for writing
// would block the run for ever, which this limit turns into a killed run.
constexpr int refusal_limit_ms = 1000;

const std::string sample_reference = SAMPLE_DIR "/astronaut.raw";
const std::string sample_coded = SAMPLE_DIR "/astronaut-q30.raw";

TEST(Faults, AScoreThatCannotBeWrittenIsAnError) {
    RunOptions options;
    options.stdout_path = "/dev/full";
    const ProgramResult r = run_program(ZOMI_PATH, {sample_reference, sample_coded}, options);
    EXPECT_EQ(r.err, "Error: standard output: write error.\n");
    EXPECT_EQ(r.status, failed_status);
}

// A folder for one run: copies of the sample pictures, which a faulty run could destroy, and
// the prefix "m" of the factor maps.
struct MapFolder {
    TempDir dir;
    const std::string reference = dir.file("reference.raw");
    const std::string coded = dir.file("coded.raw");
    const std::string prefix = dir.file("m");

    MapFolder() {
        fs::copy_file(sample_reference, reference);
        fs::copy_file(sample_coded, coded);
    }
    std::string map(int number) const { return prefix + ".factor" + std::to_string(number); }
    // A completed run with the pictures swapped, whose five maps a later run must keep or replace whole.
    void earlier_run() const {
        const ProgramResult r = run_program(ZOMI_PATH, {"-f", prefix, coded, reference});
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

// A file's size and a digest of its bytes, short enough to show in a failed comparison.
std::string file_summary(const std::string& bytes) {
    return "file of " + std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
}
const std::string whole_map_summary = "file of " + std::to_string(picture_bytes) + " bytes";

// Every entry of a folder by name: its kind, with a summary of a file's bytes and the target of a link.
std::map<std::string, std::string> entries_of(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        switch (entry.symlink_status().type()) {
            case fs::file_type::regular: entries[name] = file_summary(read_file(entry.path().string())); break;
            case fs::file_type::symlink: entries[name] = "link to " + fs::read_symlink(entry.path()).string(); break;
            case fs::file_type::fifo: entries[name] = "fifo"; break;
            case fs::file_type::directory: entries[name] = "folder"; break;
            default: entries[name] = "other"; break;
        }
    }
    return entries;
}

// What a case lays out and expects: the command line, and the error line of a refused run
// (empty: the run completes and the five maps take their names).
struct PlannedRun {
    std::vector<std::string> args;
    std::string err;
};

struct MapNameCase {
    const char* what;
    std::function<PlannedRun(const MapFolder&)> arrange;
    std::vector<std::string> shell_prefix;
    int time_limit_ms;
};

std::string error_line(const std::string& message) { return "Error: " + message + ".\n"; }

std::string same_file_line(const std::string& map, const std::string& input) {
    return error_line(map + ": same file as the input " + input);
}

TEST(Faults, FactorMapsNeverReplaceAnInputAndAreCompleteOrUntouched) {
    const MapNameCase cases[] = {
        {"a map name that is the reference",
         [](const MapFolder& f) {
             fs::rename(f.reference, f.map(1));
             return PlannedRun{{"-f", f.prefix, f.map(1), f.coded}, same_file_line(f.map(1), f.map(1))};
         },
         {}, refusal_limit_ms},
        {"a map name that is the coded picture",
         [](const MapFolder& f) {
             fs::rename(f.coded, f.map(3));
             return PlannedRun{{"-f", f.prefix, f.reference, f.map(3)}, same_file_line(f.map(3), f.map(3))};
         },
         {}, refusal_limit_ms},
        {"the reference under another spelling of a map name",
         [](const MapFolder& f) {
             fs::rename(f.reference, f.map(2));
             const std::string spelled = f.dir.path() + "/./m.factor2";
             return PlannedRun{{"-f", f.prefix, spelled, f.coded}, same_file_line(f.map(2), spelled)};
         },
         {}, refusal_limit_ms},
        {"a map name hard-linked to the reference",
         [](const MapFolder& f) {
             fs::create_hard_link(f.reference, f.map(3));
             return PlannedRun{{"-f", f.prefix, f.reference, f.coded}, same_file_line(f.map(3), f.reference)};
         },
         {}, refusal_limit_ms},
        {"a map name hard-linked to the coded picture",
         [](const MapFolder& f) {
             fs::create_hard_link(f.coded, f.map(5));
             return PlannedRun{{"-f", f.prefix, f.reference, f.coded}, same_file_line(f.map(5), f.coded)};
         },
         {}, refusal_limit_ms},
        {"a symbolic link at a map name leading to the reference",
         [](const MapFolder& f) {
             fs::create_symlink("reference.raw", f.map(4));
             return PlannedRun{{"-f", f.prefix, f.reference, f.coded}, same_file_line(f.map(4), f.reference)};
         },
         {}, refusal_limit_ms},
        {"a symbolic link at a map name: the link is replaced, its target kept",
         [](const MapFolder& f) {
             write_file(f.dir.file("target.raw"), "the link's target");
             fs::create_symlink("target.raw", f.map(2));
             return PlannedRun{{"-f", f.prefix, f.reference, f.coded}, ""};
         },
         {}, 0},
        {"a FIFO at a map name",
         [](const MapFolder& f) {
             f.earlier_run();
             fs::remove(f.map(3));
             EXPECT_EQ(mkfifo(f.map(3).c_str(), 0644), 0);
             return PlannedRun{{"-f", f.prefix, f.reference, f.coded}, error_line(f.map(3) + ": not a regular file")};
         },
         {}, refusal_limit_ms},
        {"a folder at a map name",
         [](const MapFolder& f) {
             fs::create_directory(f.map(2));
             return PlannedRun{{"-f", f.prefix, f.reference, f.coded}, error_line(f.map(2) + ": not a regular file")};
         },
         {}, refusal_limit_ms},
        // 64 blocks of 512 bytes: half of one 256 x 256 map. Each map file meets the limit.
        {"a file-size limit in the middle of a map",
         [](const MapFolder& f) {
             f.earlier_run();
             return PlannedRun{{"-f", f.prefix, f.reference, f.coded}, error_line(f.map(1) + ": write error")};
         },
         {"ulimit -f 64"}, 0},
        // 120 blocks: the limit falls in the last buffered bytes, which reach the file when it is closed.
        {"a file-size limit in the last bytes of a map",
         [](const MapFolder& f) {
             f.earlier_run();
             return PlannedRun{{"-f", f.prefix, f.reference, f.coded}, error_line(f.map(1) + ": write error")};
         },
         {"ulimit -f 120"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MapFolder folder;
        const PlannedRun planned = c.arrange(folder);
        const std::map<std::string, std::string> before = entries_of(folder.dir.path());

        RunOptions options;
        options.shell_prefix = c.shell_prefix;
        options.time_limit_ms = c.time_limit_ms;
        const ProgramResult r = run_program(ZOMI_PATH, planned.args, options);
        const std::map<std::string, std::string> after = entries_of(folder.dir.path());

        if (!planned.err.empty()) {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, planned.err);
            EXPECT_EQ(r.status, failed_status);
            // Inputs, earlier maps, links, FIFOs and folders as they were; no cut or temporary file.
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        // Each map name now holds a whole map of its own; every other entry is as it was.
        std::map<std::string, std::string> expected = before;
        for (int number = 1; number <= 5; ++number) {
            const std::string name = "m.factor" + std::to_string(number);
            const auto found = after.find(name);
            ASSERT_NE(found, after.end()) << name;
            EXPECT_EQ(found->second.rfind(whole_map_summary + ",", 0), 0u) << name << ": " << found->second;
            expected[name] = found->second;
        }
        EXPECT_EQ(after, expected);
    }
}

TEST(Faults, MemoryThatCannotBeHadEndsTheRunCleanly) {
#if ZOMI_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
    // Two 2048 x 2048 pictures fit in 60 MB of address space; their two planes of doubles do not.
    TempDir dir;
    const std::string big = dir.file("big.raw");
    write_file(big, std::string(2048 * 2048, '\x40'));
    RunOptions options;
    options.shell_prefix = {"ulimit -v 60000"};
    const ProgramResult r = run_program(ZOMI_PATH, {"-s", "2048", big, big}, options);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: can't allocate memory.\n");
    EXPECT_EQ(r.status, failed_status);
#endif
}

TEST(Faults, ARunFitsInTwoPlanesOfDoubles) {
#if ZOMI_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
    // At its peak a run holds the error and imaginary planes (8 bytes per pixel each), one weight
    // table (2), the pictures (2) and the transform's staging: about 84 MB of address space at
    // 2048 x 2048, the factor maps of -d 2 and -f in the imaginary plane and each map picture of
    // -f in a block given back before. The limit, 23.4 bytes per pixel, leaves room for the
    // program's own mappings and none for a third plane of doubles.
    constexpr int side = 2048;
    TempDir dir;
    std::string reference(side * side, '\0'), coded(side * side, '\0');
    for (int k = 0; k < side * side; ++k) {
        reference[k] = static_cast<char>((k % side) ^ (k / side));
        coded[k] = static_cast<char>(reference[k] + (k % 7 == 0 ? 9 : 0));
    }
    write_file(dir.file("r.raw"), reference);
    write_file(dir.file("c.raw"), coded);
    RunOptions options;
    options.shell_prefix = {"ulimit -v 96000"};
    const std::vector<std::string> switch_sets[] = {{}, {"-d", "2"}, {"-f", dir.file("m")}};
    for (const std::vector<std::string>& switches : switch_sets) {
        std::vector<std::string> arguments = switches;
        for (const std::string& argument : {std::string("-s"), std::to_string(side), dir.file("r.raw"), dir.file("c.raw")})
            arguments.push_back(argument);
        const ProgramResult r = run_program(ZOMI_PATH, arguments, options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("ZOMI = ", 0), 0u) << r.out;
    }
    EXPECT_EQ(read_file(dir.file("m.factor5")).size(), static_cast<std::size_t>(side * side));
#endif
}

}  // namespace
