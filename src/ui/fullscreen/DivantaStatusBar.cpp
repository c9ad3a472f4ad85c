/*
 * Turns a set of messages into a strip that shows them one by one, using a list with room for one
 * item. SetRect makes or ends that list as the strip gains or loses its place, while the messages
 * are held apart and so survive a hidden strip. Draw drives the timing: it calls Update, which
 * scrolls on when the time is up, and then asks the window for the frame of the next turn.
 */
#include "ui/fullscreen/DivantaStatusBar.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

int CDivantaStatusItem::Draw(int nWidth, int nHeight, VXPaintImage* pImage)
{
    if (!pImage)
        return 0;
    const CWStringArray& astrMessages = m_pBar->GetMessages();
    // The index is checked because an item reads the bar's messages only when it is drawn, and
    // SetMessages may have put a shorter set in place by then; such an item draws empty text.
    const CWString strMessage = GetIndex() >= 0 && GetIndex() < astrMessages.GetCount() ? astrMessages[GetIndex()]
                                                                                        : CWString();
    const SDivantaSkinList& list = m_pTheme->GetSkin().GetList();
    HDC hdc = pImage->GetDC();
    HGDIOBJ hOldFont = SelectObject(hdc, m_pTheme->GetLayout().GetFont(kDivantaMediumFont));
    (void)SetBkMode(hdc, TRANSPARENT);
    (void)SetTextColor(hdc, list.nTextColor == kDivantaNoColor ? RGB(216, 232, 240) : COLORREF(list.nTextColor));
    RECT rc{0, 0, nWidth, nHeight};
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strMessage.GetString()), -1, &rc,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    (void)SelectObject(hdc, hOldFont);
    return 1;
}

CDivantaStatusBar::CDivantaStatusBar(CDivantaTheme* pTheme) : m_pTheme(pTheme)
{
}

CDivantaStatusBar::~CDivantaStatusBar()
{
    CloseList();
}

void CDivantaStatusBar::CloseList()
{
    if (!m_spList)
        return;
    (void)m_spList->Close();
    m_spList.reset();
}

int CDivantaStatusBar::SetRect(const VXRect& rc)
{
    m_rect = rc;
    if (rc.IsRectEmpty()) {
        CloseList();
        return 1;
    }
    if (!m_spList) {
        m_spList = std::make_unique<CDivantaScreenObjectList>(m_pTheme);
        CDivantaScreenObjectList& list = *m_spList;
        list.SetStyle(kDivantaStyleItemsPerScreen);
        list.SetItemsPerScreen(1, 1);
        (void)list.SetHorizontal(true);
        list.SetSpacing(0, 0);
        list.SetShowScrollBar(false);
        // A message leaves at once: fading where it stood it would lie over the next one.
        list.SetAnimationTimes(1.0, 1.0, 1.0);
        list.SetFocusable(0);
        list.SetClickable(0);
        // Null fills the new list from the messages held so far, which may have been set while
        // there was no list.
        SetMessages(nullptr);
    }
    (void)m_spList->Layout(&rc);
    return 1;
}

void CDivantaStatusBar::SetMessages(const CWStringArray* pMessages)
{
    if (pMessages)
        m_astrMessages = *pMessages;
    if (m_spList) {
        // The clock restarts so that the first message gets its full time.
        m_lastSwitch.Restart();
        (void)m_spList->RemoveAll(CWString());
        for (int i = 0; i < m_astrMessages.GetCount(); ++i)
            (void)m_spList->AddItem(new CDivantaStatusItem(m_pTheme, this));
        (void)m_spList->Layout(nullptr);
    }
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

int CDivantaStatusBar::GetShownIndex() const
{
    if (m_astrMessages.IsEmpty())
        return -1;
    return m_spList ? std::max(0, m_spList->GetFirstVisible()) : 0;
}

// With three messages the shown index runs 0, 1, 2, 0. A single message is also the last one, so
// the list scrolls to 0, where it already is, and the result is 0.
int CDivantaStatusBar::Update()
{
    if (!m_spList || m_lastSwitch.ElapsedMs() <= kDivantaStatusSwitchMs)
        return 0;
    m_lastSwitch.Restart();
    const int nShown = GetShownIndex();
    CDivantaScreenObjectList& list = *m_spList;
    if (list.IsItemVisible(list.GetCount() - 1, false))
        (void)list.ScrollTo(0, false);
    else
        (void)list.ScrollTo(list.GetLastVisible() + 1, false);
    return GetShownIndex() != nShown ? 1 : 0;
}

// If 1000 ms have passed, the next frame is asked for in 2001 ms; the extra one is needed because
// Update turns only after more than 3000. The min keeps the unsigned difference from wrapping when
// a turn is overdue.
void CDivantaStatusBar::Draw(HDC hdc)
{
    if (!m_spList || m_astrMessages.IsEmpty())
        return;
    // Turning before the list's own frame, which settles the visible items first.
    (void)Update();
    m_spList->Draw(hdc);
    // The next message is drawn when it is due, though nothing else moves.
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow(); pWindow && m_astrMessages.GetCount() > 1)
        pWindow->RequestFrameIn(kDivantaStatusSwitchMs + 1 -
                                std::min(kDivantaStatusSwitchMs, uint64_t(m_lastSwitch.ElapsedMs())));
}
