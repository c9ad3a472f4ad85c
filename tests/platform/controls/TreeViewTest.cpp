// The tree view: insertion with sorting, expansion and selection with their notices, hit-test
// flags, keyboard and mouse navigation, deletion.

#include "platform/controls/TreeView.h"

#include "platform/gdi/ImageList.h"
#include "platform/gdi/Text.h"
#include "platform/window/ScrollBar.h"
#include "ViewsTestSupport.h"

using namespace views_test;

namespace {

// Creates trees under the recording parent of CViewsTest and wraps the tree messages in typed
// helpers. Build fills the handle fields with a small fixed hierarchy; tests that need other items
// call Insert directly and leave those fields null.
class TreeViewTest : public CViewsTest {
protected:
    HWND MakeTree(DWORD dwStyle) { return MakeControl(WC_TREEVIEWW, dwStyle, RECT{10, 10, 310, 310}); }

    // Appends as the last child unless hAfter says otherwise. A failed insertion is reported here
    // but does not stop the test, so the caller may go on with a null handle.
    static HTREEITEM Insert(HWND hTree, HTREEITEM hParent, const char16_t* pszText, HTREEITEM hAfter = TVI_LAST,
                            LPARAM lParam = 0)
    {
        TVINSERTSTRUCTW insert{};
        insert.hParent = hParent;
        insert.hInsertAfter = hAfter;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(pszText);
        insert.item.lParam = lParam;
        auto hItem = reinterpret_cast<HTREEITEM>(
            SendMessageW(hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        EXPECT_NE(hItem, nullptr);
        return hItem;
    }

    // For the codes that start from the tree rather than from an item, such as TVGN_CARET or
    // TVGN_FIRSTVISIBLE, hItem is null.
    static HTREEITEM Next(HWND hTree, HTREEITEM hItem, UINT nCode)
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(hTree, TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }

    // Answers "<bad>" when the tree refuses the handle, so a test can check a deleted item without
    // reading its text. The text must fit 64 characters with its terminator.
    static std::u16string TextOf(HWND hTree, HTREEITEM hItem)
    {
        WCHAR szText[64] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = hItem;
        item.pszText = szText;
        item.cchTextMax = 64;
        if (!SendMessageW(hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
            return u"<bad>";
        return szText;
    }

    // The labels of the rows shown, top to bottom.
    static std::vector<std::u16string> Rows(HWND hTree)
    {
        // Follows TVGN_NEXTVISIBLE until it returns null. Items under a collapsed parent are
        // skipped, so the size of the result shows whether an expansion took place.
        std::vector<std::u16string> astrRows;
        for (HTREEITEM h = Next(hTree, nullptr, TVGN_FIRSTVISIBLE); h; h = Next(hTree, h, TVGN_NEXTVISIBLE))
            astrRows.push_back(TextOf(hTree, h));
        return astrRows;
    }

    static HTREEITEM Caret(HWND hTree) { return Next(hTree, nullptr, TVGN_CARET); }

    // Returns the rectangle of the text alone, in client coordinates, because wParam is TRUE;
    // FALSE would ask for the whole row.
    static RECT LabelRect(HWND hTree, HTREEITEM hItem)
    {
        // TVM_GETITEMRECT takes the item's handle from the same RECT it later fills, so the handle
        // has to be in place before the message is sent.
        RECT rc = TreeItemRectRequest(hItem);
        EXPECT_TRUE(SendMessageW(hTree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }

    // A: A1, A2 (A2: A2a); B.
    void Build(HWND hTree)
    {
        // Parents come before their children, since each child needs its parent's handle. Nothing
        // is expanded here, so only Alpha and Bravo show at first: 2 rows, 4 once Alpha is open, 5
        // once "Alpha two" is open too.
        m_hA = Insert(hTree, TVI_ROOT, u"Alpha");
        m_hB = Insert(hTree, TVI_ROOT, u"Bravo");
        m_hA1 = Insert(hTree, m_hA, u"Alpha one");
        m_hA2 = Insert(hTree, m_hA, u"Alpha two");
        m_hA2a = Insert(hTree, m_hA2, u"Deep");
    }

    HTREEITEM m_hA = nullptr, m_hB = nullptr, m_hA1 = nullptr, m_hA2 = nullptr, m_hA2a = nullptr;
};

TEST_F(TreeViewTest, InsertionSortsAndExpansionAsksThenTells)
{
    HWND hTree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    // The three TVI_SORT insertions arrive out of order and each finds its place among the
    // siblings already there. "alpha" goes in with TVI_FIRST, so it leads by request and not by
    // comparison.
    Insert(hTree, TVI_ROOT, u"delta", TVI_SORT);
    Insert(hTree, TVI_ROOT, u"Bravo", TVI_SORT);
    HTREEITEM hCharlie = Insert(hTree, TVI_ROOT, u"charlie", TVI_SORT);
    Insert(hTree, TVI_ROOT, u"alpha", TVI_FIRST);
    // The children go in as c2, c1 with the values 2 and 1, the reverse of what the later sort by
    // lParam must give.
    Insert(hTree, hCharlie, u"c2", TVI_LAST, 2);
    Insert(hTree, hCharlie, u"c1", TVI_LAST, 1);
    EXPECT_EQ(Rows(hTree), (std::vector<std::u16string>{u"alpha", u"Bravo", u"charlie", u"delta"}));
    // The count includes the two children of the collapsed item: 4 + 2 = 6, while Rows lists only
    // 4.
    EXPECT_EQ(SendMessageW(hTree, TVM_GETCOUNT, 0, 0), 6);

    // The responder captures this by reference, so changing it later switches the parent's answer
    // without a new responder.
    bool bRefuse = true;
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == TVN_ITEMEXPANDINGW) {
            const auto& nm = reinterpret_cast<NMTREEVIEWW&>(header);
            EXPECT_EQ(nm.itemNew.hItem, hCharlie);
            EXPECT_EQ(nm.action, TVE_EXPAND);
            // A nonzero answer to TVN_ITEMEXPANDINGW forbids the expansion.
            return bRefuse ? 1 : 0;
        }
        return 0;
    };
    EXPECT_FALSE(SendMessageW(hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hCharlie)));
    EXPECT_EQ(Rows(hTree).size(), 4U) << "a refused expansion stays collapsed";
    bRefuse = false;
    ASSERT_TRUE(SendMessageW(hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hCharlie)));
    // The refused attempt left one TVN_ITEMEXPANDINGW and no TVN_ITEMEXPANDEDW; the allowed one
    // added the pair.
    EXPECT_EQ(NoticesAmong({TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}),
              (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_EQ(Rows(hTree), (std::vector<std::u16string>{u"alpha", u"Bravo", u"charlie", u"c2", u"c1", u"delta"}));
    EXPECT_EQ(SendMessageW(hTree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hCharlie), TVIS_EXPANDED), TVIS_EXPANDED);

    // The callback receives the lParam values of two items, not their handles. A negative result
    // puts the first one ahead: 1 - 2 = -1 places c1 before c2.
    TVSORTCB sort{hCharlie, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }, 0};
    ASSERT_TRUE(SendMessageW(hTree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    EXPECT_EQ(TextOf(hTree, Next(hTree, hCharlie, TVGN_CHILD)), u"c1");
    EXPECT_EQ(Next(hTree, Next(hTree, hCharlie, TVGN_CHILD), TVGN_PARENT), hCharlie);
    // The last row is the next sibling of the expanded item, "delta", which comes after both
    // children.
    EXPECT_EQ(Next(hTree, nullptr, TVGN_LASTVISIBLE), Next(hTree, hCharlie, TVGN_NEXT));

    // The toggle below collapses the item, and the responder would fail its check that the action
    // is TVE_EXPAND.
    ViewsResponder() = nullptr;
    ASSERT_TRUE(SendMessageW(hTree, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(hCharlie)));
    EXPECT_EQ(Rows(hTree).size(), 4U);
    EXPECT_FALSE(SendMessageW(hTree, TVM_EXPAND, TVE_EXPAND, 12345)) << "a bad handle is refused";
}

TEST_F(TreeViewTest, HitTestsNameThePartOfTheRowUnderThePoint)
{
    // These styles, with the image list below, give a row all the parts the cases probe: indent,
    // button, check box, image and text.
    HWND hTree = MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES);
    // The test owns this list. It must stay alive while the tree uses it, hence the detaching
    // before the destruction at the end.
    HIMAGELIST hImages = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    ImageList_SetImageCount(hImages, 1);
    SendMessageW(hTree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(hImages));
    Build(hTree);
    SendMessageW(hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(m_hA));
    const int nIndent = static_cast<int>(SendMessageW(hTree, TVM_GETINDENT, 0, 0));
    const RECT rcLabel = LabelRect(hTree, m_hA2); // a child with children of its own
    const int y = (rcLabel.top + rcLabel.bottom) / 2;
    // Counts back from the text: a gap of 2, the image of 16, the state icon of 16. With a label
    // starting at 80, the state icon begins at 46 and the image at 62.
    const int xItem = rcLabel.left - 2 - 16 - 16; // before the image and the state icon
    struct STreeViewHitCase {
        int x, y;
        UINT nFlags;
        bool bOnItem;
        const char* szWhy;
    };
    const RECT rcLast = LabelRect(hTree, m_hB);
    // The button column is the nIndent pixels left of xItem, so half an indent back hits the
    // button and 3 pixels beyond the full indent falls in the plain indent. The points of the
    // first six cases share one row; the last two lie below the rows and above the client area.
    const STreeViewHitCase aCases[] = {
        {xItem - nIndent - 3, y, TVHT_ONITEMINDENT, true, "left of the button column"},
        {xItem - nIndent / 2, y, TVHT_ONITEMBUTTON, true, "the button of an item with children"},
        {xItem + 8, y, TVHT_ONITEMSTATEICON, true, "the check box"},
        {xItem + 16 + 8, y, TVHT_ONITEMICON, true, "the image"},
        {rcLabel.left + 3, y, TVHT_ONITEMLABEL, true, "the text"},
        {rcLabel.right + 5, y, TVHT_ONITEMRIGHT, true, "right of the text"},
        {rcLabel.left, rcLast.bottom + 5, TVHT_NOWHERE, false, "below the last row"},
        {rcLabel.left, -3, TVHT_ABOVE, false, "above the control"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        TVHITTESTINFO hit{{c.x, c.y}, 0, nullptr};
        const auto hItem = reinterpret_cast<HTREEITEM>(
            SendMessageW(hTree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        EXPECT_EQ(hit.flags, c.nFlags);
        // A point on any part of the row, even right of the text, names the item; a point outside
        // the rows gives null. The message's result and the hItem field must agree.
        EXPECT_EQ(hItem, c.bOnItem ? m_hA2 : nullptr);
        EXPECT_EQ(hit.hItem, hItem);
    }
    // The tree lets go of the list before it is destroyed, because the window itself lives on
    // until TearDown.
    SendMessageW(hTree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    ImageList_Destroy(hImages);
}

TEST_F(TreeViewTest, KeysWalkExpandAndCollapseWithSelectionNotices)
{
    HWND hTree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    Build(hTree);
    // Collects the cause carried by each selection change, in order, for the checks after the key
    // loop.
    std::vector<UINT> anActions;
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == TVN_SELCHANGEDW)
            anActions.push_back(reinterpret_cast<NMTREEVIEWW&>(header).action);
        return 0;
    };
    // A selection made by message, not by the user, is reported as TVC_UNKNOWN; this is the first
    // entry in anActions.
    ASSERT_TRUE(SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(m_hA)));
    SetFocus(hTree);
    struct STreeViewKeyCase {
        BYTE nKey;
        HTREEITEM* phExpected;
        size_t nRows;
    };
    // One continuous walk, where each key starts from the state the last one left. Right on a
    // collapsed item opens it, and on an open one steps inside. Left on the childless "Deep" goes
    // to its parent, and on the open parent closes it, from 5 rows to 4. VK_SUBTRACT then finds it
    // already closed and changes nothing.
    const STreeViewKeyCase aCases[] = {
        {VK_RIGHT, &m_hA, 4},  // expands
        {VK_RIGHT, &m_hA1, 4}, // goes to the first child
        {VK_DOWN, &m_hA2, 4},     {VK_MULTIPLY, &m_hA2, 5}, {VK_END, &m_hB, 5},
        {VK_UP, &m_hA2a, 5},      {VK_LEFT, &m_hA2, 5}, // to the parent
        {VK_LEFT, &m_hA2, 4},                           // collapses
        {VK_SUBTRACT, &m_hA2, 4}, {VK_HOME, &m_hA, 4},
    };
    for (const auto& c : aCases) {
        PressKey(c.nKey);
        EXPECT_EQ(Caret(hTree), *c.phExpected) << "key " << int(c.nKey);
        EXPECT_EQ(Rows(hTree).size(), c.nRows) << "key " << int(c.nKey);
    }
    EXPECT_EQ(anActions.front(), TVC_UNKNOWN);
    EXPECT_EQ(anActions.back(), TVC_BYKEYBOARD);
    EXPECT_EQ(SendMessageW(hTree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(m_hA), TVIS_SELECTED), TVIS_SELECTED);

    // Type-ahead works on characters, so a character is injected instead of a key. From "Alpha",
    // the lower-case b reaches "Bravo", so case is ignored.
    CInputInjector::Character(u'b');
    Pump();
    EXPECT_EQ(Caret(hTree), m_hB) << "type-ahead finds a label by its start";
}

TEST_F(TreeViewTest, ClicksSelectAfterTheClickNoticeAndButtonsToggle)
{
    HWND hTree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    Build(hTree);
    // Runs while the click is still being handled, which is the only moment when the order of
    // click and selection can be seen from the caret.
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == NM_CLICK) {
            EXPECT_EQ(Caret(hTree), nullptr) << "the selection has not moved yet";
        }
        return 0;
    };
    const RECT rcB = LabelRect(hTree, m_hB);
    // The offset of 3 pixels puts the point just inside the label's corner.
    ClickAt(hTree, rcB.left + 3, rcB.top + 3);
    EXPECT_EQ(Caret(hTree), m_hB);
    EXPECT_EQ(NoticesAmong({NM_CLICK, TVN_SELCHANGINGW, TVN_SELCHANGEDW}),
              (std::vector<UINT>{NM_CLICK, TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
    ViewsResponder() = nullptr;

    const RECT rcA = LabelRect(hTree, m_hA);
    const int nIndent = static_cast<int>(SendMessageW(hTree, TVM_GETINDENT, 0, 0));
    // Without images or check boxes the button column lies directly left of the label, so half an
    // indent back is the middle of the button.
    ClickAt(hTree, rcA.left - nIndent / 2, rcA.top + 3);
    EXPECT_EQ(Rows(hTree).size(), 4U) << "the button expands";
    EXPECT_EQ(Caret(hTree), m_hB) << "and does not select";

    // Double-clicking a label toggles its item.
    const RECT rcA2 = LabelRect(hTree, m_hA2);
    // The first click selects and the second, at the same point, arrives as the double-click. It
    // opens "Alpha two", so the rows go from 4 to 5.
    ClickAt(hTree, rcA2.left + 3, rcA2.top + 3);
    ClickAt(hTree, rcA2.left + 3, rcA2.top + 3);
    EXPECT_EQ(CountOf(NM_DBLCLK), 1);
    EXPECT_EQ(Rows(hTree).size(), 5U);
}

TEST_F(TreeViewTest, DraggingALabelStartsADragUnlessDisabled)
{
    // The same gesture runs twice: with no style it must report the dragged item, with
    // TVS_DISABLEDRAGDROP it must leave hDragged null.
    for (const DWORD dwStyle : {0UL, static_cast<unsigned long>(TVS_DISABLEDRAGDROP)}) {
        SCOPED_TRACE(dwStyle);
        ViewsNoticeCodes().clear();
        HWND hTree = MakeTree(dwStyle);
        Build(hTree);
        HTREEITEM hDragged = nullptr;
        // Replaced in each round because it refers to that round's hDragged, which ends with the
        // loop body.
        ViewsResponder() = [&](NMHDR& header) -> LRESULT {
            if (header.code == TVN_BEGINDRAGW)
                hDragged = reinterpret_cast<NMTREEVIEWW&>(header).itemNew.hItem;
            return 0;
        };
        const RECT rc = LabelRect(hTree, m_hB);
        DragFrom(hTree, POINT{rc.left + 3, rc.top + 3}, POINT{rc.left + 40, rc.top + 60});
        EXPECT_EQ(hDragged, dwStyle ? nullptr : m_hB);
        // Both rounds use the same rectangle, so the first tree has to go before the second is
        // made, or two trees would overlap under the pointer.
        DestroyWindow(hTree);
    }
}

TEST_F(TreeViewTest, DeletingTellsAboutEveryItemAndMovesTheSelection)
{
    HWND hTree = MakeTree(0);
    Build(hTree);
    // "Deep" sits inside two collapsed items. Selecting it opens both, which is why all 5 rows
    // show without any TVM_EXPAND.
    SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(m_hA2a));
    EXPECT_EQ(Rows(hTree).size(), 5U) << "selecting shows the item";
    ASSERT_TRUE(SendMessageW(hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(m_hA2)));
    // The item and its child "Deep" are each reported: deleting a parent takes the whole branch.
    EXPECT_EQ(CountOf(TVN_DELETEITEMW), 2);
    // The caret was inside the deleted branch and falls back to the previous sibling of the
    // deleted item.
    EXPECT_EQ(Caret(hTree), m_hA1);
    EXPECT_EQ(TextOf(hTree, m_hA2), u"<bad>") << "a deleted handle is refused";
    // TVI_ROOT stands for the whole tree. Three items are left, so the notices rise from 2 to 5.
    ASSERT_TRUE(SendMessageW(hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageW(hTree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Caret(hTree), nullptr);
    EXPECT_EQ(CountOf(TVN_DELETEITEMW), 5);
}

TEST_F(TreeViewTest, AThumbMessageScrollsToThePositionItCarries)
{
    // Only 80 pixels wide, so that the long label cannot fit and the tree has to scroll sideways.
    HWND hTree = MakeControl(WC_TREEVIEWW, TVS_HASBUTTONS, RECT{10, 10, 90, 200});
    HTREEITEM hRoot = Insert(hTree, TVI_ROOT, u"Root");
    // The inner call runs first and returns the parent for the long label, which puts it two
    // levels below the root item.
    HTREEITEM hLong = Insert(hTree, Insert(hTree, hRoot, u"Level one"), u"A label far too long for the control");
    // Opens the collapsed parents as well as scrolling, since the item has no row until they are
    // open.
    SendMessageW(hTree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hLong));
    const int nScrolled = GetScrollPos(hTree, SB_HORZ);
    ASSERT_GT(nScrolled, 0) << "the label was brought into view";
    // The target position travels in the high word of wParam, here 0. The tree has to take it from
    // there, as no thumb is really being dragged.
    SendMessageW(hTree, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    EXPECT_EQ(GetScrollPos(hTree, SB_HORZ), 0);
    const RECT rcRoot = LabelRect(hTree, hRoot);
    // Without TVS_LINESATROOT a root item has no button column, so its label starts at 0 when
    // nothing is scrolled.
    EXPECT_EQ(rcRoot.left, 0) << "back at the left edge";
}

} // namespace

// A label's rectangle is as wide as its text in the tree's font, after the text or the font
// changed too.
TEST_F(TreeViewTest, ALabelFollowsItsTextAndTheFont)
{
    HWND hTree = MakeTree(TVS_HASBUTTONS);
    HTREEITEM hItem = Insert(hTree, TVI_ROOT, u"Short");
    // Asks the tree again at each call, so a width kept from before a change of text or font would
    // show up as a failure.
    const auto width = [&] {
        const RECT rc = LabelRect(hTree, hItem);
        return rc.right - rc.left;
    };
    const LONG nShort = width();

    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = hItem;
    item.pszText = const_cast<LPWSTR>(u"A much longer label than before");
    ASSERT_TRUE(SendMessageW(hTree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    const LONG nLong = width();
    EXPECT_GT(nLong, nShort + 50);

    LOGFONTW lf{};
    // A negative height gives the character height, 40 pixels here, rather than the height of the
    // whole cell.
    lf.lfHeight = -40;
    const HFONT hLarge = CreateFontIndirectW(&lf);
    SendMessageW(hTree, WM_SETFONT, reinterpret_cast<WPARAM>(hLarge), TRUE);
    EXPECT_GT(width(), nLong * 2);
    // WM_SETFONT does not hand over ownership. The tree goes back to its default font first, so
    // that it never holds a deleted handle.
    SendMessageW(hTree, WM_SETFONT, 0, TRUE);
    DeleteObject(hLarge);
}
