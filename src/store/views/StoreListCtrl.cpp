/*
 * Fills a store page's track list from the navigator's current content and lays it out.
 * RefillFromPage copies the page's tracks in and then asks for covers; RebuildItems makes album
 * groups from what BuildAlbumGroups returns, or leaves plain rows to the base class when there are
 * none. The kind of the current link steers grouping, columns, covers and how a selection is
 * collected. The menu works on the selection with playlists swapped for their tracks, and
 * downloads go through DownloadStoreFiles, which queues one file at a time.
 */
#include "store/views/StoreListCtrl.h"

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/NumberText.h"

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "library/expressions/Expression.h"
#include "library/media/ThumbnailCache.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "store/framework/StoreFavorites.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StoreLink.h"
#include "store/framework/StoreManager.h"
#include "store/pages/StoreNavigator.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListGrouping.h"
#include "ui/framework/filelist/FileListModes.h"
#include "ui/framework/filelist/FileListThumbnails.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/WebMenuSections.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr int kKindTopTracks = 7;
constexpr int kKindPlaylists = 8;
constexpr int kKindPlaylist = 9;
constexpr int kKindVideos = 10;
// A query type, not a page kind: it has the same value as kKindTopTracks but goes into
// VXStoreQuery's type field.
constexpr int kListQueryPlaylistTracks = 7;
constexpr int kAutosizeFit = 2;
constexpr double kSearchThumbnailShare = 0.6;
constexpr int kPlaylistNameWidth = 220;

const char16_t* const kNoSearchResultsText =
    u"No search results inside current pane selection.\r\nDouble-click here to search entire store.";

struct SStoreColumn {
    const char16_t* pszName;
    int nWidth; // 0: a factory column
};

constexpr SStoreColumn kVideoColumns[] = {
    {u"Small Thumbnail", 0}, {u"Play Button", 0}, {u"Name", 181},          {u"Artist", 181},   {u"Genre", 100},
    {u"Access Rating", 60},  {u"Duration", 60},   {u"Download Button", 0}, {u"Buy Button", 0},
};
constexpr SStoreColumn kHistoryColumns[] = {
    {u"Store Field: Purchase Date", 100},
    {u"Store Field: Purchase Description", 120},
    {u"Artist", 181},
    {u"Album", 181},
    {u"Name", 181},
    {u"Download Button", 0},
};
constexpr SStoreColumn kTrackColumns[] = {
    {u"Play Button", 0}, {u"Name", 181},    {u"Artist", 181},        {u"Album", 148},
    {u"Genre", 100},     {u"Duration", 60}, {u"Download Button", 0}, {u"Buy Button", 0},
};

// Compares the disc texts as they stand, so "1" and an empty field count as different. An empty
// list or a single file is uniform, and GetDefaultColumns then leaves the "Disc #" column out.
bool HasUniformDiscs(const CMediaInfoArray& files)
{
    const CWString strFirst = files.GetCount() > 0 ? files.GetFieldByNameAt(0, u"Disc #") : CWString();
    for (int i = 1; i < files.GetCount(); ++i) {
        if (files.GetFieldByNameAt(i, u"Disc #") != strFirst)
            return false;
    }
    return true;
}

// The first asset of the first download kind the store offers for the file.
bool FindDownloadAsset(VXStore& store, CMediaFile* pFile, VXStoreAsset& asset)
{
    // The order is the preference: subscription first, then MP3, then WMA. When none is offered,
    // asset stays as the caller passed it.
    for (const uint64_t nKind : {kAssetSubscriptionDownload, kAssetMp3Download, kAssetWmaDownload}) {
        VXStoreAssetList assets;
        if (store.GetAvailableAssets(pFile, &assets, nKind) && assets.GetCount() > 0) {
            asset = assets.GetAsset(0);
            return true;
        }
    }
    return false;
}

// An album's (or the recommended songs') header row: its texts are the album's, also while none of
// its tracks is in.
class VXStoreAlbumGroupItem final : public CFileListGroupItem {
public:
    VXStoreAlbumGroupItem(CZNFileListCtrl& list, int nNameIndex, const CWString& strHeading, const CWString& strYear)
        : CFileListGroupItem(list, nNameIndex), m_strHeading(strHeading), m_strYear(strYear)
    {
    }
    CWString GetText(int nColumn) const override
    {
        // A header row has text in its first two columns, the heading and the year; the other
        // cells are blank.
        return nColumn == 0 ? m_strHeading : nColumn == 1 ? m_strYear : CWString();
    }

private:
    CWString m_strHeading;
    CWString m_strYear;
};

