// The extended tree: click toggling with its accordion, double-click and Enter activation,
// drag hover (auto-expand, auto-scroll, drop highlight), drags and their picture, type-ahead,
// path tooltips and guarded renames.

#include "ui/framework/lists/ExtendedTreeCtrl.h"

#include <string>
#include <vector>

#include "platform/controls/CommonControls.h"
#include "platform/controls/TreeView.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/ScrollBar.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/framework/lists/TreeListCtrl.h"

namespace {

// Records what the tree reports through its overridable hooks and answers with values the test
// sets beforehand, so a test can check both the calls and the tree's reaction to each answer.
class CExtTreeTestTree : public CTreeCtrlEx {
public:
    std::vector<HTREEITEM> m_ahActivated;
    std::vector<HTREEITEM> m_ahSettled;
    std::vector<HTREEITEM> m_ahDragged;
    // While false, the base class decides, and its default allows no drag.
    bool m_bCanDrag = false;
    VXDragImageInfo m_dragImage;
    LRESULT m_nDragImageResult = 0;
    // Rename answers.
    BOOL m_bAccept = FALSE;
    BOOL m_bVeto = FALSE;
    // Empty means that the final text is left as the tree passed it in.
    CWString m_strFinal;

    BOOL ActivateItem(HTREEITEM hItem) override
    {
        m_ahActivated.push_back(hItem);
        return TRUE;
    }
    BOOL OnSelectionSettled(HTREEITEM hItem) override
    {
        m_ahSettled.push_back(hItem);
        return TRUE;
    }
    BOOL CanDragItem(HTREEITEM hItem) override { return m_bCanDrag ? TRUE : CTreeCtrlEx::CanDragItem(hItem); }
    // Asks for the drag picture from inside the hook, because the tree hands one out only while a
    // drag runs. SendMessage returns after the message is handled, so m_dragImage is filled by
    // then.
    BOOL BeginDragItem(HTREEITEM hItem) override
    {
        m_ahDragged.push_back(hItem);
        m_nDragImageResult = SendMessage(VXTreeListCtrl::GetDragImageMessage(), 0,
                                         reinterpret_cast<LPARAM>(&m_dragImage));
        return TRUE;
    }
    // Acceptance, veto and final text are set independently; the table in the label edit test
    // shows what each combination does to the label.
    BOOL RenameItem(HTREEITEM, const CWString&, CWString& strFinal, BOOL& bVeto) override
    {
        if (!m_strFinal.IsEmpty())
            strFinal = m_strFinal;
        bVeto = m_bVeto;
        return m_bAccept;
    }
    // Refuses only the expansion of an item whose label is exactly "Locked"; collapsing it is
    // still allowed.
    BOOL CanExpandItem(HTREEITEM hItem, BOOL bExpanding) override
    {
        return !(bExpanding && GetItemText(hItem) == CWString(u"Locked"));
    }
    // Ignores the key state and the allowed effects: any item takes a copy, and a place without an
    // item takes nothing.
    DWORD GetDropEffect(HTREEITEM hTarget, DWORD, DWORD) override
    {
        return hTarget ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
};

// Hosts the tree in a visible popup window and offers helpers that work through real window
// messages. A test calls MakeTree before Insert or any other helper that needs the tree's window.
class ExtendedTreeTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        // The tree view's window class has to be registered before a tree can be created.
        InitCommonControls();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 400}, nullptr, 0));
    }
    void TearDown() override
    {
        // The tree goes first, since destroying the parent would take its child windows with it.
        // The handle checks cover a test that stopped before its windows were made.
        if (m_tree.m_hWnd)
            m_tree.DestroyWindow();
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        CKitTest::TearDown();
    }

    void MakeTree(int nHeight = 300, DWORD dwStyle = TVS_HASBUTTONS | TVS_LINESATROOT | TVS_HASLINES)
    {
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | dwStyle, RECT{0, 0, 300, nHeight}, &m_parent, 1));
        m_tree.Initialize(TRUE);
    }

    // A null parent inserts at the top level. Items are appended, so the order of the calls is the
    // order on screen. The const_cast is only there for the structure's type, as inserting does
    // not write to the text.
    HTREEITEM Insert(HTREEITEM hParent, const char16_t* pszText)
    {
        TVINSERTSTRUCTW insert{};
        insert.hParent = hParent ? hParent : TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPWSTR>(pszText);
        return reinterpret_cast<HTREEITEM>(m_tree.SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }

    bool IsExpanded(HTREEITEM hItem)
    {
        // Masks the result as well, so that other state bits can't pass for the expanded one.
        return (m_tree.SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), TVIS_EXPANDED) & TVIS_EXPANDED) !=
               0;
    }

    // The middle of the item's label on the screen.
    POINT LabelPoint(HTREEITEM hItem)
    {
        // TVM_GETITEMRECT reads the item handle from the rectangle it is about to fill. TRUE asks
        // for the label alone, not the whole row. The message fails for an item under a collapsed
        // parent, so ancestors must be expanded first.
        RECT rc = TreeItemRectRequest(hItem);
        EXPECT_TRUE(m_tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)));
        POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ::ClientToScreen(m_tree.m_hWnd, &pt);
        return pt;
    }

    // Messages go through the pre-translation walk first, as the class library's loop does.
    static void PumpAfx()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message used up by pre-translation must not be dispatched as well, or it would be
            // handled twice.
            if (CWnd::WalkPreTranslateTree(nullptr, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // Does not move the clock, so two calls in a row on one item make a double click; call Wait
    // between them to get two single clicks.
    void ClickOn(HTREEITEM hItem)
    {
        const POINT pt = LabelPoint(hItem);
        CInputInjector::Click(pt.x, pt.y);
        PumpAfx();
    }

    void Wait(uint64_t nMs)
    {
        Clock().Advance(nMs);
        PumpAfx();
    }

    // Each character is taken as a virtual-key code, not as text. Capital letters match their keys
    // and "\r" is Enter, but a small "a" (0x61) would be the 1 on the number pad.
    void TypeKeys(const char* pszKeys)
    {
        for (const char* p = pszKeys; *p; ++p) {
            CInputInjector::TypeKey(static_cast<BYTE>(*p));
            PumpAfx();
        }
    }

    CWnd m_parent;
    CExtTreeTestTree m_tree;
};

TEST_F(ExtendedTreeTest, SecondClickOnTheSelectedItemTogglesAfter650Ms)
{
    MakeTree();
    const HTREEITEM hA = Insert(nullptr, u"Alpha");
    Insert(hA, u"Alpha one");
    Insert(nullptr, u"Bravo");

    ClickOn(hA);
    Wait(1000);
    EXPECT_FALSE(IsExpanded(hA)) << "the click that selects does not toggle";

    // The item is already selected, so this click starts the toggle delay: nothing at 649 ms,
    // expanded at 650 ms.
    ClickOn(hA);
    Wait(649);
    EXPECT_FALSE(IsExpanded(hA));
    Wait(1);
    EXPECT_TRUE(IsExpanded(hA));

    // Puts the third click 650 + 700 = 1350 ms after the second, too far apart for a double click.
    Wait(700);
    ClickOn(hA);
    Wait(650);
    EXPECT_FALSE(IsExpanded(hA)) << "a second click on an expanded item collapses it";
    EXPECT_TRUE(m_tree.m_ahActivated.empty());
}

TEST_F(ExtendedTreeTest, DoubleClickActivatesInsteadOfToggling)
{
    MakeTree();
    const HTREEITEM hA = Insert(nullptr, u"Alpha");
    Insert(hA, u"Alpha one");
    ClickOn(hA);
    Wait(1000);

    // The first of these clicks starts a toggle, as the item is already selected, and the second
    // turns the pair into a double click. The wait of 1000 ms outlasts the 650 ms delay, so a
    // toggle still pending would show.
    ClickOn(hA);
    ClickOn(hA);
    Wait(1000);
    EXPECT_EQ(m_tree.m_ahActivated, std::vector<HTREEITEM>{hA});
    EXPECT_FALSE(IsExpanded(hA)) << "the pending toggle was dropped";
}

TEST_F(ExtendedTreeTest, ClickExpandingAnotherBranchCollapsesTheLastUnlessItLeadsThere)
{
    MakeTree();
    const HTREEITEM hA = Insert(nullptr, u"Alpha");
    const HTREEITEM hA1 = Insert(hA, u"Alpha one");
    Insert(hA1, u"Deep");
    const HTREEITEM hB = Insert(nullptr, u"Bravo");
    Insert(hB, u"Bravo one");
    // The first click selects, the second one starts the toggle, and the last wait lets its 650 ms
    // run out before the caller looks.
    auto clickExpand = [&](HTREEITEM hItem) {
        ClickOn(hItem);
        Wait(1000);
        ClickOn(hItem);
        Wait(1000);
    };

    // Alpha is the last click-expanded item when Alpha one opens, and stays open as its parent.
    // Alpha one then becomes the last, so it is the one that closes when Bravo opens.
    clickExpand(hA);
    clickExpand(hA1);
    EXPECT_TRUE(IsExpanded(hA)) << "Alpha leads to Alpha one";
    EXPECT_TRUE(IsExpanded(hA1));

    clickExpand(hB);
    EXPECT_TRUE(IsExpanded(hB));
    EXPECT_FALSE(IsExpanded(hA1)) << "the last click-expanded branch closes";
    EXPECT_TRUE(IsExpanded(hA)) << "only the last click-expanded item is closed";
}

TEST_F(ExtendedTreeTest, AnItemTheOwnerLocksExpandsByNoRoute)
{
    MakeTree();
    const HTREEITEM hLocked = Insert(nullptr, u"Locked");
    Insert(hLocked, u"Inside");
    // Tries three routes in turn: the plain expand call, the tree's own ExpandItem and a second
    // click. All of them must respect the refusal from CanExpandItem.
    EXPECT_FALSE(m_tree.Expand(hLocked, TVE_EXPAND)) << "the expanding notice is refused";
    EXPECT_FALSE(m_tree.ExpandItem(hLocked, TVE_EXPAND));
    ClickOn(hLocked);
    Wait(1000);
    ClickOn(hLocked);
    Wait(1000);
    EXPECT_FALSE(IsExpanded(hLocked));
    // The hook would allow this item; it is refused because it has no children.
    EXPECT_FALSE(m_tree.ExpandItem(Insert(nullptr, u"Leaf"), TVE_EXPAND)) << "nothing to expand";
}

TEST_F(ExtendedTreeTest, KeepingTheScrollShowsAnItemWithoutScrollingSideways)
{
    MakeTree(60);
    // Each new item becomes the parent of the next, so after the loop hParent is the deepest of
    // eight levels and hidden under collapsed ancestors.
    HTREEITEM hParent = nullptr;
    for (int i = 0; i < 8; ++i)
        hParent = Insert(hParent, u"A rather long label that is wider than the tree");
    // At 90 pixels wide neither the label nor its indentation fits, so there is room to scroll
    // sideways.
    m_tree.SetWindowPos(nullptr, 0, 0, 90, 60, SWP_NOMOVE | SWP_NOZORDER);
    const HTREEITEM hTop = m_tree.GetNextItem(nullptr, TVGN_ROOT);
    ASSERT_TRUE(m_tree.EnsureVisibleKeepScroll(hParent));
    EXPECT_NE(m_tree.GetNextItem(nullptr, TVGN_FIRSTVISIBLE), hTop) << "scrolled down to the deepest item";
    EXPECT_EQ(GetScrollPos(m_tree.m_hWnd, SB_HORZ), 0);

    // Goes back to the top and shows the same item the plain way. This proves that the tree could
    // have scrolled sideways, so the zero above comes from EnsureVisibleKeepScroll.
    m_tree.EnsureVisible(hTop);
    m_tree.EnsureVisible(hParent);
    EXPECT_GT(GetScrollPos(m_tree.m_hWnd, SB_HORZ), 0) << "the plain message scrolls sideways";
}

TEST_F(ExtendedTreeTest, DragHoverExpandsOnceAfterASecondAndRestartsOnReentry)
{
    MakeTree();
    const HTREEITEM hA = Insert(nullptr, u"Alpha");
    Insert(hA, u"Alpha one");
    const HTREEITEM hB = Insert(nullptr, u"Bravo");
    // The test calls the registered drop target directly, with a null data object, so no real drag
    // has to run and the clock alone sets the hover time.
    CComPtr<IDropTarget> spTarget = FindDropTarget(m_tree.m_hWnd);
    ASSERT_TRUE(spTarget);
    // Works out the point anew on each call, since expanding or collapsing can move rows. The
    // effect is reset too, because DragOver overwrites it with its answer.
    auto over = [&](HTREEITEM hItem) {
        const POINT pt = LabelPoint(hItem);
        DWORD nEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(spTarget->DragOver(0, POINTL{pt.x, pt.y}, &nEffect), S_OK);
        return nEffect;
    };

    const POINT ptA = LabelPoint(hA);
    DWORD nEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(spTarget->DragEnter(nullptr, 0, POINTL{ptA.x, ptA.y}, &nEffect), S_OK);
    // Copy and move were offered, and GetDropEffect narrows them to copy.
    EXPECT_EQ(nEffect, DROPEFFECT_COPY);
    EXPECT_EQ(m_tree.GetNextItem(nullptr, TVGN_DROPHILITE), hA);
    // Exactly 1000 ms after entering is still too early; the extra millisecond below makes it 1001
    // and expands the item.
    Clock().Advance(1000);
    over(hA);
    EXPECT_FALSE(IsExpanded(hA)) << "strictly more than a second";
    Clock().Advance(1);
    over(hA);
    EXPECT_TRUE(IsExpanded(hA));

    // Collapses the item while the hover goes on. Even 3000 ms later it must stay closed, because
    // this hover has already used its one expansion.
    m_tree.Expand(hA, TVE_COLLAPSE);
    Clock().Advance(3000);
    over(hA);
    EXPECT_FALSE(IsExpanded(hA)) << "once per hover";

    // Moving to Bravo ends the hover over Alpha, so coming back starts a new one with its own
    // second and its own expansion.
    over(hB);
    EXPECT_EQ(m_tree.GetNextItem(nullptr, TVGN_DROPHILITE), hB);
    over(hA);
    Clock().Advance(1001);
    over(hA);
    EXPECT_TRUE(IsExpanded(hA)) << "hovering again restarts the second";

    EXPECT_EQ(spTarget->DragLeave(), S_OK);
    EXPECT_EQ(m_tree.GetNextItem(nullptr, TVGN_DROPHILITE), nullptr);
}

TEST_F(ExtendedTreeTest, DragOverTheLastRowScrollsAtMostEvery50Ms)
{
    // Only a few of the thirty rows fit into 100 pixels, which leaves plenty to scroll.
    MakeTree(100);
    std::vector<HTREEITEM> ahRows;
    for (int i = 0; i < 30; ++i)
        ahRows.push_back(Insert(nullptr, (u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + i))).c_str()));
    CComPtr<IDropTarget> spTarget = FindDropTarget(m_tree.m_hWnd);
    ASSERT_TRUE(spTarget);
    // Finds the last visible row again on each call, as every scroll step changes it: with five
    // rows visible, it takes four steps down from the first visible one.
    auto overLastVisibleRow = [&] {
        RECT rcClient{};
        ::GetClientRect(m_tree.m_hWnd, &rcClient);
        const HTREEITEM hFirst = m_tree.GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
        const int nVisible = static_cast<int>(m_tree.SendMessage(TVM_GETVISIBLECOUNT));
        HTREEITEM hLast = hFirst;
        for (int i = 1; i < nVisible; ++i)
            hLast = m_tree.GetNextItem(hLast, TVGN_NEXTVISIBLE);
        const POINT pt = LabelPoint(hLast);
        DWORD nEffect = DROPEFFECT_COPY;
        spTarget->DragOver(0, POINTL{pt.x, pt.y}, &nEffect);
    };
    DWORD nEffect = DROPEFFECT_COPY;
    const POINT ptFirst = LabelPoint(ahRows[0]);
    spTarget->DragEnter(nullptr, 0, POINTL{ptFirst.x, ptFirst.y}, &nEffect);
    // Gets well clear of the 50 ms limit, so the first step isn't held back by the time of entry.
    Clock().Advance(100);

    overLastVisibleRow();
    const HTREEITEM hTopAfterFirstStep = m_tree.GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
    EXPECT_NE(hTopAfterFirstStep, ahRows[0]) << "the row below the cursor is brought into view";
    // 10 ms after the step is too soon. The 50 ms added later make 60 ms, which allows the next
    // one.
    Clock().Advance(10);
    overLastVisibleRow();
    EXPECT_EQ(m_tree.GetNextItem(nullptr, TVGN_FIRSTVISIBLE), hTopAfterFirstStep) << "too soon for another step";
    Clock().Advance(50);
    overLastVisibleRow();
    EXPECT_NE(m_tree.GetNextItem(nullptr, TVGN_FIRSTVISIBLE), hTopAfterFirstStep);
    spTarget->DragLeave();
}

