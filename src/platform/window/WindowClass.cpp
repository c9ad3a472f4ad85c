// Window classes: registration and queries.

#include <algorithm>

#include "platform/base/Waitable.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

// Turns class descriptions into registered window classes and answers queries about them. Both
// registration calls end in one helper, which checks the description, copies it into a class
// object and hands that to the window manager. Unregistering and the class info queries look the
// class up by name, while the class name query goes from a window to its class. The manager's
// shared state is touched only while a CWaitLock is held.
ATOM RegisterClassFrom(const WNDCLASSEXW& wc)
{
    // The order of the tests matters: an integer resource value is a small number in pointer form,
    // so it has to be turned away before the last test reads the first character.
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName)
        return 0;
    if (wc.cbClsExtra < 0 || wc.cbWndExtra < 0)
        return 0;
    auto spClass = std::make_shared<CWindowClass>();
    spClass->m_strName = CWString(wc.lpszClassName);
    spClass->m_nStyle = wc.style;
    spClass->m_pfnWndProc = wc.lpfnWndProc;
    spClass->m_nClassExtra = wc.cbClsExtra;
    spClass->m_nWindowExtra = wc.cbWndExtra;
    spClass->m_hInstance = wc.hInstance;
    spClass->m_hIcon = wc.hIcon;
    spClass->m_hIconSmall = wc.hIconSm;
    spClass->m_hCursor = wc.hCursor;
    spClass->m_hbrBackground = wc.hbrBackground;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName))
        spClass->m_strMenuName = CWString(wc.lpszMenuName);

    // The object is filled in before the lock is taken, so only the atom and the insertion happen
    // under it.
    CWaitLock lock;
    auto& manager = CWindowManager::Get();
    spClass->m_nAtom = manager.AtomForNameLocked(spClass->m_strName, true);
    if (!spClass->m_nAtom)
        return 0;
    // Read the atom now, because the move in the return statement gives spClass away.
    const ATOM nAtom = spClass->m_nAtom;
    return manager.AddClassLocked(std::move(spClass)) ? nAtom : 0;
}

} // namespace

ATOM RegisterClassW(const WNDCLASSW* pClass)
{
    if (!pClass)
        return 0;
    // The values match WNDCLASSEXW by position; the trailing null is hIconSm, which the older
    // structure does not have.
    WNDCLASSEXW wc{sizeof(WNDCLASSEXW),   pClass->style,        pClass->lpfnWndProc,   pClass->cbClsExtra,
                   pClass->cbWndExtra,    pClass->hInstance,    pClass->hIcon,         pClass->hCursor,
                   pClass->hbrBackground, pClass->lpszMenuName, pClass->lpszClassName, nullptr};
    return RegisterClassFrom(wc);
}

ATOM RegisterClassExW(const WNDCLASSEXW* pClass)
{
    if (!pClass || pClass->cbSize != sizeof(WNDCLASSEXW))
        return 0;
    return RegisterClassFrom(*pClass);
}

// One class namespace per process: hInstance is recorded but not part of a class's identity.
BOOL UnregisterClassW(LPCWSTR pszClassName, HINSTANCE)
{
    CWaitLock lock;
    auto& manager = CWindowManager::Get();
    auto spClass = manager.FindClassLocked(pszClassName);
    if (!spClass || spClass->m_nWindowCount > 0)
        return FALSE;
    return manager.RemoveClassLocked(spClass->m_nAtom) ? TRUE : FALSE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR pszClassName, WNDCLASSEXW* pClass)
{
    if (!pClass)
        return FALSE;
    CWaitLock lock;
    auto spClass = CWindowManager::Get().FindClassLocked(pszClassName);
    if (!spClass)
        return FALSE;
    // The name pointer stays valid while the class is registered, as callers expect.
    *pClass = WNDCLASSEXW{sizeof(WNDCLASSEXW),
                          spClass->m_nStyle,
                          spClass->m_pfnWndProc,
                          spClass->m_nClassExtra,
                          spClass->m_nWindowExtra,
                          spClass->m_hInstance,
                          spClass->m_hIcon,
                          spClass->m_hCursor,
                          spClass->m_hbrBackground,
                          spClass->m_strMenuName.IsEmpty() ? nullptr : spClass->m_strMenuName.GetString(),
                          spClass->m_strName.GetString(),
                          spClass->m_hIconSmall};
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR pszClassName, WNDCLASSW* pClass)
{
    if (!pClass)
        return FALSE;
    WNDCLASSEXW wc{};
    // The nested call takes the lock itself. pClass is written only after it succeeds, so a failed
    // query leaves the caller's structure as it was.
    if (!GetClassInfoExW(hInstance, pszClassName, &wc))
        return FALSE;
    *pClass = WNDCLASSW{wc.style, wc.lpfnWndProc, wc.cbClsExtra,    wc.cbWndExtra,   wc.hInstance,
                        wc.hIcon, wc.hCursor,     wc.hbrBackground, wc.lpszMenuName, wc.lpszClassName};
    return TRUE;
}

int GetClassNameW(HWND hWnd, LPWSTR pszBuffer, int nMaxCount)
{
    if (!pszBuffer || nMaxCount <= 0)
        return 0;
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd || !pWnd->m_spClass) {
        pszBuffer[0] = 0;
        return 0;
    }
    const CWString& strName = pWnd->m_spClass->m_strName;
    // One place is kept for the terminator: with nMaxCount 4 the name "Button" gives nCopy 3, so
    // the buffer holds "But" and the result is 3.
    const int nCopy = std::min(strName.GetLength(), nMaxCount - 1);
    std::copy_n(strName.GetString(), nCopy, pszBuffer);
    pszBuffer[nCopy] = 0;
    return nCopy;
}
