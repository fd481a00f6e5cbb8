#include "installed_tree.h"

#include <algorithm>
#include <filesystem>
#include <vector>

std::string quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

ProgramResult shell(const std::string& command, const std::string& working_dir) {
    RunOptions options;
    options.working_dir = working_dir;
    return run_program("/bin/sh", {"-e", "-c", command}, options);
}

namespace {

std::string install_command(const std::string& prefix, const std::string& component) {
    std::string command = quote(CMAKE_COMMAND) + " --install " + quote(BUILD_DIR) + " --prefix " + quote(prefix);
    if (!component.empty()) command += " --component " + quote(component);
    return command;
}

}  // namespace

InstalledTree::InstalledTree(const std::string& component) { install_ = shell(install_command(prefix(), component)); }

ProgramResult InstalledTree::add_component(const std::string& component) const {
    return shell(install_command(prefix(), component));
}

std::string InstalledTree::listing() const {
    namespace fs = std::filesystem;
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(prefix())) {
        if (entry.is_symlink() || !entry.is_directory()) {
            entries.push_back(fs::relative(entry.path(), prefix()).string());
        }
    }
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const auto& e : entries) text += e + "\n";
    return text;
}
