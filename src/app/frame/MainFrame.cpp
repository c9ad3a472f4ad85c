/*
 * Owns the program's main window and turns its messages into commands, service calls and shutdown.
 * A message passes a general filter, then the skin, then the frame's own handling, and falls
 * through to the platform's default. The main UI is a child window, made while the frame itself is
 * being created and hidden under a counted lock while sizes change. Closing, session end and
 * destruction all lead to the same shutdown call, with flags that keep half-made or deliberately
 * destroyed frames out of it. Use is bound to the thread that the frame's thread checker expects.
 */
#include "app/frame/MainFrame.h"

#include "app/application/RegisteredMessages.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "app/frame/DeviceWatcher.h"
#include "app/frame/FrameServices.h"
#include "app/frame/SessionEndWatcher.h"
#include "app/frame/TitleText.h"
#include "platform/afx/Wnd.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/ProductInfo.h"

namespace {

// Governs two things: whether minimizing hides the window and whether there is a tray icon to
// bring it back.
constexpr int kMainFrameMinimizeToTraySetting = 3;
constexpr UINT kMainFramePbtSuspend = 4;
constexpr WPARAM kMainFrameDbtDevNodesChanged = 7;
constexpr WPARAM kMainFrameDbtArrival = 0x8000;
constexpr WPARAM kMainFrameDbtRemoveComplete = 0x8004;
constexpr DWORD kMainFrameDbtVolume = 2;

// Filled only after Create has succeeded, so GetMainFrame gives null to code that runs while the
// frame is being created.
std::unique_ptr<CMainFrame> g_spMainFrame;
// Read once, when the frame makes its device watcher; a later change has no effect on a running
// frame.
DWORD g_nMainFrameDevicePollMs = 2000;

LRESULT CALLBACK MainFrameWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    auto* pFrame = reinterpret_cast<CMainFrame*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (nMessage == WM_NCCREATE) {
        const auto* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        pFrame = static_cast<CMainFrame*>(pCreate->lpCreateParams);
        // Ties the window to its object at the first message that carries the pointer.
        // AttachWindow runs here because WM_CREATE arrives before CreateWindowExW returns, and
        // OnCreate already needs the handle.
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pFrame));
        if (pFrame)
            pFrame->AttachWindow(hWnd);
    }
    // Messages can arrive before WM_NCCREATE, when no object is known yet.
    if (!pFrame)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    return pFrame->WindowProc(nMessage, wParam, lParam);
}

bool RegisterMainFrameClass()
{
    WNDCLASSW wc{};
    // A class registered earlier counts as success, since registering the same name again would
    // fail.
    if (GetClassInfoW(nullptr, kMainFrameClassName, &wc))
        return true;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MainFrameWndProc;
    // A missing icon file only leaves the class without an icon.
    if (const CWString strIcon = FindDataFile(u"Application.ico"); !strIcon.IsEmpty())
        wc.hIcon = static_cast<HICON>(LoadImageW(nullptr, strIcon.GetString(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    // The platform takes a system colour plus one in place of a brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kMainFrameClassName;
    return RegisterClassW(&wc) != 0;
}

bool MainFrameClassBeginsWithAfx(HWND hWnd)
{
    if (!hWnd)
        return false;
    WCHAR szClass[8] = {};
    // Eight characters are enough: a longer name is cut, and only the first four are compared.
    // Fewer than four cannot match.
    if (GetClassNameW(hWnd, szClass, 8) < 4)
        return false;
    const char16_t* pszAfx = u"afx:";
    for (int i = 0; i < 4; ++i) {
        char16_t c = szClass[i];
        // Folds ASCII capitals, so "Afx:", as the MFC library begins its generated class names,
        // matches "afx:".
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != pszAfx[i])
            return false;
    }
    return true;
}

int MainFrameNormalizedMode()
{
    CHVUICore* pUICore = GetUICore();
    return pUICore ? NormalizeUIMode(pUICore->GetMode()) : kUIModeUnset;
}

// The mode as the UI core holds it, for tests against special values such as -998 and -994;
// MainFrameNormalizedMode serves the tests against the ordinary modes.
int MainFrameRawMode()
{
    CHVUICore* pUICore = GetUICore();
    return pUICore ? pUICore->GetMode() : kUIModeUnset;
}

// The zone count and the current zone's name (empty for the first zone's default name).
int MainFrameZoneCount(CWString& strZoneName)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    // Without a player core it counts as one zone, and the name stays as the caller passed it.
    if (!pPlayer)
        return 1;
    if (CPlayerZone* pZone = pPlayer->GetZone(pPlayer->GetCurrentZone()))
        strZoneName = pZone->GetZoneName(true);
    return pPlayer->GetZoneCount();
}

VXPlaybackEngine* MainFrameCurrentEngine()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    return pZone ? pZone->GetPlaybackEngine(false) : nullptr;
}

} // namespace

