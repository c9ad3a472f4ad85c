/*
 * Creates, places and runs popup windows. Create resolves an owner, makes the window hidden, fixes
 * its size and position from a stored placement or by centring, and only then lays out the
 * children and shows it. RunModal needs that live window: it disables the owner and pumps
 * messages, while PreTranslateMessage turns Enter and Escape into posted commands. Closing passes
 * through WindowProc, which enables the owner and stores the placement while the window handle
 * still works. The flag "creating" holds back child layout during Create, and "ownerDisabled"
 * records whether this popup has an owner to enable again.
 */
#include "ui/framework/kit/PopupWnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "platform/controls/Button.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/window/MessagePump.h"
#include "ui/framework/HandleMap.h"

namespace {

constexpr int kPopupMinOnScreen = 16;
constexpr UINT kPopupQueryCenterWnd = 0x036B;
constexpr const char16_t* kPopupMenuClass = u"Vantrel Menu Class";

struct SPopupFindVisible {
    DWORD nThread = 0;
    HWND hFound = nullptr;
};

// Returning FALSE ends the enumeration, so the first visible window of the wanted thread in this
// process is the one kept.
BOOL PopupFindVisibleProc(HWND hWnd, LPARAM lParam)
{
    auto* pFind = reinterpret_cast<SPopupFindVisible*>(lParam);
    DWORD nProcess = 0;
    if (GetWindowThreadProcessId(hWnd, &nProcess) == pFind->nThread && nProcess == GetCurrentProcessId() &&
        IsWindowVisible(hWnd)) {
        pFind->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

std::vector<MONITORINFO> PopupMonitors()
{
    std::vector<MONITORINFO> aInfo;
    // The callback captures nothing, as the API takes a plain function pointer; the vector travels
    // through lData instead. A monitor whose data can't be read is left out, so the list may be
    // empty and callers must handle that.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR hMonitor, HDC, LPRECT, LPARAM lData) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            if (GetMonitorInfoW(hMonitor, &info))
                reinterpret_cast<std::vector<MONITORINFO>*>(lData)->push_back(info);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&aInfo));
    return aInfo;
}

bool PopupSameThread(HWND hWnd)
{
    return hWnd && GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId();
}

// The modal loop's key filter when no program loop installed one: the kit windows on the
// message's parent chain see it first.
bool PopupPreTranslate(MSG* pMsg)
{
    return PreTranslateChain(pMsg, nullptr);
}

} // namespace

VXPopupWnd::VXPopupWnd()
{
    keyboardNavigation = true;
    releaseBufferAfterPaint = true;
}

// Tries its sources in order: the window given, the thread's active window, the thread's first
// visible top-level window and at last the desktop. A dead window or one of another thread counts
// as not given.
VXWndRef VXPopupWnd::ResolveOwner(const VXWndRef& refOwner)
{
    HWND hOwner = refOwner.GetHwnd();
    if (hOwner && (!::IsWindow(hOwner) || !PopupSameThread(hOwner)))
        hOwner = nullptr;
    if (!hOwner) {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(GetCurrentThreadId(), &info) && PopupSameThread(info.hwndActive))
            hOwner = info.hwndActive;
    }
    if (!hOwner) {
        SPopupFindVisible find;
        find.nThread = GetCurrentThreadId();
        EnumWindows(PopupFindVisibleProc, reinterpret_cast<LPARAM>(&find));
        hOwner = find.hFound;
    }
    if (hOwner) {
        // A child window can't own a popup, so this climbs to its top-level window.
        // FindLastActivePopup then moves on to the popup last active there, which puts a new
        // dialog above one that is already open.
        while (hOwner && (GetWindowLongW(hOwner, GWL_STYLE) & WS_CHILD))
            hOwner = ::GetParent(hOwner);
        if (hOwner)
            hOwner = FindLastActivePopup(hOwner);
    }
    return VXWndRef::FromHwnd(hOwner ? hOwner : GetDesktopWindow());
}

