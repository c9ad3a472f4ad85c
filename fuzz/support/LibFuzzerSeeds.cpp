// With libFuzzer: when HALVORA_FUZZ_SEED_DIR names a folder that is missing or empty, the
// target's seeds are written there before fuzzing starts (scripts/fuzz passes its corpus).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int* /*pArgc*/, char*** /*pArgv*/)
{
    const char* pszFolder = std::getenv("HALVORA_FUZZ_SEED_DIR");
    if (!pszFolder || !*pszFolder)
        return 0;
    const std::filesystem::path pathFolder(pszFolder);
    std::error_code error;
    std::filesystem::create_directories(pathFolder, error);
    if (!std::filesystem::is_empty(pathFolder, error))
        return 0;
    int nSeed = 0;
    for (const std::string& strSeed : MakeFuzzSeeds()) {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "seed-%03d", nSeed++);
        std::ofstream(pathFolder / szName, std::ios::binary).write(strSeed.data(), std::streamsize(strSeed.size()));
    }
    return 0;
}