CMainFrame::CMainFrame() = default;

// Runs Destroy a second time after DestroyMainFrame; that is harmless, because the first run left
// only null members.
CMainFrame::~CMainFrame()
{
    Destroy();
}

bool CMainFrame::Create(int nUIMode)
{
    m_threadChecker.Check();
    // A second call keeps the existing window and ignores the mode.
    if (m_hWnd)
        return true;
    if (!RegisterMainFrameClass())
        return false;
    // The ids and the skin must be there before the window, since WindowProc already uses them for
    // messages sent during creation.
    m_nTaskbarCreated = RegisteredMessage(ERegisteredMessage::TaskbarCreated);
    m_nGetAutomation = RegisteredMessage(ERegisteredMessage::GetAutomation);
    m_nQueryCancelAutoPlay = RegisteredMessage(ERegisteredMessage::QueryCancelAutoPlay);
    m_spSkin = MakeMainFrameSkin();
    CProductInfo* pProduct = GetProductInfo(0);
    const CWString strTitle = pProduct ? CWString(pProduct->GetProductName()) : CWString(u"Halvora");
    // WM_CREATE, and with it OnCreate, runs inside this call. The window has no size yet.
    const HWND hWnd = CreateWindowExW(WS_EX_APPWINDOW, kMainFrameClassName, strTitle.GetString(), kMainFrameStyle, 0, 0,
                                      0, 0, nullptr, nullptr, nullptr, this);
    if (!hWnd) {
        m_spSkin.reset();
        return false;
    }
    // Reached when the message filter or the skin answered WM_CREATE, so that OnCreate made no
    // main UI. m_bCreated is still false, so destroying the window here starts no shutdown.
    if (!m_hMainUI) {
        DestroyWindow(hWnd);
        m_hWnd = nullptr;
        m_spSkin.reset();
        return false;
    }
    ShowWindow(hWnd, SW_HIDE);
    // From here on a WM_DESTROY that did not come from Destroy means that the program ends.
    m_bCreated = true;
    m_spSkin->OnFrameCreated(hWnd);
    // The first mode is applied once the frame exists: it restores the frame's placement.
    if (CHVUICore* pUICore = GetUICore(); pUICore && nUIMode != kUIModeUnset)
        pUICore->SetMode(nUIMode, nullptr, 0, 1, -1);
    // The watchers come last, when the window they are given is complete, and Destroy drops them
    // before the window.
    m_spSessionWatcher = std::make_unique<CSessionEndWatcher>(m_hWnd);
    m_spDeviceWatcher = std::make_unique<CDeviceWatcher>(m_hWnd, g_nMainFrameDevicePollMs);
    return true;
}

void CMainFrame::ShowFrame(int nShowCmd, const CWString& strPlacement, bool bUpdate, int cx, int cy)
{
    m_threadChecker.Check();
    if (m_hWnd && m_spSkin)
        m_spSkin->ShowFrame(m_hWnd, nShowCmd, strPlacement, bUpdate, cx, cy);
}

LRESULT CMainFrame::OnCreate()
{
    UpdateTitle();
    // The main UI shows its first view while it is made, and that view is filled and laid out
    // by the notifications it sends then: the command bus must already reach the router.
    SetCommandFrameWindow(m_hWnd);
    m_hMainUI = GetMainFrameServices().CreateMainUIWindow(m_hWnd);
    // -1 makes CreateWindowExW destroy the window and return null, and so Create fails.
    return m_hMainUI ? 0 : -1;
}

