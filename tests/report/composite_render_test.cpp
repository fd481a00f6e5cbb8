// The composite picture's drawing: the values printed under each colour bar, read back from the
// pixels glyph by glyph with the built-in font, are the manual page's documented bar values; the
// fixed scales map values to levels as documented; a coding with more error draws brighter maps.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "report/bitmap_font.h"
#include "report/composite.h"

namespace {

constexpr int side = 64;

// The bar values of factors 1 to 5 as the manual page documents them.
std::vector<std::vector<std::string>> documented_bar_values() {
    std::ifstream file(MANUAL_PAGE);
    std::stringstream text;
    text << file.rdbuf();
    const std::string page = text.str();
    std::vector<std::vector<std::string>> values(5);
    const std::regex entry(R"(\.B factor (\d)\s[\s\S]*?bar values: ([0-9. ]+))");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), entry); it != std::sregex_iterator(); ++it) {
        std::istringstream words((*it)[2].str());
        std::string word;
        while (words >> word) values[static_cast<std::size_t>(std::stoi((*it)[1].str()) - 1)].push_back(word);
    }
    return values;
}

// True where the canvas pixel is the ink colour of the labels.
bool inked(const Canvas& canvas, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) + static_cast<std::size_t>(x)) * 3;
    return canvas.rgb[at] == 0x20 && canvas.rgb[at + 1] == 0x20 && canvas.rgb[at + 2] == 0x20;
}

// The character drawn in the glyph cell at (x, y), or '?' when no glyph of the font matches it.
char read_glyph(const Canvas& canvas, int x, int y, int scale) {
    GlyphRows drawn{};
    for (int r = 0; r < glyph_height; ++r)
        for (int c = 0; c < glyph_width; ++c)
            if (inked(canvas, x + c * scale, y + r * scale)) drawn[static_cast<std::size_t>(r)] |= static_cast<std::uint8_t>(1u << (glyph_width - 1 - c));
    for (const char candidate : std::string("0123456789.-+E ")) {
        GlyphRows rows{};
        if (glyph_of(candidate, rows) && rows == drawn) return candidate;
    }
    return '?';
}

struct Pair {
    std::vector<std::uint8_t> reference, coded;
    std::vector<double> maps[ZOMI_FACTOR_COUNT];
};

// A textured reference and a coded picture whose maps hold `level` times a pattern.
Pair make_pair(double level) {
    Pair pair;
    const std::size_t count = side * side;
    pair.reference.resize(count);
    pair.coded.resize(count);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) pair.maps[k].resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        pair.reference[i] = static_cast<std::uint8_t>((i * 37) % 251);
        pair.coded[i] = static_cast<std::uint8_t>(pair.reference[i] ^ 3);
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) pair.maps[k][i] = level * static_cast<double>((i * 13 + k) % 100) / 100.0;
    }
    return pair;
}

CompositeInput input_of(const Pair& pair, ScaleMode mode) {
    CompositeInput input;
    input.reference = pair.reference.data();
    input.coded = pair.coded.data();
    input.width = input.height = side;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) input.maps[k] = pair.maps[k].data();
    input.mode = mode;
    return input;
}

TEST(CompositeRender, BarValuesReadBackFromThePixelsAreTheDocumentedOnes) {
    const std::vector<std::vector<std::string>> documented = documented_bar_values();
    const Pair pair = make_pair(30.0);
    const CompositeInput input = input_of(pair, ScaleMode::fixed);
    const Canvas canvas = render_composite(input);
    const CompositeLayout layout = composite_layout(side, side);
    ASSERT_EQ(canvas.width, layout.width);
    ASSERT_EQ(canvas.height, layout.height);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        SCOPED_TRACE("factor " + std::to_string(k + 1));
        const std::vector<std::string>& labels = documented[static_cast<std::size_t>(k)];
        ASSERT_EQ(labels.size(), static_cast<std::size_t>(scale_tick_count));
        EXPECT_EQ(scale_labels(fixed_scale(k + 1)), labels);
        for (int i = 0; i < scale_tick_count; ++i) {
            const std::string& label = labels[static_cast<std::size_t>(i)];
            const LabelPlace place = colour_bar_label_place(layout.bar_x[k], layout.bar_y[k], layout.bar_width, layout.bar_height,
                                                            label, i, layout.text_scale);
            std::string read;
            for (std::size_t c = 0; c < label.size(); ++c)
                read += read_glyph(canvas, place.x + static_cast<int>(c) * glyph_advance * layout.text_scale, place.y, layout.text_scale);
            EXPECT_EQ(read, label);
            // Nothing more is printed right before or after the label (unless it is its neighbour's place).
            const int before = place.x - glyph_advance * layout.text_scale;
            if (i == 0 && before >= 0) {
                EXPECT_EQ(read_glyph(canvas, before, place.y, layout.text_scale), ' ');
            }
        }
    }
}

