// The built program as the maker's packager and a user meet the music store's data:
// "halvora /CacheStoreData zippath=... storename=..." asks the service (a loopback fake) for
// the editorial and query answers, zips the store's response cache and ends; the next start's
// update check lists the store data's component, and the program takes the catalog one delta
// step forward.

#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "store/config/StoreConfiguration.h"
#include "store/partners/StoreDataDeltaFixtures.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr char kStoreDataProcessStores[] = "/*/Stores=Calvent Halvora";

std::vector<std::string> ZipEntryNames(const fs::path& path)
{
    std::vector<std::string> astrNames;
    int nError = 0;
    zip_t* pZip = zip_open(path.c_str(), ZIP_RDONLY, &nError);
    if (!pZip)
        return astrNames;
    for (zip_int64_t i = 0; i < zip_get_num_entries(pZip, 0); ++i)
        astrNames.emplace_back(zip_get_name(pZip, i, 0));
    zip_close(pZip);
    return astrNames;
}

class StoreDataProcessTest : public CHalvoraTest {
protected:
    fs::path StoreFolder() const { return HomePath() / "data" / "Stores" / "Calvent Halvora"; }

    void WriteServiceSettings(const std::string& strUpdateUrl)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_service.ConfigurationUrl())));
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Update Check - Address", CWString::FromUtf8(strUpdateUrl)));
        // The start-up check, due at once.
        ASSERT_TRUE(key.WriteString(u"Startup - Check For New Version", u"(1:1)(1:0)"));
        CloseSettingsRegistry();
    }

    CFakeZezudIriService m_service;
    CHttpTestServer m_data;
};

TEST_F(StoreDataProcessTest, TheCommandLineZipsTheFetchedCacheAndTheNextStartTakesOneDeltaStep)
{
    m_service.SetAnswer("SearchPopularAlbums",
                        "<SearchPopularAlbumsResponse><out><totalResults>1</totalResults><albums><item><mnetId>"
                        "900</mnetId><title>Popular Album</title></item></albums></out></SearchPopularAlbumsResponse>");
    m_service.SetAnswer("SearchPopularTracks",
                        "<SearchPopularTracksResponse><out><totalResults>1</totalResults><tracks><item><mnetId>"
                        "901</mnetId><title>Popular Track</title></item></tracks></out></SearchPopularTracksResponse>");
    m_data.SetAnswer("/update", "<ZNUpdateInfo version=\"1\"><Data><Entry Name=\"Zezudiri Library\" Version=\"3\" "
                                "SpecialHandling=\"1\"><URL>" +
                                    m_data.Url("/zezudiri/") + "</URL></Entry></Data></ZNUpdateInfo>");
    m_data.SetAnswer("/zezudiri/0_to_1.zip", StoreDeltaZipBytes(HomePath() / "delta", {{"4711", "Delta Album"}}));
    WriteServiceSettings(m_data.Url("/update"));
    // A stale list of an earlier package goes: every answer is fetched anew.
    fs::create_directories(StoreFolder() / "Soap Cache");
    std::ofstream(StoreFolder() / "Soap Cache" / "Soap Cache (0x0000000000000001).xml") << "stale";

    const fs::path zip = HomePath() / "package" / "store data.zip";
    fs::create_directories(zip.parent_path());
    // A store the product does not have writes no package, and the exit code says so.
    const pid_t nRefused = StartProgram(
        {"/CacheStoreData", "zippath=\"" + zip.string() + "\"", "storename=\"Nowhere\""},
        {.aEnvironment = {{"HALVORA_PRODUCT_VALUES", kStoreDataProcessStores}}});
    ASSERT_GT(nRefused, 0);
    EXPECT_EQ(ProgramExitCode(nRefused), 3);
    EXPECT_FALSE(fs::exists(zip));
    const pid_t nPackager = StartProgram(
        {"/CacheStoreData", "zippath=\"" + zip.string() + "\"", "storename=\"Calvent Halvora\""},
        {.aEnvironment = {{"HALVORA_PRODUCT_VALUES", kStoreDataProcessStores}}});
    ASSERT_GT(nPackager, 0);
    ASSERT_EQ(ProgramExitCode(nPackager), 0) << "the packaging start did not end by itself";
    const std::vector<std::string> astrEntries = ZipEntryNames(zip);
    int nCacheFiles = 0;
    for (const std::string& strName : astrEntries) {
        EXPECT_EQ(strName.rfind("Soap Cache/Soap Cache (0x", 0), 0U) << strName;
        EXPECT_NE(strName, "Soap Cache/Soap Cache (0x0000000000000001).xml");
        ++nCacheFiles;
    }
    // The service configuration's answers, the editorial albums and the two queries.
    EXPECT_GE(nCacheFiles, 3);
    const std::vector<std::string> astrActions = m_service.Actions();
    EXPECT_EQ(std::count(astrActions.begin(), astrActions.end(), "SearchPopularAlbums"), 2);
    EXPECT_EQ(std::count(astrActions.begin(), astrActions.end(), "SearchPopularTracks"), 1);

    const pid_t nProgram = StartProgram({}, {.aEnvironment = {{"HALVORA_PRODUCT_VALUES", kStoreDataProcessStores}}});
    ASSERT_GT(nProgram, 0);
    const bool bStepped = WaitForProgramLog("Store data at version 1");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bStepped) << "the delta step was not taken";
    EXPECT_EQ(ReadTextFile(StoreFolder() / "Library" / "version.dat"), "1");
    HVDB catalog(u"Calvent Halvora", CWString::FromUtf8((StoreFolder() / "Library").string() + "/"));
    ASSERT_TRUE(catalog.Load());
    CMediaFile* pAlbum = catalog.GetMFDB()->FindFileByFieldValue(u"Store Field: Album ID", u"4711", 0xFFFFFFFF);
    ASSERT_NE(pAlbum, nullptr);
    EXPECT_EQ(pAlbum->GetString(u"Name").ToUtf8(), "Delta Album");
}

} // namespace