VXRect VXPopupWnd::ComputeDefaultRect(DWORD nThreadId, VXSize size, const VXWndRef& refOwner, const VXWndRef& refCentre)
{
    HWND hReference = refCentre.GetHwnd() ? refCentre.GetHwnd() : refOwner.GetHwnd();
    // The reference window may name another window to centre on. It is asked only when it belongs
    // to nThreadId, because SendMessageW to another thread waits until that thread answers.
    if (hReference && ::IsWindow(hReference) && GetWindowThreadProcessId(hReference, nullptr) == nThreadId) {
        if (HWND hAnswer = reinterpret_cast<HWND>(::SendMessageW(hReference, kPopupQueryCenterWnd, 0, 0)))
            hReference = hAnswer;
    }
    RECT rcRef{};
    // A missing window or one without area falls back to the first monitor's work area, and
    // without monitors to an empty rectangle at the origin.
    if (!hReference || !::GetWindowRect(hReference, &rcRef) || rcRef.left >= rcRef.right || rcRef.top >= rcRef.bottom) {
        const std::vector<MONITORINFO> aMonitors = PopupMonitors();
        rcRef = aMonitors.empty() ? RECT{} : aMonitors.front().rcWork;
    }
    // With a reference from x 100 to 900 and a width of 400, the centre is 500 and the window runs
    // from 300 to 700 before it is fitted.
    const VXPoint ptCentre = VXRect(rcRef).CenterPoint();
    const int nLeft = ptCentre.x - size.cx / 2;
    const int nTop = ptCentre.y - size.cy / 2;
    return FitRectToMonitors(VXRect(nLeft, nTop, nLeft + size.cx, nTop + size.cy));
}

VXRect VXPopupWnd::FitRectToMonitors(const VXRect& rc)
{
    const std::vector<MONITORINFO> aMonitors = PopupMonitors();
    // The empty rectangle at the origin takes part in the bounding box on purpose.
    VXRect rcUnion;
    bool bCentreOnMonitor = false;
    const VXPoint ptCentre = rc.CenterPoint();
    for (const auto& info : aMonitors) {
        const VXRect rcMonitor(info.rcMonitor);
        rcUnion.left = std::min(rcUnion.left, rcMonitor.left);
        rcUnion.top = std::min(rcUnion.top, rcMonitor.top);
        rcUnion.right = std::max(rcUnion.right, rcMonitor.right);
        rcUnion.bottom = std::max(rcUnion.bottom, rcMonitor.bottom);
        if (VXRect::PtInRect(&rcMonitor, ptCentre.x, ptCentre.y))
            bCentreOnMonitor = true;
    }
    VXRect rcResult = rc;
    const int cx = rc.Width();
    const int cy = rc.Height();
    // With the centre on a monitor the rectangle is moved, never resized. On a single monitor 1920
    // wide, a window 400 wide at left 1600 would end at 2000, so it moves to 1520. The bounds are
    // those of all monitors together, so a window may still straddle two of them.
    if (bCentreOnMonitor) {
        if (rcUnion.Width() <= 0 || rcUnion.Height() <= 0)
            return rcResult;
        if (rcResult.top < rcUnion.top)
            rcResult = VXRect::FromOriginSize(rcResult.left, rcUnion.top, cx, cy);
        else if (rcResult.bottom > rcUnion.bottom)
            rcResult = VXRect::FromOriginSize(rcResult.left, rcUnion.bottom - cy, cx, cy);
        if (rcResult.left < rcUnion.left)
            rcResult = VXRect::FromOriginSize(rcUnion.left, rcResult.top, cx, cy);
        else if (rcResult.right > rcUnion.right)
            rcResult = VXRect::FromOriginSize(rcUnion.right - cx, rcResult.top, cx, cy);
        return rcResult;
    }
    if (aMonitors.empty())
        return rcResult;
    // The centre lies on no monitor, as after a screen was unplugged, so the old position is
    // dropped and just the size is kept.
    const VXPoint ptMonitor = VXRect(aMonitors.front().rcMonitor).CenterPoint();
    return VXRect::FromOriginSize(ptMonitor.x - cx / 2, ptMonitor.y - cy / 2, cx, cy);
}

bool VXPopupWnd::ReadPlacement(WINDOWPLACEMENT* pPlacement)
{
    const CWString strName = GetPlacementName();
    if (strName.IsEmpty())
        return false;
    CSettingsKey key;
    if (!key.Open(kPreferencesKeyName))
        return false;
    // Cleared first, so bytes that the read does not fill are 0 and not stack contents.
    std::memset(pPlacement, 0, sizeof(*pPlacement));
    return key.ReadBinary(strName, pPlacement, c_nPlacementSize) > 0;
}

void VXPopupWnd::StorePlacement()
{
    const CWString strName = GetPlacementName();
    // A minimised window is skipped, which leaves the placement stored earlier in force.
    if (strName.IsEmpty() || !IsWindow() || ::IsIconic(m_hWnd))
        return;
    WINDOWPLACEMENT placement{};
    placement.length = c_nPlacementSize;
    if (!GetWindowPlacement(m_hWnd, &placement))
        return;
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName, kSettingsCreate))
        key.WriteBinary(strName, &placement, c_nPlacementSize);
}

