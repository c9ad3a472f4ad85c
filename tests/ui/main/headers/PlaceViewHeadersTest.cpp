// The compact place headers: Drives and Devices shows its place's tooltip and no button;
// Services & Plug-ins adds the plug-in manager's button, named by the command's own text, whose
// click posts the command.

#include "ui/main/headers/PlaceViewHeaders.h"
#include "app/core/RecentCommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "../uicore/UICoreTestSupport.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/Window.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// Creates both headers through their factory functions over a recording view window, then reads
// back their text, their buttons and the commands that reach the window. A stub place supplies the
// tooltip and stub menu services supply the button's caption, so neither depends on real menus.
// The menu services are shared state: SetUp installs the fixture's member and TearDown removes it
// again.
class CTooltipPlace final : public CHVViewInfo {
public:
    CTooltipPlace() : CHVViewInfo(0) {}
    CWString GetTooltip() const override { return u"Your drives and devices"; }
};

class CPluginTextServices final : public IHVMenuServices {
public:
    bool IsCommandOffered(int, intptr_t) override { return true; }
    LRESULT SendCommand(const HVCommand&) override { return 0; }
    // The stub takes no command and records none; the click test looks for its command in the
    // recorder window.
    BOOL PostCommand(const HVCommand&) override { return FALSE; }
    CWString GetCommandText(int nCode, intptr_t, bool) override
    {
        // One code has a caption, so a button that asked for the text of a different command would
        // fail the comparison below.
        return nCode == kHeaderPluginManagerCommand ? CWString(u"Plug-in Manager") : CWString();
    }
    CMRUCommandHelper* GetRecentCommands() override { return nullptr; }
};

class PlaceViewHeadersTest : public CUICoreTest {
protected:
    void SetUp() override
    {
        CUICoreTest::SetUp();
        RegisterStandardControls();
        m_hView = MakeRecorder();
        // Installed after the base set-up and before a header exists, because the header takes its
        // button caption from these services.
        SetMenuServices(&m_services);
    }
    void TearDown() override
    {
        // The services are a member of the fixture, so the shared pointer must be cleared before
        // the fixture is destroyed.
        SetMenuServices(nullptr);
        CUICoreTest::TearDown();
    }
    HWND m_hView = nullptr;
    CTooltipPlace m_place;
    CPluginTextServices m_services;
};

TEST_F(PlaceViewHeadersTest, TheDrivesHeaderShowsThePlacesTooltipAndNoButton)
{
    const auto spHeader = CreateDrivesViewHeader(m_place, VXWndRef::FromHwnd(m_hView), nullptr);
    ASSERT_NE(nullptr, spHeader);
    spHeader->UpdateUI();
    ASSERT_NE(nullptr, spHeader->GetTextItem());
    EXPECT_EQ(CWString(u"Your drives and devices"), spHeader->GetTextItem()->GetString(u"Text"));
    EXPECT_EQ(1, spHeader->IsExpanded());
    std::vector<VXSkinItem*> apLeft;
    std::vector<VXSkinItem*> apRight;
    // Both lists are checked, so a button on either side of the header would fail the test.
    spHeader->GetButtons(apLeft, apRight);
    EXPECT_TRUE(apLeft.empty());
    EXPECT_TRUE(apRight.empty());
}

TEST_F(PlaceViewHeadersTest, TheServicesHeadersButtonOpensThePluginManager)
{
    const auto spHeader = CreateServicesViewHeader(m_place, VXWndRef::FromHwnd(m_hView), nullptr);
    ASSERT_NE(nullptr, spHeader);
    // The factory returns the general header type; the cast proves which header was made and gives
    // access to its plug-in button.
    auto* pServices = dynamic_cast<CServicesViewHeaderWnd*>(spHeader.get());
    ASSERT_NE(nullptr, pServices);
    pServices->UpdateUI();
    ASSERT_NE(nullptr, pServices->GetPluginsButton());
    EXPECT_EQ(CWString(u"Plug-in Manager"), pServices->GetPluginsButton()->GetString(u"Text"));
    pServices->OnItemClicked(0, pServices->GetPluginsButton());
    // The click posts its command, so the queue has to be pumped before the recorder can have seen
    // it; exactly one must arrive.
    Pump();
    EXPECT_EQ(1u, CommandsWithCode(kHeaderPluginManagerCommand).size());
}

} // namespace
