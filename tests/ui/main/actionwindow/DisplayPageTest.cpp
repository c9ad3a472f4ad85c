// The playback display page: its height from the engine window's answer (185 while it shows,
// 64 otherwise or when it does not answer, 185 without one), a pane that cannot be closed, and
// its own attachment notice not laying it out again.

#include <gtest/gtest.h>

#include "ActionWindowTestSupport.h"
#include "platform/window/Message.h"
#include "system/commands/HVCommand.h"
#include "ui/main/actionwindow/ActionWindowPageDisplay.h"
#include "ui/main/actionwindow/InfoPagesInstall.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"

namespace {

// An engine display window that answers its state with the given value.
class CEngineWindow : public kit_test::CRecordingWnd {
public:
    int m_nState = 0;
    // When false, the query falls through to the base window and the caller's state value is left
    // untouched.
    bool m_bAnswers = true;

protected:
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == kEngineDisplayState && m_bAnswers) {
            // The sender passes the address of its own int in wParam and reads the state from
            // there; the return value only says that the window answered. This works because
            // sender and window share one process.
            reinterpret_cast<int*>(wParam)[0] = m_nState;
            return 1;
        }
        return kit_test::CRecordingWnd::WindowProc(nMessage, wParam, lParam);
    }
};

class DisplayPageTest : public action_test::CActionWindowTest {
protected:
    void TearDown() override
    {
        // Takes out the makers that InstallActionWindowInfoPages registered, so the next test
        // starts without them.
        for (const char16_t* pszName : {kDisplayPageName, u"Stats", u"Format", u"Synchronize Library", u"Progress"})
            SetActionWindowPageMaker(pszName, nullptr);
        action_test::CActionWindowTest::TearDown();
    }
};

TEST_F(DisplayPageTest, TheHeightFollowsTheEngineWindowsAnswer)
{
    // A missing window and a silent one are treated differently: null gives the tall page, while a
    // window that does not answer gives the short one, as if its state were 0.
    EXPECT_EQ(kDisplayPageTall, DisplayPageHeight(nullptr));
    CEngineWindow engine;
    ASSERT_TRUE(CreateTop(&engine));
    engine.m_nState = 1;
    EXPECT_EQ(kDisplayPageTall, DisplayPageHeight(engine.GetHwnd()));
    engine.m_nState = 0;
    EXPECT_EQ(kDisplayPageShort, DisplayPageHeight(engine.GetHwnd()));
    engine.m_bAnswers = false;
    EXPECT_EQ(kDisplayPageShort, DisplayPageHeight(engine.GetHwnd())) << "no answer leaves the state at 0";
    // The window object is a local, so its window is destroyed here, before the object itself goes
    // out of scope.
    engine.Destroy();
}

TEST_F(DisplayPageTest, ThePaneStaysAndItsOwnAttachmentCausesNoLayout)
{
    InstallActionWindowInfoPages();
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pPane = actions.ShowPage(kDisplayPageName, CWString(), false, true, nullptr, true);
    ASSERT_NE(nullptr, pPane);
    auto* pPage = dynamic_cast<CActionWindowPageDisplay*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    // Lets the messages queued by opening the pane run first, so a late layout cannot be counted
    // among those compared below.
    Pump();
    EXPECT_EQ(kDisplayPageTall, pPage->GetPreferredHeight()) << "no zone: the tall page";
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"Display", strTitle);
    // A result of 0 means the pane refused to close; the FindPane check at the end confirms it is
    // still in the stack after the later messages.
    EXPECT_EQ(0, pPane->RequestClose());
    // Layouts are compared by count: the notice naming the page's own window must leave the number
    // as it is, and the same notice with 0 must raise it. Both are sent, so the count is up to
    // date as soon as each call returns.
    const int nLayouts = pPage->GetLayoutCount();
    ::SendMessageW(pPage->GetHwnd(), WM_HVCOMMAND, 34038, reinterpret_cast<LPARAM>(pPage->GetHwnd()));
    EXPECT_EQ(nLayouts, pPage->GetLayoutCount());
    ::SendMessageW(pPage->GetHwnd(), WM_HVCOMMAND, 34038, 0);
    EXPECT_LT(nLayouts, pPage->GetLayoutCount());
    EXPECT_NE(nullptr, actions.FindPane(kDisplayPageName));
}

// A section that adds one item.
class COneItemSection : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/) override
    {
        pPopup->AddItem(1, u"Play/Pause");
        return 1;
    }
};

TEST_F(DisplayPageTest, ItsToolsMenuIsThePlayerMenu)
{
    std::vector<int> anAsked;
    SMenuSectionMakers makers;
    // Records which menu was asked for and returns a one-item section, so the test can check both
    // the number requested and that the section's item reaches the finished menu.
    makers.fnBarMenu = [&anAsked](int nMenu) -> std::unique_ptr<VXCommandHandler> {
        anAsked.push_back(nMenu);
        return std::make_unique<COneItemSection>();
    };
    InstallMenuSectionMakers(std::move(makers));
    InstallActionWindowInfoPages();
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pPane = actions.ShowPage(kDisplayPageName, CWString(), false, true, nullptr, true);
    auto* pPage = pPane ? dynamic_cast<CActionWindowPageDisplay*>(pPane->GetPageWindow()) : nullptr;
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(1, pPage->HasTools());
    CHVMenu menu(1, 0, VXWndRef());
    EXPECT_EQ(1, pPage->FillMenu(menu));
    // The maker refers to the local anAsked, so it is uninstalled before the test returns and that
    // vector goes away.
    InstallMenuSectionMakers({});
    EXPECT_EQ(std::vector<int>{4}, anAsked) << "the menu bar's Player menu";
    ASSERT_EQ(1, menu.GetRootPopup()->GetCount());
    EXPECT_EQ(u"Play/Pause", menu.GetRootPopup()->GetItem(0)->text);
}

} // namespace
