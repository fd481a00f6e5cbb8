// The output module on its own: temporary names, a set renamed together or not at all, and the
// removal of temporaries on discard and at exit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "files/output_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Creates output `name` in `set` holding `bytes`; returns its number.
std::size_t staged(files::OutputSet& set, const std::string& name, const std::string& bytes) {
    // A gtest ASSERT returns without a value, so it can't stand in a function that returns a
    // number. The checks are EXPECT, and after a failed create the write still runs, with file
    // number 0.
    std::size_t file = 0;
    EXPECT_TRUE(set.create(name, file).ok());
    EXPECT_TRUE(set.write(file, bytes.data(), bytes.size()).ok());
    return file;
}

// Stages the same name twenty times in one set without publishing, so all twenty temporaries exist
// side by side and none may reuse another's name.
TEST(OutputSet, TemporariesAreFreshHiddenFilesBesideTheirNames) {
    TempDir dir;
    files::OutputSet set;
    std::set<std::string> seen;
    for (int k = 0; k < 20; ++k) {
        const std::size_t file = staged(set, dir.file("out"), "x");
        const std::string temporary = set.temporary_name(file);
        EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(dir.path()));
        // rfind with position 0 matches only at the very start: it gives 0 for a name that begins
        // with the prefix and npos for one that has it further on.
        EXPECT_EQ(fs::path(temporary).filename().string().rfind(".zomi-", 0), 0u) << temporary;
        EXPECT_TRUE(seen.insert(temporary).second) << "a temporary name came twice: " << temporary;
        struct stat entry {};
        // lstat doesn't follow a symbolic link, so a link standing at the temporary name would
        // fail the regular-file check, even if it led to a regular file.
        ASSERT_EQ(lstat(temporary.c_str(), &entry), 0);
        EXPECT_TRUE(S_ISREG(entry.st_mode));
    }
    set.discard();
    for (const std::string& temporary : seen) EXPECT_FALSE(file_exists(temporary)) << temporary;
}

TEST(OutputSet, PublishesEveryNameOrNone) {
    TempDir dir;
    const std::string first = dir.file("first"), second = dir.file("second"), third = dir.file("third");
    write_file(first, "first before");
    write_file(third, "third before");
    {
        // The second file's temporary vanishes, so its rename fails after the first's succeeded:
        // the first name gets back what it held and the third is never touched.
        files::OutputSet set;
        staged(set, first, "first after");
        const std::size_t lost = staged(set, second, "second after");
        staged(set, third, "third after");
        ASSERT_EQ(unlink(set.temporary_name(lost).c_str()), 0);
        const files::OutputStatus status = set.publish();
        EXPECT_EQ(status.fault, files::OutputFault::write_failed);
        EXPECT_EQ(status.path, second);
        EXPECT_EQ(status.error_number, ENOENT);
        // A failed publish also empties the set: no file stays staged for a second try.
        EXPECT_EQ(set.size(), 0u);
    }
    EXPECT_EQ(read_file(first), "first before");
    EXPECT_FALSE(file_exists(second));
    EXPECT_EQ(read_file(third), "third before");
    // The two entries are first and third. The second name never existed, so it must not appear
    // after the rollback either.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2u) << "a temporary or a kept copy was left";

    // With nothing in the way, one publish covers both cases: first already exists and is
    // replaced, second doesn't exist and is created.
    files::OutputSet set;
    staged(set, first, "first after");
    staged(set, second, "second after");
    EXPECT_TRUE(set.publish().ok());
    EXPECT_EQ(read_file(first), "first after");
    EXPECT_EQ(read_file(second), "second after");
}

TEST(OutputSet, RefusesInputsAndEntriesThatAreNotFilesAndWritesNothingAfterFinish) {
    TempDir dir;
    const std::string input = dir.file("input");
    write_file(input, "an input");
    // A hard link is the same file under another path, so comparing path strings would not find
    // it. The status must name the input as it was added, not the link.
    fs::create_hard_link(input, dir.file("linked"));
    fs::create_directory(dir.file("folder"));
    // Declared before the set, which is given its address, so it is destroyed after it.
    files::InputSet inputs;
    inputs.add(input);
    files::OutputSet set(&inputs);
    std::size_t file = 0;
    files::OutputStatus status = set.create(dir.file("linked"), file);
    EXPECT_EQ(status.fault, files::OutputFault::same_as_input);
    EXPECT_EQ(status.input, input);
    EXPECT_EQ(set.create(dir.file("folder"), file).fault, files::OutputFault::not_regular);
    EXPECT_EQ(set.create(dir.file("no-such-folder/out"), file).fault, files::OutputFault::cannot_create);
    // None of the three refused creates leaves an entry behind, so the file staged next is the
    // only one that publish deals with.
    EXPECT_EQ(set.size(), 0u);

    file = staged(set, dir.file("out"), "whole");
    EXPECT_TRUE(set.finish(file).ok());
    // The failure sticks to the set: "whole" was written and finished without error, yet the late
    // write makes publish fail too, and the name never appears.
    EXPECT_EQ(set.write(file, "more", 4).fault, files::OutputFault::write_failed);
    EXPECT_EQ(set.publish().fault, files::OutputFault::write_failed);
    EXPECT_FALSE(file_exists(dir.file("out")));
    EXPECT_EQ(read_file(input), "an input");
}

TEST(OutputSet, TemporariesOfTheProcessGoWhenItExits) {
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Left staged on purpose: exit() must remove it.
        static files::OutputSet* left = new files::OutputSet;
        std::size_t file = 0;
        // _exit skips the exit handlers, and its code 2 lets the parent tell a failed create from
        // the normal end with 0. The set is held by a plain static pointer, so std::exit doesn't
        // run its destructor and the removal can't depend on that.
        if (!left->create(dir.file("out"), file).ok()) _exit(2);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(OutputSet, ThePartsOfAKilledChildAreRemovedByItsParent) {
    TempDir dir;
    // A file with the same prefix but another process number, which must survive the removal
    // below.
    write_file(dir.file(".zomi-1-another"), "another process's");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::OutputSet set;
        std::size_t file = 0;
        if (!set.create(dir.file("out"), file).ok()) _exit(2);
        raise(SIGKILL);  // no handler, no exit: the temporary stays
    }
    int status = 0;
    // Waiting first means the child is dead before the folder is read. A failed create ends in
    // _exit(2), which is no signal, so the next check catches it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Counts the names that carry the child's number. For child 4321 the prefix is ".zomi-4321-",
    // and the closing hyphen keeps 43210 from matching. Finding one proves that the kill left
    // something to remove.
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left += entry.path().filename().string().rfind(".zomi-" + std::to_string(child) + "-", 0) == 0;
    EXPECT_EQ(left, 1u);
    files::remove_temporaries_of(child, dir.path());
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{".zomi-1-another"});
}

}  // namespace
