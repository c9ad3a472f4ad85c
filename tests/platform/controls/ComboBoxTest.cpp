/*
 * Drives a combo box with messages, injected keys and injected mouse input, then checks its
 * selection, its text and the order of its notices. A test builds its combo through MakeCombo,
 * which fills in the same five colours, sets the focus and empties the notice log. From there the
 * log grows until a test clears it, so an expected list covers all that happened since the last
 * clear. Mouse tests open the list with ClickCombo before they ask ItemPoint for a target, and
 * pump the messages after injecting input, before they check the result.
 */
#include "platform/controls/ComboBox.h"

#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/window/Monitors.h"
#include "TextControlTestSupport.h"

namespace {

class ComboBoxTest : public CTextControlTest {
protected:
    // The items keep their order, so the indexes used by the tests are red 0, green 1, blue 2,
    // black 3 and white 4. The default rectangle is 190 pixels high, which becomes the room for
    // the open list and not the height of the field.
    HWND MakeCombo(DWORD dwStyle, RECT rc = RECT{10, 10, 160, 200})
    {
        HWND hCombo = MakeControl(u"ComboBox", dwStyle | WS_VSCROLL, rc);
        for (const auto* psz : {u"red", u"green", u"blue", u"black", u"white"})
            SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(psz));
        SetFocus(hCombo);
        // Cleared after SetFocus, because taking the focus sends CBN_SETFOCUS, which would
        // otherwise head the expected lists.
        Notices().clear();
        return hCombo;
    }

    static HWND ListOf(HWND hCombo)
    {
        // The first member is the structure's own size, which has to be filled in before the
        // message is sent.
        COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
        EXPECT_TRUE(SendMessageW(hCombo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)));
        return info.hwndList;
    }

    // The screen point in the middle of a list item (the list must be open).
    static POINT ItemPoint(HWND hCombo, int nIndex)
    {
        HWND hList = ListOf(hCombo);
        RECT rc{};
        SendMessageW(hList, LB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(&rc));
        POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        // The item rectangle is in the list's client coordinates, while the injector works in
        // screen coordinates.
        ClientToScreen(hList, &pt);
        return pt;
    }

    static void ClickCombo(HWND hCombo)
    {
        RECT rc{};
        GetWindowRect(hCombo, &rc);
        // Aims 5 pixels inside the right edge, at the drop-down arrow, halfway down the field.
        CInputInjector::Click(rc.right - 5, (rc.top + rc.bottom) / 2);
        Pump();
    }
};

} // namespace

TEST_F(ComboBoxTest, ArrowsInAClosedDropDownListChangeTheSelection)
{
    HWND hCombo = MakeCombo(CBS_DROPDOWNLIST);
    SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
    EXPECT_TRUE(NoticesFrom(hCombo).empty()) << "a selection set by message is not announced";

    // From red (0) the keys go to 1, to 2 and back to 1, so green ends up selected and there is
    // one CBN_SELCHANGE per key.
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_UP);
    EXPECT_EQ(SendMessageW(hCombo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(TextOf(hCombo), u"green");
    EXPECT_EQ(NoticesFrom(hCombo), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE}));
    EXPECT_FALSE(SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0));

    Notices().clear();
    // The letters build up one search prefix: "w" already finds white and "wh" still matches it,
    // so the second letter changes nothing and sends no notice.
    TypeText(u"wh");
    EXPECT_EQ(TextOf(hCombo), u"white");
    EXPECT_EQ(NoticesFrom(hCombo), (std::vector<UINT>{CBN_SELCHANGE}));
}

