// Girder plug-ins with the tests' library: it is refused unless it takes API 1; registering
// writes its entry, the remote-control host lists, starts and stops it, and its buttons reach
// the mapping through its own comparison; events carry the time since the previous one; a
// second library registered later never takes over the running one's entry points.

#include "automation/plugins/GirderHost.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "automation/plugins/RemoteControlHost.h"
#include "platform/com/ClassFactory.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/HalvoraTest.h"
#include "system/modules/RemotePluginAbi.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/HiddenWnd.h"

namespace fs = std::filesystem;

namespace {

// The library as the test steers it, loaded beside the host's handle (the same instance).
class CGirderControl {
public:
    // dlopen on a path that is already loaded gives the same library and raises its reference
    // count, so settings made here are seen by the host. This reference also keeps the library's
    // state alive while the host loads and frees its own.
    explicit CGirderControl(const std::string& strPath) : m_pLibrary(dlopen(strPath.c_str(), RTLD_NOW)) {}
    ~CGirderControl()
    {
        if (m_pLibrary)
            dlclose(m_pLibrary);
    }
    bool IsLoaded() const { return m_pLibrary != nullptr; }
    // Sets how the library will behave and empties its call log, so Calls() afterwards shows just
    // what followed. The other members look up functions through the same handle, so IsLoaded()
    // has to be checked first.
    void Setup(int nApi, int nStarts, int nReadyAfter) const
    {
        reinterpret_cast<void (*)(int32_t, int32_t, int32_t)>(dlsym(m_pLibrary, "test_girder_setup"))(nApi, nStarts,
                                                                                                      nReadyAfter);
    }
    // The log is one string with a semicolon after every call, such as "stop;close;"; the buffer
    // starts zeroed, so an empty log gives "".
    std::string Calls() const
    {
        char szCalls[4096] = {};
        reinterpret_cast<void (*)(char*, int32_t)>(dlsym(m_pLibrary, "test_girder_calls"))(szCalls, sizeof(szCalls));
        return szCalls;
    }
    int Send(const char* pszEvent) const
    {
        return reinterpret_cast<int32_t (*)(const char*)>(dlsym(m_pLibrary, "test_girder_send"))(pszEvent);
    }

private:
    void* m_pLibrary;
};

class GirderHostTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        (void)CoInitialize(nullptr);
        // Replaces the posting of commands with a note in m_astrPosted, written as "command
        // parameter".
        CRCPluginsZN::SetCommandPoster([this](int nCommand, int nParameter) {
            m_astrPosted.push_back(std::to_string(nCommand) + " " + std::to_string(nParameter));
        });
    }
    void TearDown() override
    {
        // The poster is static and captures this fixture, so it must be reset or it would outlive
        // the object it points to.
        CRCPluginsZN::SetCommandPoster({});
        CoUninitialize();
        DetachUiThread();
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    // Dispatches what is queued and returns once the queue is empty; it does not wait for messages
    // still to come.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    const std::string m_strLibrary = HALVORA_TEST_GIRDER_PLUGIN;
    std::vector<std::string> m_astrPosted;
};

TEST_F(GirderHostTest, ALibraryLoadsOnlyWhenItTakesApiOne)
{
    const CGirderControl control(m_strLibrary);
    ASSERT_TRUE(control.IsLoaded());
    struct SCase {
        int nApi;
        int nLoaded;
    };
    for (const SCase& test : {SCase{1, 1}, SCase{2, 0}}) {
        control.Setup(test.nApi, 1, 0);
        GirderLibrary library;
        EXPECT_EQ(test.nLoaded, LoadGirderPlugin(library, CWString::FromUtf8(m_strLibrary), nullptr)) << test.nApi;
        // The refused library logs the same two calls as the accepted one, so the refusal shows in
        // the result alone.
        EXPECT_EQ("api 1;open 3 2 9;", control.Calls()) << test.nApi;
    }
    GirderLibrary refused;
    // Relies on the last pass of the loop, which left the library set to API 2.
    EXPECT_EQ(0, RegisterGirderPlugin(refused, CWString::FromUtf8(m_strLibrary)));
    EXPECT_EQ(nullptr, OpenPluginKey(kRemoteControlCategory, u"Test Girder", 2)) << "a refused library writes nothing";
}

