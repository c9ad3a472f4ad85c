// CZNFileListCtrl: the player zone, the play commands and the double-click road to the file
// command executor.

#include "app/core/HVCore.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListOpsServices.h"

namespace {

// Confirms a change group still open on the library's file map, so that OpenFiles starts its
// action with none pending. A null library or a missing map leaves nothing to do.
void FilePlayEndChangeGroup(HVDB* pLibrary)
{
    CMediaFileMap* pMap = pLibrary ? pLibrary->GetFileMap() : nullptr;
    if (pMap && pMap->IsChangeGroupOpen())
        pMap->ConfirmChangeGroup(-1);
}

} // namespace

// The current zone is looked up anew on each call and is null without a player core, so callers
// test it.
CPlayerZone* CZNFileListCtrl::GetPlayerZone()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

// Returns 0 when nothing was collected or there is no zone; 1 means that the request was handed
// over, whatever the zone then makes of it.
int CZNFileListCtrl::PlayCollected(int nInsertPosition)
{
    CMediaInfoArray files(m_pLibrary);
    if (CollectFiles(files, kCollectSelectedOrAll, nullptr, true) == 0)
        return 0;
    CPlayerZone* pZone = GetPlayerZone();
    if (!pZone)
        return 0;
    // Must come before the request, which is built from this array.
    PrepareFilesToOpen(files);
    CPlayRequest request(files, nInsertPosition);
    pZone->PlayFiles(request);
    return 1;
}

int CZNFileListCtrl::PlayFilesNow()
{
    return PlayCollected(kInsertReplace);
}

int CZNFileListCtrl::PlayFilesAdded()
{
    // The zone starts at the request's current file among the files it appended.
    return PlayCollected(kInsertAppend);
}

bool CZNFileListCtrl::IsFirstSelectedImage()
{
    // Stays -1 without a selection, which skips the lookup. Only the first selected row counts, so
    // a picture followed by songs still answers true.
    int nFirst = -1;
    GetSelectionStart(&nFirst, nullptr);
    CMediaFile* pFile = nFirst >= 0 ? m_aFiles.GetFileAt(nFirst) : nullptr;
    return pFile && pFile->GetString(u"Media Type") == u"Image";
}

int CZNFileListCtrl::OpenFiles(bool bAll, int nAction)
{
    if (!m_options.m_bOpeningAllowed)
        return 0;
    FilePlayEndChangeGroup(m_pLibrary);
    IFileListOpsServices& services = GetFileListOpsServices();
    // From here on nAction is the resolved action; collecting, following and executing all go by
    // it and not by the caller's value.
    nAction = ResolveOpenAction(nAction, GetActionOverride(), IsFirstSelectedImage(),
                                services.GetDoubleClickAction(*this));
    CMediaInfoArray files(m_pLibrary);
    // A negative mode collects nothing: files stays empty, bAll merely selects the rows, and the
    // executor is then reached only for the properties action.
    const int nMode = OpenActionCollectMode(nAction, bAll);
    if (nMode >= 0) {
        CollectFiles(files, nMode, nullptr, true);
        PrepareFilesToOpen(files);
    } else if (bAll) {
        SelectAll(1);
    }
    int nResult = 0;
    if (files.GetCount() > 0 || nAction == kOpenActionProperties) {
        if (OpenActionFollowsPlaying(nAction, IsCategorised() != 0))
            m_nFollowNowPlaying = 1;
        nResult = GetFileListServices().ExecuteFileAction(files, nAction, GetActionIndex(), GetActionFlags(),
                                                          GetPlayerZone());
    }
    // The action may have closed the list, so the window is checked again before it is repainted.
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        ::RedrawWindow(GetHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return nResult;
}

void CZNFileListCtrl::OnLButtonDblClk(VXPoint pt)
{
    // Noted before the base class handles the click, since that may change the list: one emptied
    // by the click itself does not count as empty here.
    const bool bEmpty = m_aFiles.GetCount() == 0;
    VXViewListCtrl::OnLButtonDblClk(pt);
    if (bEmpty && IsWindow())
        (void)OnEmptyListDoubleClick();
}

int CZNFileListCtrl::OnItemActivate(VXViewItem* pItem, VXPoint pt)
{
    if (m_aFiles.GetCount() == 0)
        return OnEmptyListDoubleClick();
    // A group heading is no file: it opens and closes as the base does.
    const int nRow = GetItemFileIndex(pItem);
    UINT nFlags = 0;
    // The row comes from the item but the column only from the point, so the hit test is needed
    // for the cell check; -1 stands for no column.
    int nColumn = -1;
    HitTestPoint(POINT{pt.x, pt.y}, &nFlags, &nColumn);
    if (nRow >= 0 && IsActivationCell(GetColumnAt(nColumn), nRow)) {
        OpenFiles(false, kOpenActionDefault);
        // The activation counts as handled even when OpenFiles returned 0, for example because
        // opening is not allowed; the base class is not asked as well.
        return 1;
    }
    return VXViewListCtrl::OnItemActivate(pItem, pt);
}