TEST_F(ExtendedTreeTest, DragsStartOnlyWhenTheOwnerAllowsAndGetTheRowPicture)
{
    MakeTree();
    const HTREEITEM hA = Insert(nullptr, u"Alpha");
    Insert(nullptr, u"Bravo");
    const POINT pt = LabelPoint(hA);
    // Pumps after the press so that the tree has seen it before the mouse moves. The move of 20
    // pixels each way is well beyond the usual drag threshold of a few pixels.
    auto dragFromA = [&] {
        CInputInjector::MoveMouse(pt.x, pt.y);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        PumpAfx();
        CInputInjector::MoveMouse(pt.x + 20, pt.y + 20);
        PumpAfx();
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        PumpAfx();
    };

    dragFromA();
    EXPECT_TRUE(m_tree.m_ahDragged.empty()) << "the default hook drags nothing";

    m_tree.m_bCanDrag = true;
    Wait(1000); // not a double click
    dragFromA();
    ASSERT_EQ(m_tree.m_ahDragged, std::vector<HTREEITEM>{hA});
    EXPECT_EQ(m_tree.m_nDragImageResult, 1);
    // FALSE asks for the whole row, unlike LabelPoint, because the picture must have the size of
    // the row.
    RECT rcRow = TreeItemRectRequest(hA);
    ASSERT_TRUE(m_tree.SendMessage(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&rcRow)));
    const VXDragImageInfo& info = m_tree.m_dragImage;
    EXPECT_EQ(info.sizeDragImage.cx, rcRow.right - rcRow.left);
    EXPECT_EQ(info.sizeDragImage.cy, rcRow.bottom - rcRow.top);
    EXPECT_EQ(info.crColorKey, kVXDragImageKey);
    ASSERT_NE(info.hbmpDragImage, nullptr);
    // The test deletes the bitmap it was handed.
    DeleteObject(info.hbmpDragImage);

    // The message still answers 1 outside a drag, so only the null bitmap tells a caller that
    // there is no picture.
    VXDragImageInfo outside;
    EXPECT_EQ(m_tree.SendMessage(VXTreeListCtrl::GetDragImageMessage(), 0, reinterpret_cast<LPARAM>(&outside)), 1);
    EXPECT_EQ(outside.hbmpDragImage, nullptr) << "no picture outside a drag";
}

