// The built program, headless, over a library of four songs played into no output: a song's
// context menu, More Play Options > Play (as radio), starts radio seeded with that song; it plays
// first, and as each song ends the chooser's pick is added to Playing Now and plays.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// On the 1920 x 1080 headless desktop: the first row of the library's file list, its context menu's "More Play Options"
// and that menu's "Play (as radio)".
constexpr int kRadioRowX = 400;
constexpr int kRadioRowY = 123;
constexpr int kRadioMoreOptionsX = 464;
constexpr int kRadioMoreOptionsY = 170;
constexpr int kRadioItemX = 632;
constexpr int kRadioItemY = 207;
constexpr char kRadioMenuShown[] = "Window activated: Vantrel Menu Class";

class RadioProcessTest : public CHalvoraTest {
protected:
    static std::string RadioClick(const char* pszKind, int x, int y)
    {
        return std::string(pszKind) + ' ' + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    }
    // Clicks and waits for the menu the click opened.
    static bool RadioOpenMenu(const fs::path& input, const char* pszKind, int x, int y)
    {
        const size_t nMark = ProgramLogMark();
        return WriteProgramInput(input, RadioClick(pszKind, x, y)) && WaitForProgramLogAfter(nMark, kRadioMenuShown);
    }
    // Where each "Radio adds" line after the mark stands in the log, with the file it names.
    static std::vector<std::pair<size_t, std::string>> RadioPicks(const std::string& strLog, size_t nMark)
    {
        std::vector<std::pair<size_t, std::string>> aPicks;
        for (size_t nAt = strLog.find("Radio adds '", nMark); nAt != std::string::npos;
             nAt = strLog.find("Radio adds '", nAt + 1)) {
            const size_t nStart = nAt + 12;
            aPicks.emplace_back(nAt, strLog.substr(nStart, strLog.find('\'', nStart) - nStart));
        }
        return aPicks;
    }
    // The log's line of a zone starting the file; a folder matches any file in it.
    static std::string RadioPlayingLine(const fs::path& path)
    {
        const bool bFolder = fs::is_directory(path);
        return "Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" + path.string() + (bFolder ? "/" : "</Item>");
    }
};

TEST_F(RadioProcessTest, PlayAsRadioPlaysTheSeedAndThenSongsTheChooserAddsOneAfterAnother)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    for (const char* pszName : {"a.wav", "b.wav", "c.wav", "d.wav"})
        WriteTestWav(music / pszName, kTestWavSampleRate / 2);
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        key.WriteString(u"Audio Output", u"fakesink");
        key.Close();
        CloseSettingsRegistry();
    }
    const pid_t nImport = StartProgram({"/SilentImport", music.string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const fs::path menuShot = HomePath() / "radio-menu.png";
    const bool bMenu = WaitForScreenshot(start.screenshot) && RadioOpenMenu(input, "rclick", kRadioRowX, kRadioRowY) &&
                       RadioOpenMenu(input, "click", kRadioMoreOptionsX, kRadioMoreOptionsY) &&
                       WriteProgramInput(input, "snapshot " + menuShot.string() + '\n') && WaitForScreenshot(menuShot);
    const size_t nBefore = ProgramLogMark();
    const bool bStarted = bMenu && WriteProgramInput(input, RadioClick("click", kRadioItemX, kRadioItemY)) &&
                          WaitForProgramLogAfter(nBefore, "Radio starts with 1 seed files") &&
                          WaitForProgramLogAfter(nBefore, RadioPlayingLine(music));
    // The list grows by one pick as each song ends, and the pick plays.
    bool bTopped = bStarted && WaitForProgramLog("as entry 2") && WaitForProgramLog("as entry 3");
    // The last pick starts after its line: the log is read once each pick so far has played.
    if (bTopped)
        for (const auto& [nAt, strPath] : RadioPicks(ReadTextFile(HomePath() / "data" / "Log.txt"), nBefore))
            bTopped = bTopped && WaitForProgramLogAfter(nAt, RadioPlayingLine(strPath));
    const std::string strLog = ReadTextFile(HomePath() / "data" / "Log.txt");
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
        for (const fs::path& shot : {menuShot, HomePath() / "data" / "Log.txt"}) {
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    EXPECT_TRUE(bMenu) << "the song's menu showed no More Play Options";
    EXPECT_TRUE(bStarted) << "Play (as radio) did not play the selected song";
    ASSERT_TRUE(bTopped) << "radio added no songs as the seed ended, or a song it added did not play";
    // The seed, the clicked song, plays before radio adds any.
    const size_t nSeedAt = strLog.find(RadioPlayingLine(music), nBefore);
    EXPECT_LT(nSeedAt, strLog.find("Radio adds '", nBefore));
    // Every song radio added is one of the library's and was played.
    const auto aPicks = RadioPicks(strLog, nBefore);
    for (const auto& [nAt, strPath] : aPicks) {
        EXPECT_EQ(music.string(), fs::path(strPath).parent_path().string());
        EXPECT_NE(std::string::npos, strLog.find(RadioPlayingLine(strPath), nAt)) << strPath << " was not played";
    }
    EXPECT_GE(aPicks.size(), 2u);
}

} // namespace
