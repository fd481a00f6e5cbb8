// zomi: objective quality score of a coded 8-bit grey picture against its reference.
#include <array>

#include "factors/compute_factors.h"
#include "planes/raw_image.h"
#include "score.h"
#include "settings.h"

namespace {

// The pictures live until the process ends.
Plane reference_picture = nullptr;
Plane coded_picture = nullptr;

}  // namespace

int main(int argc, char** argv) {
    const Operands operands = read_command_line(argc, argv);
    reference_picture = read_image(operands.reference_path, picture_width, picture_height);
    coded_picture = read_image(operands.coded_path, picture_width, picture_height);
    const std::array<double, 5> factors = compute_factors(reference_picture, coded_picture);
    print_score(assemble_score(factors.data()));
}