bool VXPopupWnd::Create(bool bTopLevel, const VXWndRef& refOwner, VXSize size)
{
    // Set until the size is final, so AllowChildLayout refuses layout passes that the size changes
    // below would cause. There is no return before it is cleared again.
    creating = true;
    const VXWndRef refResolved = bTopLevel ? VXWndRef() : ResolveOwner(refOwner);
    DWORD dwStyle = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
    dwStyle |= IsResizable() ? (WS_THICKFRAME | WS_MAXIMIZEBOX) : WS_DLGFRAME;
    dwStyle |= bTopLevel ? WS_MINIMIZEBOX : WS_POPUP;
    // The desktop stands for "no owner" in ResolveOwner's answer, so the window is then created
    // without one.
    HWND hParent = refResolved.GetHwnd() == GetDesktopWindow() ? nullptr : refResolved.GetHwnd();
    const bool bCreated = VXWnd::Create(this, 0, c_pszClassName, GetTitle(), dwStyle, 0, nullptr, true, true,
                                        VXRect(0, 0, size.cx, size.cy), VXWndRef::FromHwnd(hParent));
    // This must come after the window is created, since OnCreateChildren sets the ideal size
    // during creation.
    if (size == VXSize(0, 0))
        size = GetIdealSize();
    int nShowCommand = GetShowCommand();
    bool bPlaced = false;
    if (bCreated && size != VXSize(0, 0)) {
        bPlaced = true;
        WINDOWPLACEMENT placement{};
        if (ReadPlacement(&placement)) {
            const VXRect rcNormal(placement.rcNormalPosition);
            if (IsResizable()) {
                // A stored size below what the window can be made (its content grew) grows.
                const VXSize sizeMin = GetMinTrackSize();
                // The stored size replaces the requested one. With 300 x 200 stored and a minimum
                // of (400, -1) the result is 400 x 200, because -1 loses against a real height.
                size = rcNormal.GetSize();
                size.cx = std::max(size.cx, sizeMin.cx);
                size.cy = std::max(size.cy, sizeMin.cy);
                placement.rcNormalPosition =
                    VXRect::FromOriginSize(rcNormal.left, rcNormal.top, size.cx, size.cy).ToRECT();
            } else
                placement.rcNormalPosition =
                    VXRect::FromOriginSize(rcNormal.left, rcNormal.top, size.cx, size.cy).ToRECT();
            placement.length = c_nPlacementSize;
            // Applying the placement must not show the window yet: its children have no layout
            // until RecalcLayout below. The stored show state is dropped and SW_SHOW replaces
            // GetShowCommand.
            placement.showCmd = SW_HIDE;
            SetWindowPlacement(m_hWnd, &placement);
            // The monitors may have changed since the placement was stored, so its position is
            // checked again.
            EnsureOnScreen(size);
            nShowCommand = SW_SHOW;
        } else {
            const VXRect rc = ComputeDefaultRect(GetWindowThreadProcessId(m_hWnd, nullptr), size, GetParentRef(),
                                                 VXWndRef());
            ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER);
        }
    }
    // Covers a window that did not end up at the wanted size, for example when no placement step
    // ran.
    if (bCreated && GetWindowRect().GetSize() != size)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Layout is allowed from here on, and one pass at the final size runs before the window is
    // shown.
    creating = false;
    if (bPlaced) {
        RecalcLayout(false);
        SetForegroundWindow(m_hWnd);
        ShowWindow(nShowCommand);
    }
    return bCreated;
}

int VXPopupWnd::DoModal(const VXWndRef& refOwner, VXSize size)
{
    if (!Create(false, refOwner, size))
        return -1;
    return RunModal();
}

int VXPopupWnd::RunModal()
{
    if (!IsWindow())
        return -1;
    modalResult = -1;
    ownerDisabled = false;
    // For an owned popup GetParent returns the owner. An owner that is already disabled is left
    // alone, so this popup won't enable what someone else disabled, such as an outer modal loop.
    HWND hOwner = ::GetParent(m_hWnd);
    if (hOwner && hOwner != GetDesktopWindow() && IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        ownerDisabled = true;
    }
    // Without the program's loop (tests, early dialogs) the kit windows filter their own keys.
    const PFNPRETRANSLATEMESSAGE pfnPrevious = SetMessagePreTranslator(nullptr);
    // Setting null above was the way to read the current filter. It goes straight back in, or the
    // fallback takes its place, and the previous value is restored after the loop so that nested
    // loops unwind correctly.
    SetMessagePreTranslator(pfnPrevious ? pfnPrevious : PopupPreTranslate);
    // The window can be destroyed inside the loop, yet modalResult is read afterwards, so the
    // object must outlive it.
    CKeepAlive keepAlive(this);
    // Stays 0 throughout, so the loop is not ended through this flag. The owner is enabled from
    // WindowProc and not after the loop.
    const int nNeverSet = 0;
    PumpMessagesUntil(m_hWnd, &nNeverSet);
    SetMessagePreTranslator(pfnPrevious);
    return modalResult;
}

