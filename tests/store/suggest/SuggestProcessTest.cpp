// The built program, started headless over a library of rated songs with ratings submission on:
// its loader sends the usage report to the suggestion service the product's locator names (a
// loopback server of the test) and writes the suggestion page from the answer.

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "support/SuggestFixtures.h"

namespace fs = std::filesystem;

namespace {

class SuggestProcessTest : public CHalvoraTest {};

TEST_F(SuggestProcessTest, AStartWithRatedSongsSendsTheReportAndWritesTheSuggestionPage)
{
    ASSERT_NO_FATAL_FAILURE(WriteRatedSongsForTheUsageReport(HomePath(), u"Pieśń", u"Chór", u"Kolędy"));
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
