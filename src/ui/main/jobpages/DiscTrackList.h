#pragma once
// The track list of a CD/DVD drive's view: CDiscTrackListCtrl shows the disc's tracks (or a
// writer's burn queue) with the columns the content needs (the rip check box and "Track #" for
// audio CD tracks; status, queue name, folder and disc number for a busy or queued writer),
// lets the user tick tracks for ripping (refused while the drive rips), analyses the disc at
// most every 250 ms and again when the views update or the burn queue changes, invites a disc
// when the drive is empty, and edits a writer's queue (remove, shuffle, renumber). Its context
// menu opens with the flavor's rip and burn items, then the file list's own.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "app/core/Flavor.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/ServiceColumnTypes.h"

class CMediaInfoArray;
class CMediaFile;

// A column the list adds: its field, title, width and whether its width is kept out of the
// saved column settings.
struct SDiscColumn {
    CWString strField;
    CWString strTitle;
    int nWidth = 0;
    bool bDisableSave = false;
};
// The columns for the drive's state: a writer that burns or holds a queue (with its queue-state
// flag), a drive being ripped, and audio CD tracks in the list.
std::vector<SDiscColumn> DiscTrackColumns(bool bWriterBusy, bool bQueueState, bool bRipping, bool bHasAudioTracks);
// Includes (1) or excludes (0) the audio CD tracks of the rows from the rip; -1 toggles as the
// first such track asks (an included first track excludes them all). True when a track changed.
bool ApplyRipSelection(CMediaInfoArray& files, const std::vector<int>& anRows, int nMode);

// The Status column of a disc view's row: the writers' "On Disc" or queue status, then the rip's
// state of the track, then a burning writer's state of it; a later non-empty text wins.
CWString GetDiscTrackStatusText(CMediaFile* pFile, int nIndex);

// What a drive's list runs after the user edited one of its tracks (the CD analyser installs it:
// the disc counts as edited since its last lookup).
void SetDiscTrackEditedHandler(std::function<void(const CWString& strDrive)> fnEdited);
// The table of drives with a pending mark (the CD analyser installs it: a disc edited since its
// last lookup or submission): whether the drive had the mark, which the call clears.
void SetDiscPendingMarkTaker(std::function<bool(const CWString& strDrive)> fnTake);
// The drive a disc file's path lies on: "/dev/sr0" of "/dev/sr0/Track01.cda", "E:" of
// "E:\Track01.cda"; empty for another path.
CWString GetDiscPathDrive(const CWString& strPath);

inline constexpr uint64_t kDiscAnalysisIntervalMs = 250;
// The queue entry's key of a file in a writer's queue (decimal).
inline constexpr const char16_t* kBurnQueueDataField = u"Burn Queue Data (!$#@)";
// The queue's order written back as the list shows it, after shuffling by "Artist" for the second.
inline constexpr int kDiscCmdWriteQueueOrder = 26000;
inline constexpr int kDiscCmdShuffleQueue = 26001;
// All tracks' rip selection: the parameter 1 "Check All", 0 "Uncheck All".
inline constexpr int kDiscCmdSetRipSelection = 26011;

// What the list shows: the disc in a drive (analysed by the list), a folder of the disc (filled
// by its view), or a writer's burn queue (no empty-disc hint).
enum class EDiscListKind { Drive, Folder, Queue };

class CDiscTrackListCtrl : public CZNFileListCtrl, public IRipTrackList, public CBurnListView {
public:
    CDiscTrackListCtrl(HVDB* pLibrary, const CWString& strDrive, EDiscListKind eKind);

    const char* GetTypeName() const override { return "CDiscTrackListCtrl"; }
    int GetAnalysisCount() const { return m_nAnalyses; }

    // Analyses the disc unless the last analysis is under 250 ms old; true when it ran.
    bool AnalyseIfDue();
    // A drive's disc analysed again when due; the columns as the drive's state asks.
    void Refresh();
    // The columns as the drive's state asks.
    void RebuildDiscColumns();
    CWString GetEmptyListText() const;
    // Whether the drive of one of the listed files had a pending mark; every mark found is
    // cleared.
    bool TakePendingDriveMark();

    // IRipTrackList
    bool IsRipping() override;
    // The Status column (GetDiscTrackStatusText).
    CWString GetListStatusTextFor(CMediaFile* pFile, int nIndex) override;
    void ToggleRipSelection(const std::vector<int>& anRows, int nState) override;

    // An empty drive's list shows the hint.
    CWString GetBusyText() override { return GetEmptyListText(); }
    int OnEmptyListDoubleClick() override;
    int OnCommand(int nCommand, LPARAM nArgument) override;
    // A queue's entries can go while the writer does not burn.
    int CanRemoveFiles() override;
    int DeleteSelected() override;
    // A track of a drive's disc edited in its cell marks the disc as edited.
    int CommitEdit(const VXItemList& items, int nColumn, const CWString& strText) override;
    // CBurnListView: a drive's audio CD is a disc to rip; a writer's queue puts the list in
    // burn mode (2).
    bool HasDiscToRip() override;
    int GetBurnMode() override;
    int ShowMenuAt(POINT ptScreen) override;
    // A queue that is not burning is reordered by dragging its rows within the list (a move);
    // other drops are the view's.
    DWORD DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow) override;
    HRESULT DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect) override;
    // The rip check box column neither sorts the list nor moves.
    LRESULT OnHeaderItemClick(NMHEADERW* pNotify) override;
    int CanMoveColumnAt(int nColumn) override;

private:
    // The payload is a drag of this list's rows and the queue may take a new order.
    bool IsQueueReorder(IDataObject* pData);
    // The selected rows move before the row (the end for -1), keeping their order.
    void MoveSelectedRowsTo(int nRow);
    CWString DriveOfDiscFile(const CWString& strPath) const;
    // A drive's list (a writer's view lists its queue after the disc's files) and a queue's
    // list edit the queue; a folder's does not.
    bool EditsQueue() const { return m_eKind != EDiscListKind::Folder; }
    bool HasQueue();
    bool HasAudioTracks();
    // Renumbers the files and hands their order to the writer's queue.
    void WriteQueueOrder();

    CWString m_strDrive;
    EDiscListKind m_eKind;
    uint64_t m_nLastAnalysis = 0;
    bool m_bAnalysed = false;
    int m_nAnalyses = 0;
};
