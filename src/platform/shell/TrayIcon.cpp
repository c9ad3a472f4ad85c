/*
 * Keeps one list of notification icons and shows it in one of two ways: as cells in a popup window
 * of its own when headless, otherwise through a CTraySniItem for each icon. Shell_NotifyIconW
 * checks the request, drops icons whose windows are gone, changes the list and lays the area out
 * again. Mouse messages on the popup are matched to a cell and posted to the icon's window.
 * Painting, hit tests and GetTrayIconRect all derive a cell from the icon's index, so they must
 * change together.
 */
#include "platform/shell/TrayIcon.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/ThreadChecker.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/SysColors.h"
#include "platform/shell/TraySni.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

const char16_t* const kTrayClassName = u"Shell_TrayWnd";
constexpr int kTrayIconSize = 16;

// The window and the id together identify an icon. There is no destructor to free m_hIcon, since
// moving an entry copies the raw handle; code that removes an entry must call TrayDestroyIcon
// first.
struct STrayIcon {
    HWND m_hWnd = nullptr;
    UINT m_uID = 0;
    UINT m_uCallbackMessage = 0;
    HICON m_hIcon = nullptr; // our copy
    CWString m_strTip;
    CWString m_strInfo;
    CWString m_strInfoTitle;
    UINT m_uVersion = 0;
    std::unique_ptr<CTraySniItem> m_spSni; // on a real desktop
};

struct STrayState {
    // Null while the area has no window, which is also the case when the icons are on a real
    // desktop.
    HWND m_hTray = nullptr;
    std::vector<STrayIcon> m_aIcons;
    ETrayDesktop m_eDesktop = ETrayDesktop::Automatic;
    std::string m_strBusAddress;
    // Filled when an icon cannot be created on the desktop and cleared by the next successful add.
    CWString m_strUnavailable;
};

STrayState& TrayState()
{
    static STrayState s_state;
    return s_state;
}

CThreadChecker& TrayThread()
{
    static CThreadChecker s_checker;
    return s_checker;
}

bool TrayIsHeadless()
{
    const ETrayDesktop eDesktop = TrayState().m_eDesktop;
    // An explicit choice made through SetTrayDesktop wins; only Automatic looks at the type of the
    // window backend.
    if (eDesktop != ETrayDesktop::Automatic)
        return eDesktop == ETrayDesktop::Headless;
    return dynamic_cast<CHeadlessBackend*>(&CWindowManager::Get().Backend()) != nullptr;
}

CWString TrayText(const WCHAR* pText, size_t nCapacity)
{
    size_t n = 0;
    // The caller's array may lack a terminator, so the scan stops one short of the capacity: 64
    // units give at most 63 characters.
    while (n < nCapacity - 1 && pText[n] != 0)
        ++n;
    return CWString(pText, static_cast<int>(n));
}

std::vector<STrayIcon>::iterator TrayFind(HWND hWnd, UINT uID)
{
    auto& aIcons = TrayState().m_aIcons;
    return std::find_if(aIcons.begin(), aIcons.end(),
                        [hWnd, uID](const STrayIcon& icon) { return icon.m_hWnd == hWnd && icon.m_uID == uID; });
}

void TrayDestroyIcon(STrayIcon& icon)
{
    if (icon.m_hIcon)
        DestroyIcon(icon.m_hIcon);
    // Cleared so that a second call on the same entry does nothing.
    icon.m_hIcon = nullptr;
}

// Icons whose windows are gone leave the area.
void TrayDropOrphans()
{
    auto& aIcons = TrayState().m_aIcons;
    for (auto it = aIcons.begin(); it != aIcons.end();) {
        if (IsWindow(it->m_hWnd)) {
            ++it;
            continue;
        }
        TrayDestroyIcon(*it);
        // Erasing also destroys the entry's CTraySniItem; erase returns the next entry, so the
        // loop does not advance by itself here.
        it = aIcons.erase(it);
    }
}

