// The audiobook service's activation bridge over a stand-in library built in the test tree: the
// order of the four calls and what each gets, cancel, a failed fetch and a failed answer; and the
// shipped program's case, no library at all: -1000 before anything is asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/framework/AudibleActivation.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/modules/LibraryHandle.h"
#include "ui/main/commands/OtherCommandHandler.h"

namespace {

using ConfigureFn = void (*)(int nGenerateResult, const char* pszRequestUrl);
using CallsFn = const char* (*)();

class AudibleActivationTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(m_fake.Load(CWString(u"" HALVORA_TEST_AUDIBLE_FOLDER) + kAudibleActivationLibrary));
        m_pfnConfigure = reinterpret_cast<ConfigureFn>(m_fake.GetProc(u"TestAudibleConfigure"));
        m_pfnCalls = reinterpret_cast<CallsFn>(m_fake.GetProc(u"TestAudibleCalls"));
        ASSERT_NE(m_pfnConfigure, nullptr);
        ASSERT_NE(m_pfnCalls, nullptr);
        m_server.SetAnswer("/activate", "SERVICE-ANSWER", "Content-Type: application/octet-stream\r\n");
    }
    // A bridge over the stand-in whose prompt answers with the login, or cancels without one.
    int Run(bool bActivate, const char16_t* pszUser, int nGenerateResult, const std::string& strRequest)
    {
        m_pfnConfigure(nGenerateResult, strRequest.c_str());
        AudibleActivation bridge(CWString(u"" HALVORA_TEST_AUDIBLE_FOLDER), [this, pszUser](CWString& u, CWString& p) {
            ++m_nPrompts;
            if (!pszUser)
                return false;
            u = pszUser;
            p = u"pässwörd";
            return true;
        });
        return bridge.Activate(bActivate);
    }
    std::string Calls() const { return m_pfnCalls(); }

    CLibraryHandle m_fake;
    ConfigureFn m_pfnConfigure = nullptr;
    CallsFn m_pfnCalls = nullptr;
    CHttpTestServer m_server;
    int m_nPrompts = 0;
};

TEST_F(AudibleActivationTest, TheFourEntryPointsRunInOrderWithTheLoginAndTheServicesAnswer)
{
    EXPECT_EQ(Run(true, u"Łucja", 0, m_server.Url("/activate?player=1")), 0);
    EXPECT_EQ(Calls(), "id(20);request(Łucja,pässwörd,software,Vantrel,Desktop,PLAYER-0001,0,0,1024);"
                       "generate(SERVICE-ANSWER,1024);set(ACT:SERVICE-ANSWER);");
    EXPECT_EQ(m_server.GetLastRequest().strQuery, "?player=1");

    EXPECT_EQ(Run(false, u"Łucja", 0, m_server.Url("/activate")), 0);
    EXPECT_NE(Calls().find(",PLAYER-0001,1,0,1024);"), std::string::npos) << "deactivation is not asked: " << Calls();
}

TEST_F(AudibleActivationTest, CancelFetchFailureAndAFailedAnswerStopTheChain)
{
    EXPECT_EQ(Run(true, nullptr, 0, m_server.Url("/activate")), kAudibleCancelled);
    EXPECT_EQ(Calls(), "") << "a cancelled login called the library";

    EXPECT_EQ(Run(true, u"u", 0, m_server.Url("/missing")), kAudibleFetchFailed);
    EXPECT_EQ(Calls().find("generate"), std::string::npos) << Calls();
    // The login never goes out in the clear to another host.
    const int nRequests = m_server.GetRequestCount();
    EXPECT_EQ(Run(true, u"u", 0, "http://activation.example/activate"), kAudibleFetchFailed);
    EXPECT_EQ(m_server.GetRequestCount(), nRequests);

    EXPECT_EQ(Run(true, u"u", -7, m_server.Url("/activate")), -7);
    EXPECT_NE(Calls().find("generate("), std::string::npos);
    EXPECT_EQ(Calls().find("set("), std::string::npos) << "a failed answer was stored";
    EXPECT_EQ(m_nPrompts, 4);
}

TEST_F(AudibleActivationTest, WithoutTheLibraryTheAnswerIsMinus1000AndNothingIsAsked)
{
    int nPrompts = 0;
    const auto fnPrompt = [&nPrompts](CWString&, CWString&) {
        ++nPrompts;
        return true;
    };
    AudibleActivation absent(CWString::FromUtf8(HomePath().string() + "/"), fnPrompt);
    EXPECT_FALSE(absent.HasLibrary());
    EXPECT_EQ(absent.Activate(true), kAudibleNoLibrary);
    EXPECT_EQ(nPrompts, 0);

    // The command as the program runs it: the module folder has no such library.
    InstallAudibleActivation();
    CMainFrameOtherHelper handler;
    EXPECT_EQ(handler.HandleCommand(HVC_AUDIOBOOK_ACTIVATION, 1), 1);
    SetAudiobookActivationRunner(nullptr);
}

} // namespace