TEST_F(ExtendedTreeTest, TypeAheadJoinsLettersWithinASecondAndSearchesAfterTheCaret)
{
    struct SCase {
        const char16_t* pszCaret;
        // Each pair holds the keys to type and the milliseconds to let pass after them.
        std::vector<std::pair<const char*, int>> aKeysThenWait;
        const char16_t* pszExpected;
        const char* szWhy;
    };
    // In the second case A first moves the caret from Alpha to Abbey. After 1100 ms B starts a new
    // prefix, and the search wraps from Abbey past Alpha to Bravo. Without the restart the prefix
    // would be AB and the caret would stay on Abbey.
    const SCase kCases[] = {
        {u"Alpha", {{"A", 0}, {"B", 0}}, u"Abbey", "letters typed quickly form one prefix"},
        {u"Alpha", {{"A", 1100}, {"B", 0}}, u"Bravo", "a pause of more than a second restarts the prefix"},
        {u"Bravo", {{"B", 0}}, u"Beta", "the search starts after the caret"},
        {u"Beta", {{"B", 0}}, u"Bravo", "it wraps to the top"},
        {u"Charlie", {{"C", 0}}, u"Charlie", "the caret item itself is found last"},
        {u"Alpha", {{"Z", 0}}, u"Alpha", "no match keeps the caret"},
    };
    MakeTree();
    std::vector<std::pair<std::u16string, HTREEITEM>> aItems;
    // The expected results depend on this order, which is deliberately not alphabetical: after
    // Bravo comes Beta, and Abbey is last.
    for (const char16_t* psz : {u"Alpha", u"Bravo", u"Beta", u"Charlie", u"Abbey"})
        aItems.emplace_back(psz, Insert(nullptr, psz));
    auto itemOf = [&](const char16_t* psz) {
        for (const auto& [str, h] : aItems) {
            if (str == psz)
                return h;
        }
        return HTREEITEM(nullptr);
    };
    m_tree.SetFocus();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Lets the prefix of the previous case run out, so its letters don't join the new ones.
        Clock().Advance(2000);
        m_tree.SelectItem(itemOf(c.pszCaret));
        for (const auto& [pszKeys, nWait] : c.aKeysThenWait) {
            TypeKeys(pszKeys);
            Clock().Advance(static_cast<uint64_t>(nWait));
        }
        EXPECT_EQ(m_tree.GetSelectedItem(), itemOf(c.pszExpected));
    }
}

