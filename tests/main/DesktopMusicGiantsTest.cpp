// The Music Giants store on the desktop: the product names "Music Giants", whose services are a
// fake on a loopback server of the test, and the store database holds one album from an earlier
// session. A click on the store in the tree shows its home page with the tracks of that album,
// asked of the catalog; a click on the album shows its page from the album table's record,
// without asking the catalog for the album. Words typed into the search box then are the
// catalog's keyword search, whose tracks fill the store list.

#include <string>

#include "DesktopTest.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreFields.h"
#include "store/giants/MGFakeStore.h"
#include "store/giants/MGStore.h"
#include "support/NavigationTreeRows.h"
#include "system/files/FileCopy.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr uint32_t kGiantsHomeColour = 0x6b2140;
constexpr uint32_t kGiantsAlbumColour = 0x2a8c6e;
constexpr uint32_t kGiantsAlbumPageColour = 0xc9a227;
constexpr char kGiantsStoreServices[] = "Children of Services & Plug-ins: Scheduler, Downloads, Music Giants";
constexpr int kGiantsStoreRow = kServicesRow + 3;
// The search box in the player bar, from the main window's top right corner.
constexpr POINT kGiantsSearchBox{-60, 61};

std::string GiantsAlbumTracks()
{
    std::string strTracks;
    const char* const aszNames[] = {"Morning Tide", "Sjøen i kveld"};
    for (int i = 0; i < 2; ++i)
        strTracks += "<MGAudioTrack><ID>" + std::to_string(101 + i) + "</ID><TrackName>" + aszNames[i] +
                     "</TrackName><AlbumID>70</AlbumID><AlbumName>Harbour Songs</AlbumName><ArtistID>12</ArtistID>"
                     "<ArtistName>Harbour Lights</ArtistName><TrackNumber>" +
                     std::to_string(i + 1) + "</TrackNumber><Price>0.99</Price></MGAudioTrack>";
    return "<GetTracksByAlbumResult>" + strTracks + "</GetTracksByAlbumResult>";
}

double GiantsShareOfColour(const SScreenImage& screen, const RECT& rc, uint32_t nColour)
{
    long nIn = 0;
    long nAll = 0;
    for (int y = rc.top; y < rc.bottom && y < screen.nHeight; ++y) {
        for (int x = rc.left; x < rc.right && x < screen.nWidth; ++x) {
            ++nAll;
            nIn += (screen.At(x, y) & 0xffffff) == nColour ? 1 : 0;
        }
    }
    return nAll ? static_cast<double>(nIn) / static_cast<double>(nAll) : 0.0;
}

// The first row of the rectangle where the colour fills most of the row.
int GiantsFirstRowOfColour(const SScreenImage& screen, const RECT& rc, uint32_t nColour)
{
    for (int y = rc.top; y < rc.bottom && y < screen.nHeight; ++y) {
        int nIn = 0;
        for (int x = rc.left; x < rc.right && x < screen.nWidth; ++x)
            nIn += (screen.At(x, y) & 0xffffff) == nColour ? 1 : 0;
        if (nIn * 2 > rc.right - rc.left)
            return y;
    }
    return -1;
}

class DesktopMusicGiantsTest : public CDesktopTest {
protected:
    // The store's working copy as an earlier session left it: its pages and a store database
    // holding album 70.
    void SeedStoreData()
    {
        const CWString strData = GetSharedDataFolder() + u"Stores/Music Giants/";
        ASSERT_TRUE(CopyFolderTree(GetInstallFolder() + u"Data/Stores/Music Giants/Webpages/", strData + u"Webpages/"));
        HVDB database(u"Music Giants", strData + u"Library/");
        (void)database.Load();
        DeclareCatalogStoreFields(database, false);
        DeclareStoreField(u"Store Field: Amg Album Review", 0, database);
        CMediaFile* pAlbum = database.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        ASSERT_NE(pAlbum, nullptr);
        (void)pAlbum->SetString(kStoreFieldAlbumId, u"70", false);
        (void)pAlbum->SetString(kStoreFieldArtistId, u"12", false);
        (void)pAlbum->SetString(u"Album", u"Harbour Songs", false);
        (void)pAlbum->SetString(u"Artist", u"Harbour Lights", false);
        (void)pAlbum->SetString(kStoreFieldStoreName, u"Music Giants", false);
        ASSERT_TRUE(pAlbum->SetString(u"Store Field: Amg Album Review", u"Songs of the harbour at night.", false));
        ASSERT_TRUE(database.Save(false, true));
    }
    void NameMusicGiants()
    {
        SetProgramEnvironment("HALVORA_PRODUCT_VALUES", "/*/Stores=Music Giants");
        {
            CSettingsKey key;
            ASSERT_TRUE(key.Open(c_szMGSettingsKey, kSettingsCreate));
            const SMGServiceConfig config = m_fake.Config();
            ASSERT_TRUE(key.WriteString(c_szMGServiceRootSetting, config.strServiceRoot));
            ASSERT_TRUE(key.WriteString(c_szMGNamespaceSetting, config.strNamespaceURI));
            ASSERT_TRUE(key.WriteString(c_szMGClientIdSetting, config.strSoftwareClientID));
            // Not the first run after the installation, which would put back the shipped data.
            CSettingsKey preferences;
            ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
            ASSERT_TRUE(preferences.WriteInt(u"Install - Number Runs After Last Install", 1));
        }
        CloseSettingsRegistry();
    }
    size_t CallsOf(const std::string& strOperation)
    {
        size_t nCalls = 0;
        for (const auto& request : m_fake.Server().GetRequests()) {
            const std::string strAction = request.headers.count("soapaction") ? request.headers.at("soapaction") : "";
            nCalls += strAction.substr(strAction.rfind('/') + 1) == strOperation ? 1 : 0;
        }
        return nCalls;
    }

