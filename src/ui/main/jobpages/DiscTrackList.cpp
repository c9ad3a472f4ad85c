/*
 * Lists the files of a disc drive or of a burn queue and keeps columns, rip marks and queue order
 * in step with the writer and the ripper. Commands and notices arrive in OnCommand; Refresh then
 * reads the disc again if AnalyseIfDue finds it time, or else just rebuilds the columns.
 * Shuffling, dragging and deleting need EditsQueue and HasQueue: they change m_aFiles first and
 * then tell the burn jobs, using the entry numbers the files carry. Job services, the analyser and
 * the installed handlers may be absent, so methods test for them or rely on HasQueue having done
 * so.
 */
#include "ui/main/jobpages/DiscTrackList.h"

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/main/jobpages/DiscAnalyzer.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/mainmenus/MainMenus.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr const char16_t* kDiscStatusField = u"CD & DVD Status (!$#@)";

// Null is no track, and case does not matter: "CDA" passes as well.
bool IsAudioTrack(CMediaFile* pFile)
{
    return pFile && pFile->GetString(u"File Type").CompareNoCase(u"cda") == 0;
}

// The flavor's rip and burn items of a disc's list, the first part of its context menu.
class CBurnListMenuSection final : public VXCommandHandler, private IHVMenuFill {
public:
    explicit CBurnListMenuSection(CBurnListView& list) : m_list(list) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override
    {
        CHVFlavor* pFlavor = GetFlavor();
        if (!pFlavor)
            return 0;
        // Both pointers must be set before FillBurnListMenu, because the flavor calls back into
        // AddCommand, which uses them, through the IHVMenuFill base.
        m_pPopup = pPopup;
        m_pMenu = &menu;
        pFlavor->FillBurnListMenu(m_list, *this);
        return 1;
    }

private:
    void AddCommand(const CWString& strText, int nCode, intptr_t nParam) override
    {
        HVCommand command;
        command.code = nCode;
        command.param = nParam;
        (void)m_pMenu->AddCommand(m_pPopup, nullptr, strText, command);
    }
    // The file list's own items are the menu's next section.
    void AddFileListItems() override {}

    // Held by reference, so the list must outlive this section.
    CBurnListView& m_list;
    VXMenuLevel* m_pPopup = nullptr;
    CHVMenu* m_pMenu = nullptr;
};

// -1 stands for no file or a file without a queue entry; WriteQueueOrder leaves such files out.
// The qualified call uses CPropertyObject's own GetInt even if CMediaFile overrides it.
int QueueEntryOf(CMediaFile* pFile)
{
    return pFile ? pFile->CPropertyObject::GetInt(kBurnQueueDataField, -1) : -1;
}

// The writer's notices after which the columns may change: a burn completing or failing, a rip
// starting or ending.
bool ChangesDiscColumns(int nCommand)
{
    // Both ranges include their ends, so a new notice numbered inside one of them would rebuild
    // the columns too.
    return (nCommand >= 34019 && nCommand <= kNotifyBurnError) ||
           (nCommand >= kNotifyRipStarted && nCommand <= kNotifyRipEnded);
}

// A static inside the function exists from its first use, so installing a handler does not depend
// on the order in which globals are set up. It is empty until then, and callers test for that.
std::function<void(const CWString& strDrive)>& DiscTrackEditedHandler()
{
    static std::function<void(const CWString& strDrive)> s_fnEdited;
    return s_fnEdited;
}

std::function<bool(const CWString& strDrive)>& DiscPendingMarkTaker()
{
    static std::function<bool(const CWString& strDrive)> s_fnTake;
    return s_fnTake;
}

} // namespace

// An empty function takes the taker away again, and TakePendingDriveMark then returns false.
void SetDiscPendingMarkTaker(std::function<bool(const CWString& strDrive)> fnTake)
{
    DiscPendingMarkTaker() = std::move(fnTake);
}

// "E:/Music/a.mp3" gives "E:" by its colon. A path starting with a slash gives all before its last
// slash: "/media/disc/a.cda" becomes "/media/disc". "/a.cda", whose only slash is the first
// character, and relative paths give an empty string.
CWString GetDiscPathDrive(const CWString& strPath)
{
    const std::u16string_view path = strPath.View();
    if (path.size() >= 2 && path[1] == u':')
        return CWString(path.substr(0, 2));
    const size_t nSlash = path.rfind(u'/');
    return path.starts_with(u'/') && nSlash != 0 && nSlash != std::u16string_view::npos
               ? CWString(path.substr(0, nSlash))
               : CWString();
}

