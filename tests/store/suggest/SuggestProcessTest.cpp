// The built program, started headless over a library of rated songs with ratings submission on:
// its loader sends the usage report to the suggestion service the product's locator names (a
// loopback server of the test) and writes the suggestion page from the answer.

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

class SuggestProcessTest : public CHalvoraTest {};

TEST_F(SuggestProcessTest, AStartWithRatedSongsSendsTheReportAndWritesTheSuggestionPage)
{
    {
        HVDB library(u"Library", CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
        ASSERT_TRUE(library.Load());
        CScopedLock lock(library.GetLock());
        for (int i = 1; i <= 3; ++i) {
            CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Filename", CWString::FormatNew(u"/music/song%d.mp3", i), false);
            (void)pFile->SetString(u"Media Type", u"Audio", false);
            (void)pFile->SetString(u"Name", CWString::FormatNew(u"Pieśń %d", i), false);
            (void)pFile->SetString(u"Artist", u"Chór", false);
            (void)pFile->SetString(u"Album", u"Kolędy", false);
            (void)pFile->SetNumber(u"Duration", 180, 0, false);
            (void)pFile->SetString(u"Rating", CWString::FormatNew(u"%d", i + 2), false);
        }
        ASSERT_TRUE(library.Save(true, true));
    }
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"General - Online Metadata Automatic Ratings Submit", 1));
        ASSERT_TRUE(key.WriteString(u"Suggest User ID", u"4242"));
    }
    CloseSettingsRegistry();
    CHttpTestServer server;
    server.SetAnswer("/rec/usage.cgi",
                     "<VXSuggestions><Items><Item><N>Wiosna</N><A>Chór</A><B>Pory roku</B><R>0.75</R>"
                     "<MP3ASIN>B0000POLKA</MP3ASIN></Item></Items></VXSuggestions>",
                     "Content-Type: text/xml\r\n");
    const fs::path locator = HomePath() / "locator.txt";
    std::ofstream(locator) << server.Url("/rec/usage.cgi?") << "method=1\n";

    const pid_t nProgram = StartProgram(
        {}, {.aEnvironment = {{"HALVORA_PRODUCT_VALUES", "/*/Strings/34=" + locator.string()}}});
    ASSERT_GT(nProgram, 0);
    const bool bSent = WaitForProgramLog("CSuggestHelper::Upload\tReport of ");
    const bool bPage = bSent && WaitForProgramLog("CSuggestHelper::WriteSuggestionPage\tWrote ");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bSent) << "the loader sent no report";
    EXPECT_TRUE(bPage) << "no suggestion page was written";

    const CHttpTestServer::SRequest request = server.GetLastRequest();
    EXPECT_EQ(request.strMethod, "PUT");
    EXPECT_EQ(request.strQuery, "?UID=4242&version=1");
    for (const char* pszName : {"<N>Pieśń 1</N>", "<N>Pieśń 2</N>", "<N>Pieśń 3</N>", "<R>1.0000</R>"})
        EXPECT_NE(request.strBody.find(pszName), std::string::npos) << pszName << " not in " << request.strBody;
    const std::string strPage = ReadTextFile(HomePath() / "data" / "Suggest" / "home.html");
    EXPECT_NE(strPage.find(">Wiosna</a> by <a href="), std::string::npos) << strPage;
    EXPECT_NE(strPage.find("<img src=4stars.png"), std::string::npos);
}

} // namespace
