// The built program as a user runs it, headless in a fresh home folder: the mode it is started
// in, or the one it stored at its last end, is what it leaves stored with its placement.

#include <string>
#include <vector>

#include "app/startup/SingleInstance.h"
#include "platform/window/Placement.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/ipc/PostString.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

class UIModesProcessTest : public CHalvoraTest {
protected:
    // Starts the program, waits until it runs, ends it as the session's end does; its exit code.
    static int RunProgramUntilReady(const std::vector<std::string>& aArguments)
    {
        const pid_t nPid = StartProgram(aArguments);
        if (nPid <= 0)
            return -1;
        WaitUntil([] { return CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); });
        return EndProgram(nPid);
    }
    static void Write(const char16_t* pszName, int nValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate));
        key.WriteInt(pszName, nValue);
        key.Close();
        CloseSettingsRegistry();
    }
    static void Write(const char16_t* pszName, const WINDOWPLACEMENT& placement)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate));
        key.WriteBinary(pszName, &placement, sizeof(placement));
        key.Close();
        CloseSettingsRegistry();
    }
    // A value of "Properties" as the program left it on disk.
    static int ReadInt(const char16_t* pszName, int nDefault)
    {
        CloseSettingsRegistry();
        CSettingsKey key;
        return OpenSettingsKey(kPreferencesKeyName, key) ? key.ReadInt(pszName, nDefault) : nDefault;
    }
    // The stored placement; length 0 when none is stored.
    static WINDOWPLACEMENT ReadPlacement(const char16_t* pszName)
    {
        CloseSettingsRegistry();
        WINDOWPLACEMENT placement{};
        CSettingsKey key;
        if (!OpenSettingsKey(kPreferencesKeyName, key) ||
            key.ReadBinary(pszName, &placement, sizeof(placement)) != static_cast<int>(sizeof(placement)))
            placement = WINDOWPLACEMENT{};
        return placement;
    }
};

TEST_F(UIModesProcessTest, TheStandardPlacementSurvivesARunAndTheMiniSwitchKeepsTheSlimViewsOwn)
{
    WINDOWPLACEMENT stored{};
    stored.length = sizeof(stored);
    stored.showCmd = SW_SHOWNORMAL;
    stored.ptMinPosition = stored.ptMaxPosition = POINT{-1, -1};
    stored.rcNormalPosition = RECT{120, 80, 900, 640};
    Write(u"Placement (Standard)", stored);

    ASSERT_EQ(0, RunProgramUntilReady({}));
    EXPECT_EQ(0, ReadInt(u"Last UI Mode", -1));
    const WINDOWPLACEMENT standard = ReadPlacement(u"Placement (Standard)");
    EXPECT_EQ(44u, standard.length);
    EXPECT_EQ(780, standard.rcNormalPosition.right - standard.rcNormalPosition.left)
        << "the frame was placed as stored and saved as it was";
    EXPECT_EQ(560, standard.rcNormalPosition.bottom - standard.rcNormalPosition.top);
    EXPECT_EQ(0u, ReadPlacement(u"Placement (Slim View)").length);

    // "/Mini" starts the slim view, whose placement is stored under its own name.
    ASSERT_EQ(0, RunProgramUntilReady({"/Mini"}));
    EXPECT_EQ(1, ReadInt(u"Last UI Mode", -1));
    EXPECT_EQ(44u, ReadPlacement(u"Placement (Slim View)").length);
}

TEST_F(UIModesProcessTest, AStartThatRestoresTheLastModeOpensTheStoredDisplayView)
{
    // "Startup - Mode (1)" -4: the mode of the last shutdown.
    Write(u"Startup - Mode (1)", -4);
    Write(u"Last UI Mode", 2);
    Write(u"UI Core - Display View Windowed", 0);

    ASSERT_EQ(0, RunProgramUntilReady({}));
    EXPECT_EQ(2, ReadInt(u"Last UI Mode", -1));
    EXPECT_EQ(0u, ReadPlacement(u"Placement (Standard)").length) << "full screen stores no placement";

    // The hidden mode is never restored: the program comes back in the standard mode.
    Write(u"Last UI Mode", -1000);
    ASSERT_EQ(0, RunProgramUntilReady({}));
    EXPECT_EQ(0, ReadInt(u"Last UI Mode", -1));
}

} // namespace