// A data disc's files are kept under its volume number: their drive is the one holding that
// volume now.
CWString CDiscTrackListCtrl::DriveOfDiscFile(const CWString& strPath) const
{
    // 0 means the path carries no volume number, so the drive is read from the path itself.
    const uint32_t nSerial = CRemovableDB::ParseVolumeId(strPath);
    if (nSerial == 0)
        return GetDiscPathDrive(strPath);
    CRemovableDB* pRemovable = GetLibrary() ? GetLibrary()->GetRMDB() : nullptr;
    if (!pRemovable)
        return {};
    CWStringArray aDrives;
    CWStringArray aNames;
    pRemovable->GetDriveLists(aDrives, aNames);
    for (int i = 0; i < aDrives.GetCount(); ++i) {
        // If two drives report the same number, the first in the list wins.
        if (pRemovable->GetDriveSerial(aDrives[i]) == nSerial)
            return aDrives[i];
    }
    // The volume is in no drive now; TakePendingDriveMark skips such files.
    return {};
}

bool CDiscTrackListCtrl::TakePendingDriveMark()
{
    if (!DiscPendingMarkTaker())
        return false;
    CMediaInfoArray files(GetLibrary());
    CollectFiles(files, 3, nullptr, false);
    bool bFound = false;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        const CWString strDrive = pFile ? DriveOfDiscFile(pFile->GetString(kFieldFilename)) : CWString();
        // The loop goes on after a hit, so a list with files from several drives has the taker
        // asked about each of them, not just the first.
        if (strDrive.IsNotEmpty() && DiscPendingMarkTaker()(strDrive))
            bFound = true;
    }
    return bFound;
}

void SetDiscTrackEditedHandler(std::function<void(const CWString& strDrive)> fnEdited)
{
    DiscTrackEditedHandler() = std::move(fnEdited);
}

// Each state adds its own group of columns. A busy writer without queue state plus audio tracks
// gives six: filename 100, folder 80, disc number 30, status 125, rip 40 and track 30 wide. With
// queue state the filename goes, and the path column becomes a "Drive" column 30 wide.
std::vector<SDiscColumn> DiscTrackColumns(bool bWriterBusy, bool bQueueState, bool bRipping, bool bHasAudioTracks)
{
    std::vector<SDiscColumn> aColumns;
    if (bWriterBusy) {
        if (!bQueueState)
            aColumns.push_back({kBurnQueueName, Translate(u"CD Filename"), 100, true});
        aColumns.push_back(
            {kBurnQueuePath, Translate(bQueueState ? u"Drive" : u"CD Folder"), bQueueState ? 30 : 80, true});
        aColumns.push_back({kBurnDiscNumber, Translate(u"Disc Number"), 30, true});
    }
    // One test for both jobs, so writing and ripping together still give a single status column.
    if (bWriterBusy || bRipping)
        aColumns.push_back({kDiscStatusField, Translate(u"Status"), 125, false});
    if (bHasAudioTracks) {
        aColumns.push_back({kRipColumnName, CWString(), 40, true});
        aColumns.push_back({u"Track #", Translate(u"Track #"), 30, false});
    }
    return aColumns;
}

// Mode 0 excludes the tracks, -1 toggles them and other values include them. Rows outside the list
// and files that are not audio tracks are skipped. The result is true when at least one mark
// changed.
bool ApplyRipSelection(CMediaInfoArray& files, const std::vector<int>& anRows, int nMode)
{
    bool bChanged = false;
    for (const int nRow : anRows) {
        CMediaFile* pFile = nRow >= 0 && nRow < files.GetCount() ? files.GetFileAt(nRow) : nullptr;
        if (!IsAudioTrack(pFile))
            continue;
        // The mark records exclusion, so a track that has no mark yet counts as selected.
        const bool bExcluded = pFile->CPropertyObject::GetInt(kRipExcludeProperty, 0) != 0;
        // The first audio track settles the mode for all that follow, so a toggle makes the rows
        // alike instead of flipping each: selected, excluded, selected all become excluded.
        if (nMode == -1)
            nMode = bExcluded ? 1 : 0;
        const bool bExclude = nMode == 0;
        if (bExclude != bExcluded) {
            pFile->CPropertyObject::SetInt(kRipExcludeProperty, bExclude ? 1 : 0);
            bChanged = true;
        }
    }
    return bChanged;
}