    CMGFakeStore m_fake;
};

TEST_F(DesktopMusicGiantsTest, AClickOnTheStoreShowsTheTracksOfItsAlbumsAndTheAlbumPageComesFromTheAlbumTable)
{
    m_fake.Answer("LoginApplication", {"<ResultCode>Success</ResultCode>"});
    m_fake.Answer("GetTracksByAlbum", {"<ResultCode>Success</ResultCode>", GiantsAlbumTracks()});
    m_fake.Answer("GetAlbum", {"<ResultCode>UnknownAlbum</ResultCode>"});
    SeedStoreData();
    NameMusicGiants();
    ASSERT_TRUE(StartOnDesktop());

    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const int x = rcTree.left + 40;
    size_t nMark = ProgramLogMark();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
    Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, kGiantsStoreServices)) << "the tree lists no Music Giants store";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kGiantsStoreRow + kTreeRowHeight / 2);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::Initialize\tStore Music Giants: its pages"))
        << "the click opened no store view";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Home: 5 tracks, loaded"))
        << "the home page did not get the tracks of the stored album";
    EXPECT_EQ(CallsOf("GetTracksByAlbum"), 5U);
    EXPECT_TRUE(WaitForProgramLog("MGAlbumTable::Thread\t1 albums")) << "the album table was not built";

    const RECT rcView = Parts().at("Main Frame - HV View 1");
    int nAlbumTop = -1;
    EXPECT_TRUE(WaitForScreen("giants-home", [&](const SScreenImage& screen) {
        nAlbumTop = GiantsFirstRowOfColour(screen, rcView, kGiantsAlbumColour);
        return GiantsShareOfColour(screen, rcView, kGiantsHomeColour) > 0.3 && nAlbumTop > 0;
    })) << "the rendered home page is not on the screen";
    ASSERT_GT(nAlbumTop, 0);

    nMark = ProgramLogMark();
    Desktop().Click((rcView.left + rcView.right) / 2, nAlbumTop + 10);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::RunStoreCommand\tCommand albumlink"))
        << "the album's link ran nothing";
    // Its tracks may come in before or after the album's facts: the page shows once both have.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Album: Harbour Songs: "))
        << "the album page did not load";
    EXPECT_TRUE(WaitForScreen("giants-album", [&](const SScreenImage& screen) {
        return GiantsFirstRowOfColour(screen, rcView, kGiantsAlbumPageColour) > 0;
    })) << "the album page is not on the screen";
    EXPECT_EQ(CallsOf("GetAlbum"), 0U) << "the album table's album was asked of the catalog";

    // Words typed into the search box are the catalog's keyword search, whose tracks the store
    // list shows.
    std::string strFound;
    for (int i = 0; i < 2; ++i)
        strFound += "<MGAudioTrack><ID>" + std::to_string(301 + i) + "</ID><TrackName>Harbour Night " +
                    std::to_string(i + 1) +
                    "</TrackName><AlbumID>71</AlbumID><ArtistName>Harbour Lights</ArtistName>"
                    "<Price>0.99</Price></MGAudioTrack>";
    m_fake.Answer("SearchTracks",
                  {"<ResultCode>Success</ResultCode>", "<SearchTracksResult>" + strFound + "</SearchTracksResult>"});
    nMark = ProgramLogMark();
    Desktop().Click(MainWindow().right + kGiantsSearchBox.x, MainWindow().top + kGiantsSearchBox.y);
    Desktop().TypeText("harbour");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Search: harbour: 2 tracks, loaded"))
        << "the search box did not search the catalog";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRows: 2")) << "the store list did not get the tracks";
    // A search is the store list alone: the album's page goes.
    EXPECT_TRUE(WaitForScreen("giants-search", [&](const SScreenImage& screen) {
        return GiantsFirstRowOfColour(screen, rcView, kGiantsAlbumPageColour) < 0 &&
               GiantsShareOfColour(screen, rcView, kGiantsHomeColour) < 0.02;
    })) << "the album's page still covers the search's list";
    bool bAsked = false;
    for (const auto& request : m_fake.Server().GetRequests())
        bAsked = bAsked || request.strBody.find("<tns:Keyword>harbour</tns:Keyword>") != std::string::npos;
    EXPECT_TRUE(bAsked) << "the catalog was not asked for the typed words";
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
