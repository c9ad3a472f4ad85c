/*
 * Turns the download queue's notifications into the page's title, status line, bar and button.
 * OnHVCommand hands a progress report to OnProgress, which reads texts and fraction back from the
 * queue, a finish report to OnFinished, and other commands to the base page. Those two keep
 * m_bCompleted, which ConfirmClose answers with, in step with the button's text. OnButton goes by
 * the queue's task count instead.
 */
#include "ui/main/jobpages/DownloadProgressPage.h"

#include <cmath>

#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/mainmenus/NavigationMenuSections.h"
#include "ui/main/tree/NavigationTreeWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"

namespace {

constexpr int kDownloadBlockExtra = 98;

} // namespace

CActionWindowPageDownloadProgress::CActionWindowPageDownloadProgress(CActionWindowPane& pane)
    : CJobProgressPage(pane, Translate(u"Download"), kDownloadBlockExtra)
{
}

int CActionWindowPageDownloadProgress::Update(int /*nReason*/)
{
    GetPane().RelayoutIfExpanded();
    return 1;
}

void CActionWindowPageDownloadProgress::GetTitle(CWString& strTitle)
{
    TitleByExpansion(u"Download", strTitle);
}

LRESULT CActionWindowPageDownloadProgress::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    if (nCode == kNotifyDownloadProgress) {
        // Reports may come a thousand a second: they are not logged.
        OnProgress();
        return 1;
    }
    if (nCode != kNotifyDownloadFinished)
        return CJobProgressPage::OnHVCommand(wParam, lParam);
    CLogScope scope(eLogGeneral, u"CActionWindowPageDownloadProgress::OnHVCommand");
    OnFinished(static_cast<intptr_t>(lParam));
    return 1;
}

void CActionWindowPageDownloadProgress::OnProgress()
{
    IDownloadJobs* pQueue = JobServices().pDownloads;
    if (!pQueue)
        return;
    // A report after a finish means that downloads run again, so the page becomes unfinished and
    // ConfirmClose refuses once more.
    m_bCompleted = false;
    SetButtonText(u"Cancel");
    CWString strFirst, strSecond;
    pQueue->GetProgressText(strFirst, strSecond);
    SetTitleText(strFirst);
    SetStatusText(BreakAfterPercent(strSecond));
    // Adding 0.5 before the truncating cast rounds to the nearest percent: 0.456 gives 45.6 + 0.5
    // = 46.1, so 46.
    SetBarPosition(static_cast<int>(pQueue->GetProgress() * 100.0 + 0.5));
    Repaint();
}

void CActionWindowPageDownloadProgress::OnFinished(intptr_t nParam)
{
    IDownloadJobs* pQueue = JobServices().pDownloads;
    // A finish report counts once the queue is empty; the parameter -1 completes the page whatever
    // tasks remain. With parameter 0 and two tasks left the page stays as it is.
    if (!pQueue || (nParam != -1 && pQueue->GetTaskCount() > 0))
        return;
    SetTitleText(Translate(u"Complete"));
    SetBarPosition(100);
    LogLine(eLogGeneral, u"CActionWindowPageDownloadProgress::OnHVCommand", u"setting completion flag to true");
    m_bCompleted = true;
    SetButtonText(u"Close");
    SetStatusText(CWString());
    Repaint();
}

void CActionWindowPageDownloadProgress::OnButton()
{
    IDownloadJobs* pQueue = JobServices().pDownloads;
    // The count is asked at the click, so an empty queue closes the page even if no finish report
    // came.
    if (!pQueue || pQueue->GetTaskCount() <= 0) {
        RequestClose();
        return;
    }
    // When CancelAll returns false, caption and title stay unchanged.
    if (!pQueue->CancelAll(true))
        return;
    m_strCaption.Format(u"%s %s", Translate(u"Download"), Translate(u" (Cancelled)"));
    SetTitleText(Translate(u"Cancelling..."));
    Repaint();
}

void CActionWindowPageDownloadProgress::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == GetButton()) {
        OnButton();
    } else if (pItem && pItem == GetDetailsItem()) {
        CHVDownloadViewInfo downloads{CWString(), CWString(), CWString()};
        ShowJobDetailsView(downloads);
        if (CNavigationTreeWnd* pTree = GetMainNavigationTree()) {
            // If the tree cannot select the downloads view, it falls back to SelectAll.
            if (!pTree->SelectViewInfo(downloads))
                pTree->SelectAll(0);
        }
        // Every window that shows download progress refreshes at once (no pointer travels).
        SendHVCommandArgs(kNotifyDownloadProgress, 0);
    } else {
        CJobProgressPage::OnItemClicked(nIndex, pItem);
    }
}
