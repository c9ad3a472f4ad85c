/*
 * Checks the list box through its messages, injected keys and clicks, and the notices its parent
 * records. The tests build a list of strings, except for the owner-drawn one, then act as a
 * program or a user would and read back selection, caret and scroll position. Helpers clear the
 * notices after building a list and move the test clock on after a click, so that setup and
 * earlier clicks do not leak into what is being checked. Selection is covered in its single,
 * extended and multiple forms, each with its own rules for clicks.
 */
#include "platform/controls/ListBox.h"

#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "TextControlTestSupport.h"

namespace {

class ListBoxTest : public CTextControlTest {
protected:
    // The focus is set so that keys go to the new list. The notices are cleared last, which drops
    // those caused by filling and focusing it.
    HWND MakeList(DWORD dwStyle, std::initializer_list<const char16_t*> aItems, RECT rc = RECT{10, 10, 160, 110})
    {
        HWND hList = MakeControl(u"ListBox", dwStyle, rc);
        for (const auto* psz : aItems)
            SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(psz));
        SetFocus(hList);
        Notices().clear();
        return hList;
    }

    // LB_GETTEXTLEN leaves out the terminator, so one more character is reserved and the string is
    // then cut to the length copied. The index must exist: LB_ERR would turn into a huge size.
    static std::u16string ItemText(HWND hList, int nIndex)
    {
        std::u16string str(static_cast<size_t>(SendMessageW(hList, LB_GETTEXTLEN, nIndex, 0)) + 1, u'\0');
        str.resize(static_cast<size_t>(SendMessageW(hList, LB_GETTEXT, nIndex, reinterpret_cast<LPARAM>(str.data()))));
        return str;
    }

    // The buffer is sized for every item being selected, then cut to the number written. It needs
    // a multiple or extended selection list; a single selection list answers LB_GETSELITEMS with
    // LB_ERR.
    static std::vector<int> SelectedItems(HWND hList)
    {
        std::vector<int> anItems(static_cast<size_t>(SendMessageW(hList, LB_GETCOUNT, 0, 0)));
        anItems.resize(static_cast<size_t>(
            SendMessageW(hList, LB_GETSELITEMS, anItems.size(), reinterpret_cast<LPARAM>(anItems.data()))));
        return anItems;
    }

    // Clicks the middle of an item, with modifier keys held.
    void ClickItem(HWND hList, int nIndex, bool bShift = false, bool bControl = false)
    {
        RECT rc{};
        SendMessageW(hList, LB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(&rc));
        POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        // Item rectangles are in client coordinates, while the injected click takes screen
        // coordinates.
        ClientToScreen(hList, &pt);
        if (bShift)
            CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
        if (bControl)
            CInputInjector::Key(VK_CONTROL, EKeyAction::Press);
        CInputInjector::Click(pt.x, pt.y);
        // The modifiers are released only after the click, and always, so that none stays down for
        // the next one.
        if (bControl)
            CInputInjector::Key(VK_CONTROL, EKeyAction::Release);
        if (bShift)
            CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
        Pump();
        Clock().Advance(2000); // no double-clicks between test clicks
    }
};

} // namespace

TEST_F(ListBoxTest, SortedListInsertsIgnoringCaseAndFinds)
{
    HWND hList = MakeList(LBS_SORT, {u"banana", u"Apple", u"cherry", u"apple"});
    std::vector<std::u16string> aTexts;
    for (int n = 0; n < 4; ++n)
        aTexts.push_back(ItemText(hList, n));
    // "apple" was added after "Apple" and compares equal when case is ignored, so it lands behind
    // it.
    EXPECT_EQ(aTexts, (std::vector<std::u16string>{u"Apple", u"apple", u"banana", u"cherry"}));
    EXPECT_EQ(SendMessageW(hList, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zebra")), 0)
        << "an insertion at an index is not sorted";

    struct SCase {
        UINT nMessage;
        int nStart;
        const char16_t* psz;
        LRESULT nExpected;
    };
    // The list is now zebra, Apple, apple, banana, cherry. A search begins after nStart and wraps
    // around: from 1 it finds "apple" at 2, and from 2 it passes the end and returns to "Apple" at
    // 1. The exact search ignores case too but refuses the mere prefix "ban".
    const SCase kCases[] = {
        {LB_FINDSTRING, -1, u"APP", 1},
        {LB_FINDSTRING, 1, u"app", 2},
        {LB_FINDSTRING, 2, u"app", 1},
        {LB_FINDSTRINGEXACT, -1, u"BANANA", 3},
        {LB_FINDSTRINGEXACT, -1, u"ban", LB_ERR},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.nStart << " " << static_cast<int>(c.nExpected));
        EXPECT_EQ(SendMessageW(hList, c.nMessage, static_cast<WPARAM>(c.nStart), reinterpret_cast<LPARAM>(c.psz)),
                  c.nExpected);
    }
    EXPECT_EQ(SendMessageW(hList, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"ch")), 4);
    EXPECT_EQ(SendMessageW(hList, LB_GETCURSEL, 0, 0), 4);
}