TEST_F(ExtendedTreeTest, EnterActivatesAndARepeatedKeySettlesOnceOnRelease)
{
    MakeTree();
    const HTREEITEM hA = Insert(nullptr, u"Alpha");
    const HTREEITEM hB = Insert(nullptr, u"Bravo");
    Insert(nullptr, u"Charlie");
    m_tree.SetFocus();
    m_tree.SelectItem(hA);

    TypeKeys("\r");
    EXPECT_EQ(m_tree.m_ahActivated, std::vector<HTREEITEM>{hA});
    // Marks Bravo as the drop target while Alpha stays selected, so the next Enter shows which of
    // the two wins.
    m_tree.SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(hB));
    TypeKeys("\r");
    EXPECT_EQ(m_tree.m_ahActivated, (std::vector<HTREEITEM>{hA, hB})) << "the drop target goes first";
    m_tree.SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);

    // One press alone settles nothing. The second press without a release between them counts as a
    // repeat, and the release then reports once, with the item finally selected: two steps down
    // from Alpha, that is Charlie.
    CInputInjector::Key(VK_DOWN, EKeyAction::Press);
    PumpAfx();
    EXPECT_TRUE(m_tree.m_ahSettled.empty());
    CInputInjector::Key(VK_DOWN, EKeyAction::Press);
    CInputInjector::Key(VK_DOWN, EKeyAction::Release);
    PumpAfx();
    EXPECT_EQ(m_tree.m_ahSettled, std::vector<HTREEITEM>{m_tree.GetSelectedItem()});
    TypeKeys("\x28"); // a single Down: no repeat, nothing settles
    EXPECT_EQ(m_tree.m_ahSettled.size(), 1U);
}

