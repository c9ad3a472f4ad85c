/*
 * Fills a media file list, shows its cell texts and tears it down. A fill runs StartFileInsertion,
 * then InsertFileKey for single files or an append of a whole loader result, then
 * FinishFileInsertion, which filters, folds, sorts and rebuilds the rows. LoadFiles drives that
 * sequence itself or hands the work to a loader thread, whose completion comes back through
 * OnLoaderDone. m_spLoader marks the job in progress: painting, timers and new fills check it,
 * because a sort job holds the library while it runs. StopLoader comes before the state a job
 * relies on is cleared.
 */
#include "ui/framework/filelist/FileListCtrl.h"

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/filelists/AlbumFold.h"
#include "library/organise/BrowserCategory.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsHelper.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "ui/framework/filelist/FileListLoaderThread.h"
#include "ui/framework/filelist/ViewColumnArray.h"

namespace {

constexpr int kFileListItemTipsOption = 33;
constexpr int kFileListAutosizeOption = 35;
constexpr DWORD kFileListStyle = WS_CHILD | 0x1000;
const char16_t* const kFileListListMode = u"List Mode";

// Ends the library's open change group, keeping its changes.
void FileListEndChangeGroup(HVDB* pLibrary)
{
    // A null library, a library without a file map and a map with no open group all leave this
    // without effect.
    CMediaFileMap* pMap = pLibrary ? pLibrary->GetFileMap() : nullptr;
    if (pMap && pMap->IsChangeGroupOpen())
        pMap->ConfirmChangeGroup(-1);
}

} // namespace

int CFileListParts::RestoreSelection(bool /*bFirstFill*/)
{
    return 1;
}

int CFileListParts::RestoreScroll(bool /*bFirstFill*/, bool /*bKeep*/)
{
    // Only the file list derives from the parts.
    static_cast<CZNFileListCtrl*>(this)->ApplyPendingAutosize();
    return 1;
}

CZNFileListCtrl::CZNFileListCtrl(HVDB* pLibrary)
    : CFileViewData(pLibrary), m_spColumns(std::make_unique<CViewColumnArray>(pLibrary))
{
    SetColumnOwner(&m_columnOwner);
    // A view may show a million files: rows get records only while shown.
    SetVirtualRows(1);
}

CZNFileListCtrl::~CZNFileListCtrl()
{
    StopLoader();
    // The tear-down uses every part of the list: the window goes while they all exist.
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        Destroy();
    // When the window's destruction ran ClearFiles, the keys are already gone and this finds
    // nothing to remove. It matters for a list that folded albums without having a window.
    RemoveAlbumRecordsOf(m_pLibrary, m_anAlbumKeys);
}

void CZNFileListCtrl::StopLoader()
{
    // These two resets stand before the early return, so kept cell texts and a finished loader go
    // even when no job is running.
    m_mapSortingTexts.clear();
    m_spFinishedLoader.reset();
    if (!m_spLoader)
        return;
    m_spLoader->Stop();
    m_spLoader.reset();
}

int CZNFileListCtrl::Create(const VXWndRef& refParent, const VXRect& rc)
{
    if (!CreateWithStyle(refParent, kFileListStyle, rc, 0))
        return 0;
    m_hListWnd = GetHwnd();
    SetWindowText(u"File View List");
    return 1;
}

int CZNFileListCtrl::AttachView(IFileListView* pView)
{
    // A second call keeps the first view and still reports success. OnDestroying clears the flag,
    // so a list whose window was destroyed can be attached again.
    if (m_bInitialised)
        return 1;
    m_bInitialised = true;
    CFileViewData::AttachView(pView);
    EnableItemToolTips(GetSettingsHelper().GetById(kFileListItemTipsOption) != 0);
    OnAttach();
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterWindow(GetHwnd());
    return 1;
}

int CZNFileListCtrl::IsValid() const
{
    return m_bInitialised && !m_bDestroying && m_hListWnd && ::IsWindow(m_hListWnd) ? 1 : 0;
}

