/*
 * Carries a text from Send in one process to a window in another. The listener thread accepts a
 * connection, Serve checks the peer and reads the frame, and TakeText stores the text and posts
 * its key to the window. ReceiveAll then takes the text out by that key on the window's thread.
 * The map of waiting texts is shared by both threads under a mutex; the stop event is how Destroy
 * ends the listener before anything is freed.
 */
#include "system/ipc/PostString.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "core/FileDescriptor.h"
#include "platform/window/Message.h"
#include "system/ipc/PostStringSocket.h"
#include "system/threads/NamedMutex.h"

namespace {

// Both message parameters form the key, so a message with the right serial number but another
// sender finds nothing. The comparison gives std::map its order.
struct SPendingKey {
    WPARAM wParam;
    LPARAM lParam;
    auto operator<=>(const SPendingKey&) const = default;
};

// A socket file in the place: removed (its owner is dead, as the lock was free); anything
// else there is not ours to delete.
CResult<void> RemoveStaleSocket(const std::string& strPath)
{
    struct stat info {};
    // A missing file is the normal case after a clean Destroy and counts as success.
    if (lstat(strPath.c_str(), &info) != 0)
        return errno == ENOENT ? CResult<void>() : CResult<void>(MakeError(errno, "cannot inspect " + strPath));
    if (!S_ISSOCK(info.st_mode))
        return MakeError(EEXIST, "a file that is not a socket is in the way: " + strPath);
    if (unlink(strPath.c_str()) != 0 && errno != ENOENT)
        return MakeError(errno, "cannot remove the stale socket " + strPath);
    return {};
}

} // namespace

struct CPostString::CImpl {
    // Declared first and therefore destroyed last: the channel stays ours until the listener's
    // descriptors are closed.
    CNamedMutex m_lock;
    CFileDescriptor m_listener;
    CFileDescriptor m_stopEvent;
    std::string m_strPath;
    HWND m_hWnd = nullptr;
    std::thread m_thread;

    // Guards the map and the serial number; the members above are set before the thread starts.
    std::mutex m_mutex;
    std::map<SPendingKey, CWString> m_mapPending;
    WPARAM m_nNextSerial = 1;

    void Listen();
    void Serve(int nSocket);
    unsigned char TakeText(CWString strText, LPARAM nSenderId);
};

