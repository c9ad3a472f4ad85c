// The 3D wall's model over a real engine and library: tiles by album or by file on the grid,
// the selection's moves, the camera's zoom limits, the detail levels by distance and the card
// of an album with its clickable rows; the same wall as a screen of the full-screen interface.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../framework/KitTestSupport.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWallScreen.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"
#include "ui/wall3d/DXWall.h"
#include "ui/wall3d/DXWallView.h"

namespace {

using SWallField = std::pair<const char16_t*, const char16_t*>;

// A plain window with no behaviour of its own: the engine draws into it, or a view sits in it as a
// child.
class CWallHostWnd final : public VXWnd {};

// Builds the wall from the bottom up: preferences, library, window, engine, then the controller
// hung under the scene's root. Tests add files, give their keys to the wall with SetFiles, call
// Populate to make the tiles, and step time with Frame.
class DXWallTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spLibrary = std::make_unique<HVDB>(u"Wall Test", CWString::FromUtf8((HomePath() / "Library").string() + "/"));
        ASSERT_TRUE(m_spLibrary->Load());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora Wall Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, 320, 200), VXWndRef()));
        // Made on the test's clock, which its frame times then follow.
        m_spCore = std::make_unique<CDXCore>();
        m_spCore->SetScene(kDXBackgroundScene);
        ASSERT_EQ(1, m_spCore->Initialize(m_host.GetHwnd())) << m_spCore->GetLastErrorText().ToUtf8();
        m_controller.Set(new CDXWallController(m_spCore.get()));
        m_spCore->GetRoot()->AddChild(m_controller.Get());
    }
    void TearDown() override
    {
        // The controller's reference goes before the engine it was made with, the engine before
        // the window it draws into, and the library before the preferences are closed. TearDown
        // also runs when an ASSERT in SetUp failed, so the engine may not exist yet.
        m_controller.Reset();
        if (m_spCore)
            m_spCore->Terminate();
        m_spCore.reset();
        m_host.Destroy();
        m_spLibrary.reset();
        ClosePreferencesKey();
        kit_test::CKitTest::TearDown();
    }

    // The cast is unchecked; it holds because SetUp puts a CDXWallController into this reference
    // and nothing else is stored there.
    CDXWallController& Wall() { return *static_cast<CDXWallController*>(m_controller.Get()); }

    int AddFile(std::initializer_list<SWallField> values)
    {
        // The lock covers the creation, the field values and the reading of the key, since it is
        // released only on return. A field name the library doesn't know fails the test but
        // doesn't stop it, as ASSERT can't be used in a function that returns a value.
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        for (const SWallField& value : values) {
            CLibraryField* pField = m_spLibrary->GetFieldArray()->FindField(value.first);
            EXPECT_NE(nullptr, pField) << CWString(value.first).ToUtf8();
            if (pField)
                pFile->SetFieldValue(pField, value.second, false);
        }
        return pFile->GetKey();
    }
    // One frame of the scene after that much time.
    void Frame(uint32_t nMs = 33)
    {
        // The clock moves before the frame is drawn, so the frame already sees the new time.
        Clock().Advance(nMs);
        EXPECT_EQ(1, m_spCore->Render());
    }
    // The tiles' grid places as "column:row" in wall order.
    std::string Places()
    {
        std::string str;
        for (CDXCarouselMesh* pTile : Wall().GetPanel()->GetTiles()) {
            // Turns a position back into grid numbers. Columns grow with x, while rows grow as y
            // falls from 4.2, so a tile one step below 4.2 gives 1 for its row. Adding 0.5 before
            // the cut to int rounds to the nearest number: 0.999 becomes 1.499 and then 1. This
            // works for places that aren't negative.
            const D3DXVECTOR3& at = pTile->GetMotion().m_position;
            const int nColumn = int(at.x / kDXWallTileStep + 0.5F);
            const int nRow = int((4.2F - at.y) / kDXWallTileStep + 0.5F);
            str += (str.empty() ? "" : " ") + std::to_string(nColumn) + ":" + std::to_string(nRow);
        }
        return str;
    }

    std::unique_ptr<HVDB> m_spLibrary;
    CWallHostWnd m_host;
    std::unique_ptr<CDXCore> m_spCore;
    CDXObjectRef m_controller;
};

