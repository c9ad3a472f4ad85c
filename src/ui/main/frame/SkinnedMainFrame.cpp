/*
 * Runs the main window's frame: it answers the window's messages, shows the frame from a stored or
 * default placement, and keeps its size within limits. OnFrameCreated has to come first, since
 * sizing is ignored until then. WM_SIZE leads to OnSize, which either fits a maximised frame to
 * the ideal rectangle or clamps a normal one, then renews the hit regions that the drag methods
 * use. While the frame is maximised a timer repeats the ideal rectangle check. Full screen,
 * transparency and painting are separate paths that share the UI mode and the window handle.
 */
#include "ui/main/frame/SkinnedMainFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "app/frame/FramePlacement.h"
#include "app/frame/MainFrame.h"
#include "app/startup/Shutdown.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Input.h"
#include "platform/window/Layered.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegion.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsHelper.h"
#include "system/window/WindowGeometry.h"
#include "ui/framework/Geometry.h"
#include "ui/framework/kit/LayeredWindows.h"
#include "ui/main/frame/FrameBorders.h"
#include "ui/main/frame/FrameSkinMetrics.h"

namespace {

constexpr int kInactiveMiniViewTransparentSetting = 5;
constexpr BYTE kInactiveMiniViewAlpha = 100;
// These two are added to the summed monitor sizes to give the largest normal frame that OnSize
// accepts.
constexpr int kFrameMaximumExtraWidth = 800;
constexpr int kFrameMaximumExtraHeight = 600;
// A window narrower or lower than this counts as off screen in IsOnScreen.
constexpr int kFrameOnScreenMinimum = 16;
constexpr int kSlimViewMinimumHeight = 100;
// How far an edge of the work area moves in for an auto-hiding taskbar found there.
constexpr int kAutoHideStrip = 2;

// Does not own the frame. It is set in OnFrameCreated and cleared on WM_DESTROY or in the
// destructor, whichever comes first.
CSkinnedMainFrame* g_pSkinnedMainFrame = nullptr;
// Stands in whenever no host is installed, so GetSkinnedFrameHost can return a reference.
ISkinnedFrameHost g_defaultFrameHost;
ISkinnedFrameHost* g_pSkinnedFrameHost = nullptr;

struct SFrameMonitor {
    RECT rcMonitor;
    RECT rcWork;
};

int FrameUIMode()
{
    CHVUICore* pUICore = GetUICore();
    return pUICore ? pUICore->GetMode() : kUIModeUnset;
}

bool IsFullScreenUIMode(int nMode)
{
    return nMode == -994 || nMode == -995;
}

bool IsMinimizedShowCommand(UINT nShowCmd)
{
    const int n = static_cast<int>(nShowCmd);
    return n == SW_SHOWMINIMIZED || n == SW_MINIMIZE || n == SW_SHOWMINNOACTIVE;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

BOOL CollectFrameMonitor(HMONITOR hMonitor, HDC, LPRECT, LPARAM lData)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    SFrameMonitor monitor{};
    if (GetMonitorInfoW(hMonitor, &info))
        monitor = SFrameMonitor{info.rcMonitor, info.rcWork};
    reinterpret_cast<std::vector<SFrameMonitor>*>(lData)->push_back(monitor);
    return TRUE;
}

// The monitors in the system's order; one that cannot be queried has empty rectangles.
std::vector<SFrameMonitor> CollectFrameMonitors()
{
    std::vector<SFrameMonitor> aMonitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectFrameMonitor, reinterpret_cast<LPARAM>(&aMonitors));
    return aMonitors;
}

// Whether the window under the point, or one of its parents, is a taskbar.
bool IsTaskbarAt(POINT pt)
{
    // WindowFromPoint may return a child of the taskbar, so the walk goes up through the parents
    // until a class name matches.
    for (HWND hWnd = WindowFromPoint(pt); hWnd; hWnd = GetParent(hWnd)) {
        WCHAR szClass[32] = {};
        GetClassNameW(hWnd, szClass, 32);
        const std::u16string_view svClass(szClass);
        if (svClass == u"Shell_TrayWnd" || svClass == u"BaseBar")
            return true;
    }
    return false;
}

