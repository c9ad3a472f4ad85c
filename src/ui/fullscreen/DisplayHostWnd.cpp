/*
 * Keeps the process's own titled pop-ups above the full-screen window, and keeps that window
 * disabled while a raised one is shown. A KeepDialogsOnTop call lists the top-level windows,
 * raises those that pass the dialog test, then drops raised ones that have been closed or hidden.
 * Two sets carry the state between calls: m_setRaised holds the dialogs the window is disabled
 * for, m_setTopmost those already brought forward. The end of the window or of the object undoes
 * both.
 */
#include "ui/fullscreen/DisplayHostWnd.h"

#include <unistd.h>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "platform/window/WinUser.h"
#include "system/window/MonitorList.h"
#include "system/window/WindowGeometry.h"
#include "system/window/WindowRelations.h"

namespace {

constexpr int kTitleLength = 256;

// A shown pop-up of this process with a caption or border and a title: a dialog of the program.
bool IsProgramDialog(HWND hWnd)
{
    if (!::IsWindowVisible(hWnd))
        return false;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a pop-up with any one of these bits
    // passes.
    const LONG_PTR nStyle = ::GetWindowLongPtrW(hWnd, GWL_STYLE);
    if (!(nStyle & WS_POPUP) || !(nStyle & (WS_CAPTION | WS_BORDER | WS_DLGFRAME)))
        return false;
    WCHAR szTitle[kTitleLength] = {};
    if (GetWindowTextW(hWnd, szTitle, kTitleLength) <= 0)
        return false;
    DWORD nProcess = 0;
    GetWindowThreadProcessId(hWnd, &nProcess);
    return nProcess == DWORD(getpid());
}

BOOL CALLBACK CollectTopLevel(HWND hWnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

bool IsTopmost(HWND hWnd)
{
    return (::GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

} // namespace

CDisplayHostWnd::~CDisplayHostWnd()
{
    ReleaseDialogs();
}

void CDisplayHostWnd::OnDestroy()
{
    ReleaseDialogs();
    VXLayoutWnd::OnDestroy();
}

void CDisplayHostWnd::KeepDialogsOnTop()
{
    // The handles are gathered first, so raising a dialog cannot change the window order while it
    // is being enumerated.
    std::vector<HWND> aWindows;
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&aWindows));
    for (HWND hWnd : aWindows)
        if (IsProgramDialog(hWnd))
            RaiseDialog(hWnd);
    bool bRemoved = false;
    for (auto it = m_setRaised.begin(); it != m_setRaised.end();) {
        if (::IsWindow(*it) && ::IsWindowVisible(*it)) {
            ++it;
            continue;
        }
        // Only a hidden dialog still exists here; for a destroyed one just the entries go.
        if (::IsWindow(*it))
            ::SetWindowPos(*it, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_setTopmost.erase(*it);
        it = m_setRaised.erase(it);
        bRemoved = true;
    }
    // With two dialogs raised, closing one leaves the window disabled; the call that drops the
    // last enables it.
    if (bRemoved && m_setRaised.empty()) {
        m_setTopmost.clear();
        if (GetHwnd())
            ::EnableWindow(GetHwnd(), TRUE);
    }
}

void CDisplayHostWnd::RaiseDialog(HWND hDialog)
{
    if (!IsTopmost(hDialog)) {
        m_setRaised.insert(hDialog);
        if (GetHwnd())
            ::EnableWindow(GetHwnd(), FALSE);
    } else if (IsSameOrChildWindow(GetHwnd(), hDialog) || IsSameOrChildWindow(hDialog, GetForegroundWindow())) {
        return;
    }
    // One raise per dialog: without this entry each timer call would pull the foreground back to
    // it.
    if (m_setTopmost.count(hDialog))
        return;
    ::SetWindowPos(hDialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ForceForegroundWindow(hDialog);
    m_setTopmost.insert(hDialog);
}

void CDisplayHostWnd::ReleaseDialogs()
{
    for (HWND hDialog : m_setTopmost)
        if (::IsWindow(hDialog))
            ::SetWindowPos(hDialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Read before the sets are cleared, since an empty m_setRaised means there is no disabling to
    // undo.
    const bool bWasDisabling = !m_setRaised.empty();
    m_setTopmost.clear();
    m_setRaised.clear();
    if (bWasDisabling && GetHwnd() && ::IsWindow(GetHwnd()))
        ::EnableWindow(GetHwnd(), TRUE);
}
