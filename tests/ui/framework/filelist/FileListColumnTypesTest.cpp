/*
 * Checks the column kinds the file list gets from its user-interface factory: rating stars, link
 * columns and picture buttons. The fixture's skin supplies the item sizes, and the tests work out
 * click points and expected widths from the same sizes. Some tests drive a real list window with
 * injected clicks, others fill a cell info by hand and pass it straight to a column. The factory
 * is put into the library before any column is asked of it, and the list has to be created and
 * filled before a cell rectangle or a shown file is read.
 */
#include "ui/framework/filelist/FileListColumnTypes.h"

#include <gtest/gtest.h>

#include "FileListTestSupport.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Monitors.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/controls/ButtonTestSupport.h"
#include "ui/framework/filelist/FileListCells.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/lists/ListCell.h"

namespace {

using filelist_test::CFileListTestFixture;

// Side of one star in pixels. Star n of a rating cell starts at (n - 1) * 16, so 2 * 16 + 8 = 40
// is the middle of the third star.
constexpr int kColumnTypesStar = 16;
// Side of the clear button, which follows the five stars and so covers pixels 80 to 91 of the
// cell.
constexpr int kColumnTypesClear = 12;
// The expected rating vectors below hold one value for each of these rows, so both change
// together.
constexpr int kColumnTypesRows = 5;

// A list with the user interface's factory, columns Name and Rating, five files rated 4, and
// a skin with the rating items.
class FileListColumnTypesTest : public CFileListTestFixture<CZNFileListCtrl> {
protected:
    void SetUp() override
    {
        CFileListTestFixture::SetUp();
        m_skin.AddItem(u"List", u"Rating", SIZE{kColumnTypesStar, kColumnTypesStar});
        m_skin.AddItem(u"PlayerBar", u"SearchClearButton", SIZE{kColumnTypesClear, kColumnTypesClear});
        HVDB& library = m_spLibrary->Library();
        // From here on the library's own GetColumnFactory makes the list's column kinds, which
        // CreateRatingList relies on to get a real rating column.
        library.SetColumnFactory(std::make_unique<CListColumnFactory>(&library));
        m_spLibrary->AddFiles(kColumnTypesRows);
        const CMediaInfoArray files = m_spLibrary->AllFiles();
        for (int i = 0; i < files.GetCount(); ++i)
            files.GetFileAt(i)->SetString(u"Rating", u"4", false);
    }

    // Builds the list in the order window, view, columns, files. Name becomes column 0 and Rating
    // column 1, the index the tests pass to GetCellRect, GetColumnAt and InitCellInfo.
    void CreateRatingList()
    {
        HVDB& library = m_spLibrary->Library();
        m_spList = MakeVXWnd<CZNFileListCtrl>(&library);
        ASSERT_TRUE(m_spList->Create(VXWndRef::FromWnd(m_spParent.get()), VXRect(0, 0, 580, 440)));
        m_spList->AttachView(m_spView.get());
        CFileColumnArray columns(&library);
        for (const char16_t* szName : {u"Name", u"Rating"}) {
            std::unique_ptr<CFileColumn> spColumn = library.GetColumnFactory()->CreateFieldColumn(szName);
            spColumn->SetInt(kColumnWidth, 140);
            columns.InsertColumn(-1, std::move(spColumn), false);
        }
        m_spList->SetColumnSource(&columns);
        Fill(m_spLibrary->AllFiles(), false, nullptr);
        Settle();
    }
    // A client point in the rating cell of a row, nOffset pixels from the cell's left.
    POINT RatingPoint(int nRow, int nOffset)
    {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        VXRect rc;
        EXPECT_TRUE(m_spList->GetCellRect(m_spList->GetItemByIndex(nRow), 1, rc));
        return POINT{rc.left + nOffset, (rc.top + rc.bottom) / 2};
    }
    // Injected input works in screen coordinates, hence the conversion; pt is a copy, so the
    // caller's point stays as it was. The messages are pumped so that the click has been handled
    // on return.
    void Press(POINT pt)
    {
        ClientToScreen(m_spList->GetHwnd(), &pt);
        CInputInjector::Click(pt.x, pt.y);
        Pump();
    }
    // Reads the files in the order the list shows them, so position i of the result is the rating
    // of row i.
    std::vector<int> Ratings()
    {
        std::vector<int> anRatings;
        for (int i = 0; i < m_spList->GetShownFiles().GetCount(); ++i)
            anRatings.push_back(m_spList->GetShownFiles().GetFileAt(i)->GetInt(u"Rating"));
        return anRatings;
    }

