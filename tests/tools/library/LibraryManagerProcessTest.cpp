// The built program started headless with two libraries listed opens the one the library
// manager keeps as current.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/archive/Zip.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/library/LibraryList.h"
#include "tools/library/LibraryManagerDlg.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program as a separate process and judges from its log and the folders it leaves
// which library it opened. Each test first stores the library list and the current library's
// location as settings, then starts the program, waits for a log line and ends it before checking
// the results. The settings have to be written before the start, since they are the only way the
// tests tell the program which library to open.
class LibraryManagerProcessTest : public CHalvoraTest {
protected:
    // Returns void because ASSERT_TRUE needs it; a failed assertion leaves only this helper, and
    // the calling test goes on. The key is closed before the registry, and both before the caller
    // starts the program.
    static void WriteSetting(const CWString& strKey, const CWString& strName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(strKey, key, kSettingsCreate));
        key.WriteString(strName, strValue);
        key.Close();
        CloseSettingsRegistry();
    }
};

TEST_F(LibraryManagerProcessTest, StartUpLoadsTheLibraryTheManagerKeepsAsCurrent)
{
    // One string serves the list entry, the current setting and the expected log line, so the
    // trailing slash matches in all three.
    const std::string strSecond = (HomePath() / "Second Library").string() + "/";
    WriteSetting(kLibraryListKey, u"Music", CWString::FromUtf8((HomePath() / "Music Library").string() + "/"));
    WriteSetting(kLibraryListKey, u"Second", CWString::FromUtf8(strSecond));
    WriteSetting(kPreferencesKeyName, kLibraryDirectorySetting, CWString::FromUtf8(strSecond));

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    // The result is kept rather than asserted here, so the program is ended even when the line
    // never comes.
    const bool bLoaded = WaitForProgramLog("Library: Second Folder: " + strSecond);
    EXPECT_EQ(0, EndProgram(nProgram));
    EXPECT_TRUE(bLoaded) << "the program did not open the second library";
    // The library's files went to its own folder.
    EXPECT_TRUE(fs::is_directory(HomePath() / "Second Library"));
    // The test never creates this folder; finding it would mean the first listed library was
    // opened instead.
    EXPECT_FALSE(fs::exists(HomePath() / "Music Library"));
}

// A library served by another computer, listed in the library manager and kept as current, is
// copied from its server at start-up and opened.
TEST_F(LibraryManagerProcessTest, StartUpLoadsAServerLibraryTheManagerKeepsAsCurrent)
{
    // The served library: one the program wrote, zipped as the server sends it.
    const fs::path served = HomePath() / "Served Library";
    WriteSetting(kPreferencesKeyName, kLibraryDirectorySetting, CWString::FromUtf8(served.string() + "/"));
    const pid_t nFirst = StartProgram({});
    ASSERT_GT(nFirst, 0);
    ASSERT_TRUE(WaitForProgramLog("HVDB::Load\tResult: 1")) << "the library to serve did not open";
    // The first run has to be over before its folder is zipped and deleted.
    ASSERT_EQ(0, EndProgram(nFirst));
    ASSERT_TRUE(fs::exists(served / "mediafiles.zrd"));
    const fs::path zip = HomePath() / "served.zip";
    ASSERT_EQ(1, ZipFolder(CWString::FromUtf8(served.string() + "/"), u"*.*", CWString::FromUtf8(zip.string()), 0));
    std::ifstream zipStream(zip, std::ios::binary);
    const std::string strZip(std::istreambuf_iterator<char>(zipStream), {});
    fs::remove_all(served);
    // The first run logged the same load line that is awaited below; left in place, it could
    // satisfy that wait before the second run loads anything.
    fs::remove(HomePath() / "data" / "Log.txt");

    CHttpTestServer server;
    server.SetAnswer("/GetVersion", "", "X-Server-Version: 1.0\r\nX-Database-Version: 18\r\n");
    server.SetAnswer("/GetLibrary", strZip);
    const std::string strHost = server.Url("").substr(7);
    const CWString strLocation = CWString::FromUtf8("d01o://" + strHost);
    WriteSetting(kLibraryListKey, u"Server", strLocation);
    WriteSetting(kPreferencesKeyName, kLibraryDirectorySetting, strLocation);

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const bool bLoaded = WaitForProgramLog("HVDB::Load\tResult: 1");
    EXPECT_EQ(0, EndProgram(nProgram));
    EXPECT_TRUE(bLoaded) << "the server's library did not open";
    std::vector<std::string> aPaths;
    for (const CHttpTestServer::SRequest& request : server.GetRequests())
        aPaths.push_back(request.strPath);
    // Comparing whole lists checks order and number too: a repeated or additional request fails.
    EXPECT_EQ((std::vector<std::string>{"/GetVersion", "/GetLibrary"}), aPaths);
    EXPECT_TRUE(fs::exists(HomePath() / "data" / "Connected Library" / "mediafiles.zrd"))
        << "the server's library was not copied to its local folder";
}

} // namespace
