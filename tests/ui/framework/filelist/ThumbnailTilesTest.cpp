/*
 * Tests the thumbnail mode of the file list: the tiles with their caption, button strip and state
 * overlay, the image item that steps through an album's pictures, and the slider that sets the
 * thumbnail size. The fixture fills a real list with one album record and one plain file, then
 * makes tiles directly from the list's factory. Hover behaviour runs on the test clock: each
 * helper step advances it and calls Animate, so delays are exact and nothing waits. Size settings
 * are checked through the view's properties, where the slider stores them. Tiles depend on the
 * list and on the registered mode services, so they must be released first.
 */
#include "ui/framework/filelist/ThumbnailTiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ScopedLock.h"
#include "FileListTestSupport.h"
#include "library/fields/FieldArray.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Window.h"
#include "ui/framework/filelist/FileListModes.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/filelist/ThumbnailSlider.h"
#include "ui/framework/ItemHostWnd.h"

namespace {

using filelist_test::CFileListTestFixture;

// Records what the tiles ask of their neighbours.
class CThumbnailTilesTestServices : public IFileListModeServices {
public:
    void GetBrowseCategories(CZNFileListCtrl& /*list*/, int /*nFileKey*/, CWStringArray& aTexts) override
    {
        // Clears what the caller's array held, so the tile sees exactly the categories of the
        // current case.
        aTexts.RemoveAll();
        for (const CWString& strText : m_astrCategories)
            aTexts.Add(strText);
    }
    bool DrawStateOverlay(CZNFileListCtrl& /*list*/, HDC /*hDC*/, int /*nRow*/, const VXRect& rcOverlay) override
    {
        // Keeps the last rectangle, from which the overlay test reads the size and place the tile
        // worked out.
        m_rcOverlay = rcOverlay;
        return true;
    }
    std::vector<CWString> m_astrCategories;
    VXRect m_rcOverlay;
};

// Records the opening of files.
class CThumbnailTilesTestList : public CZNFileListCtrl {
public:
    using CZNFileListCtrl::CZNFileListCtrl;
    int OpenFiles(bool bAll, int nAction) override
    {
        // Puts both arguments into one number: opening all files adds 10 to the action, so a
        // recorded 0 means action 0 for the selection only.
        m_anOpened.push_back(bAll ? 10 + nAction : nAction);
        return 1;
    }
    std::vector<int> m_anOpened;
};

class ThumbnailTilesTestFixture : public CFileListTestFixture<CThumbnailTilesTestList> {
protected:
    void SetUp() override
    {
        CFileListTestFixture<CThumbnailTilesTestList>::SetUp();
        // Registers a fixture member, which TearDown takes back before the fixture is destroyed.
        SetFileListModeServices(&m_services);
        m_spLibrary->AddFiles(36);
        CreateList();
        // The mode is set before the list is filled. It must lead to a CThumbnailTileFactory,
        // which the cast at the end of SetUp verifies.
        m_spView->SetProperty(u"List", kModesPropListMode, u"2");
        m_spView->SetProperty(u"List", kModesPropText, u"[Name]");
        m_spView->SetProperty(u"List", kModesPropSizeX, u"200");
        m_spView->SetProperty(u"List", kModesPropSizeY, u"200");
        // Row 0: an album of the first three albums' first files; row 1: one file.
        const CMediaInfoArray all = SortedFiles();
        {
            // The library lock is held while the album record is created, given its files and
            // named.
            CScopedLock lock(m_spLibrary->Library().GetLock());
            // The album is a temporary aggregate record: a media file with a file list of its own,
            // which is what tells its tile from that of row 1.
            m_pAlbum = m_spLibrary->Library().GetFileMap()->CreateFile(kSourceAggregate, kSavedTemporary);
            auto* pFiles = new CMediaInfoArray(&m_spLibrary->Library());
            for (int i : {0, 12, 24})
                pFiles->Append(all.GetKeyAt(i));
            m_pAlbum->SetFiles(pFiles, true);
            m_pAlbum->SetFieldValue(m_spLibrary->Library().GetFieldArray()->FindField(u"Name"), u"The Album", false);
        }
        CMediaInfoArray shown(&m_spLibrary->Library());
        shown.Append(m_pAlbum->GetKey());
        shown.Append(all.GetKeyAt(5));
        Fill(shown, false, nullptr);
        m_pFactory = dynamic_cast<CThumbnailTileFactory*>(m_spList->presenterFactory);
        ASSERT_NE(nullptr, m_pFactory);
        // Called by hand because the tests make tiles from the factory themselves, outside a list
        // update.
        m_pFactory->OnUpdateStart();
    }
    void TearDown() override
    {
        // The tile goes first, while the services and the list it came from still exist.
        m_spTile.reset();
        SetFileListModeServices(nullptr);
        CFileListTestFixture<CThumbnailTilesTestList>::TearDown();
    }
    // Orders the files by key, so an index such as 0, 12 or 24 picks the same file whatever order
    // the library returns them in.
    CMediaInfoArray SortedFiles()
    {
        const CMediaInfoArray all = m_spLibrary->AllFiles();
        std::vector<int> anKeys;
        for (int i = 0; i < all.GetCount(); ++i)
            anKeys.push_back(all.GetKeyAt(i));
        std::sort(anKeys.begin(), anKeys.end());
        CMediaInfoArray files(&m_spLibrary->Library());
        for (int nKey : anKeys)
            files.Append(nKey);
        return files;
    }
    // A tile for the row, nWidth wide (spacing 0: the picture is 6 narrower).
    CThumbnailTile& MakeTile(int nRow, int nWidth = 206)
    {
        // Moves ownership from the presenter pointer to the fixture's typed one. This deletes the
        // tile made before, so a reference from an earlier MakeTile must not be used after the
        // next call.
        m_spTile.reset(static_cast<CThumbnailTile*>(m_pFactory->CreatePresenter().release()));
        m_spTile->Place(0, 0, nWidth, 260, nRow);
        m_spTile->BeginDraw(true);
        return *m_spTile;
    }
    // The pointer at the point now, then after nMs.
    void HoverFor(VXPoint pt, int nMs)
    {
        // This first call registers the pointer without moving the clock, so time inside the tile
        // counts from here. On later calls it adds no time, and the durations of successive calls
        // add up: 450 and then 100 make 550 ms.
        m_spTile->Animate(pt, true, 50);
        // Steps are 50 ms long, so a duration that is not a multiple of 50 is rounded up.
        for (int n = 0; n < nMs; n += 50) {
            Clock().Advance(50);
            m_spTile->Animate(pt, true, 50);
        }
    }
    static VXPoint Centre(const VXRect& rc) { return VXPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); }
    std::vector<CWString> PlacedButtons() const
    {
        std::vector<CWString> astr;
        for (VXTileButtonItem* pButton : m_spTile->GetButtons()) {
            // A button that did not get a place in the strip has an empty rectangle and is left
            // out of the result.
            if (pButton->GetRect().Width() > 0)
                astr.push_back(pButton->GetString(u"Text"));
        }
        return astr;
    }

