/*
 * Fills the headers above the downloads list and the video converter's list with a status text,
 * buttons and tooltips. InternalUpdateUI rebuilds the buttons from the state of the job service,
 * while OnHVCommand changes just the text when a job notice arrives. IsUpdateNotification names
 * the notices that call for the rebuild. InstallTaskViewHeaders ties both headers to their view
 * kinds.
 */
#include "ui/main/jobpages/TaskViewHeaders.h"

#include <memory>

#include "app/core/Flavor.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/commands/CommandHandles.h"
#include "ui/main/headers/ServiceViewHeaders.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// Wider than the IsUpdateNotification overrides: progress notices come often and need a new text,
// but no new buttons.
bool IsJobNotice(int nCode)
{
    return nCode == kNotifyDownloadFinished || nCode == kNotifyJobChanged || nCode == kNotifyDownloadProgress;
}

void SetStatusText(CViewHeaderWnd& header, const CWString& strText)
{
    // A header without a text item is left as it is.
    if (CSkinTextItem* pText = header.GetTextItem())
        pText->SetString(u"Text", strText);
}

// The queue's two progress lines joined by two blanks.
CWString DownloadProgressText(IDownloadJobs& downloads)
{
    CWString strFirst;
    CWString strSecond;
    downloads.GetProgressText(strFirst, strSecond);
    return strFirst + u"  " + strSecond;
}

// One instance for each header class gives a plain function of the same signature, which
// InstallTaskViewHeaders can hand over as a pointer. If CreateHeader fails, the header is deleted
// on return and the caller gets null.
template <typename THeader>
std::unique_ptr<CViewHeaderWnd> CreateTaskHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                 CZNFileListCtrl* pList)
{
    auto spHeader = std::make_unique<THeader>();
    if (!spHeader->CreateHeader(refParent, &viewInfo, pList))
        return nullptr;
    return spHeader;
}

} // namespace

// ---- Downloads

int CDownloadViewHeaderWnd::Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd)
{
    const int nResult = CViewHeaderWnd::Initialize(pViewInfo, pListWnd);
    EnsureToolTip(kHeaderToolTipMs);
    return nResult;
}

int CDownloadViewHeaderWnd::InternalUpdateUI(int)
{
    // Removed first on each update, so that repeated updates don't pile up buttons and none stays
    // behind when the last download is gone.
    RemoveButton(m_pCancel);
    RemoveButton(m_pPlaylist);
    IDownloadJobs* pDownloads = JobServices().pDownloads;
    const int nTasks = pDownloads ? pDownloads->GetTaskCount() : 0;
    LogLine(eLogGeneral, u"CDownloadViewHeaderWnd", u"%d downloads", nTasks);
    // A count above zero also proves that pDownloads isn't null, as a missing service counts as no
    // tasks.
    if (nTasks > 0) {
        SetStatusText(*this, DownloadProgressText(*pDownloads));
        AddImageItem(m_pCancel, Translate(u"Cancel Download"), u"Frame", u"Button");
        AddImageItem(m_pPlaylist, Translate(u"Create Playlist"), u"Frame", u"Button");
    } else {
        SetStatusText(*this, CWString());
    }
    ShowFixedDescription(GetFlavorOrBase().GetDownloadsHint());
    return 1;
}

int CDownloadViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    apLeft = {m_pCancel, m_pPlaylist};
    return 1;
}

int CDownloadViewHeaderWnd::IsUpdateNotification(int nCode, intptr_t nParam)
{
    // Both notices can change the number of tasks, and with it whether the buttons show. The base
    // decides about other codes, progress among them.
    return nCode == kNotifyDownloadFinished || nCode == kNotifyJobChanged
               ? 1
               : CViewHeaderWnd::IsUpdateNotification(nCode, nParam);
}

LRESULT CDownloadViewHeaderWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    IDownloadJobs* pDownloads = JobServices().pDownloads;
    // Notices can come in before the header has its text item or window; the text is then left
    // alone. The base gets the message in either case.
    if (IsJobNotice(static_cast<int>(wParam)) && pDownloads && GetTextItem() && GetHwnd()) {
        SetStatusText(*this, DownloadProgressText(*pDownloads));
        InvalidateRect(nullptr, false);
    }
    return CViewHeaderWnd::OnHVCommand(wParam, lParam);
}

void CDownloadViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == m_pCancel) {
        if (IDownloadJobs* pDownloads = JobServices().pDownloads)
            (void)pDownloads->CancelAll(true);
    } else if (pItem && pItem == m_pPlaylist) {
        CreatePlaylistOfList();
    } else {
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
    }
}

// The new playlist takes the listed files; the command owns the list it is handed.
void CDownloadViewHeaderWnd::CreatePlaylistOfList()
{
    CZNFileListCtrl* pList = GetListWnd();
    // Without a list the command still goes out, with null in place of the files.
    if (!pList) {
        (void)PostNewPlaylist(nullptr);
        return;
    }
    auto spFiles = std::make_unique<CMediaInfoArray>(GetHVDB());
    // Collects into a list created here, which is then moved into the command and must not be used
    // afterwards.
    pList->CollectFiles(*spFiles, kCollectAll, nullptr, false);
    (void)PostNewPlaylist(std::move(spFiles));
}

CWString CDownloadViewHeaderWnd::GetToolTipText(VXPoint pt)
{
    const VXSkinItem* pItem = ItemAtPoint(pt);
    // The null test comes first: a point on no item would otherwise match a button pointer that is
    // null.
    if (pItem && pItem == m_pCancel)
        return Translate(u"Cancel the current downloads in progress");
    if (pItem && pItem == m_pPlaylist)
        return Translate(u"Create a playlist of the downloaded tracks");
    return CWString();
}

// ---- Video converter

int CVideoConverterViewHeaderWnd::Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd)
{
    const int nResult = CViewHeaderWnd::Initialize(pViewInfo, pListWnd);
    EnsureToolTip(kHeaderToolTipMs);
    return nResult;
}

int CVideoConverterViewHeaderWnd::InternalUpdateUI(int)
{
    RemoveButton(m_pCancel);
    if (CHVBarWnd* pTitle = GetTitleBar())
        pTitle->SetFirstItemText(Translate(u"Video Converter"));
    IConvertJobs* pConversions = JobServices().pConversions;
    // True only with a service, so the uses of pConversions that depend on it need no test of
    // their own.
    const bool bActive = pConversions && pConversions->IsRunning();
    SetStatusText(*this, bActive ? pConversions->GetStatusText() : CWString());
    if (bActive)
        AddImageItem(m_pCancel, Translate(u"Cancel Conversion"), u"Frame", u"Button");
    ShowFixedDescription(Translate(u"Video conversions are listed here."));
    return 1;
}

int CVideoConverterViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    apLeft = {m_pCancel};
    return 1;
}

int CVideoConverterViewHeaderWnd::IsUpdateNotification(int nCode, intptr_t nParam)
{
    // As for downloads, these two can start or end the need for the cancel button.
    return nCode == kNotifyDownloadFinished || nCode == kNotifyJobChanged
               ? 1
               : CViewHeaderWnd::IsUpdateNotification(nCode, nParam);
}

LRESULT CVideoConverterViewHeaderWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    IConvertJobs* pConversions = JobServices().pConversions;
    // The text is taken whether or not a conversion runs; the cancel button waits for
    // InternalUpdateUI.
    if (IsJobNotice(static_cast<int>(wParam)) && pConversions && GetTextItem() && GetHwnd()) {
        SetStatusText(*this, pConversions->GetStatusText());
        InvalidateRect(nullptr, false);
    }
    return CViewHeaderWnd::OnHVCommand(wParam, lParam);
}

void CVideoConverterViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == m_pCancel) {
        if (IConvertJobs* pConversions = JobServices().pConversions)
            pConversions->Stop();
        // Comes after Stop, so that the header is brought up to date with the stopped state. The
        // return keeps pItem, which the update may have removed, away from the base handler.
        UpdateUI();
        return;
    }
    CViewHeaderWnd::OnItemClicked(nIndex, pItem);
}

CWString CVideoConverterViewHeaderWnd::GetToolTipText(VXPoint pt)
{
    const VXSkinItem* pItem = ItemAtPoint(pt);
    return pItem && pItem == m_pCancel ? Translate(u"Cancel the current conversions in progress") : CWString();
}

// Registers how a header is made and creates none itself; the makers are called with the view, its
// parent and its list.
void InstallTaskViewHeaders()
{
    SetPlaceViewHeaderMaker(eViewKindDownloads, &CreateTaskHeader<CDownloadViewHeaderWnd>);
    SetPlaceViewHeaderMaker(eViewKindService27, &CreateTaskHeader<CVideoConverterViewHeaderWnd>);
}