    // Supplies the items by section and name and records what is drawn with them; the paint test
    // reads that record back through Frames.
    CButtonTestSkinning m_skin;
};

// Rows 1 to 3 are selected before the press. A press on a selected row rates the whole selection,
// a press on another row rates that row's file alone, and the selection is the same afterwards in
// both cases.
TEST_F(FileListColumnTypesTest, ARatingPressRatesTheTargetFilesInOneChangeGroupAndNeverSelects)
{
    struct SCase {
        int nPressRow;
        // Pixels from the left edge of the rating cell, as RatingPoint takes them.
        int nOffset;
        std::vector<int> anExpected;
        // Entries the press adds to the history. Rating three files still adds one, because they
        // share a change group.
        int nGroups;
        const char* szWhy;
    };
    // Middle of the clear button: 5 * 16 + 12 / 2 = 86.
    const int nClear = 5 * kColumnTypesStar + kColumnTypesClear / 2;
    // The offsets work out as 40 for the third star (32 to 47), 72 for the fifth (64 to 79), 86
    // for the button, and 86 + 12 + 10 = 108 for the empty rest of the cell, which is 140 wide.
    const SCase kCases[] = {
        {2, 2 * kColumnTypesStar + 8, {4, 3, 3, 3, 4}, 1, "third star of a selected row: every selected file"},
        {4, 4 * kColumnTypesStar + 8, {4, 4, 4, 4, 5}, 1, "fifth star of another row: only that row's file"},
        {1, nClear, {4, 0, 0, 0, 4}, 1, "the clear button clears the selected files"},
        {3, nClear + kColumnTypesClear + 10, {4, 4, 4, 4, 4}, 0, "past the clear button: nothing changes"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CreateRatingList();
        // Guards the set-up: without a rating column at index 1 the press would say nothing about
        // stars.
        ASSERT_EQ(u"Rating", m_spList->GetColumnAt(1)->GetKindName());
        m_spList->SelectIndexes({1, 2, 3}, false);
        Settle();
        CMediaFileMap* pMap = m_spLibrary->Library().GetFileMap();
        // Taken after the selection has settled and right before the press, so the difference
        // counts the press alone.
        const int nHistory = pMap->GetHistoryCount();
        Press(RatingPoint(c.nPressRow, c.nOffset));
        EXPECT_EQ(c.anExpected, Ratings());
        EXPECT_EQ(nHistory + c.nGroups, pMap->GetHistoryCount());
        EXPECT_EQ((std::vector<int>{1, 2, 3}), m_spList->GetSelectedRows());
        EXPECT_FALSE(pMap->IsChangeGroupOpen());
        // Back to the start for the next case.
        const CMediaInfoArray files = m_spLibrary->AllFiles();
        // The files belong to the library and outlive the list, so the ratings of one case, such
        // as {4, 3, 3, 3, 4}, would otherwise be the start of the next.
        for (int i = 0; i < files.GetCount(); ++i)
            files.GetFileAt(i)->SetString(u"Rating", u"4", false);
        // The old list goes and its messages are drained before the next case creates another in
        // the same parent window.
        m_spList.reset();
        Pump();
    }
}

TEST_F(FileListColumnTypesTest, RatingCellsDrawTheFileValueAndAHandOverStars)
{
    CreateRatingList();
    auto* pColumn = static_cast<CListCellColumn*>(m_spList->GetColumnAt(1));
    VXListCellInfo info;
    // Offset 40 puts the pointer on the third star, which is what makes the cell ask for the hand
    // cursor.
    const POINT ptStar = RatingPoint(0, 2 * kColumnTypesStar + 8);
    ASSERT_TRUE(m_spList->Cells().FillCellAt(0, 1, ptStar, info));
    EXPECT_EQ(1, info.bNoText);
    EXPECT_EQ(1, info.bInteractive);
    EXPECT_EQ(kCellCursorHand, info.nHoverCursor);

    // Painted with the mouse elsewhere: the file's four stars lit (state 1), the fifth not.
    m_skin.m_aDrawn.clear();
    VXPaintImage surface;
    ASSERT_TRUE(surface.SetSize(600, 460));
    InitCellInfo(info, m_spList.get(), 0, 1);
    info.hDC = surface.GetDC();
    m_spList->GetCellRect(m_spList->GetItemByIndex(0), 1, info.rcCell);
    info.ptClient = POINT{-50, -50};
    // The stars are drawn during PrepareCell itself, so the device context, the cell rectangle and
    // the pointer have to be in the info before the call.
    pColumn->PrepareCell(info, m_spList->GetShownFiles().GetFileAt(0));
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 0}), m_skin.Frames(u"Rating"));
}

