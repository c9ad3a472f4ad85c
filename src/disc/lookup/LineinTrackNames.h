#pragma once
// The track names of a line-in recording: "Track Names" (CLineinTrackNamesDlg) edits the list,
// remembered in the preference "Line In - Last Track Names", and fetches an album's names
// through "Internet Trackname Lookup"; "Track Name" (CTrackNameDlg) edits one entry.
// The remembered form: each entry as five digits of seconds and the name, joined with ";";
// a piece of 4 characters or fewer is skipped on reading.
// Ruling: a ";" inside a name is stored doubled (";;"), so the name survives the next reading;
// an entry always starts with its five digits, so a doubled ";" is never a separator.
// Thread: the UI thread.

#include <cstdint>
#include <vector>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr char16_t kLineinTrackNamesSetting[] = u"Line In - Last Track Names";

struct CLineinTrackName {
    CWString strName;
    int32_t nSeconds = 0;

    bool operator==(const CLineinTrackName&) const = default;
};

CWString FormatLineinTrackNames(const std::vector<CLineinTrackName>& aTracks);
std::vector<CLineinTrackName> ParseLineinTrackNames(const CWString& strText);
// "% 2d:%02d" of the seconds.
CWString FormatTrackDuration(int nSeconds);

inline constexpr UINT kTrackNameDlgId = 238;
inline constexpr int kTrackNameEditId = 1184;
inline constexpr int kTrackMinutesEditId = 1189;
inline constexpr int kTrackMinutesSpinId = 1188;
inline constexpr int kTrackSecondsEditId = 1190;
inline constexpr int kTrackSecondsSpinId = 1187;

class CTrackNameDlg : public CDialog {
public:
    explicit CTrackNameDlg(CWnd* pParentWnd = nullptr);
    void SetTrack(const CWString& strName, int nSeconds);
    CWString GetName() const { return m_strName; }
    int GetSeconds() const { return m_nMinutes * 60 + m_nSeconds; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    CWString m_strName;
    int m_nMinutes = 0;
    int m_nSeconds = 0;
};

inline constexpr UINT kLineinTrackNamesDlgId = 237;
inline constexpr int kLineinListId = 1183;
inline constexpr int kLineinAddId = 1122;
inline constexpr int kLineinInsertId = 1123;
inline constexpr int kLineinEditId = 1125;
inline constexpr int kLineinDeleteId = 1124;
inline constexpr int kLineinDeleteAllId = 1126;
inline constexpr int kLineinUseArtistId = 1056;
inline constexpr int kLineinArtistId = 1413;
inline constexpr int kLineinUseAlbumId = 1055;
inline constexpr int kLineinAlbumId = 1412;
inline constexpr int kLineinExactId = 1754;
inline constexpr int kLineinSearchId = 1414;

class CLineinTrackNamesDlg : public CDialog {
public:
    // Loads the remembered list.
    explicit CLineinTrackNamesDlg(CWnd* pParentWnd = nullptr);
    void SetAlbumArtist(const CWString& strAlbum, const CWString& strArtist);
    bool GetTrack(int nIndex, CWString& strName, int& nSeconds) const;
    int GetTrackCount() const { return static_cast<int>(m_aTracks.size()); }
    const CWString& GetArtist() const { return m_strArtist; }
    const CWString& GetAlbum() const { return m_strAlbum; }

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

    // The buttons' work (also for tests).
    void AddTrack();
    void InsertTrack();
    void EditSelected();
    void EditRow(int nRow);
    void DeleteSelected();
    void DeleteAll();
    void SearchInternet();

private:
    HWND List() const;
    std::vector<int> SelectedRows() const;
    void InsertRow(int nRow, const CLineinTrackName& track, bool bZeroTime);
    void SetRowTexts(int nRow, const CLineinTrackName& track, bool bZeroTime);
    void Renumber();
    void ToggleUse(int nCheckId, int nEditId, int& nFlag);

    std::vector<CLineinTrackName> m_aTracks;
    CWString m_strArtist;
    CWString m_strAlbum;
    int m_nUseAlbum = 0;
    int m_nUseArtist = 0;
    int m_nExact = 0;
};

// The recorder knows it by this name.
using CTrackNamesDlg = CLineinTrackNamesDlg;
