// The built program as a user meets the audiobook store: the browser hands the service's
// download manifest to "halvora /Mime <file>"; the title is fetched from the service (a
// loopback server of the test) into "<audiobook folder>/<Comment>/" and its record lands in
// the library. The product definition names "Audible;CD Baby;Nowhere": the unknown store is
// skipped.

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

class WebStoresProcessTest : public CHalvoraTest {
protected:
    fs::path LibraryFolder() const { return HomePath() / "data" / "Library"; }
    fs::path AudiobookFolder() const { return HomePath() / "Audiobooks"; }

    void WriteStoreSettings() const
    {
        {
            CSettingsKey properties;
            ASSERT_TRUE(properties.Open(u"Properties", kSettingsCreate));
            ASSERT_TRUE(properties.WriteString(u"Audible - Download Host", CWString::FromUtf8(m_server.Url(""))));
            CSettingsKey audible;
            ASSERT_TRUE(audible.Open(u"Stores\\Audible", kSettingsCreate));
            ASSERT_TRUE(audible.WriteString(u"DownloadBasePath", CWString::FromUtf8(AudiobookFolder().string() + "/")));
        }
        CloseSettingsRegistry();
    }

    CHttpTestServer m_server;
};

TEST_F(WebStoresProcessTest, AManifestHandedOverByMimeTypeDownloadsTheTitleIntoTheLibrary)
{
    const std::string strBook = "AUDIBLE-TITLE-BYTES:" + std::string(4096, 'x');
    m_server.SetAnswer("/cgi-bin/aw_assemble_title_dynamic.aa", strBook, "Content-Type: audio/vnd.audible.aax\r\n");
    WriteStoreSettings();
    const fs::path manifest = HomePath() / "admhelper.adh";
    std::ofstream(manifest) << "assemble_url=http%3A%2F%2Fcds.example%2Fcgi-bin%2Faw_assemble_title_dynamic.aa"
                               "&product_id=BK_HALV_000123&user_id=u42&codec=LC_32_22050_Mono"
                               "&title=The+Long%2F..%2FWay&awtype=AAX";

    const pid_t nProgram = StartProgram(
        {"/Mime", manifest.string()},
        {.aEnvironment = {{"HALVORA_PRODUCT_VALUES", "/*/Stores=Audible;CD Baby;Nowhere"}}});
    ASSERT_GT(nProgram, 0);
    const bool bSkipped = WaitForProgramLog("Store Nowhere skipped");
    const bool bIn = bSkipped && WaitForProgramLog("Audible title The Long/../Way is in the library");
    const bool bSaved = bIn && WaitForProgramLog("Saved ");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bSkipped) << "the unknown store was not skipped";
    ASSERT_TRUE(bIn) << "the title did not reach the library";
    EXPECT_TRUE(bSaved);

    // The service was asked for the manifest's title.
    const CHttpTestServer::SRequest request = m_server.GetLastRequest();
    EXPECT_EQ(request.strPath, "/cgi-bin/aw_assemble_title_dynamic.aa");
    EXPECT_EQ(request.strQuery, "?product_id=BK_HALV_000123&user_id=u42&codec=LC_32_22050_Mono");

    HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
    ASSERT_TRUE(library.Load());
    CScopedLock lock(library.GetLock());
    CMediaInfoArray files(&library);
    const CWString strField = u"Store Field: Store Name";
    const CWString strStore = u"Audible";
    CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), 0xD01, &strField, &strStore);
    ASSERT_EQ(files.GetCount(), 1);
    CMediaFile* pBook = files.GetFileAt(0);
    EXPECT_EQ(pBook->GetString(u"File Type").ToUtf8(), "aa");
    EXPECT_EQ(pBook->GetString(u"Media Type").ToUtf8(), "Audio");
    EXPECT_EQ(pBook->GetString(u"Name").ToUtf8(), "The Long/../Way");
    EXPECT_EQ(pBook->GetString(u"Comment").ToUtf8(), "TheLong/../Way_LC_32_22050_Mono_u42");
    // The title's "/" and ".." stay inside the audiobook folder.
    const fs::path downloaded(pBook->GetString(u"Filename").ToUtf8());
    EXPECT_EQ(downloaded.parent_path().parent_path(), AudiobookFolder());
    EXPECT_EQ(ReadTextFile(downloaded), strBook);
    // The store's smartlist of its titles is in the library's playlists.
    CRefPtr<CPlaylistEx> spTitles = library.GetPLDB()->GetPlaylistByPath(u"Audible\\Audible Titles");
    ASSERT_TRUE(spTitles);
    EXPECT_EQ(spTitles->GetProperties().GetString(u"Search").ToUtf8(), "[File Type]=[aa] ~sort=[date imported]-d");
    // The desktop hands the service's manifests to the program.
    const std::string strDesktop = ReadTextFile(HomePath() / "applications" / "halvora.desktop");
    EXPECT_NE(strDesktop.find("application/aa-dhelper;"), std::string::npos) << strDesktop;
}

} // namespace
