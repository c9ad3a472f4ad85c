// The built program, headless: Tools > Options opens the Options dialog on its first page, CD &
// DVD; the General page chosen there is the page that the next Options opens on, also after
// Cancel; a search makes every page and OK closes the dialog.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

// Where the menu bar shows "Tools" and where its menu shows "Options..." on the 1920 x 1080
// headless desktop.
constexpr int kToolsX = 169;
constexpr int kToolsY = 13;
constexpr int kOptionsItemX = 190;
constexpr int kOptionsItemY = 268;
// The dialog stands centred on the main window: the page list's fifth entry, "General".
constexpr int kGeneralItemX = 601;
constexpr int kGeneralItemY = 415;
// The search box and the OK button of that dialog.
constexpr int kSearchX = 960;
constexpr int kSearchY = 270;
constexpr int kOkX = 1142;
constexpr int kOkY = 794;
constexpr int kCancelX = 1224;
constexpr auto kDialogSettling = std::chrono::milliseconds(500);

class OptionsProcessTest : public CHalvoraTest {
protected:
    static bool WriteInput(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kDialogSettling);
        return bWritten;
    }
    static std::string At(const char* pszVerb, int x, int y)
    {
        return std::string(pszVerb) + ' ' + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    }
    int CountInLog(const std::string& strText) const
    {
        const std::string strLog = ReadTextFile(HomePath() / "data" / "Log.txt");
        int nCount = 0;
        for (size_t nAt = strLog.find(strText); nAt != std::string::npos; nAt = strLog.find(strText, nAt + 1))
            ++nCount;
        return nCount;
    }
    bool WaitForCount(const std::string& strText, int nCount) const
    {
        return WaitUntil([&] { return CountInLog(strText) >= nCount; }, std::chrono::seconds(10));
    }
    bool OpenOptions(const fs::path& input) const
    {
        return WriteInput(input, At("click", kToolsX, kToolsY)) &&
               WriteInput(input, At("click", kOptionsItemX, kOptionsItemY));
    }
};

TEST_F(OptionsProcessTest, ToolsOptionsOpensTheDialogOnTheRememberedPage)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const std::string strFirst = "VXOptionsPageInfo::GetDialog\tOptions page: Burning";
    const std::string strGeneral = "VXOptionsPageInfo::GetDialog\tOptions page: General";
    const fs::path firstShot = HomePath() / "options.png";
    const fs::path secondShot = HomePath() / "options-general.png";
    const bool bOpened = WaitForScreenshot(start.screenshot) && OpenOptions(input) && WaitForCount(strFirst, 1) &&
                         WriteInput(input, "snapshot " + firstShot.string() + '\n') && WaitForScreenshot(firstShot);
    const bool bGeneralChosen = bOpened && WriteInput(input, At("click", kGeneralItemX, kGeneralItemY)) &&
                                WaitForCount(strGeneral, 1);
    const bool bCancelled = bGeneralChosen && WriteInput(input, At("click", kCancelX, kOkY)) &&
                            WaitForCount("OnClose\tCommand: 2", 1);
    // The second dialog makes only the General page to open on it.
    const bool bReopened = bCancelled && OpenOptions(input) && WaitForCount(strGeneral, 2) &&
                           WriteInput(input, "snapshot " + secondShot.string() + '\n') &&
                           WaitForScreenshot(secondShot) && CountInLog(strFirst) == 1;
    // A search makes the pages not made yet; OK ends the dialog.
    const fs::path searchShot = HomePath() / "options-search.png";
    const bool bSearched = bReopened && WriteInput(input, At("click", kSearchX, kSearchY)) &&
                           WriteInput(input, "type 84\ntype 65\ntype 71\n") && WaitForCount(strFirst, 2) &&
                           WriteInput(input, "snapshot " + searchShot.string() + '\n') && WaitForScreenshot(searchShot);
    const bool bConfirmed = bSearched && WriteInput(input, At("click", kOkX, kOkY)) &&
                            WaitForCount("OnClose\tCommand: 1", 1);
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
        for (const fs::path& shot : {firstShot, secondShot, searchShot}) {
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
        std::error_code error;
        fs::copy_file(HomePath() / "data" / "Log.txt", fs::path(pszKeep) / "Log.txt",
                      fs::copy_options::overwrite_existing, error);
    }
    EXPECT_TRUE(bOpened) << "Tools > Options showed no Burning page";
    EXPECT_TRUE(bGeneralChosen) << "a click on General in the page list did not show it";
    EXPECT_TRUE(bCancelled) << "Cancel did not close the dialog";
    EXPECT_TRUE(bReopened) << "the next Options did not open on the remembered General page";
    EXPECT_TRUE(bSearched) << "a search did not make the other pages";
    EXPECT_TRUE(bConfirmed) << "Enter did not end the dialog with OK";
}

// A new user's first look at each page: on a fresh home every page opens, Escape closes it, and
// no page raises a message box (the Encoding page's encoder is one this build has).
TEST_F(OptionsProcessTest, OnAFreshSetupEveryPageOpensWithoutAMessageBox)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    ASSERT_TRUE(WaitForScreenshot(start.screenshot));
    const std::pair<int, const char*> aPages[] = {
        {0x1, "General"},
        {0x2, "Startup"},
        {0x4, "Playback"},
        {0x8, "Tree & View"},
        {0x10, "CD & DVD"},
        {0x20, "File Location"},
        {0x40, "File Associations"},
        {0x100, "Encoding"},
        {0x800, "Remote Control"},
        {0x1000, "Library & Folders"},
        {0x2000, "Handheld"},
        {0x10000, "File Types"},
    };
    int nClosed = 0;
    for (const auto& [nPage, pszName] : aPages) {
        const size_t nMark = ProgramLogMark();
        const bool bShown = WriteInput(input, "command 23011 " + std::to_string(nPage) + '\n') &&
                            WaitForProgramLogAfter(nMark, std::string("Options page: ") + pszName);
        EXPECT_TRUE(bShown) << pszName << " did not open";
        const bool bClosed = bShown && WriteInput(input, "type 27\n") && WaitForCount("OnClose\tCommand: 2", ++nClosed);
        EXPECT_TRUE(bClosed) << "Escape did not close the dialog on " << pszName;
        if (!bClosed)
            break;
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    const std::string strLog = ReadTextFile(HomePath() / "data" / "Log.txt");
    const size_t nBox = strLog.find("\tMessage box\t");
    EXPECT_EQ(std::string::npos, nBox) << strLog.substr(nBox == std::string::npos ? 0 : nBox, 200);
}

} // namespace