// Places the area in the primary monitor's bottom-right corner, sized to the icons; destroys
// it when none is left.
void TrayLayout()
{
    STrayState& state = TrayState();
    // The window is destroyed before its class is unregistered, because a class that still has a
    // window cannot be removed.
    if (state.m_aIcons.empty()) {
        if (state.m_hTray)
            DestroyWindow(state.m_hTray);
        state.m_hTray = nullptr;
        // Tests simulate a taskbar of this class too: leave the name free.
        UnregisterClassW(kTrayClassName, nullptr);
        return;
    }
    if (!state.m_hTray)
        return; // the icons are on the desktop's own area
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    const int cx = static_cast<int>(state.m_aIcons.size()) * kTrayCellSize;
    // Showing or moving the area must not take the activation from the program's own window.
    SetWindowPos(state.m_hTray, HWND_TOPMOST, info.rcMonitor.right - cx, info.rcMonitor.bottom - kTrayCellSize, cx,
                 kTrayCellSize, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(state.m_hTray, nullptr, TRUE);
}

void TrayPaint(HWND hWnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);
    RECT rc;
    GetClientRect(hWnd, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    // Centres the icon in its cell: a cell of 24 pixels would give an inset of 4.
    const int nInset = (kTrayCellSize - kTrayIconSize) / 2;
    int x = 0;
    for (const auto& icon : TrayState().m_aIcons) {
        if (icon.m_hIcon)
            DrawIconEx(hdc, x + nInset, nInset, icon.m_hIcon, kTrayIconSize, kTrayIconSize, 0, nullptr, DI_NORMAL);
        // The position advances for an icon without an image too, so the cells stay in step with
        // the hit test.
        x += kTrayCellSize;
    }
    EndPaint(hWnd, &ps);
}

bool TrayIsMouseMessage(UINT nMessage)
{
    // The range runs over the down, up and double-click messages of the left, right and middle
    // buttons; the wheel lies outside it.
    return nMessage == WM_MOUSEMOVE || (nMessage >= WM_LBUTTONDOWN && nMessage <= WM_MBUTTONDBLCLK);
}

void TrayMouse(UINT nMessage, LPARAM lParam)
{
    TrayDropOrphans();
    const int nIndex = GET_X_LPARAM(lParam) / kTrayCellSize;
    const auto& aIcons = TrayState().m_aIcons;
    // Division rounds towards zero, so an x of -1 would give index 0; the sign therefore needs its
    // own test.
    if (GET_X_LPARAM(lParam) < 0 || nIndex >= static_cast<int>(aIcons.size()))
        return;
    const STrayIcon& icon = aIcons[static_cast<size_t>(nIndex)];
    POINT pt;
    // lParam is relative to the tray window, while the callback carries screen coordinates.
    GetCursorPos(&pt);
    TrayPostCallback(icon.m_hWnd, icon.m_uID, icon.m_uCallbackMessage, icon.m_uVersion, nMessage, pt);
}

LRESULT CALLBACK TrayWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_PAINT) {
        TrayPaint(hWnd);
        return 0;
    }
    if (nMessage == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    // When TrayLayout destroys the window the list is already empty, so the loop has work only if
    // someone else destroyed it.
    if (nMessage == WM_NCDESTROY && TrayState().m_hTray == hWnd) {
        // Destroyed from outside (a test's clean-up): the icons go with it.
        for (auto& icon : TrayState().m_aIcons)
            TrayDestroyIcon(icon);
        TrayState().m_aIcons.clear();
        TrayState().m_hTray = nullptr;
    }
    if (TrayIsMouseMessage(nMessage)) {
        TrayMouse(nMessage, lParam);
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

bool TrayEnsureWindow()
{
    STrayState& state = TrayState();
    if (state.m_hTray && IsWindow(state.m_hTray))
        return true;
    WNDCLASSW wc{};
    // A class that is still registered is reused. CS_DBLCLKS is needed for the window to receive
    // double-click messages.
    if (!GetClassInfoW(nullptr, kTrayClassName, &wc)) {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = TrayWindowProc;
        wc.lpszClassName = kTrayClassName;
        if (!RegisterClassW(&wc))
            return false;
    }
    // Created hidden and one cell wide; TrayLayout gives it its size and place and shows it.
    state.m_hTray = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTrayClassName, u"", WS_POPUP, 0, 0,
                                    kTrayCellSize, kTrayCellSize, nullptr, nullptr, nullptr, nullptr);
    return state.m_hTray != nullptr;
}

size_t TrayTipCapacity(DWORD cbSize)
{
    // The oldest structure has a shorter tip, and reading 128 units from it would run past the
    // field.
    return cbSize == kNotifyIconDataV1Size ? 64 : 128;
}

STraySniState TraySniStateOf(const STrayIcon& icon)
{
    STraySniState state;
    state.m_hWnd = icon.m_hWnd;
    state.m_uID = icon.m_uID;
    state.m_uCallbackMessage = icon.m_uCallbackMessage;
    state.m_uVersion = icon.m_uVersion;
    state.m_strTip = icon.m_strTip;
    TraySniSetIcon(state, icon.m_hIcon);
    return state;
}

void TraySniUpdate(const STrayIcon& icon, UINT uFlags)
{
    // Does nothing for a headless icon, which has no item. The two flags tell the item whether its
    // image or its tip was set.
    if (icon.m_spSni)
        icon.m_spSni->Update(TraySniStateOf(icon), (uFlags & NIF_ICON) != 0, (uFlags & NIF_TIP) != 0);
}

// Only fields whose flag is set change, so a modify call can replace the tip and leave the icon
// alone.
void TrayApply(STrayIcon& icon, const NOTIFYICONDATAW& data)
{
    if (data.uFlags & NIF_MESSAGE)
        icon.m_uCallbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) {
        TrayDestroyIcon(icon);
        // A copy lets the caller destroy its own icon afterwards; a null handle with NIF_ICON
        // removes the image.
        icon.m_hIcon = data.hIcon ? CopyIcon(data.hIcon) : nullptr;
    }
    if (data.uFlags & NIF_TIP)
        icon.m_strTip = TrayText(data.szTip, TrayTipCapacity(data.cbSize));
    // The oldest structure ends before the info fields, so they are not read from it.
    if ((data.uFlags & NIF_INFO) && data.cbSize != kNotifyIconDataV1Size) {
        icon.m_strInfo = TrayText(data.szInfo, std::size(data.szInfo));
        icon.m_strInfoTitle = TrayText(data.szInfoTitle, std::size(data.szInfoTitle));
    }
}

