/*
 * Checks what a container does for its children: moving the focus with Tab, owning and finding
 * skin items, keeping the values of child windows after its own window is gone, and making its
 * heading fonts. Children of both kinds enter through AddChild, wrapped in a VXWndRef made from an
 * item or a window handle. The Tab test uses plain windows from MakeStop and passes key messages
 * directly to PreTranslateMessage. Ownership is seen from outside, through a count of live items
 * and a handle lookup after Destroy.
 */
#include "ui/framework/ContainerWnd.h"

#include "KitTestSupport.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Keyboard.h"
#include "system/tools/Image.h"
#include "ui/framework/SkinItem.h"

namespace {

// An item that counts its instances.
class CContainerTestItem : public VXSkinItem {
public:
    CContainerTestItem() { ++s_nLive; }
    ~CContainerTestItem() override { --s_nLive; }
    // Shared by all instances and kept between tests, so a test that reads it sets it to 0 first.
    static inline int s_nLive = 0;
};

// A kit child whose value is its own text.
class CContainerValueChild : public VXWnd {
public:
    CWString GetValueText() const override { return m_strValue; }
    CWString m_strValue;
};

class ContainerWndTest : public kit_test::CKitTest {
protected:
    HWND MakeStop(HWND hParent, int x, DWORD dwExtra = 0, DWORD dwExStyle = 0)
    {
        HWND hWnd = CreateWindowExW(dwExStyle, kit_test::kForeignClass, u"", WS_CHILD | WS_VISIBLE | dwExtra, x, 0, 20,
                                    20, hParent, nullptr, nullptr, nullptr);
        // Tab order is sibling order: keep it the creation order.
        SetWindowPos(hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_ahWnd.push_back(hWnd);
        return hWnd;
    }
    // Gives the container a Tab key message and returns whether it consumed it. The message itself
    // says nothing of Shift, so that key is pressed through the injector and released afterwards,
    // or it would stay down for the next call.
    bool PressTab(VXContainerWnd& wnd, bool bShift)
    {
        if (bShift) {
            CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
            Pump();
        }
        MSG msg{};
        // The message is addressed to the window that has the focus now, so each call continues
        // from where the last one ended.
        msg.hwnd = GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_TAB;
        const bool bConsumed = wnd.PreTranslateMessage(&msg);
        if (bShift) {
            CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
            Pump();
        }
        return bConsumed;
    }
};

TEST_F(ContainerWndTest, TabAndShiftTabWalkTheTabStopsInOrder)
{
    VXContainerWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 300, 100)));
    const HWND hA = MakeStop(wnd.GetHwnd(), 0, WS_TABSTOP);
    MakeStop(wnd.GetHwnd(), 30, WS_TABSTOP | WS_DISABLED);
    const HWND hHidden = MakeStop(wnd.GetHwnd(), 60, WS_TABSTOP);
    ShowWindow(hHidden, SW_HIDE);
    MakeStop(wnd.GetHwnd(), 90); // no tab stop
    const HWND hGroup = MakeStop(wnd.GetHwnd(), 120, WS_TABSTOP, WS_EX_CONTROLPARENT);
    // MakeStop creates windows 20 wide; the group is widened so that its second stop, at 40 to 60,
    // lies inside it. SWP_NOZORDER keeps its place in the tab order.
    SetWindowPos(hGroup, nullptr, 120, 0, 100, 40, SWP_NOZORDER);
    const HWND hG1 = MakeStop(hGroup, 0, WS_TABSTOP);
    const HWND hG2 = MakeStop(hGroup, 40, WS_TABSTOP);
    const HWND hB = MakeStop(wnd.GetHwnd(), 240, WS_TABSTOP);

    SetFocus(hA);
    EXPECT_FALSE(PressTab(wnd, false)) << "navigation is off by default";
    wnd.keyboardNavigation = true;
    // The disabled, hidden and non-tab-stop windows are passed over. The group is not a stop
    // itself: Tab goes to the stops inside it, and after the last stop it starts again at the
    // first.
    const HWND ahForward[] = {hG1, hG2, hB, hA};
    for (HWND hExpected : ahForward) {
        EXPECT_TRUE(PressTab(wnd, false));
        EXPECT_EQ(hExpected, GetFocus());
    }
    const HWND ahBack[] = {hB, hG2, hG1, hA};
    for (HWND hExpected : ahBack) {
        EXPECT_TRUE(PressTab(wnd, true));
        EXPECT_EQ(hExpected, GetFocus());
    }
}

