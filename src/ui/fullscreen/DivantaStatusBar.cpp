#include "ui/fullscreen/DivantaStatusBar.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

int CDivantaStatusBar::SetRect(const VXRect& rc)
{
    m_rect = rc;
    return 1;
}

void CDivantaStatusBar::SetMessages(const CWStringArray* pMessages)
{
    if (pMessages)
        m_astrMessages = *pMessages;
    m_nShown = 0;
    m_lastSwitch.Restart();
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

int CDivantaStatusBar::Update()
{
    if (m_astrMessages.GetCount() < 2 || m_lastSwitch.ElapsedMs() <= kDivantaStatusSwitchMs)
        return 0;
    m_lastSwitch.Restart();
    m_nShown = (m_nShown + 1) % m_astrMessages.GetCount();
    return 1;
}

void CDivantaStatusBar::Draw(HDC hdc)
{
    (void)Update();
    if (m_rect.IsRectEmpty() || m_astrMessages.IsEmpty())
        return;
    const SDivantaSkinList& list = m_pTheme->GetSkin().GetList();
    HGDIOBJ hOldFont = SelectObject(hdc, m_pTheme->GetLayout().GetFont(kDivantaMediumFont));
    (void)SetBkMode(hdc, TRANSPARENT);
    (void)SetTextColor(hdc, list.nTextColor == kDivantaNoColor ? RGB(216, 232, 240) : COLORREF(list.nTextColor));
    RECT rc = m_rect.ToRECT();
    const CWString& strMessage = m_astrMessages[m_nShown];
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strMessage.GetString()), -1, &rc,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    (void)SelectObject(hdc, hOldFont);
}