TEST_F(ExtendedTreeTest, LabelEditsRunOnlyWhenArmedAndTheOwnerDecidesTheLabel)
{
    struct SCase {
        BOOL bAccept;
        BOOL bVeto;
        const char16_t* pszFinal;
        BYTE nEndKey;
        const char16_t* pszLabel;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {FALSE, FALSE, u"", VK_RETURN, u"Alpha", "a refusal restores the label"},
        {TRUE, FALSE, u"", VK_RETURN, u"Typed", "an accepted rename keeps the typed text"},
        {TRUE, FALSE, u"Cleaned", VK_RETURN, u"Cleaned", "the owner's final text is shown"},
        {FALSE, TRUE, u"", VK_RETURN, u"Typed", "a veto leaves the typed text"},
        {TRUE, FALSE, u"", VK_ESCAPE, u"Alpha", "Escape cancels"},
    };
    // The tree control starts label edits only with TVS_EDITLABELS, which the default style of
    // MakeTree lacks.
    MakeTree(300, TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS);
    const HTREEITEM hA = Insert(nullptr, u"Alpha");

    // Sends the control's own message without going through EditItemLabel, which is what arms an
    // edit.
    EXPECT_EQ(m_tree.SendMessage(TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(hA)), 0)
        << "an edit the owner did not arm is refused";

    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // An earlier case may have left "Typed" or "Cleaned" behind.
        m_tree.SetItemLabel(hA, CWString(u"Alpha"));
        m_tree.m_bAccept = c.bAccept;
        m_tree.m_bVeto = c.bVeto;
        m_tree.m_strFinal = CWString(c.pszFinal);
        const HWND hEdit = m_tree.EditItemLabel(hA);
        ASSERT_NE(hEdit, nullptr);
        EXPECT_EQ(m_tree.GetItemText(hA), CWString(u"")) << "the label hides under the edit";
        SetWindowTextW(hEdit, u"Typed");
        // The press ends the edit, and the release is pumped separately once the edit is gone.
        // Neither may reach the tree as an Enter that activates the item, which the check after
        // the loop confirms.
        CInputInjector::Key(c.nEndKey, EKeyAction::Press);
        PumpAfx();
        CInputInjector::Key(c.nEndKey, EKeyAction::Release);
        PumpAfx();
        EXPECT_EQ(m_tree.GetEditControl(), nullptr);
        EXPECT_EQ(m_tree.GetItemText(hA), CWString(c.pszLabel));
    }
    EXPECT_TRUE(m_tree.m_ahActivated.empty()) << "Enter ending an edit does not activate";
}

