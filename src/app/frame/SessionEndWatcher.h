#pragma once
// CSessionEndWatcher: turns the end of the desktop session into the frame's messages. logind's
// PrepareForShutdown on the system bus becomes WM_QUERYENDSESSION followed by WM_ENDSESSION
// (TRUE); its PrepareForSleep becomes WM_POWERBROADCAST with PBT_APMSUSPEND. Without a system
// bus nothing is watched. SIGTERM has one watcher, start-up's, which ends the session through
// EndSessionThroughFrame too.
// Thread: made and destroyed on the UI thread; its own thread posts to the UI thread.

#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

// How long the end of the session waits for open menus and dialogs to close first: the end
// tears down windows whose handlers run beneath them.
inline constexpr unsigned kSessionEndPatienceMs = 2000;

// On the UI thread: the frame's end of the session, as a session manager asks it. No-op
// without a live frame window.
void EndSessionThroughFrame(HWND hFrame, const CWString& strWhy);

class CSessionEndWatcher {
public:
    explicit CSessionEndWatcher(HWND hFrame);
    ~CSessionEndWatcher();
    CSessionEndWatcher(const CSessionEndWatcher&) = delete;
    CSessionEndWatcher& operator=(const CSessionEndWatcher&) = delete;

    // Whether the system bus was reached (logind's signals are watched).
    bool IsWatchingLogind() const;

private:
    class CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};