void CZNFileListCtrl::LoadFiles(int nValue)
{
    if (!m_options.m_bLoadingAllowed)
        return;
    StopLoader();
    int nLoadValue = 0;
    if (!NeedsBackgroundLoad(&nLoadValue)) {
        StartFileInsertion(true);
        // GetFiles receives this flag too, and the value it has afterwards decides whether
        // FinishFileInsertion applies the view's search.
        bool bUseSearch = true;
        if (m_pViewInfo) {
            CMediaInfoArray files(m_pLibrary);
            m_pViewInfo->GetFiles(files, bUseSearch);
            for (int i = 0; i < files.GetCount(); ++i)
                InsertFileKey(files.GetKeyAt(i));
        }
        FinishFileInsertion(bUseSearch, -1, nullptr, nullptr, kFileListAutosizeDefault);
        return;
    }
    // The loader's completion arrives through this window, so it is made before the thread can
    // finish.
    CThreadNotificationWindow::EnsureCreated();
    m_spLoader = std::make_unique<CFileListLoaderThread>(*this, nValue, nLoadValue);
    if (!m_spLoader->Start()) {
        m_spLoader.reset();
        return;
    }
    // DWORD(-1) is the Win32 INFINITE timeout: with m_bWaitForLoader set, the wait has no time
    // limit. Otherwise the UI thread is held for 25 ms at most.
    m_spLoader->WaitForWakeOrExit(m_options.m_bWaitForLoader ? DWORD(-1) : kFileListLoaderWaitMs);
    // A loader that ended within the wait has posted its completion: take it now, so the
    // list never shows itself empty in between.
    CThreadNotificationWindow::Dispatch(m_spLoader.get());
    // A completion handled in Dispatch has moved the loader to m_spFinishedLoader and filled the
    // list, so a null pointer means there is nothing left to do. Otherwise an empty fill is shown
    // below, and the load job keeps running because StartFileInsertion stops sort jobs only.
    if (!m_spLoader)
        return;
    StartFileInsertion(true);
    FinishFileInsertion(false, -1, nullptr, nullptr, kFileListAutosizeDefault);
    ShowWindow(SW_SHOW);
}

bool CZNFileListCtrl::IsSorting() const
{
    return m_spLoader && m_spLoader->IsSortJob();
}

void CZNFileListCtrl::OnLoaderDone(CFileListLoaderThread& loader)
{
    // A completion from a loader that has since been replaced or stopped is ignored, so its result
    // can't overwrite a newer fill.
    if (&loader != m_spLoader.get())
        return;
    // The thread must have ended before its result is read here on the UI thread.
    loader.WaitForExit();
    if (loader.IsSortJob()) {
        OnBackgroundSortDone(loader);
        return;
    }
    OnBackgroundFilesLoaded(loader.GetResult(), loader.GetValue(), loader.GetLoadValue());
}

void CZNFileListCtrl::OnBackgroundFilesLoaded(CMediaInfoArray& result, int /*nValue*/, int /*nLoadValue*/)
{
    StartFileInsertion(true);
    // The append comes after StartFileInsertion(true), which empties m_aFiles; in the other order
    // the loaded files would be lost.
    m_aFiles.Append(result);
    result.Clear();
    FinishFileInsertion(false, -1, nullptr, nullptr, kFileListAutosizeDefault);
    // Called from the loader's own notification handler: the loader goes at the next load or
    // with the list, not while its handler runs.
    m_spFinishedLoader = std::move(m_spLoader);
}

void CZNFileListCtrl::StartFileInsertion(bool bReset, bool /*bUnused*/)
{
    CLogScope scope(eLogGeneral, u"CZNFileListCtrl::StartFileInsertion");
    // A repeated start without a finish keeps the first update lock, so the single EndUpdate in
    // FinishFileInsertion still balances it.
    if (!m_bInserting)
        m_insertionLock = BeginUpdate();
    m_bInserting = true;
    // Taken before the reset below empties the list: FinishFileInsertion keeps the scroll position
    // only if files were shown before the fill.
    m_nInsertStartCount = m_aFiles.GetCount();
    // A sort of the old files has nothing to give the new ones.
    if (m_spLoader && m_spLoader->IsSortJob())
        StopLoader();
    if (GetHwnd())
        KillTimer(GetHwnd(), kFileListTimerSelection);
    if (bReset) {
        // The view state describes the old rows, so it is saved while they still exist.
        SaveViewState();
        ClearFiles();
    }
    if (m_options.m_bResetColumnsAtInsertion)
        ResetColumns(false);
}

int CZNFileListCtrl::InsertFile(const CMediaFile* pFile, int nSequence)
{
    return pFile ? InsertFileKey(pFile->GetKey(), nSequence) : -1;
}

int CZNFileListCtrl::InsertFileKey(int nKey, int nSequence)
{
    if (nKey == -1)
        return -1;
    // The count before the append is the new file's index. The stored sequence is one-based: with
    // three files present and nSequence -1, the index is 3 and the entry stores 4; an explicit
    // nSequence of 9 stores 10. The mask limits the value to the entry's sequence bits.
    const int nIndex = m_aFiles.GetCount();
    const int nSequenceUsed = nSequence == -1 ? nIndex : nSequence;
    m_aFiles.Append(nKey, uint32_t(nSequenceUsed + 1) & kEntrySequenceMask);
    return nIndex;
}