// A column reaches a list in three ways: made by field name, read from a saved string, or cloned.
// Each case sends one field through all three and expects the same kind each time.
TEST_F(FileListColumnTypesTest, TheFactoryMakesTheUserInterfaceKinds)
{
    HVDB& library = m_spLibrary->Library();
    CListColumnFactory factory(&library);
    struct SCase {
        const char16_t* szField;
        const char16_t* szKind;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"Rating", u"Rating", "a field of the five-star edit kind"},
        {u"Episode Status", u"Episode Status", "the episode status"},
        {u"Artist", u"Link", "artist while link columns are on"},
        {u"Genre", u"Link", "genre too"},
        {u"Name", u"Field", "any other field"},
    };
    // Artist and Genre give link columns under this option alone, so its absence is reported here
    // rather than as two wrong kinds below.
    ASSERT_TRUE(GetProductOption(kProductOptionLinkColumns)) << "the built-in product has link columns";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::unique_ptr<CFileColumn> spColumn = factory.CreateFieldColumn(c.szField);
        ASSERT_TRUE(spColumn);
        EXPECT_EQ(c.szKind, spColumn->GetKindName());
        // Saved and read again by kind, and cloned: the same kind and name.
        std::unique_ptr<CFileColumn> spRead = factory.CreateColumnByKind(spColumn->GetKindName(),
                                                                         spColumn->SaveToString(true));
        ASSERT_TRUE(spRead);
        EXPECT_EQ(c.szKind, spRead->GetKindName());
        EXPECT_EQ(spColumn->GetNameText(), spRead->GetNameText());
        EXPECT_EQ(c.szKind, spColumn->Clone()->GetKindName());
    }
    // A saved plain "Field" of the artist becomes a link column.
    const CWString strArtist = CFileColumnFactory(&library).CreateFieldColumn(u"Artist")->SaveToString(true);
    // The string comes from the base factory and is read under the kind Field, yet the result is a
    // link. The field decides, so columns saved as plain fields change over when they are read.
    EXPECT_EQ(u"Link", factory.CreateColumnByKind(u"Field", strArtist)->GetKindName());
    // The rating column's value is the field's, so it sorts and edits like it.
    std::unique_ptr<CFileColumn> spRating = factory.CreateFieldColumn(u"Rating");
    CMediaFile* pFile = m_spLibrary->AllFiles().GetFileAt(0);
    CWString strValue;
    // Comes before SetValue, since the expected 4 is the rating that SetUp stored.
    spRating->GetSortText(strValue, pFile, nullptr, 0);
    EXPECT_EQ(u"4", strValue);
    EXPECT_EQ(1, spRating->SetValue(true, u"2", pFile, nullptr));
}

// With both items in the skin the width is 12 + 5 * 16 + 2 = 94. Without items there is nothing to
// compute from, and ApplyWidths has to leave the stored width alone.
TEST_F(FileListColumnTypesTest, RatingWidthsComeFromTheSkinOrStayAsTheyWere)
{
    HVDB& library = m_spLibrary->Library();
    auto spRating = std::make_unique<CRatingColumn>(&library, u"Rating");
    EXPECT_EQ(kColumnTypesClear + 5 * kColumnTypesStar + 2, spRating->GetInt(kColumnWidth));
    EXPECT_EQ(2, spRating->GetInt(kColumnLockWidth));

    CButtonTestSkinning bare; // no items while it lives
    // 77 differs from the 94 computed above, so a width worked out again would show.
    spRating->SetInt(kColumnWidth, 77);
    spRating->ApplyWidths();
    EXPECT_EQ(77, spRating->GetInt(kColumnWidth));
}

// Shows which kinds replace a stored width and which keep it. A saved column goes through a string
// and back; a new one comes straight from the factory.
TEST_F(FileListColumnTypesTest, ImageColumnDefaultsByKind)
{
    HVDB& library = m_spLibrary->Library();
    // BuyButton gets an item, so its column is 40 + 10 = 50 wide. DownloadButton gets none, counts
    // as 20 and comes out at 30.
    m_skin.AddItem(u"List", u"BuyButton", SIZE{40, 16});
    struct SCase {
        const char16_t* szKind;
        // Width put into the saved string; a negative value means that the column is made new
        // instead.
        int nStoredWidth;
        int nExpectedWidth;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"Small Icon", 200, 20, "a small icon is always 20 wide"},
        {u"Large Thumbnail", 200, 200, "a large thumbnail keeps a stored width"},
        {u"Large Thumbnail", -1, 148, "and starts at 148"},
        {u"Buy Button", 200, 50, "a button is its skin item and 10"},
        {u"Download Button", 200, 30, "a missing button item counts 20"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CListColumnFactory factory(&library);
        std::unique_ptr<CFileColumn> spRead;
        if (c.nStoredWidth < 0) {
            spRead = factory.CreateImageColumn(c.szKind);
        } else {
            CImageColumn column(&library, c.szKind);
            column.SetInt(kColumnWidth, c.nStoredWidth);
            // The picture kinds are all read under the single kind Image, so which picture it is
            // has to come from the string.
            spRead = factory.CreateColumnByKind(u"Image", column.SaveToString(true));
        }
        EXPECT_EQ(c.nExpectedWidth, spRead->GetInt(kColumnWidth));
        EXPECT_EQ(CWString(), AsCellColumn(spRead.get())->GetHeaderText()) << "image columns show no caption";
    }
}

