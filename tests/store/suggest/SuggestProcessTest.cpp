// The built program, started headless over a library of rated songs with ratings submission on:
// its loader sends the usage report to the suggestion service the product's locator names (a
// loopback server of the test) and writes the suggestion page from the answer, the cover the
// product service has not found looked up by the library's cover-art lookup (option 139 of the
// shipped product) on the test's Kordex server.

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "support/SuggestFixtures.h"
#include "tools/coverart/KordexTestCover.h"

namespace fs = std::filesystem;

namespace {

class SuggestProcessTest : public CHalvoraTest {};

TEST_F(SuggestProcessTest, AStartWithRatedSongsSendsTheReportAndWritesTheSuggestionPageWithALookedUpCover)
{
    ASSERT_NO_FATAL_FAILURE(WriteRatedSongsForTheUsageReport(HomePath(), u"Pieśń", u"Chór", u"Kolędy"));
    CHttpTestServer server;
    server.SetAnswer("/rec/usage.cgi",
                     "<VXSuggestions><Items><Item><N>Wiosna</N><A>Chór</A><B>Pory roku</B><R>0.75</R>"
                     "<MP3ASIN>B0000POLKA</MP3ASIN></Item></Items></VXSuggestions>",
                     "Content-Type: text/xml\r\n");
    const fs::path locator = HomePath() / "locator.txt";
    std::ofstream(locator) << server.Url("/rec/usage.cgi?") << "method=1\n";
    const std::string strCover = ServeKordexCover(server, HomePath(), 120, 120, RGB(220, 160, 20));
    if (strCover.empty())
        GTEST_SKIP() << "the image objects are not available";

    const pid_t nProgram = StartProgram(
        {}, {.aEnvironment = {{"HALVORA_PRODUCT_VALUES", "/*/Strings/34=" + locator.string()}}});
    ASSERT_GT(nProgram, 0);
    const bool bSent = WaitForProgramLog("CSuggestHelper::Upload\tReport of ");
    const bool bLookup = bSent &&
                         WaitForProgramLog("CSuggestHelper::DownloadCoverArt\tasking the library's cover-art lookup");
    const bool bPage = bSent && WaitForProgramLog("CSuggestHelper::WriteSuggestionPage\tWrote ");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bSent) << "the loader sent no report";
    EXPECT_TRUE(bLookup) << "the suggestion's cover was not looked up";
    EXPECT_TRUE(bPage) << "no suggestion page was written";

    CHttpTestServer::SRequest request;
    for (const CHttpTestServer::SRequest& each : server.GetRequests())
        if (each.strPath == "/rec/usage.cgi")
            request = each;
    EXPECT_EQ(request.strMethod, "PUT");
    EXPECT_EQ(request.strQuery, "?UID=4242&version=1");
    for (const char* pszName : {"<N>Pieśń 1</N>", "<N>Pieśń 2</N>", "<N>Pieśń 3</N>", "<R>1.0000</R>"})
        EXPECT_NE(request.strBody.find(pszName), std::string::npos) << pszName << " not in " << request.strBody;
    const std::string strPage = ReadTextFile(HomePath() / "data" / "Suggest" / "home.html");
    EXPECT_NE(strPage.find(">Wiosna</a> by <a href="), std::string::npos) << strPage;
    EXPECT_NE(strPage.find("<img src=4stars.png"), std::string::npos);

    const fs::path cover = HomePath() / "data" / "Suggest" / "B0000POLKA.jpg";
    EXPECT_NE(strPage.find("<img src=\"" + cover.string() + "\" border=0 alt=\"Pory roku\""), std::string::npos)
        << strPage;
    EXPECT_EQ(ReadTextFile(cover), strCover) << "the suggestion's cover is not the picture the lookup found";
    bool bAsked = false;
    for (const CHttpTestServer::SRequest& search : server.GetRequests())
        bAsked = bAsked || (search.strPath == "/cgi-bin/CoverArtSearch.cgi" &&
                            search.strQuery.find("Requester=Suggestion%20Engine") != std::string::npos);
    EXPECT_TRUE(bAsked) << "the Kordex search was not asked as the suggestion engine";
}

} // namespace
