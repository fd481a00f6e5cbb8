// The edge magnitude map on small pictures with known answers and against the eight masks.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factors/edge_map.h"
#include "plane_fixture.h"

namespace {

// Makes a 1-byte picture from its rows.
void set_rows(OwnedPlane& picture, const std::vector<std::vector<int>>& rows) {
    // The loops run over the plane's size, so `rows` needs at least that many rows and columns;
    // values outside 0 to 255 would be cut to a byte.
    for (int r = 0; r < picture.height(); ++r)
        for (int c = 0; c < picture.width(); ++c) picture.pixel(r, c) = static_cast<unsigned char>(rows[r][c]);
}

// Every element of the map, row by row.
std::vector<double> map_values(Plane map, int width, int height) {
    // The elements are widened to double so that a whole map can be compared with one EXPECT_EQ
    // against a vector of expected values.
    std::vector<double> values;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) values.push_back(uint16_row(map, r)[c]);
    return values;
}

// In a 3 x 3 picture only the centre has all eight neighbours, so the other eight elements must be
// 0. A bright row or column puts the weight 5 on three pixels of 255, and 3 * 5 * 255 = 3825.
TEST(EdgeMap, ThreeByThreeCases) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> rows;
        double centre;
    };
    const Case cases[] = {
        {"uniform", {{77, 77, 77}, {77, 77, 77}, {77, 77, 77}}, 0.0},
        {"bright centre only: the centre is not part of the operator", {{0, 0, 0}, {0, 255, 0}, {0, 0, 0}}, 0.0},
        {"bright top row", {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}}, 3825.0},
        {"bright left column", {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}}, 3825.0},
        {"one bright corner: 8 * 255 - 3 * 255", {{255, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1275.0},
    };
    for (const auto& c : cases) {
        OwnedPlane picture(3, 3, 1);
        set_rows(picture, c.rows);
        Plane map = edge_magnitude_map(picture.get(), 3, 3);
        std::vector<double> expected(9, 0.0);
        // Index 4 is row 1, column 1 in row-by-row order.
        expected[4] = c.centre;
        EXPECT_EQ(map_values(map, 3, 3), expected) << c.what;
        // The map belongs to the caller and is freed in every pass. EXPECT_EQ does not leave the
        // function on a failure, so this line is still reached.
        free_plane(map);
    }
}

TEST(EdgeMap, HalfDarkPicture) {
    const int width = 8, height = 5;
    OwnedPlane picture(width, height, 1);
    for (int r = 0; r < height; ++r)
        for (int c = width / 2; c < width; ++c) picture.pixel(r, c) = 255;
    Plane map = edge_magnitude_map(picture.get(), width, height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Columns 0 to 3 are dark and 4 to 7 bright. Column 3 has three bright neighbours, all
            // at its right: 15 * 255 = 3825. Column 4 has five, three under the weight 5 and two
            // under -3: (15 - 6) * 255 = 2295. Further away the neighbours are all equal and the
            // weights cancel to 0.
            double expected = 0.0;
            if (r > 0 && r < height - 1 && c == width / 2 - 1) expected = 3825.0;  // last dark column
            if (r > 0 && r < height - 1 && c == width / 2) expected = 2295.0;      // first bright column
            EXPECT_EQ(uint16_row(map, r)[c], expected) << r << "," << c;
        }
    }
    free_plane(map);
}

TEST(EdgeMap, PicturesWithoutInteriorAreAllZero) {
    struct Size { int width, height; };
    const Size sizes[] = {{1, 1}, {2, 2}, {2, 7}, {7, 2}, {1, 5}, {5, 1}};
    for (const auto& s : sizes) {
        OwnedPlane picture(s.width, s.height, 1);
        // Noise makes the zeros meaningful: a flat picture would give an empty map even if the
        // borders were computed.
        TestNoise noise(7);
        for (int r = 0; r < s.height; ++r)
            for (int c = 0; c < s.width; ++c) picture.pixel(r, c) = static_cast<unsigned char>(256 * noise.next());
        Plane map = edge_magnitude_map(picture.get(), s.width, s.height);
        EXPECT_EQ(map_values(map, s.width, s.height), std::vector<double>(s.width * s.height, 0.0))
            << s.width << " x " << s.height;
        free_plane(map);
    }
}

// The largest response of the eight Kirsch masks, written out as masks.
double kirsch_response(OwnedPlane& picture, int i, int j) {
    // From one mask to the next, the three weights of 5 move one place counterclockwise round the
    // centre. Each mask sums to 3 * 5 - 5 * 3 = 0, so even brightness gives no response.
    const int masks[8][3][3] = {
        {{5, 5, 5}, {-3, 0, -3}, {-3, -3, -3}},   {{5, 5, -3}, {5, 0, -3}, {-3, -3, -3}},
        {{5, -3, -3}, {5, 0, -3}, {5, -3, -3}},   {{-3, -3, -3}, {5, 0, -3}, {5, 5, -3}},
        {{-3, -3, -3}, {-3, 0, -3}, {5, 5, 5}},   {{-3, -3, -3}, {-3, 0, 5}, {-3, 5, 5}},
        {{-3, -3, 5}, {-3, 0, 5}, {-3, -3, 5}},   {{-3, 5, 5}, {-3, 0, 5}, {-3, -3, -3}},
    };
    // Starting at 0 hides nothing: every neighbour has the weight 5 in three masks and -3 in five,
    // so the eight responses add up to 0 and the largest cannot be negative.
    int best = 0;
    for (const auto& mask : masks) {
        int response = 0;
        // Reads one pixel beyond (i, j) on each side, so the caller must pass an interior
        // position.
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj) response += mask[di + 1][dj + 1] * picture.pixel(i + di, j + dj);
        best = std::max(best, response);
    }
    return best;
}

TEST(EdgeMap, EqualsTheLargestKirschMaskResponse) {
    // Unequal sides make a mix-up of rows and columns show.
    const int width = 13, height = 11;
    OwnedPlane picture(width, height, 1);
    TestNoise noise(2024);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) picture.pixel(r, c) = static_cast<unsigned char>(256 * noise.next());
    Plane map = edge_magnitude_map(picture.get(), width, height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const bool border = r == 0 || c == 0 || r == height - 1 || c == width - 1;
            // The conditional also keeps kirsch_response() from being called on the border, where
            // it would read outside the picture.
            EXPECT_EQ(uint16_row(map, r)[c], border ? 0.0 : kirsch_response(picture, r, c)) << r << "," << c;
        }
    }
    free_plane(map);
}

}  // namespace