TEST(CompositeRender, FixedScalesMapValuesAsDocumented) {
    struct Case {
        int factor;
        double value;
        int level;
    };
    // Square-root scales: a quarter of the top value is half way along the bar.
    const Case cases[] = {{1, 0.0, 0}, {1, 100.0, 128}, {1, 400.0, 255}, {1, 1e9, 255}, {1, -5.0, 0},
                          {2, 500.0, 128}, {3, 400.0, 128}, {4, 25.0, 128}, {4, 50.0, 255}, {5, 20.0, 64}, {5, NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(scale_level(fixed_scale(c.factor), c.value), c.level) << c.factor << " " << c.value;
    // A uniform map stretched: every element at the dark end, no division by zero.
    EXPECT_EQ(scale_level(stretch_scale(3.0, 3.0), 3.0), 0);
    EXPECT_EQ(scale_level(stretch_scale(-2.0, 2.0), 0.0), 128);
}

double map_tile_brightness(const Canvas& canvas, const CompositeLayout& layout, int k) {
    double sum = 0.0;
    for (int y = 0; y < layout.tile_height; ++y)
        for (int x = 0; x < layout.tile_width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(layout.tile_y[k + 2] + y) * static_cast<std::size_t>(canvas.width) +
                                    static_cast<std::size_t>(layout.tile_x[k + 2] + x)) * 3;
            sum += 0.299 * canvas.rgb[at] + 0.587 * canvas.rgb[at + 1] + 0.114 * canvas.rgb[at + 2];
        }
    return sum / (layout.tile_width * layout.tile_height);
}

TEST(CompositeRender, OnFixedScalesMoreErrorIsBrighterAndStretchedScalesHideIt) {
    const Pair small = make_pair(5.0), large = make_pair(40.0);
    const CompositeLayout layout = composite_layout(side, side);
    const Canvas fixed_small = render_composite(input_of(small, ScaleMode::fixed));
    const Canvas fixed_large = render_composite(input_of(large, ScaleMode::fixed));
    const Canvas stretched_small = render_composite(input_of(small, ScaleMode::stretch));
    const Canvas stretched_large = render_composite(input_of(large, ScaleMode::stretch));
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        EXPECT_GT(map_tile_brightness(fixed_large, layout, k), map_tile_brightness(fixed_small, layout, k) + 10) << k;
        EXPECT_NEAR(map_tile_brightness(stretched_large, layout, k), map_tile_brightness(stretched_small, layout, k), 0.5) << k;
    }
}

TEST(CompositeRender, LayoutScalesSmallAndLargePicturesByWholeFactors) {
    struct Case {
        int width, height, tile_width, tile_height, text_scale;
    };
    const Case cases[] = {{64, 64, 256, 256, 1}, {48, 30, 240, 150, 1}, {256, 256, 256, 256, 1},
                          {640, 480, 640, 480, 2}, {1920, 1080, 640, 360, 2}, {1, 1, 200, 200, 1}};
    for (const Case& c : cases) {
        const CompositeLayout layout = composite_layout(c.width, c.height);
        EXPECT_EQ(layout.tile_width, c.tile_width) << c.width;
        EXPECT_EQ(layout.tile_height, c.tile_height) << c.width;
        EXPECT_EQ(layout.text_scale, c.text_scale) << c.width;
    }
}

}  // namespace