bool TrayKnownSize(DWORD cbSize)
{
    // The size decides which fields may be read, so a size other than these three is refused
    // outright.
    return cbSize == sizeof(NOTIFYICONDATAW) || cbSize == kNotifyIconDataV3Size || cbSize == kNotifyIconDataV1Size;
}

} // namespace

BOOL Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW pData)
{
    TrayThread().Check();
    if (!pData || !TrayKnownSize(pData->cbSize) || !IsWindow(pData->hWnd))
        return FALSE;
    const bool bHeadless = TrayIsHeadless();
    TrayDropOrphans();
    // Looked up only after the orphans are dropped, because erasing entries invalidates iterators.
    auto it = TrayFind(pData->hWnd, pData->uID);
    switch (dwMessage) {
    case NIM_ADD: {
        if (it != TrayState().m_aIcons.end() || (bHeadless && !TrayEnsureWindow()))
            return FALSE;
        STrayIcon icon;
        icon.m_hWnd = pData->hWnd;
        icon.m_uID = pData->uID;
        TrayApply(icon, *pData);
        if (!bHeadless) {
            // On failure the last argument receives the reason that GetTrayUnavailableReason
            // returns, and the icon copied by TrayApply has to be freed by hand.
            icon.m_spSni = CTraySniItem::Create(TrayState().m_strBusAddress, TraySniStateOf(icon),
                                                TrayState().m_strUnavailable);
            if (!icon.m_spSni) {
                TrayDestroyIcon(icon);
                return FALSE;
            }
        }
        TrayState().m_strUnavailable = CWString();
        TrayState().m_aIcons.push_back(std::move(icon));
        TrayLayout();
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == TrayState().m_aIcons.end())
            return FALSE;
        TrayApply(*it, *pData);
        TraySniUpdate(*it, pData->uFlags);
        TrayLayout();
        return TRUE;
    case NIM_DELETE:
        if (it == TrayState().m_aIcons.end())
            return FALSE;
        TrayDestroyIcon(*it);
        TrayState().m_aIcons.erase(it);
        TrayLayout();
        return TRUE;
    case NIM_SETVERSION:
        // The oldest structure has no version field to read.
        if (it == TrayState().m_aIcons.end() || pData->cbSize == kNotifyIconDataV1Size ||
            pData->uVersion > NOTIFYICON_VERSION_4)
            return FALSE;
        it->m_uVersion = pData->uVersion;
        TraySniUpdate(*it, 0);
        return TRUE;
    case NIM_SETFOCUS:
        // Reports only whether the icon exists; no focus is moved.
        return it != TrayState().m_aIcons.end() ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

void TrayPostCallback(HWND hWnd, UINT uID, UINT uCallbackMessage, UINT uVersion, UINT nMessage, POINT pt)
{
    // No callback message was set with NIF_MESSAGE, so there is nothing to post.
    if (uCallbackMessage == 0)
        return;
    // Version 4 puts the screen point in wParam and the event with the id in lParam: WM_LBUTTONUP
    // (0x0202) for id 5 gives 0x00050202. Only the low 16 bits of the id fit.
    if (uVersion >= NOTIFYICON_VERSION_4) {
        const WPARAM wAnchor = MAKEWPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
        PostMessageW(hWnd, uCallbackMessage, wAnchor, MAKELPARAM(static_cast<WORD>(nMessage), static_cast<WORD>(uID)));
        return;
    }
    // Earlier versions get the id in wParam and the bare message in lParam. NOTIFYICON_VERSION
    // adds a second message after a button is released: NIN_SELECT for the left, WM_CONTEXTMENU
    // for the right.
    PostMessageW(hWnd, uCallbackMessage, uID, static_cast<LPARAM>(nMessage));
    if (uVersion == NOTIFYICON_VERSION && nMessage == WM_LBUTTONUP)
        PostMessageW(hWnd, uCallbackMessage, uID, NIN_SELECT);
    if (uVersion == NOTIFYICON_VERSION && nMessage == WM_RBUTTONUP)
        PostMessageW(hWnd, uCallbackMessage, uID, WM_CONTEXTMENU);
}

void SetTrayDesktop(ETrayDesktop eDesktop, std::string strBusAddress)
{
    TrayThread().Check();
    // Icons already added keep their present form; the bus address is read only when a later
    // NIM_ADD creates an item.
    TrayState().m_eDesktop = eDesktop;
    TrayState().m_strBusAddress = std::move(strBusAddress);
}

CWString GetTrayUnavailableReason()
{
    return TrayState().m_strUnavailable;
}

HWND GetTrayWindow()
{
    return TrayState().m_hTray;
}

bool GetTrayIconRect(HWND hWnd, UINT uID, RECT& rcIcon)
{
    const auto it = TrayFind(hWnd, uID);
    RECT rcTray;
    // Without a tray window there is no rectangle to give, and rcIcon is left as it was.
    if (it == TrayState().m_aIcons.end() || !GetWindowRect(TrayState().m_hTray, &rcTray))
        return false;
    // The icon at index 2 starts two cells right of the window's left edge.
    const int x = rcTray.left + static_cast<int>(it - TrayState().m_aIcons.begin()) * kTrayCellSize;
    rcIcon = RECT{x, rcTray.top, x + kTrayCellSize, rcTray.top + kTrayCellSize};
    return true;
}

CWString GetTrayIconTip(HWND hWnd, UINT uID)
{
    const auto it = TrayFind(hWnd, uID);
    // An unknown icon and one without a tip both give an empty string.
    return it == TrayState().m_aIcons.end() ? CWString() : it->m_strTip;
}
