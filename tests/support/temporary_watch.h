// Waiting, from a test, for the first temporary output file (".zomi-PID-...") to appear in a folder.
#pragma once

#include <functional>
#include <string>

// Watches `folder` for up to `limit_ms` milliseconds and calls `seen` with the name of the first
// entry there whose name begins ".zomi-", one already there when the watch starts or the first
// created after; returns without calling it when none appears.
void on_first_temporary(const std::string& folder, int limit_ms, const std::function<void(const char* name)>& seen);
