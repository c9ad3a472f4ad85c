// A right click in the list view or the tree view: NM_RCLICK, then, when the parent leaves
// it (answers 0), one WM_CONTEXTMENU at the click's screen point.

#include "platform/controls/ListView.h"
#include "platform/controls/TreeView.h"
#include "ViewsTestSupport.h"

using namespace views_test;

namespace {

// Kept in a function-local static because the window procedure is a plain function with no access
// to the fixture. It outlives a test, so each case clears it first.
std::vector<std::pair<WPARAM, LPARAM>>& ContextMenuViewsSeen()
{
    static std::vector<std::pair<WPARAM, LPARAM>> s_aSeen;
    return s_aSeen;
}

// Records WM_CONTEXTMENU and ends it here; other messages go on to ViewsParentProc.
LRESULT ContextMenuViewsParentProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_CONTEXTMENU) {
        ContextMenuViewsSeen().emplace_back(wParam, lParam);
        return 0;
    }
    return ViewsParentProc(hWnd, nMessage, wParam, lParam);
}

class ContextMenuViewsTest : public CViewsTest {};

TEST_F(ContextMenuViewsTest, AnUnansweredRightClickBecomesOneContextMenuAtThePoint)
{
    SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ContextMenuViewsParentProc));
    for (const WCHAR* pszClass : {WC_LISTVIEWW, WC_TREEVIEWW}) {
        HWND hView = MakeControl(pszClass, pszClass == WC_LISTVIEWW ? LVS_REPORT : 0, RECT{10, 10, 310, 310});
        for (LRESULT nAnswer : {LRESULT{0}, LRESULT{1}}) {
            ContextMenuViewsSeen().clear();
            ViewsNoticeCodes().clear();
            // The tested answer is given to NM_RCLICK alone, and other notices get 0.
            ViewsResponder() = [nAnswer](NMHDR& header) -> LRESULT { return header.code == NM_RCLICK ? nAnswer : 0; };
            ClickAt(hView, 40, 50, {}, EMouseButton::Right);
            // Moves the clock on so that the next case's click does not pair with this one as a
            // double-click.
            Clock().Advance(2000);
            EXPECT_EQ(CountOf(NM_RCLICK), 1);
            POINT pt{40, 50};
            ClientToScreen(hView, &pt);
            const std::vector<std::pair<WPARAM, LPARAM>> aExpected{
                {reinterpret_cast<WPARAM>(hView), MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))}};
            // A nonzero answer means the parent handled the click, so no menu message may follow;
            // the expected list is then empty.
            EXPECT_EQ(ContextMenuViewsSeen(), nAnswer ? decltype(aExpected){} : aExpected);
        }
        DestroyWindow(hView);
    }
}

} // namespace
