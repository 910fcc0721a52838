// Replays fuzz corpora without libFuzzer: every file named on the command line, and every
// file in a folder named there, goes once to LLVMFuzzerTestOneInput. A failed check or a
// sanitizer report ends the run; the last "replay" line names the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& path)
{
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(path))
    {
        for (const auto& entry: std::filesystem::directory_iterator(path))
        {
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    }
    else if (std::filesystem::is_regular_file(path))
    {
        inputs.push_back(path);
    }
    return inputs;
}

} // namespace

int main(int argc, char** argv)
{
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i)
    {
        for (const auto& input: inputsOf(argv[i]))
        {
            std::printf("replay %s\n", input.c_str());
            std::fflush(stdout);
            std::ifstream file(input, std::ios::binary);
            const std::string bytes{
                std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            // A buffer of exactly the input's size, as libFuzzer gives: reading past it is
            // caught by AddressSanitizer.
            const auto buffer = std::make_unique<uint8_t[]>(bytes.size());
            std::copy(bytes.begin(), bytes.end(), buffer.get());
            LLVMFuzzerTestOneInput(buffer.get(), bytes.size());
            ++replayed;
        }
    }
    if (replayed == 0)
    {
        std::fprintf(stderr, "no input to replay\n");
        return 1;
    }
    std::printf("%zu inputs replayed\n", replayed);
    return 0;
}
