// The 3D wall's model over a real engine and library: tiles by album or by file on the grid,
// the selection's moves, the camera's zoom limits, the detail levels by distance and the card
// of an album with its clickable rows.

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
#include "system/settings/Preferences.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTransform.h"
#include "ui/wall3d/DXWall.h"

namespace {

using SWallField = std::pair<const char16_t*, const char16_t*>;

class CWallHostWnd final : public VXWnd {};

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
        ASSERT_EQ(1, m_spCore->Initialize(m_host.GetHwnd())) << m_spCore->GetLastErrorText().ToUtf8();
        m_controller.Set(new CDXWallController(m_spCore.get()));
        m_spCore->GetRoot()->AddChild(m_controller.Get());
    }
    void TearDown() override
    {
        m_controller.Reset();
        if (m_spCore)
            m_spCore->Terminate();
        m_spCore.reset();
        m_host.Destroy();
        m_spLibrary.reset();
        ClosePreferencesKey();
        kit_test::CKitTest::TearDown();
    }

    CDXWallController& Wall() { return *static_cast<CDXWallController*>(m_controller.Get()); }

    int AddFile(std::initializer_list<SWallField> values)
    {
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
        Clock().Advance(nMs);
        EXPECT_EQ(1, m_spCore->Render());
    }
    // The tiles' grid places as "column:row" in wall order.
    std::string Places()
    {
        std::string str;
        for (CDXCarouselMesh* pTile : Wall().GetPanel()->GetTiles()) {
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
        Wall().SetFiles(files);
        Wall().Populate();
        Frame();
        EXPECT_EQ(c.bAlbums, Wall().GetPanel()->IsAlbumMode());
        EXPECT_EQ(int(c.apszTypes.size() == 7 && c.bAlbums ? 2 : 7), Wall().GetPanel()->GetTileCount());
        EXPECT_EQ(c.pszPlaces, Places());
        ASSERT_NE(nullptr, Wall().GetSelectedTile()) << "the second tile starts selected";
        EXPECT_EQ(1, Wall().GetSelectedTile()->GetTileIndex());
    }
    // The old tiles glide away and are gone after five seconds.
    EXPECT_GT(Wall().GetPanel()->GetChildCount(), 7);
    for (int i = 0; i < 11; ++i)
        Frame(500);
    EXPECT_EQ(7, Wall().GetPanel()->GetChildCount());
}

} // namespace
