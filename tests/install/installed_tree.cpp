/*
 * Runs cmake --install on the build folder into a temporary prefix and lists what arrived there as
 * sorted text that tests can compare whole.
 */
#include "installed_tree.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

std::string install_command(const std::string& prefix, const std::string& component) {
    std::string command = shell_quote(CMAKE_COMMAND) + " --install " + shell_quote(BUILD_DIR) + " --prefix " + shell_quote(prefix);
    if (!component.empty()) command += " --component " + shell_quote(component);
    return command;
}

}  // namespace

// A failed install doesn't throw; it is kept for install_result(), which callers check first.
// prefix() is usable here because dir_ is declared before install_.
InstalledTree::InstalledTree(const std::string& component) { install_ = run_shell(install_command(prefix(), component)); }

ProgramResult InstalledTree::add_component(const std::string& component) const {
    return run_shell(install_command(prefix(), component));
}

std::string InstalledTree::listing() const {
    namespace fs = std::filesystem;
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(prefix())) {
        // is_directory() follows links, so without the symlink test a link to a directory would be
        // left out.
        if (entry.is_symlink() || !entry.is_directory()) {
            // Relative by the names alone: a symbolic link is listed under its own name.
            entries.push_back(entry.path().lexically_relative(prefix()).string());
        }
    }
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const auto& e : entries) text += e + "\n";
    return text;
}
