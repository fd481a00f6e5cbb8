// The shared input module and zomi-compare's opened inputs: kinds of file refused before
// anything blocks, whole files read (a file cut short while it is read gives an error, never a
// signal), streams read in order, and the Y4M frame reader yielding frames one at a time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode/input_file.h"
#include "files/input_file.h"
#include "pictures.h"
#include "support/temp_dir.h"

namespace {

constexpr int width = 37;
constexpr int height = 23;

TEST(InputModule, KindsOfFileAreCheckedWithoutBlocking) {
    TempDir dir;
    write_file(dir.file("file"), "abc");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        files::Accept accept;
        files::InputFault fault;
        bool stream;
    };
    const Case cases[] = {
        {dir.file("file"), files::Accept::regular_only, files::InputFault::none, false},
        {dir.file("file"), files::Accept::stream_too, files::InputFault::none, false},
        {dir.path(), files::Accept::regular_only, files::InputFault::is_directory, false},
        {dir.path(), files::Accept::stream_too, files::InputFault::is_directory, false},
        // A FIFO without a writer: an open that blocked would hang this test.
        {dir.file("fifo"), files::Accept::regular_only, files::InputFault::not_regular, false},
        {dir.file("fifo"), files::Accept::stream_too, files::InputFault::none, true},
        {"/dev/null", files::Accept::regular_only, files::InputFault::not_regular, false},
        {dir.file("missing"), files::Accept::regular_only, files::InputFault::cant_open, false},
    };
    for (const Case& c : cases) {
        files::InputFile file;
        EXPECT_EQ(file.open(c.path, c.accept), c.fault) << c.path;
        EXPECT_EQ(file.is_open(), c.fault == files::InputFault::none) << c.path;
        if (c.fault == files::InputFault::none) {
            EXPECT_EQ(file.is_stream(), c.stream) << c.path;
        }
    }
    files::InputFile missing;
    missing.open(dir.file("missing"), files::Accept::regular_only);
    EXPECT_EQ(missing.errno_value(), ENOENT);
}

TEST(InputModule, ReadsWholeFilesStreamsAndLimits) {
    TempDir dir;
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 300);
    write_file(dir.file("file"), bytes);
    files::InputFile file;
    ASSERT_EQ(file.open(dir.file("file"), files::Accept::regular_only), files::InputFault::none);
    EXPECT_EQ(file.size(), static_cast<long long>(bytes.size()));
    char first[10];
    ASSERT_EQ(file.read(first, sizeof first), 10);
    EXPECT_EQ(file.skip(90), 90);
    std::vector<std::uint8_t> rest;
    ASSERT_EQ(file.read_rest(rest, bytes.size()), files::InputFault::none);
    EXPECT_EQ(std::string(rest.begin(), rest.end()), bytes.substr(100));
    // Over the limit: refused, nothing kept.
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(file.read_rest(rest, 1000), files::InputFault::too_long);
    EXPECT_TRUE(rest.empty());
    // The same bytes through a pipe, read as a stream in several pieces.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        close(ends[0]);
        for (std::size_t at = 0; at < bytes.size(); at += 777)
            if (write(ends[1], bytes.data() + at, std::min<std::size_t>(777, bytes.size() - at)) < 0) _exit(1);
        _exit(0);
    }
    close(ends[1]);
    files::InputFile stream;
    ASSERT_EQ(stream.adopt(ends[0]), files::InputFault::none);
    close(ends[0]);
    EXPECT_TRUE(stream.is_stream());
    EXPECT_FALSE(stream.seek(0));
    EXPECT_EQ(stream.skip(5), 5);
    ASSERT_EQ(stream.read_rest(rest, bytes.size()), files::InputFault::none);
    EXPECT_EQ(std::string(rest.begin(), rest.end()), bytes.substr(5));
    int status = 0;
    waitpid(writer, &status, 0);
}

// A file cut short after it was opened: the read comes up short, with no fault to the process
// (a mapped file would have raised SIGBUS on the missing pages).
TEST(InputModule, AFileCutShortWhileReadGivesTheBytesThatAreLeft) {
    TempDir dir;
    const std::string bytes(1 << 20, 'x');
    write_file(dir.file("file"), bytes);
    files::InputFile file;
    ASSERT_EQ(file.open(dir.file("file"), files::Accept::regular_only), files::InputFault::none);
    ASSERT_EQ(truncate(dir.file("file").c_str(), 1000), 0);
    std::vector<std::uint8_t> rest;
    ASSERT_EQ(file.read_rest(rest, bytes.size()), files::InputFault::none);
    EXPECT_EQ(rest.size(), 1000u);
}

std::string frames_of(int count) {
    std::string frames;
    for (int f = 0; f < count; ++f) frames += textured_grey(width, height, 90 + f);
    return frames;
}

TEST(Y4mReader, YieldsFramesOneAtATimeFromAFileAndFromAPipe) {
    TempDir dir;
    const std::string frames = frames_of(4);
    const std::size_t plane = static_cast<std::size_t>(width) * height;
    for (const bool mono : {false, true}) {
        write_file(dir.file("v.y4m"), y4m_file(frames, width, height, mono));
        InputFile input;
        ASSERT_EQ(input.load(dir.file("v.y4m"), ReadSettings{}), "");
        ASSERT_TRUE(input.is_video());
        long long count = 0;
        ASSERT_EQ(input.video().check_all_frames(count), "");
        EXPECT_EQ(count, 4);
        std::vector<std::uint8_t> luma;
        std::string error;
        for (std::size_t f = 0; f < 4; ++f) {
            ASSERT_TRUE(input.video().next(luma, error)) << error;
            EXPECT_EQ(std::string(luma.begin(), luma.end()), frames.substr(f * plane, plane)) << f;
        }
        EXPECT_FALSE(input.video().next(luma, error));
        EXPECT_EQ(error, "");
    }
}

// The file is cut between the frame check and the reading of frame 3: frame 3 is reported cut
// short, by name, instead of the process dying of SIGBUS.
TEST(Y4mReader, AVideoCutShortAfterItsFramesWereCheckedReportsTheFrame) {
    TempDir dir;
    const std::string file = y4m_file(frames_of(4), width, height, false);
    write_file(dir.file("v.y4m"), file);
    InputFile input;
    ASSERT_EQ(input.load(dir.file("v.y4m"), ReadSettings{}), "");
    long long count = 0;
    ASSERT_EQ(input.video().check_all_frames(count), "");
    ASSERT_EQ(count, 4);
    std::vector<std::uint8_t> luma;
    std::string error;
    ASSERT_TRUE(input.video().next(luma, error));
    ASSERT_TRUE(input.video().next(luma, error));
    const std::size_t frame_bytes = file.size() / 4;  // the header is far shorter than a frame
    ASSERT_EQ(truncate(dir.file("v.y4m").c_str(), static_cast<off_t>(file.size() - frame_bytes - frame_bytes / 2)), 0);
    EXPECT_FALSE(input.video().next(luma, error));
    EXPECT_NE(error.find("v.y4m: frame 3 is cut short"), std::string::npos) << error;
}

}  // namespace
