// Help > "Check for Updates..." on a desktop with a window manager: an offered package that was
// altered on its way is refused, and the finished check no longer counts as a running tool.

#include <gtest/gtest.h>

#include <filesystem>

#include "DesktopTest.h"
#include "dialogs/packages/PackageFixtures.h"
#include "dialogs/updates/UpdateCheck.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// From the main window's top left corner: the menu bar's "Help" and its "Check for Updates...".
constexpr POINT kHelpTitle{208, 14};
constexpr POINT kCheckForUpdatesItem{240, 58};

class DesktopUpdatesTest : public CDesktopTest {};

TEST_F(DesktopUpdatesTest, AnAlteredPackageIsRefusedAndTheFinishedCheckDoesNotHoldUpTheEnd)
{
    CHttpTestServer server;
    const std::string strZip = PackageZipBytes({{"vis.so", "visualizer 2"}});
    server.AddFile("altered.zip", PackageZipBytes({{"vis.so", "something else"}}));
    const std::string strDescription = UpdatePackDescription(server.Url("/files/altered.zip"), PackageSha256(strZip));
    server.AddFile("vis.xml", strDescription);
    server.SetAnswer("/update", UpdateOffer(server.Url("/files/vis.xml"), PackageSha256(strDescription)));
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Plugins", kSettingsCreate));
        ASSERT_TRUE(key.WriteString(CWString::FromUtf8(kUpdatePackName), u"1.0"));
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kUpdateAddressSetting, CWString::FromUtf8(server.Url("/update"))));
        // Only the menu checks: the start-up check is off.
        ASSERT_TRUE(key.WriteString(u"Startup - Check For New Version", u"(1:0)(1:1)"));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(StartOnDesktop());

    ASSERT_TRUE(OpenMenuBarMenu("help-menu", kHelpTitle));
    Desktop().Click(MainWindow().left + kCheckForUpdatesItem.x, MainWindow().top + kCheckForUpdatesItem.y);
    EXPECT_TRUE(WaitForProgramLog("Installer helper ended with exit code 4: The update was not installed: a "
                                  "downloaded file does not match its SHA-256"));

    EXPECT_FALSE(fs::exists(HomePath() / "data" / "Plugins" / "vis.so"));
    // The finished check is no running tool: the end of the session asks nothing.
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
