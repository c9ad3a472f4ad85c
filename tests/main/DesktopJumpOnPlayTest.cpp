// Jumping after a play on the desktop: with "Jump on play (audio)" at Playing Now, a song the
// user double-clicks in the Audio view plays and the view tab turns to Playing Now.

#include <filesystem>
#include <string>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPlayingNowShown[] = "BuildLayout\tPlaying Now View: list";

class DesktopJumpOnPlayTest : public CDesktopTest {
protected:
    // Two songs in the library, played to no output, and the audio jump mode.
    void PrepareLibrary(int nJumpMode)
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        WriteTestWav(music / "first.wav", kTestWavSampleRate * 20);
        WriteTestWav(music / "second.wav", kTestWavSampleRate * 20);
        {
            CSettingsKey engine;
            ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", engine, kSettingsCreate));
            ASSERT_TRUE(engine.WriteString(u"Audio Output", u"fakesink"));
            CSettingsKey preferences;
            ASSERT_TRUE(OpenSettingsKey(u"Properties", preferences, kSettingsCreate));
            ASSERT_TRUE(preferences.WriteInt(u"General - Jump On Play Mode Audio", nJumpMode));
        }
        CloseSettingsRegistry();
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
    }

    // Audio in the tree, then a double-click on its first song; the log's mark before it.
    size_t DoubleClickFirstSong()
    {
        const size_t nBeforeAudio = ProgramLogMark();
        const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
        Desktop().Click(ptAudio.x, ptAudio.y);
        EXPECT_TRUE(WaitForProgramLogAfter(nBeforeAudio, "CFileViewListCtrl::ReloadFiles\t2 files"))
            << "Audio listed not both songs";
        SettledScreen();
        const size_t nBeforePlay = ProgramLogMark();
        const POINT ptFile = PointIn("Main Frame - HV View 1", kFirstSongInAudio);
        Desktop().Click(ptFile.x, ptFile.y);
        Desktop().Click(ptFile.x, ptFile.y);
        EXPECT_TRUE(WaitForProgramLogAfter(nBeforePlay, "Play succeeded")) << "the song did not play";
        return nBeforePlay;
    }
};

TEST_F(DesktopJumpOnPlayTest, ASongPlayedJumpsToPlayingNowWhenTheSettingSaysSo)
{
    PrepareLibrary(1);
    ASSERT_TRUE(StartOnDesktop());
    const size_t nBeforePlay = DoubleClickFirstSong();
    EXPECT_TRUE(WaitForProgramLogAfter(nBeforePlay, kPlayingNowShown)) << "the view tab did not turn to Playing Now";
    WaitForScreen("playing-now", [](const SScreenImage&) { return true; });
}

} // namespace
