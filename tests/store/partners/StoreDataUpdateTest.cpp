// The music store's catalog taken forward one delta step per call: the step's archive is named
// after the installed version, "version.dat" moves on only after a merge, and an archive that
// would write outside its folder, or that holds no library, leaves everything as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "store/config/StoreConfiguration.h"
#include "store/music/StoreDataUpdate.h"
#include "store/music/ZezudIriStore.h"
#include "store/partners/StoreDataDeltaFixtures.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Each test points the store at a loopback fake for its configuration and relay, and at a second
// loopback server for the delta archives. UpdateStoreData returns 1 for a merged step, for nothing
// to do and for a refused archive alike, so the tests judge by version.dat, the catalog and the
// requests the server saw.
class StoreDataUpdateTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_music.ConfigurationUrl())));
        ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_music.RelayUrl())));
        // Not the first run after an install, which takes the shipped store data afresh.
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(preferences.WriteInt(u"Install - Number Runs After Last Install", 1));
    }
    // The folder name repeats the store name given to the VXZezudIriStore constructor; if the two
    // differed, the tests would look in a folder the store does not use.
    fs::path CatalogFolder() const { return HomePath() / "data" / "Stores" / "Calvent Halvora" / "Library"; }
    // The store's data as an earlier start left it: without its web pages the store would
    // take the shipped data afresh.
    void MakeInstalledStoreData() const
    {
        fs::create_directories(CatalogFolder());
        fs::create_directories(CatalogFolder().parent_path() / "Webpages");
    }
    std::string Version() const { return ReadTextFile(CatalogFolder() / "version.dat"); }
    // The base ends in "v" because the step's file name is appended as it is: version 0 gives
    // "/deltas/v0_to_1.zip".
    std::string Base() const { return m_server.Url("/deltas/v"); }
    // Returns null when the catalog has no album with that ID, so a caller checks the result
    // before reading a field from it.
    CMediaFile* Album(VXZezudIriStore& store, const char16_t* pszId)
    {
        return store.GetStoreDatabase(true)->GetMFDB()->FindFileByFieldValue(u"Store Field: Album ID", pszId,
                                                                             0xFFFFFFFF);
    }
    std::vector<std::string> RequestedPaths()
    {
        std::vector<std::string> astrPaths;
        for (const CHttpTestServer::SRequest& request : m_server.GetRequests())
            astrPaths.push_back(request.strPath);
        return astrPaths;
    }

    CFakeZezudIriService m_music;
    CHttpTestServer m_server;
};

TEST_F(StoreDataUpdateTest, EachCallTakesOneStepFromTheInstalledVersionUntilTheLatest)
{
    // Both steps carry album 501 under different names, so the second merge has to change the
    // album that is already there.
    m_server.SetAnswer("/deltas/v0_to_1.zip", StoreDeltaZipBytes(HomePath() / "d1", {{"501", "First Delta Album"}}));
    m_server.SetAnswer("/deltas/v1_to_2.zip", StoreDeltaZipBytes(HomePath() / "d2", {{"501", "Renamed Album"}}));
    VXZezudIriStore store(nullptr, u"Calvent Halvora");
    // No version.dat exists yet, which counts as version 0. The latest version is 3, but one call
    // goes only from 0 to 1.
    EXPECT_EQ(store.UpdateStoreData(3, CWString::FromUtf8(Base())), 1);
    EXPECT_EQ(Version(), "1");
    ASSERT_NE(Album(store, u"501"), nullptr);
    EXPECT_EQ(Album(store, u"501")->GetString(u"Name").ToUtf8(), "First Delta Album");

    EXPECT_EQ(store.UpdateStoreData(3, CWString::FromUtf8(Base())), 1);
    EXPECT_EQ(Version(), "2");
    EXPECT_EQ(Album(store, u"501")->GetString(u"Name").ToUtf8(), "Renamed Album");
    EXPECT_EQ(RequestedPaths(), (std::vector<std::string>{"/deltas/v0_to_1.zip", "/deltas/v1_to_2.zip"}));

    // At the latest version nothing is asked for.
    EXPECT_EQ(store.UpdateStoreData(2, CWString::FromUtf8(Base())), 1);
    EXPECT_EQ(m_server.GetRequestCount(), 2);
}

TEST_F(StoreDataUpdateTest, ARefusedOrUnmergeableArchiveKeepsTheVersionAndTheCatalog)
{
    const std::string strGood = StoreDeltaZipBytes(HomePath() / "good", {{"777", "Not Taken"}});
    struct SCase {
        const char* szName;
        std::string strArchive;
    };
    const SCase aCases[] = {
        {"an entry outside the delta folder", PackageZipBytes({{"../escaped.txt", "x"}, {"mediafiles.zrd", "x"}})},
        {"no library in the archive", PackageZipBytes({{"readme.txt", "no library here"}})},
        {"a damaged library", PackageZipBytes({{"mediafiles.zrd", "not a library at all"}})},
        {"no zip at all", "plain text"},
    };
    MakeInstalledStoreData();
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.szName);
        // Written anew for each case, so each one starts from version 4 and asks for v4_to_5
        // whatever the case before did. The temporary stream closes at the end of the statement,
        // so the store finds the whole file.
        std::ofstream(CatalogFolder() / "version.dat") << "4";
        m_server.SetAnswer("/deltas/v4_to_5.zip", test.strArchive);
        VXZezudIriStore store(nullptr, u"Calvent Halvora");
        EXPECT_EQ(store.UpdateStoreData(9, CWString::FromUtf8(Base())), 1);
        EXPECT_EQ(Version(), "4");
        EXPECT_EQ(Album(store, u"777"), nullptr);
        // This is where "../" leads from a delta folder that lies directly under data/Temp.
        EXPECT_FALSE(fs::exists(HomePath() / "data" / "Temp" / "escaped.txt"));
    }
    // A delta on a plain http server elsewhere is not fetched at all.
    VXZezudIriStore store(nullptr, u"Calvent Halvora");
    const int nBefore = m_server.GetRequestCount();
    EXPECT_EQ(store.UpdateStoreData(9, u"http://deltas.example.invalid/v"), 1);
    EXPECT_EQ(m_server.GetRequestCount(), nBefore);
    EXPECT_EQ(Version(), "4");
}

TEST_F(StoreDataUpdateTest, TheVersionFileIsReadAsPlainDecimalText)
{
    MakeInstalledStoreData();
    // White space around the number is ignored. Empty text, a leading letter, a minus sign and a
    // number above the int range (2147483647) all read as 0, the same as a missing file.
    const struct {
        const char* szText;
        int nVersion;
    } aCases[] = {{"7", 7}, {" 12\r\n", 12}, {"", 0}, {"x3", 0}, {"-2", 0}, {"99999999999", 0}};
    const CWString strFolder = CWString::FromUtf8(CatalogFolder().string() + "/");
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.szText);
        // Opening the file truncates it, so nothing of a longer earlier text remains behind a
        // shorter one.
        std::ofstream(CatalogFolder() / "version.dat") << test.szText;
        EXPECT_EQ(ReadStoreDataVersion(strFolder), test.nVersion);
    }
    fs::remove(CatalogFolder() / "version.dat");
    EXPECT_EQ(ReadStoreDataVersion(strFolder), 0);
    // The name is made of the version and the version plus one, put straight after the base, so
    // the base has to bring its own "/".
    EXPECT_EQ(GetStoreDataDeltaUrl(u"https://data.example/zezudiri/", 0).ToUtf8(),
              "https://data.example/zezudiri/0_to_1.zip");
}

} // namespace
