// One fuzz case of the loader, decoded from arbitrary bytes: hostile host answers (preference
// values of every class and size, roots and normalised paths of any length, failing host
// functions, failing allocations, loads that report success without a library), then a run of
// loader objects made, copied, assigned, destroyed and used (lookups, status codes of any value,
// version records with texts of any length). Checks what must hold whatever the host answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Runs the case; returns an empty text when every check held, otherwise what went wrong.
std::string run_vrel_case(const std::uint8_t* data, std::size_t size);
