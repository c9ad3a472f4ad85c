/*
 * Checks wrappers around standard Windows controls, and helpers that give list view rectangles,
 * against real windows. The fixture first makes a parent window and keeps a reference to it; the
 * tests create their controls as its children. They then compare what a wrapper reports with what
 * the control itself answers to plain window messages, so both the creation arguments and the
 * read-back are covered.
 */
#include "ui/framework/controls/ControlWrappers.h"

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Trackbar.h"
#include "ui/framework/KitTestSupport.h"

namespace {

class ControlWrappersTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // A fatal failure here keeps the test body from running, so no test uses an unset
        // m_refParent.
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 400, 300)));
        m_refParent = VXWndRef::FromWnd(&m_parent);
    }
    void TearDown() override
    {
        m_parent.Destroy();
        kit_test::CKitTest::TearDown();
    }

    kit_test::CRecordingWnd m_parent;
    VXWndRef m_refParent;
};

TEST_F(ControlWrappersTestFixture, AComboBoxIsAtLeast480HighAndGivesItsSelection)
{
    VXStdComboBoxWnd combo;
    ASSERT_TRUE(combo.CreateComboBox(true, 12, m_refParent, VXRect(10, 10, 110, 31)));
    EXPECT_TRUE(combo.IsWindow());
    EXPECT_EQ(12, GetWindowLongPtrW(combo.GetHwnd(), GWL_ID));
    EXPECT_TRUE(combo.GetStyle() & CBS_DROPDOWNLIST);
    // A control that was never given a font answers 0 here, so a non-zero answer shows that
    // creation set one.
    EXPECT_NE(0, SendMessageW(combo.GetHwnd(), WM_GETFONT, 0, 0)) << "the default font";
    EXPECT_EQ(u"-1", combo.GetValueText()) << "no selection";
    SendMessageW(combo.GetHwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
    SendMessageW(combo.GetHwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
    // The index counts from 0, so this picks "b"; the value text is that index, not the string.
    SendMessageW(combo.GetHwnd(), CB_SETCURSEL, 1, 0);
    EXPECT_EQ(u"1", combo.GetValueText());
    // The wrapper only sits in the handle map: the control keeps its own procedure.
    EXPECT_EQ(0, SendMessageW(combo.GetHwnd(), WM_VX_ISKITWINDOW, 0, 0));

    // Moved to 21 pixels it is sized 480 high: the field keeps its height, the list gets the rest.
    ASSERT_TRUE(combo.SetWindowPos(VXWndRef(), 10, 10, 100, 21, SWP_NOZORDER));
    // The window rectangle of a closed drop-down covers just the field, so the 480 has to be read
    // from the dropped rectangle, which spans field and list.
    RECT rcField{};
    GetWindowRect(combo.GetHwnd(), &rcField);
    RECT rcDropped{};
    SendMessageW(combo.GetHwnd(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&rcDropped));
    EXPECT_LT(rcField.bottom - rcField.top, 480);
    EXPECT_EQ(480, rcDropped.bottom - rcDropped.top);
}

TEST_F(ControlWrappersTestFixture, AWrapperOfAnotherClassIsNoWindow)
{
    HWND hForeign = MakeForeign(WS_CHILD | WS_VISIBLE, m_parent.GetHwnd());
    VXStdComboBoxWnd combo;
    // The handle belongs to a live window, so IsWindow has to look at more than whether the handle
    // exists.
    combo.Attach(hForeign);
    EXPECT_FALSE(combo.IsWindow());
    combo.Attach(nullptr);
}

TEST_F(ControlWrappersTestFixture, ValuesReadTheControlsOwnWay)
{
    VXStdProgressWnd progress;
    ASSERT_TRUE(progress.CreateProgressBar(10, 90, 1, m_refParent, VXRect(0, 0, 100, 20)));
    EXPECT_EQ(u"10", progress.GetValueText()) << "starts at the minimum";

    VXStdTrackbarWnd trackbar;
    ASSERT_TRUE(trackbar.CreateTrackbar(true, 5, 50, 20, 2, m_refParent, VXRect(0, 30, 30, 200)));
    EXPECT_EQ(u"20", trackbar.GetValueText());
    EXPECT_TRUE(trackbar.GetStyle() & TBS_VERT);
    // 70 lies above the maximum of 50 and a trackbar clamps to its range, so reading back 50 shows
    // that the limits reached the control.
    SendMessageW(trackbar.GetHwnd(), TBM_SETPOS, TRUE, 70);
    EXPECT_EQ(u"50", trackbar.GetValueText()) << "the range was set";

    VXStdButtonWnd button;
    ASSERT_TRUE(button.CreateButton(u"Go", 3, m_refParent, VXRect(0, 0, 60, 20)));
    EXPECT_EQ(u"Go", button.GetWindowText());
    EXPECT_EQ(u"0", button.GetValueText());

    VXStdEditWnd edit;
    ASSERT_TRUE(edit.CreateControl(4, WS_CHILD | WS_VISIBLE, m_refParent, VXRect(0, 0, 60, 20)));
    edit.SetWindowText(u"typed");
    EXPECT_EQ(u"typed", edit.GetValueText());
}

TEST_F(ControlWrappersTestFixture, ListRectanglesComeFromTheListView)
{
    RegisterStandardControls();
    HWND hList = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 100,
                                 m_parent.GetHwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hList);
    // Four different values make a write to any side by the failing call visible.
    VXRect rc(1, 2, 3, 4);
    EXPECT_FALSE(GetListSubItemRect(hList, rc)) << "no item yet";
    EXPECT_EQ(VXRect(1, 2, 3, 4), rc) << "left as it was";
    // The item index stays 0 from the initialiser, so the text becomes row 0, which is asked for
    // below.
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"first");
    SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_TRUE(GetListItemRect(hList, 0, rc));
    EXPECT_GT(rc.Height(), 0);
    DestroyWindow(hList);
}

} // namespace
