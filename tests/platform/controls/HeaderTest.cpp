// The header: items in display order, sizing by the divider (the parent may refuse or limit
// it), reordering by dragging, and clicks.

#include "platform/controls/Header.h"

#include "ViewsTestSupport.h"

using namespace views_test;

namespace {

// Works through messages alone, so the tests depend on what the control answers and on the notices
// its parent gets, not on its internals.
class HeaderTest : public CViewsTest {
protected:
    // Item n gets width anWidths[n] and the text "H" plus one digit, so {100, 80, 60} gives H0, H1
    // and H2 at x 0, 100 and 180. The single digit limits this to ten items.
    HWND MakeHeader(DWORD dwStyle, std::vector<int> anWidths)
    {
        HWND hHeader = MakeControl(WC_HEADERW, dwStyle, RECT{10, 10, 510, 34});
        for (size_t n = 0; n < anWidths.size(); ++n) {
            std::u16string strText = u"H" + std::u16string(1, static_cast<char16_t>(u'0' + n));
            HDITEMW item{};
            item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
            item.cxy = anWidths[n];
            item.fmt = HDF_LEFT | HDF_STRING;
            // The field is not const, so it points into a local string, which lives until the
            // insert message has returned.
            item.pszText = strText.data();
            EXPECT_EQ(SendMessageW(hHeader, HDM_INSERTITEMW, n, reinterpret_cast<LPARAM>(&item)),
                      static_cast<LRESULT>(n));
        }
        return hHeader;
    }

    static int WidthOf(HWND hHeader, int nItem)
    {
        // Zeroed first, so a failed read reports a width of 0 beside the failed expectation.
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        EXPECT_TRUE(SendMessageW(hHeader, HDM_GETITEMW, nItem, reinterpret_cast<LPARAM>(&item)));
        return item.cxy;
    }

    // Element n is the index of the item shown at position n, not the position of item n.
    static std::vector<int> Order(HWND hHeader)
    {
        // The item count comes first because HDM_GETORDERARRAY writes that many ints into the
        // caller's array.
        std::vector<int> anOrder(static_cast<size_t>(SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0)));
        SendMessageW(hHeader, HDM_GETORDERARRAY, anOrder.size(), reinterpret_cast<LPARAM>(anOrder.data()));
        return anOrder;
    }
};

