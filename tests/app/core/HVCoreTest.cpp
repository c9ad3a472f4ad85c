/*
 * Checks the life of the core object: the order its parts are created and deleted in, what the
 * global accessors answer before, during and after, and which concrete types each kind of core
 * makes. The order is read back from the debug log, so those tests start the log before making a
 * core and stop it before opening the file. The current core lives in the global g_pCore, which
 * each test fills and the fixture empties.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "core/DebugOutput.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/base/ThreadId.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "support/HalvoraTest.h"
#include "system/log/DebugLog.h"
#include "system/log/LogCategories.h"

namespace {

class HVCoreTest : public CHalvoraTest {
protected:
    // The core goes before the log stops, since deleting its parts writes log lines, and both go
    // before the base fixture is taken down.
    void TearDown() override
    {
        g_pCore.Reset();
        CDebugLog::Instance().Stop();
        CHalvoraTest::TearDown();
    }

    static void StartGeneralLog()
    {
        SetDebugOutputEnabled(false);
        CDebugLog::Instance().SaveSettings(eLogGeneral, false, true);
        // A failing ASSERT leaves only this helper, not the test that called it; the test then
        // goes on and fails at its log comparison.
        ASSERT_TRUE(CDebugLog::Instance().Start());
    }

    // The core's own lines of the log, in order.
    static std::vector<std::string> CoreLogTexts()
    {
        std::vector<std::string> aTexts;
        std::ifstream file(GetLogFilePath().ToUtf8());
        // A line has five fields divided by tabs: three of any content, the function and the text.
        // Only functions of CHVCore itself match, so a line from CHVToolsCore::Destroy is passed
        // over. Group 1 is the whole text, such as "Creating DB".
        const std::regex pattern(R"(^[^\t]*\t[^\t]*\t[^\t]*\tCHVCore::\w+\t((Creating|Deleting) .*)$)");
        for (std::string strLine; std::getline(file, strLine);) {
            std::smatch match;
            if (std::regex_match(strLine, match, pattern))
                aTexts.push_back(match[1]);
        }
        return aTexts;
    }

    static bool AllAccessorsNull()
    {
        return !GetPlayerCore() && !GetUICore() && !GetToolsCore() && !GetDBCore() && !GetRouter() && !GetFactory() &&
               !GetFlavor();
    }
};

} // namespace

TEST_F(HVCoreTest, PartsAreCreatedAndDeletedInTheirOrdersAndAccessorsAnswerNullOutsideTheCore)
{
    StartGeneralLog();
    EXPECT_TRUE(AllAccessorsNull());
    g_pCore.Reset(new CHVPlayerAppCore);
    EXPECT_TRUE(AllAccessorsNull()) << "nothing before Create";
    EXPECT_TRUE(g_pCore->Create());
    EXPECT_TRUE(GetPlayerCore() && GetUICore() && GetToolsCore() && GetDBCore() && GetRouter() && GetFactory() &&
                GetFlavor());
    g_pCore->Destroy();
    EXPECT_TRUE(AllAccessorsNull());
    g_pCore.Reset();
    EXPECT_TRUE(AllAccessorsNull());
    CDebugLog::Instance().Stop();

    // Deletion is not the reverse of creation: the UI goes first although the router was created
    // last, and factory and flavor, created first, go last in that same order.
    const std::vector<std::string> aDeletes = {"Deleting UI",     "Deleting Tools",   "Deleting Player", "Deleting DB",
                                               "Deleting Router", "Deleting Factory", "Deleting Flavor"};
    std::vector<std::string> aExpected = {"Creating factory", "Creating flavor", "Creating DB",    "Creating player",
                                          "Creating UI",      "Creating tools",  "Creating router"};
    // Destroy, then again from the destructor: the lines repeat, nothing is deleted twice.
    aExpected.insert(aExpected.end(), aDeletes.begin(), aDeletes.end());
    aExpected.insert(aExpected.end(), aDeletes.begin(), aDeletes.end());
    EXPECT_EQ(aExpected, CoreLogTexts());
}

TEST_F(HVCoreTest, AShutdownDestroysTheToolsOnce)
{
    StartGeneralLog();
    g_pCore.Reset(new CHVPlayerAppCore);
    g_pCore->Create();
    ASSERT_NE(GetToolsCore()->GetMediaModeHelper(), nullptr);
    // The shutdown destroys the tools, then deletes the core with its empty tools core.
    EXPECT_TRUE(GetToolsCore()->Destroy());
    // The core's destructor destroys its parts again, but the tools core is already empty and must
    // not write a second start line.
    g_pCore.Reset();
    CDebugLog::Instance().Stop();

    std::ifstream file(GetLogFilePath().ToUtf8());
    int nDestroys = 0;
    for (std::string strLine; std::getline(file, strLine);)
        nDestroys += strLine.find("\tCHVToolsCore::Destroy\tStart") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, nDestroys);
}

// The dynamic types of the core's parts, each read once.
const std::type_info& ToolsCoreType()
{
    // On a reference to a polymorphic class typeid gives the type of the actual object. Binding
    // the reference first keeps the accessor call out of the typeid operand.
    const CHVToolsCore& tools = *GetToolsCore();
    return typeid(tools);
}
const std::type_info& FactoryType()
{
    const auto& factory = *GetFactory();
    return typeid(factory);
}
const std::type_info& FlavorType()
{
    const auto& flavor = *GetFlavor();
    return typeid(flavor);
}

TEST_F(HVCoreTest, TheApplicationsCoreMakesItsOwnToolsFactoryAndFlavor)
{
    g_pCore.Reset(new CHVPlayerAppCore);
    g_pCore->Create();
    EXPECT_EQ(typeid(CHVPlayerAppToolsCore), ToolsCoreType());
    EXPECT_EQ(typeid(CHVPlayerAppFactory), FactoryType());
    EXPECT_EQ(typeid(CHVPlayerAppFlavor), FlavorType());

    // The same global now holds the plain core, so the accessors must give the base types and
    // nothing kept from the application's core.
    g_pCore.Reset(new CHVCore);
    g_pCore->Create();
    EXPECT_EQ(typeid(CHVToolsCore), ToolsCoreType());
    EXPECT_EQ(typeid(CHVFactory), FactoryType());
    EXPECT_EQ(typeid(CHVFlavor), FlavorType());
}

TEST_F(HVCoreTest, ARecreatedPartIsBuiltBeforeTheOldOneGoes)
{
    g_pCore.Reset(new CHVCore);
    // CreateRouter is called without Create, which shows that a single part can be made on its
    // own.
    ASSERT_TRUE(g_pCore->CreateRouter());
    const CHVRouter* pOld = GetRouter();
    ASSERT_TRUE(g_pCore->CreateRouter());
    // Two objects alive together cannot share an address, whereas a router freed first could have
    // left its address to the new one. pOld may be dangling here and is only compared.
    EXPECT_NE(pOld, GetRouter()) << "the old router was still alive while the new one was made";
    EXPECT_EQ(GetCurrentThreadId(), g_pCore->GetCreatorThreadId());
}