// The list as its menu sees it: the selection as a command takes it, as the library's records
// of those tracks (the player and the favorites keep library records), and the favorites of the
// page's store.
class CStoreListMenuHost final : public IStoreListHost {
public:
    CStoreListMenuHost(VXStoreListCtrl& list, VXStore* pStore) : m_list(list), m_pStore(pStore) {}
    CMediaInfoArray GetSelectedFiles() override
    {
        // CollectFiles swaps playlists for their tracks, and PrepareFilesToOpen then has the store
        // turn the result into library records. The swap goes first because it reads the playlist
        // guid from the listed rows.
        CMediaInfoArray files(m_list.GetLibrary());
        (void)m_list.CollectFiles(files, kCollectContextCurrent, nullptr, false);
        m_list.PrepareFilesToOpen(files);
        return files;
    }
    bool ShowsPlayingNow() override { return GetMainMenuServices().ShowsPlayingNow(m_list); }
    bool AddToFavorites(const CMediaInfoArray& files) override
    {
        VXStoreFavorites* pFavorites = m_pStore ? m_pStore->GetFavorites() : nullptr;
        if (!pFavorites)
            return false;
        const int nAdded = pFavorites->AddFiles(files);
        LogLine(eLogStore, u"VXStoreListCtrl", u"Favorites of %s: %d files offered, %s",
                m_pStore->GetStoreName().GetString(), files.GetCount(), nAdded ? u"added" : u"none added");
        // True says that the store has favorites, not that something was added: an offer that adds
        // nothing still returns true.
        return true;
    }

private:
    VXStoreListCtrl& m_list;
    VXStore* m_pStore;
};

} // namespace

// Queues each file with the store it belongs to and tells the user about a shortfall in one
// message at the end. From a store, 0 counts as queued and 4 as not logged in. Files without a
// store or without an offered asset are skipped, and they leave nLast as it was.
int DownloadStoreFiles(CMediaInfoArray& files, const CWString& strStatusText, VXStoreManager* pStores)
{
    CLogScope scope(eLogStore, u"DownloadStoreFiles");
    const CWString strCaption = Translate(u"Information");
    if (files.GetCount() == 0) {
        ShowMessageBox(Translate(u"Sorry, no downloadable tracks were found."), strCaption);
        return 0;
    }
    if (!pStores)
        pStores = GetStoreManagerOfTools(true);
    std::unique_ptr<CBusyDisplay> spBusy;
    if (strStatusText.IsNotEmpty())
        spBusy = CreateBusyDisplay(nullptr, strStatusText, kStoreBusyDelayMs);
    int nStarted = 0;
    int nLast = -1;
    // Result 4 ends the loop at once, so the user gets one login message instead of a further
    // attempt for each remaining file.
    for (int i = 0; i < files.GetCount() && nLast != 4; ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        VXStore* pStore = pStores && pFile ? pStores->GetStoreForFile(pFile) : nullptr;
        VXStoreAsset asset;
        if (!pStore || !FindDownloadAsset(*pStore, pFile, asset))
            continue;
        // Each file goes into an array of its own, because store and asset are found per file and
        // can differ from one to the next.
        CMediaInfoArray one(files.GetDatabase());
        one.Append(pFile->GetKey());
        nLast = pStore->QueueDownloads(one, asset, 0, 0);
        if (nLast == 0)
            ++nStarted;
    }
    // The busy display is taken down before a message box can open.
    spBusy.reset();
    scope.Log(u"%d of %d files queued", nStarted, files.GetCount());
    if (nLast == 4) {
        ShowMessageBox(Translate(u"To download music, you must be logged in."), strCaption);
    } else if (nStarted == 0) {
        ShowMessageBox(Translate(u"Sorry, no downloadable tracks were found."), strCaption);
    } else if (nStarted < files.GetCount()) {
        // Skipped and refused files count alike. With 3 of 5 queued the message says that 2 of 5
        // files were not available; with 4 queued it says 1 of 5 files was not.
        const int nMissing = files.GetCount() - nStarted;
        ShowMessageBox(
            CWString::FormatNew(Translate(u"Sorry, %d of %d files %s not available for downloading.").GetString(),
                                nMissing, files.GetCount(), Translate(nMissing == 1 ? u"was" : u"were").GetString()),
            strCaption);
    }
    return nLast == 0 ? 1 : 0;
}