// The first taker wins: a message answered by the filter or the skin never reaches the switch.
// Cases that break go on to the registered messages and then to the default handling.
LRESULT CMainFrame::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT nResult = 0; RunFrameMessageFilter(m_hWnd, nMessage, wParam, lParam, nResult))
        return nResult;
    if (LRESULT nResult = 0; m_spSkin && m_spSkin->OnFrameMessage(m_hWnd, nMessage, wParam, lParam, nResult))
        return nResult;
    switch (nMessage) {
    case WM_CREATE:
        return OnCreate();
    case WM_CLOSE:
        Close(true);
        return 0;
    case WM_COMMAND:
        // Other command ids are left to the default handling.
        if (LOWORD(wParam) != ID_APP_EXIT)
            break;
        Close(true);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam));
        return 0;
    case WM_QUERYENDSESSION:
        return OnQueryEndSession();
    case WM_ENDSESSION:
        OnEndSession(wParam != 0);
        return 0;
    case WM_POWERBROADCAST:
        return OnPowerBroadcast(wParam, lParam);
    case WM_DEVICECHANGE:
        return OnDeviceChange(wParam, lParam);
    case WM_DISPLAYCHANGE:
    case WM_SYSCOLORCHANGE:
        // The default handling follows, as this case breaks instead of returning.
        GetMainFrameServices().RefreshZoneColors();
        break;
    case WM_HOTKEY:
        return OnHotKey(static_cast<int>(wParam));
    case WM_APPCOMMAND:
        return GetMainFrameServices().MapAppCommand(lParam);
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam, lParam);
    case WM_HVCOMMAND:
        return OnHVCommand(static_cast<int>(wParam), static_cast<intptr_t>(lParam));
    case WM_HVCOMMAND_RECORD:
        return RunHVCommandRecord(wParam, lParam);
    default:
        break;
    }
    // Registered ids are known only at run time, so they cannot be case labels. The test against 0
    // keeps WM_NULL from matching an id that is 0.
    if (nMessage != 0 && nMessage == m_nGetAutomation)
        return GetMainFrameServices().GetAutomationInterface();
    if (nMessage != 0 && nMessage == m_nTaskbarCreated) {
        // The shell broadcasts this message when its taskbar is made anew, which loses the icons,
        // so the icon is added again.
        UpdateTrayIcon();
        return 0;
    }
    if (nMessage != 0 && nMessage == m_nQueryCancelAutoPlay)
        return 0; // the desktop has no AutoPlay to cancel
    return DefWindowProcW(m_hWnd, nMessage, wParam, lParam);
}

// True when the shutdown was run, false when the program goes on, either hidden or because the
// tools were not stopped.
bool CMainFrame::Close(bool bUser)
{
    m_threadChecker.Check();
    IMainFrameServices& services = GetMainFrameServices();
    // Automation clients or server mode still need the program, so a close by the user only hides
    // it.
    if (bUser && (services.GetAutomationObjectCount() > 0 || services.IsServerModeOn())) {
        // Set before UpdateTrayIcon is called, because that asks for the mode and makes no icon in
        // the hidden one.
        if (CHVUICore* pUICore = GetUICore())
            pUICore->SetMode(kUIModeHidden);
        if (m_hWnd)
            ShowWindow(m_hWnd, SW_HIDE);
        UpdateTrayIcon();
        RunFrameShutdownSettings();
        SendHVCommandArgs(HVC_MAIN_WINDOW_HIDDEN);
        return false;
    }
    // A refusal cancels the close before anything has been shut down.
    if (!services.StopToolsForExit(true))
        return false;
    RunFrameShutdown(u"CMainFrame - Close(...)", false, 0);
    return true;
}

void CMainFrame::OnDestroy()
{
    CLogScope scope(eLogGeneral, u"CMainFrame::OnDestroy");
    // A window that failed to be made, or one the shutdown itself destroys, starts no shutdown.
    if (m_bCreated && !m_bDestroying)
        RunFrameShutdown(u"CMainFrame - WM_DESTROY", false, 0);
    // Lets go of the command bus only if it still points at this window.
    if (GetCommandFrameWindow() == m_hWnd)
        SetCommandFrameWindow(nullptr);
}

