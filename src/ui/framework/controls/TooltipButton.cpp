/*
 * Runs a push button that feeds its messages to a tooltip, can own its icon and turns its click
 * into a posted command. The tooltip object exists from construction, but its window is made by a
 * SetTooltipText call once the button has a window. Icon and tooltip window are released at
 * WM_DESTROY, or by the destructor if they are still there.
 */
#include "ui/framework/controls/TooltipButton.h"

#include "platform/gdi/Icon.h"

CTooltipButton::CTooltipButton() : m_spToolTip(MakeVXWnd<VXToolTipWnd>())
{
}

CTooltipButton::~CTooltipButton()
{
    DestroyToolTip();
    if (m_bOwnsIcon && m_hIcon)
        DestroyIcon(m_hIcon);
}

void CTooltipButton::DestroyToolTip()
{
    if (m_spToolTip && m_spToolTip->IsWindow())
        m_spToolTip->Destroy();
}

void CTooltipButton::SetTooltipText(const CWString& strText)
{
    // Before the button has a window just the text is kept, and a later call has to make the
    // tooltip window.
    m_strTooltip = strText;
    if (!m_spToolTip || m_spToolTip->IsWindow() || !m_hWnd)
        return;
    if (m_spToolTip->Create(m_hWnd))
        m_spToolTip->showDelay = c_nToolTipDelayMs;
}

HICON CTooltipButton::SetIcon(HICON hIcon)
{
    // The button takes the new icon before the old one is destroyed, so it does not hold a dead
    // handle in between.
    const HICON hPrevious = CButton::SetIcon(hIcon);
    if (m_bOwnsIcon && m_hIcon && m_hIcon != hIcon)
        DestroyIcon(m_hIcon);
    m_hIcon = hIcon;
    m_bOwnsIcon = hIcon != nullptr;
    return hPrevious;
}

LRESULT CTooltipButton::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (m_spToolTip && m_spToolTip->IsWindow())
        m_spToolTip->Relay(nMessage, m_strTooltip);
    return CButton::WindowProc(nMessage, wParam, lParam);
}

BOOL CTooltipButton::OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (nMessage != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return CButton::OnChildNotify(nMessage, wParam, lParam, pResult);
    if (CWnd* pParent = GetParent())
        pParent->PostMessage(WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(GetDlgCtrlID())), 0);
    // TRUE marks the notification as handled, which leaves the posted command as the click's one
    // result.
    return TRUE;
}

bool CTooltipButton::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_SETFOCUS:
        nResult = Default();
        if (m_bFocusToParent) {
            if (CWnd* pParent = GetParent())
                pParent->SetFocus();
        }
        return true;
    case WM_DESTROY:
        nResult = Default();
        if (m_bOwnsIcon && m_hIcon)
            DestroyIcon(m_hIcon);
        // Cleared so that the destructor does not destroy the same icon twice.
        m_hIcon = nullptr;
        m_bOwnsIcon = false;
        DestroyToolTip();
        return true;
    default:
        break;
    }
    return CButton::OnMessage(nMessage, wParam, lParam, nResult);
}
