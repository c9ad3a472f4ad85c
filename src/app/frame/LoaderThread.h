#pragma once
// CAppLoaderThread: the loader, which starts after the main window is up everything that can
// wait (playback engines, start-up playback, hot keys, devices, plug-ins, downloads, the
// scheduler). Its body runs a fixed list of numbered actions with pauses between them;
// actions that touch the UI thread's objects are posted there (PostToUiThread) and awaited.
// The pauses wait on the program's clock and end early when the thread is told to stop; the
// wait for a UI action also ends when shutdown starts, so a UI action that opened a modal
// dialog cannot hold up the exit. The areas above start what the actions create through their
// hooks (the update check, the CD writers, automation, plug-ins). The edits of another
// platform's registry (conflicting software, shell sounds) are left out; the log says so.
//
// Entry points for start-up:
//   InstallLoaderThread()   lets the tools core make this loader (GetLoaderThread)
//   StartLoaderThread()     the tools core makes it: actions 8 and 15 run, the thread starts
//   StopLoaderThread()      tells the running loader to stop (the tools core deletes it)
//   SetLoaderCommandLine()  the command line that start-up is processing
//   AddLoaderActionHook()   later areas start what the actions create, each area its hook
// Thread: made, stopped and destroyed on the UI thread; the body on its own thread.

#include <atomic>
#include <functional>
#include <memory>

#include "app/core/Tools.h"
#include "core/WString.h"
#include "platform/base/HandleOwner.h"
#include "platform/base/WinTypes.h"
#include "system/threads/Thread.h"

// Called after the loader's own part of each action, on the thread the action runs on.
using LoaderActionHook = std::function<void(int nAction)>;
// "/StartRecord": opens the recorder with the artist and album of the command line.
using LoaderRecorderHook = std::function<void(const CWString& strArtist, const CWString& strAlbum)>;

inline constexpr UINT kLoaderSaveInterval = 120000;

class CAppLoaderThread : public CLoaderThread, public CThread {
public:
    CAppLoaderThread();
    ~CAppLoaderThread() override;

    // Runs actions 8 and 15 here and starts the thread; false when the thread did not start.
    bool Begin();
    void WaitUntilFinished() override;

    bool PerformAction(int nAction, DWORD nWaitMs);
    bool PerformActionOnUIThread(int nAction, DWORD nWaitMs);
    // Waits nMs on the clock; false when told to stop meanwhile.
    bool WaitUnlessStopped(DWORD nMs);
    UINT_PTR GetSaveTimerId() const { return m_nSaveTimerId.load(); }

protected:
    int Thread() override;
    // One action's work (the loader's own part, then the hook).
    virtual void RunAction(int nAction);
    // Told to stop, or shutdown has started.
    bool IsStopping() const;

private:
    void StartupPlayback();
    void StartRecordingFromCommandLine();

    std::atomic<UINT_PTR> m_nSaveTimerId{0};
    std::atomic<int> m_nUiActionGeneration{0};
    CHandlePtr m_hUiActionDone;
    // Cleared (on the UI thread) when the loader goes; UI tasks still queued check it first.
    std::shared_ptr<std::atomic<bool>> m_spAlive = std::make_shared<std::atomic<bool>>(true);
};

// While the thread runs, pumps the calling (UI) thread's messages and waits on the thread in
// steps of 20 ms; with bShow a "Please wait..." window appears after 250 ms. 1.
int WaitForThreadWithProgress(CThread& thread, bool bShow);

void InstallLoaderThread();
CLoaderThread* StartLoaderThread();
void StopLoaderThread();
void SetLoaderCommandLine(const CWString& strCommandLine);
void AddLoaderActionHook(LoaderActionHook fnHook);
void SetLoaderRecorderHook(LoaderRecorderHook fnHook);

// The recorder's values of a command line: "/src:3", "/art:\"A\"", "/alb:\"B\"".
struct SRecordCommandLine {
    bool bHasSource = false;
    int nSource = 0;
    CWString strArtist;
    CWString strAlbum;
};
SRecordCommandLine ParseRecordCommandLine(const CWString& strCommandLine);