LRESULT CMainFrame::OnQueryEndSession()
{
    CLogScope scope(eLogGeneral, u"CMainFrame::OnQueryEndSession");
    // The session ends whatever a box would be answered, and a signal's sender waits for no
    // one to answer it: the tools stop unasked.
    if (GetMainFrameServices().StopToolsForExit(false))
        RunFrameShutdown(u"CMainFrame - OnQueryEndSession(...)", false, 0);
    // The answer is yes even when the tools did not stop; OnEndSession then runs the shutdown.
    return 1;
}

void CMainFrame::OnEndSession(bool bEnding)
{
    CLogScope scope(eLogGeneral, u"CMainFrame::OnEndSession");
    // False means that the end of the session was called off, and the program keeps running.
    if (bEnding)
        RunFrameShutdown(u"CMainFrame - OnEndSession(...)", true, 0);
}

LRESULT CMainFrame::OnPowerBroadcast(WPARAM nEvent, LPARAM lParam)
{
    CLogScope scope(eLogGeneral, u"CMainFrame::OnPowerBroadcast");
    if (nEvent != kMainFramePbtSuspend) {
        scope.Log(u"Event: %d", static_cast<int>(nEvent));
        return DefWindowProcW(m_hWnd, WM_POWERBROADCAST, nEvent, lParam);
    }
    scope.Log(u"System entering standby");
    IMainFrameServices& services = GetMainFrameServices();
    const int64_t nDelay = services.GetMsUntilNextRecording();
    // Only a recording still ahead needs the machine awake; zero or less sets no timer.
    if (nDelay > 0) {
        // There are 3600000 ms in an hour, so 5400000 is logged as 1.5.
        scope.Log(u"Wake from sleep hours: %.1f", static_cast<double>(nDelay) / 3600000.0);
        const int nResult = services.SetWakeTimer(nDelay);
        scope.Log(u"Set wake from standby timer (result: %d)", nResult);
    }
    return 1;
}

LRESULT CMainFrame::OnDeviceChange(WPARAM nEvent, LPARAM lParam)
{
    // This event carries no volume data, so it is handled before lParam is looked at.
    if (nEvent == kMainFrameDbtDevNodesChanged) {
        GetMainFrameServices().EnumerateHandheldDevices();
        return 1;
    }
    if ((nEvent != kMainFrameDbtArrival && nEvent != kMainFrameDbtRemoveComplete) || lParam == 0)
        return 1;
    const auto* pHeader = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam);
    // The type lies in the header that all device records share, so it may be read before the kind
    // is known. The unit mask and flags exist only in a volume's record.
    if (pHeader->dbcv_devicetype != kMainFrameDbtVolume)
        return 1;
    // The platform's record is valid only during this message while the command runs later, so the
    // values travel in a copy on the heap.
    auto spRecord = std::make_unique<SDrivesChangedRecord>();
    spRecord->nSize = pHeader->dbcv_size;
    spRecord->nDeviceType = pHeader->dbcv_devicetype;
    spRecord->nReserved = pHeader->dbcv_reserved;
    spRecord->nUnitMask = pHeader->dbcv_unitmask;
    spRecord->nFlags = pHeader->dbcv_flags;
    spRecord->nEvent = static_cast<DWORD>(nEvent);
    // Ownership passes on only when the post succeeded; otherwise the smart pointer frees the
    // record here.
    if (PostHVCommandArgs(kFrameDrivesChangedCommand, reinterpret_cast<intptr_t>(spRecord.get())))
        static_cast<void>(spRecord.release()); // the command's handler frees it
    return 1;
}

// Two ranges share the ids: 42 runs hot key 42, 1005 runs global shortcut 5, and ids outside 0 to
// 1999 do nothing.
LRESULT CMainFrame::OnHotKey(int nId)
{
    IMainFrameServices& services = GetMainFrameServices();
    if (nId >= 0 && nId <= 999)
        services.RunHotKey(nId);
    else if (nId >= 1000 && nId <= 1999)
        services.RunGlobalShortcut(nId - 1000);
    return 0;
}

LRESULT CMainFrame::OnHVCommand(int nCode, intptr_t nParam)
{
    CHVRouter* pRouter = GetRouter();
    if (!pRouter)
        return 0;
    return pRouter->ExecuteCommand(nCode, nParam, -1, nullptr, 0, 0, nullptr, 1);
}

