#pragma once
// CZNFileListCtrl: the list in which every library view shows media files, one row per file
// of its shown files (a CMediaInfoArray of the library). Rows are owner data: the list keeps
// only the file list and asks the column providers for the texts of the rows it paints, so a
// list of a million files holds no object per row.
//
// Filling: Start → Insert* → Finish, or a loader thread for slow sources (LoadFiles); the
// list waits up to 25 ms for the loader and shows itself empty only when it takes longer.
// Finish filters by the view's search, sorts through the library's sort (with its stored
// orders) and rebuilds the rows once.
// Columns: header column i shows column provider i of the columns (FileListColumns.cpp);
// a header click sorts, Shift adds a level.
//
// The commands, playing, view state, quick search, editing, drag and drop and file operations
// are the list's other parts; their entry points are the block at the end of the class, and
// the steps of theirs that the fill calls are the virtuals of CFileListParts.
// Thread: the UI thread; LoadFilesInBackground on the loader thread.

#include <atomic>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/Forward.h"
#include "library/search/SortInfo.h"
#include "platform/com/Unknown.h"
#include "ui/framework/filelist/FileViewData.h"
#include "ui/framework/filelist/ListOptions.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/framework/filelist/ViewListCtrl.h"

class CBrowserCategory;
class IHVMenuFill;
class VXMenuLevel;
class CFileListLoaderThread;
class CFileListModeState;
class CPlayerZone;

// List modes.
inline constexpr int kFileListModeNone = 0;
inline constexpr int kFileListModeDetails = 1;
inline constexpr int kFileListModeThumbnails = 2;
inline constexpr int kFileListModeAlbums = 3;
// FinishFileInsertion's autosize mode: the options' default.
inline constexpr int kFileListAutosizeDefault = -2;
// Timers of the file list.
inline constexpr UINT_PTR kFileListTimerSelection = 1;
inline constexpr UINT_PTR kFileListTimerThumbnails = 2;
inline constexpr UINT_PTR kFileListTimerQuickSearch = 4;
inline constexpr UINT kFileListSelectionDelayMs = 150;
inline constexpr DWORD kFileListLoaderWaitMs = 25;
// From this many files a header click sorts on the loader thread.
inline constexpr int kFileListBackgroundSortFiles = 100000;
// The private message that repaints the rows of the file whose key is its wParam.
inline constexpr UINT kFileListMsgRefreshFile = 0x88FC;

// Steps of the list's view-state and command parts that the fill and the timers call. The
// defaults keep a list without those parts working: nothing saved, nothing restored.
class CFileListParts {
public:
    virtual ~CFileListParts() = default;
    // Writes the scroll position and the selection as view properties.
    virtual void SaveViewState() {}
    // Restores or clears the selection after a fill; the first fill shows the window.
    virtual int RestoreSelection(bool bFirstFill);
    // Applies the pending column autosize (ApplyPendingAutosize), then the scroll position.
    virtual int RestoreScroll(bool bFirstFill, bool bKeep);
    // Timer 1: tells the view and the user interface that the selection changed.
    virtual void NotifySelectionChanged() {}
    // Timer 4: the pending quick search.
    virtual int SelectMatching(const CWString& strText)
    {
        (void)strText;
        return 0;
    }
};

class CZNFileListCtrl : public VXViewListCtrl, public CFileViewData, public CFileListParts {
public:
    explicit CZNFileListCtrl(HVDB* pLibrary);
    ~CZNFileListCtrl() override;

    const char* GetTypeName() const override { return "CZNFileListCtrl"; }
    // The list's view state (the parts') and the item view's are different operations.
    using CFileListParts::SaveViewState;
    using VXViewListCtrl::SaveViewState;

    // The options the owning view made; read at the next fill.
    void SetListOptions(const CListOptions& options) { m_options = options; }
    const CListOptions& GetListOptions() const { return m_options; }