    CThumbnailTilesTestServices m_services;
    CMediaFile* m_pAlbum = nullptr;
    CThumbnailTileFactory* m_pFactory = nullptr;
    std::unique_ptr<CThumbnailTile> m_spTile;
};

TEST_F(ThumbnailTilesTestFixture, AlbumCaptionCyclesWhileHoveredAndFileCaptionNever)
{
    CThumbnailTile& tile = MakeTile(0);
    EXPECT_EQ(u"The Album", tile.GetCaptionText());
    const VXPoint pt = Centre(tile.GetCaptionRect());
    // Nine steps, one short of the 500 ms at which the caption changes for the first time.
    HoverFor(pt, 450);
    EXPECT_EQ(0, tile.GetCaptionMode());
    HoverFor(pt, 100);
    EXPECT_EQ(1, tile.GetCaptionMode()) << "after 0.5 s";
    EXPECT_EQ(u"3 Files  0:00", tile.GetCaptionText());
    // The animation ticks every 50 ms: the first tick after 1.5 s.
    HoverFor(pt, 1050);
    EXPECT_EQ(2, tile.GetCaptionMode()) << "after 1.5 s";
    EXPECT_EQ(u"Plays: 0.0 / file", tile.GetCaptionText());
    // A point outside the tile ends the hover, and the mode falls back to 0 at once.
    tile.Animate(VXPoint(-50, -50), true, 50);
    EXPECT_EQ(0, tile.GetCaptionMode()) << "leaving shows the thumbnail text again";
    EXPECT_EQ(u"The Album", tile.GetCaptionText());

    // Replaces the album tile, so the reference named tile is dead from here on.
    CThumbnailTile& fileTile = MakeTile(1);
    EXPECT_TRUE(fileTile.GetCaptionRect().Width() > 0);
    // The same 1600 ms took the album caption through two changes.
    HoverFor(Centre(fileTile.GetCaptionRect()), 1600);
    EXPECT_EQ(0, fileTile.GetCaptionMode()) << "a library file tile never cycles";
}

