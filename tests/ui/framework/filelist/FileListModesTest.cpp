/*
 * Checks how a file list turns stored settings into a view: details, thumbnails or albums, with or
 * without group headings. The first tests call the mode, aspect and tile size functions directly.
 * The others write view properties, call Fill or RefreshAllRows so that the list takes them up,
 * and then compare rows, tiles, scrolling and collected files. Headings take up rows of their own,
 * so a row number and a file index differ in a grouped list, and many tests hinge on that
 * difference. Parsing of groupings, default modes and picture sizes come from a services object
 * owned by the fixture.
 */
#include "ui/framework/filelist/FileListModes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "FileListTestSupport.h"
#include "library/fields/ValueChoices.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/filelist/FileListCells.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListGrouping.h"
#include "ui/framework/filelist/ThumbnailTiles.h"

namespace {

using filelist_test::CFileListTestFixture;

TEST(FileListModesTest, StoredModesBecomeUsableModes)
{
    struct SFileListModesCase {
        int nStored;
        bool bAlbums;
        bool bForceDetails;
        int nDefault;
        int nExpected;
        const char* szWhy;
    };
    // A stored mode that is not valid falls to 0, and 0 asks for the files' default. So 3 without
    // the album option becomes 0 and then the default 2, while 0 with the default 3 is refused
    // again and ends at 1.
    const SFileListModesCase kCases[] = {
        {2, false, false, 1, 2, "a valid mode stays"},
        {3, true, false, 1, 3, "albums with the option"},
        {3, false, false, 2, 2, "albums without the option step to 0, the files' default"},
        {0, false, false, 3, 1, "a default the options refuse gives details"},
        {2, true, true, 1, 1, "forced details"},
        {-7, false, false, 2, 2, "a value never stored is none"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, ResolveListMode(c.nStored, c.bAlbums, c.bForceDetails, c.nDefault));
    }
    EXPECT_FALSE(IsListModeValid(3, false));
    // 0 counts as valid although it names no view itself: it stands for the files' default.
    EXPECT_TRUE(IsListModeValid(0, false));
    EXPECT_FALSE(IsListModeValid(4, true));
}

TEST(FileListModesTest, MedianAspectIsTheMiddleSampleWithinItsRange)
{
    std::vector<int> anNone;
    EXPECT_FLOAT_EQ(1.0F, MedianAspectRatio(anNone));
    // Samples are ratios in thousandths, given unsorted. Sorted they are 500, 1000, 1500, 2000,
    // and index 2 gives 1.5: an even count takes the upper middle sample, not the mean of the two.
    std::vector<int> anEven{2000, 500, 1500, 1000};
    // Index (4 - 1) x 0.5 + 0.5 = 2 of the sorted ratios.
    EXPECT_FLOAT_EQ(1.5F, MedianAspectRatio(anEven));
    // The middle sample is 9000, a ratio of 9, which is cut to the upper limit of 4.
    std::vector<int> anWide{9000, 12000, 8000};
    EXPECT_FLOAT_EQ(4.0F, MedianAspectRatio(anWide));
    // A single sample is its own median: 0.1, raised to the lower limit of 0.25.
    std::vector<int> anTall{100};
    EXPECT_FLOAT_EQ(0.25F, MedianAspectRatio(anTall));
    // The strides match the file count divided by 25 without the remainder: 49 gives 1, 50 gives 2
    // and 100000 gives 4000, so about 25 files are sampled however long the list is.
    EXPECT_EQ(1, GetAspectSampleStride(49));
    EXPECT_EQ(2, GetAspectSampleStride(50));
    EXPECT_EQ(4000, GetAspectSampleStride(100000));
}

TEST(FileListModesTest, TileSizeFollowsTheAspectAndKeepsTheArea)
{
    // 160 x 160 at aspect 4 / 3 keeps the area: 184 x 138.
    const SThumbnailTileSize size = ComputeThumbnailTileSize(160, 0, 4.0F / 3.0F, SIZE{10, 6}, 15, 2, 800);
    // The width is 160 times the square root of 4 / 3, about 184.75, and the height is that
    // divided by 4 / 3, about 138.56; both lose their fraction.
    EXPECT_EQ(184, size.sizePicture.cx);
    EXPECT_EQ(138, size.sizePicture.cy);
    // Two text lines of 15 each. The tile then adds the padding: 184 + 10 across, and 6 more below
    // picture and text.
    EXPECT_EQ(30, size.nTextHeight);
    EXPECT_EQ(194, size.sizeTile.cx);
    EXPECT_EQ(138 + 30 + 6, size.sizeTile.cy);

    const SThumbnailTileSize fixed = ComputeThumbnailTileSize(100, 50, 3.0F, SIZE{0, 0}, 15, 0, 800);
    EXPECT_EQ(100, fixed.sizePicture.cx);
    EXPECT_EQ(50, fixed.sizePicture.cy) << "an explicit height ignores the aspect";

    // The fit size takes its width from the view: 620 less 20 of padding leaves 600 for the
    // picture, and aspect 2 makes it 300 high.
    const SThumbnailTileSize fit = ComputeThumbnailTileSize(kThumbnailSizeFit, 0, 2.0F, SIZE{20, 0}, 15, 1, 620);
    EXPECT_EQ(600, fit.sizePicture.cx);
    EXPECT_EQ(300, fit.sizePicture.cy);
    EXPECT_EQ(620, fit.sizeTile.cx);

    // An album record carries the album in its name, so album mode swaps [Album] for [Name]; the
    // plain thumbnail mode leaves the text alone.
    EXPECT_EQ(u"[Name]\n[Artist]", PrepareThumbnailText(u"[Album]\n[Artist]", kFileListModeAlbums));
    EXPECT_EQ(u"[Album]", PrepareThumbnailText(u"[Album]", kFileListModeThumbnails));
    EXPECT_EQ(2, CountThumbnailTextLines(u"[Album]\n[Artist]"));
    EXPECT_EQ(0, CountThumbnailTextLines(u""));
}

// Groups by the expression it is given; "none" does not parse.
class CFileListModesTestServices : public IFileListModeServices {
public:
    // Returning false leaves the grouping untouched, and the list then shows plain rows without
    // headings.
    bool ParseGrouping(CZNFileListCtrl& /*list*/, const CWString& strText, SFileListGrouping& grouping) override
    {
        if (strText.IsEmpty() || strText == u"none")
            return false;
        grouping.strExpression = strText;
        // Copied at parse time, so a test that wants another caption must set m_strCaption before
        // it fills the list.
        grouping.strCaption = m_strCaption;
        return true;
    }
    int GetDefaultListMode(CZNFileListCtrl& /*list*/) override { return m_nDefaultMode; }
    bool GetCachedThumbnailSize(CZNFileListCtrl& /*list*/, int /*nFileKey*/, SIZE& size) override
    {
        // Counts the requests, so a test can show that the aspect comes from a sample and not from
        // each file. The fixed 300 x 200 gives a ratio of 1.5.
        ++m_nSizeAsks;
        size = SIZE{300, 200};
        return true;
    }
    int m_nDefaultMode = kFileListModeDetails;
    int m_nSizeAsks = 0;
    CWString m_strCaption = u"[Name]";
};

class FileListModesTestFixture : public CFileListTestFixture<CZNFileListCtrl> {
protected:
    void SetUp() override
    {
        CFileListTestFixture<CZNFileListCtrl>::SetUp();
        SetFileListModeServices(&m_services);
    }
    void TearDown() override
    {
        // The list code holds a pointer to a member of this fixture, so it is withdrawn before the
        // fixture goes.
        SetFileListModeServices(nullptr);
        CFileListTestFixture<CZNFileListCtrl>::TearDown();
    }
    // Changes the stored view property only; the tests follow it with Fill or RefreshAllRows to
    // bring the list in line.
    void SetProperty(const char16_t* szName, const CWString& strValue)
    {
        m_spView->SetProperty(u"List", szName, strValue);
    }
    // Both ends are zero-based and included, so Range(24, 28) gives five files. The indexes are
    // not checked: nLast must be below the number of files in the library.
    CMediaInfoArray Range(int nFirst, int nLast)
    {
        // Files in the order they were made (keys grow).
        const CMediaInfoArray all = m_spLibrary->AllFiles();
        std::vector<int> anKeys;
        for (int i = 0; i < all.GetCount(); ++i)
            anKeys.push_back(all.GetKeyAt(i));
        // Sorted because the tests count on album borders by creation order, with files 0 to 11 in
        // the first album and 12 to 23 in the second.
        std::sort(anKeys.begin(), anKeys.end());
        CMediaInfoArray files(&m_spLibrary->Library());
        for (int i = nFirst; i <= nLast; ++i)
            files.Append(anKeys[static_cast<size_t>(i)]);
        return files;
    }
    CFileListModesTestServices m_services;
};

// Sorts all files when a grouped list's header is clicked.
class CFileListModesTestListServices : public IFileListServices {
public:
    int ChooseGroupedSort(CZNFileListCtrl& /*list*/, const CWString& /*strCaption*/, POINT /*ptScreen*/) override
    {
        // The answer that makes the list sort all its files as one, given without asking a user.
        return 1001;
    }
};

TEST_F(FileListModesTestFixture, AGroupedListScrolledByItemKeepsItsPixelOverARefill)
{
    // Headings and file rows differ in height: the place is a row and the offset inside it.
    m_spLibrary->AddFiles(200);
    CreateList();
    SetProperty(kModesPropGrouping, u"[Album]");
    CListOptions options = m_spList->GetListOptions();
    options.m_bScrollByItem = true;
    m_spList->SetListOptions(options);
    Fill(Range(0, 199), false, nullptr);
    Settle();
    ASSERT_GT(m_spList->GetItemCount(), m_spList->GetShownFiles().GetCount()) << "the list has headings";
    m_spList->SetScrollPosition(0, 2013);
    // Read back instead of assuming 2013, since the position the list settles on is the one that
    // must return.
    const int64_t nScrolled = m_spList->GetScrollY();
    ASSERT_GT(nScrolled, 0);
    // The place has to be saved before the list goes back to the top, or there would be nothing to
    // restore.
    m_spList->SaveViewState();

    m_spList->SetScrollPosition(0, 0);
    m_spList->RestoreScroll(false, true);
    EXPECT_EQ(nScrolled, m_spList->GetScrollY());
}

TEST_F(FileListModesTestFixture, GroupOfNFilesGivesNPlusOneRowsInGroupOrder)
{
    m_spLibrary->AddFiles(30);
    CreateList();
    SetProperty(kModesPropGrouping, u"[Album]");
    const CMediaInfoArray files = Range(0, 29);
    // Interleave the albums: the rows must come out album by album.
    CMediaInfoArray mixed(&m_spLibrary->Library());
    // Takes files 0, 12, 1, 13 and so on, so neighbours in the input belong to different albums.
    for (int i = 0; i < 12; ++i) {
        mixed.Append(files.GetKeyAt(i));
        mixed.Append(files.GetKeyAt(i + 12));
    }
    Fill(mixed, false, nullptr);
    ASSERT_EQ(2, m_spList->GetRoot()->GetChildCount());
    // 24 files and two headings.
    EXPECT_EQ(26, m_spList->GetItemCount());
    auto* pFirst = dynamic_cast<CFileListGroupItem*>(m_spList->GetRoot()->GetChild(0));
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(12, pFirst->GetChildCount());
    const CWString strFirstAlbum = pFirst->GetText(0);
    // The test does not fix which album comes first; it only needs the rows below to agree with
    // the heading.
    EXPECT_TRUE(strFirstAlbum == u"Album 0" || strFirstAlbum == u"Album 1") << strFirstAlbum.ToUtf8();
    // Rows 1..12 are the first group's files; row 0 is its header.
    EXPECT_EQ(-1, m_spList->GetRowFileIndex(0));
    for (int nRow = 1; nRow <= 12; ++nRow) {
        const int nIndex = m_spList->GetRowFileIndex(nRow);
        ASSERT_GE(nIndex, 0);
        EXPECT_EQ(strFirstAlbum, m_spList->GetColumnCellText(m_spList->FindColumn(u"Album"), nRow));
    }

    // One group of n files: n + 1 rows.
    Fill(Range(24, 28), false, nullptr);
    // Files 24 to 28 belong to a single album, so there is one heading and five file rows, six in
    // all.
    EXPECT_EQ(1, m_spList->GetRoot()->GetChildCount());
    EXPECT_EQ(6, m_spList->GetItemCount());

    SetProperty(kModesPropGrouping, u"none");
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    EXPECT_EQ(30, m_spList->GetItemCount()) << "a grouping that does not parse gives plain rows";
    // Without headings, row number and file index are the same again.
    EXPECT_EQ(7, m_spList->GetRowFileIndex(7));
}

// What a command acts on in a grouped list: the files of the selected rows under the headings.
TEST_F(FileListModesTestFixture, TheSelectedRowsOfAGroupedListAreTheirFiles)
{
    m_spLibrary->AddFiles(30);
    CreateList();
    SetProperty(kModesPropGrouping, u"[Album]");
    Fill(Range(0, 23), false, nullptr);
    ASSERT_EQ(2, m_spList->GetRoot()->GetChildCount());
    VXViewItem* pSecond = m_spList->GetRoot()->GetChild(1);
    ASSERT_GE(pSecond->GetChildCount(), 2);
    VXViewItem* pRow = pSecond->GetChild(1);
    // A file row's m_nData is its index among the shown files, not its place on the screen.
    const int nFile = static_cast<int>(pRow->m_nData);

    ASSERT_TRUE(m_spList->SelectItem(pRow, 0, 1, 0));
    EXPECT_EQ(m_spList->GetSelectedRows(), std::vector<int>{nFile});
    CMediaInfoArray selected(&m_spLibrary->Library());
    ASSERT_EQ(1, m_spList->CollectFiles(selected, kCollectSelected, nullptr, false));
    EXPECT_EQ(selected.GetKeyAt(0), m_spList->GetShownFiles().GetKeyAt(nFile));

    // An edit of the row's cell writes that row's file, and a heading takes no edit.
    const int nName = m_spList->FindColumn(u"Name");
    ASSERT_GE(nName, 0);
    // With 12 files in the first group, this row is number 15, after two headings, 12 files and
    // one more file, while its file index is 13. Code that mixed up the two would write to the
    // wrong file.
    const int nVisible = m_spList->GetRowIndex(pRow);
    ASSERT_NE(nVisible, nFile);
    // The name of the file whose index equals the row number is kept, to prove that the edit
    // leaves it alone.
    const CWString strOther = m_spList->GetShownFiles().GetFileAt(nVisible)->GetString(u"Name");
    ASSERT_EQ(1, m_spList->CommitEdit(VXItemList{pRow}, nName, u"Renamed"));
    EXPECT_EQ(m_spList->GetShownFiles().GetFileAt(nFile)->GetString(u"Name"), u"Renamed");
    EXPECT_EQ(m_spList->GetShownFiles().GetFileAt(nVisible)->GetString(u"Name"), strOther);
    EXPECT_EQ(0, m_spList->CanEdit(VXItemList{pSecond}, nName));

    // A heading is no file; every row selected is every file once.
    ASSERT_TRUE(m_spList->SelectItem(pSecond, 0, 1, 0));
    // With only a heading selected there are no selected file rows, so a command on the selection
    // has nothing to act on.
    EXPECT_TRUE(m_spList->GetSelectedRows().empty());
    m_spList->SelectAll(1);
    // All 26 rows are selected, but the two headings drop out of the result.
    EXPECT_EQ(static_cast<int>(m_spList->GetSelectedRows().size()), 24);
}

// Under headings a row's number on the screen is not its file's: each row's cell shows what its
// own file's entry carries (here the picture an entry names for column 0).
TEST_F(FileListModesTestFixture, TheCellsOfAGroupedListShowTheirOwnEntries)
{
    // The loader is set for the whole class, not for one list, so it is reset at the end. It knows
    // one path only; any other path gives no picture.
    CFileListCells::SetPictureLoader([](const CWString& strPath, SCellPicture& picture) {
        if (strPath != u"/entry/picture.png")
            return false;
        picture = SCellPicture{4, 4, std::vector<uint32_t>(16, 0xFF336699)};
        return true;
    });
    m_spLibrary->AddFiles(30);
    CreateList();
    SetProperty(kModesPropGrouping, u"[Album]");
    Fill(Range(0, 29), false, nullptr);
    ASSERT_GE(m_spList->GetRoot()->GetChildCount(), 2);
    const int nGroupSize = m_spList->GetRoot()->GetChild(0)->GetChildCount();
    // The second group's first file: after the first heading, its files and the second heading.
    const int nRow = nGroupSize + 2;
    const int nFile = m_spList->GetRowFileIndex(nRow);
    // With 12 files in the first group, row 14 shows file 12: the two headings above it account
    // for the difference.
    ASSERT_EQ(nGroupSize, nFile);
    m_spList->GetShownFiles().SetFilePropertyAt(nFile, kColumnZeroImageProperty, u"/entry/picture.png");
    // Row nFile is the one that would wrongly get the picture if a row number were used as a file
    // index, so it must have none.
    for (int nAt : {nRow, nFile}) {
        VXListCellInfo info;
        ASSERT_TRUE(m_spList->Cells().FillCellAt(nAt, 0, POINT{-1, -1}, info));
        // 0 is the first picture of the list and -1 means that the cell has none.
        EXPECT_EQ(nAt == nRow ? 0 : -1, info.nImage) << "row " << nAt;
    }
    CFileListCells::SetPictureLoader(nullptr);
}

TEST_F(FileListModesTestFixture, ShortGroupIsPaddedToTheCoverHeight)
{
    m_spLibrary->AddFiles(14);
    CreateList();
    SetProperty(kModesPropGrouping, u"[Album]");
    // Files 10 to 13 straddle the border between two albums, which gives two groups of two files.
    Fill(Range(10, 13), false, nullptr);
    ASSERT_EQ(2, m_spList->GetRoot()->GetChildCount());
    Settle();
    VXViewItem* pFirst = m_spList->GetRoot()->GetChild(0);
    VXViewItem* pSecond = m_spList->GetRoot()->GetChild(1);
    ASSERT_EQ(2, pFirst->GetChildCount()) << m_spList->GetShownFiles().GetCount();
    // Measured from the lower edge of the first heading to the top of the second, so the result
    // covers the file rows and the space around them.
    const int64_t nHeaderBottom = m_spList->GetItemRect(pFirst, 1, 1, 0).top + pFirst->GetHeight();
    const int64_t nNextTop = m_spList->GetItemRect(pSecond, 1, 1, 0).top;
    // Two short rows, padded: 4 above the files, at least 128 for them and 12 after.
    EXPECT_GE(nNextTop - nHeaderBottom, 4 + 128 + 12);
    // Allows less than four pixels of slack, so padding that is counted twice would fail.
    EXPECT_LT(nNextTop - nHeaderBottom, 4 + 128 + 12 + 4);
    // With the first argument false, even content of height 10 gets only the ordinary space.
    EXPECT_EQ(kGroupSpaceAfterChildren, GetGroupSpaceAfter(false, 128, 10));
    EXPECT_EQ(kGroupSpaceAfterChildren, GetGroupSpaceAfter(true, 128, 400)) << "tall groups get no padding";
}

TEST_F(FileListModesTestFixture, SortAllFilesSuppressesGroupingUntilCleared)
{
    m_spLibrary->AddFiles(24);
    CreateList();
    SetProperty(kModesPropGrouping, u"[Album]");
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    EXPECT_EQ(26, m_spList->GetItemCount());
    CFileListModesTestListServices listServices;
    SetFileListServices(&listServices);
    EXPECT_TRUE(m_spList->SortByHeaderClick(m_spList->FindColumn(u"Name"), false, POINT{10, 10}));
    // Withdrawn right after the click, as the object lives on this stack frame.
    SetFileListServices(nullptr);
    EXPECT_EQ(24, m_spList->GetItemCount()) << "all files sorted: no groups";
    // Rebuilding rows keeps the choice made at the header; only a new Fill resets it, as the last
    // check shows.
    m_spList->RebuildItems();
    EXPECT_EQ(24, m_spList->GetItemCount()) << "still suppressed";
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    EXPECT_EQ(26, m_spList->GetItemCount()) << "a new fill groups again";
}

// Thumbnails under headings: a heading draws itself above rows of tiles, and its text reads
// the values its files share.
TEST_F(FileListModesTestFixture, GroupedThumbnailsLieInRowsOfTilesUnderHeadingsThatReadTheirFiles)
{
    m_spLibrary->AddFiles(24);
    CreateList();
    // Has to be set before Fill, which parses the grouping and copies the caption.
    m_services.m_strCaption = u"[Album] by [Artist]";
    SetProperty(kModesPropListMode, u"2");
    SetProperty(kModesPropSizeX, u"120");
    SetProperty(kModesPropSizeY, u"90");
    SetProperty(kModesPropGrouping, u"[Album]");
    Fill(Range(0, 23), false, nullptr);
    Settle();
    m_spList->UpdatePresenters(1);
    ASSERT_EQ(2, m_spList->GetRoot()->GetChildCount());
    auto* pHeading = dynamic_cast<CFileListGroupItem*>(m_spList->GetRoot()->GetChild(0));
    ASSERT_NE(nullptr, pHeading);
    EXPECT_EQ(nullptr, m_spList->GetPresenter(pHeading)) << "the heading is drawn as a heading, not as a tile";
    EXPECT_EQ(u"Album 0 by Artist 0", pHeading->GetText(0));

    // The qualified name calls the base view's version, which here gives the number of tiles side
    // by side.
    const int nColumns = m_spList->VXListItemView::GetColumns();
    ASSERT_GT(nColumns, 1);
    // The group has 12 files, so fewer than 12 columns guarantees that child number nColumns
    // exists and starts the second row of tiles.
    ASSERT_LT(nColumns, 12);
    const VXItemRect rcFirst = m_spList->GetItemRect(pHeading->GetChild(0), 1, 1, 0);
    const VXItemRect rcSecond = m_spList->GetItemRect(pHeading->GetChild(1), 1, 1, 0);
    const VXItemRect rcBelow = m_spList->GetItemRect(pHeading->GetChild(nColumns), 1, 1, 0);
    EXPECT_EQ(rcFirst.top, rcSecond.top);
    EXPECT_EQ(rcFirst.right - rcFirst.left, rcSecond.right - rcSecond.left);
    EXPECT_LT((rcFirst.right - rcFirst.left) * 2, m_spList->GetItemsArea().Width()) << "a tile, not a row";
    EXPECT_EQ(rcFirst.left, rcBelow.left) << "the tiles wrap into rows";
    EXPECT_GT(rcBelow.top, rcFirst.top);
    EXPECT_NE(nullptr, m_spList->GetPresenter(pHeading->GetChild(0)));

    // Two albums under one heading: their artists differ.
    SetProperty(kModesPropGrouping, u"[Media Type]");
    Fill(Range(0, 23), false, nullptr);
    ASSERT_EQ(1, m_spList->GetRoot()->GetChildCount());
    pHeading = dynamic_cast<CFileListGroupItem*>(m_spList->GetRoot()->GetChild(0));
    ASSERT_NE(nullptr, pHeading);
    EXPECT_EQ(GetVariesText() + u" by " + GetVariesText(), pHeading->GetText(0));
}

// Details chosen for files that default to thumbnails stays details.
TEST_F(FileListModesTestFixture, AModeOtherThanTheFilesDefaultIsStoredAsChosen)
{
    m_spLibrary->AddFiles(12);
    // The default is asked for when the list resolves its mode, so it is set before the first
    // Fill.
    m_services.m_nDefaultMode = kFileListModeThumbnails;
    CreateList();
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    EXPECT_EQ(kFileListModeThumbnails, m_spList->GetListMode());
    m_spList->OnCommand(22008, kFileListModeDetails);
    EXPECT_EQ(u"1", m_spView->GetProperty(u"List", kModesPropListMode));
    // Filled again to prove that the stored 1 wins over the files' default of thumbnails.
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    EXPECT_EQ(kFileListModeDetails, m_spList->GetListMode());
    // Choosing the mode that is already the default stores 0 instead of 2, so the view goes on
    // following the default.
    m_spList->OnCommand(22008, kFileListModeThumbnails);
    EXPECT_EQ(u"0", m_spView->GetProperty(u"List", kModesPropListMode)) << "the files' default is stored as 0";
    EXPECT_EQ(kFileListModeThumbnails, m_spList->GetListMode());
}

TEST_F(FileListModesTestFixture, ThumbnailModeBindsTilesToVisibleRowsOnlyOver100000Files)
{
    m_spLibrary->AddFiles(100000);
    CreateList();
    SetProperty(kModesPropListMode, u"2");
    SetProperty(kModesPropSizeX, u"120");
    // A height of 0 leaves the height to the sampled aspect ratio.
    SetProperty(kModesPropSizeY, u"0");
    SetProperty(kModesPropText, u"[Name]\n[Artist]");
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    EXPECT_EQ(kFileListModeThumbnails, m_spList->GetListMode());
    EXPECT_EQ(1, m_spList->presentersEnabled);
    // 100000 files with a stride of 4000 make 25 samples; the limit leaves room for one more.
    EXPECT_LE(m_services.m_nSizeAsks, 26) << "the aspect samples about 25 files";
    EXPECT_FLOAT_EQ(1.5F, m_spList->ModeState().m_fAspectRatio);
    Settle();
    m_spList->UpdatePresenters(1);
    int nColumns = 0;
    int nRows = 0;
    int nFirst = 0;
    int nLast = -1;
    m_spList->GetGridInfo(nColumns, nRows, nFirst, nLast);
    // Replaces the column count from GetGridInfo with the base view's own; the row range from that
    // call is still used.
    nColumns = m_spList->VXListItemView::GetColumns();
    ASSERT_GT(nColumns, 1);
    const int nVisible = nLast - nFirst + 1;
    EXPECT_GT(m_spList->GetBoundPresenterCount(), 0);
    EXPECT_LE(m_spList->GetBoundPresenterCount(), nVisible);
    auto* pFactory = dynamic_cast<CThumbnailTileFactory*>(m_spList->presenterFactory);
    ASSERT_NE(nullptr, pFactory);

    // Scrolling page by page from the top to the end recycles the tiles.
    const int64_t nPage = m_spList->GetItemsArea().Height();
    const int64_t nMax = m_spList->GetMaxScrollY();
    int nMaxBound = 0;
    // Each step jumps 50 pages, so tiles must move to rows far from their old ones. The loop may
    // run past the end by up to a page, which is why the position is capped at nMax.
    for (int64_t y = 0; y <= nMax + nPage; y += nPage * 50) {
        m_spList->SetScrollPosition(0, std::min(y, nMax));
        m_spList->RecalcLayout(0);
        m_spList->UpdatePresenters(0);
        nMaxBound = std::max(nMaxBound, m_spList->GetBoundPresenterCount());
        for (VXViewItem* p = m_spList->NextItemInView(nullptr); p; p = m_spList->NextItemInView(p)) {
            if (VXListPresenter* pTile = m_spList->GetPresenter(p)) {
                // A recycled tile that still held its former row would show the wrong file; its
                // row index must match the row it is bound to now.
                EXPECT_EQ(p->m_nVisibleIndex, static_cast<CThumbnailTile*>(pTile)->GetRowIndex());
            }
        }
    }
    // One extra row of tiles is allowed, because a scroll position can cut through rows at both
    // the top and the bottom edge.
    EXPECT_LE(nMaxBound, nVisible + nColumns);
    EXPECT_LE(m_spList->GetBoundPresenterCount() + m_spList->GetFreePresenterCount(), (nRows + 2) * nColumns * 2);
    EXPECT_LE(pFactory->GetCreatedCount(), 4 * (nRows + 2) * nColumns) << "tiles are recycled, not made per row";

    // Details mode releases them and stops the animation.
    SetProperty(kModesPropListMode, u"1");
    // The property alone changes nothing on the screen; this call makes the list resolve its mode
    // again and let go of the tiles.
    m_spList->RefreshAllRows();
    EXPECT_EQ(0, m_spList->presentersEnabled);
    EXPECT_EQ(0, m_spList->GetBoundPresenterCount());
    // Details mode draws with one thread, whatever count is stored for thumbnails.
    EXPECT_EQ(1, m_spList->GetDrawThreadCount());
}

TEST_F(FileListModesTestFixture, RowsWithBoundTilesKeepTheirRecords)
{
    m_spLibrary->AddFiles(2000);
    CreateList();
    SetProperty(kModesPropListMode, u"2");
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    Settle();
    const int nBound = m_spList->GetBoundPresenterCount();
    ASSERT_GT(nBound, 0);
    // Scrolled away without a new binding: the idle records go, the bound ones stay.
    m_spList->SetScrollPosition(0, m_spList->GetMaxScrollY());
    // UpdatePresenters has not run since the scroll, so tiles are still bound to rows now out of
    // view. Releasing the records of those rows would leave the tiles without the rows they stand
    // for.
    m_spList->ReleaseIdleRows();
    EXPECT_GE(m_spList->GetLiveRowCount(), nBound);
    m_spList->UpdatePresenters(0);
    EXPECT_GT(m_spList->GetBoundPresenterCount(), 0);
}

TEST_F(FileListModesTestFixture, ThumbnailModesDrawWithTheStoredThreadCount)
{
    m_spLibrary->AddFiles(3);
    CreateList();
    SetProperty(kModesPropListMode, u"2");
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    EXPECT_EQ(kFileListDefaultDrawThreads, m_spList->GetDrawThreadCount());
    CSettingsKey key;
    key.Open(u"Properties");
    // The fallback of -1 tells a missing value from a stored default, so this proves that the
    // default was written.
    EXPECT_EQ(kFileListDefaultDrawThreads, key.ReadInt(u"Threads - List Drawing", -1)) << "written back";
    key.WriteInt(u"Threads - List Drawing", 2);
    // No fill or refresh comes in between: the new count is read from the settings when it is
    // asked for.
    EXPECT_EQ(2, m_spList->GetDrawThreadCount());

    // Stored albums without the option: 0, then the files' default.
    m_services.m_nDefaultMode = kFileListModeThumbnails;
    SetProperty(kModesPropListMode, u"3");
    m_spList->RefreshAllRows();
    EXPECT_EQ(kFileListModeThumbnails, m_spList->GetListMode());
}

} // namespace

