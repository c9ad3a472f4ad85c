// The replay engine: runs a target's seeds, then every file under the folders or files given
// (missing ones are skipped), in name order. A fault aborts with the sanitizer's report.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputFiles(const fs::path& path)
{
    std::vector<fs::path> aFiles;
    if (fs::is_regular_file(path))
        aFiles.push_back(path);
    else if (fs::is_directory(path))
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file())
                aFiles.push_back(entry.path());
    std::sort(aFiles.begin(), aFiles.end());
    return aFiles;
}

void Run(const std::string& strInput)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(strInput.data()), strInput.size());
}

} // namespace

int main(int argc, char** argv)
{
    int nInputs = 0;
    for (const std::string& strSeed : MakeFuzzSeeds()) {
        Run(strSeed);
        ++nInputs;
    }
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& path : InputFiles(argv[i])) {
            std::ifstream in(path, std::ios::binary);
            Run(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
            ++nInputs;
        }
    }
    std::printf("%d inputs ran without a fault\n", nInputs);
    return 0;
}
