#include "platform/base/SoundServer.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

bool SoundServerIsSocket(const std::string& strPath)
{
    struct stat info {};
    return stat(strPath.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

bool IsSoundServerRunning()
{
    if (const char* pszServer = std::getenv("PULSE_SERVER"); pszServer && *pszServer)
        return true;
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (!pszRuntime || !*pszRuntime)
        return false;
    const std::string strRuntime = pszRuntime;
    return SoundServerIsSocket(strRuntime + "/pulse/native") || SoundServerIsSocket(strRuntime + "/pipewire-0");
}