CDiscTrackListCtrl::CDiscTrackListCtrl(HVDB* pLibrary, const CWString& strDrive, EDiscListKind eKind)
    : CZNFileListCtrl(pLibrary), m_strDrive(strDrive), m_eKind(eKind)
{
}

// True means the list was filled and its columns rebuilt; on false the caller still has to rebuild
// them.
bool CDiscTrackListCtrl::AnalyseIfDue()
{
    IDiscAnalyzer* pAnalyzer = GetDiscAnalyzer();
    const uint64_t nNow = GetTickCount64();
    // Within the interval the list is left as it is, so a burst of updates does not read the disc
    // each time. Clearing m_bAnalysed lifts the wait, as a changed queue does.
    if (m_eKind != EDiscListKind::Drive || !pAnalyzer ||
        (m_bAnalysed && nNow - m_nLastAnalysis <= kDiscAnalysisIntervalMs))
        return false;
    // Noted before the disc is read and whatever Analyze returns, so a failed read also waits out
    // the interval.
    m_bAnalysed = true;
    m_nLastAnalysis = nNow;
    ++m_nAnalyses;
    CMediaInfoArray tracks(GetLibrary());
    (void)pAnalyzer->Analyze(m_strDrive, CWString(), tracks);
    StartFileInsertion(true);
    for (int i = 0; i < tracks.GetCount(); ++i)
        InsertFile(tracks.GetFileAt(i));
    FinishFileInsertion(true, -1, nullptr, nullptr, kFileListAutosizeDefault);
    // Must follow the insertion, because HasAudioTracks looks at the files now listed.
    RebuildDiscColumns();
    LogLine(eLogGeneral, u"CDiscTrackListCtrl::AnalyseIfDue", u"%d tracks in %s, the first: %s", tracks.GetCount(),
            m_strDrive, GetDiscTrackStatusText(tracks.GetFileAt(0), 0));
    return true;
}

void CDiscTrackListCtrl::RebuildDiscColumns()
{
    // Job-dependent columns are taken out first and the wanted ones added anew. "Track #" is not
    // among these names, so once added it stays.
    for (const char16_t* pszName :
         {kRipColumnName, kDiscStatusField, kBurnQueuePath, kBurnQueueName, kBurnDiscNumber}) {
        // Looked up again for each name, since removing a column shifts those after it.
        const int nColumn = FindColumn(pszName);
        if (nColumn >= 0)
            RemoveColumnAt(nColumn);
    }
    IBurnJobs* pBurns = JobServices().pBurns;
    bool bQueueState = false;
    const bool bBusy = pBurns && pBurns->IsWriterBusy(m_strDrive, bQueueState);
    for (const SDiscColumn& column : DiscTrackColumns(bBusy, bQueueState, IsRipping(), HasAudioTracks())) {
        // Keeps "Track #", which was not removed above, from being added a second time.
        if (FindColumn(column.strField) >= 0)
            continue;
        std::unique_ptr<CFileColumn> spColumn;
        if (column.strField == kRipColumnName)
            spColumn = std::make_unique<CRipCheckColumn>(GetLibrary(), this);
        else if (column.strField == kDiscStatusField)
            spColumn = std::make_unique<CListStatusColumn>(GetLibrary(), column.strField, column.strTitle);
        else if (column.strField == u"Track #")
            spColumn = std::make_unique<CFieldColumn>(GetLibrary(), column.strField);
        else
            spColumn = std::make_unique<CBurnInfoColumn>(GetLibrary(), this, column.strTitle, column.strField);
        if (column.bDisableSave)
            spColumn->SetInt(u"Column Disable Save", 1);
        InsertColumnByName(std::move(spColumn), column.nWidth, 0, -1, -1);
    }
}

// The handler hears of an edit after the base class has made it, and only when the result is not 0
// and the list belongs to a drive.
int CDiscTrackListCtrl::CommitEdit(const VXItemList& items, int nColumn, const CWString& strText)
{
    const int nResult = CZNFileListCtrl::CommitEdit(items, nColumn, strText);
    if (nResult != 0 && m_eKind == EDiscListKind::Drive && DiscTrackEditedHandler())
        DiscTrackEditedHandler()(m_strDrive);
    return nResult;
}

