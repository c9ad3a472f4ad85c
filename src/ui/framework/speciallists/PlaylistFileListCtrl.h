#pragma once
// CZNPlaylistFileListCtrl: the file list of an ordered list that the user edits: Playing Now
// (a player zone's current playlist) or a playlist of the library. It loads its source in the
// background and takes a result over only when its hash changed (the reload that follows each
// of its own write-backs then only repaints), keeps the playing file in view with three rows of
// margin unless the user scrolled away, writes reorderings, removals and drops back to the
// source at once, offers make-order, shuffle and de-duplicate, and strikes out skipped files
// of a zone in the automatic-playlist mode.
// A list that shows less than its whole source (a search filter) never writes back: the order
// commands are unavailable and drops are refused, so a partial list cannot replace the source.
// Thread: the UI thread; LoadFilesInBackground on the loader thread, where it reads only the
// load parameter made before the load started and the library under its lock.

#include <memory>

#include "core/RefCounted.h"
#include "library/organise/Playlist.h"
#include "library/root/FieldRef.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/speciallists/SpecialListServices.h"

class CCurPlaylistDB;

// Kinds of the list.
inline constexpr int kPlaylistListUndecided = 0;
inline constexpr int kPlaylistListPlayingNow = 1;
inline constexpr int kPlaylistListPlaylist = 2;
inline constexpr int kPlaylistListNoPlaylist = 3;

// Commands of the list.
inline constexpr int kPlaylistCmdMakeOrder = 26000;
inline constexpr int kPlaylistCmdShuffle = 26001;
inline constexpr int kPlaylistCmdRemoveDuplicates = 26007;
inline constexpr int kPlaylistCmdFollow = 33007;
inline constexpr int kPlaylistCmdReloadAndFollow = 34037;
// Rows kept between the playing row and the edge of the list.
inline constexpr int kPlaylistFollowMargin = 3;

class CZNPlaylistFileListCtrl : public CZNFileListCtrl, public IFileMenuHook {
public:
    // Key text: kind 1 the zone index in decimal (empty: the current zone); kind 2 the
    // playlist ID in decimal.
    CZNPlaylistFileListCtrl(HVDB* pLibrary, int nKind, const CWString& strKey);
    ~CZNPlaylistFileListCtrl() override;

    const char* GetTypeName() const override { return "CZNPlaylistFileListCtrl"; }

    // The kind while its source exists: Playing Now needs its zone, a playlist its playlist.
    int GetKind();
    const CWString& GetKeyText() const { return m_strKey; }
    // Keeps the playing row in view and, by the rules, selected; nonzero when it scrolled.
    int FollowPlayingFile(bool bSelectAlways, bool bForceScroll);
    // Playing Now, or a plain playlist that exists.
    bool CanEditOrder();
    // The list shows fewer or more files than its source holds.
    bool IsFiltered();
    // The shown files become the source's list; then 34007 with the mask.
    void CommitFiles(intptr_t nMask);
    uint64_t GetLastHash() const { return m_nLastHash; }

    // ---- The file list's operations
    int OnCommand(int nCommand, LPARAM nArgument) override;
    int FillCellInfo(VXListCellInfo& info) override;
    int NeedsBackgroundLoad(int* pnLoadValue) override;
    void LoadFilesInBackground(CMediaInfoArray& result, int nLoadValue, const std::atomic<BOOL>& bStop) override;
    void OnBackgroundFilesLoaded(CMediaInfoArray& result, int nValue, int nLoadValue) override;
    int CanRemoveFiles() override;
    int AddFileMenuItems(IFileMenuSection& menu, const CMediaInfoArray& files, bool bSeparator) override;
    int GetActionIndex() override;
    int GetActionFlags() override { return 1; }
    CWString GetDeleteText() override;
    CPlayerZone* GetPlayerZone() override;
    int DeleteSelected() override;
    void OnAttach() override;
    CWString GetBusyText() override;
    int OnEmptyListDoubleClick() override;
    int RestoreSelection(bool bFirstFill) override;
    int RestoreScroll(bool bFirstFill, bool bKeep) override;
    DWORD DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow) override;
    HRESULT DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect) override;

    // Carries a drop of the files at the insert index out (Copy inserts, Move reorders the
    // selected rows); with bTest only whether it would be accepted.
    bool DropFilesAt(const CMediaInfoArray& files, bool bMove, bool bFromThisList, int nIndex, bool bTest);

private:
    // What the loader reads: made on the UI thread before each load.
    struct SLoadParameter {
        int m_nValue = 0;
        CPlayerZone* m_pZone = nullptr;
        int m_nKind = kPlaylistListUndecided;
        CMediaInfoArray m_aSnapshot;
        CRefPtr<CPlaylistEx> m_spPlaylist;
        CWString m_strSearch;
        // Parsed here: column lookups stay on the UI thread.
        std::unique_ptr<CSortInfo> m_spSort;
        std::unique_ptr<CSortInfo> m_spSequenceSort;
    };

    CPlayerZone* GetZone();
    CCurPlaylistDB* GetZonePlaylist();
    CRefPtr<CPlaylistEx> GetPlaylist();
    int GetPlaylistId() const;
    bool IsPlainPlaylist();
    bool IsReadOnlyPlaylist();
    // The zone's current index, -1 without one.
    int GetZoneCurrentIndex();
    // The shown row whose sequence number is the source position + 1; -1 when none.
    int FindRowOfPosition(int nPosition) const;
    // The playing entry becomes the current one of the shown files.
    void MarkPlayingCurrent();
    // "Sorting" back to the view-state default under the list options' key.
    void ResetSorting();
    CWString ReadSorting();
    bool IsRowFullyVisible(int nRow);
    void SelectOnly(int nRow);
    // Moves the selected rows to the insert index, keeping their order.
    void MoveSelectedRowsTo(int nIndex);
    // The source list after the positions went (see DeleteSelected); false without a source.
    bool RemoveSourcePositions(std::vector<int>& anPositions, CMediaInfoArray& removed);
    int RemoveDuplicatesCommand();
    int MakeOrderCommand();
    int ShuffleCommand();
    int QueryOrderCommand();
    int PlayFirstSelected();

    int m_nKind;
    CWString m_strKey;
    bool m_bFirstFollow = true;
    uint64_t m_nLastHash = 0;
    std::unique_ptr<SLoadParameter> m_spLoadParameter;
    CFieldRef m_fieldLastSkipped{u"Last Skipped"};
    CFieldRef m_fieldLastPlayed{u"Last Played"};
};
