// The reporting helper: events sent to the address the user set, as GETs with the event in the
// query; nothing without an address; a stop that does not wait for a network that is down. And
// the built program, on its first run after installing, reports "Install" there.

#include "app/core/EventReporterThread.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/net/NetworkInfo.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

class CReporterNetworkState final : public INetworkState {
public:
    explicit CReporterNetworkState(bool bAlive) : m_bAlive(bAlive) {}
    bool IsAlive() override { return m_bAlive; }

private:
    bool m_bAlive;
};

class EventReporterThreadTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        SetNetworkState(nullptr);
        CHalvoraTest::TearDown();
    }
};

TEST_F(EventReporterThreadTest, EachEventIsAGetOfTheAddressWithTheEventInItsQuery)
{
    const struct {
        const char16_t* pszAddress;
        const char16_t* pszEvent;
        const char16_t* pszExpected;
    } kCases[] = {
        {u"https://reports.example/in", u"Install", u"https://reports.example/in?event=Install"},
        {u"https://reports.example/in?id=7", u"Install", u"https://reports.example/in?id=7&event=Install"},
        {u"https://reports.example/in", u"A & B=c", u"https://reports.example/in?event=A%20%26%20B%3dc"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CEventReporterThread::EventAddress(c.pszAddress, c.pszEvent), CWString(c.pszExpected))
            << CWString(c.pszEvent).ToUtf8();

    CHttpTestServer server;
    server.SetAnswer("/report", "ok");
    {
        CEventReporterThread reporter(CWString::FromUtf8(server.Url("/report?from=test")));
        ASSERT_TRUE(reporter.QueueEvent(u"Install"));
        ASSERT_TRUE(reporter.QueueEvent(u"Second Event"));
        ASSERT_TRUE(WaitUntil([&] { return server.GetRequestCount() == 2; }));
    }
    const auto aRequests = server.GetRequests();
    ASSERT_EQ(aRequests.size(), 2u);
    EXPECT_EQ(aRequests[0].strMethod, "GET");
    EXPECT_EQ(aRequests[0].strPath, "/report");
    EXPECT_EQ(aRequests[0].strQuery, "?from=test&event=Install");
    EXPECT_EQ(aRequests[1].strQuery, "?from=test&event=Second%20Event");
}

TEST_F(EventReporterThreadTest, WithoutAnAddressNothingIsQueuedAndADownNetworkDoesNotHoldTheStop)
{
    CEventReporterThread silent{CWString()};
    EXPECT_FALSE(silent.QueueEvent(u"Install"));
    EXPECT_FALSE(silent.IsRunning()) << "no thread for nothing to send";

    SetNetworkState(std::make_shared<CReporterNetworkState>(false));
    // It would look at the network again only after a day.
    CEventReporterThread waiting(u"https://reports.example/in", 24 * 3600 * 1000);
    ASSERT_TRUE(waiting.QueueEvent(u"Install"));
    EXPECT_TRUE(waiting.IsRunning());
    EXPECT_TRUE(waiting.Stop(60000)) << "the wait for the network ends at the stop";
}

// The built program on its first run after installing, with a reporting address the user set.
TEST_F(EventReporterThreadTest, TheFirstRunAfterInstallingReportsInstallToTheUsersAddress)
{
    CHttpTestServer server;
    server.SetAnswer("/in", "ok");
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kEventReportingAddressSetting, CWString::FromUtf8(server.Url("/in"))));
        ASSERT_TRUE(key.Flush());
    }
    CloseSettingsRegistry();
    SProgramStart start;
    start.aEnvironment.emplace_back("HALVORA_DISPLAY", "headless");
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bReported = WaitUntil([&] { return server.GetRequestCount() > 0; });
    const bool bLogged = bReported && WaitForProgramLog("Install reported (HTTP 200)");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bReported) << "nothing reached the reporting address";
    EXPECT_EQ(server.GetLastRequest().strQuery, "?event=Install");
    EXPECT_TRUE(bLogged);
}

} // namespace