// Album thumbnails: a tile per album, the albums' files whenever the rows' files are taken,
// and the album records gone from the library with the fill that made them.
TEST_F(FileListModesTestFixture, AlbumModeFoldsTheFilesIntoOneRecordPerAlbum)
{
    m_spLibrary->AddFiles(30);
    CreateList();
    CListOptions options = m_spList->GetListOptions();
    // Without this option the stored mode 3 would fall back to the files' default.
    options.m_bAlbumModeAllowed = true;
    m_spList->SetListOptions(options);
    SetProperty(kModesPropListMode, u"3");
    Fill(Range(0, 29), false, nullptr);
    ASSERT_EQ(kFileListModeAlbums, m_spList->GetListMode());
    EXPECT_TRUE(m_spList->IsCategorised());
    const CMediaInfoArray& shown = m_spList->GetShownFiles();
    ASSERT_EQ(3, shown.GetCount()) << "30 files of three albums";
    std::vector<int> anAlbums;
    for (int i = 0; i < shown.GetCount(); ++i) {
        CMediaFile* pAlbum = shown.GetFileAt(i);
        ASSERT_NE(nullptr, pAlbum);
        EXPECT_EQ(kSourceAggregate, pAlbum->GetSourceKind());
        // Keys are kept instead of pointers, because the records are removed by the later fill and
        // may then only be looked up.
        anAlbums.push_back(pAlbum->GetKey());
    }
    EXPECT_EQ(u"Album 2", shown.GetFieldByNameAt(2, u"Name")) << "an album's name is the album";

    // Commands take the albums' files: all of them, or those of the selected album.
    CMediaInfoArray files(&m_spLibrary->Library());
    m_spList->CollectFiles(files, kCollectAll, nullptr, true);
    EXPECT_EQ(30, files.GetCount());
    m_spList->SelectIndexes({1}, false);
    // The array still holds 30 files from the call before; a count of 12 shows that collecting
    // replaces the contents instead of adding to them.
    m_spList->CollectFiles(files, kCollectSelected, nullptr, true);
    ASSERT_EQ(12, files.GetCount());
    EXPECT_EQ(u"Album 1", files.GetFieldByNameAt(0, u"Album"));
    // The files of the album come in track order, beginning with the first.
    EXPECT_EQ(u"1", files.GetFieldByNameAt(0, u"Track #"));

    // Back in details mode the files stand alone again and the album records are gone.
    SetProperty(kModesPropListMode, u"1");
    Fill(Range(0, 29), false, nullptr);
    EXPECT_FALSE(m_spList->IsCategorised());
    EXPECT_EQ(30, m_spList->GetShownFiles().GetCount());
    for (const int nKey : anAlbums)
        EXPECT_EQ(nullptr, m_spLibrary->Library().GetFileMap()->GetFile(nKey));
}

