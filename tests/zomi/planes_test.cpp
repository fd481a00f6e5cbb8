// Planes and raw picture files, in process.
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "planes/plane.h"
#include "program/raw_image.h"
#include "program/staged_images.h"
#include "support/temp_dir.h"

namespace {

TEST(Plane, NewPlanesAreZeroAndContiguousForBothElementSizes) {
    struct Shape { int width, height, element_size; };
    for (const Shape s : {Shape{1, 1, 1}, Shape{3, 5, 1}, Shape{7, 2, 8}, Shape{256, 256, 8}, Shape{1, 9, 8}}) {
        Plane plane = alloc_plane(s.width, s.height, s.element_size);
        const auto* block = static_cast<const unsigned char*>(plane[0]);
        const std::size_t row_bytes = static_cast<std::size_t>(s.width) * s.element_size;
        for (int i = 0; i < s.height; ++i) EXPECT_EQ(plane[i], block + i * row_bytes) << "row " << i;
        const std::size_t bytes = row_bytes * s.height;
        for (std::size_t b = 0; b < bytes; ++b) {
            ASSERT_EQ(block[b], 0) << "byte " << b;
        }
        if (s.element_size == 8) {
            EXPECT_EQ(double_row(plane, s.height - 1)[s.width - 1], 0.0);
        }
        free_plane(plane);
    }
}

// Released blocks are reused by later planes: each new plane is zero again and its rows are
// laid out for its own width, whether it gets a kept block of its size, a larger one or none.
TEST(Plane, PlanesMadeAfterReleasesAreZeroWhateverBlockTheyReuse) {
    struct Shape { int width, height, element_size; };
    const Shape shapes[] = {{300, 200, 8}, {300, 200, 8}, {100, 50, 8}, {640, 480, 1}, {301, 200, 8}, {7, 3, 1}};
    for (int round = 0; round < 3; ++round) {
        std::vector<Plane> made;
        for (const Shape s : shapes) {
            Plane plane = alloc_plane(s.width, s.height, s.element_size);
            const std::size_t row_bytes = static_cast<std::size_t>(s.width) * s.element_size;
            auto* block = static_cast<unsigned char*>(plane[0]);
            for (int i = 0; i < s.height; ++i) ASSERT_EQ(plane[i], block + i * row_bytes) << "row " << i;
            const std::size_t bytes = row_bytes * s.height;
            for (std::size_t b = 0; b < bytes; ++b) ASSERT_EQ(block[b], 0) << "round " << round << ", byte " << b;
            std::memset(block, 0xA5, bytes);  // left dirty for the next plane that reuses it
            made.push_back(plane);
            if (made.size() % 2 == 0) {  // release some planes early, out of order
                free_plane(made[made.size() - 2]);
                made.erase(made.end() - 2);
            }
        }
        for (Plane plane : made) free_plane(plane);
    }
    release_kept_blocks();
}

// Planes that live at the same time never share bytes, whether they are large enough to be cut
// from one shared mapping or small, and a plane's contents outlive the release of its
// neighbours; blocks given back and made again keep that true across rounds.
TEST(Plane, PlanesAliveTogetherHoldTheirOwnContents) {
    struct Shape { int width, height, element_size; };
    const Shape shapes[] = {{256, 256, 8}, {256, 256, 1}, {129, 129, 8}, {1021, 1021, 8}, {256, 256, 8},
                            {700, 700, 1}, {20, 20, 8}, {1500, 800, 8}, {256, 256, 8}};
    for (int round = 0; round < 3; ++round) {
        std::vector<Plane> made;
        std::vector<std::size_t> sizes;
        for (const Shape s : shapes) {
            Plane plane = alloc_plane(s.width, s.height, s.element_size);
            const std::size_t bytes = static_cast<std::size_t>(s.width) * s.height * s.element_size;
            std::memset(plane[0], static_cast<int>(made.size() + 1), bytes);
            made.push_back(plane);
            sizes.push_back(bytes);
        }
        // Every other plane goes early; the others must still hold their own pattern.
        for (std::size_t k = round % 2; k < made.size(); k += 2) {
            free_plane(made[k]);
            made[k] = nullptr;
        }
        for (std::size_t k = 0; k < made.size(); ++k) {
            if (made[k] == nullptr) continue;
            const auto* block = static_cast<const unsigned char*>(made[k][0]);
            for (std::size_t b = 0; b < sizes[k]; ++b) {
                ASSERT_EQ(block[b], k + 1) << "round " << round << ", plane " << k << ", byte " << b;
            }
            free_plane(made[k]);
        }
        if (round == 1) release_kept_blocks();
    }
    release_kept_blocks();
}

TEST(RawImage, RowsAreReadInFileOrder) {
    TempDir dir;
    std::string bytes(256 * 256, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    write_file(dir.file("picture.raw"), bytes);
    Plane picture = read_image(dir.file("picture.raw").c_str(), 256, 256);
    for (int r = 0; r < 256; ++r) {
        ASSERT_EQ(std::memcmp(byte_row(picture, r), bytes.data() + r * 256, 256), 0) << "row " << r;
    }
    free_plane(picture);
}

TEST(RawImage, WriteThenReadGivesTheSameBytesAndReplacesTheFile) {
    TempDir dir;
    const std::string path = dir.file("out.raw");
    write_file(path, std::string(1000, 'x'));  // a longer file that must be cut
    const int width = 5, height = 3;
    Plane picture = alloc_plane(width, height, 1);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) byte_row(picture, r)[c] = static_cast<unsigned char>(r * 100 + c * 30 + 1);
    write_image(picture, width, height, path.c_str());
    const std::string written = read_file(path);
    ASSERT_EQ(written.size(), 15u);
    EXPECT_EQ(std::memcmp(written.data(), byte_row(picture, 0), 15), 0);
    Plane back = read_image(path.c_str(), width, height);
    EXPECT_EQ(std::memcmp(byte_row(back, 0), byte_row(picture, 0), 15), 0);
    free_plane(back);
    free_plane(picture);
}

// Names of the entries of a folder.
std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A 4 x 2 picture whose bytes are `first`, `first` + 1, ...
Plane small_picture(unsigned char first) {
    Plane picture = alloc_plane(4, 2, 1);
    for (int i = 0; i < 8; ++i) byte_row(picture, 0)[i] = static_cast<unsigned char>(first + i);
    return picture;
}

TEST(StagedImages, NamesKeepWhatTheyHeldUntilTheSetIsPublished) {
    TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b");
    write_file(a, "earlier");
    Plane first = small_picture(1), second = small_picture(100);
    stage_image(first, 4, 2, a.c_str());
    stage_image(second, 4, 2, b.c_str());
    EXPECT_EQ(read_file(a), "earlier");
    EXPECT_FALSE(file_exists(b));
    EXPECT_EQ(names_in(dir.path()).size(), 3u);  // a and the two staged files

    publish_staged_images();
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(read_file(a), std::string("\x01\x02\x03\x04\x05\x06\x07\x08"));
    EXPECT_EQ(read_file(b).size(), 8u);
    EXPECT_EQ(read_file(b)[0], 100);
    free_plane(first);
    free_plane(second);
}

TEST(StagedImages, APublishedFileHasTheModeOfAPlainCreate) {
    TempDir dir;
    const mode_t earlier = umask(022);
    Plane picture = small_picture(0);
    stage_image(picture, 4, 2, dir.file("p").c_str());
    publish_staged_images();
    umask(earlier);
    struct stat info {};
    ASSERT_EQ(stat(dir.file("p").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    free_plane(picture);
}

TEST(StagedImages, DiscardedFilesNeverAppear) {
    TempDir dir;
    Plane picture = small_picture(0);
    stage_image(picture, 4, 2, dir.file("p").c_str());
    discard_staged_images();
    publish_staged_images();
    EXPECT_TRUE(names_in(dir.path()).empty());
    free_plane(picture);
}

TEST(StagedImages, AFatalErrorAfterAStagedFileRemovesIt) {
    TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("missing/b");
    write_file(a, "earlier");
    Plane picture = small_picture(0);
    EXPECT_EXIT(
        {
            stage_image(picture, 4, 2, a.c_str());
            stage_image(picture, 4, 2, b.c_str());
        },
        testing::ExitedWithCode(255), "^Error: can't open " + b + "\\.\n$");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a"});
    EXPECT_EQ(read_file(a), "earlier");
    free_plane(picture);
}

}  // namespace