VXStoreListCtrl::VXStoreListCtrl(HVDB* pStoreDatabase, VXStoreNavigator* pNavigator)
    : CZNFileListCtrl(pStoreDatabase), m_pNavigator(pNavigator)
{
    // The catalog's columns are the library's kinds, the buttons and thumbnails with them.
    CFileColumnFactory* pColumns = pStoreDatabase ? pStoreDatabase->GetColumnFactory() : nullptr;
    // Asking for a "Buy Button" column tests whether the database's column factory already knows
    // the store's columns; one that does is kept. The new factory is handed to the database, so
    // the change reaches whatever else takes its columns from there, not just this list.
    CHVFactory* pFactory = GetFactory();
    if (pFactory && (!pColumns || !pColumns->CreateExtraColumn(u"Buy Button", CWString()))) {
        if (std::unique_ptr<CFileColumnFactory> spColumns = pFactory->CreateColumnTypeFactory(pStoreDatabase))
            pStoreDatabase->SetColumnFactory(std::move(spColumns));
    }
}

void VXStoreListCtrl::LoadFiles(int /*nValue*/)
{
    RefillFromPage();
}

int VXStoreListCtrl::CurrentKind() const
{
    return m_pNavigator ? m_pNavigator->GetCurrentLink().kind : 0;
}

bool VXStoreListCtrl::HasAggregateItems() const
{
    // On this page a row stands for a whole playlist rather than a track; PrepareFilesForCommand
    // turns such rows into tracks.
    return CurrentKind() == kKindPlaylists;
}

CWString VXStoreListCtrl::AlbumHeading(const CWString& strAlbum, bool bLoaded)
{
    // The note goes after the album's name, so an album with no tracks yet can still be told from
    // the others.
    return bLoaded ? strAlbum : strAlbum + Translate(u"  (Loading...)");
}

