// DefWindowProcW: the default handling of the window core's messages. The input layer
// answers its own messages first through IWindowInputHooks::DefWindowProc.

#include <algorithm>

#include "platform/base/Waitable.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/NonClient.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBarTrack.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

LRESULT OnNcCreate(HWND hWnd, LPARAM lParam)
{
    const auto* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // A name that is a resource id is a small number in pointer form and must not be read as text.
    // The window then keeps the text it has, and creation still goes on with TRUE.
    if (pCreate && pCreate->lpszName && !IS_INTRESOURCE(pCreate->lpszName)) {
        const CWString strText(pCreate->lpszName);
        CWaitLock lock;
        if (CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd))
            pWnd->m_strText = strText;
    }
    return TRUE;
}

LRESULT OnNcCalcSize(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    {
        // The styles are copied out so that the rectangle is worked out without the lock.
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd)
            return 0;
        dwStyle = pWnd->m_dwStyle;
        dwExStyle = pWnd->m_dwExStyle;
    }
    // lParam has two forms: with wParam set it points to NCCALCSIZE_PARAMS, whose first rectangle
    // is the proposed window rectangle; otherwise it points to a plain RECT. Either way the client
    // rectangle replaces it in place, and the return value is 0.
    RECT* prc = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    if (prc)
        *prc = DefaultClientRect(*prc, dwStyle, dwExStyle);
    return 0;
}

LRESULT OnSetText(HWND hWnd, LPARAM lParam)
{
    const auto* psz = reinterpret_cast<LPCWSTR>(lParam);
    // Null text clears the window's text instead of failing; FALSE is returned only when the
    // window is not found. The copy is made before the lock is taken.
    const CWString strText = psz ? CWString(psz) : CWString();
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd)
        return FALSE;
    pWnd->m_strText = strText;
    return TRUE;
}

LRESULT OnGetText(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    auto* pszBuffer = reinterpret_cast<LPWSTR>(lParam);
    const int nMax = static_cast<int>(wParam);
    if (!pszBuffer || nMax <= 0)
        return 0;
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    // Even when the window is gone the caller gets a terminated, empty string.
    if (!pWnd) {
        pszBuffer[0] = 0;
        return 0;
    }
    // wParam counts the terminator too. For the text "Hello" and wParam 4, min(5, 3) copies "Hel",
    // the terminator goes to index 3 and 3 is returned. With wParam 1 only the terminator is
    // written.
    const int nCopy = std::min(pWnd->m_strText.GetLength(), nMax - 1);
    std::copy_n(pWnd->m_strText.GetString(), nCopy, pszBuffer);
    pszBuffer[nCopy] = 0;
    return nCopy;
}

LRESULT OnGetTextLength(HWND hWnd)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    // The terminator is not counted, so a buffer for WM_GETTEXT needs one character more.
    return pWnd ? pWnd->m_strText.GetLength() : 0;
}

// Fills what the DC may draw with the class's background brush; 0 when there is none.
LRESULT OnEraseBackground(HWND hWnd, HDC hdc)
{
    HBRUSH hbrBackground = nullptr;
    {
        // Only the brush handle is read under the lock; the drawing happens after it is released.
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (pWnd && pWnd->m_spClass)
            hbrBackground = pWnd->m_spClass->m_hbrBackground;
    }
    if (!hbrBackground)
        return 0;
    RECT rcClip;
    // The clip box encloses everything the DC can draw, so filling it covers the area to erase
    // without asking for the window's size.
    if (GetClipBox(hdc, &rcClip) != ERROR)
        FillRect(hdc, &rcClip, hbrBackground);
    return 1;
}

LRESULT OnNcHitTest(HWND hWnd, LPARAM lParam)
{
    CWaitLock lock;
    auto& manager = CWindowManager::Get();
    CWindowObject* pWnd = manager.FindLocked(hWnd);
    if (!pWnd)
        return HTNOWHERE;
    // The point comes in screen coordinates and is made relative to the client area.
    const POINT ptOrigin = manager.ClientOriginLocked(pWnd);
    const LONG x = GET_X_LPARAM(lParam) - ptOrigin.x;
    const LONG y = GET_Y_LPARAM(lParam) - ptOrigin.y;
    const LONG cx = pWnd->m_rcClient.right - pWnd->m_rcClient.left;
    const LONG cy = pWnd->m_rcClient.bottom - pWnd->m_rcClient.top;
    // The right and bottom edges are outside. With the client origin at (100, 50) and a size of
    // 200 x 100, the point (299, 149) becomes (199, 99) and is HTCLIENT, while (300, 149) gives x
    // = 200 and HTNOWHERE. The frame is not told apart here.
    return x >= 0 && y >= 0 && x < cx && y < cy ? HTCLIENT : HTNOWHERE;
}