CWString CDiscTrackListCtrl::GetEmptyListText() const
{
    if (m_eKind == EDiscListKind::Queue || GetFlavorOrBase().ShowNoDiscHint() != 1)
        return CWString();
    // A computer without disc drives has no disc to insert.
    CRemovableDB* pRemovable = GetLibrary() ? GetLibrary()->GetRMDB() : nullptr;
    // Without a removable database the array stays empty, which ends the same way as having no
    // drives: no hint.
    CWStringArray aDrives;
    CWStringArray aNames;
    if (pRemovable)
        pRemovable->GetDriveLists(aDrives, aNames);
    if (aDrives.IsEmpty())
        return CWString();
    return Translate(u"There is no disc.\r\nInsert a disc and double-click here to refresh.");
}

CWString GetDiscTrackStatusText(CMediaFile* pFile, int nIndex)
{
    if (!pFile)
        return CWString();
    CWString strText;
    // A later text replaces an earlier one unless it is empty, so the order of the calls below
    // sets the priority: burn status over rip status over queue status. With a queue text, a rip
    // text and no burn text, the rip text is shown.
    auto keep = [&strText](CWString strNext) {
        if (strNext.IsNotEmpty())
            strText = std::move(strNext);
    };
    IBurnJobs* pBurns = JobServices().pBurns;
    if (pBurns)
        keep(pBurns->GetQueueStatusOf(pFile));
    if (ICDRipJobs* pRips = JobServices().pCDRips)
        keep(pRips->GetTrackStatus(pFile->GetKey()));
    if (pBurns)
        keep(pBurns->GetBurnStatusOf(pFile, nIndex));
    return strText;
}

CWString CDiscTrackListCtrl::GetListStatusTextFor(CMediaFile* pFile, int nIndex)
{
    return GetDiscTrackStatusText(pFile, nIndex);
}

bool CDiscTrackListCtrl::IsRipping()
{
    ICDRipJobs* pRips = JobServices().pCDRips;
    return pRips && pRips->IsRipping(m_strDrive);
}

void CDiscTrackListCtrl::ToggleRipSelection(const std::vector<int>& anRows, int nState)
{
    if (IsRipping()) {
        ShowMessageBox(Translate(u"Track selection cannot be modified during the ripping process."),
                       Translate(u"Information"));
        return;
    }
    // The row numbers in anRows are taken as places in this collected list.
    CMediaInfoArray files(GetLibrary());
    CollectFiles(files, 3, nullptr, false);
    ApplyRipSelection(files, anRows, nState);
    // Told even when ApplyRipSelection changed nothing.
    if (ICDRipJobs* pRips = JobServices().pCDRips)
        pRips->OnRipSelectionChanged();
    InvalidateRect(nullptr, false);
}

int CDiscTrackListCtrl::OnEmptyListDoubleClick()
{
    // The view and its header update, and the disc is analysed again.
    PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
    return 1;
}

void CDiscTrackListCtrl::Refresh()
{
    // A finished analysis has rebuilt the columns already. Lists that are not of the Drive kind go
    // on to the lines below each time.
    if (AnalyseIfDue())
        return;
    RebuildDiscColumns();
    InvalidateRect(nullptr, false);
}

