/*
 * Checks how a window that hosts windowless items turns mouse and keyboard input into clicks, hold
 * repeats, focus moves and tooltips. Input is injected and then pumped, and timers run on the test
 * clock. The items keep their press state in named properties, which the tests read directly,
 * while the window subclass records the notifications it receives. Items added later lie above
 * earlier ones.
 */
#include "ui/framework/ItemHostWnd.h"

#include "KitTestSupport.h"
#include "platform/window/Keyboard.h"
#include "ui/framework/SkinItem.h"
#include "ui/framework/ToolTipWnd.h"

namespace {

struct SItemHostClick {
    int nIndex;
    VXSkinItem* pItem;
};

// Records clicks and hold repeats, and can remove an item from within that item's own click
// notification.
class CItemHostTestWnd : public VXItemHostWnd {
public:
    VXSkinItem* AddItem(const VXRect& rc)
    {
        auto* pItem = new VXSkinItem;
        pItem->SetRect(rc);
        AddChild(VXWndRef::FromItem(pItem));
        return pItem;
    }
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override
    {
        // Recorded before the removal, so the list shows the click even when the item leaves the
        // window at once.
        m_aClicks.push_back({nIndex, pItem});
        if (m_bRemoveOnClick)
            RemoveItemChild(pItem);
    }
    void OnItemHoldRepeat(int, VXSkinItem*, double dElapsed) override { m_adRepeats.push_back(dElapsed); }

    std::vector<SItemHostClick> m_aClicks;
    std::vector<double> m_adRepeats;
    bool m_bRemoveOnClick = false;
};

class ItemHostWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_wnd, VXRect(0, 0, 300, 200)));
    }
    // Moves the clock in steps of 10 ms and pumps after each, since pending ticks of one timer
    // merge into a single message and one big jump would lose repeats. A wait that is no multiple
    // of 10 is rounded up: 25 becomes 30.
    void Wait(uint64_t nMs)
    {
        for (uint64_t n = 0; n < nMs; n += 10) {
            Clock().Advance(10);
            Pump();
        }
    }
    static void Press(int x, int y)
    {
        // The pointer moves first, so the button event lands on the wanted point.
        CInputInjector::MoveMouse(x, y);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        Pump();
    }
    static void Release(int x, int y)
    {
        CInputInjector::MoveMouse(x, y);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        Pump();
    }

    CItemHostTestWnd m_wnd;
};

TEST_F(ItemHostWndTest, PressAndHoldRepeatsWithoutAClick)
{
    VXSkinItem* pItem = m_wnd.AddItem(VXRect(10, 10, 50, 30));
    pItem->SetInt(u"Repond To Hold Down", 1);
    Press(20, 20);
    EXPECT_EQ(1, pItem->GetInt(u"Left Button Down", 0));
    Wait(500);
    EXPECT_TRUE(m_wnd.m_adRepeats.empty()) << "nothing within the first 500 ms";
    Wait(700);
    // The press has lasted 1200 ms. Ticks at 600, 700 and so on up to 1200 lie past the first 500
    // ms, which makes 7, and the first of them reports more than 500.
    ASSERT_EQ(7u, m_wnd.m_adRepeats.size()) << "one per 100 ms tick after 500 ms";
    EXPECT_GT(m_wnd.m_adRepeats[0], 500.0);
    EXPECT_EQ(7, pItem->GetInt(u"Hold Down", 0));
    Release(20, 20);
    // A press that has repeated is used up and its release is no click; the release also removes
    // both press properties.
    EXPECT_TRUE(m_wnd.m_aClicks.empty());
    EXPECT_FALSE(pItem->HasProperty(u"Hold Down"));
    EXPECT_FALSE(pItem->HasProperty(u"Left Button Down"));
    Wait(300);
    EXPECT_EQ(7u, m_wnd.m_adRepeats.size()) << "the release stops the repeats";

    Press(20, 20);
    // 400 ms ends before repeating begins, so this release counts as a click.
    Wait(400);
    Release(20, 20);
    EXPECT_EQ(1u, m_wnd.m_aClicks.size()) << "a short press on a repeating item clicks";
    EXPECT_EQ(7u, m_wnd.m_adRepeats.size());
}