TEST_F(GirderHostTest, EventsCarryTheTimeSinceThePreviousOneAndXmlNeverMatchesPlainText)
{
    const CGirderControl control(m_strLibrary);
    control.Setup(1, 1, 0);
    VXHiddenWnd target;
    ASSERT_TRUE(target.CreateHidden());
    GirderLibrary library;
    ASSERT_EQ(1, LoadGirderPlugin(library, CWString::FromUtf8(m_strLibrary), target.GetHwnd()));
    EXPECT_EQ(1, control.Send("first"));
    // Moves the test clock rather than waiting, so the distance between the events is exactly 40.
    Clock().Advance(40);
    EXPECT_EQ(1, control.Send("second"));
    std::vector<std::string> astrEvents;
    MSG msg;
    while (
        PeekMessageW(&msg, target.GetHwnd(), GetRemoteCommandCodeMessage(), GetRemoteCommandCodeMessage(), PM_REMOVE)) {
        // The message carries a heap string that now belongs to the receiver; the unique_ptr frees
        // it. The time since the previous event travels in lParam.
        std::unique_ptr<std::string> spText(reinterpret_cast<std::string*>(msg.wParam));
        astrEvents.push_back(*spText + " " + std::to_string(msg.lParam));
    }
    ASSERT_EQ(2u, astrEvents.size());
    // The first event has no earlier one to measure from, so just the second one's time is
    // checked.
    EXPECT_EQ("second 40", astrEvents[1]);

    control.Setup(1, 1, 0);
    // One side is XML and the other plain text, so the answer is 0 before the library's comparison
    // is reached; the log emptied just above proves it.
    EXPECT_EQ(0, GirderCompareCodes(library, u"<Event><XML/></Event>", u"plain"));
    EXPECT_EQ("", control.Calls()) << "the library is not asked";
    // Texts of the same kind go to the library, whose comparison accepts a difference in case.
    EXPECT_EQ(1, GirderCompareCodes(library, u"PLAIN", u"plain"));
    EXPECT_EQ("compare PLAIN plain;", control.Calls());
}

TEST_F(GirderHostTest, ARegisteredLibraryRunsUnderTheHostUntilStoppedWhateverIsRegisteredLater)
{
    const CGirderControl control(m_strLibrary);
    control.Setup(1, 1, 2);
    {
        // The block ends the registering handle's life before the host loads the plug-in for
        // itself.
        GirderLibrary library;
        ASSERT_EQ(1, RegisterGirderPlugin(library, CWString::FromUtf8(m_strLibrary)));
    }
    std::unique_ptr<CSettingsKey> spEntry = OpenPluginKey(kRemoteControlCategory, u"Test Girder", 2);
    ASSERT_NE(nullptr, spEntry);
    EXPECT_EQ(1, spEntry->ReadInt(u"GirderPlugin", 0));
    EXPECT_EQ(CWString::FromUtf8(m_strLibrary), spEntry->ReadString(u"Filename"));
    EXPECT_EQ(u"1.5", spEntry->ReadString(u"Version"));
    EXPECT_EQ(u"https://www.promixis.com/", spEntry->ReadString(u"URL"));
    spEntry.reset();

    CRCPluginsZN host;
    ASSERT_EQ(0, host.FindPlugin(u"Test Girder"));
    // Ties the button text VOLUME_UP to command 10018 with parameter 1. The event sent below is in
    // lower case, so it matches just because the library compares without regard to case.
    host.SetMappings({{10018, 1, u"VOLUME_UP"}});
    control.Setup(1, 1, 2);
    ASSERT_EQ(1, host.SelectPluginByName(u"Test Girder", 1, 1));
    // Starts at -1 so that the 0 expected below shows that the call wrote it.
    int nFailed = -1;
    EXPECT_EQ(1, host.GetPluginState(u"Test Girder", nFailed));
    EXPECT_EQ(0, nFailed);

    EXPECT_EQ(1, control.Send("volume_up"));
    // The event waits in the thread's queue, so nothing is posted until the queue has been pumped.
    Pump();
    EXPECT_EQ((std::vector<std::string>{"10018 1"}), m_astrPosted) << "matched by the library's comparison";

    // A copy of the library registered now has entry points of its own.
    const fs::path copy = HomePath() / "Copy.so";
    // A copy is another file to the loader, so it gets variables and a call log of its own, while
    // control stays bound to the first library.
    fs::copy_file(m_strLibrary, copy);
    {
        GirderLibrary second;
        ASSERT_EQ(1, RegisterGirderPlugin(second, CWString::FromUtf8(copy.string())));
    }
    // Empties the first library's log so that it holds just the stopping.
    control.Setup(1, 1, 2);
    host.StopAllPlugins();
    // With a ready count of 2 the library is asked three times, the middle figure falling by 500
    // from 5000 to 4000, and is then stopped and closed. Calls made into the copy would be missing
    // from this log.
    EXPECT_EQ("info 1 5000 0;info 1 4500 0;info 1 4000 0;stop;close;", control.Calls());
    EXPECT_EQ(0, host.GetPluginState(u"Test Girder", nFailed));
}

TEST_F(GirderHostTest, AStartThatFailsReportsItsCodeAndText)
{
    const CGirderControl control(m_strLibrary);
    // The second argument of 0 makes the library's start fail, while loading still succeeds.
    control.Setup(1, 0, 0);
    GirderLibrary library;
    ASSERT_EQ(1, LoadGirderPlugin(library, CWString::FromUtf8(m_strLibrary), nullptr));
    int nCode = 0;
    CWString strText;
    EXPECT_EQ(0, StartGirderPlugin(library, nCode, strText));
    // The code and the text come back through the arguments; the code was 0 before the call, so 1
    // shows that it was set.
    EXPECT_EQ(1, nCode);
    EXPECT_EQ(u"Failed to start Girder Plugin\n", strText);
    EXPECT_FALSE(library.IsStarted());
}

} // namespace