// Works out the header rows and the tracks under each. False means that the page shows plain rows,
// and aGroups is then empty. True can also come with groups that hold no files, while the albums
// are known but their tracks are not in yet.
bool VXStoreListCtrl::BuildAlbumGroups(std::vector<SStoreAlbumGroup>& aGroups)
{
    aGroups.clear();
    VXStoreContentInformation* pContent = m_pNavigator ? m_pNavigator->GetCurrentContent() : nullptr;
    const int nKind = CurrentKind();
    // A range test on the link kind: whatever is numbered from kKindTopTracks to kStoreLinkAccount
    // shows no groups, so a new kind numbered in between would be flat too.
    const bool bFlat = nKind >= kKindTopTracks && nKind <= kStoreLinkAccount;
    // A search inside the page's result shows the found tracks as they are.
    const bool bSearching = m_pViewInfo && m_pViewInfo->GetSearch().IsNotEmpty();
    if (!pContent || bFlat || bSearching || pContent->Albums().GetCount() == 0)
        return false;
    HVDB* pCatalog = pContent->Albums().GetDatabase();
    // A copy is sorted, so the page's own album list keeps its order.
    CMediaInfoArray albums(pCatalog);
    albums.CopyRange(pContent->Albums(), 0, kRangeToEnd);
    CSortInfo byDate(pCatalog);
    byDate.AddFieldColumn(u"Date", true);
    byDate.AddFieldColumn(u"Album", false);
    albums.Sort(byDate, false);

    int nTotal = 0;
    // The heading names an artist only when all albums share one. Once emptied, the text stays
    // empty: with artists A, B, A, the second album empties it, and the third differs from the
    // empty text and empties it again.
    CWString strArtist = albums.GetCount() > 0 ? albums.GetFieldByNameAt(0, u"Artist") : CWString();
    for (int i = 0; i < albums.GetCount(); ++i) {
        nTotal += ParseLeadingInt(albums.GetFieldByNameAt(i, u"Store Field: Number Of Tracks").View());
        if (albums.GetFieldByNameAt(i, u"Artist") != strArtist)
            strArtist.Empty();
    }
    // The total comes from the album records, not from the tracks loaded so far, so this choice
    // does not change as tracks arrive.
    if (nTotal > kStoreListRecommendedLimit) {
        SStoreAlbumGroup group{
            CWString::FormatNew(Translate(u"Recommended %s Songs").GetString(), strArtist.GetString()), CWString(),
            kStoreListRecommendedRows, CMediaInfoArray(m_pLibrary)};
        // The section is filled first and then read. A page that has no such list still gets the
        // group, with its heading and no files.
        pContent->FillRecommendedTracks();
        if (const CMediaInfoArray* pRecommended = pContent->GetSectionList(eSectionRecommendedTracks))
            group.files.CopyRange(*pRecommended, 0, std::min(pRecommended->GetCount(), kStoreListRecommendedRows) - 1);
        aGroups.push_back(std::move(group));
    }

    // The page's tracks sorted once, then one pass over them: each album's tracks by its id,
    // already in disc, track and name order.
    CSortInfo byTrack(m_pLibrary);
    byTrack.AddFieldColumn(u"Disc #", false);
    byTrack.AddFieldColumn(u"Track #", false);
    byTrack.AddFieldColumn(u"Name", false);
    CMediaInfoArray tracks(m_pLibrary);
    tracks.CopyRange(pContent->Tracks(), 0, kRangeToEnd);
    tracks.Sort(byTrack, false);
    // Only the ids of the page's albums are looked up below, so a track with some other album id
    // gets no row. Tracks under one id keep the sorted order, because their keys are appended in
    // one pass.
    std::unordered_map<std::u16string, std::vector<int>> mapByAlbum;
    for (int i = 0; i < tracks.GetCount(); ++i)
        mapByAlbum[tracks.GetFieldByNameAt(i, kStoreFieldAlbumId).GetString()].push_back(tracks.GetKeyAt(i));
    CExpression year(pCatalog, u"FormatDate([Date, 0], Year, Unknown year)");
    for (int i = 0; i < albums.GetCount(); ++i) {
        const auto it = mapByAlbum.find(albums.GetFieldByNameAt(i, kStoreFieldAlbumId).GetString());
        // The item count is the store's figure for the album, while the files are those that have
        // come in: with 2 of 12 tracks present, RebuildItems logs "2 of 12 tracks".
        SStoreAlbumGroup group{CWString(), year.Evaluate(albums.GetFileAt(i)),
                               ParseLeadingInt(albums.GetFieldByNameAt(i, u"Store Field: Number Of Tracks").View()),
                               CMediaInfoArray(m_pLibrary)};
        if (it != mapByAlbum.end()) {
            for (const int nKey : it->second)
                group.files.Append(nKey);
        }
        // Set after the files are appended, because their count decides on the loading note; a
        // single track is enough to drop it.
        group.strHeading = AlbumHeading(albums.GetFieldByNameAt(i, u"Album"), group.files.GetCount() > 0);
        aGroups.push_back(std::move(group));
    }
    return true;
}

// Puts the tracks group after group, in the order RebuildItems gives them, or in the page's own
// order when there are no groups. The array is emptied first, so without a navigator or content it
// comes back empty.
void VXStoreListCtrl::OrderTracks(CMediaInfoArray& files)
{
    files.Clear();
    std::vector<SStoreAlbumGroup> aGroups;
    if (BuildAlbumGroups(aGroups)) {
        for (const SStoreAlbumGroup& group : aGroups)
            files.Append(group.files);
    } else if (VXStoreContentInformation* pContent = m_pNavigator ? m_pNavigator->GetCurrentContent() : nullptr) {
        files.CopyRange(pContent->Tracks(), 0, kRangeToEnd);
    }
}

