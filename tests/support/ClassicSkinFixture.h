#pragma once
// Classic player skins for the tests, drawn by the program's own skin tool (MakeClassicSkin);
// the target that includes this defines HALVORA_CLASSIC_SKIN_TOOL.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// Writes the skin's bitmaps and text files into the folder (made when missing); lower-case file
// names when asked. False when the tool failed.
inline bool MakeClassicSkin(const std::filesystem::path& folder, bool bLowerCase = false)
{
    std::filesystem::create_directories(folder);
    const pid_t nChild = fork();
    if (nChild == 0) {
        const std::string strFolder = folder.string();
        execl(HALVORA_CLASSIC_SKIN_TOOL, HALVORA_CLASSIC_SKIN_TOOL, strFolder.c_str(),
              bLowerCase ? "--lower-case" : nullptr, nullptr);
        _exit(127);
    }
    int nStatus = 0;
    return nChild > 0 && waitpid(nChild, &nStatus, 0) == nChild && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}