// The check of the maximised frame follows a taskbar that hides and moves; without one the
// ideal rectangle changes only with the monitors, and nothing needs polling.
bool IsAnyTaskbar()
{
    return FindWindowW(u"Shell_TrayWnd", nullptr) || FindWindowW(u"BaseBar", nullptr);
}

} // namespace

// Only the pointer is kept, so the host must outlive its use here. Null brings back the default
// host.
void SetSkinnedFrameHost(ISkinnedFrameHost* pHost)
{
    g_pSkinnedFrameHost = pHost;
}

ISkinnedFrameHost& GetSkinnedFrameHost()
{
    return g_pSkinnedFrameHost ? *g_pSkinnedFrameHost : g_defaultFrameHost;
}

CSkinnedMainFrame* GetSkinnedMainFrame()
{
    return g_pSkinnedMainFrame;
}

// A value of -1 asks for 80 percent of the first monitor's work area on that axis; other values
// are taken as they are. A work area of 1920 by 1040 gives 1536 by 832, and with no monitor the
// default is 0.
SIZE GetDefaultFrameSize(int cx, int cy)
{
    const std::vector<SFrameMonitor> aMonitors = CollectFrameMonitors();
    const RECT rcWork = aMonitors.empty() ? RECT{} : aMonitors.front().rcWork;
    SIZE size{static_cast<LONG>(std::lround((rcWork.right - rcWork.left) * 0.8)),
              static_cast<LONG>(std::lround((rcWork.bottom - rcWork.top) * 0.8))};
    if (cx != -1)
        size.cx = cx;
    if (cy != -1)
        size.cy = cy;
    return size;
}

void InstallSkinnedMainFrame()
{
    SetMainFrameSkinMaker([] { return std::make_unique<CSkinnedMainFrame>(); });
}

CSkinnedMainFrame::CSkinnedMainFrame() = default;

CSkinnedMainFrame::~CSkinnedMainFrame()
{
    // A newer frame may have registered itself meanwhile, so only this object's own registration
    // is removed.
    if (g_pSkinnedMainFrame == this)
        g_pSkinnedMainFrame = nullptr;
}

void CSkinnedMainFrame::OnFrameCreated(HWND hFrame)
{
    m_threadChecker.Check();
    m_hWnd = hFrame;
    // From here on OnSize acts on size messages; before this it returns early.
    m_bCreated = true;
    g_pSkinnedMainFrame = this;
    m_dropHost.EnableDrop(hFrame, true, nullptr);
}

// Returns true when the message is finished and nResult holds the answer, false to let it go on to
// further handling. Size, button and mouse move messages are acted on here and still passed on.
bool CSkinnedMainFrame::OnFrameMessage(HWND hFrame, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    m_threadChecker.Check();
    m_hWnd = hFrame;
    switch (nMessage) {
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return false;
    case WM_TIMER:
        // Timers with other ids are left to others.
        if (wParam != kCheckMaximizeTimer)
            return false;
        OnTimer(wParam);
        nResult = 0;
        return true;
    case WM_PAINT:
        OnPaint();
        nResult = 0;
        return true;
    case WM_ERASEBKGND:
        // Reports the background as erased, because OnPaint covers the client area itself and a
        // separate erase would flicker.
        nResult = 1;
        return true;
    case WM_MOUSEMOVE:
        FrameMouseMove(hFrame, PointFromLParam(lParam).ToPOINT());
        return false;
    case WM_LBUTTONDOWN:
        BeginFrameDrag(hFrame, PointFromLParam(lParam).ToPOINT());
        return false;
    case WM_LBUTTONUP:
        EndFrameDrag(hFrame, PointFromLParam(lParam).ToPOINT());
        return false;
    case WM_LBUTTONDBLCLK:
        FrameDoubleClick(hFrame, PointFromLParam(lParam).ToPOINT());
        return false;
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
        // A frame that is hidden (or going) has no transparency to update, and a record posted
        // to a window that is destroyed before it is taken would never be freed.
        if (IsWindowVisible(hFrame))
            PostHVCommandArgs(kFrameActivationCommand);
        return false;
    case WM_SETCURSOR:
        // A press refused while a modal window is open goes on to the default handling, which
        // brings that window forward or rings the bell and flashes it.
        if (reinterpret_cast<HWND>(wParam) != hFrame || static_cast<short>(LOWORD(lParam)) == HTERROR)
            return false;
        nResult = OnSetCursor() ? 1 : 0;
        return true;
    case WM_DESTROY:
        // Undoes what could still reach the frame: the timer, a capture left by a running drag,
        // and the drop registration. Clearing m_bCreated makes later size messages fall through
        // OnSize.
        KillTimer(hFrame, kCheckMaximizeTimer);
        if (GetCapture() == hFrame)
            ReleaseCapture();
        m_bCreated = false;
        m_dropHost.EnableDrop(hFrame, false, nullptr);
        if (g_pSkinnedMainFrame == this)
            g_pSkinnedMainFrame = nullptr;
        return false;
    default:
        return false;
    }
}

