/*
 * Follows which windows CDisplayHostWnd takes for dialogs and what KeepDialogsOnTop does to them
 * and to the host. The test changes a window, calls KeepDialogsOnTop again and reads the enabled
 * state and the topmost style, since a change takes effect with that call. Destroying the host
 * ends the hold without such a call.
 */
#include "ui/fullscreen/DisplayHostWnd.h"

#include <gtest/gtest.h>

#include "../framework/KitTestSupport.h"

namespace {

class CDisplayHostWndTest : public kit_test::CKitTest {
protected:
    // A dialog of the program: a shown pop-up with a caption and a title.
    HWND MakeDialog(const char16_t* pszTitle)
    {
        HWND hDialog = MakeForeign(WS_POPUP | WS_CAPTION | WS_VISIBLE);
        SetWindowTextW(hDialog, pszTitle);
        return hDialog;
    }
    // Asks the window itself for its style, independently of what the host has recorded about it.
    static bool IsTopmost(HWND hWnd) { return (GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
};

TEST_F(CDisplayHostWndTest, ADialogOverTheHostIsRaisedAndDisablesItUntilItGoes)
{
    auto spHost = MakeVXWnd<CDisplayHostWnd>();
    ASSERT_TRUE(CreateTop(spHost.get(), VXRect(0, 0, 640, 400)));
    const HWND hHost = spHost->GetHwnd();
    MakeForeign(WS_POPUP | WS_VISIBLE); // no caption: not a dialog
    const HWND hUntitled = MakeDialog(u"");
    spHost->KeepDialogsOnTop();
    EXPECT_TRUE(IsWindowEnabled(hHost)) << "a pop-up without a caption or a title is no dialog";
    EXPECT_FALSE(IsTopmost(hUntitled));

    const HWND hDialog = MakeDialog(u"Tag");
    spHost->KeepDialogsOnTop();
    EXPECT_FALSE(IsWindowEnabled(hHost));
    EXPECT_TRUE(IsTopmost(hDialog));
    EXPECT_TRUE(spHost->IsKeepingDialog(hDialog));
    spHost->KeepDialogsOnTop();
    EXPECT_FALSE(IsWindowEnabled(hHost)) << "still open";

    ShowWindow(hDialog, SW_HIDE);
    spHost->KeepDialogsOnTop();
    EXPECT_TRUE(IsWindowEnabled(hHost)) << "a hidden dialog keeps it disabled no longer";
    EXPECT_FALSE(IsTopmost(hDialog));

    // Shown again, so that the host is destroyed while it still holds a dialog.
    ShowWindow(hDialog, SW_SHOW);
    spHost->KeepDialogsOnTop();
    EXPECT_FALSE(IsWindowEnabled(hHost));
    spHost->Destroy();
    EXPECT_FALSE(IsTopmost(hDialog)) << "the dialog is topmost no more once the host is gone";
}

} // namespace
