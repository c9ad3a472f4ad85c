/*
 * Holds the socket side of the string channel: addresses, connecting, listening, peer checks, and
 * the frame of a four-byte length followed by UTF-8 text. Both ends derive the socket path from
 * the channel name through GetPostStringSocketPath, so they meet at the same file. A sender
 * encodes a frame and writes it whole; the receiver reads the header, decodes the length, then
 * reads and decodes that many bytes. The functions share no state, and descriptors close
 * themselves on every early return.
 */
#include "system/ipc/PostStringSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/LittleEndian.h"
#include "system/folders/Folders.h"
#include "system/threads/NamedMutex.h"

namespace {

constexpr std::u16string_view kLockSuffix = u".lock";
constexpr std::u16string_view kSocketSuffix = u".socket";

// A socket's address. A path past sun_path's 108 bytes (a home folder deep down) is reached
// through its folder, opened for that: /proc/self/fd/<folder>/<name> names the same socket
// for as long as the folder stays open.
struct SSocketAddress {
    sockaddr_un address{};
    CFileDescriptor folder;
};

CResult<SSocketAddress> MakeAddress(const std::string& strPath)
{
    SSocketAddress result;
    result.address.sun_family = AF_UNIX;
    std::string strUsed = strPath;
    const size_t nSlash = strPath.rfind('/');
    // The terminating null needs a byte too, so 107 characters is the longest direct path. With
    // the folder open as descriptor 7, a longer path ending in "/abc.socket" becomes
    // "/proc/self/fd/7/abc.socket".
    if (strPath.size() >= sizeof(result.address.sun_path) && nSlash != std::string::npos && nSlash > 0) {
        result.folder.Reset(::open(strPath.substr(0, nSlash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!result.folder.IsValid())
            return MakeError(errno, "the socket's folder cannot be opened: " + strPath);
        strUsed = "/proc/self/fd/" + std::to_string(result.folder.Get()) + strPath.substr(nSlash);
    }
    // Still needed after the shortening, since the file name alone may be too long. An empty path,
    // from a missing runtime folder, also ends here.
    if (strUsed.empty() || strUsed.size() >= sizeof(result.address.sun_path))
        return MakeError(ENAMETOOLONG, "the socket path is empty or too long: " + strPath);
    std::memcpy(result.address.sun_path, strUsed.c_str(), strUsed.size() + 1);
    return result;
}

CError ErrnoError(const char* pszWhat)
{
    // Read first, because building the message may change errno.
    const int nCode = errno;
    return MakeError(nCode, std::string(pszWhat) + ": " + std::strerror(nCode));
}

CResult<CFileDescriptor> NewSocket()
{
    CFileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsValid())
        return ErrnoError("socket");
    return socket;
}

void SetPeerTimeouts(int nSocket)
{
    timeval timeout{};
    // Split into whole seconds and microseconds: 2500 ms would be 2 s and 500000 us.
    timeout.tv_sec = kPostStringPeerTimeoutMs / 1000;
    timeout.tv_usec = (kPostStringPeerTimeoutMs % 1000) * 1000;
    // For a Unix socket the send time-out also bounds connect while the listener's queue is full.
    setsockopt(nSocket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    setsockopt(nSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
}

} // namespace

CWString GetPostStringSocketPath(const CWString& strName)
{
    const CWString strFolder = GetRuntimeFolder();
    if (strFolder.IsEmpty())
        return {};
    // Named after the channel's lock file, so lock and socket pair up: "abc.lock" gives
    // "abc.socket". Cutting a fixed length relies on the lock file's name ending in ".lock".
    const CWString strLockFile = GetNamedMutexFileName(strName);
    return strFolder + strLockFile.Left(strLockFile.GetLength() - static_cast<int>(kLockSuffix.size())) +
           CWString(kSocketSuffix);
}

CResult<CFileDescriptor> ConnectPostStringSocket(const CWString& strName)
{
    auto address = MakeAddress(GetPostStringSocketPath(strName).ToUtf8());
    if (!address)
        return address.Error();
    auto socket = NewSocket();
    if (!socket)
        return socket.Error();
    const int nSocket = socket.Value().Get();
    // Must precede connect, which the send time-out bounds as well.
    SetPeerTimeouts(nSocket);
    int nResult;
    do
        nResult = ::connect(nSocket, reinterpret_cast<const sockaddr*>(&address.Value().address), sizeof(sockaddr_un));
    while (nResult != 0 && errno == EINTR);
    if (nResult != 0)
        return ErrnoError("connect");
    // Checked before the caller gets the socket, so no text reaches a listener of another user.
    if (!IsPeerSameUser(nSocket))
        return MakeError(EPERM, "the channel's owner is another user");
    return std::move(socket).Value();
}

CResult<CFileDescriptor> ListenPostStringSocket(const std::string& strPath)
{
    auto address = MakeAddress(strPath);
    if (!address)
        return address.Error();
    auto socket = NewSocket();
    if (!socket)
        return socket.Error();
    const int nSocket = socket.Value().Get();
    // The runtime folder is the user's alone; the mode keeps the socket so if it is not.
    const mode_t nOldMask = umask(0177);
    const int nBound = ::bind(nSocket, reinterpret_cast<const sockaddr*>(&address.Value().address),
                              sizeof(sockaddr_un));
    umask(nOldMask);
    if (nBound != 0)
        return ErrnoError("bind");
    if (::listen(nSocket, SOMAXCONN) != 0) {
        // bind has already made the file, so it is removed again; the error is built first because
        // unlink may overwrite errno.
        CError error = ErrnoError("listen");
        ::unlink(strPath.c_str());
        return error;
    }
    return std::move(socket).Value();
}

CResult<SPeerIdentity> GetPeerIdentity(int nSocket)
{
    ucred credentials{};
    socklen_t nSize = sizeof(credentials);
    // The kernel records these values itself when the connection is made, so they do not depend on
    // anything the peer sends.
    if (getsockopt(nSocket, SOL_SOCKET, SO_PEERCRED, &credentials, &nSize) != 0)
        return ErrnoError("SO_PEERCRED");
    if (nSize != sizeof(credentials))
        return MakeError(EPROTO, "SO_PEERCRED gave no credentials");
    return SPeerIdentity{credentials.uid, credentials.pid};
}

bool IsPeerSameUser(int nSocket)
{
    auto peer = GetPeerIdentity(nSocket);
    // A failed query counts as another user.
    return peer && peer.Value().nUserId == geteuid();
}

// Reads exactly nBytes or fails; after a failure the buffer may be partly filled. A negative
// nStopFd means that there is no stop event to watch.
bool ReadExactFromSocket(int nSocket, void* pData, size_t nBytes, int nStopFd, int nTimeoutMs)
{
    auto* pNext = static_cast<unsigned char*>(pData);
    while (nBytes > 0) {
        pollfd aPoll[2] = {{nSocket, POLLIN, 0}, {nStopFd, POLLIN, 0}};
        // The time-out starts anew for each wait, so it limits the silence between pieces, not the
        // whole read.
        const int nReady = ::poll(aPoll, nStopFd >= 0 ? 2 : 1, nTimeoutMs);
        if (nReady < 0 && errno == EINTR)
            continue;
        // Zero from poll is the time-out. A stop request wins even when data is ready.
        if (nReady <= 0 || (nStopFd >= 0 && (aPoll[1].revents & POLLIN)))
            return false;
        const ssize_t nRead = ::recv(nSocket, pNext, nBytes, 0);
        if (nRead < 0 && errno == EINTR)
            continue;
        // Zero from recv means that the peer closed before sending everything.
        if (nRead <= 0)
            return false;
        pNext += nRead;
        nBytes -= static_cast<size_t>(nRead);
    }
    return true;
}

bool WriteAllToSocket(int nSocket, const void* pData, size_t nBytes)
{
    const auto* pNext = static_cast<const unsigned char*>(pData);
    while (nBytes > 0) {
        // A stream socket may take only part of the data, hence the loop. MSG_NOSIGNAL turns
        // writing to a closed peer into an error; without it SIGPIPE would by default end the
        // process.
        const ssize_t nWritten = ::send(nSocket, pNext, nBytes, MSG_NOSIGNAL);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        pNext += nWritten;
        nBytes -= static_cast<size_t>(nWritten);
    }
    return true;
}

CResult<std::string> EncodePostStringFrame(const CWString& strText)
{
    const std::string strUtf8 = strText.ToUtf8();
    if (strUtf8.empty())
        return MakeError(EINVAL, "an empty text is not sent");
    // The limit counts UTF-8 bytes, not characters, as the receiver's check of the length does.
    if (strUtf8.size() > kMaxPostStringBytes)
        return MakeError(EMSGSIZE, "the text is larger than a frame may be");
    // "Hi" becomes the bytes 02 00 00 00 48 69.
    return EncodePostStringLength(static_cast<uint32_t>(strUtf8.size())) + strUtf8;
}

std::string EncodePostStringLength(uint32_t nLength)
{
    char achHeader[4];
    WriteLE(achHeader, nLength);
    return std::string(achHeader, sizeof(achHeader));
}

uint32_t DecodePostStringLength(const unsigned char* pHeader)
{
    // The low byte comes first: 2C 01 00 00 is 300. The value is whatever the peer sent, so the
    // caller must check its range.
    return ReadLE<uint32_t>(pHeader);
}

CResult<CWString> DecodePostStringPayload(const std::string& strPayload)
{
    CWString strText = CWString::FromUtf8(strPayload);
    // Decoding replaces every bad or overlong sequence, so only exact UTF-8 comes back unchanged.
    if (strText.ToUtf8() != strPayload)
        return MakeError(EILSEQ, "the text is not valid UTF-8");
    return strText;
}