TEST_F(DXWallTest, AlbumsOrFilesMakeTheTilesOnTheGrid)
{
    // Both cases have seven files with the same two album names; only the media types differ. All
    // audio gives a tile for each album, a mixture gives a tile for each file. Places fill a
    // column of three rows before the next begins, so the seventh file, index 6, lands at column
    // 2, row 0.
    struct SCase {
        const char* pszName;
        std::vector<const char16_t*> apszTypes;
        bool bAlbums;
        const char* pszPlaces;
    };
    const std::vector<SCase> aCases = {
        {"7 songs of 2 albums",
         {u"Audio", u"Audio", u"Audio", u"Audio", u"Audio", u"Audio", u"Audio"},
         true,
         "0:0 0:1"},
        {"7 of mixed types",
         {u"Audio", u"Image", u"Audio", u"Video", u"Audio", u"Audio", u"Audio"},
         false,
         "0:0 0:1 0:2 1:0 1:1 1:2 2:0"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        CMediaInfoArray files(m_spLibrary.get());
        for (size_t i = 0; i < c.apszTypes.size(); ++i)
            files.Append(AddFile({{u"Media Type", c.apszTypes[i]},
                                  {u"Artist", u"Wall Artist"},
                                  {u"Album", i < 4 ? u"First" : u"Second"},
                                  {u"Name", u"Song"},
                                  {u"Filename", u"/nowhere/song.mp3"}}));
        // SetFiles comes first, as Populate makes the tiles from the list it was given. The second
        // case fills the same wall again, so the first case's tiles are still leaving when the
        // loop ends.
        Wall().SetFiles(files);
        Wall().Populate();
        Frame();
        EXPECT_EQ(c.bAlbums, Wall().GetPanel()->IsAlbumMode());
        // Both cases have seven files, so the album flag alone decides between 2 and 7.
        EXPECT_EQ(int(c.apszTypes.size() == 7 && c.bAlbums ? 2 : 7), Wall().GetPanel()->GetTileCount());
        EXPECT_EQ(c.pszPlaces, Places());
        ASSERT_NE(nullptr, Wall().GetSelectedTile()) << "the second tile starts selected";
        EXPECT_EQ(1, Wall().GetSelectedTile()->GetTileIndex());
    }
    // The old tiles glide away and are gone after five seconds.
    EXPECT_GT(Wall().GetPanel()->GetChildCount(), 7);
    // Eleven frames of 500 ms make 5.5 seconds, just past the old tiles' five. Until then they
    // count as children of the panel, though no longer as tiles.
    for (int i = 0; i < 11; ++i)
        Frame(500);
    EXPECT_EQ(7, Wall().GetPanel()->GetChildCount());
}

TEST_F(DXWallTest, TheSelectionStopsAtTheWallsEndsAndTheZoomAtItsLimits)
{
    // Audio and images alternate, so the wall shows files and not albums, and five files give five
    // tiles.
    CMediaInfoArray files(m_spLibrary.get());
    for (int i = 0; i < 5; ++i)
        files.Append(AddFile({{u"Media Type", i % 2 ? u"Image" : u"Audio"}, {u"Name", u"File"}}));
    Wall().SetFiles(files);
    Wall().Populate();
    Frame();
    // Five tiles: columns 0 (rows 0-2) and 1 (rows 0-1); the second is selected.
    struct SMove {
        int dx, dy, nResult, nSelected;
    };
    // The moves build on each other, starting from tile 1. A step sideways changes the index by
    // three, the rows in a column: 0 to 3, and later 4 back to 1. A step up or down changes it by
    // one. A move off the wall returns 0 and leaves the selection where it was, as with the second
    // step right from tile 3, where there is no third column.
    for (const SMove& move : {SMove{0, -1, 1, 0}, SMove{0, -1, 0, 0}, SMove{1, 0, 1, 3}, SMove{1, 0, 0, 3},
                              SMove{0, 1, 1, 4}, SMove{0, 1, 0, 4}, SMove{-1, 0, 1, 1}}) {
        SCOPED_TRACE(std::to_string(move.dx) + "," + std::to_string(move.dy));
        EXPECT_EQ(move.nResult, Wall().MoveSelection(move.dx, move.dy));
        EXPECT_EQ(move.nSelected, Wall().GetSelectedTile()->GetTileIndex());
    }
    // The result tells whether the wall used the key. No card is open here, and Escape is left to
    // others; Right moves from tile 1 to tile 4.
    EXPECT_EQ(0, Wall().OnKey(VK_ESCAPE));
    EXPECT_EQ(1, Wall().OnKey(VK_RIGHT));

    CDXWallCamera& camera = *Wall().GetCameraRig();
    struct SZoom {
        float fFrom;
        int nDelta;
        float fTo;
    };
    // The camera stands at negative z, and a notch changes its distance by 15 percent. Up from -6
    // gives -6 * 0.85 = -5.1, and down from -10 gives -10 * 1.15 = -11.5. The other two rows meet
    // the limits: -5.1 * 0.85 = -4.335 stops at -5, and -30 * 1.15 = -34.5 stops at -32. Each row
    // sets its own start, so the order doesn't matter.
    for (const SZoom& zoom : {SZoom{-6.0F, 120, -5.1F}, SZoom{-5.1F, 120, -5.0F}, SZoom{-30.0F, -120, -32.0F},
                              SZoom{-10.0F, -120, -11.5F}}) {
        camera.Target().z = zoom.fFrom;
        camera.Zoom(zoom.nDelta);
        EXPECT_NEAR(zoom.fTo, camera.Target().z, 0.0001F) << zoom.fFrom << " by " << zoom.nDelta;
        EXPECT_FLOAT_EQ(kDXWallMiddleRowY, camera.Target().y);
    }
}

TEST_F(DXWallTest, TilesTakeTheirDetailByDistanceAndAClickedAlbumShowsItsCard)
{
    // The level is not a scale of nearness: 0 hides the tile, 2 is for the near range and 1 for 10
    // units and beyond. Exactly 1.0 still hides, and exactly 10.0 is already far. Level 3 comes
    // from none of these distances but from an open card, as checked further down.
    for (const auto& [fDistance, nLevel] : std::vector<std::pair<float, int>>{
             {-1.0F, 0}, {0.5F, 0}, {1.0F, 0}, {1.5F, 2}, {9.9F, 2}, {10.0F, 1}, {40.0F, 1}})
        EXPECT_EQ(nLevel, DXWallDetailLevel(fDistance)) << fDistance;
    for (const auto& [nLevel, nSize] : std::vector<std::pair<int, int>>{{0, 0}, {1, 64}, {2, 400}, {3, 2048}})
        EXPECT_EQ(nSize, DXWallTextureSize(nLevel)) << nLevel;

    // Three songs of one album make a single tile, so tile 0 stands for all of them. The names
    // hold markup characters, which must not change the number of rows on the card.
    CMediaInfoArray files(m_spLibrary.get());
    for (const char16_t* pszName : {u"One & <Two>", u"Three", u"Four"})
        files.Append(AddFile({{u"Media Type", u"Audio"},
                              {u"Artist", u"Wall Artist"},
                              {u"Album", u"A & B"},
                              {u"Name", pszName},
                              {u"Filename", u"/nowhere/song.mp3"}}));
    Wall().SetFiles(files);
    Wall().Populate();
    Frame();
    // The camera starts far: the tile is seen at 24 units, with the smallest texture.
    CDXCarouselMesh* pTile = Wall().GetPanel()->GetTile(0);
    ASSERT_NE(nullptr, pTile);
    EXPECT_EQ(1, pTile->GetDetailLevel());
    EXPECT_TRUE(pTile->IsVisible());

    // The click marks the tile as the open one at once, while its texture level follows in the
    // next frame and the card itself later still.
    Wall().Click(pTile);
    EXPECT_EQ(pTile, Wall().GetOpenCardTile());
    Frame();
    EXPECT_EQ(3, pTile->GetDetailLevel()) << "an open card gets the finest texture";
    EXPECT_FALSE(pTile->IsCardShown()) << "the card turns over only after a second";
    // A window that draws only on change draws on while the card's time is to come.
    EXPECT_TRUE(Wall().IsChangingByItself());
    // With the 33 ms frame above, this makes 1533 ms since the click, past the second that the
    // card waits.
    for (int i = 0; i < 3; ++i)
        Frame(500);
    ASSERT_TRUE(pTile->IsCardShown());
    EXPECT_FALSE(Wall().IsChangingByItself()) << "no timer is left";
    // "Play All", "Cancel" and the three tracks, from the top down, below the title.
    const std::vector<RECT>& aRows = pTile->GetCardRows();
    // An ASSERT, because the lines below index the rows.
    ASSERT_EQ(5U, aRows.size());
    EXPECT_GT(aRows[0].top, 12);
    // The rows touch without a gap, so no height between the first and the last row falls outside
    // a row.
    for (size_t i = 1; i < aRows.size(); ++i)
        EXPECT_EQ(aRows[i - 1].bottom, aRows[i].top);
    EXPECT_EQ(0, pTile->GetHoveredRow());
    pTile->MoveHoveredRow(-1);
    EXPECT_EQ(0, pTile->GetHoveredRow());
    // Twenty steps are far more than the five rows; the hovered row must stop at the constant and
    // not run on.
    for (int i = 0; i < 20; ++i)
        pTile->MoveHoveredRow(1);
    EXPECT_EQ(kDXWallLastCardRow, pTile->GetHoveredRow());

    // Sliding closes the card and brings the camera back to the near distance.
    Wall().CloseCard();
    // No frame is drawn after CloseCard, so these checks show that the card, its rows and the
    // camera's target change at once.
    EXPECT_EQ(nullptr, Wall().GetOpenCardTile());
    EXPECT_FALSE(pTile->IsCardShown());
    EXPECT_TRUE(pTile->GetCardRows().empty());
    EXPECT_FLOAT_EQ(kDXWallNearZ, Wall().GetCameraRig()->Target().z);
}

// Needs no engine or window: MakeTilePixels fills the build's own memory from its level, caption
// and picture.
TEST(DXWallBuildTest, ABuildFitsThePictureToItsLevelOrDrawsThePlaceholder)
{
    struct SCase {
        int nLevel;
        int nPictureWidth, nPictureHeight;
        int nWidth, nHeight;
    };
    // The longer side is fitted to the level's size and the shape is kept: 100 by 50 shrinks to 64
    // by 32 at level 1 and grows to 400 by 200 at level 2. Without a picture the size is 512 by
    // 512, although level 1 would ask for 64.
    for (const SCase& c : {SCase{1, 100, 50, 64, 32}, SCase{2, 100, 50, 400, 200}, SCase{1, 0, 0, 512, 512}}) {
        SDXTileBuild build;
        build.nLevel = c.nLevel;
        build.strCaption = u"Album";
        if (c.nPictureWidth > 0) {
            build.spPicture = CreateVXImage();
            ASSERT_TRUE(build.spPicture &&
                        build.spPicture->CreateBlank(c.nPictureWidth, c.nPictureHeight, RGB(200, 30, 30), 255));
        }
        MakeTilePixels(build);
        EXPECT_EQ(c.nWidth, build.nWidth);
        EXPECT_EQ(c.nHeight, build.nHeight);
        // The pixel index below relies on this size, so a mismatch has to end the test here.
        ASSERT_EQ(size_t(c.nWidth) * size_t(c.nHeight), build.anPixels.size());
        // The pixels lie row by row. For 64 by 32 the centre is 16 * 64 + 32 = 1056.
        const uint32_t nCentre = build.anPixels[size_t(c.nHeight / 2) * size_t(c.nWidth) + size_t(c.nWidth / 2)];
        // Red 200, green 30 and blue 30 are C8, 1E and 1E in hex, with the opaque alpha FF in the
        // top byte. For the placeholder only the alpha is checked, as its caption may colour the
        // centre.
        if (c.nPictureWidth > 0)
            EXPECT_EQ(0xFFC81E1EU, nCentre) << "the picture's own red";
        else
            EXPECT_EQ(0xFF000000U, nCentre & 0xFF000000U) << "an opaque placeholder";
    }
}

TEST_F(DXWallTest, FourBuildersMakeTheTilesAndTheNextFrameShowsTheirPictures)
{
    CMediaInfoArray files(m_spLibrary.get());
    for (int i = 0; i < 30; ++i)
        files.Append(AddFile({{u"Media Type", u"Image"}, {u"Name", u"Picture"}}));
    Wall().SetFiles(files);
    Wall().Populate();
    Frame();
    CDXWallPanel& panel = *Wall().GetPanel();
    int nShown = 0;
    for (CDXCarouselMesh* pTile : panel.GetTiles())
        nShown += pTile->GetDetailLevel() > 0 ? 1 : 0;
    // With more visible tiles than workers, some builds must wait in the queue, so the test also
    // covers a worker taking a second one.
    EXPECT_GT(nShown, 4) << "more tiles than builders wait for their pictures";
    EXPECT_EQ(kDXWallBuilders, panel.GetBuilds().GetWorkerCount());
    // The workers only make pixels; ApplyFinishedBuilds puts them on the tiles. Without the wait,
    // some tiles might still lack their picture when they are checked.
    panel.GetBuilds().WaitUntilIdle();
    panel.ApplyFinishedBuilds();
    for (CDXCarouselMesh* pTile : panel.GetTiles()) {
        // A hidden tile has level 0 and needs no picture, so it is left out.
        if (pTile->GetDetailLevel() == 0)
            continue;
        const CDXTextureObject* pFront = pTile->GetSubsetTexture(0);
        ASSERT_NE(nullptr, pFront);
        EXPECT_EQ(512, pFront->GetWidth()) << "no thumbnails: the placeholder";
        EXPECT_EQ(pTile->GetSubsetTexture(1), Wall().GetPlainTexture()) << "the other faces are plain";
    }
}

// A long wall lays out and draws the tiles around the view alone; every other tile keeps its
// place, hidden, as the layout of all of them would leave it, wherever the camera goes.
TEST_F(DXWallTest, ALongWallWalksOnlyTheTilesInViewAndLeavesTheOthersAsTheLayoutWould)
{
    // At three rows a column this makes 200 columns, far wider than the view.
    constexpr int kLongWall = 600;
    CMediaInfoArray files(m_spLibrary.get());
    for (int i = 0; i < kLongWall; ++i)
        files.Append(AddFile({{u"Media Type", u"Image"}, {u"Name", u"Picture"}}));
    Wall().SetFiles(files);
    Wall().Populate();
    CDXWallPanel& panel = *Wall().GetPanel();
    // Works out for every tile what a full layout would give from the camera's present state, and
    // compares it with what the panel holds. It can run after any camera move. The ASSERT inside
    // leaves only the lambda, not the test.
    const auto expectAsLaidOut = [&](const char* pszWhere) {
        SCOPED_TRACE(pszWhere);
        const CDXCamera* pCamera = CDXObject::GetCamera(&panel);
        ASSERT_NE(nullptr, pCamera);
        int nShown = 0;
        for (const CDXCarouselMesh* pTile : panel.GetTiles()) {
            const D3DXVECTOR3 place = DXWallGridPosition(pTile->GetTileIndex());
            const D3DXVECTOR3& at = pTile->GetMotion().m_position;
            // Compared exactly, without tolerance: a tile that was skipped must stand on the very
            // place the grid function gives, not near it.
            EXPECT_TRUE(at.x == place.x && at.y == place.y && at.z == place.z) << pTile->GetTileIndex();
            const int nLevel = DXWallDetailLevel(pCamera->DistanceIfVisible(place, 0.15F));
            EXPECT_EQ(nLevel, pTile->GetDetailLevel()) << pTile->GetTileIndex();
            EXPECT_EQ(nLevel != 0, pTile->IsVisible()) << pTile->GetTileIndex();
            nShown += nLevel != 0 ? 1 : 0;
        }
        // Both bounds matter: without the lower one an empty view would pass, and without the
        // upper one a panel that walks all 600 tiles would. The limit for awake tiles is 600 / 4 =
        // 150.
        EXPECT_GT(nShown, 6);
        EXPECT_LT(panel.GetAwakeCount(), kLongWall / 4) << "the frames walk the tiles around the view";
    };
    Frame();
    expectAsLaidOut("at the start");
    EXPECT_FALSE(panel.GetTile(kLongWall - 1)->IsVisible());

    // To the far end: the tiles there show, the first ones go back to rest.
    CDXWallCamera& camera = *Wall().GetCameraRig();
    camera.Target() = {panel.GetLargestX(), kDXWallMiddleRowY, kDXWallNearZ};
    camera.MoveTo();
    // Fifteen seconds of frames let the camera arrive before the tiles are compared with its
    // position.
    for (int i = 0; i < 30; ++i)
        Frame(500);
    expectAsLaidOut("at the end");
    EXPECT_TRUE(panel.GetTile(kLongWall - 1)->IsVisible());
    EXPECT_FALSE(panel.GetTile(0)->IsVisible());

    // A new fill: the old tiles, seen or not, are all gone after their five seconds.
    Wall().Populate();
    // Populate works on the list given earlier, so there are 600 new tiles beside the 600 old
    // ones. The old ones include hidden tiles outside the walked range, which must still be
    // removed once their time is up; twelve frames of 500 ms make six seconds.
    EXPECT_EQ(2 * kLongWall, panel.GetChildCount());
    for (int i = 0; i < 12; ++i)
        Frame(500);
    EXPECT_EQ(kLongWall, panel.GetChildCount());
    expectAsLaidOut("after the new fill");
}

// The pool's four workers, each with its own painter and drawing into the memory of earlier
// builds, make the very pictures a build made on its own does.
TEST_F(DXWallTest, ThePoolsBuildsAreThePicturesOfABuildOnItsOwnInRecycledMemory)
{
    // The captions differ in length, line count and characters, and one is empty, so memory left
    // from one picture would show up in the next if it weren't fully redrawn.
    const std::vector<CWString> astrCaptions = {u"Album",
                                                u"A long album name that wraps over several lines of the tile",
                                                u"\u00DCn\u00EFc\u00F8d\u00E9 & <b>", u"", u"Tide"};
    std::vector<std::vector<uint32_t>> aanAlone;
    for (const CWString& strCaption : astrCaptions) {
        SDXTileBuild build;
        build.nLevel = 2;
        build.strCaption = strCaption;
        MakeTilePixels(build);
        // Level 2 would ask for 400, but without a picture the placeholder's 512 applies.
        ASSERT_EQ(512U * 512U, build.anPixels.size());
        aanAlone.push_back(std::move(build.anPixels));
    }
    // If captions left no trace in the pixels, the comparison below would pass even with the wrong
    // caption.
    EXPECT_NE(aanAlone[0], aanAlone[4]) << "the captions show";
    constexpr int kBuilds = 24;
    std::vector<CDXObjectRef> aTiles(kBuilds);
    // These tiles only identify the builds and are not added to the panel. The references in
    // aTiles keep them alive through all three rounds.
    for (int i = 0; i < kBuilds; ++i)
        aTiles[size_t(i)].Set(new CDXCarouselMesh(m_spCore.get(), Wall().GetPanel(), i));
    CDXWallBuildPool pool;
    for (int nRound = 0; nRound < 3; ++nRound) {
        SCOPED_TRACE(nRound);
        for (int i = 0; i < kBuilds; ++i) {
            SDXTileBuild build;
            build.pTile = static_cast<CDXCarouselMesh*>(aTiles[size_t(i)].Get());
            build.nLevel = 2;
            // Each round a tile's memory comes back with another caption.
            build.strCaption = astrCaptions[size_t(i + nRound) % astrCaptions.size()];
            // The builds may finish in any order, so a result is matched to its caption by its
            // tile's index and not by its place in the list. Tile 4, for example, gets caption 4
            // in round 0, caption 0 in round 1 and caption 1 in round 2.
            pool.Queue(std::move(build));
        }
        pool.WaitUntilIdle();
        std::vector<SDXTileBuild> aFinished = pool.TakeFinished();
        EXPECT_EQ(size_t(kBuilds), aFinished.size());
        for (SDXTileBuild& build : aFinished) {
            const int i = build.pTile->GetTileIndex();
            EXPECT_EQ(512, build.nWidth);
            EXPECT_TRUE(build.anPixels == aanAlone[size_t(i + nRound) % astrCaptions.size()]) << "tile " << i;
            // A finished build comes with a reference to its tile, which the taker gives up;
            // aTiles still holds its own.
            build.pTile->Release();
            // Only after the comparison, because the move gives the pixels away. Later rounds then
            // draw into this memory.
            pool.Recycle(std::move(build.anPixels));
        }
    }
}

// A fixture apart from DXWallTest, as the view makes its own engine and controller and needs no
// library here.
class DXWallViewTest : public kit_test::CKitTest {};

TEST_F(DXWallViewTest, ContentUpdatesAndNewSearchesRefillTheWallAndOtherCommandsPass)
{
    CWallHostWnd host;
    ASSERT_TRUE(CreateTop(&host, VXRect(0, 0, 320, 200)));
    auto spView = VXWndPtr<CDXWallView>(new CDXWallView(nullptr));
    ASSERT_TRUE(spView->Create(VXWndRef::FromWnd(&host), u"3DWnd", VXRect(0, 0, 320, 200)));
    // The engine is asked for only once the view has its window, and the controller is fetched
    // after that.
    ASSERT_EQ(1, spView->EnsureEngine()) << spView->GetEngine().GetLastErrorText().ToUtf8();
    CDXWallController* pWall = spView->GetController();
    ASSERT_NE(nullptr, pWall);
    EXPECT_EQ(0, pWall->GetPanel()->GetTileCount()) << "a view without a place shows an empty wall";

    struct SCommand {
        int nCode;
        LPARAM nParam;
        LRESULT nResult;
        bool bRefilled;
    };
    // An update of the view refills the wall only when its parameter says so: 0 passes with result
    // 0, 0x10 refills. The options command is handled, with result 1, but keeps the tiles. An
    // unknown code passes with 0.
    for (const SCommand& c : {SCommand{HVC_UPDATE_VIEW, 0, 0, false}, SCommand{HVC_UPDATE_VIEW, 0x10, 1, true},
                              SCommand{kDXWallSearchChanged, 0, 1, true}, SCommand{-kDXWallViewOptions, 0, 1, false},
                              SCommand{12345, 0, 0, false}}) {
        SCOPED_TRACE(c.nCode);
        // A refill starts the camera far again.
        pWall->GetCameraRig()->Target().z = kDXWallNearZ;
        // SendMessageW returns after the view has handled the command, so the camera can be read
        // at once. Its distance shows whether a refill took place; it is set near before each
        // command, so an earlier refill can't be mistaken for this one.
        EXPECT_EQ(c.nResult, SendMessageW(spView->GetHwnd(), WM_HVCOMMAND, WPARAM(c.nCode), c.nParam));
        EXPECT_FLOAT_EQ(c.bRefilled ? kDXWallFarZ : kDXWallNearZ, pWall->GetCameraRig()->Target().z);
    }
    // The view and its engine go while the host window, their parent, still exists.
    spView.reset();
    host.Destroy();
}

} // namespace