// Under headings a file's row lies below its place among the files: showing a file scrolls
// to its own row.
TEST_F(FileListModesTestFixture, ShowingAFileOfAGroupedListScrollsToItsOwnRow)
{
    m_spLibrary->AddFiles(240);
    CreateList();
    SetProperty(kModesPropGrouping, u"[Album]");
    Fill(Range(0, 239), false, nullptr);
    Settle();
    const CMediaInfoArray& shown = m_spList->GetShownFiles();
    const int nLast = shown.GetCount() - 1;
    VXViewItem* pItem = m_spList->GetFileItem(nLast);
    ASSERT_NE(nullptr, pItem);
    // Headings push this row further down than its file index says, so scrolling to the index
    // would stop short of it.
    ASSERT_EQ(m_spList->GetItemCount() - 1, m_spList->GetItemIndex(pItem)) << "the last file is the last row";
    // The command takes the file's key, not its index or row.
    m_spList->OnCommand(34014, shown.GetKeyAt(nLast));
    Settle();
    // Converted to content coordinates so that the row can be compared with the scroll position,
    // which is measured from the top of the content.
    const VXItemRect rcRow = m_spList->ToContentRect(m_spList->GetItemRect(pItem, 1, 1, 0));
    const int64_t nTop = m_spList->GetScrollY();
    const int64_t nBottom = nTop + m_spList->GetItemsArea().Height();
    EXPECT_GE(rcRow.top, nTop);
    EXPECT_LE(rcRow.bottom, nBottom) << "the file's row is below the view";
}