    // ---- Creation and filling
    // A child window titled "File View List"; nonzero on success.
    virtual int Create(const VXWndRef& refParent, const VXRect& rc);
    // Once: stores the view, registers with the command router; 1.
    int AttachView(IFileListView* pView) override;
    int IsValid() const;
    // Fills the list from its source; v reaches OnBackgroundFilesLoaded unchanged.
    virtual void LoadFiles(int nValue);
    // Whether the files come from the loader thread; *pnLoadValue goes to it. Default no.
    virtual int NeedsBackgroundLoad(int* pnLoadValue)
    {
        (void)pnLoadValue;
        return 0;
    }
    // Runs on the loader thread; polls the stop flag. Default: nothing.
    virtual void LoadFilesInBackground(CMediaInfoArray& result, int nLoadValue, const std::atomic<BOOL>& bStop)
    {
        (void)result;
        (void)nLoadValue;
        (void)bStop;
    }
    virtual void OnBackgroundFilesLoaded(CMediaInfoArray& result, int nValue, int nLoadValue);
    virtual void StartFileInsertion(bool bReset, bool bUnused = false);
    // The new index, or -1 for a missing record or key -1 (sequence -1: the current count).
    virtual int InsertFile(const CMediaFile* pFile, int nSequence = -1);
    int InsertFileKey(int nKey, int nSequence = -1);
    virtual void FinishFileInsertion(bool bUseSearch, int nListMode, const CBrowserCategory* pCategory,
                                     const CSortInfo* pSort, int nAutosizeMode);
    virtual int CanRemoveFiles() { return 1; }
    // Makes the rows again from the files.
    virtual void RebuildItems();
    virtual int GetActionIndex() { return 0; }
    virtual CWString GetDeleteText() { return u"Delete"; }
    virtual CWString GetListStatusText() { return {}; }
    virtual void OnAttach() {}
    virtual void OnDestroyHook() {}
    virtual int CanRestore() { return 1; }
    virtual int GetActionFlags() { return 0; }
    virtual CWString GetBusyText() { return {}; }
    virtual int OnEmptyListDoubleClick() { return 0; }
    virtual int GetActionOverride() { return -1; }
    virtual int IsDragAllowed() { return 1; }
    virtual int GetDragValue() { return 0; }
    // The columns the view shows: the column source when set, else the view's for the key.
    virtual int GetSourceColumns(CFileColumnArray& columns);
    // The text of a cell: the column provider's value for the row's file.
    virtual CWString GetColumnCellText(int nColumn, int nRow);
    // The provider's value, taking the library's lock.
    CWString ReadCellText(int nColumn, int nRow);
    virtual int ShouldUpdateAfterDrop() { return 1; }
    virtual int IsActivationCell(CFileColumn* pColumn, int nRow)
    {
        (void)pColumn;
        (void)nRow;
        return 1;
    }
    virtual int GetPlayerZoneMode() { return 0; }
    virtual int ShouldReloadOnUpdate() { return m_options.m_bReloadOnUpdate ? 1 : 0; }
    virtual int OnSelectionNotice() { return 1; }
    // When categorised, folded album entries become their files.
    virtual void ExpandCategorised(CMediaInfoArray& files);
    virtual int IsCategorised() const { return m_bCategorised ? 1 : 0; }

    // ---- Columns and sorting (FileListColumns.cpp)
    // The header index of the provider's column; a provider whose name has a column is freed.
    int InsertColumnByName(std::unique_ptr<CFileColumn> spColumn, int nWidth, int nFormat, int nOrder, int nPosition);
    int FindColumn(const CWString& strName) const;
    CFileColumn* GetColumnAt(int nIndex) const;
    int GetFileColumnCount() const;
    bool RemoveColumnAt(int nIndex);
    // Replaces every column by clones of the given ones; the leading name's column becomes
    // header column 0 without changing where it is displayed.
    void ApplyColumns(const CFileColumnArray& columns, const CWString& strLeadingName);
    // Applies the source columns unless (without bAlways) they equal the last saved text.
    void ResetColumns(bool bAlways);
    // The columns in display order with their current widths, as text.
    CWString SaveColumns();
    void ToggleSequenceColumn(bool bOn);
    void SetColumnSource(const CFileColumnArray* pColumns);
    const CWString& GetLastSavedColumns() const { return m_strLastSavedColumns; }
    // Sorts by the clicked column (Shift: a further level); true when handled. A list of
    // kFileListBackgroundSortFiles or more sorts on the loader thread (unless the options wait
    // for the loader): it keeps its order until the sorted copy comes back.
    bool SortByHeaderClick(int nColumn, bool bShift, POINT ptScreen);
    // A sort job's completion, on the UI thread.
    void OnBackgroundSortDone(CFileListLoaderThread& loader);
    bool IsSorting() const;
    int GetSortLevels() const { return m_nSortLevels; }
    // The pending autosize mode goes to the kit's column autosizing and is cleared.
    void ApplyPendingAutosize();

