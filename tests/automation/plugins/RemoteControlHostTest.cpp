// The remote-control host with our LIRC plug-in against a fake lircd socket: a button line
// becomes the mapped command, replies are no buttons, learning posts copies of the codes; a
// start that fails is tried again 12 s later on the program's clock unless everything stops;
// the listing, the one-selected rule and the command texts.

#include "automation/plugins/RemoteControlHost.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "automation/plugins/ComRegistration.h"
#include "platform/com/ClassFactory.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/HalvoraTest.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"

namespace {

// Drives the remote-control host and the LIRC plug-in through a local socket on which the test
// plays the daemon. SetUp points the plug-in at a socket path in the test's home and collects
// posted commands in m_aPosted. A test registers the plug-in, calls Listen before a start that
// should succeed, then Accept and Send; Pump delivers the window messages through which results
// and retries arrive. The poster is static and captures the fixture, so TearDown clears it before
// the fixture goes away.
class RemoteControlHostTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        (void)CoInitialize(nullptr);
        m_strSocket = (HomePath() / "lircd").string();
        setenv("LIRC_SOCKET_PATH", m_strSocket.c_str(), 1);
        CRCPluginsZN::SetCommandPoster([this](int nCommand, int nParameter) {
            m_aPosted.push_back({nCommand, nParameter});
        });
    }
    void TearDown() override
    {
        CRCPluginsZN::SetCommandPoster({});
        // Both descriptors start at -1, which marks them as not open, so tests that never listen
        // or accept close nothing.
        for (int nFile : {m_nClient, m_nListener}) {
            if (nFile >= 0)
                close(nFile);
        }
        unsetenv("LIRC_SOCKET_PATH");
        CoUninitialize();
        DetachUiThread();
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    static void RegisterLirc()
    {
        ASSERT_EQ(1, RegisterComDll(CModuleLoader::GetModuleFolder() + u"/" + kLircPluginModule));
    }
    void Listen()
    {
        m_nListener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // strncpy adds no terminator when it fills its limit. The zeroed struct and the limit of
        // one less than the array keep the path terminated.
        std::strncpy(address.sun_path, m_strSocket.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(0, bind(m_nListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        // Once the socket listens, a connection completes in the backlog before anyone accepts it.
        // That lets a test start the plug-in first and call Accept afterwards on the same thread.
        ASSERT_EQ(0, listen(m_nListener, 1));
    }
    // Blocks until a client connects, so call it only after a start that succeeded.
    void Accept() { m_nClient = accept(m_nListener, nullptr, nullptr); }
    void Send(const char* pszLines)
    {
        ASSERT_EQ(ssize_t(std::strlen(pszLines)), write(m_nClient, pszLines, std::strlen(pszLines)));
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // Pumps until the condition holds (the plug-in's thread reports in its own time).
    static bool PumpUntil(const std::function<bool()>& fnDone)
    {
        // Waits at most about one second: 500 rounds of 2 ms. The condition is checked once more
        // at the end, after the last round's messages.
        for (int i = 0; i < 500 && !fnDone(); ++i) {
            Pump();
            usleep(2000);
        }
        return fnDone();
    }

    struct SPosted {
        int nCommand, nParameter;
        bool operator==(const SPosted&) const = default;
    };
    std::string m_strSocket;
    int m_nListener = -1;
    int m_nClient = -1;
    std::vector<SPosted> m_aPosted;
};

TEST_F(RemoteControlHostTest, LircButtonsBecomeMappedCommandsAndLearnedCopies)
{
    RegisterLirc();
    Listen();
    CRCPluginsZN host;
    ASSERT_EQ(1u, host.GetPlugins().size());
    // A mapping holds command, parameter and button code. The volume button stands first but is
    // pressed second, so a match by position would show up.
    host.SetMappings({{10018, 1, u"mceusb:KEY_VOLUMEUP"}, {10000, 0, u"mceusb:KEY_PLAY"}});
    ASSERT_EQ(1, host.SelectPluginByName(kLircPluginName, 1, 1));
    Accept();
    // Starting from -1 makes the 0 checked below a value the host has written.
    int nFailed = -1;
    EXPECT_EQ(1, host.GetPluginState(kLircPluginName, nFailed));
    EXPECT_EQ(0, nFailed);

    // The reply block and a button line arrive in one write. The first posted command must be the
    // one for KEY_PLAY, so the lines of the reply posted nothing before it.
    Send("BEGIN\nSIGHUP\nEND\n000000037ff07bef 00 KEY_PLAY mceusb\n");
    ASSERT_TRUE(PumpUntil([&] { return !m_aPosted.empty(); }));
    EXPECT_EQ((SPosted{10000, 0}), m_aPosted[0]);
    // KEY_STOP has no mapping. The volume command coming second shows that this line was dropped.
    Send("000000037ff07bf0 00 KEY_STOP mceusb\n");
    Send("000000037ff07bef 00 KEY_VOLUMEUP mceusb\n");
    ASSERT_TRUE(PumpUntil([&] { return m_aPosted.size() == 2; }));
    EXPECT_EQ((SPosted{10018, 1}), m_aPosted[1]);

    // Learning: each code reaches the window as its own copy, and nothing is posted.
    VXHiddenWnd learner;
    ASSERT_TRUE(learner.CreateHidden());
    const HWND hLearner = learner.GetHwnd();
    host.SetLearnWindow(hLearner);
    host.TakeCommand(u"mceusb:KEY_1", 1000);
    host.TakeCommand(u"mceusb:KEY_2", 1000);
    std::vector<CWString> aLearned;
    MSG msg;
    // The message carries a heap CWString in wParam, and whoever takes the message owns it and
    // must delete it. Two codes sent before either is read must arrive as two strings.
    while (PeekMessageW(&msg, hLearner, GetRemoteIncomingCodeMessage(), GetRemoteIncomingCodeMessage(), PM_REMOVE)) {
        auto* pCode = reinterpret_cast<CWString*>(msg.wParam);
        aLearned.push_back(*pCode);
        delete pCode;
    }
    EXPECT_EQ((std::vector<CWString>{u"mceusb:KEY_1", u"mceusb:KEY_2"}), aLearned);
    EXPECT_EQ(2u, m_aPosted.size());
    host.SetLearnWindow(nullptr);

    host.StopAllPlugins();
    EXPECT_EQ(0, host.GetPluginState(kLircPluginName, nFailed));
    // Nothing runs: no code matches a mapping.
    host.TakeCommand(u"mceusb:KEY_PLAY", 1000);
    EXPECT_EQ(2u, m_aPosted.size());
}

TEST_F(RemoteControlHostTest, AFailedStartIsRetriedAfterTwelveSecondsUnlessStopped)
{
    RegisterLirc();
    CRCPluginsZN host;
    // No lircd yet: the start fails with its error code and waits for the retry.
    EXPECT_EQ(0, host.SelectPluginByName(kLircPluginName, 1, 1));
    // The index of the plug-in waiting for its retry; -1 means that none waits.
    EXPECT_EQ(0, host.GetRetryIndex());
    int nFailed = 0;
    // The return value stays 1 after a failed start, so nFailed is what tells a waiting plug-in
    // from a running one.
    EXPECT_EQ(1, host.GetPluginState(kLircPluginName, nFailed));
    EXPECT_EQ(1, nFailed);

    Listen();
    // The time is split to pin the limit: one millisecond short of the delay nothing may happen,
    // and the last millisecond makes the timer due for the next Pump.
    Clock().Advance(kRemoteRetryMs - 1);
    Pump();
    (void)host.GetPluginState(kLircPluginName, nFailed);
    EXPECT_EQ(1, nFailed);
    Clock().Advance(1);
    Pump();
    (void)host.GetPluginState(kLircPluginName, nFailed);
    EXPECT_EQ(0, nFailed);
    EXPECT_EQ(-1, host.GetRetryIndex());

    // Stopping everything before the retry cancels it.
    host.StopAllPlugins();
    close(m_nListener);
    // Back to -1 so that TearDown does not close the same descriptor again.
    m_nListener = -1;
    unlink(m_strSocket.c_str());
    EXPECT_EQ(0, host.StartPlugin(0));
    EXPECT_EQ(0, host.GetRetryIndex());
    host.StopAllPlugins();
    Clock().Advance(kRemoteRetryMs);
    Pump();
    EXPECT_EQ(0, host.GetPluginState(kLircPluginName, nFailed));
}

TEST_F(RemoteControlHostTest, ListsOnlyCompleteEntriesAndKeepsOneSelected)
{
    RegisterLirc();
    // "Half" gets no EIID and no Path, two of the values copied for "Second" below, so it must not
    // be listed.
    auto spKey = OpenRegistrySettingsKey(HKEY_CURRENT_USER, u"Plugins\\RemoteControl\\Half", kSettingsCreate);
    spKey->WriteInt(u"IVersion", 2);
    spKey->WriteString(u"CLSID", u"{6B0E3C51-8D2A-4F17-A43E-197C5D208B61}");
    spKey->WriteString(u"IID", u"{6B0E3C52-8D2A-4F17-A43E-197C5D208B61}");
    // A copy of the LIRC entry under another name stands in for a second plug-in.
    auto spLirc = OpenPluginKey(u"RemoteControl", kLircPluginName, 2);
    auto spCopy = OpenRegistrySettingsKey(HKEY_CURRENT_USER, u"Plugins\\RemoteControl\\Second", kSettingsCreate);
    for (const char16_t* pszValue : {u"CLSID", u"IID", u"EIID", u"Path"})
        spCopy->WriteString(pszValue, spLirc->ReadString(pszValue));
    spCopy->WriteInt(u"IVersion", 2);
    // "Second" starts out selected, so selecting the LIRC plug-in has to clear this mark in the
    // settings as well as in the host.
    spCopy->WriteInt(u"Selected", 1);

    CRCPluginsZN host;
    ASSERT_EQ(2u, host.GetPlugins().size());
    EXPECT_EQ(-1, host.FindPlugin(u"Half"));
    // With 0 as the last argument the call succeeds though no socket listens; with 1 the same
    // situation returned 0 in the retry test.
    EXPECT_EQ(1, host.SelectPluginByName(kLircPluginName, 1, 0));
    EXPECT_EQ(1, host.IsPluginSelected(kLircPluginName));
    EXPECT_EQ(0, host.IsPluginSelected(u"Second"));
    EXPECT_EQ(0, OpenPluginKey(u"RemoteControl", u"Second", 2)->ReadInt(u"Selected", -1));
    EXPECT_EQ(1, OpenPluginKey(u"RemoteControl", kLircPluginName, 2)->ReadInt(u"Selected", -1));
    EXPECT_EQ(0, host.SelectPluginByName(u"lirc", 1, 0));
    // The odd start value shows that an unknown name also resets the failure flag to 0.
    int nFailed = 7;
    EXPECT_EQ(0, host.GetPluginState(u"Unknown", nFailed));
    EXPECT_EQ(0, nFailed);

    struct SCase {
        const char16_t* pszText;
        int nResult, nCommand, nParameter;
    };
    // A number counts as the command itself, as 25001 does, but 9999 is refused. "Key '5'" gives
    // 27000 with the character's code, 0x35, as parameter.
    for (const SCase& test : {SCase{u"25001", 1, 25001, 0}, SCase{u"9999", 0, 0, 0}, SCase{u"Set Mode", 1, 22009, 0},
                              SCase{u"Key '5'", 1, 27000, 0x35}}) {
        // Both start at -1, so the refused "9999" must set them to 0 and not leave them untouched.
        int nCommand = -1, nParameter = -1;
        EXPECT_EQ(test.nResult, ParseRemoteCommandText(test.pszText, nCommand, nParameter))
            << CWString(test.pszText).ToUtf8();
        EXPECT_EQ(test.nCommand, nCommand) << CWString(test.pszText).ToUtf8();
        EXPECT_EQ(test.nParameter, nParameter) << CWString(test.pszText).ToUtf8();
    }
}

} // namespace
