// The chooser's items in a kit list: file rows with the chosen picture and their texts, and
// candidate tiles with their pictures and captions, sized by the rules; the window is kept as
// a PNG (HALVORA_KEEP_SHOT) to look at.

#include "tools/coverart/CoverArtItems.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/window/Compositor.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Image.h"
#include "tools/coverart/CoverArtResults.h"
#include "ui/framework/lists/ListsTestSupport.h"
#include "ui/framework/lists/TreeListCtrl.h"

namespace {

// The two colors differ clearly, so a sampled pixel tells the row's picture from the tile's.
constexpr COLORREF kRowPicture = RGB(220, 30, 30);
constexpr COLORREF kTilePicture = RGB(30, 60, 220);

// A width of 0 leaves the image object without pixels, which stands for a library entry that has
// no picture.
std::unique_ptr<CCoverArtCandidate> MakeCandidate(int nWidth, int nHeight, COLORREF crColor, bool bLibrary)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (nWidth > 0)
        EXPECT_TRUE(spImage->CreateBlank(nWidth, nHeight, crColor, 255));
    // The image is owned by the local pointer, so the address passed here is valid only during the
    // constructor call. The size of 48 * 1024 bytes is what the row text later shows as "48.0 KB".
    return std::make_unique<CCoverArtCandidate>(CWString(), CWString(), spImage.get(), bLibrary, 0, 48 * 1024);
}

class CoverArtItemsTest : public lists_test::CListsTestFixture<VXTreeListCtrl> {
protected:
    void SetUp() override
    {
        lists_test::CListsTestFixture<VXTreeListCtrl>::SetUp();
        // Image objects come from a separate module; where it cannot be loaded the test is skipped
        // before a library is made.
        if (!CreateVXImage())
            GTEST_SKIP() << "the tools module (image objects) is not available";
        std::filesystem::create_directories(HomePath() / "Library");
        m_spCore = std::make_unique<CHVDBCore>();
        ASSERT_EQ(
            eLibraryLoaded,
            m_spCore->LoadLibrary(u"Test", CWString::FromUtf8((HomePath() / "Library").string()) + u"/", false, -1));
    }
    void TearDown() override
    {
        // The list goes before the library, since its file items refer to records by key, and the
        // base fixture is taken down last.
        m_spList.reset();
        m_spCore.reset();
        lists_test::CListsTestFixture<VXTreeListCtrl>::TearDown();
    }
    // Returns the key rather than the record, because a file item is built from a key; this also
    // lets the test pass a key that has no record.
    int AddSong(const char16_t* pszArtist, const char16_t* pszAlbum)
    {
        CMediaFile* pFile = m_spCore->GetDatabase()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(kFieldMediaType, u"Audio", false);
        pFile->SetString(kFieldArtist, pszArtist, false);
        pFile->SetString(kFieldAlbum, pszAlbum, false);
        return pFile->GetKey();
    }
    uint32_t Pixel(int x, int y)
    {
        const std::shared_ptr<CGdiSurface> spSurface = CCompositor::Get().SurfaceFor(m_spParent->GetHwnd());
        // The surface is locked while the pixel is read. The lock is declared after the shared
        // pointer, so it is released before the surface reference is dropped.
        std::scoped_lock lock(spSurface->Mutex());
        // The mask removes the alpha byte, leaving 0xRRGGBB to compare with Argb.
        return spSurface->GetPixel(x, y) & 0xFFFFFF;
    }
    // A COLORREF keeps red in the lowest byte, while the surface keeps it above green and blue.
    // RGB(220, 30, 30) is 0x1E1EDC as a COLORREF and becomes 0xDC1E1E here.
    static uint32_t Argb(COLORREF cr) { return (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr); }

    std::unique_ptr<CHVDBCore> m_spCore;
};

