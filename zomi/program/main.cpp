// zomi: objective quality score of a coded 8-bit grey picture against its reference.
#include <array>
#include <csignal>
#include <new>

#include "messages.h"
#include "planes/plane.h"
#include "program/factor_map_names.h"
#include "program/raw_image.h"
#include "program/run_factors.h"
#include "program/score_line.h"
#include "program/settings.h"

// The pictures live until the process ends. They have external linkage so that the stores to
// them are kept and the pictures stay reachable (file-local pointers that are never read again
// are optimised away, and the leak checker then reports the pictures).
Plane reference_picture = nullptr;
Plane coded_picture = nullptr;

int main(int argc, char** argv) {
    // A file-size limit then fails the write that meets it, which reports the file, instead of
    // ending the process silently.
    std::signal(SIGXFSZ, SIG_IGN);
    const Operands operands = read_command_line(argc, argv);
    try {
        reference_picture = read_image(operands.reference_path, picture_width, picture_height);
        coded_picture = read_image(operands.coded_path, picture_width, picture_height);
    } catch (const std::bad_alloc&) {
        fatal(msg::no_memory);
    }
    check_factor_map_names(operands.reference_path, operands.coded_path);
    const std::array<double, 5> factors = compute_factors(reference_picture, coded_picture);
    print_score(assemble_score(factors.data()));
}
