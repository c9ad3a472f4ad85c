/*
 * Runs kit menus through injected keys, clicks and clock jumps and checks what they show and what
 * they answer. Tracking a menu blocks, so a test first queues its steps on the fixture's step
 * runner and then calls Run, whose modal loop fires them one by one. Time is a manual clock: a
 * step that moves it on is often followed by an empty step, so that the timers now due can run
 * before the next check. A few tests work on the menu model alone and never open a window, and
 * others read painted pixels back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KitStepRunner.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Backend.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowDC.h"
#include "system/tools/Skinning.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/kit/EditMenuTracker.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/kit/MenuWnd.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/framework/SliderTestSupport.h"

using namespace kit_test;

namespace {

// Two monitors of 1920 by 1080 meet at x = 1920, so the desktop ends at x = 3840 and half a
// monitor's height is 540. The placement and scrolling tests rely on these numbers.
constexpr RECT kMenuTestLeftMonitor{0, 0, 1920, 1080};
constexpr RECT kMenuTestRightMonitor{1920, 0, 3840, 1080};

class MenuTestFixture : public CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        auto spBackend = std::make_unique<CHeadlessBackend>();
        ASSERT_TRUE(spBackend->SetMonitors({SMonitorDesc{kMenuTestLeftMonitor, kMenuTestLeftMonitor, true},
                                            SMonitorDesc{kMenuTestRightMonitor, kMenuTestRightMonitor, false}}));
        CWindowManager::Get().InstallBackend(std::move(spBackend));
        // The runner creates its hidden window at once, so the backend has to be installed before
        // it.
        m_spRunner = std::make_unique<CKitStepRunner>(Clock());
        ASSERT_TRUE(CreateTop(&m_owner, VXRect(100, 100, 700, 500), true, WS_POPUP | WS_VISIBLE));
        // A menu closes when the foreground changes, so the owner takes it before any menu opens.
        SetForegroundWindow(m_owner.GetHwnd());
    }
    void TearDown() override
    {
        m_owner.Destroy();
        m_spRunner.reset();
        CKitTest::TearDown();
        // The owner and the runner's window are destroyed before the backend they were created on
        // is replaced.
        CWindowManager::Get().InstallBackend(nullptr);
    }

    // A root with a submenu "A" holding B (42) and C (43), then "Other" (10).
    VXMenuLevel* BuildSample(VXMenu& menu)
    {
        VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), nullptr);
        // The 5 here and the 7 on B are item values, which come back in the result beside the
        // chosen id.
        VXMenuLevel* pA = pRoot->AddSubmenu(u"A", -1, false, 5);
        pA->AddItem(42, u"B", 0, 7);
        pA->AddItem(43, u"C");
        pRoot->AddItem(10, u"Other");
        return pRoot;
    }
    void Key(BYTE nKey)
    {
        // Each key is a step of its own, so the step after it sees the menu as that key left it.
        m_spRunner->Add([nKey] { CInputInjector::TypeKey(nKey); });
    }
    void Step(std::function<void()> fn) { m_spRunner->Add(std::move(fn)); }
    // A step that lets timers that fell due in the step before run first.
    void Idle()
    {
        m_spRunner->Add([] {});
    }
    // Steps are armed, a guard fails and dismisses a menu the steps left open, the menu runs.
    VXMenuResult Run(VXMenu& menu, const VXRect& rcAnchor)
    {
        // Without this last step a menu that the test failed to close would block the run for
        // good. When an earlier step has closed the menu, the guard simply stays queued.
        m_spRunner->Add([&menu] {
            if (!menu.done) {
                ADD_FAILURE() << "the menu is still open";
                menu.Dismiss(false);
            }
        });
        m_spRunner->Start();
        VXMenuResult result;
        // Blocks until the menu is closed; the steps armed above run inside this call.
        menu.Track(result, rcAnchor);
        return result;
    }

    CRecordingWnd m_owner;
    std::unique_ptr<CKitStepRunner> m_spRunner;
};

TEST_F(MenuTestFixture, ARightClickMenuTracksDownRightEnterAndAnswersTheIdWithItsPath)
{
    // The click is handled by the owner before the menu exists. It also leaves the cursor at (150,
    // 150), which becomes the empty anchor rectangle of the menu.
    CInputInjector::Click(150, 150, EMouseButton::Right);
    Pump();
    ASSERT_TRUE(m_owner.Saw(WM_RBUTTONUP));
    VXMenu menu;
    BuildSample(menu);
    // Down makes A hot, Right opens its submenu with B hot, and Enter chooses B, so the id is 42.
    Key(VK_DOWN);
    Key(VK_RIGHT);
    Key(VK_RETURN);
    POINT pt{};
    GetCursorPos(&pt);
    const VXMenuResult result = Run(menu, VXRect(pt.x, pt.y, pt.x, pt.y));
    EXPECT_EQ(result.m_nId, 42);
    EXPECT_EQ(result.m_strPath, CWString(u"A\\B"));
    EXPECT_EQ(result.m_strText, CWString(u"B"));
    ASSERT_EQ(result.m_astrTexts.GetCount(), 2);
    EXPECT_EQ(result.m_astrTexts[0], CWString(u"A"));
    // Texts and values run from the outermost item inwards: A with 5, then B with 7.
    ASSERT_EQ(result.m_anValues.GetCount(), 2);
    EXPECT_EQ(result.m_anValues[0], 5);
    EXPECT_EQ(result.m_anValues[1], 7);
    EXPECT_EQ(FindWindowW(VXMenuWnd::c_pszClassName, nullptr), nullptr) << "every menu window is gone";
}

TEST_F(MenuTestFixture, EscapeInASubmenuClosesOnlyIt)
{
    VXMenu menu;
    VXMenuLevel* pRoot = BuildSample(menu);
    VXMenuLevel* pA = pRoot->GetItem(0)->submenu.get();
    Key(VK_DOWN);
    Key(VK_RIGHT);
    Step([&] { EXPECT_TRUE(pA->IsWindowOpen()); });
    Key(VK_ESCAPE);
    Step([&] {
        EXPECT_FALSE(pA->IsWindowOpen());
        EXPECT_TRUE(pRoot->IsWindowOpen());
        EXPECT_EQ(menu.GetHot(), pRoot->GetItem(0)) << "the parent item is hot again";
        EXPECT_FALSE(menu.done);
    });
    // The submenu is already closed, so this Escape closes the root; -1 means that nothing was
    // chosen.
    Key(VK_ESCAPE);
    EXPECT_EQ(Run(menu, VXRect(150, 150, 150, 150)).m_nId, -1);
}

TEST_F(MenuTestFixture, OnTheRightMostMonitorASubmenuOpensLeftwards)
{
    VXMenu menu;
    VXMenuLevel* pRoot = BuildSample(menu);
    VXMenuLevel* pA = pRoot->GetItem(0)->submenu.get();
    Key(VK_DOWN);
    Key(VK_RIGHT);
    Step([&] {
        ASSERT_TRUE(pA->IsWindowOpen());
        const VXRect rcRoot = pRoot->GetWindow()->GetWindowRect();
        const VXRect rcSub = pA->GetWindow()->GetWindowRect();
        EXPECT_LE(rcRoot.right, 3840);
        // Allows the two windows to overlap by up to two pixels.
        EXPECT_LE(rcSub.right, rcRoot.left + 2) << "left of its parent";
        // Opening leftwards must not push the submenu across the border to the left monitor.
        EXPECT_GE(rcSub.left, 1920);
        EXPECT_EQ(pA->side, -1);
    });
    // One Escape for the submenu and one for the root.
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    // The anchor leaves only 10 pixels up to the desktop's right edge at 3840, so neither the root
    // nor a submenu on its right would fit there.
    Run(menu, VXRect(3830, 100, 3830, 100));
}

TEST_F(MenuTestFixture, AMenuTallerThanHalfTheMonitorScrollsByStripsAndWheel)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), nullptr);
    for (int i = 0; i < 200; ++i)
        pRoot->AddItem(i + 1, CWString::FormatNew(u"Item %d", i));
    // These locals are shared by the steps through reference captures. They stay valid because Run
    // returns only after the menu has closed.
    VXMenuWnd* pWnd = nullptr;
    int nLine = 0;
    int nOffset = 0;
    Step([&] {
        pWnd = pRoot->GetWindow();
        ASSERT_TRUE(pWnd);
        EXPECT_TRUE(pWnd->scrolling);
        EXPECT_LE(pWnd->GetWindowRect().Height(), 540);
        nLine = pRoot->GetItem(0)->itemRect.Height();
        const VXRect rc = pWnd->GetWindowRect();
        // The pointer goes to the middle of the menu, clear of the strips at both ends, so only
        // the wheel scrolls. A delta of -120 is one notch downwards.
        CInputInjector::MoveMouse(rc.left + 20, rc.top + rc.Height() / 2);
        CInputInjector::Wheel(-120);
    });
    Step([&] {
        EXPECT_EQ(pWnd->scrollOffset, 3 * nLine) << "three items a notch";
        const VXRect rc = pWnd->GetWindowRect();
        // Five pixels above the lower edge the pointer rests on the bottom strip, where hovering
        // scrolls the menu.
        CInputInjector::MoveMouse(rc.left + 20, rc.bottom - 5);
    });
    Step([&] {
        // The offset is noted before the clock moves, and the empty step that follows lets the
        // scroll timer run.
        nOffset = pWnd->scrollOffset;
        Clock().Advance(VXMenu::c_nScrollMs);
    });
    Idle();
    Step([&] {
        // A lower bound, because the runner moves the clock on by 10 ms a step as well and another
        // tick may fall due.
        EXPECT_GE(pWnd->scrollOffset, nOffset + 2 * nLine) << "the strip scrolls two items a tick";
        const VXRect rc = pWnd->GetWindowRect();
        // Three pixels below the upper edge is the top strip, so the click goes back to offset 0.
        CInputInjector::Click(rc.left + 20, rc.top + 3);
    });
    Step([&] { EXPECT_EQ(pWnd->scrollOffset, 0) << "a click on a strip goes to that end"; });
    Key(VK_ESCAPE);
    Run(menu, VXRect(100, 100, 100, 100));
}

TEST_F(MenuTestFixture, ARootMenuIsAtLeastItsAnchorsWidth)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), nullptr);
    pRoot->AddItem(1, u"X");
    Step([&] { EXPECT_GE(pRoot->GetWindow()->GetWindowRect().Width(), 500); });
    Key(VK_ESCAPE);
    // The anchor is 600 - 100 = 500 pixels wide, far more than the single letter needs.
    Run(menu, VXRect(100, 100, 600, 120));
}

TEST_F(MenuTestFixture, AClickOutsideClosesTheMenuAndReachesItsWindowAfterTheGracePeriod)
{
    VXMenu menu;
    BuildSample(menu);
    menu.ownerGraceMs = 1000;
    // The point lies inside the owner but away from the menu at (150, 150). Only a few 10 ms ticks
    // have passed, so the click falls within the 1000 ms of grace.
    Step([&] { CInputInjector::Click(650, 450); });
    Step([&] {
        EXPECT_FALSE(menu.done) << "within the grace period";
        Clock().Advance(1000);
        // Cleared so that the button message looked for at the end can only stem from the second
        // click.
        m_owner.m_anMessages.clear();
        CInputInjector::Click(650, 450);
    });
    EXPECT_EQ(Run(menu, VXRect(150, 150, 150, 150)).m_nId, -1);
    // The menu's loop has ended by now, so the closing click is delivered to the owner by this
    // pump.
    Pump();
    EXPECT_TRUE(m_owner.Saw(WM_LBUTTONDOWN)) << "the closing click still reaches the owner";
}

TEST_F(MenuTestFixture, AForegroundChangeClosesTheMenuWithinItsCheckPeriod)
{
    VXMenu menu;
    BuildSample(menu);
    Step([] { CInputInjector::LoseForeground(); });
    // Losing the foreground is noticed by a periodic check, so a full period has to pass before
    // the menu closes.
    Step([&] { Clock().Advance(VXMenuWnd::c_nCheckMs); });
    EXPECT_EQ(Run(menu, VXRect(150, 150, 150, 150)).m_nId, -1);
}

TEST_F(MenuTestFixture, KeysWrapStopAtPageEndsAndRightChoosesOnlyAfterHalfASecond)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), nullptr);
    pRoot->AddItem(1, u"One");
    pRoot->AddItem(2, u"Two", kVXMenuDisabled);
    pRoot->AddItem(3, u"Three");
    // Three presses go from One past the disabled Two to Three and then round to One.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Step([&] { EXPECT_EQ(menu.GetHot(), pRoot->GetItem(0)) << "Down wraps and skips the disabled item"; });
    Key(VK_NEXT);
    Step([&] { EXPECT_EQ(menu.GetHot(), pRoot->GetItem(2)) << "PageDown stops at the last"; });
    Key(VK_RIGHT);
    Step([&] {
        EXPECT_FALSE(menu.done) << "Right soon after opening does nothing";
        // One millisecond beyond the limit, so the next Right is accepted and chooses Three, which
        // PageDown made hot.
        Clock().Advance(VXMenu::c_nRightChoosesMs + 1);
    });
    Key(VK_RIGHT);
    EXPECT_EQ(Run(menu, VXRect(150, 150, 150, 150)).m_nId, 3);
}

TEST_F(MenuTestFixture, AGreyedItemMadeHotByHomeIsNeverChosen)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), nullptr);
    pRoot->AddItem(1, u"Greyed", kVXMenuDisabled);
    pRoot->AddItem(2, u"Plain");
    // Home is needed to get here, as Down passes over disabled items.
    Key(VK_HOME);
    Step([&] {
        EXPECT_EQ(menu.GetHot(), pRoot->GetItem(0)) << "Home makes the first item hot, greyed or not";
        // The delay for Right is used up first, so a refusal below can only be due to the greyed
        // item.
        Clock().Advance(VXMenu::c_nRightChoosesMs + 1);
    });
    Key(VK_RIGHT);
    Key(VK_RETURN);
    Step([&] { EXPECT_FALSE(menu.done) << "neither Right nor Enter chooses the greyed item"; });
    // Moves on to Plain, which Enter can choose; the answer 2 shows that the menu still works
    // after the refusals.
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(Run(menu, VXRect(150, 150, 150, 150)).m_nId, 2);
}

TEST_F(MenuTestFixture, TypeAheadJoinsKeysWithinTwoSecondsAndAltLettersChoose)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), nullptr);
    pRoot->AddItem(1, u"Pause");
    pRoot->AddItem(2, u"Play");
    pRoot->AddItem(3, u"Plugins");
    pRoot->AddItem(4, u"Stop");
    // P alone fits three items; with L it becomes "pl", and the first item starting so is Play at
    // index 1.
    Key('P');
    Key('L');
    Step([&] {
        EXPECT_EQ(menu.GetHot(), pRoot->GetItem(1));
        // Past the limit the typed text is forgotten. Otherwise S would extend it to "pls", which
        // no item starts with.
        Clock().Advance(VXMenuWnd::c_nTypeAheadMs + 1);
    });
    Key('S');
    Step([&] {
        EXPECT_EQ(menu.GetHot(), pRoot->GetItem(3)) << "a new search after the pause";
        // Alt pressed and released by itself makes the next letter choose an item instead of
        // searching. Pause takes P and Play takes L, which leaves U for Plugins.
        CInputInjector::Key(VK_MENU, EKeyAction::Press);
        CInputInjector::Key(VK_MENU, EKeyAction::Release);
    });
    // "Plugins" got the letter u: the only item with it is chosen at once.
    Key('U');
    EXPECT_EQ(Run(menu, VXRect(150, 150, 150, 150)).m_nId, 3);
}

// Records what the menu reports and adds an item to submenus only; the root keeps what the test
// put there. The lists keep the order of the calls, so a test can check both how often and in what
// order levels were filled.
class CMenuTestHandler : public VXMenuHandler {
public:
    void Populate(VXMenuResult& result) override
    {
        auto* pLevel = static_cast<VXMenuLevel*>(result.m_pLevel);
        m_apLevels.push_back(pLevel);
        m_aPaths.push_back(result.m_strPath);
        // The last value is that of the item the level hangs from: 9 for "Recent". The root has no
        // such item and is recorded as -1.
        m_aValues.push_back(result.m_anValues.GetCount() ? result.m_anValues[result.m_anValues.GetCount() - 1] : -1);
        if (pLevel->parentItem)
            pLevel->AddItem(70, u"Filled");
    }
    void OnItemToggled(VXMenuItem* pItem) override { m_apToggled.push_back(pItem); }

    std::vector<VXMenuLevel*> m_apLevels;
    // What each call was told of the level's parent item.
    std::vector<CWString> m_aPaths;
    std::vector<int> m_aValues;
    std::vector<VXMenuItem*> m_apToggled;
};

TEST_F(MenuTestFixture, LevelsFillOnFirstShowAndAToggleItemKeepsTheMenuOpen)
{
    CMenuTestHandler handler;
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), &handler);
    VXMenuItem* pToggle = pRoot->AddItem(5, u"Shuffle", kVXMenuToggle);
    VXMenuLevel* pLazy = pRoot->AddSubmenu(u"Recent", -1, false, 9);
    // Down reaches Shuffle and Enter toggles it, which tells the handler but leaves the menu open.
    Key(VK_DOWN);
    Key(VK_RETURN);
    Step([&] {
        EXPECT_FALSE(menu.done);
        EXPECT_EQ(handler.m_apToggled, std::vector<VXMenuItem*>{pToggle});
        EXPECT_TRUE(pRoot->IsWindowOpen());
    });
    // Recent is opened, closed with Left and opened again. A second fill would put its level into
    // the handler's list twice.
    Key(VK_DOWN);
    Key(VK_RIGHT);
    Key(VK_LEFT);
    Key(VK_RIGHT);
    Key(VK_RETURN);
    const VXMenuResult result = Run(menu, VXRect(150, 150, 150, 150));
    EXPECT_EQ(result.m_nId, 70);
    EXPECT_EQ(result.m_strPath, CWString(u"Recent\\Filled"));
    EXPECT_EQ(handler.m_apLevels, (std::vector<VXMenuLevel*>{pRoot, pLazy})) << "once per level";
    EXPECT_EQ(handler.m_aPaths, (std::vector<CWString>{CWString(), CWString(u"Recent")}))
        << "a submenu is filled knowing its parent item";
    EXPECT_EQ(handler.m_aValues, (std::vector<int>{-1, 9}));
}

TEST_F(MenuTestFixture, ClosingAnInnerMenuMakesTheOuterCurrentAgain)
{
    VXMenu outer;
    // A menu becomes current when it is constructed and hands back to the one before when
    // destroyed, so menus must nest like scopes.
    EXPECT_EQ(VXMenu::GetCurrentMenu(), &outer);
    {
        VXMenu inner;
        EXPECT_EQ(VXMenu::GetCurrentMenu(), &inner);
        EXPECT_EQ(inner.depth, outer.depth + 1);
    }
    EXPECT_EQ(VXMenu::GetCurrentMenu(), &outer);
    // The outer menu's open timer still works.
    VXMenuLevel* pRoot = BuildSample(outer);
    VXMenuLevel* pA = pRoot->GetItem(0)->submenu.get();
    Key(VK_DOWN);
    // Down only makes A hot; its submenu opens by itself once this time has passed.
    Step([&] { Clock().Advance(VXMenu::c_nOpenMs); });
    Idle();
    Step([&] { EXPECT_TRUE(pA->IsWindowOpen()) << "timer 2 opened the submenu"; });
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    Run(outer, VXRect(150, 150, 150, 150));
}

TEST_F(MenuTestFixture, TheModelAssignsLettersTrimsSeparatorsAndBuildsPaths)
{
    struct SCase {
        std::vector<const char16_t*> aTexts;
        std::vector<const char16_t*> aExpected;
        const char* szWhy;
    };
    // A letter the menu assigned blocks both its cases: after "&A & B" the item "a" gets none. A
    // letter written by the caller blocks only its own case, so "&File" leaves f free for "find".
    // In the first case Open takes O, and Options moves on to p.
    const SCase kCases[] = {
        {{u"Open", u"Options"}, {u"&Open", u"O&ptions"}, "the first unused letter"},
        {{u"&File", u"find"}, {u"&File", u"&find"}, "an explicit F is recorded as written"},
        {{u"Save &As", u"Save"}, {u"Save &As", u"&Save"}, "a marker is kept"},
        {{u"A & B", u"a"}, {u"&A & B", u"a"}, "an ampersand before a space is no marker; no letter left"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        VXMenu menu;
        // No owner is given, since only the items are examined and no window opens.
        VXMenuLevel* pRoot = menu.SetOwner(VXWndRef(), nullptr);
        for (const char16_t* psz : c.aTexts)
            pRoot->AddItem(1, psz);
        pRoot->AssignMnemonics();
        for (size_t i = 0; i < c.aExpected.size(); ++i)
            EXPECT_EQ(pRoot->GetItem(static_cast<int>(i))->displayText, CWString(c.aExpected[i]));
    }

    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef(), nullptr);
    EXPECT_NE(pRoot->AddSeparator(), nullptr) << "a separator on an empty level";
    EXPECT_EQ(pRoot->AddSeparator(), nullptr) << "never two in a row";
    pRoot->AddItemByPath(1, u"Tools\\Tags\\Edit");
    pRoot->AddItemByPath(2, u"Tools\\Tags\\Clear");
    pRoot->AddSeparator();
    pRoot->TrimSeparators();
    // The separators before and after Tools are trimmed, which leaves Tools alone.
    ASSERT_EQ(pRoot->GetCount(), 1);
    VXMenuLevel* pTags = pRoot->GetItem(0)->submenu->GetItem(0)->submenu.get();
    ASSERT_NE(pTags, nullptr);
    EXPECT_EQ(pTags->GetCount(), 2) << "the second path joins the existing submenus";
    // Inserted in front, the list reads Add, Edit, Clear; sorting makes it Add, Clear, Edit, so
    // index 1 must be Clear.
    pTags->InsertItem(0, 3, u"Add", 0, 0, CWString(), CWString());
    EXPECT_EQ(pTags->GetItem(0)->id, 3);
    pTags->SortItems(false);
    EXPECT_EQ(pTags->GetItem(1)->text, CWString(u"Clear"));
}

// The columns between the first and the last one that hold a pixel other than white.
int MenuTestInkWidth(HDC hDC, int nWidth, int nHeight)
{
    // The start values are outside the image on opposite sides, so a blank image leaves the right
    // below the left and gives 0. Ink in columns 5 and 9 only gives 5, as the gap between counts
    // too.
    int nLeft = nWidth;
    int nRight = -1;
    for (int x = 0; x < nWidth; ++x) {
        for (int y = 0; y < nHeight; ++y) {
            if (GetPixel(hDC, x, y) != RGB(255, 255, 255)) {
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
            }
        }
    }
    return nRight < nLeft ? 0 : nRight - nLeft + 1;
}

// A skin with ("Menu", "Back"), ("Menu", "Item") and ("Menu", "Alpha") gives the menu its
// pictures, which the window paints in place of the plain fill; without a skin none.
TEST_F(MenuTestFixture, TheActiveSkinsMenuPicturesArePaintedBehindTheItems)
{
    slider_test::CSliderFakeSkinning skin;
    skin.AddItem(u"Menu", u"Back", SIZE{8, 8}, 1);
    skin.AddItem(u"Menu", u"Item", SIZE{8, 8}, 2);
    skin.SetInt(u"Menu", u"Alpha", 200);
    // The skin is set before the menu is constructed. The previous one is kept and put back at the
    // end, because the setting is not part of the fixture.
    CVXSkinning* pPrevious = SetSkinningForTests(&skin);
    {
        VXMenu menu;
        EXPECT_NE(menu.GetBackBitmap(), nullptr);
        EXPECT_NE(menu.GetItemBitmap(false), nullptr);
        EXPECT_NE(menu.GetItemBitmap(true), nullptr);
        EXPECT_EQ(menu.GetItemCellCount(), 2) << "the normal and the highlighted state";
        EXPECT_EQ(menu.alpha, 200);
        std::vector<int> anStates;
        for (const auto& draw : skin.m_aDraws) {
            if (draw.strName == u"Item")
                anStates.push_back(draw.nState);
        }
        // Only the draws of the item picture are collected: both states in order, twice over.
        EXPECT_EQ(anStates, (std::vector<int>{0, 1, 0, 1}));
        // The picture's colour, opaque white elsewhere: the menu's own fill is white.
        const COLORREF crWhite = RGB(255, 255, 255);
        // None of the colours set here is RGB(10, 20, 30), so that colour can only come from the
        // skin's picture.
        menu.SetColors(RGB(0, 0, 0), crWhite, crWhite, RGB(0, 0, 0), RGB(0, 0, 0), crWhite, crWhite);
        VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), nullptr);
        pRoot->AddItem(1, u"One");
        COLORREF crInside = CLR_INVALID;
        Step([&] {
            const HWND hMenu = pRoot->GetWindow()->GetHwnd();
            // Forces the pending paint now, so that the pixels read below are there.
            UpdateWindow(hMenu);
            const VXRect rc = pRoot->GetWindow()->GetClientRect();
            HDC hDC = GetDC(hMenu);
            // Near the right edge at half height, clear of the short text.
            crInside = GetPixel(hDC, rc.Width() - 5, rc.Height() / 2);
            ReleaseDC(hMenu, hDC);
            menu.Dismiss(false);
        });
        Run(menu, VXRect(200, 200, 260, 220));
        EXPECT_EQ(crInside, RGB(10, 20, 30)) << "the skin's picture, not the plain fill";
    }
    SetSkinningForTests(nullptr);
    {
        // With no skin active the menu falls back to no pictures and full opacity.
        VXMenu plain;
        EXPECT_EQ(plain.GetBackBitmap(), nullptr);
        EXPECT_FALSE(plain.skinned);
        EXPECT_EQ(plain.alpha, 255);
    }
    SetSkinningForTests(pPrevious);
}

TEST_F(MenuTestFixture, AnAmpersandOfAnItemShowsOnceWithOrWithoutItsLetters)
{
    constexpr const char16_t* kText = u"Rename, Move, & Copy Files...";
    // The text as it must look, drawn alone in the menu's font.
    VXMenu reference;
    VXPaintImage image;
    ASSERT_TRUE(image.SetSize(400, 40));
    RECT rcImage{0, 0, 400, 40};
    HBRUSH hWhite = CreateSolidBrush(RGB(255, 255, 255));
    // The ink measure counts each pixel that is not white, so the image must start out white.
    FillRect(image.GetDC(), &rcImage, hWhite);
    DeleteObject(hWhite);
    SelectObject(image.GetDC(), reference.font);
    SetTextColor(image.GetDC(), RGB(0, 0, 0));
    SetBkMode(image.GetDC(), TRANSPARENT);
    // DT_NOPREFIX draws the ampersand as an ordinary character, which gives the reference exactly
    // one.
    DrawTextW(image.GetDC(), kText, -1, &rcImage, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    const int nExpected = MenuTestInkWidth(image.GetDC(), 400, 40);
    ASSERT_GT(nExpected, 0);
    // One ampersand more would widen the text by far more than this.
    SIZE amp{};
    GetTextExtentPoint32W(image.GetDC(), u"&", 1, &amp);
    ASSERT_GT(amp.cx, 4);

    for (const bool bLetters : {false, true}) {
        SCOPED_TRACE(bLetters ? "the letters shown" : "the letters hidden");
        // A runner of its own: the guard of the menu before stays queued behind its last step.
        m_spRunner = std::make_unique<CKitStepRunner>(Clock());
        VXMenu menu;
        VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), nullptr);
        pRoot->AddItem(1, kText);
        // Black on white, frame and highlight white: only the text leaves ink.
        const COLORREF crWhite = RGB(255, 255, 255);
        menu.SetColors(RGB(0, 0, 0), crWhite, crWhite, RGB(0, 0, 0), RGB(0, 0, 0), crWhite, crWhite, false, false,
                       false, false);
        // Showing the letters only adds an underline beneath one of them, so the same ink width is
        // expected both times.
        menu.showMnemonics = bLetters;
        // A step that never ran leaves -1, which is far from the expected width.
        int nShown = -1;
        Step([&] {
            const HWND hMenu = pRoot->GetWindow()->GetHwnd();
            UpdateWindow(hMenu);
            const VXRect rc = pRoot->GetWindow()->GetClientRect();
            HDC hDC = GetDC(hMenu);
            nShown = MenuTestInkWidth(hDC, rc.Width(), rc.Height());
            ReleaseDC(hMenu, hDC);
            menu.Dismiss(false);
        });
        Run(menu, VXRect(200, 200, 260, 220));
        // Half an ampersand of tolerance: if one is 10 pixels wide, 5 are allowed, while a doubled
        // or a lost one would be off by about 10.
        EXPECT_NEAR(nShown, nExpected, amp.cx / 2) << "the item shows one ampersand";
    }
}

TEST_F(MenuTestFixture, AnItemsTooltipShowsAfterAQuarterSecond)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_owner), nullptr);
    // The last argument is the tooltip text; the second item has none.
    pRoot->InsertItem(0, 1, u"Shuffle", 0, 0, CWString(), u"Plays the list in random order");
    pRoot->AddItem(2, u"Repeat");
    Step([&] {
        const VXRect rc = pRoot->GetWindow()->GetItemScreenRect(pRoot->GetItem(0));
        CInputInjector::MoveMouse(rc.left + 10, (rc.top + rc.bottom) / 2);
    });
    // The clock moves in a step after the hover, so the menu has seen the mouse and started the
    // delay before the time passes.
    Step([&] { Clock().Advance(VXMenuWnd::c_nToolTipDelayMs); });
    Idle();
    Step([&] {
        VXToolTipWnd* pTip = pRoot->GetWindow()->GetToolTip();
        ASSERT_NE(pTip, nullptr);
        EXPECT_TRUE(pTip->IsShown());
        EXPECT_FALSE(menu.done) << "the tooltip does not close the menu";
    });
    Key(VK_ESCAPE);
    Run(menu, VXRect(150, 150, 150, 150));
}

// A control to be hosted in a menu: it makes a plain child window on demand, asks for 180 by 120
// and counts the calls that tell it of being placed and closed.
class CMenuTestControl : public VXMenuControl {
public:
    VXWndRef GetControlWindow() override
    {
        // Created on the first request and reused afterwards. The parent has to be set before
        // that, since a child window cannot be created without one.
        if (!m_hWnd)
            m_hWnd = CreateWindowExW(0, kForeignClass, u"panel", WS_CHILD, 0, 0, 10, 10, m_hParent, nullptr, nullptr,
                                     nullptr);
        return VXWndRef::FromHwnd(m_hWnd);
    }
    VXSize GetIdealSize() override { return VXSize(180, 120); }
    void OnPlaced() override { ++m_nPlaced; }
    void OnClosed() override { ++m_nClosed; }

    HWND m_hParent = nullptr;
    HWND m_hWnd = nullptr;
    int m_nPlaced = 0;
    int m_nClosed = 0;
};

TEST_F(MenuTestFixture, AHostedControlFillsItsMenuUntilItClosesIt)
{
    CMenuTestControl control;
    control.m_hParent = m_owner.GetHwnd();
    Step([&] {
        // The panel was created as a child of the owner, so a menu window as its parent shows that
        // it was moved.
        HWND hMenuWnd = ::GetParent(control.m_hWnd);
        EXPECT_EQ(hMenuWnd, FindWindowW(VXMenuWnd::c_pszClassName, nullptr)) << "moved into the menu window";
        EXPECT_TRUE(IsWindowVisible(control.m_hWnd));
        RECT rc{};
        GetClientRect(control.m_hWnd, &rc);
        EXPECT_EQ(rc.right - rc.left, 180) << "a compact menu is as wide as the control";
        EXPECT_EQ(control.m_nPlaced, 1);
        // Ends the blocking Show below. This is the only step, so nothing else would close the
        // menu.
        control.Close();
    });
    m_spRunner->Start();
    // Starts as true, so the check below passes only if Show has written to it.
    bool bDestroyed = true;
    EXPECT_EQ(control.Show(VXWndRef::FromWnd(&m_owner), 5, VXRect(100, 100, 100, 100), -1, &bDestroyed), 1);
    EXPECT_FALSE(bDestroyed);
    EXPECT_GE(control.m_nClosed, 1);
    // The 5 handed to Show is kept as the control's value.
    EXPECT_EQ(control.value, 5);
    // The control does not destroy its panel itself, so the test does.
    if (control.m_hWnd)
        DestroyWindow(control.m_hWnd);
}

TEST_F(MenuTestFixture, TheEditsContextMenuIsAKitMenuThatSkipsDisabledEntries)
{
    const std::vector<SVXEditMenuEntry> aEntries = {
        {1, u"Cut", false},
        {2, u"Copy", true},
        {0, u"", true},
        {3, u"Select All", true},
    };
    // The first Down skips the disabled Cut and lands on Copy, the second skips the separator and
    // lands on Select All, so Enter gives 3.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Step([] {
        // The menu is made inside the call under test, so the step can reach it only as the
        // current menu.
        VXMenu* pMenu = VXMenu::GetCurrentMenu();
        ASSERT_NE(pMenu, nullptr);
        EXPECT_EQ(pMenu->GetRoot()->GetCount(), 4) << "the separator stays between the entries";
    });
    Key(VK_RETURN);
    // The runner is started directly, as Run needs a menu object of the test's own. No guard is
    // queued, so the Enter above has to close the menu.
    m_spRunner->Start();
    EXPECT_EQ(TrackVXEditMenu(m_owner.GetHwnd(), VXPoint(150, 150), aEntries), 3);
}

} // namespace