TEST_F(ItemHostWndTest, ClicksGoToTheTopmostItemAndNeedTheReleaseInside)
{
    VXSkinItem* pLow = m_wnd.AddItem(VXRect(10, 10, 100, 100));
    VXSkinItem* pHigh = m_wnd.AddItem(VXRect(40, 40, 80, 80));
    // The point lies in both items; only the one added last may take the press.
    Press(50, 50);
    EXPECT_EQ(0, pLow->GetInt(u"Left Button Down", 0));
    EXPECT_EQ(1, pHigh->GetInt(u"Left Button Down", 0));
    Release(52, 52);
    ASSERT_EQ(1u, m_wnd.m_aClicks.size());
    EXPECT_EQ(pHigh, m_wnd.m_aClicks[0].pItem);
    EXPECT_EQ(1, m_wnd.m_aClicks[0].nIndex);

    Press(50, 50);
    // (90, 90) is outside the pressed item but inside the lower one, which must not get the click
    // either.
    Release(90, 90);
    EXPECT_EQ(1u, m_wnd.m_aClicks.size()) << "released outside: no click";

    Press(200, 150);
    // A press on empty ground still marks the window as pressed, though no item is involved.
    EXPECT_TRUE(m_wnd.IsPressed());
    Release(200, 150);
    EXPECT_EQ(1u, m_wnd.m_aClicks.size()) << "pressed outside every item";
}

TEST_F(ItemHostWndTest, AClickHandlerThatRemovesTheItemEndsTheRelease)
{
    VXSkinItem* pFirst = m_wnd.AddItem(VXRect(10, 10, 50, 50));
    VXSkinItem* pSecond = m_wnd.AddItem(VXRect(100, 10, 150, 50));
    // Removing the first item moves the second down to index 0 while the release is still being
    // handled; going on through the list would then touch the wrong item.
    m_wnd.m_bRemoveOnClick = true;
    Press(20, 20);
    Release(20, 20);
    EXPECT_EQ(1u, m_wnd.m_aClicks.size());
    EXPECT_EQ(-1, m_wnd.FindChild(VXWndRef::FromItem(pFirst)));
    EXPECT_FALSE(pSecond->HasProperty(u"Clicked")) << "the later item was not touched";
}

TEST_F(ItemHostWndTest, TabWalksTheFocusCycleAndShiftTabWrapsFromOutside)
{
    HWND ah[3];
    for (int i = 0; i < 3; ++i) {
        ah[i] = MakeForeign(WS_CHILD | WS_VISIBLE, m_wnd.GetHwnd(), RECT{i * 20, 150, i * 20 + 10, 160});
        m_wnd.focusCycle.push_back(VXWndRef::FromHwnd(ah[i]));
    }
    // Focus starts on the host itself, which is not in the cycle. Shift+Tab then lands on index 1,
    // as if counting from -1: -1 - 1 + 3 = 1.
    SetFocus(m_wnd.GetHwnd());
    CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
    // The pump lets the Shift state take effect before the handmade Tab message asks for it.
    Pump();
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    EXPECT_TRUE(m_wnd.PreTranslateMessage(&msg));
    EXPECT_EQ(ah[1], GetFocus());
    CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
    Pump();
    EXPECT_TRUE(m_wnd.PreTranslateMessage(&msg));
    EXPECT_EQ(ah[2], GetFocus());
    // From the last entry Tab goes round to index 0.
    EXPECT_TRUE(m_wnd.PreTranslateMessage(&msg));
    EXPECT_EQ(ah[0], GetFocus());
}

TEST_F(ItemHostWndTest, ItemsGiveTheirTooltipAndOnlyAutoMenuItemsAreReported)
{
    VXSkinItem* pItem = m_wnd.AddItem(VXRect(10, 10, 50, 50));
    pItem->SetString(u"Tooltip", u"Play");
    // A tooltip alone does not make an item visible to this query; the menu property does, and the
    // tooltip below works with it cleared.
    EXPECT_EQ(nullptr, m_wnd.ItemFromPoint(VXPoint(20, 20)));
    pItem->SetInt(u"Has Auto Show Menu", 1);
    EXPECT_EQ(pItem, m_wnd.ItemFromPoint(VXPoint(20, 20)));
    pItem->SetInt(u"Has Auto Show Menu", 0);

    m_wnd.EnsureToolTip(30000);
    CInputInjector::MoveMouse(20, 20);
    Pump();
    Wait(260);
    ASSERT_TRUE(m_wnd.GetToolTip()->IsShown()) << "item hosts show after 250 ms";
    // Destroying the window also takes away its tooltip, while the C++ object lives on and answers
    // null.
    m_wnd.Destroy();
    Pump();
    EXPECT_EQ(nullptr, m_wnd.GetToolTip());
}

} // namespace