TEST_F(ComboBoxTest, MouseOpensTheListAndAPickNotifiesInOrder)
{
    HWND hCombo = MakeCombo(CBS_DROPDOWNLIST);
    SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
    ClickCombo(hCombo);
    ASSERT_TRUE(SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0));
    HWND hList = ListOf(hCombo);
    EXPECT_TRUE(IsWindowVisible(hList));
    EXPECT_EQ(NoticesFrom(hCombo), (std::vector<UINT>{CBN_DROPDOWN}));

    const POINT pt = ItemPoint(hCombo, 2);
    CInputInjector::MoveMouse(pt.x, pt.y);
    Pump();
    // Hovering moves the list's own selection, not yet the combo's choice, and sends no
    // CBN_SELCHANGE; that notice belongs to the click.
    EXPECT_EQ(SendMessageW(hList, LB_GETCURSEL, 0, 0), 2) << "the list follows the pointer";
    CInputInjector::Click(pt.x, pt.y);
    Pump();

    // The log was not cleared after opening, so CBN_DROPDOWN still leads. The new selection is
    // announced before it is confirmed, and the closing comes last.
    EXPECT_EQ(NoticesFrom(hCombo), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_FALSE(IsWindowVisible(hList));
    EXPECT_EQ(SendMessageW(hCombo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TextOf(hCombo), u"blue");
    // A capture left behind would keep sending mouse input to the combo after its list is gone.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxTest, AClickOutsideCancelsAndRestoresTheSelection)
{
    HWND hCombo = MakeCombo(CBS_DROPDOWNLIST);
    SendMessageW(hCombo, CB_SETCURSEL, 1, 0);
    ClickCombo(hCombo);
    // Hovering over white (4) moves the highlight away from green (1), so the test can tell a
    // restored selection from one that never moved.
    const POINT pt = ItemPoint(hCombo, 4);
    CInputInjector::MoveMouse(pt.x, pt.y);
    Pump();
    // This point lies outside both the field and the list. The list closes with CBN_SELENDCANCEL
    // and without any CBN_SELCHANGE.
    CInputInjector::Click(700, 700);
    Pump();

    EXPECT_EQ(NoticesFrom(hCombo), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(hCombo, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboBoxTest, KeyboardOpensAndClosesTheList)
{
    HWND hCombo = MakeCombo(CBS_DROPDOWNLIST);
    struct SCase {
        BYTE nOpen;
        bool bAlt;
        BYTE nClose;
        std::vector<UINT> anExpected;
        int nSelection;
        const char* szWhy;
    };
    // The cases share one combo and run in order. The first starts with nothing selected, so Down
    // picks 0 and Enter confirms it. The second starts from 0, Down moves to 1, and Escape reports
    // a cancel while the selection stays at 1.
    const SCase kCases[] = {
        {VK_F4, false, VK_RETURN, {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}, 0, "F4, Down, Enter"},
        {VK_DOWN, true, VK_ESCAPE, {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1, "Alt+Down, Escape"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        Notices().clear();
        // Alt has to be down while the opening key is pressed, since a plain Down in a closed list
        // changes the selection and does not open it.
        if (c.bAlt)
            CInputInjector::Key(VK_MENU, EKeyAction::Press);
        Press(c.nOpen);
        if (c.bAlt)
            CInputInjector::Key(VK_MENU, EKeyAction::Release);
        Pump();
        EXPECT_TRUE(SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0));
        Press(VK_DOWN);
        Press(c.nClose);
        EXPECT_FALSE(SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(NoticesFrom(hCombo), c.anExpected);
        EXPECT_EQ(SendMessageW(hCombo, CB_GETCURSEL, 0, 0), c.nSelection);
    }
}

TEST_F(ComboBoxTest, ListOpensBelowOrAboveWhereTheWorkAreaHasRoom)
{
    HWND hCombo = MakeCombo(CBS_DROPDOWNLIST);
    RECT rcCombo{};
    GetWindowRect(hCombo, &rcCombo);
    EXPECT_LT(rcCombo.bottom - rcCombo.top, 40) << "the window keeps the field's height";
    RECT rcDropped{};
    SendMessageW(hCombo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&rcDropped));
    EXPECT_EQ(rcDropped.bottom - rcDropped.top, 190) << "the creation height is the list's room";

    SendMessageW(hCombo, CB_SHOWDROPDOWN, TRUE, 0);
    RECT rcList{};
    GetWindowRect(ListOf(hCombo), &rcList);
    // With enough room below, the list hangs directly from the lower edge of the field, aligned
    // with its left side.
    EXPECT_EQ(rcList.top, rcCombo.bottom);
    EXPECT_EQ(rcList.left, rcCombo.left);
    EXPECT_EQ(GetWindowLongPtrW(ListOf(hCombo), GWL_EXSTYLE) & WS_EX_TOPMOST, static_cast<LONG_PTR>(WS_EX_TOPMOST));
    SendMessageW(hCombo, CB_SHOWDROPDOWN, FALSE, 0);

    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(hCombo, MONITOR_DEFAULTTONEAREST), &mi);
    // Puts the parent's top 60 pixels above the bottom of the work area, too little for the list
    // below the field. SWP_NOSIZE makes the two zero sizes irrelevant.
    SetWindowPos(m_hParent, nullptr, 100, mi.rcWork.bottom - 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Moving the parent moved the combo too, so its screen rectangle is read again before the list
    // is compared with it.
    GetWindowRect(hCombo, &rcCombo);
    SendMessageW(hCombo, CB_SHOWDROPDOWN, TRUE, 0);
    GetWindowRect(ListOf(hCombo), &rcList);
    EXPECT_EQ(rcList.bottom, rcCombo.top);
    EXPECT_GE(rcList.top, mi.rcWork.top);
}

TEST_F(ComboBoxTest, DropDownEditsTextAndReportsEditNotices)
{
    HWND hCombo = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    HWND hEdit = FindWindowExW(hCombo, nullptr, u"Edit", nullptr);
    ASSERT_NE(hEdit, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(hEdit, GWLP_ID), kComboEditId);
    // MakeCombo set the focus to the combo, which handed it on to its child edit.
    EXPECT_EQ(GetFocus(), hEdit);

    TypeText(u"gr");
    EXPECT_EQ(TextOf(hCombo), u"gr");
    EXPECT_EQ(NoticesFrom(hCombo), (std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    DWORD nStart = 0;
    DWORD nEnd = 0;
    SendMessageW(hCombo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&nStart), reinterpret_cast<LPARAM>(&nEnd));
    EXPECT_EQ(nStart, 2u);
    EXPECT_EQ(nEnd, 2u);

    Notices().clear();
    // The typed "gr" selected no item, so Down starts at the first one, red, and not near green.
    Press(VK_DOWN);
    EXPECT_EQ(TextOf(hCombo), u"red");
    EXPECT_EQ(NoticesFrom(hCombo), (std::vector<UINT>{CBN_SELCHANGE})) << "set text is not an edit change";

    // An end of -1 means the end of the text: in "red" the selection runs from 1 to 3.
    SendMessageW(hCombo, CB_SETEDITSEL, 0, MAKELPARAM(1, -1));
    SendMessageW(hCombo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&nStart), reinterpret_cast<LPARAM>(&nEnd));
    EXPECT_EQ(nStart, 1u);
    EXPECT_EQ(nEnd, 3u);

    HWND hList = MakeCombo(CBS_DROPDOWNLIST, RECT{10, 50, 160, 200});
    EXPECT_EQ(SendMessageW(hList, CB_GETEDITSEL, 0, 0), CB_ERR);
}

TEST_F(ComboBoxTest, FocusNoticesCoverTheComboAndItsEdit)
{
    HWND hCombo = MakeCombo(CBS_DROPDOWN);
    SetFocus(m_hParent);
    SetFocus(hCombo);
    SendMessageW(hCombo, CB_SHOWDROPDOWN, TRUE, 0);
    Notices().clear();
    SetFocus(m_hParent);
    // Losing the focus with the list open first cancels and closes the list, and reports the lost
    // focus last.
    EXPECT_EQ(NoticesFrom(hCombo), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
    Notices().clear();
    SetFocus(hCombo);
    // The focus passes through the combo into its edit, yet the parent hears of it once.
    EXPECT_EQ(NoticesFrom(hCombo), (std::vector<UINT>{CBN_SETFOCUS}));
}
