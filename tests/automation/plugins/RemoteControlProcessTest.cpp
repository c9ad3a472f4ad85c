// The built program, headless, as the product comes (remote controls on), with our LIRC
// plug-in selected: at start-up it connects to the test's lircd socket, and a button line
// from it becomes the command its mapping names. Tools > Options then shows the "Remote Control" page with the
// plug-in running and the learned button, and the Plug-in Manager shows the plug-in's page
// under "Remotes".

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "automation/plugins/ComRegistration.h"
#include "automation/plugins/RemoteControlHost.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace fs = std::filesystem;

namespace {

// Tools > "Options..." on the 1920 x 1080 headless desktop.
constexpr int kToolsX = 169;
constexpr int kToolsY = 13;
constexpr int kOptionsItemX = 190;
constexpr int kOptionsItemY = 268;
// Tools > "Plug-in Manager..." and, in the centred manager, the tree's "Interface" root.
constexpr int kPluginManagerItemX = 214;
constexpr int kPluginManagerItemY = 251;
constexpr int kInterfaceRootX = 734;
constexpr int kInterfaceRootY = 501;
constexpr int kVkEscape = 0x1B;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
// The Remote Control page's place in the list the Options dialog shows with remote controls on.
constexpr int kRemoteControlPageIndex = 10;

class RemoteControlProcessTest : public CHalvoraTest {
protected:
    // The LIRC plug-in registered and selected, volume up mapped to its button.
    static void PrepareSettings()
    {
        ASSERT_EQ(1, RegisterComDll(CModuleLoader::GetModuleFolder() + u"/" + kLircPluginModule));
        std::unique_ptr<CSettingsKey> spEntry = OpenPluginKey(u"RemoteControl", kLircPluginName, 2);
        ASSERT_NE(nullptr, spEntry);
        spEntry->WriteInt(u"Selected", 1);
        spEntry.reset();
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kTransmittersKey, key, kSettingsCreate));
        key.WriteString(kCurrentMappingSetting, u"10018,1,mceusb:KEY_VOLUMEUP");
        key.Close();
        // Options opens on the page it showed last.
        ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate));
        key.WriteInt(kSelectedOptionsPageSetting, kRemoteControlPageIndex);
        key.Close();
        CloseSettingsRegistry();
    }
    static int Listen(const std::string& strPath)
    {
        const int nListener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, strPath.c_str(), sizeof(address.sun_path) - 1);
        if (bind(nListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(nListener, 1) != 0) {
            close(nListener);
            return -1;
        }
        return nListener;
    }
    static bool Input(const fs::path& input, const std::string& strLine)
    {
        const bool bWritten = WriteProgramInput(input, strLine + '\n');
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return bWritten;
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y); }
    static std::string Type(int nKey) { return "type " + std::to_string(nKey); }
    bool Snapshot(const fs::path& input, const char* pszName) const
    {
        const fs::path shot = HomePath() / pszName;
        const bool bShot = WriteProgramInput(input, "snapshot " + shot.string() + '\n') && WaitForScreenshot(shot);
        if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
        return bShot;
    }
    static int AcceptWithin(int nListener, int nMs)
    {
        pollfd fd{nListener, POLLIN, 0};
        return poll(&fd, 1, nMs) == 1 ? accept(nListener, nullptr, nullptr) : -1;
    }
};

TEST_F(RemoteControlProcessTest, ALircButtonBecomesItsMappedCommand)
{
    PrepareSettings();
    const std::string strSocket = (HomePath() / "lircd").string();
    const int nListener = Listen(strSocket);
    ASSERT_GE(nListener, 0);
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"LIRC_SOCKET_PATH", strSocket}, {"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const int nClient = AcceptWithin(nListener, 60000);
    const std::string strLine = "000000037ff07bef 00 KEY_VOLUMEUP mceusb\n";
    const bool bSent = nClient >= 0 && write(nClient, strLine.data(), strLine.size()) == ssize_t(strLine.size());
    const bool bTaken = bSent &&
                        WaitForProgramLog("Code: mceusb:KEY_VOLUMEUP, Elapsed: 2147483647, Anti-repeat: "
                                          "250, HVC: 10018") &&
                        WaitForProgramLog("Accepted -- posting command");
    const bool bPage = bTaken && WaitForScreenshot(start.screenshot) && Input(input, Click(kToolsX, kToolsY)) &&
                       Input(input, Click(kOptionsItemX, kOptionsItemY)) &&
                       WaitForProgramLog("Options page: Remote Control") && Snapshot(input, "remote-control-page.png");
    // Below "Interface" come "Output" and "Remotes", whose first child is the plug-in.
    const bool bManager = bPage && Input(input, Type(kVkEscape)) && Input(input, Click(kToolsX, kToolsY)) &&
                          Input(input, Click(kPluginManagerItemX, kPluginManagerItemY)) &&
                          WaitForProgramLog("Plug-in Manager shown") &&
                          Input(input, Click(kInterfaceRootX, kInterfaceRootY)) && Input(input, Type(kVkDown)) &&
                          Input(input, Type(kVkDown)) && Input(input, Type(kVkRight)) && Input(input, Type(kVkDown)) &&
                          WaitForProgramLog("Page of Remotes: LIRC") && Snapshot(input, "remote-plugin-page.png");
    EXPECT_EQ(0, EndProgram(nProgram));
    if (nClient >= 0)
        close(nClient);
    close(nListener);
    EXPECT_GE(nClient, 0) << "the program's LIRC plug-in did not connect to lircd";
    EXPECT_TRUE(bTaken) << "the button did not become its mapped command";
    EXPECT_TRUE(bPage) << "Tools > Options did not show the Remote Control page";
    EXPECT_TRUE(bManager) << "the Plug-in Manager did not show the plug-in's page under Remotes";
}

} // namespace
