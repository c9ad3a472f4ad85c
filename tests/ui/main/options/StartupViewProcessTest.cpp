// The built program, headless, with the Startup options' Location stored before it starts: its
// view tab opens in the Video scheme, and with "Last Location" in the view it closed with.

#include <filesystem>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStartedLocationSetting = 12;
constexpr int kStartedVideoLocation = 4;
constexpr int kStartedLastLocation = 7;

class StartupViewProcessTest : public CHalvoraTest {
protected:
    static void StoreLocation(int nLocation)
    {
        ASSERT_TRUE(OpenPreferencesKey());
        (void)GetSettingsHelper().SetInt(kStartedLocationSetting, nLocation);
        ClosePreferencesKey();
        CloseSettingsRegistry();
    }
    // Starts the program, waits until its first view is shown and ends it; whether that view
    // was the one named.
    bool StartsIn(const std::string& strViewName)
    {
        SProgramStart start;
        start.screenshot = HomePath() / "desktop.png";
        fs::remove(start.screenshot);
        // Each start's log from its first line: the previous run's goes.
        fs::remove(HomePath() / "data" / "Log.txt");
        const pid_t nProgram = StartProgram({}, start);
        if (nProgram <= 0)
            return false;
        const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("View info name: " + strViewName);
        return EndProgram(nProgram) == 0 && bShown;
    }
};

TEST_F(StartupViewProcessTest, TheTabOpensInTheChosenLocationAndLastLocationInTheViewItClosedWith)
{
    StoreLocation(kStartedVideoLocation);
    EXPECT_TRUE(StartsIn("Video")) << "the Video location did not open the Video scheme";
    StoreLocation(kStartedLastLocation);
    EXPECT_TRUE(StartsIn("Video")) << "the last location was not the view the program closed with";
}

} // namespace
