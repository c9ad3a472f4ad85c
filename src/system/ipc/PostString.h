#pragma once
// CPostString: receives texts that other processes of the same user send on a named channel,
// and hands each to a window of the owner as a posted kPostStringMessage.
// The owner holds the channel's lock file (a CNamedMutex of the channel's name) and listens
// on the channel's socket in the runtime folder (see PostStringSocket.h). The kernel frees the
// lock when its holder dies, so a socket file whose lock is free was left by a dead owner
// and is replaced. Connections of another user are refused.
// Each text posts kPostStringMessage with wParam a serial number of the receiver and lParam
// the sender's process id; the window takes the text with ReceiveAll. A sender learns that
// its text was taken once it has been posted.
// Thread: Create, Destroy and ReceiveAll on the window's thread; the receiver listens on a
// thread of its own; Send and IsReceiverRunning from any thread of any process.

#include <memory>

#include "core/Result.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"

inline constexpr UINT kPostStringMessage = WM_APP + 2000;

class CPostString {
public:
    enum class ESendResult { Taken, Refused, NoReceiver };

    CPostString();
    ~CPostString();
    CPostString(const CPostString&) = delete;
    CPostString& operator=(const CPostString&) = delete;

    // Owns the channel and starts listening. Fails with EADDRINUSE while another receiver
    // (of any process) owns it, and with an error when the socket cannot be made; a file that
    // is not a socket in the socket's place is left alone and fails the call.
    [[nodiscard]] CResult<void> Create(const CWString& strName, HWND hWnd);
    // Stops listening and removes the socket file; texts not yet taken are dropped.
    void Destroy();
    bool IsCreated() const;

    // The text posted with this message and these parameters, taken out of the receiver;
    // empty when there is none (another message, or taken before).
    CWString ReceiveAll(UINT nMessage, WPARAM wParam, LPARAM lParam);

    // Sends one text to the channel's receiver and waits (a few seconds at most) for its answer.
    // Refused: the receiver did not take it (empty, too large, or its window is gone).
    static ESendResult Send(const CWString& strName, const CWString& strText);
    // True when a receiver of this user listens on the channel.
    static bool IsReceiverRunning(const CWString& strName);

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};