TEST_F(ThumbnailTilesTestFixture, CaptionModesDescribeTheRecord)
{
    CThumbnailTile& tile = MakeTile(1);
    EXPECT_EQ(u"Rating: no files rated", tile.GetCaptionTextForMode(4));
    EXPECT_EQ(u"Most Played: no file played", tile.GetCaptionTextForMode(6));
    // 7 % 7 is 0, so mode 7 gives the thumbnail text again.
    EXPECT_EQ(tile.GetCaptionTextForMode(0), tile.GetCaptionTextForMode(7)) << "modes are taken modulo 7";
    EXPECT_EQ(u"1 File  0:00", tile.GetCaptionTextForMode(1));
}

TEST_F(ThumbnailTilesTestFixture, ButtonsAnswerOnlyAfterHalfASecondInTheTile)
{
    CThumbnailTile& tile = MakeTile(1);
    const VXPoint ptInside = Centre(tile.GetPictureRect());
    // Long enough for the strip, which needs 200 ms, but not for the buttons, which need 500. The
    // gap keeps a click meant for the picture from hitting a button that has just appeared.
    HoverFor(ptInside, 250);
    ASSERT_TRUE(tile.AreButtonsShown()) << "the strip shows after 200 ms";
    const std::vector<VXTileButtonItem*> apButtons = tile.GetButtons();
    // Taken after the strip is shown, when the buttons have their places. The first one is Play.
    const VXPoint ptPlay = Centre(apButtons[0]->GetRect());
    HoverFor(ptPlay, 200);
    EXPECT_EQ(0, tile.OnClick(ptPlay)) << "450 ms after entering";
    EXPECT_EQ(nullptr, tile.GetCursorName(ptPlay));
    EXPECT_TRUE(m_spList->m_anOpened.empty());
    // 250 + 200 + 50 = 500 ms since entering, and the same click now counts.
    HoverFor(ptPlay, 50);
    EXPECT_EQ(1, tile.OnClick(ptPlay));
    EXPECT_NE(nullptr, tile.GetCursorName(ptPlay));
    ASSERT_EQ(1u, m_spList->m_anOpened.size());
    EXPECT_EQ(0, m_spList->m_anOpened[0]) << "no double-click play option: action 0";
    // If row 1 has no item the value is 0 and the check fails without asking for its selection.
    EXPECT_EQ(1, m_spList->GetRowItem(1) ? m_spList->IsRowSelected(1) : 0) << "the row is selected first";

    tile.Animate(VXPoint(-50, -50), true, 50);
    EXPECT_FALSE(tile.AreButtonsShown()) << "leaving hides the strip";
}

TEST_F(ThumbnailTilesTestFixture, ButtonRowFallsBackToViewAndAlbumsHaveNoTagOrMenu)
{
    struct SThumbnailTilesButtonCase {
        int nRow;
        int nWidth;
        std::vector<CWString> astrCategories;
        std::vector<CWString> astrExpected;
        const char* szWhy;
    };
    // When the category buttons do not fit, a single View button takes their place. The narrow
    // file tile gives up Menu as well and keeps Play and Tag.
    const SThumbnailTilesButtonCase kCases[] = {
        {1, 306, {u"Artist"}, {u"Play", u"Tag", u"Menu", u"Artist"}, "the full row fits"},
        {1, 206, {u"A long category name", u"Another long category"}, {u"Play", u"Tag", u"View"}, "too narrow"},
        {0, 306, {u"Artist"}, {u"Play", u"Artist"}, "an album has no Tag or Menu"},
        {0, 206, {u"A long category name", u"Another long category"}, {u"Play", u"View"}, "narrow album"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_services.m_astrCategories = c.astrCategories;
        CThumbnailTile& tile = MakeTile(c.nRow, c.nWidth);
        // The strip has to be showing before its buttons can be read, hence more than 200 ms in
        // the tile.
        HoverFor(Centre(tile.GetPictureRect()), 250);
        EXPECT_EQ(c.astrExpected, PlacedButtons());
    }
}

TEST_F(ThumbnailTilesTestFixture, OverlayIsAQuarterOfThePictureUpTo64)
{
    // 200 / 4 = 50. 300 / 4 = 75 is cut to 64, and 256 is the width at which the limit is just
    // reached.
    EXPECT_EQ(50, GetTileOverlaySide(200));
    EXPECT_EQ(64, GetTileOverlaySide(300));
    EXPECT_EQ(64, GetTileOverlaySide(256));
    CThumbnailTile& tile = MakeTile(1, 206);
    ASSERT_EQ(200, tile.GetPictureRect().Width());
    const HDC hDC = CreateCompatibleDC(nullptr);
    // Large enough for the wider of the two tiles, 306 by 260.
    const HBITMAP hBitmap = CreateCompatibleBitmap(hDC, 320, 280);
    const HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    tile.Draw(hDC, false, false);
    EXPECT_EQ(50, m_services.m_rcOverlay.Width());
    // The overlay sits in the lower left corner of the picture, one pixel in from the left and
    // level with the bottom.
    EXPECT_EQ(tile.GetPictureRect().left + 1, m_services.m_rcOverlay.left);
    EXPECT_EQ(tile.GetPictureRect().bottom, m_services.m_rcOverlay.bottom);
    // Deletes the first tile, so its rectangles had to be compared before this. The picture is now
    // 300 wide and the overlay meets its limit.
    CThumbnailTile& wide = MakeTile(1, 306);
    wide.Draw(hDC, true, false);
    EXPECT_EQ(64, m_services.m_rcOverlay.Width());
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hDC);

    // The strip turns opaque from the top down, fully from 40 % of its height with 250.
    EXPECT_EQ(0, GetStripRowAlpha(0, 20, 250));
    // 40 % of 20 rows is 8, so row 4 is halfway: 255 * 4 / 8 = 127.5, cut to 127. From row 8 on
    // the value stays at 255.
    EXPECT_EQ(127, GetStripRowAlpha(4, 20, 250));
    EXPECT_EQ(255, GetStripRowAlpha(8, 20, 250));
    EXPECT_EQ(255, GetStripRowAlpha(19, 20, 250));
}