    // ---- State
    int GetListMode() const { return m_nListMode; }
    int GetFillCount() const { return m_nFillCount; }
    bool IsInserting() const { return m_bInserting; }
    CFileListLoaderThread* GetLoader() const { return m_spLoader.get(); }
    // The loader's completion, on the UI thread.
    void OnLoaderDone(CFileListLoaderThread& loader);
    CFileColumnArray& GetColumns() { return *m_spColumns; }
    bool IsGroupingSuppressed() const { return m_bGroupingSuppressed; }

    // ---- View list and header levels
    int GetSortColumn() override;
    CWString GetCellText(int nRow, int nColumn) override;
    int GetCallbackText(int nRow, int nColumn, CWString& strText) override;
    LRESULT OnHeaderItemClick(NMHEADERW* pNotify) override;
    LRESULT OnHeaderRightClick(NMHDR* pNotify) override;
    int OnColumnsChanged() override;
    int CanSizeColumnAt(int nColumn) override;
    int GetPresetWidth(int nColumn) override;
    int GetExtraWidth(int nColumn) override;
    bool IsFixedWidthColumn(int nColumn) override;
    int UsePercentile() override;
    int GetSampleRowCount() override;
    int GetMeasureFontWeight() override;
    int GetFitMode() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    // Sort marks in the header and which columns the user may size.
    class CColumnOwner : public VXDefaultColumnOwner {
    public:
        explicit CColumnOwner(CZNFileListCtrl& list) : m_list(list) {}
        int GetSortColumn(int nColumn, int& nSortLevel, int& nDirection) override;
        int CanSizeColumn(int nColumn) override;

    private:
        CZNFileListCtrl& m_list;
    };

    void OnTimer(UINT_PTR nId) override;
    void OnDestroying() override;
    // The grouped list's menu before a header sort (FileListGrouping.cpp).
    virtual bool IsGrouped() const;
    // Clearing for a reset fill and for the destruction.
    void ClearFiles();
    // Mode 3: one album record per album in place of the files, sorted by their own sort when asked.
    void FoldFilesIntoAlbums(bool bOwnSort);
    void StopLoader();
    void ApplyListMode(int nMode);
    std::unordered_set<int> GetSelectedKeys() const;
    // Rows, selection and header after the files took a new order.
    void ShowSortedFiles(const std::unordered_set<int>& setSelectedKeys);

    CColumnOwner m_columnOwner{*this};
    CListOptions m_options;
    int m_nListMode = -1;
    std::unique_ptr<CViewColumnArray> m_spColumns;
    std::unique_ptr<CFileColumnArray> m_spColumnSource;
    // The edit provider of thumbnail mode, made on first use.
    std::unique_ptr<CFileColumn> m_spNameEditColumn;
    bool m_bInitialised = false;
    bool m_bDestroying = false;
    bool m_bPositionExactNowPlaying = false;
    CWString m_strLastSavedColumns;
    bool m_bCategorised = false;
    int m_nFillCount = 0;
    bool m_bInserting = false;
    int m_nInsertStartCount = 0;
    int m_nPendingAutosizeMode = -1;
    uint64_t m_nLastSortTick = 0;
    int m_nSortLevels = 0;
    CWString m_strSortClickedName;
    // While the loader sorts: the texts of the rows that were in view, by row and column.
    std::map<std::pair<int, int>, CWString> m_mapSortingTexts;
    std::unique_ptr<CBrowserCategory> m_spCategory;
    // The album records the album mode's fold made: the list's to remove when it clears.
    std::vector<int> m_anAlbumKeys;
    std::unique_ptr<CFileListLoaderThread> m_spLoader;
    std::unique_ptr<CFileListLoaderThread> m_spFinishedLoader;
    bool m_bGroupingSuppressed = false;
    bool m_bKeepScrollOnRefresh = false;
    VXItemViewLock m_insertionLock;

public:
    // ======== The list's other parts: commands, playing and selection notices; view state and
    // quick search; editing, drag and drop, clipboard and file operations. Declared here,
    // written in those parts' own files, which may extend this block. ========
    // Files of a mode (0 selected, 1 selected or all, 2 the selected when several, else all,
    // 3 all, 4 the selected with the context row current), with their row indexes when asked.
    virtual int CollectFiles(CMediaInfoArray& files, int nMode, std::vector<int>* pRowIndexes, bool bExpand);
    int GetSelectionStart(int* pnFirstRow, int* pbSingle);
    // The selected rows in row order.
    std::vector<int> GetSelectedRows();
    virtual CPlayerZone* GetPlayerZone();
    virtual int PlayFilesNow();
    virtual int PlayFilesAdded();
    virtual int OpenFiles(bool bAll, int nAction);
    // The files a play, open or drag hands on, made from the collected ones (a list over
    // another database gives the records the player's library holds). Default: unchanged.
    virtual void PrepareFilesToOpen(CMediaInfoArray& /*files*/) {}
    virtual int ShowMenuAt(POINT ptScreen);
    // Text about the row's stack, shown under its tooltip: the file's role in its stack (empty
    // outside stacks); a list of stacks says more.
    virtual CWString GetFileStackText(int nRow);
    int SelectIndexes(const std::vector<int>& anIndexes, bool bShow);
    int SelectFiles(const CMediaInfoArray& files, bool bShow);
    virtual int RenameSelected();
    virtual int DeleteSelected();
    virtual int CutToClipboard();
    virtual int CopyToClipboard();
    virtual int PasteFromClipboard();
    virtual int ImportSelected();
    virtual int CopyOrMoveSelected(bool bMove);
    int SetCellValue(int nRow, int nColumn, const CWString& strText);
    int SetColumnCellText(int nColumn, int nRow, const CWString& strText, bool bRedraw);
    void RemoveSelectedRows();
    // Starts dragging the selected files (when the list allows it), then the item view's step.
    int BeginDrag(const VXItemList& items) override;
    // The drag's data of the selected files as a play hands them on (PrepareFilesToOpen), left
    // in files with their rows in anRows; null when none is selected.
    CComPtr<IDataObject> MakeDragData(CMediaInfoArray& files, std::vector<int>& anRows);
    // The quick search of the find bar; 1.
    int SetQuickSearch(const CWString& strText, CWStringArray& aWords);
    int IsQuickSearchMatch(int nRow);
    int ClearQuickSearch();
    // Code 34007: the update of the mask's parts.
    int UpdateView(intptr_t nMask);

