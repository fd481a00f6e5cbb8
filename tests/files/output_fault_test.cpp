// One table of faults met by every file the programs write, run over each writer: zomi's factor
// maps, zomi-compare's heatmaps, composite picture, --report and --output files. Output names that lead to an
// input, links at the final and the temporary names, FIFOs, devices and folders, a file-size
// limit, a full disk and signals while writing: each ends in the correct files or in a clear
// message, with no input written, no run blocked and no temporary file left.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/temporary_watch.h"

namespace {

namespace fs = std::filesystem;

constexpr int small_side = 256;
constexpr int large_side = 1024;   // long enough a run that a signal lands while it writes
constexpr int refusal_limit_ms = 5000;  // a FIFO opened for writing would block for ever
constexpr int watch_limit_ms = 30000;

// A program that writes files and how it words each outcome.
struct Writer {
    const char* what;
    std::string program;
    // The command line that writes the outputs named from `prefix`, for pictures of `side`.
    std::function<std::vector<std::string>(const std::string& prefix, const std::string& reference,
                                           const std::string& coded, int side)>
        arguments;
    std::function<std::vector<std::string>(const std::string& prefix)> names;
    std::function<std::string(const std::string& name, const std::string& input)> refused_input;
    std::function<std::string(const std::string& name)> refused_kind;
    std::function<std::string(const std::string& name, int error_number)> write_failed;
    std::function<std::string(const std::string& name, int error_number)> create_failed;
    int refused_status;
    int failed_status;
    int create_failed_status;
    long long size_limit;  // bytes: a file-size limit that falls inside the first output
    // Whether its files stay at their temporary names long enough for a signal to land there
    // (the report and a lone composite are written and renamed within a few milliseconds).
    bool signal_window = true;
    // Whether the scores still reach standard output when its file fails (the report is written
    // after them).
    bool scores_printed = false;
};

std::string zomi_error(const std::string& text) { return "Error: " + text + ".\n"; }
std::string compare_error(const std::string& text) { return "zomi-compare: " + text + "\n"; }

std::string compare_refused_input(const std::string& name, const std::string& input) {
    return compare_error(name + " is the input " + input + "; an output never replaces an input");
}
std::string compare_refused_kind(const std::string& name) { return compare_error(name + " is not a regular file"); }
std::string compare_cannot_write(const std::string& name, int error_number) {
    return compare_error("cannot write " + name + ": " + std::strerror(error_number));
}

std::vector<Writer> writers() {
    return {
        {"zomi's factor maps", ZOMI_PATH,
         [](const std::string& prefix, const std::string& reference, const std::string& coded, int side) {
             return std::vector<std::string>{"-s", std::to_string(side), "-f", prefix, reference, coded};
         },
         [](const std::string& prefix) {
             std::vector<std::string> names;
             for (int k = 1; k <= 5; ++k) names.push_back(prefix + ".factor" + std::to_string(k));
             return names;
         },
         [](const std::string& name, const std::string& input) { return zomi_error(name + ": same file as the input " + input); },
         [](const std::string& name) { return zomi_error(name + ": not a regular file"); },
         [](const std::string& name, int) { return zomi_error(name + ": write error"); },
         [](const std::string& name, int) { return zomi_error("can't open " + name); }, failed_status, failed_status,
         failed_status, 32768},
        {"zomi-compare's heatmaps", COMPARE_PATH,
         [](const std::string& prefix, const std::string& reference, const std::string& coded, int side) {
             const std::string size = std::to_string(side) + "x" + std::to_string(side);
             return std::vector<std::string>{"-s", size, "--heatmap", prefix, reference, coded};
         },
         [](const std::string& prefix) {
             std::vector<std::string> names;
             for (int k = 1; k <= 5; ++k) names.push_back(prefix + ".factor" + std::to_string(k) + ".png");
             return names;
         },
         compare_refused_input, compare_refused_kind, compare_cannot_write, compare_cannot_write,
         2, 1, 1, 512},
        {"zomi-compare's --output file", COMPARE_PATH,
         [](const std::string& prefix, const std::string& reference, const std::string& coded, int side) {
             const std::string size = std::to_string(side) + "x" + std::to_string(side);
             return std::vector<std::string>{"-s", size, "--csv", "--output", prefix + ".csv", reference, coded};
         },
         [](const std::string& prefix) { return std::vector<std::string>{prefix + ".csv"}; },
         compare_refused_input, compare_refused_kind, compare_cannot_write, compare_cannot_write,
         2, 1, 2, 100},
        {"zomi-compare's composite picture", COMPARE_PATH,
         [](const std::string& prefix, const std::string& reference, const std::string& coded, int side) {
             const std::string size = std::to_string(side) + "x" + std::to_string(side);
             return std::vector<std::string>{"-s", size, "--composite", prefix, reference, coded};
         },
         [](const std::string& prefix) { return std::vector<std::string>{prefix + ".png"}; }, compare_refused_input,
         compare_refused_kind, compare_cannot_write, compare_cannot_write, 2, 1, 1, 512, false},
        {"zomi-compare's --report file", COMPARE_PATH,
         [](const std::string& prefix, const std::string& reference, const std::string& coded, int side) {
             const std::string size = std::to_string(side) + "x" + std::to_string(side);
             return std::vector<std::string>{"-s", size, "--report", prefix + ".html", reference, coded};
         },
         [](const std::string& prefix) { return std::vector<std::string>{prefix + ".html"}; }, compare_refused_input,
         compare_refused_kind, compare_cannot_write, compare_cannot_write, 2, 1, 1, 512, false, true},
    };
}

// Deterministic noise: pictures whose maps and heatmaps are large and slow to write.
std::string noise(std::size_t bytes, unsigned seed) {
    std::mt19937 generator(seed);
    std::string text(bytes, '\0');
    for (char& c : text) c = static_cast<char>(generator() & 0xFF);
    return text;
}

// A file's size and a digest of its bytes, short enough to show in a failed comparison.
std::string file_summary(const std::string& bytes) {
    return "file of " + std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
}

// Every entry of a folder (and of the folders in it) by name: its kind, a file's summary, a link's target.
std::map<std::string, std::string> entries_of(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        switch (entry.symlink_status().type()) {
            case fs::file_type::regular: entries[name] = file_summary(read_file(entry.path().string())); break;
            case fs::file_type::symlink: entries[name] = "link to " + fs::read_symlink(entry.path()).string(); break;
            case fs::file_type::fifo: entries[name] = "fifo"; break;
            case fs::file_type::directory: entries[name] = "folder"; break;
            case fs::file_type::character: entries[name] = "device"; break;
            default: entries[name] = "other"; break;
        }
    }
    return entries;
}

