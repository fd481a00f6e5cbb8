#include "zomi_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "byte_reader.h"

namespace {

// Longer than the 1024 characters a factor-map file name may have.
constexpr std::size_t long_prefix_length = 1100;

std::string expand(const std::string& argument) {
    if (argument == "@R") return zomi_run_names::reference;
    if (argument == "@C") return zomi_run_names::coded;
    if (argument == "@N") return zomi_run_names::missing;
    if (argument == "@D") return zomi_run_names::folder;
    if (argument == "@P") return zomi_run_names::prefix_in_folder;
    if (argument == "@L") return std::string(long_prefix_length, 'p');
    if (argument == "@M") return zomi_run_names::clash_prefix;
    if (argument == "@X") return zomi_run_names::clash_map;
    if (argument == "@H") return zomi_run_names::hard_link_prefix;
    if (argument == "@S") return zomi_run_names::symbolic_link_prefix;
    if (argument == "@F") return zomi_run_names::fifo_prefix;
    if (argument == "@Y") return zomi_run_names::folder_prefix;
    std::string confined = argument;
    for (char& c : confined) {
        if (c == '/' || c == '\n') c = '_';
    }
    return confined;
}

bool write_whole_file(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

ZomiRun decode_zomi_run(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    ZomiRun run;
    const std::uint8_t first = in.byte();
    const int count = first % 16;
    run.file_size_limit = (first / 16) * zomi_run_limit_step;
    for (int i = 0; i < count; ++i) {
        const std::size_t length = in.byte();
        std::string argument;
        for (std::size_t k = 0; k < length && !in.empty(); ++k) argument += static_cast<char>(in.byte());
        // A command-line argument ends at its first NUL.
        run.arguments.push_back(expand(argument.c_str()));
    }
    const std::size_t reference_length = in.byte() | static_cast<std::size_t>(in.byte()) << 8;
    for (std::size_t k = 0; k < reference_length && !in.empty(); ++k) run.reference += static_cast<char>(in.byte());
    while (!in.empty() && run.coded.size() < zomi_run_file_limit) run.coded += static_cast<char>(in.byte());
    return run;
}

bool lay_out_zomi_run(const ZomiRun& run, const std::string& folder) {
    namespace names = zomi_run_names;
    const auto in_folder = [&folder](const char* name) { return folder + "/" + name; };
    return mkdir(in_folder(names::folder).c_str(), 0755) == 0 &&
           write_whole_file(in_folder(names::reference), run.reference) &&
           write_whole_file(in_folder(names::coded), run.coded) &&
           write_whole_file(in_folder(names::clash_map), run.reference) &&
           link(in_folder(names::reference).c_str(), in_folder(names::hard_link_map).c_str()) == 0 &&
           write_whole_file(in_folder(names::link_target), "the target of a link at a map name") &&
           symlink(names::link_target, in_folder(names::symbolic_link_map).c_str()) == 0 &&
           mkfifo(in_folder(names::fifo_map).c_str(), 0644) == 0 &&
           mkdir(in_folder(names::folder_map).c_str(), 0755) == 0;
}
