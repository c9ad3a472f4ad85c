#pragma once
// CSessionEndWatcher: turns the end of the desktop session into the frame's messages. SIGTERM
// (sent by the session manager or `kill`) and logind's PrepareForShutdown on the system bus
// become WM_QUERYENDSESSION followed by WM_ENDSESSION (TRUE); logind's PrepareForSleep becomes
// WM_POWERBROADCAST with PBT_APMSUSPEND. Without a system bus only SIGTERM is watched.
// One watcher at a time holds the SIGTERM handler; the previous handler comes back when it goes.
// Thread: made and destroyed on the UI thread; its own thread posts to the UI thread.

#include <memory>

#include "platform/base/WinTypes.h"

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