// The flag is cleared first, so the second call, on WM_DESTROY after WM_CLOSE, does nothing. It
// needs the popup's handle to find the owner.
void VXPopupWnd::EnableOwner()
{
    if (!ownerDisabled)
        return;
    ownerDisabled = false;
    if (HWND hOwner = m_hWnd ? ::GetParent(m_hWnd) : nullptr)
        ::EnableWindow(hOwner, TRUE);
}

// Keeps the current size and, through SWP_SHOWWINDOW, also shows a hidden window.
void VXPopupWnd::CenterOnOwner()
{
    const VXSize size = IsWindow() ? GetWindowRect().GetSize() : VXSize();
    const DWORD nThread = m_hWnd ? GetWindowThreadProcessId(m_hWnd, nullptr) : GetCurrentThreadId();
    const VXRect rc = ComputeDefaultRect(nThread, size, GetParentRef(), VXWndRef());
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
}

void VXPopupWnd::EnsureOnScreen(VXSize size)
{
    if (!IsWindow() || ::IsIconic(m_hWnd))
        return;
    const VXRect rc = GetWindowRect();
    const VXPoint ptCentre = rc.CenterPoint();
    bool bOnMonitor = false;
    for (const auto& info : PopupMonitors()) {
        const VXRect rcMonitor(info.rcMonitor);
        if (VXRect::PtInRect(&rcMonitor, ptCentre.x, ptCentre.y))
            bOnMonitor = true;
    }
    // The centre decides: a window partly off the screen stays where it is as long as its centre
    // is on a monitor.
    if (rc.Width() >= kPopupMinOnScreen && rc.Height() >= kPopupMinOnScreen && bOnMonitor)
        return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER);
    CenterOnOwner();
}

bool VXPopupWnd::DialogKeysAllowed(const MSG* pMsg)
{
    if (!::IsWindowEnabled(m_hWnd) || FindWindowW(kPopupMenuClass, nullptr))
        return false;
    // The focused control gets the message itself with the query, so it can answer for this very
    // key; a multi-line edit, for instance, can keep Enter.
    return !(::SendMessageW(pMsg->hwnd, WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg)) &
             DLGC_WANTALLKEYS);
}

bool VXPopupWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && IsWindow()) {
        if (pMsg->wParam == VK_RETURN) {
            // A focused tab-stop button gets its click reported to the popup at once, with the
            // button's control ID. This path does not ask DialogKeysAllowed, as Enter belongs to
            // the button here.
            HWND hFocus = ::GetFocus();
            WCHAR szClass[16] = {};
            if (hFocus && (GetWindowLongW(hFocus, GWL_STYLE) & WS_TABSTOP) && GetClassNameW(hFocus, szClass, 16) &&
                CWString(szClass) == CWString(u"Button"))
                ::SendMessageW(m_hWnd, WM_COMMAND,
                               MAKEWPARAM(static_cast<WORD>(GetWindowLongPtrW(hFocus, GWLP_ID)), BN_CLICKED),
                               reinterpret_cast<LPARAM>(hFocus));
            else if (DialogKeysAllowed(pMsg))
                ::PostMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
        } else if (pMsg->wParam == VK_ESCAPE && DialogKeysAllowed(pMsg)) {
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        }
    }
    // The key still goes to the base class after a command was posted, and the base decides
    // whether it is consumed.
    return VXContainerWnd::PreTranslateMessage(pMsg);
}

LRESULT VXPopupWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // A window can be destroyed without a WM_CLOSE, so both messages are handled. Enabling the
    // owner before the popup disappears lets Windows activate it; with the owner still disabled,
    // another window would come to the front.
    if (nMessage == WM_CLOSE || nMessage == WM_DESTROY) {
        EnableOwner();
        StorePlacement();
    }
    return VXContainerWnd::WindowProc(nMessage, wParam, lParam);
}

void VXPopupWnd::OnCreateChildren()
{
    SetApplicationIcon(VXWndRef::FromWnd(this), true);
    SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), false);
    // The window size around an empty client area: frame and caption alone. Create uses the ideal
    // size when it is given (0, 0).
    idealSize = ClientToWindowSize(VXSize(0, 0), true);
}

bool VXPopupWnd::AllowChildLayout()
{
    return !creating && VXContainerWnd::AllowChildLayout();
}

bool VXPopupWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    DrawBackground(dc, rcClient);
    PaintItems(dc, ptCursor);
    return true;
}

void VXPopupWnd::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
    const VXSize sizeMin = GetMinTrackSize();
    // Each direction stands alone: -1 leaves the system's own minimum for that direction.
    if (sizeMin.cx != -1)
        pInfo->ptMinTrackSize.x = sizeMin.cx;
    if (sizeMin.cy != -1)
        pInfo->ptMinTrackSize.y = sizeMin.cy;
    VXContainerWnd::OnGetMinMaxInfo(pInfo);
}
