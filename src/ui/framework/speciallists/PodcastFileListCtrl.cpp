/*
 * Fills the podcast list from its view and turns menu, download and delete actions into calls on
 * the special-list services. LoadFiles takes the view's files and sorts them by the order saved
 * with the view. AddFileMenuItems offers the download command, which comes back through OnCommand
 * to RequestDownloads. DeleteSelected stops downloads first and then leaves the deletion to the
 * base list.
 */
#include "ui/framework/speciallists/PodcastFileListCtrl.h"

#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/filelist/FileListCommandRules.h"

namespace {

constexpr int kPodcastCmdRefresh = 22007;
const char16_t* const kPodcastListKey = u"List";
const char16_t* const kPodcastSorting = u"Sorting";

} // namespace

bool CZNPodcastFileListCtrl::IsAnnouncedEpisode(const CMediaFile* pFile)
{
    // Both flags come from the saved record: the feed flag must be set and the library flag clear.
    // A null file is not announced.
    return pFile && (pFile->GetSavedFlags() & kSavedFeedItem) && !(pFile->GetSavedFlags() & kSavedInLibrary);
}

int CZNPodcastFileListCtrl::RequestDownloads()
{
    CMediaInfoArray files(m_pLibrary);
    CollectFiles(files, kCollectSelectedOrAll, nullptr, true);
    ISpecialListServices& services = GetSpecialListServices();
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (pFile && services.HasPodcasting())
            services.RequestEpisodeDownload(pFile);
    }
    return 1;
}

int CZNPodcastFileListCtrl::OnCommand(int nCommand, LPARAM nArgument)
{
    if (nCommand == kPodcastCmdDownload)
        return RequestDownloads();
    return CZNFileListCtrl::OnCommand(nCommand, nArgument);
}

void CZNPodcastFileListCtrl::LoadFiles(int /*nValue*/)
{
    if (!m_options.m_bLoadingAllowed)
        return;
    StartFileInsertion(true);
    bool bUseSearch = true;
    if (m_pViewInfo) {
        m_pViewInfo->GetFiles(m_aFiles, bUseSearch);
        CSortInfo sort(m_pLibrary);
        const CWString strSort = m_pViewInfo->GetProperty(kPodcastListKey, kPodcastSorting);
        // The view's own order stays when no sorting is saved, the text does not parse or it names
        // no column.
        if (strSort.IsNotEmpty() && sort.LoadFromString(strSort) && sort.GetColumnCount() > 0)
            m_aFiles.Sort(sort, true);
    }
    FinishFileInsertion(bUseSearch, -1, nullptr, nullptr, kFileListAutosizeDefault);
}

int CZNPodcastFileListCtrl::AddFileMenuItems(IFileMenuSection& menu, const CMediaInfoArray& files, bool bSeparator)
{
    for (int i = 0; i < files.GetCount(); ++i) {
        // One announced episode is enough, so the loop stops there and the command appears once.
        // The separator is added only together with the command.
        if (IsAnnouncedEpisode(files.GetFileAt(i))) {
            if (bSeparator)
                menu.AddSeparator();
            menu.AddCommand(kPodcastCmdDownload);
            break;
        }
    }
    return 1;
}

int CZNPodcastFileListCtrl::DeleteSelected()
{
    CMediaInfoArray files(m_pLibrary);
    CollectFiles(files, kCollectSelectedOrAll, nullptr, true);
    ISpecialListServices& services = GetSpecialListServices();
    for (int i = 0; i < files.GetCount(); ++i) {
        // A file without a key asks whether the queue has any task at all.
        const int nKey = files.GetFileAt(i) ? files.GetKeyAt(i) : -1;
        if (services.IsDownloadRunning(nKey))
            services.CancelDownload(nKey);
    }
    // Downloads are cancelled before this call, while the selection still yields the files and
    // their keys.
    const int nResult = CZNFileListCtrl::DeleteSelected();
    SendHVCommandArgs(kPodcastCmdRefresh, 0, -1, GetHwnd());
    return nResult;
}