    int OnCommand(int nCommand, LPARAM nArgument) override;
    // Delete runs the list's own delete command (with its question) when the list offers it;
    // Ctrl+A selects every row.
    int HandleKey(UINT nKey, int bIsChar) override;
    int OnItemActivate(VXViewItem* pItem, VXPoint pt) override;
    // An empty list has no item to activate: its double-click is the empty list's.
    void OnLButtonDblClk(VXPoint pt) override;
    // The context menu over a row: the selection notice at once, then the file list's menu.
    int ShowItemMenu(const VXItemList& items, POINT ptScreen) override;
    int OnSelectionChanged() override;
    CWString GetStatusText(const CMediaInfoArray& files) override;
    void SaveViewState() override;
    int RestoreSelection(bool bFirstFill) override;
    int RestoreScroll(bool bFirstFill, bool bKeep) override;
    void NotifySelectionChanged() override;
    int SelectMatching(const CWString& strText) override;
    void SplitFindText(const CWString& strText, CWStringArray& words) override;
    int ItemMatches(VXViewItem* pItem, const CWString& strText) override;
    DWORD DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow) override;
    // Editing: only library records, in a column whose provider takes values.
    int IsCellEditable(const std::vector<int>& anRows, int nColumn);
    int CanEdit(const VXItemList& items, int nColumn) override;
    // The cell editor: the universal editor over the edited files with the library field of
    // the column's name and the cell's text.
    VXWndPtr<VXEditFrame> CreateEditor(const VXItemList& items, int nColumn) override;
    // Other views' context menus: when a file of the list is not in the library, the import
    // command (after a separator on the level when asked); 1 when added.
    static int AddCommandIfNotInLibrary(const CMediaInfoArray& files, VXMenuLevel* pLevel, IHVMenuFill& menu,
                                        bool bSeparator);
    // Writes the text into every edited row in one change group; "[Varies]" writes nothing.
    int CommitEdit(const VXItemList& items, int nColumn, const CWString& strText) override;
    HRESULT DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect) override;

    // Follow now playing: 0 off, 1 on, -1 while a follow step runs.
    int m_nFollowNowPlaying = 0;

    // ---- List modes, tiles and groups (FileListModes.cpp, FileListGrouping.cpp)
    CFileListModeState& ModeState();
    // The median aspect of the pictures, measured once per fill.
    float MeasureAspectRatio();
    // Applies the stored list mode again and repaints at once.
    void RefreshAllRows();
    int GetDrawThreadCount() override;
    // The thumbnail modes lay the rows out as tiles.
    void ApplyStyles() override;
    int DrawItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint) override;
    // The index in the shown files of a row (a group header: -1).
    int GetRowFileIndex(int nRow);
    // The same for a row's record.
    int GetItemFileIndex(VXViewItem* pItem) { return pItem ? GetRowFileIndex(GetRowIndex(pItem)) : -1; }
    // The record of a shown file (its index in the shown files): under its heading when grouped.
    VXViewItem* GetFileItem(int nFile);
    // The rows that show a file: the headings of a grouped list are not among them.
    int GetFileRowCount();
    // A click that a bound tile takes; 1 when it did.
    int OnPresenterClick(VXPoint pt);
    // A row a tile is bound to keeps its record.
    int IsItemInUse(const VXViewItem* pItem) override;
    // ---- Cells, icons, tooltips and thumbnails (FileListCells.cpp)
    class CFileListCells& Cells();
    class CFileListThumbnails& Thumbnails();
    int FillCellInfo(VXListCellInfo& info) override;
    void PaintEmptyList(HDC hDC, const VXRect& rc) override;
    int IsCellTextTruncated(VXViewItem* pItem, int nColumn, VXRect& rcScreen) override;
    int GetItemToolTipText(VXViewItem* pItem, int nColumn, CWString& strText, int nFlags) override;
    int GetCallbackImage(int nRow, int& nImage) override;
    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;
    // Timer 2 of the thumbnail modes.
    void OnThumbnailTimer();
    // Commands 34059 and 34007 with mask 1: the thumbnails in memory go.
    void ClearThumbnailCache();
    // The row shows the zone's now-playing file (and its position, for a zone's own list).
    bool IsNowPlayingRow(int nRow);
    // The list's status text of a file for the list status columns (the plain list has none).
    virtual CWString GetListStatusTextFor(CMediaFile* pFile, int nIndex)
    {
        (void)pFile;
        (void)nIndex;
        return GetListStatusText();
    }