// The folder of one run: copies of the inputs, which a faulty run could destroy, and the output
// prefix "m" beside them (or inside a small file system of its own for the full-disk case).
struct Folder {
    TempDir dir;
    const Writer& writer;
    std::string reference = dir.file("reference.raw");
    std::string coded = dir.file("coded.raw");
    std::string prefix = dir.file("m");
    int side = small_side;
    std::string mounted;  // a tmpfs mounted in the folder, unmounted at the end

    explicit Folder(const Writer& w) : writer(w) {
        fs::copy_file(SAMPLE_DIR "/astronaut.raw", reference);
        fs::copy_file(SAMPLE_DIR "/astronaut-q30.raw", coded);
    }
    ~Folder() {
        if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
    }
    std::vector<std::string> names() const { return writer.names(prefix); }
    std::string name(std::size_t k) const { return names()[k]; }
    std::string last_name() const { return names().back(); }
    std::vector<std::string> arguments() const { return writer.arguments(prefix, reference, coded, side); }
    // A completed run, whose outputs a failed run must keep whole.
    void earlier_run() const {
        const ProgramResult r = run_program(writer.program, arguments());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void large_pictures() {
        side = large_side;
        const std::size_t bytes = static_cast<std::size_t>(large_side) * large_side;
        write_file(reference, noise(bytes, 1));
        write_file(coded, noise(bytes, 2));
    }
};

enum class Outcome { written, refused, write_failed, create_failed, signalled };

// What a case lays out and expects.
struct Plan {
    Outcome outcome = Outcome::written;
    std::string err;      // the message line of a refused or failed run
    int signal = 0;       // signalled: the signal that ends the run
    bool applies = true;  // false: the machine cannot make this case (no tmpfs, no device nodes)
};

// Sends `signal` to the run as soon as its first temporary file appears in `folder`.
std::function<void(pid_t)> signal_when_writing(const std::string& folder, int signal) {
    return [folder, signal](pid_t child) {
        on_first_temporary(folder, watch_limit_ms, [child, signal](const char*) { kill(child, signal); });
    };
}

struct Case {
    const char* what;
    std::function<Plan(Folder&, RunOptions&)> arrange;
};

Plan refused(std::string err) { return {Outcome::refused, std::move(err), 0, true}; }

const Case cases[] = {
    {"an output name that is the reference",
     [](Folder& f, RunOptions&) {
         fs::rename(f.reference, f.name(0));
         f.reference = f.name(0);
         return refused(f.writer.refused_input(f.name(0), f.name(0)));
     }},
    {"an output name hard-linked to the coded picture",
     [](Folder& f, RunOptions&) {
         fs::create_hard_link(f.coded, f.last_name());
         return refused(f.writer.refused_input(f.last_name(), f.coded));
     }},
    {"a symbolic link at an output name leading to the reference",
     [](Folder& f, RunOptions&) {
         fs::create_symlink("reference.raw", f.name(0));
         return refused(f.writer.refused_input(f.name(0), f.reference));
     }},
    {"a symbolic link at an output name: the link is replaced, its target kept",
     [](Folder& f, RunOptions&) {
         write_file(f.dir.file("target"), "the link's target");
         fs::create_symlink("target", f.name(0));
         return Plan{};
     }},
    {"a symbolic link where a fixed temporary name would be: never written through",
     [](Folder& f, RunOptions&) {
         write_file(f.dir.file("victim"), "must stay as it is");
         for (const std::string& name : f.names()) fs::create_symlink("victim", name + ".part");
         return Plan{};
     }},
    {"a symbolic link at an output name leading to a device (as /dev/stdout on a terminal)",
     [](Folder& f, RunOptions&) {
         fs::create_symlink("/dev/null", f.name(0));
         return refused(f.writer.refused_kind(f.name(0)));
     }},
    {"a FIFO at an output name",
     [](Folder& f, RunOptions&) {
         EXPECT_EQ(mkfifo(f.last_name().c_str(), 0644), 0);
         return refused(f.writer.refused_kind(f.last_name()));
     }},
    {"a folder at an output name",
     [](Folder& f, RunOptions&) {
         fs::create_directory(f.name(0));
         return refused(f.writer.refused_kind(f.name(0)));
     }},
    {"a device at an output name",
     [](Folder& f, RunOptions&) {
         // The null device's numbers; only the super-user may make a device node.
         if (mknod(f.name(0).c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return Plan{Outcome::refused, "", 0, false};
         return refused(f.writer.refused_kind(f.name(0)));
     }},
    {"a folder the user may not write in",
     [](Folder& f, RunOptions& options) {
         // Run as an unprivileged user (the super-user writes anywhere), who may read the inputs.
         const std::string locked = f.dir.file("locked");
         fs::create_directory(locked);
         EXPECT_EQ(chmod(locked.c_str(), 0555), 0);
         EXPECT_EQ(chmod(f.dir.path().c_str(), 0755), 0);
         f.prefix = locked + "/m";
         options.unprivileged = true;
         return Plan{Outcome::create_failed, f.writer.create_failed(f.name(0), EACCES), 0, true};
     }},
    {"a file-size limit inside the first output",
     [](Folder& f, RunOptions& options) {
         f.earlier_run();
         options.file_size_limit = f.writer.size_limit;
         return Plan{Outcome::write_failed, f.writer.write_failed(f.name(0), EFBIG), 0, true};
     }},
    {"a full disk",
     [](Folder& f, RunOptions&) {
         // A small file system of its own for the outputs, filled to the last block.
         const std::string disk = f.dir.file("disk");
         fs::create_directory(disk);
         if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) return Plan{Outcome::refused, "", 0, false};
         f.mounted = disk;
         f.prefix = disk + "/m";
         {
             std::FILE* filler = std::fopen((disk + "/filler").c_str(), "wb");
             const std::string block(4096, 'x');
             while (filler != nullptr && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
                    std::fflush(filler) == 0) {
             }
             if (filler != nullptr) std::fclose(filler);
         }
         return Plan{Outcome::write_failed, f.writer.write_failed(f.name(0), ENOSPC), 0, true};
     }},
    {"SIGTERM while the outputs are written",
     [](Folder& f, RunOptions& options) {
         f.large_pictures();
         options.while_running = signal_when_writing(f.dir.path(), SIGTERM);
         return Plan{Outcome::signalled, "", SIGTERM, true};
     }},
    {"SIGINT while the outputs are written",
     [](Folder& f, RunOptions& options) {
         f.large_pictures();
         options.while_running = signal_when_writing(f.dir.path(), SIGINT);
         return Plan{Outcome::signalled, "", SIGINT, true};
     }},
    {"SIGHUP while the outputs are written",
     [](Folder& f, RunOptions& options) {
         f.large_pictures();
         options.while_running = signal_when_writing(f.dir.path(), SIGHUP);
         return Plan{Outcome::signalled, "", SIGHUP, true};
     }},
};

// Whether any entry's name is that of a temporary file.
bool has_temporary(const std::map<std::string, std::string>& entries) {
    for (const auto& [name, kind] : entries)
        if (fs::path(name).filename().string().rfind(".zomi-", 0) == 0) return true;
    return false;
}

// Each output name now holds a new file, none empty; every other entry is as it was.
void expect_written(const Folder& folder, const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
    std::map<std::string, std::string> expected = before;
    for (const std::string& name : folder.names()) {
        const std::string entry = fs::path(name).lexically_relative(folder.dir.path()).string();
        const auto found = after.find(entry);
        ASSERT_NE(found, after.end()) << entry;
        EXPECT_EQ(found->second.rfind("file of ", 0), 0u) << entry << ": " << found->second;
        EXPECT_NE(found->second, "file of 0 bytes, digest " + std::to_string(std::hash<std::string>{}("")));
        expected[entry] = found->second;
    }
    EXPECT_EQ(after, expected);
}

TEST(OutputFaults, EveryWriterKeepsItsInputsAndWritesWholeFilesOrNone) {
    for (const Writer& writer : writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.what) + ": " + c.what);
            Folder folder(writer);
            RunOptions options;
            const Plan plan = c.arrange(folder, options);
            if (!plan.applies) continue;  // this machine cannot lay the case out (it runs as root in CI)
            if (plan.outcome == Outcome::signalled && !writer.signal_window) continue;
            if (plan.outcome == Outcome::refused) options.time_limit_ms = refusal_limit_ms;
            const std::map<std::string, std::string> before = entries_of(folder.dir.path());
            const ProgramResult r = run_program(writer.program, folder.arguments(), options);
            const std::map<std::string, std::string> after = entries_of(folder.dir.path());
            EXPECT_FALSE(has_temporary(after));

            switch (plan.outcome) {
                case Outcome::refused:
                case Outcome::write_failed:
                case Outcome::create_failed: {
                    if (plan.outcome == Outcome::refused || !writer.scores_printed) {
                        EXPECT_EQ(r.out, "");
                    }
                    EXPECT_EQ(r.err, plan.err);
                    const int status = plan.outcome == Outcome::refused        ? writer.refused_status
                                       : plan.outcome == Outcome::write_failed ? writer.failed_status
                                                                               : writer.create_failed_status;
                    EXPECT_EQ(r.status, status);
                    // Inputs, earlier outputs, links, FIFOs and folders as they were.
                    EXPECT_EQ(after, before);
                    break;
                }
                case Outcome::signalled: {
                    // A signal that lands only after the set is in place (a small output on a
                    // loaded machine) leaves a whole run; otherwise nothing is written.
                    if (r.status == 0) {
                        expect_written(folder, before, after);
                        break;
                    }
                    EXPECT_EQ(r.status, 128 + plan.signal) << r.err;
                    EXPECT_EQ(after, before);
                    break;
                }
                case Outcome::written: {
                    EXPECT_EQ(r.status, 0) << r.err;
                    expect_written(folder, before, after);
                    break;
                }
            }
        }
    }
}

}  // namespace
