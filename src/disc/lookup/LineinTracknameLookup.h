#pragma once
// CLineinTracknameLookup ("Internet Trackname Lookup"): searches Kordex for the albums of an
// artist and title, lists them by title (ignoring case; equal titles in arrival order), and
// shows the chosen album's track names, which OK hands back with the album's title. The two
// lookups start from one-shot timers through the dialog's registered messages, so the dialog
// shows before the first request.
// Ruling: a search without artist or title says so ("Enter an artist or an album title to
// search for.") before the dialog closes.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "disc/lookup/Kordex.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kTracknameLookupDlgId = 388;
inline constexpr int kLookupStatusId = 1417;
inline constexpr int kLookupAlbumsId = 1415;
inline constexpr int kLookupTracksId = 1416;

class CLineinTracknameLookup : public CDialog {
public:
    explicit CLineinTracknameLookup(CWnd* pParentWnd = nullptr);

    void SetQuery(const CWString& strArtist, const CWString& strAlbumTitle, int nUseTitle, int nExact, int nUseArtist);
    const CWString& GetArtist() const { return m_strArtist; }
    const CWString& GetAlbumTitle() const { return m_strAlbumTitle; }
    const std::vector<CWString>& GetTrackTitles() const { return m_astrTracks; }
    const std::vector<SKordexAlbum>& GetAlbums() const { return m_aAlbums; }

    bool GetMatchingCDs(CWString& strError);
    bool GetCDTracks(const CWString& strAlbumId, CWString& strError);
    // Inserts by title ignoring case, after equal titles.
    static void InsertAlbumSorted(std::vector<SKordexAlbum>& aAlbums, SKordexAlbum album);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    void SetStatus(const CWString& strText);
    void OnMatchingCDs();
    void OnCDTracks();

    CWString m_strArtist;
    CWString m_strAlbumTitle;
    std::vector<SKordexAlbum> m_aAlbums;
    int m_nUseArtist = 1;
    int m_nUseTitle = 1;
    int m_nExact = 0;
    std::vector<CWString> m_astrTracks;
};