// Every file's status changed (a background service's notice): a grouped list repaints its rows
// and keeps them, with the user's selection and the cell editor the user opened.
TEST_F(FileListModesTestFixture, AStatusNoticeForEveryFileKeepsAGroupedListsSelectionAndEditor)
{
    m_spLibrary->AddFiles(30);
    CreateList();
    SetProperty(kModesPropGrouping, u"[Album]");
    Fill(Range(0, 23), false, nullptr);
    Settle();
    // The row object itself is remembered: if the list rebuilt its rows, another object would
    // stand in this place.
    VXViewItem* pRow = m_spList->GetRoot()->GetChild(1)->GetChild(1);
    const int nFile = static_cast<int>(pRow->m_nData);
    ASSERT_TRUE(m_spList->SelectItem(pRow, 0, 1, 0));
    m_spList->editable = 1;
    ASSERT_EQ(1, m_spList->BeginEdit(m_spList->FindColumn(u"Name"), VXItemList{pRow}, 0));
    ASSERT_NE(nullptr, m_spList->GetEditor());

    // A parameter of -1 addresses every file instead of a single key.
    m_spList->OnCommand(34013, -1);
    Settle();
    EXPECT_EQ(pRow, m_spList->GetRoot()->GetChild(1)->GetChild(1)) << "the rows were rebuilt";
    // The selection is compared by file index, so it must still name the same file and not merely
    // be non-empty.
    EXPECT_EQ(m_spList->GetSelectedRows(), std::vector<int>{nFile});
    EXPECT_NE(nullptr, m_spList->GetEditor()) << "the notice closed the cell editor";
}
