#pragma once
// CCDInformationDlg ("CD Information"): the album, artist, genre and year of an audio CD and
// its track names (and, for a multi-artist CD, each track's artist), written to the tracks'
// tags on OK. The track list (CCDTrackListCtrl) edits its Name and Artist cells in place: a
// click on a cell opens an edit over it; Enter or leaving it keeps the text (an empty text
// leaves the cell as it was), Escape drops it, Tab goes on to the next row.
// Rulings:
// - The list is the template's list view (id 2091) rather than a control made over a
//   placeholder.
// - In multi-artist mode a row without an artist keeps its file's own artist (the text
//   "(Multiple Artists)" is never written as a track's artist).
// - The year is written as the file's date (1 January) only when it changed, so a full date
//   of the same year stays.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

class CMediaInfoArray;

inline constexpr UINT kCDInformationDlgId = 247;
inline constexpr int kCDInfoAlbumId = 1014;
inline constexpr int kCDInfoArtistId = 1012;
inline constexpr int kCDInfoGenreId = 1966;
inline constexpr int kCDInfoYearId = 213;
inline constexpr int kCDInfoTrackListId = 2091;
inline constexpr int kCDInfoMultiArtistId = 215;
inline constexpr char16_t kMultipleArtistsText[] = u"(Multiple Artists)";

// One row of the track list: its name and (multi-artist mode) artist cells.
struct SCDTrackRow {
    CWString strName;
    CWString strArtist;
};

class CCDTrackListCtrl {
public:
    void FillTrackList(HWND hList, CMediaInfoArray& files);
    void ShowArtistColumn(bool bShow);
    bool IsArtistColumnShown() const { return m_bArtistColumn; }
    std::vector<SCDTrackRow> GetRows() const;
    CWString GetCellText(int nRow, int nColumn) const;
    void SetCellText(int nRow, int nColumn, const CWString& strText);
    int GetRowCount() const;

    // Checks the texts and writes the tags; false with the error text when a check failed
    // (nothing is then written).
    static bool ApplyCDInformation(CMediaInfoArray& files, const std::vector<SCDTrackRow>& aRows, bool bArtistColumn,
                                   const CWString& strArtist, const CWString& strAlbum, const CWString& strGenre,
                                   const CWString& strYear, CWString& strError);

private:
    HWND m_hList = nullptr;
    CMediaInfoArray* m_pFiles = nullptr;
    bool m_bArtistColumn = false;
};

class CCDInformationDlg : public CDialog {
public:
    explicit CCDInformationDlg(CMediaInfoArray& files, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CCDTrackListCtrl& GetTrackList() { return m_tracks; }
    // Opens the in-place edit over a cell (columns 1 and 2).
    void EditCell(int nRow, int nColumn);
    // Ends the in-place edit, keeping a non-empty text unless bCancel.
    void EndCellEdit(bool bCancel);
    bool IsEditingCell() const { return m_hCellEdit != nullptr; }

private:
    void OnMultiArtist();

    CMediaInfoArray& m_files;
    CCDTrackListCtrl m_tracks;
    CWString m_strSavedArtist;
    HWND m_hCellEdit = nullptr;
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
};

// Runs the dialog on the disc's files; true for OK (the tags are then written).
bool RunCDInformationDialog(CMediaInfoArray& files);