TEST_F(ExtendedTreeTest, PathsFindItemsAndKeyTheirTooltips)
{
    MakeTree();
    const HTREEITEM hA = Insert(nullptr, u"Alpha");
    const HTREEITEM hA1 = Insert(hA, u"Alpha one");
    const HTREEITEM hB = Insert(nullptr, u"Bravo");
    // The child needs a visible row, or tipAt could not get its rectangle.
    m_tree.Expand(hA, TVE_EXPAND);

    EXPECT_EQ(m_tree.GetItemPath(hA1), CWString(u"Alpha\\Alpha one"));
    // Each part of the path is matched without regard to case. If a part is missing, the search
    // returns the last item it reached, or null when even the first part is not found.
    EXPECT_EQ(m_tree.FindItemByPath({CWString(u"ALPHA"), CWString(u"alpha ONE")}), hA1);
    EXPECT_EQ(m_tree.FindItemByPath({CWString(u"Alpha"), CWString(u"Missing")}), hA) << "the deepest item found";
    EXPECT_EQ(m_tree.FindItemByPath({CWString(u"Missing")}), nullptr);

    m_tree.SetItemToolTip(CWString(u"Alpha\\Alpha one"), CWString(u"The first"));
    VXToolTipSource& source = m_tree.GetToolTipSource();
    auto tipAt = [&](HTREEITEM hItem) {
        const POINT pt = LabelPoint(hItem);
        const uint64_t nKey = source.GetKey(VXPoint(pt.x, pt.y));
        EXPECT_EQ(nKey, reinterpret_cast<uint64_t>(hItem));
        CWString strText;
        VXPaintImage* pImage = nullptr;
        const int nShown = source.GetContent(nKey, strText, pImage);
        return nShown ? strText : CWString(u"<none>");
    };
    EXPECT_EQ(tipAt(hA1), CWString(u"The first"));
    EXPECT_EQ(tipAt(hB), CWString(u"<none>"));
}

} // namespace
