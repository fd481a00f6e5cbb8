/*
 * Reads the files of a fuzz target from two folders into memory and turns their names into valid
 * gtest names. The folder kind goes in front of each file name, so equal names in the two folders
 * stay apart.
 */
#include "corpus_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

std::vector<CorpusFile> corpus_files(const std::string& target) {
    std::vector<CorpusFile> files;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(FUZZ_DIR) / kind / target;
        // A target may lack either folder; it then adds no inputs.
        if (!fs::is_directory(folder)) continue;
        std::vector<fs::path> paths;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') paths.push_back(entry.path());
        }
        // Directory order is unspecified; sorting keeps the test order stable.
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            std::ifstream in(path, std::ios::binary);
            files.push_back({std::string(kind) + "_" + path.filename().string(),
                             std::string(std::istreambuf_iterator<char>(in), {})});
        }
    }
    return files;
}

std::string corpus_test_name(const CorpusFile& file) {
    std::string name = file.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}
