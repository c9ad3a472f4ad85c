// Window text and window longs.

#include <algorithm>
#include <cstring>

#include "platform/base/Waitable.h"
#include "platform/window/Message.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

// True when the window belongs to the calling thread (messages go straight to it).
bool IsOwnThread(HWND hWnd, CWString* pstrText)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    // A stale handle gives false with the text left empty, so GetWindowTextW then stores an empty
    // string and GetWindowTextLengthW returns 0.
    if (!pWnd)
        return false;
    if (pWnd->m_spQueue && pWnd->m_spQueue->IsCurrentThread())
        return true;
    // Copied under the same lock as the thread test, so the caller can read its copy after the
    // lock is released, even if the window is destroyed meanwhile.
    if (pstrText)
        *pstrText = pWnd->m_strText;
    return false;
}

// The sign is tested first because a negative index would wrap to a huge size_t. The whole value
// must fit: with 16 extra bytes and an 8-byte LONG_PTR, offsets 0 to 8 pass, and 9 fails since 9 +
// 8 = 17.
bool ExtraOffsetValid(const CWindowObject* pWnd, int nIndex)
{
    return nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(LONG_PTR) <= pWnd->m_abExtra.size();
}

// Works in two locked steps with a send between them, because no window procedure may run while
// CWaitLock is held. Returns the style from before the change, or 0 when either lookup finds no
// window.
LONG_PTR ChangeStyle(HWND hWnd, int nIndex, LONG_PTR nNewValue)
{
    DWORD dwOld;
    {
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd)
            return 0;
        dwOld = nIndex == GWL_STYLE ? pWnd->m_dwStyle : pWnd->m_dwExStyle;
    }
    STYLESTRUCT style{dwOld, static_cast<DWORD>(nNewValue)};
    SendMessageW(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&style));
    {
        // The WM_STYLECHANGING handler may have destroyed the window, so it is looked up again.
        // The handler was given a pointer to style, so the value stored is styleNew as the handler
        // left it.
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd)
            return 0;
        (nIndex == GWL_STYLE ? pWnd->m_dwStyle : pWnd->m_dwExStyle) = style.styleNew;
    }
    SendMessageW(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&style));
    return static_cast<LONG_PTR>(dwOld);
}

} // namespace

BOOL SetWindowTextW(HWND hWnd, LPCWSTR pszText)
{
    if (!IsWindow(hWnd))
        return FALSE;
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pszText)) ? TRUE : FALSE;
}

// On the window's own thread the procedure answers WM_GETTEXT and may give text other than
// m_strText. For other threads the stored text is copied without a message, so the call does not
// wait for the window's thread.
int GetWindowTextW(HWND hWnd, LPWSTR pszBuffer, int nMaxCount)
{
    if (!pszBuffer || nMaxCount <= 0)
        return 0;
    CWString strText;
    if (IsOwnThread(hWnd, &strText))
        return static_cast<int>(
            SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(pszBuffer)));
    // One place is kept for the terminator: for a five-character text and nMaxCount 4, min(5, 3)
    // copies three characters and returns 3.
    const int nCopy = std::min(strText.GetLength(), nMaxCount - 1);
    std::copy_n(strText.GetString(), nCopy, pszBuffer);
    pszBuffer[nCopy] = 0;
    return nCopy;
}

int GetWindowTextLengthW(HWND hWnd)
{
    CWString strText;
    if (IsOwnThread(hWnd, &strText))
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    return strText.GetLength();
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd)
        return 0;
    switch (nIndex) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(pWnd->m_dwStyle);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(pWnd->m_dwExStyle);
    case GWLP_ID:
        return pWnd->m_nId;
    case GWLP_USERDATA:
        return pWnd->m_nUserData;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(pWnd->m_pfnWndProc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(pWnd->m_hInstance);
    case GWLP_HWNDPARENT:
        // IsTopLevel also holds for message-only windows, so they give their owner here. A child
        // gives its parent, and a hidden root, which has no parent, gives 0.
        if (pWnd->IsTopLevel())
            return reinterpret_cast<LONG_PTR>(pWnd->m_hOwner);
        return reinterpret_cast<LONG_PTR>(pWnd->m_pParent ? pWnd->m_pParent->m_hWnd : nullptr);
    default:
        break;
    }
    // Whatever is left is taken as a byte offset into the extra bytes; an unknown negative index
    // also ends here and gives 0.
    if (!ExtraOffsetValid(pWnd, nIndex))
        return 0;
    LONG_PTR nValue;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&nValue, pWnd->m_abExtra.data() + nIndex, sizeof(nValue));
    return nValue;
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR nNewValue)
{
    // Handled before the lock is taken, since ChangeStyle sends messages.
    if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
        return ChangeStyle(hWnd, nIndex, nNewValue);

    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd || pWnd->m_eRoot != EWindowRoot::None)
        return 0;
    LONG_PTR nOld = 0;
    switch (nIndex) {
    case GWLP_ID:
        std::swap(nOld, pWnd->m_nId);
        pWnd->m_nId = nNewValue;
        return nOld;
    case GWLP_USERDATA:
        nOld = pWnd->m_nUserData;
        pWnd->m_nUserData = nNewValue;
        return nOld;
    case GWLP_WNDPROC:
        // Subclassing: the caller keeps the old procedure and chains with CallWindowProc.
        nOld = reinterpret_cast<LONG_PTR>(pWnd->m_pfnWndProc);
        pWnd->m_pfnWndProc = reinterpret_cast<WNDPROC>(nNewValue);
        return nOld;
    case GWLP_HINSTANCE:
        nOld = reinterpret_cast<LONG_PTR>(pWnd->m_hInstance);
        pWnd->m_hInstance = reinterpret_cast<HINSTANCE>(nNewValue);
        return nOld;
    case GWLP_HWNDPARENT: {
        // Sets the owner of a top-level window; a window cannot own itself or its owners.
        if (!pWnd->IsTopLevel())
            return 0;
        const HWND hNewOwner = reinterpret_cast<HWND>(nNewValue);
        // Follows the owners upwards from the new one. If A is owned by B, making A the owner of B
        // visits A, then B, and is refused; a closed ring of owners would keep this loop from
        // ending.
        for (CWindowObject* p = CWindowManager::Get().FindLocked(hNewOwner); p;
             p = CWindowManager::Get().FindLocked(p->m_hOwner)) {
            if (p == pWnd)
                return 0;
        }
        // Null is accepted and clears the owner; any other value must be the handle of a window in
        // the table.
        if (hNewOwner && !CWindowManager::Get().FindLocked(hNewOwner))
            return 0;
        nOld = reinterpret_cast<LONG_PTR>(pWnd->m_hOwner);
        pWnd->m_hOwner = hNewOwner;
        return nOld;
    }
    default:
        break;
    }
    if (!ExtraOffsetValid(pWnd, nIndex))
        return 0;
    std::memcpy(&nOld, pWnd->m_abExtra.data() + nIndex, sizeof(nOld));
    std::memcpy(pWnd->m_abExtra.data() + nIndex, &nNewValue, sizeof(nNewValue));
    return nOld;
}