TEST_F(ContainerWndTest, ItemsAreOwnedFoundTopmostFirstAndRemoved)
{
    CContainerTestItem::s_nLive = 0;
    {
        // The inner block ends the container's life before the last count, which shows that its
        // destructor deleted the items still in it.
        VXContainerWnd wnd;
        ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 300, 100)));
        auto* pLow = new CContainerTestItem;
        auto* pHigh = new CContainerTestItem;
        auto* pHidden = new CContainerTestItem;
        pLow->SetRect(VXRect(0, 0, 50, 50));
        pHigh->SetRect(VXRect(10, 10, 40, 40));
        pHidden->SetRect(VXRect(0, 0, 50, 50));
        pHidden->SetInt(u"Visible", 0);
        for (auto* p : {pLow, pHigh, pHidden})
            wnd.AddChild(VXWndRef::FromItem(p));
        // All three items cover (20, 20). The hidden one was added last and would be on top, but
        // is passed over, so the next one down is found.
        EXPECT_EQ(pHigh, wnd.ItemAtPoint(VXPoint(20, 20)));
        EXPECT_EQ(pLow, wnd.ItemAtPoint(VXPoint(5, 5)));

        // Lives on the stack, so it must not be added to the container, which deletes the items it
        // owns.
        CContainerTestItem stranger;
        EXPECT_EQ(-1, wnd.FindChild(VXWndRef::FromItem(&stranger)));
        EXPECT_EQ(0, wnd.RemoveItemChild(&stranger));
        EXPECT_EQ(1, wnd.RemoveItemChild(pHigh));
        // Four items were alive, the stranger among them. Removing pHigh also deleted it, so the
        // pointer must not be used after this.
        EXPECT_EQ(3, CContainerTestItem::s_nLive);
        EXPECT_EQ(nullptr, wnd.GetChildItem(7));
        wnd.ResetItemRects();
        EXPECT_EQ(VXRect(), pLow->GetRect());
    }
    EXPECT_EQ(0, CContainerTestItem::s_nLive);
}

TEST_F(ContainerWndTest, ValuesSurviveTheWindowAndForeignChildrenAreNotDeleted)
{
    VXContainerWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 300, 100)));
    auto* pCheck = new CContainerValueChild;
    ASSERT_TRUE(VXWnd::CreateChildWindow(pCheck, u"", kit_test::kKitClass, WS_CHILD | WS_VISIBLE, VXRect(0, 0, 10, 10),
                                         VXWndRef::FromWnd(&wnd)));
    pCheck->m_strValue = u"1";
    // Taken while the child exists: pCheck dangles after Destroy, and the handle is then the key
    // for asking after its value.
    const HWND hCheck = pCheck->GetHwnd();
    wnd.AddChild(VXWndRef::FromHwnd(hCheck));
    const HWND hForeign = MakeStop(wnd.GetHwnd(), 50);
    wnd.AddChild(VXWndRef::FromHwnd(hForeign));
    EXPECT_EQ(1, wnd.GetChildValueInt(VXWndRef::FromHwnd(hCheck)));

    wnd.Destroy();
    Pump();
    EXPECT_EQ(nullptr, VXWnd::FromHandle(hCheck)) << "the kit child was deleted with the window";
    // The child is gone, so this text can't come from it: the container kept the value from before
    // the window closed.
    EXPECT_TRUE(wnd.GetChildValueText(VXWndRef::FromHwnd(hCheck)) == CWString(u"1"));
    EXPECT_EQ(0, wnd.GetChildCount());
}

} // namespace

// Stands after the unnamed namespace, whose names, the fixture among them, remain visible to the
// end of the same source file.
TEST_F(ContainerWndTest, HeadingFontsAreTheDefaultFontScaledByTheFontService)
{
    VXContainerWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    const FontDesc base = GetDefaultFontDesc();
    ASSERT_NE(nullptr, GetFontHelper()) << "the font service of the tools module";

    LOGFONTW heading{};
    ASSERT_NE(0, GetObjectW(wnd.GetHeadingFont(), sizeof(heading), &heading));
    EXPECT_EQ(base.m_nHeight, heading.lfHeight);
    // Whole number arithmetic: a base weight of 400 gives 700.
    EXPECT_EQ(base.m_nWeight * 175 / 100, heading.lfWeight);
    EXPECT_EQ(CWString(base.m_strFace), CWString(heading.lfFaceName));

    LOGFONTW label{};
    ASSERT_NE(0, GetObjectW(wnd.GetHeadingLabelFont(), sizeof(label), &label));
    // The division drops the fraction towards zero, so a height of -12 becomes -10, and the
    // expected value must be worked out in the same order.
    EXPECT_EQ(base.m_nHeight * 90 / 100, label.lfHeight);
    EXPECT_EQ(base.m_nWeight, label.lfWeight);
    // Two calls give the same handle, so a caller must not delete the font it gets.
    EXPECT_EQ(wnd.GetHeadingLabelFont(), wnd.GetHeadingLabelFont()) << "made once, then kept";
}
