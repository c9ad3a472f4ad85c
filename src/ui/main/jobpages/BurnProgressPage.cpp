/*
 * Turns the burn service's notifications for one drive into the page's bar, status line, caption
 * and button. OnHVCommand() receives them and fetches the texts from IBurnJobs by drive or by an
 * id in lParam. Two flags steer the rest: m_bFinished decides whether the button asks first or
 * just closes, and what ConfirmClose() answers, while m_bCancelled holds back progress and status
 * texts.
 */
#include "ui/main/jobpages/BurnProgressPage.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/window/WinUser.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr int kBurnBlockExtra = 90;

} // namespace

CActionWindowPageBurnProgress::CActionWindowPageBurnProgress(CActionWindowPane& pane, const CWString& strDrive)
    : CJobProgressPage(pane, Translate(u"Burn Progress"), kBurnBlockExtra), m_strDrive(strDrive)
{
}

int CActionWindowPageBurnProgress::Update(int /*nReason*/)
{
    GetPane().RelayoutIfExpanded();
    return 1;
}

void CActionWindowPageBurnProgress::GetTitle(CWString& strTitle)
{
    TitleByExpansion(u"Burn Progress", strTitle);
}

int CActionWindowPageBurnProgress::GetViewKind()
{
    return eViewKindDisc;
}

void CActionWindowPageBurnProgress::SetCaptionSuffix(const char16_t* pszSuffix)
{
    m_strCaption.Format(u"%s %s", Translate(u"Burn Progress"), Translate(pszSuffix));
}

// Gives an empty text when there is no burn service, which the next-disc case treats as no further
// disc.
CWString CActionWindowPageBurnProgress::TakeText(intptr_t nId) const
{
    IBurnJobs* pBurns = JobServices().pBurns;
    return pBurns ? pBurns->TakeText(static_cast<int>(nId)) : CWString();
}

LRESULT CActionWindowPageBurnProgress::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    IBurnJobs* pBurns = JobServices().pBurns;
    switch (static_cast<int>(wParam)) {
    case kNotifyBurnProgress:
        // Still answers 1, so a report held back after a cancel counts as handled and does not go
        // on to the base class.
        if (m_bCancelled)
            return 1;
        SetBarPosition(static_cast<int>(lParam));
        m_strCaption.Format(u"%s %d%%", Translate(u"Burn Progress"), static_cast<int>(lParam));
        if (pBurns)
            SetStatusText(pBurns->GetProgressText(m_strDrive));
        Repaint();
        return 1;
    case kNotifyBurnStatus:
        if (!m_bCancelled && pBurns)
            SetStatusText(pBurns->GetStatusText(m_strDrive));
        Repaint();
        return 1;
    case kNotifyBurnComplete:
        LogLine(eLogGeneral, u"CActionWindowPageBurnProgress::OnHVCommand", u"Complete: %s", m_strDrive);
        // From here the button closes without asking and ConfirmClose() returns 1.
        m_bFinished = true;
        SetTitleText(Translate(u"Complete"));
        SetStatusText(CWString());
        SetButtonText(u"Close");
        SetCaptionSuffix(u" (Complete)");
        Repaint();
        return 1;
    case kNotifyBurnError: {
        // Fetched before the cancel test because the log line needs the text even when the page
        // does not show it.
        const CWString strError = TakeText(static_cast<intptr_t>(lParam));
        LogLine(eLogGeneral, u"CActionWindowPageBurnProgress::OnHVCommand", u"Error: %s", strError);
        m_bFinished = true;
        SetCaptionSuffix(u" (Error)");
        SetButtonText(u"Close");
        if (!m_bCancelled)
            SetStatusText(strError);
        Repaint();
        return 1;
    }
    case kNotifyBurnClose:
        RequestClose();
        return 1;
    case kNotifyBurnNextDisc: {
        const CWString strText = TakeText(static_cast<intptr_t>(lParam));
        SetBarPosition(0);
        if (!m_bCancelled)
            SetStatusText(strText);
        // A text means another disc is expected, so the job counts as running again: the button
        // asks before it cancels, and ConfirmClose() goes back to 0. An empty text leaves the
        // finished state as it was.
        if (strText.IsNotEmpty()) {
            SetButtonText(u"Cancel");
            m_bFinished = false;
        }
        Repaint();
        return 1;
    }
    default:
        return CJobProgressPage::OnHVCommand(wParam, lParam);
    }
}

void CActionWindowPageBurnProgress::OnButton()
{
    if (!m_bFinished) {
        if (AskMessageBox(Translate(u"Are you sure you want to cancel the operation in progress?"),
                          Translate(u"Confirm Cancellation"), MB_YESNO, IDYES) != IDYES)
            return;
        SetCaptionSuffix(u" (Cancelled)");
        // Set before CancelBurn(), so that progress arriving during that call is already ignored.
        m_bCancelled = true;
        if (IBurnJobs* pBurns = JobServices().pBurns)
            pBurns->CancelBurn(m_strDrive);
        // Lets ConfirmClose() agree to a close from now on, without waiting for the writer to
        // report its end.
        m_bFinished = true;
    }
    RequestClose();
}

void CActionWindowPageBurnProgress::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == GetButton())
        OnButton();
    else if (pItem && pItem == GetDetailsItem())
        ShowJobDetailsView(eViewKindDisc);
    else
        CJobProgressPage::OnItemClicked(nIndex, pItem);
}