TEST_F(DXWallTest, TheFullScreenWallTakesTheArrowsEnterAndADragAndShowsOnShowroomLevels)
{
    const CWString strLibrary = GetProductText(kDivantaLibraryText);
    // A showroom needs both the library as the first part of the path and the showroom name as the
    // last. The first row has the name in lower case and still counts; the third has the name but
    // lies under the playlists.
    const struct {
        int nKind;
        std::vector<CWString> astrPath;
        bool bShowroom;
    } kLevels[] = {
        {eDivantaItemView, {strLibrary, u"showroom"}, true},
        {eDivantaItemView, {strLibrary, u"Audio"}, false},
        {eDivantaItemView, {GetProductText(kDivantaPlaylistsText), u"Showroom"}, false},
    };
    for (const auto& level : kLevels) {
        CWStringArray path;
        for (const CWString& str : level.astrPath)
            path.Add(str);
        CDivantaMenuItem item(path);
        (void)item.SetPath(level.nKind, path);
        EXPECT_EQ(level.bShowroom, CDivantaWallScreen::IsShowroom(item)) << level.astrPath.back().ToUtf8();
    }

    GetDivantaStateHolder().GetCurrent(true);
    auto spTheme = std::make_unique<CDivantaTheme>(nullptr);
    GetDivantaState().BindWindow(spTheme.get());
    // Declared outside the block so that the controller outlives the screen and its parent can be
    // checked afterwards.
    CDXObjectRef kept;
    {
        // The screen works in the fixture's engine but brings a controller of its own, so the
        // tests below use this one and not Wall().
        CDivantaWallScreen screen(spTheme.get(), m_spCore.get());
        ASSERT_NE(nullptr, screen.GetController());
        kept.Set(screen.GetController());
        EXPECT_EQ(m_spCore->GetRoot(), screen.GetController()->GetParent()) << "the wall is in the engine's scene";
        (void)screen.SetRect(VXRect(0, 0, 320, 200));
        CMediaInfoArray files(m_spLibrary.get());
        for (const char16_t* pszAlbum : {u"North", u"South"})
            files.Append(AddFile({{u"Media Type", u"Audio"},
                                  {u"Album", pszAlbum},
                                  {u"Name", u"Song"},
                                  {u"Filename", u"/nowhere/song.mp3"}}));
        CDXWallController& wall = *screen.GetController();
        wall.SetFiles(files);
        wall.Populate();
        Frame();
        // Two albums stand one above the other in column 0, and the second starts selected. The
        // actions below build on this state and on each other.
        ASSERT_EQ(wall.GetPanel()->GetTile(1), wall.GetSelectedTile());
        EXPECT_EQ(1, screen.HandleAction(3, 0)) << "Up moves to the first tile, above the second";
        EXPECT_EQ(wall.GetPanel()->GetTile(0), wall.GetSelectedTile());
        EXPECT_EQ(0, screen.HandleAction(1, 0)) << "Left of the first column leaves the wall (for no other screen)";
        EXPECT_EQ(1, screen.HandleAction(5, 0));
        EXPECT_EQ(wall.GetPanel()->GetTile(0), wall.GetOpenCardTile()) << "Enter opens the selected tile's card";
        // The parameter packs two numbers of 16 bits. From 25 to 26 the high one stays at 100 and
        // the low one goes from 100 to 140, a drag of 40. The card opened by Enter must still be
        // open here for the last check to mean anything.
        EXPECT_EQ(1, screen.HandleAction(25, 100 * 65536 + 100));
        EXPECT_EQ(1, screen.HandleAction(26, 100 * 65536 + 140));
        EXPECT_EQ(nullptr, wall.GetOpenCardTile()) << "a drag closes the card and slides the wall";
    }
    EXPECT_EQ(nullptr, kept->GetParent()) << "the screen takes its wall out of the scene";
    // The last reference goes before TearDown shuts down the engine the controller was made with.
    kept.Reset();
    spTheme.reset();
    GetDivantaState().BindWindow(nullptr);
    GetDivantaStateHolder().GetCurrent(true);
}