void CZNFileListCtrl::FinishFileInsertion(bool bUseSearch, int nListMode, const CBrowserCategory* pCategory,
                                          const CSortInfo* pSort, int nAutosizeMode)
{
    CLogScope scope(eLogGeneral, u"CZNFileListCtrl::FinishFileInsertion");
    const CWString strSearch = bUseSearch && m_pViewInfo ? m_pViewInfo->GetSearch() : CWString();
    if (m_pViewInfo && nListMode != -1)
        m_pViewInfo->SetProperty(m_options.GetListKey(), kFileListListMode, CWString::FormatNew(u"%d", nListMode));
    // Comes first because the album fold and the autosize choice below test m_nListMode.
    ApplyListMode(nListMode);
    if (!strSearch.IsEmpty())
        m_aFiles.FilterBySearch(strSearch, -1, nullptr);

    m_spCategory.reset();
    m_bCategorised = false;
    if (m_nListMode == kFileListModeAlbums || pCategory) {
        m_bCategorised = true;
        m_spCategory = pCategory ? std::make_unique<CBrowserCategory>(*pCategory)
                                 : std::make_unique<CBrowserCategory>(m_pLibrary);
    }
    // With pSort given, the fold skips its own sort, since the albums are sorted by pSort right
    // after.
    if (m_nListMode == kFileListModeAlbums)
        FoldFilesIntoAlbums(pSort == nullptr);
    if (pSort)
        m_aFiles.Sort(*pSort, !m_bCategorised);

    // Filter, fold and sort have all changed m_aFiles by now, so the rows are built once, from the
    // final order.
    RebuildItems();

    const bool bDetails = m_nListMode == kFileListModeDetails;
    // -1 means no autosize is pending. Outside details mode, or with m_bNoColumnAutosize, it stays
    // so. A caller's explicit mode is taken as it is; kFileListAutosizeDefault (-2) becomes the
    // options' mode, or -1 when the general setting is off and the options don't override it.
    // RestoreScroll applies the result.
    m_nPendingAutosizeMode = -1;
    if (bDetails && !m_options.m_bNoColumnAutosize) {
        int nMode = nAutosizeMode;
        if (nMode == kFileListAutosizeDefault) {
            nMode = m_options.m_nDefaultAutosizeMode;
            if (!m_options.m_bAutosizeWithoutGeneralOption && !GetSettingsHelper().GetById(kFileListAutosizeOption))
                nMode = -1;
        }
        m_nPendingAutosizeMode = nMode;
    }

    // m_nFillCount goes up only at the end, so it is still 0 throughout the first fill.
    const bool bFirstFill = m_nFillCount == 0;
    RestoreSelection(bFirstFill);
    if (bFirstFill) {
        ShowWindow(SW_SHOW);
        RestoreScroll(true, false);
    } else {
        RestoreScroll(false, m_bKeepScrollOnRefresh && m_nInsertStartCount > 0);
    }

    if (m_bInserting) {
        EndUpdate(m_insertionLock);
        m_bInserting = false;
    }
    // Focus is taken only when the router reports no focused window, so a refill doesn't pull it
    // away from where the user is working.
    if (m_options.m_bFocusOnFill && GetHwnd()) {
        CHVRouter* pRouter = GetRouter();
        if (pRouter && !pRouter->GetGlobalFocusedWindow())
            SetFocus(GetHwnd());
    }
    ++m_nFillCount;
    scope.Log(u"%s lists %d files", CWString::FromUtf8(GetTypeName()).GetString(), m_aFiles.GetCount());
}

void CZNFileListCtrl::FoldFilesIntoAlbums(bool bOwnSort)
{
    // This order comes from m_aFiles, which the fold rewrites, so it is copied first and applied
    // to the albums afterwards. An order without columns counts as none, and a fold that reports
    // no change skips the sort.
    const CSortInfo* pOwnSort = m_aFiles.GetSortInfo();
    CSortInfo sort(m_pLibrary);
    const bool bSort = bOwnSort && pOwnSort && pOwnSort->GetColumnCount() > 0;
    if (bSort)
        sort.CopyFrom(pOwnSort);
    if (FoldIntoAlbums(m_aFiles, false, m_anAlbumKeys) && bSort)
        m_aFiles.Sort(sort, false);
}

void CZNFileListCtrl::ClearFiles()
{
    FileListEndChangeGroup(m_pLibrary);
    m_aFiles.Clear();
    // The album records go after the entries that show them, so the list doesn't hold keys of
    // removed records.
    RemoveAlbumRecordsOf(m_pLibrary, m_anAlbumKeys);
    m_anAlbumKeys.clear();
    // A new fill is in no order until it is sorted.
    m_aFiles.SetSortInfo(nullptr);
    m_nSortLevels = 0;
    ReleasePresenters();
    m_bGroupingSuppressed = false;
    ClearModeState();
}

