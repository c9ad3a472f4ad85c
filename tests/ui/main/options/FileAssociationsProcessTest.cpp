// The built program, headless: Tools > Options, the page list's last entry "File Associations",
// "Select All Types" and OK: the installer helper makes the program the desktop's default for
// the types (mimeapps.list and our desktop file under the test's home) and the page marks the
// associations set.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

// On the 1920 x 1080 headless desktop: the menu bar's "Tools", its "Options...", then in the
// dialog centred on the main window the page list's last entry, the page's "Select All
// Types" button and OK.
constexpr int kAssocToolsX = 169;
constexpr int kAssocToolsY = 13;
constexpr int kAssocOptionsItemX = 190;
constexpr int kAssocOptionsItemY = 268;
constexpr int kAssociationsItemX = 601;
constexpr int kAssociationsItemY = 608;
constexpr int kSelectAllX = 807;
constexpr int kSelectAllY = 326;
constexpr int kAssocOkX = 1142;
constexpr int kAssocOkY = 794;
constexpr auto kAssocDialogSettling = std::chrono::milliseconds(500);

class FileAssociationsProcessTest : public CHalvoraTest {
protected:
    static bool WriteInput(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kAssocDialogSettling);
        return bWritten;
    }
    static std::string At(const char* pszVerb, int x, int y)
    {
        return std::string(pszVerb) + ' ' + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    }
};

TEST_F(FileAssociationsProcessTest, SelectAllTypesAndOKMakeTheProgramTheDesktopsDefault)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const fs::path pageShot = HomePath() / "associations.png";
    const bool bShown = WaitForScreenshot(start.screenshot) &&
                        WriteInput(input, At("click", kAssocToolsX, kAssocToolsY)) &&
                        WriteInput(input, At("click", kAssocOptionsItemX, kAssocOptionsItemY)) &&
                        WaitForProgramLog("Options page: Burning") &&
                        WriteInput(input, At("click", kAssociationsItemX, kAssociationsItemY)) &&
                        WaitForProgramLog("Options page: File Associations") &&
                        WriteInput(input, At("click", kSelectAllX, kSelectAllY)) &&
                        WriteInput(input, "snapshot " + pageShot.string() + '\n') && WaitForScreenshot(pageShot);
    const bool bConfirmed = bShown && WriteInput(input, At("click", kAssocOkX, kAssocOkY)) &&
                            WaitForProgramLog("installer helper ran 1, exit code 0");
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
        std::error_code error;
        fs::copy_file(pageShot, fs::path(pszKeep) / pageShot.filename(), fs::copy_options::overwrite_existing, error);
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "Tools > Options showed no File Associations page";
    EXPECT_TRUE(bConfirmed) << "OK did not run the installer helper with success";
    const std::string strDefaults = ReadTextFile(HomePath() / "mimeapps.list");
    EXPECT_NE(std::string::npos, strDefaults.find("audio/mpeg=halvora.desktop;")) << strDefaults;
}

} // namespace
