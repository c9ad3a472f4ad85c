// The built program, headless: the output chosen in Options > Playback is where the next file's
// sound goes. Each plug-in of the test module plays to a WAV file of its own, so the samples
// show which one played.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "playback/engine/EngineWavTestSupport.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// On the 1920 x 1080 headless desktop, the Options dialog centred on the main window: the
// Playback page's row "Output mode", the second entry of the list it drops down, and the
// dialog's OK button.
constexpr int kOutputModeX = 827;
constexpr int kOutputModeY = 338;
constexpr int kSecondChoiceY = 375;
constexpr int kOutputOkX = 1142;
constexpr int kOutputOkY = 794;
constexpr auto kOutputSettling = std::chrono::milliseconds(500);

class PlaybackOutputProcessTest : public CHalvoraTest {
protected:
    static void WriteOutputSetting(const CWString& strKey, const char16_t* pszName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(strKey, key, kSettingsCreate));
        key.WriteString(pszName, strValue);
        key.Close();
        CloseSettingsRegistry();
    }
    static void WriteOutputSetting(const CWString& strKey, const char16_t* pszName, int nValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(strKey, key, kSettingsCreate));
        key.WriteInt(pszName, nValue);
        key.Close();
        CloseSettingsRegistry();
    }
    static bool WriteOutputInput(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kOutputSettling);
        return bWritten;
    }
    // True once the file holds a whole WAV of the tone's samples, each as the tone has it.
    static bool WaitForTone(const fs::path& output, const CEngineSamples& aTone)
    {
        std::optional<CEngineSamples> aOut;
        const bool bWhole = WaitUntil([&] {
            aOut = ReadEngineWav(output);
            return aOut && aOut->size() >= aTone.size();
        });
        return bWhole && EngineSamplesDiffering(aTone, *aOut) == 0;
    }
};

TEST_F(PlaybackOutputProcessTest, TheOutputChosenOnThePlaybackPageIsWhereTheNextFilePlays)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    const CWString strModule = CWString::FromUtf8(HALVORA_TEST_OUTPUT_FIRST);
    WriteOutputSetting(u"Plugins\\Output\\First", u"Path", strModule);
    // The zone plays to "First A" until the page chooses otherwise.
    WriteOutputSetting(u"Player Core", u"Output Plugin Path", strModule);
    WriteOutputSetting(u"Player Core", u"Output Plugin Index", 0);
    const CEngineSamples aFirstTone = EngineTone(kEngineRate / 2, 440);
    const CEngineSamples aSecondTone = EngineTone(kEngineRate / 2, 660);
    WriteEngineWav(HomePath() / "first.wav", aFirstTone);
    WriteEngineWav(HomePath() / "second.wav", aSecondTone);

    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()},
                          {"HALVORA_TEST_OUTPUT_FOLDER", HomePath().string()}};
    const pid_t nProgram = StartProgram({"/Play", (HomePath() / "first.wav").string()}, start);
    ASSERT_GT(nProgram, 0);
    const bool bFirstPlayed = WaitForScreenshot(start.screenshot) &&
                              WaitForTone(HomePath() / "First A.wav", aFirstTone);

    // Options > Playback: "Output mode" drops down its list; its second entry is "First B".
    const size_t nMark = ProgramLogMark();
    const fs::path pageShot = HomePath() / "playback-page.png";
    const bool bPageShown = bFirstPlayed && WriteOutputInput(input, "command 23011 4\n") &&
                            WaitForProgramLogAfter(nMark, "Options page: Playback") &&
                            WriteOutputInput(input, "snapshot " + pageShot.string() + '\n') &&
                            WaitForScreenshot(pageShot);
    const fs::path listShot = HomePath() / "output-list.png";
    const fs::path chosenShot = HomePath() / "output-chosen.png";
    const bool bChosen =
        bPageShown &&
        WriteOutputInput(input, "click " + std::to_string(kOutputModeX) + ' ' + std::to_string(kOutputModeY) + '\n') &&
        WriteOutputInput(input, "snapshot " + listShot.string() + '\n') && WaitForScreenshot(listShot) &&
        WriteOutputInput(input,
                         "click " + std::to_string(kOutputModeX) + ' ' + std::to_string(kSecondChoiceY) + '\n') &&
        WriteOutputInput(input, "snapshot " + chosenShot.string() + '\n') && WaitForScreenshot(chosenShot) &&
        WriteOutputInput(input, "click " + std::to_string(kOutputOkX) + ' ' + std::to_string(kOutputOkY) + '\n') &&
        WaitForProgramLogAfter(nMark, "OnClose\tCommand: 1");

    // The next file, handed over by a second start, plays to "First B".
    bool bSecondPlayed = false;
    if (bChosen) {
        const pid_t nSecond = StartProgram({"/Play", (HomePath() / "second.wav").string()});
        EXPECT_EQ(0, ProgramExitCode(nSecond));
        bSecondPlayed = WaitForTone(HomePath() / "First B.wav", aSecondTone);
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
        for (const fs::path& shot : {pageShot, listShot, chosenShot, HomePath() / "data" / "Log.txt"}) {
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
    }
    EXPECT_TRUE(bFirstPlayed) << "the stored choice \"First A\" did not get the first file's samples";
    EXPECT_TRUE(bPageShown) << "Options did not open on the Playback page";
    EXPECT_TRUE(bChosen) << "the Output mode list did not take the second entry and close with OK";
    EXPECT_TRUE(bSecondPlayed) << "the next file did not play to \"First B\", chosen on the page";
}

} // namespace
