// An installation of this build into a temporary prefix, and shell commands run against it.
#pragma once

#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

// A fresh prefix into which `cmake --install` has put this build (one component, or all).
class InstalledTree {
public:
    explicit InstalledTree(const std::string& component = {});
    const std::string& prefix() const { return dir_.path(); }
    std::string path(const std::string& relative) const { return dir_.file(relative); }
    const ProgramResult& install_result() const { return install_; }
    // Installs one more component into the same prefix.
    ProgramResult add_component(const std::string& component) const;
    // Every file and symbolic link under the prefix, relative to it, sorted, one per line.
    std::string listing() const;

private:
    TempDir dir_;
    ProgramResult install_;
};
