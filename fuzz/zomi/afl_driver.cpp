// AFL++ driver of the zomi program: reads one input (the file named by the only argument, or
// standard input), prepares the run's files in a folder of its own, moves there and runs the
// program's own main, unchanged, on the decoded command line. The program ends the process
// itself on every failure; an exit handler removes the folder either way.
//
// The driver runs as a constructor, before the program's main would run on the driver's own
// command line, and never returns from there; it starts AFL++'s fork server itself.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "zomi_input.h"

int main(int argc, char** argv);  // the program's main (zomi/main.cpp)

namespace {

std::string run_folder;

void remove_run_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(run_folder, ignored);
}

std::vector<char> read_input(int argc, char** argv) {
    if (argc > 1) {
        std::ifstream file(argv[1], std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(file), {});
    }
    return std::vector<char>(std::istreambuf_iterator<char>(std::cin.rdbuf()), {});
}

}  // namespace

__attribute__((constructor)) void run_program_on_fuzz_input(int argc, char** argv) {
#ifdef __AFL_HAVE_MANUAL_CONTROL
    // The fork server starts here, so that every run begins after the process is set up.
    __AFL_INIT();
#endif
    const std::vector<char> input = read_input(argc, argv);
    const ZomiRun run = decode_zomi_run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());

    const char* base = std::getenv("ZOMI_FUZZ_FOLDER");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zomi-run-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::_Exit(2);
    }
    run_folder = std::filesystem::absolute(pattern).string();
    std::atexit(remove_run_folder);
    if (!lay_out_zomi_run(run, run_folder) || chdir(run_folder.c_str()) != 0) {
        std::perror(run_folder.c_str());
        std::_Exit(2);
    }

    std::vector<std::string> arguments = run.arguments;
    arguments.insert(arguments.begin(), "zomi");
    std::vector<char*> argv_run;
    for (std::string& a : arguments) argv_run.push_back(a.data());
    argv_run.push_back(nullptr);
    std::exit(main(static_cast<int>(arguments.size()), argv_run.data()));
}