// Replaces m_aFiles together with the rows, since a track row finds its file by its index there;
// changing one without the other would make rows show the wrong tracks.
void VXStoreListCtrl::RebuildItems()
{
    std::vector<SStoreAlbumGroup> aGroups;
    if (!BuildAlbumGroups(aGroups)) {
        CZNFileListCtrl::RebuildItems();
        return;
    }
    {
        // The update object spans the whole exchange of rows. Its block ends before the selection
        // timer, list mode and tooltip are dealt with, so those steps meet the finished rows.
        VXItemViewUpdate update(*this);
        ReleasePresenters();
        // Groups are made of real items, so a list that was showing virtual rows gives those up
        // before the new items go in.
        if (IsVirtualRows())
            SetVirtualRows(0);
        DeleteAllItems();
        CFileListModeState& state = ModeState();
        // A new group store starts the names over, so headings of the former page are not carried
        // along.
        state.m_spGroupStore = std::make_unique<CFileListGroupStore>(m_pLibrary);
        m_aFiles.Clear();
        for (SStoreAlbumGroup& group : aGroups) {
            auto* pGroup = new VXStoreAlbumGroupItem(*this, state.m_spGroupStore->AddName(group.strHeading),
                                                     group.strHeading, group.strYear);
            // Set before the insertion, so the group goes in already open.
            pGroup->m_nFlags |= kItemExpanded;
            InsertItem(GetRoot(), pGroup, kItemInsertAppend);
            // Row data continue from the files already present: after a first group of 3 tracks,
            // nFirst is 3 and the second group's rows get 3, 4 and so on. The files must not be
            // sorted afterwards without changing these numbers too.
            const int nFirst = m_aFiles.GetCount();
            m_aFiles.Append(group.files);
            for (int i = 0; i < group.files.GetCount(); ++i) {
                VXViewItem* pRow = NewItem(pGroup);
                if (!pRow)
                    break;
                pRow->m_nData = nFirst + i;
                InsertItem(pGroup, pRow, kItemInsertAppend);
            }
            LogLine(eLogStore, u"VXStoreListCtrl", u"Group %s (%s): %d of %d tracks", group.strHeading.GetString(),
                    group.strYear.GetString(), group.files.GetCount(), group.nItemCount);
        }
    }
    if (!IsInserting())
        RestartSelectionTimer();
    ApplyListMode(-1);
    HideItemToolTip();
}

void VXStoreListCtrl::RefillFromPage()
{
    VXStoreContentInformation* pContent = m_pNavigator ? m_pNavigator->GetCurrentContent() : nullptr;
    // Columns are fitted to their content only when the page has no more threads running and has
    // tracks. Before that, widths would be measured on an unfinished list.
    const int nAutosize = pContent && !pContent->HasThreads() && pContent->Tracks().GetCount() > 0
                              ? kAutosizeFit
                              : kFileListAutosizeDefault;
    StartFileInsertion(true, true);
    if (pContent)
        m_aFiles.CopyRange(pContent->Tracks(), 0, kRangeToEnd);
    FinishFileInsertion(false, -1, nullptr, nullptr, nAutosize);
    LogLine(eLogStore, u"VXStoreListCtrl", u"Rows: %d", m_aFiles.GetCount());
    // Both calls read m_aFiles, so they come after the insertion is finished.
    RequestAlbumCovers();
    LogButtonCells();
}

void VXStoreListCtrl::RequestAlbumCovers()
{
    const int nKind = CurrentKind();
    if (nKind != kStoreLinkKindArtist && nKind != kStoreLinkKindAlbum)
        return;
    CThumbnailCache* pCache = Thumbnails().GetThumbnailCache();
    if (!pCache)
        return;
    // Each album shows its cover through its first track; the last album's is asked for first.
    for (int i = m_aFiles.GetCount(); i-- > 0;) {
        // The test goes by track number alone, so an album of two discs that each begin at 1 is
        // asked for twice.
        if (ParseLeadingInt(m_aFiles.GetFieldByNameAt(i, u"Track #").View()) == 1)
            (void)pCache->GetRequest(m_aFiles.GetKeyAt(i), true, -1, false);
    }
}

