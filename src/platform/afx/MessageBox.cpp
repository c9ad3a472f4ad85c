// The class library's message box.

#include "platform/afx/MessageBox.h"

#include "platform/afx/WinThread.h"
#include "platform/window/Input.h"

namespace {

// Shows a message box, or passes its text and type to a responder and returns that answer instead.
// The responder slot is thread_local, so one installed on a thread answers only the boxes of that
// thread.
AfxMessageBoxResponder& AfxResponderSlot()
{
    thread_local AfxMessageBoxResponder t_fnResponder;
    return t_fnResponder;
}

} // namespace

int AfxMessageBox(LPCWSTR pszText, UINT nType)
{
    if (const auto& fnResponder = AfxResponderSlot())
        return fnResponder(pszText, nType);
    HWND hOwner = ::GetActiveWindow();
    if (hOwner == nullptr)
        hOwner = AfxGetSafeHwnd(AfxGetMainWnd());
    // Used when there is no application object or it has no name.
    CWString strCaption = u"Halvora";
    if (const CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->m_pszAppName != nullptr)
        strCaption = pApp->m_pszAppName;
    return ::MessageBoxW(hOwner, pszText, strCaption.GetString(), nType);
}

AfxMessageBoxResponder AfxSetMessageBoxResponder(AfxMessageBoxResponder fnResponder)
{
    return std::exchange(AfxResponderSlot(), std::move(fnResponder));
}
