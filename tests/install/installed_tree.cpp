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

InstalledTree::InstalledTree(const std::string& component) {
    std::string command = quote(CMAKE_COMMAND) + " --install " + quote(BUILD_DIR) + " --prefix " + quote(prefix());
    if (!component.empty()) command += " --component " + quote(component);
    install_ = shell(command);
}

std::string InstalledTree::listing() const {
    namespace fs = std::filesystem;
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(prefix())) {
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
