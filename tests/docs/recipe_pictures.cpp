/*
 * Builds a folder of test pictures with the netpbm and JPEG command-line tools, then works out the
 * expected grey picture in C++ from the decoded JPEG. The constructor runs one shell line in the
 * temporary folder, parses the decoded.ppm it leaves, passes that to grey_by_formula() and keeps
 * both results for the accessors. The factor maps come last, from a run of the program at
 * ZOMI_PATH. A command that reports failure throws, so the constructor stops there.
 */
#include "recipe_pictures.h"

#include <filesystem>
#include <stdexcept>

namespace recipe_pictures {

namespace {

const std::string sample_dir = SAMPLE_DIR;
constexpr int extra_columns = photo_width - side;
constexpr int channels = 3;

// The grey formula in integers: weights in thousandths, rounded to nearest with halves up.
constexpr int red_weight = 299;
constexpr int green_weight = 587;
constexpr int blue_weight = 114;
constexpr int weight_sum = 1000;

}  // namespace

std::string grey_by_formula(const ColourPicture& photo) {
    std::string grey(picture_bytes, '\0');
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            // Rows of the source are photo.width pixels apart, not side: in a 320-pixel-wide
            // photo, row 1 starts at byte 320 * 3 = 960.
            const std::size_t at = (static_cast<std::size_t>(row) * photo.width + column) * channels;
            const int red = static_cast<unsigned char>(photo.rgb[at]);
            const int green = static_cast<unsigned char>(photo.rgb[at + 1]);
            const int blue = static_cast<unsigned char>(photo.rgb[at + 2]);
            // Half of weight_sum, added before the truncating division, rounds halves up. The
            // weights add up to 1000, so white gives (255000 + 500) / 1000 = 255 and the result
            // fits a byte.
            const int sum = red_weight * red + green_weight * green + blue_weight * blue + weight_sum / 2;
            grey[static_cast<std::size_t>(row) * side + column] = static_cast<char>(sum / weight_sum);
        }
    }
    return grey;
}

ProgramResult run_or_throw(const std::string& command, const std::string& dir) {
    const ProgramResult r = run_shell(command, dir);
    if (r.status != 0) throw std::runtime_error("making a test picture failed: " + command + "\n" + r.err);
    return r;
}

RecipeFolder::RecipeFolder(bool with_grey_picture) {
    const std::string reference = shell_quote(sample_dir + "/astronaut.raw");
    const std::string coded = shell_quote(sample_dir + "/astronaut-q30.raw");
    const std::string other = shell_quote(sample_dir + "/camera.raw");
    // Red is the astronaut, green the camera picture and blue the mirrored red. The square's 64
    // leftmost columns are joined on again at its right, which makes the photo 256 + 64 = 320
    // wide.
    run_or_throw("rawtopgm 256 256 " + reference + " > red.pgm && rawtopgm 256 256 " + other +
                     " > green.pgm && pamflip -lr red.pgm > blue.pgm && rgb3toppm red.pgm green.pgm blue.pgm > square.ppm"
                     " && pamcut -left 0 -width " + std::to_string(extra_columns) + " square.ppm > strip.ppm"
                     " && pnmcat -lr square.ppm strip.ppm | cjpeg -quality 85 > photo.jpg"
                     " && djpeg -pnm photo.jpg > decoded.ppm && pnmtopng < decoded.ppm > photo.png"
                     " && rm red.pgm green.pgm blue.pgm square.ppm strip.ppm",
                 path());
    decoded_ = parse_colour_netpbm(read_file(file("decoded.ppm")));
    std::filesystem::remove(file("decoded.ppm"));
    expected_grey_ = grey_by_formula(decoded_);
    if (with_grey_picture) write_file(file("photo.raw"), expected_grey_);
    run_or_throw(shell_quote(ZOMI_PATH) + " -f maps " + reference + " " + coded + " > /dev/null", path());
}

}  // namespace recipe_pictures