// The list's own commands return at once, while updates and notices break out of the switch so
// that the base class sees them too. The negated rip command asks for availability and changes
// nothing.
int CDiscTrackListCtrl::OnCommand(int nCommand, LPARAM nArgument)
{
    switch (nCommand) {
    case kDiscCmdShuffleQueue:
    case kDiscCmdWriteQueueOrder:
        // Without an editable queue the command counts as handled and does nothing. Past this test
        // WriteQueueOrder may use the burn jobs.
        if (!EditsQueue() || !HasQueue())
            return 1;
        if (nCommand == kDiscCmdShuffleQueue) {
            // Kept as keys and taken before the shuffle, because row numbers mean other files
            // afterwards.
            const std::unordered_set<int> setSelected = GetSelectedKeys();
            m_aFiles.Shuffle(u"Artist");
            ShowSortedFiles(setSelected);
        }
        WriteQueueOrder();
        return 1;
    case kDiscCmdSetRipSelection: {
        // Names every row: three files give 0, 1, 2. ApplyRipSelection passes over those that are
        // not audio tracks.
        std::vector<int> anRows(static_cast<size_t>(m_aFiles.GetCount()));
        for (size_t i = 0; i < anRows.size(); ++i)
            anRows[i] = static_cast<int>(i);
        ToggleRipSelection(anRows, static_cast<int>(nArgument));
        return 1;
    }
    case -kDiscCmdSetRipSelection:
        // No rip column means there are no audio tracks to mark.
        return FindColumn(kRipColumnName) < 0 || IsRipping() ? kCommandUnavailable : kCommandAvailable;
    case HVC_UPDATE_VIEW:
        // An update without one of the mask's bits goes straight to the base class.
        if (nArgument & kUpdateRipViewsMask)
            Refresh();
        break;
    case kNotifyBurnQueueChanged:
        // A changed queue is listed at once, however recent the last analysis.
        m_bAnalysed = false;
        Refresh();
        break;
    default:
        if (ChangesDiscColumns(nCommand)) {
            // The columns are rebuilt here; the update posted below carries 0, so it reaches the
            // base class without a second Refresh.
            RebuildDiscColumns();
            ::PostMessageW(GetHwnd(), WM_HVCOMMAND, HVC_UPDATE_VIEW, 0);
        }
        break;
    }
    return CZNFileListCtrl::OnCommand(nCommand, nArgument);
}

bool CDiscTrackListCtrl::HasAudioTracks()
{
    CMediaInfoArray files(GetLibrary());
    CollectFiles(files, 3, nullptr, false);
    for (int i = 0; i < files.GetCount(); ++i) {
        if (IsAudioTrack(files.GetFileAt(i)))
            return true;
    }
    return false;
}

bool CDiscTrackListCtrl::HasDiscToRip()
{
    return m_eKind == EDiscListKind::Drive && HasAudioTracks();
}

// 2 for a queue's list, and for a drive's list while its queue can still be edited; otherwise 0.
int CDiscTrackListCtrl::GetBurnMode()
{
    return m_eKind == EDiscListKind::Queue || (m_eKind == EDiscListKind::Drive && HasQueue()) ? 2 : 0;
}

int CDiscTrackListCtrl::ShowMenuAt(POINT ptScreen)
{
    LogLine(eLogGeneral, u"CDiscTrackListCtrl::ShowMenuAt", u"Disc to rip %d, mode %d", HasDiscToRip() ? 1 : 0,
            GetBurnMode());
    return ShowFileListMenu(*this, ptScreen.x, ptScreen.y, std::make_unique<CBurnListMenuSection>(*this));
}

// A busy writer that is not burning has a queue that can still be changed; once the burn runs,
// this is false and editing stops. True also proves that the burn jobs exist.
bool CDiscTrackListCtrl::HasQueue()
{
    IBurnJobs* pBurns = JobServices().pBurns;
    bool bQueueState = false;
    return pBurns && pBurns->IsWriterBusy(m_strDrive, bQueueState) && !pBurns->IsBurning(m_strDrive);
}

// Call only after HasQueue has returned true, as the burn jobs are used untested. Files without an
// entry are left out: entries 4, none and 2 are sent as 4, 2.
void CDiscTrackListCtrl::WriteQueueOrder()
{
    m_aFiles.Renumber();
    std::vector<int> anEntries;
    for (int i = 0; i < m_aFiles.GetCount(); ++i) {
        const int nEntry = QueueEntryOf(m_aFiles.GetFileAt(i));
        if (nEntry >= 0)
            anEntries.push_back(nEntry);
    }
    JobServices().pBurns->SetQueueOrder(m_strDrive, anEntries);
    SendHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
}

LRESULT CDiscTrackListCtrl::OnHeaderItemClick(NMHEADERW* pNotify)
{
    // Swallows clicks on the rip column's header. FindColumn gives a negative number for a missing
    // column, so the test for 0 or more keeps two negatives from matching.
    if (pNotify && pNotify->iItem >= 0 && pNotify->iItem == FindColumn(kRipColumnName))
        return 1;
    return CZNFileListCtrl::OnHeaderItemClick(pNotify);
}

int CDiscTrackListCtrl::CanMoveColumnAt(int nColumn)
{
    // 0 pins the rip column in its place; the other columns are left to the base class.
    return nColumn >= 0 && nColumn == FindColumn(kRipColumnName) ? 0 : CZNFileListCtrl::CanMoveColumnAt(nColumn);
}