void VXStoreListCtrl::LogButtonCells()
{
    if (m_aFiles.GetCount() == 0 || !GetHwnd())
        return;
    // The first track's row: an album page's first row is its album's header.
    int nRow = 0;
    // A row without a file gives a negative index. The loop stops at the first row that has one,
    // or past the last row, which the range check below covers.
    while (nRow < GetItemCount() && GetRowFileIndex(nRow) < 0)
        ++nRow;
    const int nFile = GetRowFileIndex(nRow);
    if (nFile < 0 || nFile >= m_aFiles.GetCount())
        return;
    const CWString strName = m_aFiles.GetFieldByNameAt(nFile, u"Name");
    for (const char16_t* pszColumn : {u"Play Button", u"Buy Button"}) {
        VXRect rc;
        const int nColumn = FindColumn(pszColumn);
        if (nColumn < 0 || !GetCellRectAt(nRow, rc, nColumn))
            continue;
        // The middle of the cell: edges at 40 and 60 give 50. The point is in client coordinates
        // until ClientToScreen converts it.
        POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ::ClientToScreen(GetHwnd(), &pt);
        LogLine(eLogStore, u"VXStoreListCtrl", u"Row 1 %s at %d,%d: %s", pszColumn, pt.x, pt.y, strName.GetString());
    }
}

// Picks the columns by the kind of the current link and, on ordinary track pages, also by the
// files now in the list. The array is cleared first, so when no column maker can be had it ends up
// empty rather than with its former columns.
void VXStoreListCtrl::GetDefaultColumns(CFileColumnArray& columns)
{
    columns.RemoveAllColumns();
    CHVFactory* pFactory = GetFactory();
    const std::unique_ptr<CViewColumnArray> spMaker(pFactory ? pFactory->CreateListColumns(m_pLibrary) : nullptr);
    if (!spMaker)
        return;
    // Width 0 makes an image column, for which no width is passed; other widths make a field
    // column. A column that cannot be made is left out and the rest still go in.
    const auto fnAdd = [&](const SStoreColumn& column, const CWString& strDisplayName = CWString()) {
        std::unique_ptr<CFileColumn> spColumn =
            column.nWidth == 0 ? spMaker->MakeImageColumn(column.pszName)
                               : spMaker->MakeFieldColumn(column.pszName, column.nWidth, 0, strDisplayName);
        if (spColumn)
            (void)columns.InsertColumn(-1, std::move(spColumn), false);
    };
    const int nKind = CurrentKind();
    const VXStoreLink link = m_pNavigator ? m_pNavigator->GetCurrentLink() : VXStoreLink();
    if (nKind == kKindPlaylists) {
        // A playlist's name is a link to its page.
        auto spName = std::make_unique<CLinkColumn>(m_pLibrary, u"Name");
        SetColumnSize(*spName, kPlaylistNameWidth, CWString(), 0);
        (void)columns.InsertColumn(-1, std::move(spName), false);
        fnAdd({u"Store Field: Playlist Description", 500});
        return;
    }
    if (nKind == kKindVideos) {
        // Wrapping the literal in CWString makes this a comparison of text; two bare pointers
        // would compare addresses. The rating column alone gets a display name, the others pass an
        // empty one.
        for (const SStoreColumn& column : kVideoColumns)
            fnAdd(column, column.pszName == CWString(u"Access Rating") ? Translate(u"Rating") : CWString());
        return;
    }
    // Other account pages go on to the thumbnail and track columns below.
    if (nKind == kStoreLinkAccount && link.page == kStoreLinkPageHistory) {
        for (const SStoreColumn& column : kHistoryColumns)
            fnAdd(column);
        return;
    }
    if (nKind == kKindTopTracks || nKind == kKindPlaylist) {
        fnAdd({u"Small Thumbnail", 0});
    } else {
        fnAdd({u"Large Thumbnail", 0});
        // The array was empty before the thumbnail was added, so its last column is the thumbnail,
        // and a count of 0 means that it could not be made.
        if (nKind == kStoreLinkSearch && columns.GetColumnCount() > 0) {
            CFileColumn* pThumbnail = columns.GetColumn(columns.GetColumnCount() - 1);
            for (const char16_t* pszKey : {u"Column Width", u"Column Autosize Width"}) {
                // The width and the autosize width shrink by the same share: 128 gives 76.8,
                // rounded to 77. A missing value reads as 0 and is left alone.
                const int nWidth = pThumbnail->GetInt(pszKey, 0);
                if (nWidth > 0)
                    pThumbnail->SetInt(pszKey, static_cast<int>(std::lround(nWidth * kSearchThumbnailShare)));
            }
        }
        // This looks at m_aFiles as it is now. An empty list counts as uniform, so columns built
        // before the tracks arrive lack "Disc #" until they are built again.
        if (!HasUniformDiscs(m_aFiles))
            fnAdd({u"Disc #", 60});
        fnAdd({u"Track #", 60});
    }
    for (const SStoreColumn& column : kTrackColumns)
        fnAdd(column);
}