void SendSizeAndMove(HWND hWnd, UINT nFlags)
{
    WPARAM nSizeType = SIZE_RESTORED;
    LPARAM lSize = 0;
    LPARAM lMove = 0;
    {
        // Both messages are packed under the lock but sent after it is released, because they run
        // the window's own procedure.
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd)
            return;
        const RECT& rc = pWnd->m_rcClient;
        // WS_MAXIMIZE is tested first, so it wins when both style bits are set.
        if (pWnd->m_dwStyle & WS_MAXIMIZE)
            nSizeType = SIZE_MAXIMIZED;
        else if (pWnd->m_dwStyle & WS_MINIMIZE)
            nSizeType = SIZE_MINIMIZED;
        lSize = MAKELPARAM(static_cast<WORD>(rc.right - rc.left), static_cast<WORD>(rc.bottom - rc.top));
        // Position relative to the parent's client area or the screen can be negative: -8 is
        // packed as 0xFFF8, which the receiver must read back as a signed 16-bit value.
        lMove = MAKELPARAM(static_cast<WORD>(rc.left), static_cast<WORD>(rc.top));
    }
    // The flags can hold back either message on its own; when both are sent, the size goes first.
    if (!(nFlags & kSwpNoClientSize))
        SendMessageW(hWnd, WM_SIZE, nSizeType, lSize);
    if (!(nFlags & kSwpNoClientMove))
        SendMessageW(hWnd, WM_MOVE, 0, lMove);
}

// The point in lParam of WM_CONTEXTMENU: screen coordinates, or -1 when the keyboard asked.
void SendContextMenu(HWND hWnd, LPARAM lParam)
{
    // wParam names the window the request began in and stays the same while parents are asked in
    // turn.
    SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), lParam);
}