bool CDiscTrackListCtrl::IsQueueReorder(IDataObject* pData)
{
    SFileListTransfer transfer;
    // The data names its source by window handle, so only a drag begun in this very list is a
    // reorder. The handle is compared after ReadFileListData has filled the transfer.
    return ReadFileListData(pData, transfer) && transfer.m_nSourceList == reinterpret_cast<uintptr_t>(GetHwnd()) &&
           EditsQueue() && HasQueue();
}

DWORD CDiscTrackListCtrl::DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow)
{
    if (!IsQueueReorder(pData))
        return CZNFileListCtrl::DecideDrop(pData, nKeys, ptClient, nRow);
    UINT nFlags = 0;
    // May be negative when no row is hit; MoveSelectedRowsTo then takes the end of the list.
    nRow = HitTestPoint(ptClient, &nFlags);
    return DROPEFFECT_MOVE;
}

HRESULT CDiscTrackListCtrl::DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect)
{
    if (!IsQueueReorder(pData))
        return CZNFileListCtrl::DropData(pData, nKeys, ptClient, nEffect);
    UINT nFlags = 0;
    // What moves is the current selection; the data object served only to recognise the source.
    // The order is written after the move so that the entries are collected in their new sequence.
    MoveSelectedRowsTo(HitTestPoint(ptClient, &nFlags));
    WriteQueueOrder();
    return S_OK;
}

void CDiscTrackListCtrl::MoveSelectedRowsTo(int nRow)
{
    std::vector<int> anSelected = GetSelectedRows();
    // The binary search below needs sorted rows, and sorting keeps the moved files in their order.
    std::sort(anSelected.begin(), anSelected.end());
    const int nCount = m_aFiles.GetCount();
    // A row outside the list means the end.
    const int nAt = nRow < 0 || nRow > nCount ? nCount : nRow;
    std::vector<int> anOrder;
    anOrder.reserve(static_cast<size_t>(nCount));
    // Runs one step past the last row so that a drop at the end is inserted too. With five rows,
    // moving 1 and 3 to row 4 gives 0, 2, 1, 3, 4.
    for (int i = 0; i <= nCount; ++i) {
        if (i == nAt)
            anOrder.insert(anOrder.end(), anSelected.begin(), anSelected.end());
        if (i < nCount && !std::binary_search(anSelected.begin(), anSelected.end(), i))
            anOrder.push_back(i);
    }
    const std::unordered_set<int> setSelected = GetSelectedKeys();
    m_aFiles.ReorderEntries(anOrder);
    ShowSortedFiles(setSelected);
}

// One selected row without an entry in this drive's queue is enough for 0, as is a running burn.
int CDiscTrackListCtrl::CanRemoveFiles()
{
    IBurnJobs* pBurns = JobServices().pBurns;
    if (!EditsQueue() || !pBurns || pBurns->IsBurning(m_strDrive))
        return 0;
    for (const int nRow : GetSelectedRows()) {
        if (!pBurns->HasQueueEntry(m_strDrive, QueueEntryOf(m_aFiles.GetFileAt(nRow))))
            return 0;
    }
    return 1;
}

int CDiscTrackListCtrl::DeleteSelected()
{
    if (!EditsQueue() || !HasQueue())
        return 1;
    IBurnJobs* pBurns = JobServices().pBurns;
    std::vector<int> anRows = GetSelectedRows();
    // Sorted because nNext walks the selection in step with the rows.
    std::sort(anRows.begin(), anRows.end());
    std::vector<int> anKeep;
    for (int nRow = 0, nNext = 0; nRow < m_aFiles.GetCount(); ++nRow) {
        const bool bSelected = nNext < static_cast<int>(anRows.size()) && anRows[static_cast<size_t>(nNext)] == nRow;
        nNext += bSelected ? 1 : 0;
        const int nEntry = QueueEntryOf(m_aFiles.GetFileAt(nRow));
        // A selected file without a queue entry stays listed. With rows 1 and 3 of four selected
        // and both queued, 0 and 2 are kept.
        if (bSelected && pBurns->HasQueueEntry(m_strDrive, nEntry))
            pBurns->RemoveQueueEntry(m_strDrive, nEntry);
        else
            anKeep.push_back(nRow);
    }
    m_aFiles.ReorderEntries(anKeep);
    // Saved once, after all removals.
    pBurns->SaveQueue(m_strDrive);
    // The removed rows were the selection, so no keys are passed on.
    ShowSortedFiles({});
    return 1;
}
