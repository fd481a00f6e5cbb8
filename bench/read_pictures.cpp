// Reads the two pictures exactly as zomi does and stops: the floor of a whole zomi run.
#include "program/raw_image.h"
#include "program/settings.h"

namespace {
Plane reference_picture = nullptr;
Plane coded_picture = nullptr;
}  // namespace

int main(int argc, char** argv) {
    const Operands operands = read_command_line(argc, argv);
    reference_picture = read_image(operands.reference_path, picture_width, picture_height);
    coded_picture = read_image(operands.coded_path, picture_width, picture_height);
}
