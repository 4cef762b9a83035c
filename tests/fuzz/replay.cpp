// replay: runs a fuzz target over files, without libFuzzer. Linked with a
// fuzz_<name>.cpp in the ordinary builds, it replays the target's seed
// corpus (regression inputs included) under the compiler and sanitizers of
// that build. Arguments are files or folders (every regular file in a
// folder, in name order). A broken contract aborts; an empty corpus fails.
// usage: replay_<name> path...

#include "fuzz.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
std::vector<std::uint8_t> read(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f),
                                     std::istreambuf_iterator<char>());
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            std::vector<std::filesystem::path> here;
            for (const auto& e : std::filesystem::directory_iterator(p)) {
                if (e.is_regular_file()) here.push_back(e.path());
            }
            std::sort(here.begin(), here.end());
            files.insert(files.end(), here.begin(), here.end());
        } else {
            files.push_back(p);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: no input files\n");
        return 1;
    }
    for (const auto& p : files) {
        const std::vector<std::uint8_t> bytes = read(p);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
