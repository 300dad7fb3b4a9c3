// Replays inputs through every fuzz target, without libFuzzer: the sanitizer build of
// the test suite runs every seed and every input that once crashed a target this way.
//
//   fuzz_replay PATH...   each PATH a file or a folder (searched recursively)
//
// A fault shows as a sanitizer report (the process ends) or as an exception that
// escaped a target (reported, exit code 1).

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Collect(const fs::path& path, std::vector<fs::path>& files) {
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    } else if (fs::is_regular_file(path)) {
        files.push_back(path);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    // Paths are made absolute first: the targets change the current folder.
    for (int i = 1; i < argc; ++i) Collect(fs::absolute(argv[i]), files);
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "fuzz_replay: no input files\n");
        return 2;
    }
    int failures = 0;
    for (const fs::path& file : files) {
        const std::vector<uint8_t> bytes = ReadBytes(file);
        const uint8_t* data = bytes.empty() ? nullptr : bytes.data();
        for (const FuzzTarget& target : AllFuzzTargets()) {
            try {
                target.Entry(data, bytes.size());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "FAIL %s on %s: %s\n", target.Name, file.c_str(), e.what());
                ++failures;
            }
        }
    }
    std::printf("fuzz_replay: %zu inputs x %zu targets, %d failures\n", files.size(), AllFuzzTargets().size(),
                failures);
    return failures ? 1 : 0;
}
