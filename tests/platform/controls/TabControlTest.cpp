// SysTabControl32: selection by click and keys with the parent's say, quiet TCM_SETCURSEL,
// items and layout.

#include <string>

#include "platform/controls/TabControl.h"
#include "SmallControlTestSupport.h"

namespace {

using namespace small_control_test;

class TabControlTest : public CSmallControlTest {
protected:
    // Makes a control cx wide and 190 high with one tab for each text, in order.
    HWND MakeTabs(DWORD dwStyle, LONG cx, std::initializer_list<const char16_t*> apszTexts)
    {
        HWND hTabs = MakeControl(WC_TABCONTROLW, dwStyle, {10, 10, 10 + cx, 200});
        int n = 0;
        for (const char16_t* psz : apszTexts) {
            // The data is 100 plus the index at insertion, so a tab can still be recognised after
            // deletes have shifted the indexes.
            TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, const_cast<LPWSTR>(psz), 0, -1, 100 + n};
            EXPECT_EQ(SendMessageW(hTabs, TCM_INSERTITEMW, n, reinterpret_cast<LPARAM>(&item)), n);
            ++n;
        }
        // Drops whatever was sent while the tabs were made, so that a test counts only what it
        // causes.
        Notices().clear();
        return hTabs;
    }
    // Asks the control where the tab is, so the clicks do not depend on the font or the tab
    // widths.
    static POINT TabCentre(HWND hTabs, int nIndex)
    {
        RECT rc{};
        SendMessageW(hTabs, TCM_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(&rc));
        return Screen(hTabs, {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }
    static LRESULT Selected(HWND hTabs) { return SendMessageW(hTabs, TCM_GETCURSEL, 0, 0); }
};

TEST_F(TabControlTest, ClickAndKeysAskThenTellTheParent)
{
    HWND hTabs = MakeTabs(0, 300, {u"General", u"Files", u"Advanced"});
    EXPECT_EQ(Selected(hTabs), 0) << "the first tab inserted is selected";
    ClickAt(TabCentre(hTabs, 1));
    EXPECT_EQ(Selected(hTabs), 1);
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(GetFocus(), hTabs);

    Notices().clear();
    Type(VK_RIGHT);
    EXPECT_EQ(Selected(hTabs), 2);
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<UINT>{TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}));

    Notices().clear();
    // A nonzero answer to TCN_SELCHANGING refuses the change. The other codes get 0.
    NotifyHandler() = [](NMHDR* pHeader) -> LRESULT { return pHeader->code == TCN_SELCHANGING; };
    ClickAt(TabCentre(hTabs, 0));
    Type(VK_LEFT);
    EXPECT_EQ(Selected(hTabs), 2) << "refused";
    // The click sends the question alone; the key sends TCN_KEYDOWN first and then the question.
    // TCN_SELCHANGE is absent both times, because nothing changed.
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<UINT>{TCN_SELCHANGING, TCN_KEYDOWN, TCN_SELCHANGING}));

    Notices().clear();
    // The refusing handler is still set, yet the selection moves: this message does not ask the
    // parent. It returns the old index, 2, and an index out of range gives -1.
    EXPECT_EQ(SendMessageW(hTabs, TCM_SETCURSEL, 0, 0), 2);
    EXPECT_EQ(Selected(hTabs), 0);
    EXPECT_EQ(SendMessageW(hTabs, TCM_SETCURSEL, 7, 0), -1);
    EXPECT_TRUE(Notices().empty()) << "TCM_SETCURSEL is quiet";
}

TEST_F(TabControlTest, ItemsKeepTextAndDataAndTheSelectionFollowsDeletes)
{
    HWND hTabs = MakeTabs(0, 300, {u"One", u"Two", u"Three"});
    SendMessageW(hTabs, TCM_SETCURSEL, 2, 0);
    // Tab 0 lies before the selected one, so the selection moves from index 2 to 1 and stays on
    // "Three".
    EXPECT_TRUE(SendMessageW(hTabs, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(Selected(hTabs), 1);
    char16_t sz[16];
    TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, sz, 16, 0, 0};
    ASSERT_TRUE(SendMessageW(hTabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(sz), u"Three");
    // The third tab was inserted with 100 + 2, which shows that its data moved along with its
    // text.
    EXPECT_EQ(item.lParam, 102);
    // This deletes the selected tab itself; no neighbour takes over, and the selection becomes -1.
    EXPECT_TRUE(SendMessageW(hTabs, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(Selected(hTabs), -1);
    EXPECT_FALSE(SendMessageW(hTabs, TCM_GETITEMW, 5, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(SendMessageW(hTabs, TCM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(TabControlTest, LayoutRowsAndDisplayArea)
{
    HWND hTabs = MakeTabs(TCS_MULTILINE, 120, {u"General", u"Files", u"Advanced", u"Playback"});
    EXPECT_GT(SendMessageW(hTabs, TCM_GETROWCOUNT, 0, 0), 1) << "narrow: the tabs wrap";
    RECT rcTab{};
    SendMessageW(hTabs, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rcTab));
    // This is the control's whole client area, 120 x 190. FALSE turns it into the display area,
    // and TRUE below turns that back, so the top and right edges must return to 0 and 120.
    RECT rcArea{0, 0, 120, 190};
    SendMessageW(hTabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rcArea));
    EXPECT_GE(rcArea.top, rcTab.bottom) << "the display area is below every row";
    SendMessageW(hTabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&rcArea));
    EXPECT_EQ(rcArea.top, 0);
    EXPECT_EQ(rcArea.right, 120);
    // The hit test takes client coordinates, so the centre is worked out here; TabCentre would
    // give a screen point.
    TCHITTESTINFO hit{{(rcTab.left + rcTab.right) / 2, (rcTab.top + rcTab.bottom) / 2}, 0};
    EXPECT_EQ(SendMessageW(hTabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 3);
    EXPECT_EQ(hit.flags, TCHT_ONITEMLABEL);
}

} // namespace