TEST_F(HeaderTest, DraggingADividerSizesTheItemWithinWhatTheParentAllows)
{
    HWND hHeader = MakeHeader(HDS_BUTTONS | HDS_FULLDRAG, {100, 80, 60});
    // The parent limits widths to at least 40, as column code does.
    ViewsResponder() = [](NMHDR& header) -> LRESULT {
        // The limit is applied both to changes under way and to the end of tracking, so the final
        // width obeys it whichever notice carries it.
        if (header.code == HDN_ITEMCHANGINGW || header.code == HDN_ENDTRACKW) {
            auto& nm = reinterpret_cast<NMHEADERW&>(header);
            // The width field means something only when the mask names it; a change of text or
            // format also arrives as HDN_ITEMCHANGINGW.
            if (nm.pitem && (nm.pitem->mask & HDI_WIDTH) && nm.pitem->cxy < 40)
                nm.pitem->cxy = 40;
        }
        return 0;
    };
    // Item 0 covers x 0 to 99, so 99 is its last pixel and belongs to its divider.
    HDHITTESTINFO hit{{99, 5}, 0, -1};
    EXPECT_EQ(SendMessageW(hHeader, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, HHT_ONDIVIDER);
    // Moving the divider 50 pixels to the right turns 100 into 150.
    DragFrom(hHeader, POINT{99, 5}, POINT{149, 5});
    EXPECT_EQ(WidthOf(hHeader, 0), 150);
    RECT rc{};
    SendMessageW(hHeader, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
    EXPECT_EQ(rc.left, 150) << "the next item moves along";
    EXPECT_EQ(NoticesAmong({HDN_BEGINTRACKW, HDN_ENDTRACKW}), (std::vector<UINT>{HDN_BEGINTRACKW, HDN_ENDTRACKW}));
    EXPECT_GE(CountOf(HDN_TRACKW), 1);

    // Item 1 now covers 150 to 229. Dragging its divider 69 pixels to the left would leave 80 - 69
    // = 11, which the parent raises to 40.
    DragFrom(hHeader, POINT{229, 5}, POINT{160, 5});
    EXPECT_EQ(WidthOf(hHeader, 1), 40) << "the parent's limit holds";

    // This replaces the width limit. Without the refusal, the drag by 151 pixels would widen item
    // 0 to 301.
    ViewsResponder() = [](NMHDR& header) -> LRESULT { return header.code == HDN_BEGINTRACKW ? 1 : 0; };
    DragFrom(hHeader, POINT{149, 5}, POINT{300, 5});
    EXPECT_EQ(WidthOf(hHeader, 0), 150) << "a refused start changes nothing";
}

TEST_F(HeaderTest, DraggingAnItemReordersUnlessTheParentRefuses)
{
    HWND hHeader = MakeHeader(HDS_BUTTONS | HDS_DRAGDROP, {100, 100, 100});
    int nDropOrder = -1;
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == HDN_ENDDRAG)
            nDropOrder = reinterpret_cast<NMHEADERW&>(header).pitem->iOrder;
        // Zero lets the header carry out the move; the last part of the test returns 1 to forbid
        // it.
        return 0;
    };
    // The drag starts in item 0 and ends in the third slot, x 200 to 299, so item 0 goes to
    // position 2 and the others move up.
    DragFrom(hHeader, POINT{50, 5}, POINT{250, 5});
    EXPECT_EQ(nDropOrder, 2);
    EXPECT_EQ(Order(hHeader), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(SendMessageW(hHeader, HDM_ORDERTOINDEX, 2, 0), 0);
    RECT rc{};
    SendMessageW(hHeader, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    // Items 1 and 2 now stand before item 0, 100 pixels each.
    EXPECT_EQ(rc.left, 200);
    EXPECT_EQ(CountOf(HDN_ITEMCLICKW), 0) << "a drag is not a click";

    // Item 1 is now under x 50. If the move were allowed, the order would become {2, 0, 1}, so an
    // unchanged order proves the refusal.
    ViewsResponder() = [](NMHDR& header) -> LRESULT { return header.code == HDN_ENDDRAG ? 1 : 0; };
    DragFrom(hHeader, POINT{50, 5}, POINT{250, 5});
    EXPECT_EQ(Order(hHeader), (std::vector<int>{1, 2, 0}));

    // Index 0 appears twice and 2 is missing, so this is no permutation and must be refused as a
    // whole.
    const int anBad[] = {0, 0, 1};
    EXPECT_FALSE(SendMessageW(hHeader, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(anBad)));
    const int anGood[] = {2, 0, 1};
    EXPECT_TRUE(SendMessageW(hHeader, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(anGood)));
    EXPECT_EQ(Order(hHeader), (std::vector<int>{2, 0, 1}));
}

TEST_F(HeaderTest, ClicksNameTheItemAndItemsKeepTheirRecords)
{
    HWND hHeader = MakeHeader(HDS_BUTTONS, {100, 100});
    int nClicked = -1;
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == HDN_ITEMCLICKW)
            nClicked = reinterpret_cast<NMHEADERW&>(header).iItem;
        return 0;
    };
    // Item 1 covers 100 to 199; its middle keeps the click away from the dividers.
    ClickAt(hHeader, 150, 5);
    EXPECT_EQ(nClicked, 1);
    ClickAt(hHeader, 40, 5, {}, EMouseButton::Right);
    EXPECT_EQ(CountOf(NM_RCLICK), 1);

    // Room for one character and the terminator, so "H1" comes back as "H".
    WCHAR szText[2] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_ORDER | HDI_FORMAT;
    item.pszText = szText;
    item.cchTextMax = 2;
    ASSERT_TRUE(SendMessageW(hHeader, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(szText), u"H") << "cut to the buffer";
    EXPECT_EQ(item.iOrder, 1);
    // The mask is narrowed to the format, so the text pointer and order left in the record from
    // the read play no part in the write.
    item.mask = HDI_FORMAT;
    item.fmt = HDF_STRING | HDF_SORTUP;
    EXPECT_TRUE(SendMessageW(hHeader, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(NoticesAmong({HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW}),
              (std::vector<UINT>{HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW}));
    // The remaining item moves from index 1 to 0, and the order array must be renumbered with it,
    // giving {0} rather than {1}. Index 5 is out of range and fails without changing the count.
    EXPECT_TRUE(SendMessageW(hHeader, HDM_DELETEITEM, 0, 0));
    EXPECT_FALSE(SendMessageW(hHeader, HDM_DELETEITEM, 5, 0));
    EXPECT_EQ(SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(Order(hHeader), (std::vector<int>{0}));

    // HDM_LAYOUT reads the free area, fills in the header's own position and moves the area's top
    // down by the header's height.
    RECT rcLayout{0, 0, 300, 200};
    WINDOWPOS pos{};
    HDLAYOUT layout{&rcLayout, &pos};
    ASSERT_TRUE(SendMessageW(hHeader, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    EXPECT_GT(pos.cy, 0);
    EXPECT_EQ(rcLayout.top, pos.cy) << "the header's strip comes off the top";
}

} // namespace