// A column source set on the list wins over the view's columns. With neither, the result is 0 and
// columns is left untouched.
int CZNFileListCtrl::GetSourceColumns(CFileColumnArray& columns)
{
    if (m_spColumnSource) {
        columns.CopyFrom(m_spColumnSource.get());
        return 1;
    }
    if (!m_pViewInfo)
        return 0;
    return m_pViewInfo->GetColumns(columns, m_options.GetListKey()) ? 1 : 0;
}

CWString CZNFileListCtrl::GetColumnCellText(int nColumn, int nRow)
{
    // The loader's sort holds the library for its whole run: the rows in view then show the
    // texts they had when it began, and a paint never waits for it.
    if (IsSorting()) {
        // A failed TryLock means the library is busy, and the text kept for this row and column is
        // used; a cell without one shows empty. After a successful try, the lock is held across
        // ReadCellText and must be released before returning.
        CCriticalSection& lock = m_pLibrary->GetLock();
        if (!lock.TryLock()) {
            const auto it = m_mapSortingTexts.find({nRow, nColumn});
            return it == m_mapSortingTexts.end() ? CWString() : it->second;
        }
        const CWString strText = ReadCellText(nColumn, nRow);
        lock.Unlock();
        return strText;
    }
    return ReadCellText(nColumn, nRow);
}

CWString CZNFileListCtrl::ReadCellText(int nColumn, int nRow)
{
    CFileColumn* pColumn = GetColumnAt(nColumn);
    // The row shown and the index in m_aFiles differ in a grouped list, where a heading gives -1.
    // The entry is looked up by the translated index, and a missing entry or column gives an empty
    // text.
    nRow = GetRowFileIndex(nRow);
    const SMediaInfoEntry* pEntry = m_aFiles.GetEntryAt(nRow);
    if (!pColumn || !pEntry)
        return {};
    CMediaFile* pFile = m_aFiles.GetFileAt(nRow);
    CWStringArray aValues;
    pColumn->GetValues(aValues, pFile, pEntry, 0);
    // A column can hold several values; the cell shows the first.
    return aValues.GetCount() ? aValues.GetAt(0) : CWString();
}

CWString CZNFileListCtrl::GetCellText(int nRow, int nColumn)
{
    return GetColumnCellText(nColumn, nRow);
}

int CZNFileListCtrl::GetCallbackText(int nRow, int nColumn, CWString& strText)
{
    strText = GetColumnCellText(nColumn, nRow);
    return 1;
}

LRESULT CZNFileListCtrl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Releasing Shift ends a run of Shift-clicks on the header.
    if (nMessage == WM_KEYUP && wParam == VK_SHIFT)
        m_nSortLevels = 0;
    if (nMessage == kFileListMsgRefreshFile) {
        RefreshFileRows(static_cast<int>(wParam));
        return 0;
    }
    // A click taken by a bound tile stops here, so the base list doesn't also treat it as a click
    // on the row.
    if (nMessage == WM_LBUTTONDOWN && OnPresenterClick(VXPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        return 0;
    return VXViewListCtrl::WindowProc(nMessage, wParam, lParam);
}

void CZNFileListCtrl::ExpandCategorised(CMediaInfoArray& files)
{
    if (m_bCategorised)
        ExpandAlbumEntries(files);
}

void CZNFileListCtrl::OnTimer(UINT_PTR nId)
{
    switch (nId) {
    case kFileListTimerSelection:
        // The notice reads the library, which a sort on the loader thread holds until it ends:
        // the timer stays and notices once the sorted files are shown.
        if (IsSorting())
            return;
        // Windows timers repeat until killed, so this makes the notice fire once per start.
        KillTimer(GetHwnd(), kFileListTimerSelection);
        if (!m_bDestroying)
            NotifySelectionChanged();
        return;
    case kFileListTimerThumbnails:
        OnThumbnailTimer();
        return;
    case kFileListTimerQuickSearch:
        KillTimer(GetHwnd(), kFileListTimerQuickSearch);
        SelectMatching(CWString());
        return;
    default:
        VXViewListCtrl::OnTimer(nId);
    }
}

void CZNFileListCtrl::OnDestroying()
{
    CLogScope scope(eLogGeneral, u"CZNFileListCtrl::OnDestroying");
    // Set first, so IsValid already answers 0 while the steps below run.
    m_bDestroying = true;
    StopLoader();
    KillTimer(GetHwnd(), kFileListTimerSelection);
    ShutdownThumbnails();
    // The view state and the hook need the files, so both come before ClearFiles. The loader is
    // already stopped, so no completion can refill the list in between.
    SaveViewState();
    OnDestroyHook();
    ClearFiles();
    m_bInitialised = false;
    VXViewListCtrl::OnDestroying();
}
