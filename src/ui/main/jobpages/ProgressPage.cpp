/*
 * Builds and drives the body that job progress pages share. Create makes the bar, the text items
 * and the button, LayoutChildren places them as one centred block, and derived pages then feed
 * text and percentages through the protected setters. None of those setters calls Repaint; a page
 * does so after its changes, and Repaint limits how often the window and its pane are invalidated.
 * The free functions word the time left and split a status text.
 */
#include "ui/main/jobpages/ProgressPage.h"

#include <algorithm>

#include "core/TextFormat.h"
#include "platform/base/Time.h"
#include "platform/controls/ProgressBar.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WinUser.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"

namespace {

constexpr double kBytesPerMegabyte = 1048576.0;

} // namespace

int ProgressButtonWidth(int nWidth)
{
    return std::min(kJobButtonWidth, nWidth / 2 - kJobPageMargin);
}

CWString TransferTimeText(long long nRemainingMs, double dBytesPerSecond)
{
    if (nRemainingMs < 0)
        return Translate(u"Working...");
    // Rounds to the nearest minute: 90000 ms is 1.5 and becomes 2, while 29000 ms becomes 0 and
    // reads as less than a minute. Hours use the unrounded value, so 5400000 ms gives "1.5 hours
    // remaining".
    const double dMinutes = static_cast<double>(nRemainingMs) / 1000.0 / 60.0;
    const int nMinutes = static_cast<int>(dMinutes + 0.5);
    CWString strText;
    if (nMinutes <= 0)
        strText = Translate(u"Less than 1 minute");
    else if (nMinutes <= 60)
        strText.Format(Translate(u"%s remaining").GetString(), FormatCount(nMinutes, u"minute", u"s"));
    else
        strText.Format(Translate(u"%.1f hours remaining").GetString(), dMinutes / 60.0);
    // A negative rate means unknown and adds nothing; a rate of 0 is still shown as 0.0.
    if (dBytesPerSecond >= 0)
        strText.AppendFormat(u" (%.1f MB/sec)", dBytesPerSecond / kBytesPerMegabyte);
    return strText;
}

CWString BreakAfterPercent(const CWString& strText)
{
    const std::u16string_view view = strText.View();
    const size_t nPercent = view.find(u'%');
    if (nPercent == std::u16string_view::npos)
        return strText;
    // Blanks after the percent sign are dropped, so "45%  done" becomes "45%", a line break and
    // "done". With nothing but blanks behind it the text is returned unchanged.
    std::u16string_view rest = view.substr(nPercent + 1);
    while (!rest.empty() && (rest.front() == u' ' || rest.front() == u'\t'))
        rest.remove_prefix(1);
    if (rest.empty())
        return strText;
    CWString strOut(view.substr(0, nPercent + 1));
    strOut += u"\r\n";
    strOut += CWString(rest);
    return strOut;
}

CJobProgressPage::CJobProgressPage(CActionWindowPane& pane, const CWString& strCaption, int nBlockExtra)
    : CActionWindowPageBase(pane), m_strCaption(strCaption), m_nBlockExtra(nBlockExtra)
{
}

HWND CJobProgressPage::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return nullptr;
    const COLORREF crText = ActionWindowColour(kActionColourDropText);
    const COLORREF crHighlight = ActionWindowColour(kActionColourTitleHilight);
    // The sizes of 100 are provisional; LayoutChildren sets the real rectangles.
    AddTextItem(m_pTitle, false, CWString(), false, 0, crText, crHighlight, 100, 100, false);
    AddTextItem(m_pStatus, false, CWString(), false, 0, crText, crHighlight, 100, 100, false);
    AddTextItem(m_pDetails, true, Translate(u"Details"), false, 0, crText, crHighlight, 100, 100, false);
    AddImageItem(m_pButton, u"Cancel", u"Frame", u"Button");
    // The range matches the clamp in SetBarPosition, so positions are percentages.
    m_progress = AddProgressBar(0, 100);
    if (HWND hBar = m_progress.GetHwnd())
        ::SetWindowLongW(hBar, GWL_ID, kProgressControlId);
    return hWnd;
}

int CJobProgressPage::TextHeight(CSkinTextItem* pItem) const
{
    return pItem ? std::max(0, pItem->GetSize().cy) : 0;
}

int CJobProgressPage::GetPreferredHeight()
{
    return TextHeight(m_pTitle) + TextHeight(m_pStatus) + m_nBlockExtra;
}