protected:
    void RestartSelectionTimer();
    // What a selection notice hands on: the selected files (all when none is) with their
    // properties; answers their status text.
    CWString CollectNoticeFiles(CMediaInfoArray& files);
    // While the status shown is the list's: its text anew for the same selection.
    void RefreshStatusText();
    // Code 34007 to the view's windows through the router; the list's own update without one.
    void SendUpdateView(intptr_t nMask);
    void FollowNowPlaying(intptr_t nParam);
    bool IsValidListMode(int nMode) const;
    int GetStoredListMode();
    int SetListModeCommand(intptr_t nParam);
    int QueryListModeCommand(intptr_t nParam);
    bool IsLibraryReadOnly() const;
    void RefreshFileRows(int nKey);
    int ShowLocationOrTool(int nParam);
    int OnStackCommand(int nCommand, LPARAM nArgument);
    void AutosizeColumnsCommand(int nColumn);
    int CanStartRename();
    void ToggleFindBar();
    int PlayCollected(int nInsertPosition);
    bool IsFirstSelectedImage();
    CPropertyObject ReadViewStateProperties();
    // The provider an edit writes through: the column's, or "Name" in thumbnail mode.
    CFileColumn* GetEditProvider(int nColumn);
    class CFileListQuickSearch& QuickSearch();
    bool ShouldRestore(bool bFirstFill, bool bKeep);
    // Puts the files on the clipboard in copy (1) or move (0) mode.
    int PutOnClipboard(int nMode);
    // The view takes dropped or pasted files at the row; after it accepted, a drop from this
    // list selects the drop row.
    HRESULT DropFileList(IDataObject* pData, int nRow, DWORD nEffect);

    // The list mode a 22008 stored last (without a view to keep it).
    int m_nStoredListMode = kFileListModeDetails;
    // The quick search of the find bar (shared only so the class may stay incomplete here).
    std::shared_ptr<class CFileListQuickSearch> m_spQuickSearch;
    // What the thumbnail and grouped modes keep; cleared with the files.
    void ClearModeState();
    std::shared_ptr<CFileListModeState> m_spModeState;
    // Cells and thumbnails (shared for the same reason).
    void OnLButtonDown(VXPoint pt) override;
    void ShutdownThumbnails();
    std::shared_ptr<class CFileListCells> m_spCells;
    std::shared_ptr<class CFileListThumbnails> m_spThumbnails;
};
