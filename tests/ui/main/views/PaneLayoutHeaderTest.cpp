/*
 * Checks how a view header takes its place above a list in a pane layout. The list becomes the
 * root pane first, the header then attaches itself under a pane name, and the Arrange that follows
 * gives both windows their rectangles. The header gets its ideal height and the list the rest.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../uicore/UICoreTestSupport.h"
#include "platform/window/Window.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/views/PaneLayout.h"

namespace {

class CPaneLayoutHeaderTest : public CUICoreTest {};

TEST_F(CPaneLayoutHeaderTest, AHeaderDocksAboveTheListAtItsIdealHeight)
{
    const HWND hView = MakeRecorder();
    // The owner's size is the basis of the widths and heights checked below.
    SetWindowPos(hView, nullptr, 0, 0, 500, 300, SWP_NOZORDER);
    const HWND hList = MakeRecorder(hView);
    CHVPaneLayout layout;
    layout.SetOwner(hView);
    ASSERT_EQ(0, layout.AddRootPane(CWString(u"File View - List"), hList));

    std::unique_ptr<CViewHeaderWnd> spHeader = CViewHeaderWnd::CreatePlain(nullptr, VXWndRef::FromHwnd(hView), nullptr);
    ASSERT_NE(spHeader, nullptr);
    EXPECT_EQ(1, spHeader->AttachToLayout(&layout, CWString(u"Library View - Header")));
    EXPECT_EQ(spHeader->GetHwnd(), layout.FindPaneWindow(CWString(u"Library View - Header")));
    ASSERT_EQ(1, layout.Arrange(nullptr));

    const int nHeight = spHeader->GetIdealSize().cy;
    // With a height of zero the later checks could pass without any visible header.
    ASSERT_GT(nHeight, 0);
    RECT rcHeader{};
    GetWindowRect(spHeader->GetHwnd(), &rcHeader);
    RECT rcList{};
    GetWindowRect(hList, &rcList);
    EXPECT_EQ(nHeight, rcHeader.bottom - rcHeader.top);
    EXPECT_EQ(500, rcHeader.right - rcHeader.left);
    EXPECT_EQ(rcHeader.bottom, rcList.top) << "the list fills the rest below the header";
    // No gap lies between the two: a header 60 pixels high would leave the list 240 of the 300.
    EXPECT_EQ(300 - nHeight, rcList.bottom - rcList.top);
}

} // namespace