void VXStoreListCtrl::ApplyDefaultColumns()
{
    // The member owns the array, because the list is handed only a raw pointer to it. It must
    // outlive its use as the column source, and it is filled before it is handed over.
    m_spDefaultColumns = std::make_unique<CFileColumnArray>(m_pLibrary);
    GetDefaultColumns(*m_spDefaultColumns);
    SetColumnSource(m_spDefaultColumns.get());
    ResetColumns(true);
}

// The first case that fits wins, so the order is part of the behaviour: the store's notice, a
// search within a pane selection, loading, an empty purchase history, then the general text.
// OnEmptyListDoubleClick acts on the text returned here, so a new order can also change what a
// double click does.
CWString VXStoreListCtrl::GetEmptyText()
{
    if (m_aFiles.GetCount() > 0)
        return CWString();
    const VXStoreContentInformation* pContent = m_pNavigator ? m_pNavigator->GetCurrentContent() : nullptr;
    // A store whose service could not be asked says so rather than that nothing matched.
    VXStore* pStore = m_pNavigator ? m_pNavigator->GetStore() : nullptr;
    // The notice is held back while the page has threads running, since items may still arrive.
    const CWString strNotice = pStore && !(pContent && pContent->HasThreads()) ? pStore->GetUnreachableNotice()
                                                                               : CWString();
    if (strNotice.IsNotEmpty())
        return strNotice;
    // The callback may be unset, so it is tested before it is called.
    if (m_pViewInfo && m_pViewInfo->GetSearch().IsNotEmpty() && m_fnHasPaneSelection && m_fnHasPaneSelection())
        return Translate(kNoSearchResultsText);
    if (pContent && pContent->HasThreads())
        return Translate(u"Loading...");
    const VXStoreLink link = m_pNavigator ? m_pNavigator->GetCurrentLink() : VXStoreLink();
    if (link.kind == kStoreLinkAccount && link.page == kStoreLinkPageHistory)
        return Translate(u"No purchased items found.");
    return Translate(u"No items found.");
}

int VXStoreListCtrl::OnEmptyListDoubleClick()
{
    const CWString strText = GetEmptyText();
    LogLine(eLogStore, u"VXStoreListCtrl", u"Double click on the empty list: %s", strText.GetString());
    // Only the search text offers something to do. A list with files gives an empty text and
    // therefore ends here as well.
    if (strText != Translate(kNoSearchResultsText))
        return 0;
    (void)SendHVCommandArgs(kHVCClearPaneSelection, -1, -1, ::GetParent(GetHwnd()));
    return 1;
}

// On the playlists page, swaps the playlist rows for their tracks, with one store query per
// playlist; on other pages the files stay as they are. Without a store, or when the queries find
// nothing, the array ends up empty, so a command gets no playlist rows by mistake.
void VXStoreListCtrl::PrepareFilesForCommand(CMediaInfoArray& files)
{
    if (CurrentKind() != kKindPlaylists)
        return;
    VXStore* pStore = m_pNavigator ? m_pNavigator->GetStore() : nullptr;
    const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(nullptr, Translate(u"Getting files..."),
                                                                   kStoreBusyDelayMs);
    // The tracks gather in an array of their own, because the loop is still reading files.
    CMediaInfoArray tracks(m_pLibrary);
    for (int i = 0; pStore && i < files.GetCount(); ++i) {
        const CWString strGuid = files.GetFieldByNameAt(i, u"Store Field: Playlist Guid");
        if (strGuid.IsEmpty())
            continue;
        VXStoreQuery query;
        query.text = strGuid;
        query.type = kListQueryPlaylistTracks;
        // The limit holds for each playlist, not for all of them together.
        query.maxCount = kStoreListPlaylistTracks;
        CMediaInfoArray found(m_pLibrary);
        (void)pStore->RunQuery(query, found);
        tracks.Append(found);
    }
    files.Clear();
    files.Append(tracks);
}

