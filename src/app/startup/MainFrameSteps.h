#pragma once
// The program's frame for start-up and shutdown: the main frame window, the splash screen
// and the loader thread of app/frame, behind the start-up's frame seam.
// Thread: the UI thread.

#include <functional>
#include <thread>
#include <utility>

#include "app/startup/StartupFrameSteps.h"

class CMainFrameSteps final : public IStartupFrameSteps {
public:
    // The command line start-up processes: the loader's start-up playback reads it.
    explicit CMainFrameSteps(CWString strCommandLine) : m_strCommandLine(std::move(strCommandLine)) {}
    ~CMainFrameSteps() override;
    CMainFrameSteps(const CMainFrameSteps&) = delete;
    CMainFrameSteps& operator=(const CMainFrameSteps&) = delete;

    // What the first view needs: the text engine with the default font. The browser engine, when
    // the first view shows a web page (the start page, PrepareWebEngineWhen says so), starts
    // loading once the display is open, as the frame is made.
    void StartPreparingViews() override;
    void FinishPreparingViews() override;
    void ShowSplash(const CWString& strImagePath) override;
    void SetSplashCloseTime() override;
    // Also routes the frame's messages to the host first and its close to the shutdown.
    HWND CreateMainFrame(int nUIMode, IStartupFrameHost& host) override;
    void ShowFrame() override;
    void StartLoader() override;
    void DeleteFrameMembers() override;
    // The UI core stores the frame's placement under the current mode's name.
    void SaveWindowPosition() override;
    void HideFrame() override;
    // The main UI window (the frame's child) goes now, with the views of the view tabs, while
    // the library they show is still loaded.
    void DestroyMainUI() override;
    void StopLoader() override;
    void DestroyFrame() override;
    // Whether the first view shows a web page, asked when the views are prepared; unset: none does.
    void PrepareWebEngineWhen(std::function<bool()> fnFirstViewIsWebPage)
    {
        m_fnFirstViewIsWebPage = std::move(fnFirstViewIsWebPage);
    }

private:
    CWString m_strCommandLine;
    std::function<bool()> m_fnFirstViewIsWebPage;
    std::jthread m_textEngine;
};