TEST_F(ThumbnailTilesTestFixture, ImageItemStepsOnlyThroughSeveralFiles)
{
    const CMediaInfoArray all = SortedFiles();
    CMediaInfoArray three(&m_spLibrary->Library());
    for (int i : {0, 12, 24})
        three.Append(all.GetKeyAt(i));
    VXThumbnailImageItem item(nullptr, nullptr, false, CWString());
    item.SetFiles(&three, nullptr, false, false);
    ASSERT_EQ(3, item.GetFiles().GetCount());
    std::vector<int> anShown{item.GetCurrentIndex()};
    // Three steps through three pictures, so the last one has to wrap from index 2 to 0.
    for (int i = 0; i < 3; ++i) {
        item.Advance();
        anShown.push_back(item.GetCurrentIndex());
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0}), anShown);

    // Same album twice: one picture, which never steps.
    CMediaInfoArray sameAlbum(&m_spLibrary->Library());
    sameAlbum.Append(all.GetKeyAt(0));
    // The item keeps one file per album, so these two leave a count of 1 and Advance has nowhere
    // to go.
    sameAlbum.Append(all.GetKeyAt(1));
    VXThumbnailImageItem single(nullptr, nullptr, false, CWString());
    single.SetFiles(&sameAlbum, nullptr, false, false);
    EXPECT_EQ(1, single.GetFiles().GetCount());
    single.Advance();
    EXPECT_EQ(0, single.GetCurrentIndex());

    // Random starts are one value per run, taken modulo each item's count.
    CMediaInfoArray five(&m_spLibrary->Library());
    // The item may keep fewer files than it is given, so the expected start below uses the item's
    // own count and not 5.
    for (int i : {0, 12, 24, 25, 26})
        five.Append(all.GetKeyAt(i));
    VXThumbnailImageItem a(nullptr, nullptr, false, CWString());
    VXThumbnailImageItem b(nullptr, nullptr, false, CWString());
    a.SetFiles(&three, nullptr, false, true);
    b.SetFiles(&five, nullptr, false, true);
    // Both items share one random value. A value of 7, for example, would start an item with three
    // pictures at 7 % 3 = 1.
    EXPECT_EQ(VXThumbnailImageItem::GetRandomStart() % 3, a.GetCurrentIndex());
    EXPECT_EQ(VXThumbnailImageItem::GetRandomStart() % b.GetFiles().GetCount(), b.GetCurrentIndex());
}