LRESULT CMainFrame::OnSysCommand(WPARAM nCommand, LPARAM lParam)
{
    CLogScope scope(eLogGeneral, u"CMainFrame::OnSysCommand");
    scope.Log(u"Command: %d, Param: %d", static_cast<int>(nCommand), static_cast<int>(lParam));
    // Goes through the signed type, so that negative codes keep their sign.
    const int nCode = static_cast<int>(static_cast<INT_PTR>(nCommand));
    // Only the range test uses the absolute value: -10014 passes it, but is handed on as -10014.
    const int nAbs = nCode < 0 ? -nCode : nCode;
    const bool bProgramCode = (nAbs >= 10000 && nAbs <= 39999) || (nAbs >= 110000 && nAbs <= 139999);
    if (bProgramCode) {
        CHVUICore* pUICore = GetUICore();
        // While a skin's mini player is there, three codes become named skin commands and then go
        // to the default handling; other program codes run as ordinary commands and stop here.
        if (pUICore && pUICore->GetSkinMiniPlayer()) {
            const char16_t* pszSkinCommand = nullptr;
            if (nCode == 10014)
                pszSkinCommand = u"Minimize";
            else if (nCode == 10028)
                pszSkinCommand = u"Restore";
            else if (nCode == 10027)
                pszSkinCommand = u"Megaview";
            if (!pszSkinCommand) {
                OnHVCommand(nCode, 0);
                return 0;
            }
            GetMainFrameServices().ExecuteSkinCommand(pszSkinCommand);
            return DefWindowProcW(m_hWnd, WM_SYSCOMMAND, nCommand, lParam);
        }
        OnHVCommand(nCode, 0);
        return DefWindowProcW(m_hWnd, WM_SYSCOMMAND, nCommand, lParam);
    }
    // The platform uses the low four bits itself, so they are masked off before comparing: 0xF012
    // becomes 0xF010, SC_MOVE.
    const WPARAM nSys = nCommand & 0xFFF0;
    const int nMode = MainFrameRawMode();
    if (nSys == SC_CLOSE) {
        // Posted, not run here, so the exit starts after this message has been answered.
        PostHVCommandArgs(kFrameExitCommand);
        return 0;
    }
    // In mode 1 maximizing means switching to mode 0, and the window itself is not maximized by
    // this message.
    if (nSys == SC_MAXIMIZE && NormalizeUIMode(nMode) == 1) {
        if (CHVUICore* pUICore = GetUICore())
            pUICore->SetMode(0);
        return 0;
    }
    if (nSys == SC_RESTORE && nMode == -998) {
        GetMainFrameServices().LeaveSkinMode();
        return 0;
    }
    // Swallowing the command keeps the window where it is in mode -994.
    if ((nSys == SC_MOVE || nSys == SC_SIZE) && nMode == -994)
        return 0;
    if (nSys == SC_SCREENSAVE || nSys == SC_MONITORPOWER) {
        CHVUICore* pUICore = GetUICore();
        // Answering 0 keeps the screen on. Either the services or the UI core can refuse; without
        // a UI core the services alone decide.
        if (!GetMainFrameServices().IsScreenSaverAllowed() || (pUICore && !pUICore->AllowScreenSaver(true)))
            return 0;
    }
    if (nSys == SC_SIZE || nSys == SC_MINIMIZE || nSys == SC_MAXIMIZE || nSys == SC_RESTORE) {
        scope.Log(u"Hiding UI");
        // The default handling sends WM_SIZE, whose handler takes the lock again. The count then
        // goes from 1 to 2 and back to 1, so the layout waits for the unlock below and the main UI
        // appears once, in its final place.
        LockMainUIRedraw();
        scope.Log(u"Performing command");
        const LRESULT nResult = DefWindowProcW(m_hWnd, WM_SYSCOMMAND, nCommand, lParam);
        scope.Log(u"Showing UI");
        UnlockMainUIRedraw();
        return nResult;
    }
    scope.Log(u"Performing command");
    return DefWindowProcW(m_hWnd, WM_SYSCOMMAND, nCommand, lParam);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    // Makes the layout requested below wait for the matching unlock.
    LockMainUIRedraw();
    VXPlaybackEngine* pEngine = MainFrameCurrentEngine();
    if (nType == SIZE_MINIMIZED) {
        if (pEngine && MainFrameRawMode() != -998)
            pEngine->ShowWindow(0, 2);
        // A hidden window has no taskbar button either; the tray icon, tied to the same setting,
        // brings it back.
        if (GetSettingsHelper().GetInt(kMainFrameMinimizeToTraySetting) != 0)
            ShowWindow(m_hWnd, SW_HIDE);
        SendHVCommandArgs(HVC_MAIN_WINDOW_HIDDEN);
    } else if (nType == SIZE_RESTORED && pEngine && MainFrameNormalizedMode() != 1) {
        pEngine->ShowWindow(0, 3);
    }
    // A minimized window reports 0 x 0, which would squash the main UI.
    if (cx > 0 && cy > 0)
        RequestMainUILayout();
    UnlockMainUIRedraw();
}

