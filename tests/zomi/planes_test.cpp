// Planes and raw picture files, in process.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planes/plane.h"
#include "planes/raw_image.h"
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

}  // namespace
