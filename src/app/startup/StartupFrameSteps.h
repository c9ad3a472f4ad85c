#pragma once
// What start-up and shutdown ask of the main frame, the splash screen and the loader thread.
// Those live in a folder ranked below this one, so they are reached through this seam: the
// program hands in an object that drives the real frame; without one, CHeadlessFrameSteps
// runs the program with a hidden message-only window as the frame, no splash and no loader.
//
// The frame's window procedure gives every message to IStartupFrameHost::OnFrameMessage
// first: the command records of the command bus, a second start's hand-over (WM_HVCOMMAND
// 22019) and the file commands (kPostStringMessage) are handled there.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"

// Start-up's side of the frame.
class IStartupFrameHost {
public:
    virtual ~IStartupFrameHost() = default;
    // True when the message was handled; nResult is then the frame's answer.
    virtual bool OnFrameMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) = 0;
};

class IStartupFrameSteps {
public:
    virtual ~IStartupFrameSteps() = default;

    // Start-up, in the order it calls them.
    // Starts loading, on threads of their own, what the frame's first view may draw with (the
    // browser engine, the text engine), so that making the frame finds it ready; FinishPreparingViews waits.
    virtual void StartPreparingViews() = 0;
    // Shows the splash screen with that picture.
    virtual void ShowSplash(const CWString& strImagePath) = 0;
    // Lets the splash close one second after it was shown.
    virtual void SetSplashCloseTime() = 0;
    // Creates the main frame's window for the UI mode; null when it fails.
    virtual HWND CreateMainFrame(int nUIMode, IStartupFrameHost& host) = 0;
    // Shows the frame once start-up has built it (not in a hidden or server start).
    virtual void ShowFrame() = 0;
    // Starts the loader thread (the background part of start-up).
    virtual void StartLoader() = 0;

    // Shutdown, in the order it calls them.
    // Waits for StartPreparingViews's threads (also when start-up ended early).
    virtual void FinishPreparingViews() = 0;
    // Deletes the frame's notification-area icon.
    virtual void DeleteFrameMembers() = 0;
    // Saves the frame's window placement.
    virtual void SaveWindowPosition() = 0;
    virtual void HideFrame() = 0;
    // Destroys the views, the skin mini player and the main UI window with its helper.
    virtual void DestroyMainUI() = 0;
    // Stops the loader thread; returns once it has ended.
    virtual void StopLoader() = 0;
    // Destroys the frame's window when it still exists and deletes the frame.
    virtual void DestroyFrame() = 0;
};

// The frame of a program without a main window: a hidden message-only window.
class CHeadlessFrameSteps : public IStartupFrameSteps {
public:
    CHeadlessFrameSteps() = default;
    ~CHeadlessFrameSteps() override;
    CHeadlessFrameSteps(const CHeadlessFrameSteps&) = delete;
    CHeadlessFrameSteps& operator=(const CHeadlessFrameSteps&) = delete;

    // No views: nothing to prepare.
    void StartPreparingViews() override {}
    void FinishPreparingViews() override {}
    void ShowSplash(const CWString&) override {}
    void SetSplashCloseTime() override {}
    HWND CreateMainFrame(int nUIMode, IStartupFrameHost& host) override;
    // A message-only window is never shown.
    void ShowFrame() override {}
    // The library was loaded by start-up itself: there is nothing left for a loader.
    void StartLoader() override {}
    void DeleteFrameMembers() override {}
    void SaveWindowPosition() override {}
    void HideFrame() override;
    void DestroyMainUI() override {}
    void StopLoader() override {}
    void DestroyFrame() override;

    HWND GetFrameWindow() const { return m_hFrame; }

private:
    HWND m_hFrame = nullptr;
};

// The window class of the headless frame: a name of its own, so that it never takes the real
// frame's registered class (and window procedure) in a process that has both.
inline constexpr char16_t kHeadlessFrameClass[] = u"ZNFrame Headless";