TEST_F(CoverArtItemsTest, RowsAndTilesShowTheirPicturesAndTexts)
{
    CreateList(0, 400, 440);
    auto spRowChoice = MakeCandidate(200, 150, kRowPicture, false);
    auto spTilePicture = MakeCandidate(300, 200, kTilePicture, false);
    auto spLibraryEmpty = MakeCandidate(0, 0, 0, true);
    auto spSmall = MakeCandidate(40, 40, RGB(20, 160, 60), false);

    auto* pFound = new CCoverArtFileItem(m_spList.get(), AddSong(u"Tessel", u"Harbour Lights"));
    pFound->m_bLookedUp = 1;
    pFound->m_pCandidate = spRowChoice.get();
    // The lookup flag is left as constructed, so this row must show that its lookup is still in
    // progress.
    auto* pWaiting = new CCoverArtFileItem(m_spList.get(), AddSong(u"Zenna", u"Zither"));
    auto* pNothing = new CCoverArtFileItem(m_spList.get(), AddSong(u"Orla", u"Quiet"));
    pNothing->m_bLookedUp = 1;
    // No record has this key, so the row must cope with a missing file and show "Invalid File".
    auto* pGone = new CCoverArtFileItem(m_spList.get(), 987654);
    pGone->m_bLookedUp = 1;
    auto* pTile = new CCoverArtImageItem(m_spList.get(), spTilePicture.get());
    auto* pEmptyTile = new CCoverArtImageItem(m_spList.get(), spLibraryEmpty.get());
    auto* pSmallTile = new CCoverArtImageItem(m_spList.get(), spSmall.get());
    {
        // The inserts and the column change share one update scope, which ends at the closing
        // brace, before Settle and the measurements.
        VXItemViewUpdate update(*m_spList);
        for (VXViewItem* pItem :
             std::initializer_list<VXViewItem*>{pFound, pWaiting, pNothing, pGone, pTile, pEmptyTile, pSmallTile})
            m_spList->InsertItem(nullptr, pItem);
        m_spList->SetColumns(3);
    }
    Settle();

    EXPECT_EQ(u"<b>Tessel - Harbour Lights</b>\r\n200 x 150 (48.0 KB)", pFound->GetMarkup());
    EXPECT_EQ(u"<b>Zenna - Zither</b>\r\nLookup in progress...", pWaiting->GetMarkup());
    EXPECT_EQ(u"<b>Orla - Quiet</b>\r\nNo results found", pNothing->GetMarkup());
    EXPECT_EQ(u"<b>Invalid File</b>\r\nNo results found", pGone->GetMarkup());
    EXPECT_GE(pFound->GetHeight(), kCoverArtRowMinimumHeight);

    const int nTileWidth = m_spList->GetItemsArea().Width() / 3;
    // A tile with a picture is as high as its column is wide, while one without takes a third of
    // that. In an area 390 wide the column is 130 and the empty tile 43, above the minimum of 32.
    EXPECT_EQ(nTileWidth, pTile->GetHeight());
    EXPECT_EQ(std::max(nTileWidth / 3, kCoverArtTileMinimumSize), pEmptyTile->GetHeight()) << "no picture: a third";
    // Forty columns in a list this narrow leave about ten pixels each, so the minimum size has to
    // take over.
    m_spList->SetColumns(40);
    EXPECT_EQ(kCoverArtTileMinimumSize, pTile->GetHeight()) << "never below 32";
    // Three columns are restored and drawn again, because the pixel checks below need tiles of the
    // full size.
    m_spList->SetColumns(3);
    Settle();

    // The row's picture fills the square at its left; the tile's sits above its caption.
    const VXItemRect rcRow = m_spList->GetItemRect(pFound, 1, 1, 0);
    const int nRowMiddle = static_cast<int>((rcRow.top + rcRow.bottom) / 2);
    // The 4 cancels out, so the point lies half a row height from the left edge, the center of a
    // square as high as the row. For a row from 0 to 60 that is 30 across and 30 down.
    EXPECT_EQ(Argb(kRowPicture),
              Pixel(static_cast<int>(rcRow.left) + 4 + (nRowMiddle - static_cast<int>(rcRow.top) - 4), nRowMiddle));
    const VXItemRect rcTile = m_spList->GetItemRect(pTile, 1, 1, 0);
    // A third of the way down is inside the picture and clear of the caption beneath it.
    EXPECT_EQ(Argb(kTilePicture), Pixel(static_cast<int>((rcTile.left + rcTile.right) / 2),
                                        static_cast<int>(rcTile.top + rcTile.Height() / 3)));

    std::unique_ptr<CVXImage> spCopy;
    EXPECT_EQ(1, GetCoverArtTileImage(pTile, spCopy));
    ASSERT_TRUE(spCopy);
    // The copy has the candidate's full width of 300, not the size at which the tile draws it.
    EXPECT_EQ(300, spCopy->GetWidth());
    // A file row and a null item both give 0, so a caller can pass whatever item is selected and
    // go by the result.
    EXPECT_EQ(0, GetCoverArtTileImage(pFound, spCopy));
    EXPECT_EQ(0, GetCoverArtTileImage(nullptr, spCopy));
    // The picture is written only when the variable names a folder, so an ordinary run leaves no
    // file behind.
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"))
        EXPECT_TRUE(CCompositor::Get().SaveWindowPng(m_spParent->GetHwnd(), std::string(pszKeep) + "/items.png"));
}

} // namespace
