// Exit statuses of the programs under test, as a parent process sees them.
#pragma once

// A run that ended with exit(-1), as zomi ends every failed run.
inline constexpr int failed_status = 255;
