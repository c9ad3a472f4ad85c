#include "platform/base/SoundServer.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/FileDescriptor.h"

namespace {

// A server listens there: a socket file alone may be left over from one that is gone.
bool SoundServerAnswers(const std::string& strPath)
{
    sockaddr_un address{};
    if (strPath.empty() || strPath.size() >= sizeof(address.sun_path))
        return false;
    CFileDescriptor socketFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socketFd.IsValid())
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, strPath.c_str(), strPath.size() + 1);
    return ::connect(socketFd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

} // namespace

bool IsSoundServerRunning()
{
    if (const char* pszServer = std::getenv("PULSE_SERVER"); pszServer && *pszServer) {
        // A local socket is tried; a server over the network is taken at its word.
        const std::string strServer = pszServer;
        if (strServer.rfind("unix:", 0) == 0)
            return SoundServerAnswers(strServer.substr(5));
        return strServer[0] != '/' || SoundServerAnswers(strServer);
    }
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (!pszRuntime || !*pszRuntime)
        return false;
    const std::string strRuntime = pszRuntime;
    return SoundServerAnswers(strRuntime + "/pulse/native") || SoundServerAnswers(strRuntime + "/pipewire-0");
}