void CPostString::CImpl::Listen()
{
    for (;;) {
        pollfd aPoll[2] = {{m_listener.Get(), POLLIN, 0}, {m_stopEvent.Get(), POLLIN, 0}};
        const int nReady = ::poll(aPoll, 2, -1);
        if (nReady < 0 && errno == EINTR)
            continue;
        // The stop event is tested before the listener, so waiting connections do not delay the
        // end. Nobody reads the event, so it stays signalled: a read in Serve that it interrupts
        // returns here and the next poll sees it too.
        if (nReady < 0 || (aPoll[1].revents & POLLIN))
            return;
        CFileDescriptor connection(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        // Connections are served one after another, each closed at the end of its turn; a failed
        // accept is skipped.
        if (connection.IsValid())
            Serve(connection.Get());
    }
}

void CPostString::CImpl::Serve(int nSocket)
{
    auto peer = GetPeerIdentity(nSocket);
    // The connection closes without a reply, which a sender waiting in Send sees as Refused.
    if (!peer || peer.Value().nUserId != geteuid())
        return;
    unsigned char aHeader[4];
    // A bare connect (IsReceiverRunning) ends here without a frame.
    if (!ReadExactFromSocket(nSocket, aHeader, sizeof(aHeader), m_stopEvent.Get(), kPostStringPeerTimeoutMs))
        return;
    const uint32_t nLength = DecodePostStringLength(aHeader);
    unsigned char nReply = kPostStringRefused;
    // The length is checked before memory is set aside for it. Zero or too large a length is
    // answered with a refusal, without reading the payload.
    if (nLength > 0 && nLength <= kMaxPostStringBytes) {
        std::string strPayload(nLength, '\0');
        if (!ReadExactFromSocket(nSocket, strPayload.data(), nLength, m_stopEvent.Get(), kPostStringPeerTimeoutMs))
            return;
        auto text = DecodePostStringPayload(strPayload);
        if (text)
            nReply = TakeText(std::move(text).Value(), peer.Value().nProcessId);
    }
    (void)WriteAllToSocket(nSocket, &nReply, 1);
}

unsigned char CPostString::CImpl::TakeText(CWString strText, LPARAM nSenderId)
{
    SPendingKey key{};
    {
        std::lock_guard guard(m_mutex);
        key = {m_nNextSerial++, nSenderId};
        // Stored before posting, because the window's thread may handle the message and call
        // ReceiveAll at once.
        m_mapPending.emplace(key, std::move(strText));
    }
    // No lock held while posting.
    if (PostMessageW(m_hWnd, kPostStringMessage, key.wParam, key.lParam))
        return kPostStringTaken;
    // No message will come for this key, so the text would otherwise stay in the map until
    // Destroy.
    std::lock_guard guard(m_mutex);
    m_mapPending.erase(key);
    return kPostStringRefused;
}

CPostString::CPostString() = default;

CPostString::~CPostString()
{
    Destroy();
}

CResult<void> CPostString::Create(const CWString& strName, HWND hWnd)
{
    assert(hWnd && "a receiver needs a window to post to");
    // Gives up an earlier channel first, so its lock is free if the same name is asked for again.
    // If a later step fails, the object is left not created.
    Destroy();
    auto spImpl = std::make_unique<CImpl>();
    spImpl->m_hWnd = hWnd;
    spImpl->m_strPath = GetPostStringSocketPath(strName).ToUtf8();
    if (spImpl->m_strPath.empty())
        return MakeError(ENOENT, "there is no runtime folder");
    // The lock must come before the socket file is touched: only its holder may conclude that a
    // socket found there is stale.
    if (!spImpl->m_lock.Acquire(strName, 0, nullptr))
        return MakeError(EADDRINUSE, "another receiver owns the channel");
    if (auto removed = RemoveStaleSocket(spImpl->m_strPath); !removed)
        return removed.Error();
    auto listener = ListenPostStringSocket(spImpl->m_strPath);
    if (!listener)
        return listener.Error();
    spImpl->m_listener = std::move(listener).Value();
    spImpl->m_stopEvent.Reset(eventfd(0, EFD_CLOEXEC));
    if (!spImpl->m_stopEvent.IsValid()) {
        // Saved before unlink can change errno. The socket file exists by now and must go, as
        // Destroy will not run for this object.
        const int nError = errno;
        unlink(spImpl->m_strPath.c_str());
        return MakeError(nError, "cannot make the stop event");
    }
    // The thread keeps the plain pointer; moving the unique_ptr afterwards does not move the
    // object it points to.
    spImpl->m_thread = std::thread([pImpl = spImpl.get()] { pImpl->Listen(); });
    m_spImpl = std::move(spImpl);
    return {};
}

void CPostString::Destroy()
{
    if (!m_spImpl)
        return;
    // An eventfd takes writes of exactly eight bytes. The join that follows must finish before the
    // reset, since the thread uses the object's members.
    const uint64_t nOne = 1;
    (void)!write(m_spImpl->m_stopEvent.Get(), &nOne, sizeof(nOne));
    m_spImpl->m_thread.join();
    // Removed while the lock is still held, so a new owner's socket is never touched.
    unlink(m_spImpl->m_strPath.c_str());
    m_spImpl.reset();
}

bool CPostString::IsCreated() const
{
    return m_spImpl != nullptr;
}

CWString CPostString::ReceiveAll(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (!m_spImpl || nMessage != kPostStringMessage)
        return {};
    std::lock_guard guard(m_spImpl->m_mutex);
    auto it = m_spImpl->m_mapPending.find({wParam, lParam});
    if (it == m_spImpl->m_mapPending.end())
        return {};
    // Moved out before the entry is erased; a second call with the same parameters finds nothing.
    CWString strText = std::move(it->second);
    m_spImpl->m_mapPending.erase(it);
    return strText;
}

CPostString::ESendResult CPostString::Send(const CWString& strName, const CWString& strText)
{
    auto frame = EncodePostStringFrame(strText);
    if (!frame)
        return ESendResult::Refused;
    auto connection = ConnectPostStringSocket(strName);
    if (!connection)
        return ESendResult::NoReceiver;
    const int nSocket = connection.Value().Get();
    // Starts as refused, so just an explicit taken byte counts as success. A broken connection or
    // a time-out also ends as Refused, and NoReceiver means that no connection was made.
    unsigned char nReply = kPostStringRefused;
    if (!WriteAllToSocket(nSocket, frame.Value().data(), frame.Value().size()) ||
        !ReadExactFromSocket(nSocket, &nReply, 1, -1, kPostStringPeerTimeoutMs))
        return ESendResult::Refused;
    return nReply == kPostStringTaken ? ESendResult::Taken : ESendResult::Refused;
}

bool CPostString::IsReceiverRunning(const CWString& strName)
{
    // The test connection closes at once without sending anything, and Serve ends quietly on it.
    return ConnectPostStringSocket(strName).IsOk();
}