TEST_F(ListBoxTest, SingleSelectionFollowsKeysAndNotifiesOnlyUserChanges)
{
    HWND hList = MakeList(LBS_NOTIFY, {u"one", u"two", u"three"});
    SendMessageW(hList, LB_SETCURSEL, 0, 0);
    EXPECT_TRUE(NoticesFrom(hList).empty()) << "a selection set by message is not announced";

    Press(VK_DOWN);
    EXPECT_EQ(SendMessageW(hList, LB_GETCURSEL, 0, 0), 1);
    Press(VK_END);
    EXPECT_EQ(SendMessageW(hList, LB_GETCURSEL, 0, 0), 2);
    // The last item is selected already, so this press changes nothing and adds no third notice.
    Press(VK_END);
    EXPECT_EQ(NoticesFrom(hList), (std::vector<UINT>{LBN_SELCHANGE, LBN_SELCHANGE}));

    // A new list has no selection, so the first Down selects item 0 rather than item 1.
    HWND hQuiet = MakeList(0, {u"a", u"b"});
    Press(VK_DOWN);
    EXPECT_EQ(SendMessageW(hQuiet, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(NoticesFrom(hQuiet).empty()) << "no LBS_NOTIFY";
    // An index out of range returns LB_ERR and also clears the selection that was there.
    EXPECT_EQ(SendMessageW(hQuiet, LB_SETCURSEL, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(hQuiet, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, ExtendedSelectionByClickShiftAndControl)
{
    HWND hList = MakeList(LBS_EXTENDEDSEL | LBS_NOTIFY, {u"a", u"b", u"c", u"d", u"e"});
    // A plain click sets the anchor at 1, and the Shift click selects from there to 3. The Control
    // click takes 2 out but moves anchor and caret to it. Shift+Down then selects 2 to 3 afresh,
    // which drops item 1.
    ClickItem(hList, 1);
    ClickItem(hList, 3, true);
    EXPECT_EQ(SelectedItems(hList), (std::vector<int>{1, 2, 3}));
    ClickItem(hList, 2, false, true);
    EXPECT_EQ(SelectedItems(hList), (std::vector<int>{1, 3}));
    Press(VK_DOWN, false, true); // Shift+Down from the caret (2) anchored at 2
    EXPECT_EQ(SelectedItems(hList), (std::vector<int>{2, 3}));
    EXPECT_EQ(SendMessageW(hList, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(hList, LB_GETCARETINDEX, 0, 0), 3);
}

TEST_F(ListBoxTest, MultipleSelectionTogglesEachClickedItem)
{
    HWND hList = MakeList(LBS_MULTIPLESEL, {u"a", u"b", u"c"});
    // No modifier keys are needed here: a plain click flips one item and leaves the others alone.
    ClickItem(hList, 0);
    ClickItem(hList, 2);
    EXPECT_EQ(SelectedItems(hList), (std::vector<int>{0, 2}));
    ClickItem(hList, 0);
    EXPECT_EQ(SelectedItems(hList), (std::vector<int>{2}));
    // An index of -1 applies the state to all items.
    SendMessageW(hList, LB_SETSEL, TRUE, -1);
    EXPECT_EQ(SelectedItems(hList), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(SendMessageW(hList, LB_SETCURSEL, 1, 0), LB_ERR) << "single-selection message";
}

TEST_F(ListBoxTest, TypeAheadMatchesTheTypedPrefix)
{
    HWND hList = MakeList(LBS_NOTIFY, {u"apple", u"apricot", u"banana", u"blueberry", u"cherry"});
    TypeText(u"b");
    EXPECT_EQ(SendMessageW(hList, LB_GETCURSEL, 0, 0), 2);
    TypeText(u"b");
    EXPECT_EQ(SendMessageW(hList, LB_GETCURSEL, 0, 0), 3) << "the same letter again steps on";
    // A pause ends the typed prefix. Without it, "ap" would be added to the letters typed before
    // and match nothing.
    Clock().Advance(2000);
    TypeText(u"ap");
    EXPECT_EQ(SendMessageW(hList, LB_GETCURSEL, 0, 0), 0);
    // Continues the prefix to "apr", which rules out "apple" and moves on to "apricot".
    TypeText(u"r");
    EXPECT_EQ(SendMessageW(hList, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(ListBoxTest, DoubleClickAndFocusNotices)
{
    HWND hList = MakeList(LBS_NOTIFY, {u"a", u"b"});
    RECT rc{};
    SendMessageW(hList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
    POINT pt{rc.left + 5, rc.top + 2};
    ClientToScreen(hList, &pt);
    // Clicks directly rather than through ClickItem, whose clock step would keep the two clicks
    // from pairing up. The first selects item 1, and the second reports a double-click without
    // another selection change.
    CInputInjector::Click(pt.x, pt.y);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    SetFocus(m_hParent);
    EXPECT_EQ(NoticesFrom(hList), (std::vector<UINT>{LBN_SELCHANGE, LBN_DBLCLK, LBN_KILLFOCUS}));
}

TEST_F(ListBoxTest, OwnerDrawnListMeasuresOnceAndPaintsOnlyVisibleRows)
{
    // LBS_NOINTEGRALHEIGHT keeps the height at exactly 100 pixels, which at 20 per item is five
    // full rows.
    HWND hList = MakeControl(u"ListBox", LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_VSCROLL,
                             RECT{10, 10, 160, 110});
    EXPECT_EQ(SendMessageW(hList, LB_GETITEMHEIGHT, 0, 0), 20);
    SendMessageW(hList, LB_INITSTORAGE, 1000, 0);
    for (int n = 0; n < 1000; ++n)
        SendMessageW(hList, LB_ADDSTRING, 0, n * 7);
    EXPECT_EQ(SendMessageW(hList, LB_GETITEMDATA, 10, 0), 70) << "without strings the value is the item's data";

    SendMessageW(hList, LB_SETTOPINDEX, 500, 0);
    // Forgets earlier drawing, so the list below comes from this one paint: rows 500 to 504 out of
    // a thousand.
    DrawnItems().clear();
    InvalidateRect(hList, nullptr, TRUE);
    UpdateWindow(hList);
    EXPECT_EQ(DrawnItems(), (std::vector<UINT>{500, 501, 502, 503, 504}));

    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(hList, SB_VERT, &si));
    // The scroll bar counts rows, not pixels: the last index, the top index and the rows per page.
    EXPECT_EQ(si.nMax, 999);
    EXPECT_EQ(si.nPos, 500);
    EXPECT_EQ(si.nPage, 5u);
}

TEST_F(ListBoxTest, ScrollsToShowTheCaretAndByWheel)
{
    HWND hList = MakeList(WS_VSCROLL, {}, RECT{10, 10, 160, 60});
    for (int n = 0; n < 50; ++n)
        SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
    // This 50 is the window's height in pixels, and the division drops a partly shown row. In the
    // checks below, 50 is the number of items.
    const int nVisible = 50 / static_cast<int>(SendMessageW(hList, LB_GETITEMHEIGHT, 0, 0));
    Press(VK_END);
    EXPECT_EQ(SendMessageW(hList, LB_GETTOPINDEX, 0, 0), 50 - nVisible);
    // One wheel notch away from the user scrolls up three rows, hence 47 in place of 50.
    SendMessageW(hList, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(SendMessageW(hList, LB_GETTOPINDEX, 0, 0), 47 - nVisible);

    RECT rc{};
    SendMessageW(hList, LB_GETITEMRECT, 49, reinterpret_cast<LPARAM>(&rc));
    // The low word holds the index, and the high word tells whether the point lies outside the
    // client area. Item 49 has been scrolled below the view, so just the low word is compared.
    const LRESULT nHit = SendMessageW(hList, LB_ITEMFROMPOINT, 0, MAKELPARAM(rc.left + 1, rc.top + 1));
    EXPECT_EQ(LOWORD(nHit), 49);
}