// Locks are counted: only the first hides the main UI, and each call needs its own
// UnlockMainUIRedraw.
void CMainFrame::LockMainUIRedraw()
{
    if (m_nRedrawLocks++ == 0 && m_hMainUI && IsWindow(m_hMainUI))
        ShowWindow(m_hMainUI, SW_HIDE);
}

void CMainFrame::UnlockMainUIRedraw()
{
    // An unlock without a lock is ignored, so the count never falls below zero.
    if (m_nRedrawLocks == 0)
        return;
    if (--m_nRedrawLocks > 0)
        return;
    if (m_bLayoutPending) {
        // Held at 1 during the layout, so that a lock and unlock made inside it goes to 2 and back
        // and starts no layout within the layout.
        m_nRedrawLocks = 1;
        m_bLayoutPending = false;
        if (m_hMainUI && IsWindow(m_hMainUI))
            GetMainFrameServices().LayoutMainUIWindow(m_hWnd, m_hMainUI);
        m_nRedrawLocks = 0;
    }
    // Shown only after the layout, so the old positions are not seen.
    if (m_hMainUI && IsWindow(m_hMainUI))
        ShowWindow(m_hMainUI, SW_SHOW);
}

void CMainFrame::RequestMainUILayout()
{
    if (m_nRedrawLocks > 0) {
        // Several requests under one lock end in a single layout.
        m_bLayoutPending = true;
        return;
    }
    if (m_hMainUI && IsWindow(m_hMainUI))
        GetMainFrameServices().LayoutMainUIWindow(m_hWnd, m_hMainUI);
}

void CMainFrame::RelayoutAndNotify()
{
    RequestMainUILayout();
    SendHVCommandArgs(kFrameRelayoutCommand);
}

void CMainFrame::OnActivate(WORD nState)
{
    if (nState == WA_INACTIVE) {
        GetMainFrameServices().HideMenuBarKeyboardCues();
        const HWND hFocus = GetFocus();
        // Only focus inside the frame is remembered; a handle from elsewhere leaves the earlier
        // one in place.
        if (hFocus && (hFocus == m_hWnd || IsChild(m_hWnd, hFocus)))
            m_hSavedFocus = hFocus;
        return;
    }
    // Only for activation without the mouse: after a click, the click decides where the focus
    // goes.
    if (nState == WA_ACTIVE && m_hSavedFocus && IsWindow(m_hSavedFocus))
        SetFocus(m_hSavedFocus);
}

// Stricter than OnActivate: the frame must be the active window, and the saved window must still
// belong to it, as it may have been moved to another parent since.
void CMainFrame::RestoreFocus()
{
    m_threadChecker.Check();
    if (GetActiveWindow() == m_hWnd && m_hSavedFocus && IsWindow(m_hSavedFocus) &&
        (IsChild(m_hWnd, m_hSavedFocus) || m_hSavedFocus == m_hWnd))
        SetFocus(m_hSavedFocus);
    if (m_spSkin)
        m_spSkin->OnActivationChanged();
}

// True while keys belong to someone else, such as a popup or an edit field; pane cycling and the
// mouse's back and forward buttons then stay off.
bool CMainFrame::IsKeyboardExcluded() const
{
    IMainFrameServices& services = GetMainFrameServices();
    return services.IsModalPopupShowing() || services.IsFocusInEditField() || services.IsFocusInForeignControl() ||
           MainFrameClassBeginsWithAfx(GetFocus());
}

