// The built program, headless, with remote controls on and our LIRC plug-in selected: at
// start-up it connects to the test's lircd socket, and a button line from it becomes the
// command its mapping names.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "automation/plugins/ComRegistration.h"
#include "automation/plugins/RemoteControlHost.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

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
    SProgramStart start;
    start.aEnvironment = {{"HALVORA_PRODUCT_OPTIONS", "17"}, {"LIRC_SOCKET_PATH", strSocket}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const int nClient = AcceptWithin(nListener, 60000);
    const std::string strLine = "000000037ff07bef 00 KEY_VOLUMEUP mceusb\n";
    const bool bSent = nClient >= 0 && write(nClient, strLine.data(), strLine.size()) == ssize_t(strLine.size());
    const bool bTaken = bSent && WaitForProgramLog("Code: mceusb:KEY_VOLUMEUP, Elapsed: 2147483647, Anti-repeat: "
                                                   "250, HVC: 10018") &&
                        WaitForProgramLog("Accepted -- posting command");
    EXPECT_EQ(0, EndProgram(nProgram));
    if (nClient >= 0)
        close(nClient);
    close(nListener);
    EXPECT_GE(nClient, 0) << "the program's LIRC plug-in did not connect to lircd";
    EXPECT_TRUE(bTaken) << "the button did not become its mapped command";
}

} // namespace