LRESULT OnSysCommand(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    // The low four bits can carry extra data and are masked off. A press on the vertical scroll
    // bar arrives as SC_VSCROLL | HTVSCROLL, 0xF070 | 7 = 0xF077, and matches SC_VSCROLL again
    // after the mask.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE:
        // Sent as WM_CLOSE rather than destroying the window here, so that its procedure can ask
        // the user or refuse.
        SendMessageW(hWnd, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(hWnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(hWnd, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(hWnd, SW_RESTORE);
        break;
    case SC_VSCROLL:
    case SC_HSCROLL:
        // lParam still holds the screen position of the press that WM_NCLBUTTONDOWN passed on, and
        // the tracking starts from there.
        BeginWindowScrollBarTrack(hWnd, (wParam & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ,
                                  POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    default:
        break;
    }
    return 0;
}

void OnSetRedraw(HWND hWnd, WPARAM wParam)
{
    CWaitLock lock;
    // Only the style bit changes. Nothing is invalidated or painted when it comes back, so the
    // program has to ask for the repaint. While it is off, a top-level window is also missing from
    // the composited desktop.
    if (CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd)) {
        if (wParam)
            pWnd->m_dwStyle |= WS_VISIBLE;
        else
            pWnd->m_dwStyle &= ~WS_VISIBLE;
    }
}

// The application command of a media, volume or browser key: 1-3 for the browser keys, 8-14
// from mute to play/pause, in the order of their virtual keys; 0 for any other key.
WORD AppCommandOfKey(WPARAM nVirtualKey)
{
    if (nVirtualKey >= VK_BROWSER_BACK && nVirtualKey <= VK_BROWSER_REFRESH)
        return static_cast<WORD>(nVirtualKey - VK_BROWSER_BACK + 1);
    // VK_VOLUME_UP lies two above VK_VOLUME_MUTE, so it gives 2 + 8 = 10, the volume-up command.
    if (nVirtualKey >= VK_VOLUME_MUTE && nVirtualKey <= VK_MEDIA_PLAY_PAUSE)
        return static_cast<WORD>(nVirtualKey - VK_VOLUME_MUTE + 8);
    return 0;
}

} // namespace

// Sends WM_SIZE and WM_MOVE as the default WM_WINDOWPOSCHANGED does; creation uses it too.
void SendSizeAndMoveMessages(HWND hWnd, UINT nFlags)
{
    SendSizeAndMove(hWnd, nFlags);
}

LRESULT DefWindowProcW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    // When the input layer takes the message, its lResult is final and the cases below do not run.
    if (CWindowManager::Get().InputHooks().DefWindowProc(hWnd, nMessage, wParam, lParam, lResult))
        return lResult;

    switch (nMessage) {
    case WM_NCCREATE:
        return OnNcCreate(hWnd, lParam);
    case WM_NCCALCSIZE:
        return OnNcCalcSize(hWnd, wParam, lParam);
    case WM_CLOSE:
        // A window that wants to stay open must handle WM_CLOSE itself and not pass it on.
        DestroyWindow(hWnd);
        return 0;
    case WM_SETTEXT: {
        // The text is stored before the frame is painted, so the caption can show the new title.
        const LRESULT lSet = OnSetText(hWnd, lParam);
        if (lSet && HasCaption(hWnd))
            PaintDefaultFrame(hWnd, nullptr, GetActiveWindow() == hWnd);
        return lSet;
    }
    case WM_GETTEXT:
        return OnGetText(hWnd, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return OnGetTextLength(hWnd);
    // The empty BeginPaint and EndPaint pair validates the update region; without it WM_PAINT
    // would keep coming back.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hWnd, &ps))
            EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return OnEraseBackground(hWnd, reinterpret_cast<HDC>(wParam));
    case WM_NCPAINT:
        PaintDefaultFrame(hWnd, reinterpret_cast<HRGN>(wParam), GetActiveWindow() == hWnd);
        return 0;
    // The look follows wParam, the state being changed to, instead of asking which window is
    // active as WM_NCPAINT does. TRUE lets the change go ahead.
    case WM_NCACTIVATE:
        if (HasCaption(hWnd))
            PaintDefaultFrame(hWnd, nullptr, wParam != 0);
        return TRUE;
    case WM_NCHITTEST:
        return OnNcHitTest(hWnd, lParam);
    // WM_SIZE and WM_MOVE for a position change come from here, so a procedure that keeps this
    // message to itself does not get them from it.
    case WM_WINDOWPOSCHANGED: {
        const auto* pPos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pPos)
            SendSizeAndMove(hWnd, pPos->flags);
        return 0;
    }
    case WM_SETREDRAW:
        OnSetRedraw(hWnd, wParam);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // A press on a scroll bar starts its tracking, as the system menu's commands do.
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            SendMessageW(hWnd, WM_SYSCOMMAND, (wParam == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) | wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        return OnSysCommand(hWnd, wParam, lParam);
    case WM_RBUTTONUP: {
        // These are client coordinates, read as signed because the mouse can be left of or above
        // the client area. WM_CONTEXTMENU wants screen coordinates, hence the conversion.
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(hWnd, &pt);
        SendContextMenu(hWnd, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        return 0;
    }
    case WM_NCRBUTTONUP:
        // Non-client mouse messages already carry screen coordinates, so lParam goes on unchanged.
        SendContextMenu(hWnd, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window the key was typed in, as the system menu's Close.
        if (wParam == VK_F4) {
            SendMessageW(GetAncestor(hWnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        // Other keys pressed with Alt are treated like plain ones, so a media key works with Alt
        // held too.
        [[fallthrough]];
    case WM_KEYDOWN:
        // A media key that no hot key took reaches the program as an application command.
        if (const WORD nAppCommand = AppCommandOfKey(wParam))
            SendMessageW(hWnd, WM_APPCOMMAND, reinterpret_cast<WPARAM>(hWnd),
                         MAKELPARAM(0, nAppCommand | FAPPCOMMAND_KEY));
        return 0;
    // The parent's result is returned, so the sender learns whether it was acted on. Testing
    // WS_CHILD matters because GetParent gives a popup's owner, which is not to be asked.
    case WM_APPCOMMAND:
        // A child that does not act on it lets its parent decide, up to the top-level window.
        if ((GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) && GetParent(hWnd))
            return SendMessageW(GetParent(hWnd), WM_APPCOMMAND, wParam, lParam);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // A negative key state means the key is down, so this is the menu key or Shift+F10. Both
        // key-up messages are needed, as F10 arrives as a system key.
        if (wParam == VK_APPS || (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0))
            SendContextMenu(hWnd, -1);
        return 0;
    case WM_CONTEXTMENU:
        // A child that does not show a menu lets its parent decide.
        if ((GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) && GetParent(hWnd))
            SendMessageW(GetParent(hWnd), WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_QUERYENDSESSION:
        // Agrees to the end of the session; a window with unsaved work has to answer this itself.
        return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1; // the list box acts on the key itself
    default:
        return 0;
    }
}
