/*
 * Gives the process its own temporary home and turns scratch names into paths and files inside it.
 * PrepareProcess sets the shared path that the other functions read, so it has to run first.
 */
#include "support/FuzzTarget.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "system/tools/ToolsModule.h"

namespace fuzz {

namespace {

std::filesystem::path& Home()
{
    static std::filesystem::path s_pathHome;
    return s_pathHome;
}

void RemoveHome()
{
    std::error_code error;
    std::filesystem::remove_all(Home(), error);
}

} // namespace

void PrepareProcess(ETools eTools)
{
    static bool s_bPrepared = false;
    // The first call decides: a later one asking for the tools module loads nothing.
    if (s_bPrepared)
        return;
    s_bPrepared = true;
    std::string strTemplate = (std::filesystem::temp_directory_path() / "halvora-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string then holds the real path.
    if (!mkdtemp(strTemplate.data()))
        std::abort();
    Home() = strTemplate;
    setenv("HALVORA_HOME", strTemplate.c_str(), 1);
    // Registered after Home() has built its static path, so at exit it runs before that path is
    // destroyed.
    std::atexit(RemoveHome);
    if (eTools == ETools::With && !CToolsModule::Load())
        std::abort();
}

std::string ScratchPath(const std::string& strName)
{
    return (Home() / strName).string();
}

std::string WriteScratchFile(const std::string& strName, const uint8_t* pData, size_t nSize)
{
    const std::string strPath = ScratchPath(strName);
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
    return strPath;
}

} // namespace fuzz
