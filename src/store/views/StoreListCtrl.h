#pragma once
// VXStoreListCtrl: the track list of a store view, over the store's catalog database. It shows
// the navigator's current page: search results, top tracks, playlists, one playlist, videos,
// purchases, and on artist and album pages the tracks under their albums (newest album first,
// each album's tracks by disc, track and name; the artist's recommended songs first when the
// albums hold more than 50 tracks). Its columns follow the page's kind; the row's "Buy Button"
// opens the buy menu (35001) and the "Download Button" downloads the selection (35000). A right
// click opens the store's own menu: recent commands, the play choices and "Add to Favorites".
// Rulings:
// - The albums' tracks are grouped in one pass over the page's tracks, not one pass per album.
// - On the all-playlists page the files of a command are the playlists' tracks.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "ui/framework/filelist/FileListCtrl.h"

class VXStoreManager;
class VXStoreNavigator;

inline constexpr int kStoreListRecommendedLimit = 50;
inline constexpr int kStoreListRecommendedRows = 10;
inline constexpr int kStoreListPlaylistTracks = 2000;
inline constexpr int kHVCClearPaneSelection = 26023;
// The store's busy displays show after this long.
inline constexpr int kStoreBusyDelayMs = 250;

// What the store list asks of its view: the view's search, a search inside the shown page.
class VXStoreListSource final : public IFileListView {
public:
    explicit VXStoreListSource(std::function<CWString()> fnSearch) : m_fnSearch(std::move(fnSearch)) {}
    CWString GetSearch() const override { return m_fnSearch ? m_fnSearch() : CWString(); }

private:
    std::function<CWString()> m_fnSearch;
};

// One header row of the list and the tracks under it.
struct SStoreAlbumGroup {
    CWString strHeading;
    CWString strYear;
    int nItemCount = 0;
    CMediaInfoArray files;
};

class VXStoreListCtrl final : public CZNFileListCtrl {
public:
    VXStoreListCtrl(HVDB* pStoreDatabase, VXStoreNavigator* pNavigator);
    const char* GetTypeName() const override { return "VXStoreListCtrl"; }

    // The rows again from the navigator's current content.
    void RefillFromPage();
    // Where the first row's buttons are on the screen, in the log.
    void LogButtonCells();
    // The page kind's columns, applied now.
    void ApplyDefaultColumns();
    // The tracks in the order the list shows them (albums grouped).
    void OrderTracks(CMediaInfoArray& files);
    // The header rows of an artist or album page (the recommended songs first, then the albums
    // newest first); false when the page's tracks stand without headers.
    bool BuildAlbumGroups(std::vector<SStoreAlbumGroup>& aGroups);
    void GetDefaultColumns(CFileColumnArray& columns);
    CWString GetEmptyText();
    bool HasAggregateItems() const;
    // The playlists' tracks in place of playlist rows (the all-playlists page only).
    void PrepareFilesForCommand(CMediaInfoArray& files);
    // Text of the album's heading: its name, "  (Loading...)" while none of its tracks is in.
    static CWString AlbumHeading(const CWString& strAlbum, bool bLoaded);

    // ---- CZNFileListCtrl
    // The list's source is the page: a reload refills from it.
    void LoadFiles(int nValue) override;
    // The albums' header rows over their tracks where the page has albums.
    void RebuildItems() override;
    CWString GetBusyText() override { return GetEmptyText(); }
    int OnEmptyListDoubleClick() override;
    int OnCommand(int nCommand, LPARAM nArgument) override;
    int CollectFiles(CMediaInfoArray& files, int nMode, std::vector<int>* pRowIndexes, bool bExpand) override;
    // The catalog's tracks play as the library's records of them (the store's).
    void PrepareFilesToOpen(CMediaInfoArray& files) override;
    // The store's own menu: recent commands, the play choices and "Add to Favorites".
    int ShowMenuAt(POINT ptScreen) override;
    // The catalog record whose buy menu was opened last (its searches come back by key).
    int GetBuyMenuKey() const { return m_nBuyMenuKey; }
    void SetHeaderMenuSuppressed(bool bSuppressed) { m_bHeaderMenuSuppressed = bSuppressed; }
    // Asks the view whether its panes narrow the store (the empty list's text names them).
    void SetPaneSelectionCheck(std::function<bool()> fnHasSelection)
    {
        m_fnHasPaneSelection = std::move(fnHasSelection);
    }
    LRESULT OnHeaderRightClick(NMHDR* pNotify) override;

private:
    int Download();
    int ShowBuyMenuFor(int nKey);
    // Artist and album pages: the cover of each album through its first track.
    void RequestAlbumCovers();
    int CurrentKind() const;

    VXStoreNavigator* m_pNavigator;
    bool m_bHeaderMenuSuppressed = false;
    std::function<bool()> m_fnHasPaneSelection;
    int m_nBuyMenuKey = -1;
    std::unique_ptr<CFileColumnArray> m_spDefaultColumns;
};

// Queues the downloads of the files through each file's store and says what could not be;
// 1 when the last request was accepted.
// The stores are the tools core's unless pStores names others.
int DownloadStoreFiles(CMediaInfoArray& files, const CWString& strStatusText, VXStoreManager* pStores = nullptr);