// Sees messages before they are dispatched; true means that the message is used up.
bool CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    m_threadChecker.Check();
    if (!pMsg)
        return false;
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x109) {
        const int nMode = MainFrameNormalizedMode();
        // Plain Tab moves on and Shift+Tab moves back, while Ctrl+Tab is left alone. The result
        // stays false, so the key is still dispatched.
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && nMode != 2 && nMode != 3 &&
            !IsKeyboardExcluded() && (GetKeyState(VK_CONTROL) & 0x8000) == 0)
            CyclePaneFocus((GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return false;
    }
    if (pMsg->message == WM_LBUTTONDOWN) {
        // Asks for screen coordinates, since the message's own are relative to the window that was
        // clicked.
        POINT pt{};
        GetCursorPos(&pt);
        GetMainFrameServices().ReportCursorPosition(pt);
        if (CHVUICore* pUICore = GetUICore())
            pUICore->ActivateViewTabAtPoint(pt);
        return false;
    }
    if (pMsg->message == WM_XBUTTONUP && !IsKeyboardExcluded()) {
        const WORD nButton = HIWORD(pMsg->wParam);
        // The high word names the extra mouse button: 1 goes back, 2 forward. True keeps the
        // window under the cursor from handling it as well.
        if (nButton == 1 || nButton == 2) {
            SendMessageW(m_hWnd, WM_HVCOMMAND, nButton == 1 ? kFrameBackCommand : kFrameForwardCommand, 0);
            return true;
        }
    }
    return false;
}