int VXStoreListCtrl::CollectFiles(CMediaInfoArray& files, int nMode, std::vector<int>* pRowIndexes, bool bExpand)
{
    const int nResult = CZNFileListCtrl::CollectFiles(files, nMode, pRowIndexes, bExpand);
    // Row indexes belong to the files the base class collected and would no longer match after the
    // swap, so a caller that asks for them gets the playlist rows themselves.
    if (!pRowIndexes)
        PrepareFilesForCommand(files);
    return nResult;
}

void VXStoreListCtrl::PrepareFilesToOpen(CMediaInfoArray& files)
{
    // The store changes the array in place; without a store the files stay as they are.
    if (VXStore* pStore = m_pNavigator ? m_pNavigator->GetStore() : nullptr)
        pStore->GetLibraryFiles(files);
}

int VXStoreListCtrl::ShowMenuAt(POINT ptScreen)
{
    // Declared before the menu and so destroyed after it: the menu's section keeps a pointer to
    // this host.
    CStoreListMenuHost host(*this, m_pNavigator ? m_pNavigator->GetStore() : nullptr);
    CHVMenu menu(1, 1, VXWndRef::FromHwnd(GetHwnd()));
    auto spSection = std::make_unique<CStoreListMenuSection>(&host);
    // Counted before the section moves into the menu, since spSection is empty from then on.
    const int nFiles = spSection->GetFiles().GetCount();
    if (!menu.AddSection(CWString(), std::move(spSection)))
        return 0;
    LogLine(eLogStore, u"VXStoreListCtrl", u"Menu for %d files", nFiles);
    (void)menu.TrackAtPoint(1, ptScreen.x, ptScreen.y);
    return 1;
}

LRESULT VXStoreListCtrl::OnHeaderRightClick(NMHDR* pNotify)
{
    // With the menu suppressed, the base class does not get the click, and 1 is returned in its
    // place.
    return m_bHeaderMenuSuppressed ? 1 : CZNFileListCtrl::OnHeaderRightClick(pNotify);
}

int VXStoreListCtrl::Download()
{
    CMediaInfoArray files(m_pLibrary);
    (void)CZNFileListCtrl::CollectFiles(files, 1, nullptr, true);
    return DownloadStoreFiles(files, Translate(u"Preparing to download..."));
}

int VXStoreListCtrl::ShowBuyMenuFor(int nKey)
{
    // The key is looked up in the list's own database. The method returns 1 even when the file or
    // the store manager is missing, so the result does not tell whether a menu was shown.
    CMediaFile* pFile = m_pLibrary ? m_pLibrary->GetFileMap()->GetFile(nKey) : nullptr;
    VXStoreManager* pStores = GetStoreManagerOfTools(true);
    if (!pFile || !pStores)
        return 1;
    POINT pt{};
    ::GetCursorPos(&pt);
    LogLine(eLogStore, u"VXStoreListCtrl", u"Buy menu: %s", pFile->GetString(u"Name").GetString());
    // Set before the menu opens and not cleared here when it closes, so it keeps the key of the
    // last track a menu was asked for.
    m_nBuyMenuKey = nKey;
    // The row's tooltip would stand over the menu.
    const bool bTips = GetItemToolTips() != nullptr;
    (void)EnableItemToolTips(0);
    (void)ShowBuyMenu(*pStores, pFile, ::GetParent(GetHwnd()), pt);
    (void)EnableItemToolTips(bTips ? 1 : 0);
    return 1;
}

int VXStoreListCtrl::OnCommand(int nCommand, LPARAM nArgument)
{
    switch (nCommand) {
    case kCellCommandStoreDownload:
        return Download();
    case kCellCommandStoreAction:
        // For this command the argument is the key of the row's file, not a row number.
        return ShowBuyMenuFor(static_cast<int>(nArgument));
    // A negated command asks whether that command can be used. Both are reported as enabled
    // whatever is selected; a download with nothing to fetch is answered by a message later.
    case -kCellCommandStoreDownload:
    case -kCellCommandStoreAction:
        return kHVQueryEnabled;
    default:
        return CZNFileListCtrl::OnCommand(nCommand, nArgument);
    }
}