TEST_F(ThumbnailTilesTestFixture, ImageItemStepsEvery750MsWhileThePointerRestsOnIt)
{
    // Unlike the previous test, this one needs a host window, because the item compares the
    // pointer's position with its own rectangle.
    auto spHost = MakeVXWnd<VXItemHostWnd>();
    ASSERT_TRUE(CreateTop(spHost.get(), VXRect(0, 0, 300, 300)));
    const CMediaInfoArray all = SortedFiles();
    CMediaInfoArray three(&m_spLibrary->Library());
    for (int i : {0, 12, 24})
        three.Append(all.GetKeyAt(i));
    VXThumbnailImageItem item(spHost.get(), nullptr, false, CWString());
    item.SetFiles(&three, nullptr, false, false);
    item.SetRect(VXRect(10, 10, 110, 110));
    // Puts the pointer inside the item's rectangle, which runs from 10 to 110 both ways, before
    // the enter event is sent.
    CInputInjector::MoveMouse(50, 50);
    item.OnEvent(VXItemHostWnd::MouseEnter, 0, 0);
    std::vector<int> anShown{item.GetCurrentIndex()};
    for (int i = 0; i < 3; ++i) {
        // The clock moves on by one step and the timer event is delivered by hand, so the order is
        // clock first, then tick.
        Clock().Advance(VXThumbnailImageItem::c_nStepMs);
        item.OnEvent(VXItemHostWnd::Timer, static_cast<int>(VXThumbnailImageItem::c_nTimerStep), 0);
        anShown.push_back(item.GetCurrentIndex());
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0}), anShown);
    CInputInjector::MoveMouse(250, 250);
    // No leave event has been sent yet, so the tick itself has to notice that the pointer is
    // elsewhere. The index stays at 0 and does not go to 1.
    item.OnEvent(VXItemHostWnd::Timer, static_cast<int>(VXThumbnailImageItem::c_nTimerStep), 0);
    EXPECT_EQ(0, item.GetCurrentIndex()) << "the pointer left the item";
    item.OnEvent(VXItemHostWnd::MouseLeave, 0, 0);
}

TEST_F(ThumbnailTilesTestFixture, SliderRightEndFitsAndKeepsThePreviousWidth)
{
    auto spHost = MakeVXWnd<VXItemHostWnd>();
    ASSERT_TRUE(CreateTop(spHost.get(), VXRect(0, 0, 300, 40)));
    CThumbnailSizeSlider slider(spHost.get(), nullptr, m_spList.get());
    slider.SetRect(VXRect(0, 0, 300, 20));
    VXSliderModel& model = slider.GetSlider();
    model.SetRange(48, 1024);
    // 536 is 488 above 48, half of the range of 976. The size grows with the square of the
    // position: 48 + 976 * 0.5 * 0.5 = 292.
    model.SetValue(536);
    EXPECT_EQ(292, slider.GetSizeValue()) << "the middle of the track is a quarter of the range";
    // An explicit size is written as the current and the previous width, while the height is set
    // to 0.
    slider.SetSize(slider.GetSizeValue());
    EXPECT_EQ(u"292", m_spView->GetProperty(u"List", kModesPropSizeX));
    EXPECT_EQ(u"292", m_spView->GetProperty(u"List", kModesPropPreviousSizeX));
    EXPECT_EQ(u"0", m_spView->GetProperty(u"List", kModesPropSizeY));

    // (1020 - 48) / 976 is about 0.996, which lies in the last hundredth of the track and means
    // fit, not a width.
    model.SetValue(1020);
    EXPECT_EQ(kThumbnailSizeFit, slider.GetSizeValue()) << "above 0.99 of the track";
    slider.SetSize(slider.GetSizeValue());
    // Fit is stored as a negative number in the width property, so it cannot be confused with a
    // real width.
    EXPECT_EQ(u"-1000", m_spView->GetProperty(u"List", kModesPropSizeX));
    EXPECT_EQ(u"292", m_spView->GetProperty(u"List", kModesPropPreviousSizeX)) << "the last explicit width stays";

    slider.LoadSize();
    // The range is worked out anew from the list, so the thumb is compared with the model's
    // current maximum, not with the 1024 set above.
    slider.UpdateRange();
    EXPECT_EQ(model.GetMax(), model.GetValue()) << "a stored fit shows the thumb at the right end";
    EXPECT_GT(model.GetMax(), 48);

    // A missing width falls back to the previous one.
    m_spView->SetProperty(u"List", kModesPropSizeX, CWString());
    // Loading also writes the width it fell back to into the view, so the property is filled again
    // afterwards.
    slider.LoadSize();
    EXPECT_EQ(u"292", m_spView->GetProperty(u"List", kModesPropSizeX));

    // A list narrower than 49 pixels gives no range.
    ::MoveWindow(m_spList->GetHwnd(), 0, 0, 40, 300, TRUE);
    m_spView->SetProperty(u"List", kModesPropListMode, u"1");
    m_spList->RefreshAllRows();
    slider.UpdateRange();
    // The lowest size is 48, so a list 40 wide has no room for even one value and both ends become
    // 0.
    EXPECT_EQ(0, model.GetMin());
    EXPECT_EQ(0, model.GetMax());
}

} // namespace
