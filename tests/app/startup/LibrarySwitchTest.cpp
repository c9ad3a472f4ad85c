// Loading a library over a loaded one: the busy tools are named to the user first, and a
// library whose tools cannot be stopped (an open tool window) stays loaded.

#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/UiThread.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"

namespace {

// An empty window type is enough: the tools core only has to hold it as open under a name.
class CLibrarySwitchWindow final : public IModelessWindow {};

class LibrarySwitchTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        // Records each question and gives a default answer, so that no box waits for a user.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            return SMessageBoxAnswer{};
        });
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
    }
    void TearDown() override
    {
        // The core goes first, while the responder and the preferences key it was created with are
        // still in place.
        DestroyHVCore();
        SetMessageBoxResponder({});
        ClosePreferencesKey();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    std::vector<std::string> m_astrBoxes;
};

} // namespace

TEST_F(LibrarySwitchTest, AnOpenToolWindowKeepsTheLoadedLibraryAndTheFirstLoadAsksNothing)
{
    ASSERT_EQ(LoadDefaultLibrary(false, -1), eLibraryLoaded);
    EXPECT_TRUE(m_astrBoxes.empty()) << "nothing was loaded before: no tools to stop";
    CHVToolsCore* pTools = GetToolsCore();
    ASSERT_NE(pTools, nullptr);
    auto* pWindow = new CLibrarySwitchWindow;
    ASSERT_TRUE(pTools->AddModelessWindow(pWindow, u"Cover Art"));

    // The refusal must leave the old library in use: the result is kLibraryKept, one box names the
    // window by the title passed to AddModelessWindow, and the library still counts as loaded.
    EXPECT_EQ(LoadDefaultLibrary(false, 1), kLibraryKept);
    ASSERT_EQ(m_astrBoxes.size(), 1u);
    EXPECT_NE(m_astrBoxes[0].find("can not perform this action while tools are running"), std::string::npos);
    EXPECT_NE(m_astrBoxes[0].find("    Cover Art"), std::string::npos);
    EXPECT_TRUE(GetHVDB()->IsLoaded()) << "the library in use stays";

    ASSERT_TRUE(pTools->RemoveModelessWindow(pWindow));
    // With the window removed, loading over the loaded library goes through. The count is still
    // the 1 from the refused attempt, so no second box was shown.
    EXPECT_EQ(LoadDefaultLibrary(false, -1), eLibraryLoaded);
    EXPECT_EQ(m_astrBoxes.size(), 1u) << "no busy tool: no question";
}