// ---- Showing

void CSkinnedMainFrame::ShowFrame(HWND hFrame, int nShowCmd, const CWString& strPlacement, bool bUpdate, int cx, int cy)
{
    m_threadChecker.Check();
    m_hWnd = hFrame;
    LoadMinimumSize();
    // Finds (and remembers) the strip of an auto-hiding taskbar on the frame's monitor.
    RECT rcWork{};
    GetIdealMaximizeRect(rcWork);
    // Only these two commands let a stored maximised or minimised state influence how the frame
    // appears.
    const bool bActivating = nShowCmd == SW_SHOW || nShowCmd == SW_SHOWNORMAL;
    bool bMinimized = false;
    // A stored placement comes first; without one the window is resized in place, and only if the
    // caller gave a width or a height.
    if (WINDOWPLACEMENT placement{}; ReadFramePlacement(strPlacement, placement)) {
        int nFinalShowCmd = nShowCmd;
        ShowStoredPlacement(placement, nFinalShowCmd, bActivating, cx, cy);
        // The command may have been changed by ShowStoredPlacement, so it is judged after the
        // call.
        bMinimized = IsMinimizedShowCommand(static_cast<UINT>(nFinalShowCmd));
    } else if (cx != -1 || cy != -1) {
        ResizeCurrent(strPlacement, cx, cy);
    }
    ForceForegroundWindow(m_hWnd);
    if (bUpdate)
        UpdateWindow(m_hWnd);
    // A minimised frame has no useful rectangle on screen, so the checks below would wrongly
    // replace its placement.
    if (bMinimized)
        return;
    if (bActivating) {
        // A frame still hidden, too small or centred outside the monitors gets the default
        // rectangle and is shown maximised. This rescues a placement stored for a monitor that is
        // gone.
        if (!IsWindowVisible(m_hWnd) || !IsOnScreen())
            ApplyDefaultPlacement(cx, cy, SW_SHOWMAXIMIZED);
        ShowWindow(m_hWnd, SW_SHOW);
        return;
    }
    RECT rcWindow{};
    GetWindowRect(m_hWnd, &rcWindow);
    if (rcWindow.right <= rcWindow.left || rcWindow.bottom <= rcWindow.top)
        ApplyDefaultPlacement(cx, cy, SW_SHOWMAXIMIZED);
    ShowWindow(m_hWnd, nShowCmd);
}