void CJobProgressPage::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!m_pTitle)
        return;
    const VXRect rc = GetClientRect();
    const int w = rc.Width();
    const int h0 = TextHeight(m_pTitle);
    const int h1 = TextHeight(m_pStatus);
    const int h2 = TextHeight(m_pDetails);
    const int b = ProgressButtonWidth(w);
    // Centres the block. With a height of 200, two lines of 16 and an extra of 90, y0 is (200 -
    // 122) / 2 = 39: the bar starts at 47, the title at 75, the status at 99 and the button at
    // 123. A page shorter than its block gets a negative y0 and overflows equally at both ends.
    const int y0 = (rc.Height() - (h0 + h1 + m_nBlockExtra)) / 2;
    m_progress.SetRect(
        VXRect(kJobPageMargin, y0 + kJobPageMargin, w - kJobPageMargin, y0 + kJobPageMargin + kJobBarHeight));
    m_pTitle->MoveTo(kJobPageMargin, y0 + 36, w - 2 * kJobPageMargin, h0);
    m_pStatus->MoveTo(kJobPageMargin, y0 + 44 + h0, w - 2 * kJobPageMargin, h1);
    const int r = y0 + 52 + h0 + h1;
    m_pDetails->MoveTo(kJobPageMargin, r + 5, (w - 2 * kJobPageMargin) / 2 - kJobPageMargin, h2);
    m_pButton->MoveTo(w - b - kJobPageMargin, r, b, kJobButtonHeight);
}

int CJobProgressPage::GetBarPosition() const
{
    // The control is the source while it exists; the remembered position answers without a window.
    HWND hBar = m_progress.GetHwnd();
    return hBar ? static_cast<int>(::SendMessageW(hBar, PBM_GETPOS, 0, 0)) : m_nBarPosition;
}

void CJobProgressPage::SetBarPosition(int nPercent)
{
    // Out-of-range reports are limited, 130 becoming 100, and an unchanged position sends no
    // message to the control.
    const int nPosition = std::clamp(nPercent, 0, 100);
    if (nPosition == m_nBarPosition)
        return;
    m_nBarPosition = nPosition;
    if (HWND hBar = m_progress.GetHwnd())
        ::SendMessageW(hBar, PBM_SETPOS, static_cast<WPARAM>(nPosition), 0);
}

void CJobProgressPage::SetTitleText(const CWString& strText)
{
    if (m_pTitle)
        m_pTitle->SetString(u"Text", strText);
}

void CJobProgressPage::SetStatusText(const CWString& strText)
{
    if (m_pStatus)
        m_pStatus->SetString(u"Text", strText);
}

void CJobProgressPage::SetButtonText(const CWString& strText)
{
    if (m_pButton)
        m_pButton->SetString(u"Text", strText);
}

CWString CJobProgressPage::GetButtonText() const
{
    return m_pButton ? m_pButton->GetString(u"Text") : CWString();
}

bool CJobProgressPage::IsExpandedHere() const
{
    return GetPane().GetOwner().IsExpandedPane(&GetPane());
}

void CJobProgressPage::TitleByExpansion(const CWString& strFixed, CWString& strTitle)
{
    strTitle = IsExpandedHere() ? Translate(strFixed) : m_strCaption;
}

void CJobProgressPage::Repaint()
{
    // A waiting timer already covers this change, so further calls collapse into that one repaint.
    if (m_bRepaintPending)
        return;
    const uint64_t nNow = GetTickCount64();
    const uint64_t nSince = nNow - m_nLastRepaint;
    // Without a window there is no timer to wait on, so the repaint is immediate. Otherwise only
    // the rest of the interval is waited: 10 ms after the last repaint the timer gets 23 ms.
    if (nSince >= kRepaintMs || !HasWindow()) {
        RepaintNow();
        return;
    }
    m_bRepaintPending = true;
    SetTimer(GetHwnd(), kRepaintTimer, static_cast<UINT>(kRepaintMs - nSince), nullptr);
}

void CJobProgressPage::RepaintNow()
{
    m_nLastRepaint = GetTickCount64();
    ++m_nRepaints;
    if (HasWindow())
        InvalidateRect(nullptr, true);
    GetPane().Invalidate();
}

void CJobProgressPage::OnTimer(UINT_PTR nId)
{
    if (nId != kRepaintTimer) {
        CActionWindowPageBase::OnTimer(nId);
        return;
    }
    // Window timers repeat until killed. Clearing the flag lets the next Repaint schedule again;
    // left set, it would block every later one.
    KillTimer(GetHwnd(), kRepaintTimer);
    m_bRepaintPending = false;
    RepaintNow();
}
