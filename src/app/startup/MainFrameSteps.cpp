#include "app/startup/MainFrameSteps.h"

#include "app/core/HVCore.h"
#include "app/core/LibraryHost.h"
#include "app/core/UICore.h"
#include "app/frame/FramePlacement.h"
#include "app/frame/FrameServices.h"
#include "app/frame/LoaderThread.h"
#include "app/frame/MainFrame.h"
#include "app/frame/SplashScreen.h"
#include "app/startup/Shutdown.h"
#include "platform/browser/WebPage.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"

namespace {

// The placement of the frame's current mode; the start-up's request for the standard view (0)
// is the standard window.
CWString CurrentPlacementName()
{
    CHVUICore* pUICore = GetUICore();
    const int nMode = pUICore ? pUICore->GetMode() : kUIModeUnset;
    return GetFramePlacementName(nMode == 0 ? -999 : nMode);
}

} // namespace

CMainFrameSteps::~CMainFrameSteps()
{
    SetFrameMessageFilter(nullptr);
    SetFrameShutdownHandler(nullptr);
    SetFrameShutdownSettingsHandler(nullptr);
}

void CMainFrameSteps::StartPreparingViews()
{
    if (!m_textEngine.joinable())
        m_textEngine = std::jthread([] { PrepareTextEngine(); });
}

void CMainFrameSteps::FinishPreparingViews()
{
    CWebPage::FinishPreparingEngine();
    if (m_textEngine.joinable())
        m_textEngine.join();
}

void CMainFrameSteps::ShowSplash(const CWString& strImagePath)
{
    // A question or message of the library load closes the splash at once, so that it does
    // not stand over the message box.
    SetLibraryLengthyOperationHandler([](bool bBegins) { ::SetSplashDeadline(bBegins); });
    (void)StartSplash(strImagePath);
}

void CMainFrameSteps::SetSplashCloseTime()
{
    ::SetSplashDeadline(false);
}

HWND CMainFrameSteps::CreateMainFrame(int nUIMode, IStartupFrameHost& host)
{
    // The engine is large and starts helpers of its own: only a page that needs it starts it.
    // It opens its own connection to the X server, which it may not do while the display's is
    // being opened: the toolkit holds the server while it waits on Xlib's lock.
    if (m_fnFirstViewIsWebPage && m_fnFirstViewIsWebPage())
        CWebPage::StartPreparingEngine();
    SetFrameMessageFilter([&host](HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) {
        return host.OnFrameMessage(hWnd, nMessage, wParam, lParam, nResult);
    });
    SetFrameShutdownHandler([](const CWString& strReason, bool bEndSession, int nPowerAction) {
        // The frame's "none" is 0.
        CHVShutdownHelper::Cleanup(strReason, bEndSession, nPowerAction == 0 ? kNoPowerAction : nPowerAction);
    });
    SetFrameShutdownSettingsHandler(&CHVShutdownHelper::RunShutdownSettings);
    return ::CreateMainFrame(nUIMode);
}

void CMainFrameSteps::ShowFrame()
{
    // Shown now, painted by the message loop: the command line's play request is handed to
    // the player first, so the first sound does not wait for the first paint.
    CMainFrame* pFrame = GetMainFrame();
    if (!pFrame)
        return;
    // The skin player stands in for the main window, which stays minimised behind it.
    const CHVUICore* pUICore = GetUICore();
    if (pUICore && pUICore->GetMode() == kUIModeSkinPlayer) {
        ShowWindow(pFrame->GetSafeHwnd(), SW_MINIMIZE);
        return;
    }
    pFrame->ShowFrame(SW_SHOW, CurrentPlacementName(), false);
}

void CMainFrameSteps::StartLoader()
{
    SetLoaderCommandLine(m_strCommandLine);
    InstallLoaderThread();
    (void)StartLoaderThread();
}

void CMainFrameSteps::DeleteFrameMembers()
{
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->DeleteTrayIcon();
}

void CMainFrameSteps::SaveWindowPosition()
{
    if (CHVUICore* pUICore = GetUICore())
        pUICore->SavePlacement();
}

void CMainFrameSteps::HideFrame()
{
    if (CMainFrame* pFrame = GetMainFrame())
        ShowWindow(pFrame->GetSafeHwnd(), SW_HIDE);
}

void CMainFrameSteps::DestroyMainUI()
{
    CMainFrame* pFrame = GetMainFrame();
    const HWND hMainUI = pFrame ? pFrame->GetMainUIWindow() : nullptr;
    if (hMainUI && IsWindow(hMainUI))
        DestroyWindow(hMainUI);
}

void CMainFrameSteps::StopLoader()
{
    StopLoaderThread();
}

void CMainFrameSteps::DestroyFrame()
{
    DestroyMainFrame();
}