// Applies a stored placement, with cx and cy replacing its size unless they are -1. On return
// nShowCmd holds the command actually used, which ShowFrame needs to tell whether the frame is
// minimised.
void CSkinnedMainFrame::ShowStoredPlacement(WINDOWPLACEMENT& placement, int& nShowCmd, bool bActivating, int cx, int cy)
{
    RECT& rcNormal = placement.rcNormalPosition;
    if (cx != -1)
        rcNormal.right = rcNormal.left + cx;
    if (cy != -1)
        rcNormal.bottom = rcNormal.top + cy;
    bool bWasMaximized = false;
    bool bWasMinimized = false;
    if (cx != -1 || cy != -1) {
        // An explicit size would have no effect on a maximised or minimised frame, so the stored
        // state is dropped.
        placement.showCmd = SW_SHOWNORMAL;
    } else {
        bWasMaximized = placement.showCmd == SW_SHOWMAXIMIZED;
        bWasMinimized = IsMinimizedShowCommand(placement.showCmd);
    }
    // The caller's command wins unless it is an activating one and the stored state was special. A
    // stored maximised state then stays as it is, and a minimised one returns to what it was
    // before: with WPF_RESTORETOMAXIMIZED set, SW_SHOW becomes SW_SHOWMAXIMIZED, otherwise
    // SW_SHOWNORMAL.
    if (!bActivating || (!bWasMaximized && !bWasMinimized))
        placement.showCmd = static_cast<UINT>(nShowCmd);
    else if (bWasMinimized)
        placement.showCmd = (placement.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement.length = kFramePlacementSize;
    SetWindowPlacement(m_hWnd, &placement);
    nShowCmd = static_cast<int>(placement.showCmd);
}

void CSkinnedMainFrame::ResizeCurrent(const CWString& strPlacement, int cx, int cy)
{
    RECT rcWindow{};
    // The size is read before the restore below, so an axis given as -1 keeps the extent the
    // window had while maximised.
    GetWindowRect(m_hWnd, &rcWindow);
    int nWidth = cx != -1 ? cx : rcWindow.right - rcWindow.left;
    const int nHeight = cy != -1 ? cy : rcWindow.bottom - rcWindow.top;
    if (IsZoomed(m_hWnd))
        ShowWindow(m_hWnd, SW_RESTORE);
    // The slim view has one width, which overrides the cx passed in.
    if (strPlacement == kSlimViewPlacementName)
        nWidth = kSlimViewFrameWidth;
    SetWindowPos(m_hWnd, nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CSkinnedMainFrame::IsOnScreen() const
{
    RECT rcWindow{};
    GetWindowRect(m_hWnd, &rcWindow);
    if (rcWindow.right - rcWindow.left < kFrameOnScreenMinimum ||
        rcWindow.bottom - rcWindow.top < kFrameOnScreenMinimum)
        return false;
    // The centre decides, not mere overlap: a window from -900 to 100 has its centre at -400 and
    // is off screen if the only monitor starts at 0.
    const POINT ptCentre{(rcWindow.left + rcWindow.right) / 2, (rcWindow.top + rcWindow.bottom) / 2};
    const std::vector<SFrameMonitor> aMonitors = CollectFrameMonitors();
    return std::any_of(aMonitors.begin(), aMonitors.end(),
                       [&](const SFrameMonitor& monitor) { return FrameRectContains(monitor.rcMonitor, ptCentre); });
}

// Centres the default size in the first monitor's work area. For a work area from 0 to 1920 and a
// width of 1536, x is 192.
void CSkinnedMainFrame::ApplyDefaultPlacement(int cx, int cy, int nShowCmd)
{
    const SIZE size = GetDefaultFrameSize(cx, cy);
    const std::vector<SFrameMonitor> aMonitors = CollectFrameMonitors();
    const RECT rcWork = aMonitors.empty() ? RECT{} : aMonitors.front().rcWork;
    const int x = rcWork.left + (rcWork.right - rcWork.left - size.cx) / 2;
    const int y = rcWork.top + (rcWork.bottom - rcWork.top - size.cy) / 2;
    // Restoring first makes the new rectangle the normal one, so a frame then shown maximised
    // returns to it when it is restored.
    if (IsZoomed(m_hWnd) || IsIconic(m_hWnd))
        ShowWindow(m_hWnd, SW_RESTORE);
    SetWindowPos(m_hWnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_hWnd, nShowCmd);
}

// ---- Sizes

void CSkinnedMainFrame::SendSizeNotice()
{
    m_threadChecker.Check();
    // Forgets the maximised state before sending, so that OnSize sets it again from the type
    // passed below.
    m_bMaximized = false;
    m_sizeLastMaximize = SIZE{};
    RECT rcWindow{};
    GetWindowRect(m_hWnd, &rcWindow);
    const WPARAM nType = IsZoomed(m_hWnd) ? SIZE_MAXIMIZED : IsIconic(m_hWnd) ? SIZE_MINIMIZED : SIZE_RESTORED;
    // Carries the outer window size, not the client size, and is handled before this call returns.
    SendMessageW(m_hWnd, WM_SIZE, nType, MAKELPARAM(rcWindow.right - rcWindow.left, rcWindow.bottom - rcWindow.top));
}

// Tells whether a size message only reflects minimising or the return from it. Nothing is
// redundant before the first paint. Afterwards the step into the minimised state is, and so is the
// step out of it if the window rectangle equals the last one recorded. OnSize does not record the
// rectangle while minimised, so the older one is still there to compare.
bool CSkinnedMainFrame::IsRedundantSize(UINT nType) const
{
    if (!m_bPainted)
        return false;
    if (nType == SIZE_MINIMIZED)
        return m_nLastSizeType != SIZE_MINIMIZED;
    if (m_nLastSizeType != SIZE_MINIMIZED)
        return false;
    RECT rcWindow{};
    GetWindowRect(m_hWnd, &rcWindow);
    return SameRect(rcWindow, m_rcLastWindow);
}

void CSkinnedMainFrame::OnSize(UINT nType, int cx, int cy)
{
    // Must be asked before m_nLastSizeType is overwritten, since the answer depends on the
    // previous type.
    const bool bRedundant = IsRedundantSize(nType);
    m_nLastSizeType = nType;
    if (!IsWindow(m_hWnd) || !m_bCreated || bRedundant || IsFullScreenUIMode(FrameUIMode()) || nType == SIZE_MINIMIZED)
        return;
    LoadMinimumSize();
    bool bSkipRegions = false;
    if (nType == SIZE_MAXIMIZED) {
        m_bMaximized = true;
        RECT rcIdeal{};
        GetIdealMaximizeRect(rcIdeal);
        m_sizeLastMaximize = SIZE{rcIdeal.right - rcIdeal.left, rcIdeal.bottom - rcIdeal.top};
        RECT rcWindow{};
        GetWindowRect(m_hWnd, &rcWindow);
        // Windows maximises to its own idea of the work area; the frame is moved only if that
        // differs from the ideal rectangle.
        if (!SameRect(rcWindow, rcIdeal))
            ResizeToIdealMaximize();
        if (IsAnyTaskbar())
            SetTimer(m_hWnd, kCheckMaximizeTimer, kCheckMaximizeMs, nullptr);
    } else {
        // The upper limit is the sum of all monitors plus a margin: a single 1920 by 1080 monitor
        // allows 2720 by 1680. The sum holds for monitors side by side as well as stacked.
        int nMaxWidth = kFrameMaximumExtraWidth;
        int nMaxHeight = kFrameMaximumExtraHeight;
        for (const SFrameMonitor& monitor : CollectFrameMonitors()) {
            nMaxWidth += monitor.rcMonitor.right - monitor.rcMonitor.left;
            nMaxHeight += monitor.rcMonitor.bottom - monitor.rcMonitor.top;
        }
        // The minimum is applied last, so it wins if the two limits ever cross.
        const int nWidth = std::max<int>(std::min(cx, nMaxWidth), m_sizeMinimum.cx);
        const int nHeight = std::max<int>(std::min(cy, nMaxHeight), m_sizeMinimum.cy);
        if ((nWidth != cx || nHeight != cy) && !m_bClamping) {
            // SetWindowPos sends a nested WM_SIZE before it returns. The flag keeps that inner
            // call from clamping again, which could otherwise recurse if the window does not take
            // the requested size.
            m_bClamping = true;
            SetWindowPos(m_hWnd, nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER);
            m_bClamping = false;
            // The nested call has already laid out the regions for the corrected size; doing it
            // here with the old cx and cy would overwrite them with stale ones.
            bSkipRegions = true;
        }
        m_bMaximized = false;
        KillTimer(m_hWnd, kCheckMaximizeTimer);
    }
    if (!bSkipRegions) {
        UpdateWindowRegion();
        ComputeHitRegions(cx, cy);
    }
    // Kept for IsRedundantSize, which compares it when the frame comes back from being minimised.
    GetWindowRect(m_hWnd, &m_rcLastWindow);
}

// Notices a change of the ideal rectangle that sent no size message, such as a taskbar starting to
// hide. Only width and height are compared with the last maximised size.
void CSkinnedMainFrame::OnTimer(UINT_PTR nId)
{
    if (nId != kCheckMaximizeTimer || !GetUICore() || NormalizeUIMode(FrameUIMode()) != 0)
        return;
    // Without a taskbar this is the last tick, but the comparison below is still made once.
    if (!IsAnyTaskbar())
        KillTimer(m_hWnd, kCheckMaximizeTimer);
    RECT rcIdeal{};
    GetIdealMaximizeRect(rcIdeal);
    if (rcIdeal.right - rcIdeal.left == m_sizeLastMaximize.cx && rcIdeal.bottom - rcIdeal.top == m_sizeLastMaximize.cy)
        return;
    CLogScope scope(eLogGeneral, u"CSkinnedMainFrame::OnTimer::IDT_CHECK_MAXIMIZE_RECTANGLE");
    scope.Log(u"Ideal maximize rectangle doesn't match last maximize -- resizing to correct");
    ResizeToIdealMaximize();
}

void CSkinnedMainFrame::LoadMinimumSize()
{
    m_threadChecker.Check();
    if (FrameUIMode() == -997) {
        m_sizeMinimum = SIZE{kSlimViewFrameWidth, kSlimViewMinimumHeight};
    } else {
        m_sizeMinimum = SIZE{GetFrameSkinInt(kMainFrameSkinWindow, u"MinimumWidth", 420),
                             GetFrameSkinInt(kMainFrameSkinWindow, u"MinimumHeight", 300)};
    }
    ISkinnedFrameHost& host = GetSkinnedFrameHost();
    // A fixed axis has no minimum, so clamping leaves the host's size alone.
    if (host.HasFixedWidth())
        m_sizeMinimum.cx = 0;
    if (host.HasFixedHeight())
        m_sizeMinimum.cy = 0;
    RECT rcClient{};
    // Without a window the host is given an empty client rectangle.
    if (m_hWnd)
        GetClientRect(m_hWnd, &rcClient);
    m_arcHitRegions[eFrameInner] = host.GetInnerRect(rcClient);
}

// Gives the monitor's work area, less a thin strip at an edge where an auto-hiding taskbar sits.
// The strip leaves that edge uncovered so that the taskbar can still be brought up.
void CSkinnedMainFrame::GetIdealMaximizeRect(RECT& rc)
{
    m_threadChecker.Check();
    RECT rcWindow{};
    GetWindowRect(m_hWnd, &rcWindow);
    const HMONITOR hMonitor = MonitorFromRect(&rcWindow, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(hMonitor, &info))
        info = MONITORINFO{};
    RECT rcWork = info.rcWork;
    const RECT& rcMonitor = info.rcMonitor;
    // Equal rectangles mean that no taskbar reserves space, so one may be hiding. Each edge is
    // probed near its middle: on a 1920 by 1080 monitor at the origin the bottom probe is at (960,
    // 1079), and a hit moves the bottom to 1078.
    if (SameRect(rcWork, rcMonitor)) {
        const int xMiddle = (rcMonitor.left + rcMonitor.right) / 2;
        const int yMiddle = (rcMonitor.top + rcMonitor.bottom) / 2;
        if (IsTaskbarAt(POINT{xMiddle, rcMonitor.bottom - 1}))
            rcWork.bottom -= kAutoHideStrip;
        if (IsTaskbarAt(POINT{rcMonitor.left + 1, yMiddle}))
            rcWork.left += kAutoHideStrip;
        if (IsTaskbarAt(POINT{xMiddle, rcMonitor.top + 1}))
            rcWork.top += kAutoHideStrip;
        if (IsTaskbarAt(POINT{rcMonitor.right - 1, yMiddle}))
            rcWork.right -= kAutoHideStrip;
        // No probe hit, perhaps because another window covers the strip just now. The rectangle
        // last found for this monitor is used, so the frame does not grow and shrink between
        // checks.
        if (SameRect(rcWork, rcMonitor)) {
            if (auto it = m_mapWorkAreas.find(hMonitor); it != m_mapWorkAreas.end())
                rcWork = it->second;
        } else {
            m_mapWorkAreas[hMonitor] = rcWork;
        }
    }
    rc = rcWork;
}

void CSkinnedMainFrame::ResizeToIdealMaximize()
{
    m_threadChecker.Check();
    RECT rc{};
    GetIdealMaximizeRect(rc);
    // Recorded so that the next timer tick finds the size unchanged and leaves the frame alone.
    m_sizeLastMaximize = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER);
}

// ---- Full screen, region, transparency

int CSkinnedMainFrame::SetFullScreenRect(int nLeft, int nTop, int nRight, int nBottom)
{
    m_threadChecker.Check();
    CMainFrame* pFrame = GetMainFrame();
    // The same pointer is used for the unlock at the end, so the two calls stay paired.
    if (pFrame)
        pFrame->LockMainUIRedraw();
    // Restored first, because a minimised window would give a meaningless old rectangle below.
    if (IsIconic(m_hWnd))
        ShowWindow(m_hWnd, SW_RESTORE);
    // Black while the frame changes, so no stale picture stretches over the screen.
    m_bPaintBlack = true;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow(m_hWnd);
    UpdateWindowRegion();
    RECT rcOld{};
    GetWindowRect(m_hWnd, &rcOld);
    SetWindowPos(m_hWnd, HWND_TOPMOST, nLeft, nTop, nRight - nLeft, nBottom - nTop, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    // Newly uncovered area needs painting only when the window grew on some axis.
    if (nRight - nLeft > rcOld.right - rcOld.left || nBottom - nTop > rcOld.bottom - rcOld.top) {
        InvalidateRect(m_hWnd, nullptr, TRUE);
        UpdateWindow(m_hWnd);
    }
    if (FrameUIMode() == -994)
        SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                          GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_MAXIMIZEBOX));
    if (pFrame)
        pFrame->UnlockMainUIRedraw();
    return 1;
}

// Removes a window region if there is one. GetWindowRgnBox reports ERROR for a window without a
// region, and then nothing is set, which avoids a needless redraw.
int CSkinnedMainFrame::UpdateWindowRegion()
{
    m_threadChecker.Check();
    // The skin engine gives no region of its own, so every mode keeps the full rectangle.
    if (RECT rcBox{}; GetWindowRgnBox(m_hWnd, &rcBox) != ERROR)
        SetWindowRgn(m_hWnd, nullptr, TRUE);
    return 1;
}

// Dims the frame in modes -998 and -997 while the focus lies outside it, if the setting asks for
// it; in other cases it is opaque.
int CSkinnedMainFrame::UpdateFrameAlpha()
{
    m_threadChecker.Check();
    // Settings and mode are not consulted during shutdown or without a UI core.
    if (CHVShutdownHelper::IsShuttingDown() || !GetUICore())
        return 1;
    const int nMode = FrameUIMode();
    BYTE nAlpha = 255;
    if ((nMode == -998 || nMode == -997) && GetSettingsHelper().GetInt(kInactiveMiniViewTransparentSetting) != 0) {
        const HWND hFocus = GetFocus();
        // Focus in a child window counts as focus in the frame.
        const bool bFocused = hFocus && (hFocus == m_hWnd || IsChild(m_hWnd, hFocus));
        nAlpha = bFocused ? 255 : kInactiveMiniViewAlpha;
    }
    // The window is touched only when the value changes, as activation messages arrive in groups.
    if (nAlpha == m_nAlpha)
        return 1;
    m_nAlpha = nAlpha;
    (void)SetWindowAlpha(VXWndRef::FromHwnd(m_hWnd), m_nAlpha, true);
    return 1;
}

void CSkinnedMainFrame::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC hDC = BeginPaint(m_hWnd, &ps);
    RECT rcClient{};
    GetClientRect(m_hWnd, &rcClient);
    // While set, the black fill replaces the borders over the whole client area.
    if (m_bPaintBlack) {
        FillRect(hDC, &rcClient, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    } else {
        PaintFrameBorders(hDC, rcClient);
    }
    EndPaint(m_hWnd, &ps);
    // From the first paint on, IsRedundantSize may skip size messages; earlier ones are needed to
    // set the frame up.
    m_bPainted = true;
}