// Answers that the store knows the files of one key.
class CFileListColumnTypesStore : public IFileListCellServices {
public:
    // Key and kind both have to match, so a question about another kind is answered with no even
    // for the known file.
    bool HasStoreEntry(CMediaFile* pFile, int nKind) override { return pFile->GetKey() == m_nKnownKey && nKind == 8; }
    int m_nKnownKey = -1;
};

// Row 0 is the file the store knows and keeps image 0 and item 0. For row 1 PrepareCell has to
// turn both into -1.
TEST_F(FileListColumnTypesTest, ADownloadButtonCellIsEmptyForAFileTheStoreDoesNotKnow)
{
    m_skin.AddItem(u"List", u"DownloadButton", SIZE{20, 16});
    CreateRatingList();
    CFileListColumnTypesStore store;
    store.m_nKnownKey = m_spList->GetShownFiles().GetKeyAt(0);
    SetFileListCellServices(&store);
    CImageColumn column(&m_spLibrary->Library(), u"Download Button");
    // The column was never inserted into the list, so it has to be told its owner by hand.
    column.SetOwnerList(m_spList.get());
    VXPaintImage surface;
    ASSERT_TRUE(surface.SetSize(10, 10));
    for (int nRow : {0, 1}) {
        VXListCellInfo info;
        InitCellInfo(info, m_spList.get(), nRow, 1);
        info.hDC = surface.GetDC();
        info.rcCell = VXRect(0, 0, 30, 18);
        column.PrepareCell(info, m_spList->GetShownFiles().GetFileAt(nRow));
        EXPECT_EQ(nRow == 0 ? 0 : -1, info.nImage) << "row " << nRow;
        EXPECT_EQ(nRow == 0 ? 0 : -1, info.nItem) << "an empty cell has no row";
    }
    // The store is a local object, so the pointer to it is withdrawn before it goes out of scope.
    SetFileListCellServices(nullptr);
}

// A column straight from the factory belongs to no list. Its click handler must then answer 0
// instead of reaching for an owner.
TEST_F(FileListColumnTypesTest, AColumnWithoutAnOwnerListAnswersNoClick)
{
    HVDB& library = m_spLibrary->Library();
    CreateRatingList();
    CListColumnFactory factory(&library);
    // A cell laid out as a list lays out a button, the pointer on its picture.
    HIMAGELIST hButton = ImageList_Create(20, 16, ILC_COLOR32, 1, 0);
    for (const char16_t* szKind : {u"Stack Icon", u"Download Button", u"Buy Button", u"Play Button"}) {
        SCOPED_TRACE(CWString(szKind).ToUtf8());
        std::unique_ptr<CFileColumn> spColumn = factory.CreateImageColumn(szKind);
        VXListCellInfo info;
        InitCellInfo(info, m_spList.get(), 0, 1);
        info.rcCell = VXRect(0, 0, 30, 18);
        // A picture of 20 by 16 in a cell of 30 by 18 covers this point however it is aligned, so
        // the 0 comes from the missing owner and not from a click beside the picture.
        info.ptClient = POINT{15, 9};
        info.bMouseOverCell = 1;
        SetCellImage(info, hButton, 0, 1, 1, 1);
        EXPECT_EQ(0, AsCellColumn(spColumn.get())->OnCellClick(info));
    }
    // Created by this test and so destroyed by it, after the last cell info that refers to it.
    ImageList_Destroy(hButton);
}

TEST_F(FileListColumnTypesTest, AButtonCellDrawsItsPictureWithoutText)
{
    m_skin.AddItem(u"List", u"BuyButton", SIZE{20, 16});
    CreateRatingList();
    CImageColumn column(&m_spLibrary->Library(), u"Buy Button");
    column.SetOwnerList(m_spList.get());
    VXPaintImage surface;
    // A tiny surface will do, because the test reads the fields of the info and no pixels.
    ASSERT_TRUE(surface.SetSize(10, 10));
    VXListCellInfo info;
    InitCellInfo(info, m_spList.get(), 0, 1);
    info.hDC = surface.GetDC();
    info.rcCell = VXRect(0, 0, 30, 18);
    column.PrepareCell(info, m_spList->GetShownFiles().GetFileAt(0));
    EXPECT_NE(nullptr, info.hImageList);
    EXPECT_EQ(1, info.nImageAlign) << "centred";
    EXPECT_EQ(255, info.nImageOpacity);
    EXPECT_EQ(1, info.bNoText);
}

} // namespace