bool CMainFrame::CyclePaneFocus(bool bBackwards)
{
    const HWND hFocus = GetFocus();
    if (!hFocus)
        return false;
    std::vector<HWND> aPanes;
    // Must be sent, not posted: the handlers fill a vector that lives on this stack.
    SendHVCommandArgs(kFrameCollectPanesCommand, reinterpret_cast<intptr_t>(&aPanes));
    // Goes from the end, so that erasing an entry does not shift those still to be looked at.
    for (size_t i = aPanes.size(); i-- > 0;) {
        if (!aPanes[i] || !IsWindow(aPanes[i]) || !IsWindowVisible(aPanes[i]))
            aPanes.erase(aPanes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const int nCount = static_cast<int>(aPanes.size());
    for (int i = 0; i < nCount; ++i) {
        // The focus may be on a control inside a pane, which counts as that pane.
        if (aPanes[i] != hFocus && !IsChild(aPanes[i], hFocus))
            continue;
        // Wraps at both ends. With three panes, back from 0 is (0 + 3 - 1) % 3 = 2, and forward
        // from 2 is 0. Adding nCount keeps the value from going negative.
        const int nNext = bBackwards ? (i + nCount - 1) % nCount : (i + 1) % nCount;
        SetFocus(aPanes[nNext]);
        return true;
    }
    return false;
}

void CMainFrame::UpdateTrayIcon()
{
    // The old icon goes first, so each early return below leaves no icon at all.
    m_spTrayIcon.reset();
    if (!m_hWnd || GetSettingsHelper().GetInt(kMainFrameMinimizeToTraySetting) == 0 ||
        MainFrameNormalizedMode() == kUIModeHidden)
        return;
    std::unique_ptr<CTrayIcon> spIcon = GetMainFrameServices().CreateTrayIcon();
    if (!spIcon)
        return;
    const CWString strIcon = FindDataFile(u"Application.ico");
    HICON hIcon = strIcon.IsEmpty() ? nullptr
                                    : static_cast<HICON>(LoadImageW(nullptr, strIcon.GetString(), IMAGE_ICON, 16, 16,
                                                                    LR_LOADFROMFILE));
    const bool bAdded = spIcon->AddIcon(CWString(), hIcon);
    // The image was loaded for this call alone and is freed whether or not the icon was added.
    if (hIcon)
        DestroyIcon(hIcon);
    if (!bAdded)
        return;
    // The callback holds a bare pointer to the frame, so the icon must not outlive it; Destroy
    // drops the icon first.
    spIcon->SetClickCallback(
        [](int nKind, int /*nReserved*/, void* pFrame) { (void)static_cast<CMainFrame*>(pFrame)->OnTrayEvent(nKind); },
        this);
    m_spTrayIcon = std::move(spIcon);
    UpdateTrayTip();
}

void CMainFrame::DeleteTrayIcon()
{
    m_spTrayIcon.reset();
}

void CMainFrame::UpdateTrayTip()
{
    if (!m_spTrayIcon)
        return;
    CWString strTip;
    // The product name stands in when the services give no tip.
    if (!GetMainFrameServices().GetNowPlayingTip(strTip)) {
        CProductInfo* pProduct = GetProductInfo(0);
        strTip = pProduct ? CWString(pProduct->GetProductName()) : CWString(u"Halvora");
    }
    m_spTrayIcon->SetTip(EscapeTrayTip(strTip));
}

// 0 restores the window and 1 opens the menu at the cursor; other events are ignored. The result
// is 1 in each case.
int CMainFrame::OnTrayEvent(int nEvent)
{
    if (nEvent == 0) {
        SendHVCommandArgs(kFrameRestoreWindowCommand, 1);
    } else if (nEvent == 1) {
        POINT pt{};
        GetCursorPos(&pt);
        GetMainFrameServices().ShowTrayMenu(pt);
    }
    return 1;
}

void CMainFrame::UpdateTitle()
{
    // Does nothing until the core, the UI core and the window are all there, so it may be called
    // at any stage of start-up.
    if (!g_pCore || !GetUICore() || !m_hWnd)
        return;
    IMainFrameServices& services = GetMainFrameServices();
    SMainFrameTitleParts parts;
    CProductInfo* pProduct = GetProductInfo(0);
    parts.strProductTitle = pProduct ? CWString(pProduct->GetTitleText()) : CWString(u"Halvora");
    parts.bShowZoneName = GetProductOption(22);
    // Fills the zone's name as well as the count.
    parts.nZoneCount = MainFrameZoneCount(parts.strZoneName);
    parts.strLibraryServer = services.GetLibraryServerName();
    parts.bPartyMode = services.IsPartyModeOn();
    parts.strLibraryName = services.GetCurrentLibraryName();
    SetWindowTextW(m_hWnd, BuildMainFrameTitle(parts).GetString());
}

void CMainFrame::Destroy()
{
    // The icon and the watchers refer to the frame or its window, so they go while both still
    // exist.
    m_spTrayIcon.reset();
    m_spSessionWatcher.reset();
    m_spDeviceWatcher.reset();
    if (m_hWnd && IsWindow(m_hWnd)) {
        // Tells OnDestroy, which runs inside DestroyWindow, that this is no reason to start
        // another shutdown.
        m_bDestroying = true;
        DestroyWindow(m_hWnd);
    }
    // Covers a window that was already gone or whose WM_DESTROY did not reach OnDestroy. The test
    // of m_hWnd keeps two nulls from counting as a match.
    if (GetCommandFrameWindow() == m_hWnd && m_hWnd)
        SetCommandFrameWindow(nullptr);
    m_hWnd = nullptr;
    m_hMainUI = nullptr;
    // Last, because WindowProc still offers the skin the messages sent while the window is
    // destroyed.
    m_spSkin.reset();
}

// There is one frame: a further call returns the existing window and ignores the mode. A frame
// that could not be made is deleted here, and the next call tries afresh.
HWND CreateMainFrame(int nUIMode)
{
    if (g_spMainFrame)
        return g_spMainFrame->GetSafeHwnd();
    auto spFrame = std::make_unique<CMainFrame>();
    if (!spFrame->Create(nUIMode))
        return nullptr;
    g_spMainFrame = std::move(spFrame);
    return g_spMainFrame->GetSafeHwnd();
}

// Must be called before CreateMainFrame to have an effect on that frame.
void SetMainFrameDevicePollInterval(DWORD nIntervalMs)
{
    g_nMainFrameDevicePollMs = nIntervalMs;
}

CMainFrame* GetMainFrame()
{
    return g_spMainFrame.get();
}

bool MainFramePreTranslate(MSG* pMsg)
{
    return g_spMainFrame && g_spMainFrame->PreTranslateMessage(pMsg);
}

void DestroyMainFrame()
{
    // The global is emptied first, so code that runs during the destruction gets null from
    // GetMainFrame and not a half-destroyed frame.
    std::unique_ptr<CMainFrame> spFrame = std::move(g_spMainFrame);
    if (spFrame)
        spFrame->Destroy();
}
