/*
 * Arranges a view's child windows as a binary tree, in which a leaf holds a window and an inner
 * node holds a splitter with exactly two children. Each added pane wraps the whole tree so far, so
 * the newest pane lies outermost. Arrange walks down from the root, each splitter dividing the
 * rectangle it gets, and remembers the area so that a moved bar can repeat the layout. SetOwner
 * has to come before AddPane, because a splitter takes the owner when it is made, and again after
 * Clear, which forgets it.
 */
#include "ui/main/views/PaneLayout.h"

#include <functional>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Window.h"
#include "ui/framework/kit/ImageWnd.h"

namespace {

constexpr COLORREF kPaneEmptyColor = RGB(0, 0, 0);
constexpr COLORREF kPaneBarColor = RGB(160, 160, 168);

void FillWith(HDC hDC, const RECT& rc, COLORREF cr)
{
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    const HBRUSH hBrush = CreateSolidBrush(cr);
    FillRect(hDC, &rc, hBrush);
    DeleteObject(hBrush);
}

} // namespace

// With a splitter set, both children are set and hWnd is unused; without one the node is a leaf. A
// split node repeats the name of the pane it was made for, so one name can match a splitter in
// FindSplitter and a leaf in FindPaneWindow.
struct CHVPaneLayout::SNode {
    CWString strName;
    HWND hWnd = nullptr;
    std::unique_ptr<CHVSplitter> spSplitter;
    std::unique_ptr<SNode> spFirst;
    std::unique_ptr<SNode> spSecond;

    // Null for a split child tells the parent's splitter that there is no window to place on that
    // side; ArrangeNode goes into that child instead.
    HWND LeafWindow() const { return spSplitter ? nullptr : hWnd; }
};

CHVPaneLayout::CHVPaneLayout() = default;

// Defined here because deleting the tree needs the complete SNode, which the header only declares.
CHVPaneLayout::~CHVPaneLayout() = default;

int CHVPaneLayout::Clear()
{
    // The leaves hold plain handles, so dropping the tree does not destroy the panes' windows.
    m_spRoot.reset();
    m_nPaneCount = 0;
    m_hOwner = nullptr;
    m_rcLast = RECT{};
    return 1;
}

int CHVPaneLayout::AddRootPane(const CWString& strName, HWND hWnd)
{
    if (m_spRoot)
        return -1;
    m_spRoot = std::make_unique<SNode>();
    m_spRoot->strName = strName;
    m_spRoot->hWnd = hWnd;
    m_nPaneCount = 1;
    return 0;
}

int CHVPaneLayout::AddPane(ESide eSide, const CWString& strName, HWND hWnd, const SPaneSetup& setup)
{
    // The first pane fills the whole area, so its side and setup have no effect.
    if (!m_spRoot) {
        AddRootPane(strName, hWnd);
        return 1;
    }
    auto spLeaf = std::make_unique<SNode>();
    spLeaf->strName = strName;
    spLeaf->hWnd = hWnd;
    auto spSplit = std::make_unique<SNode>();
    spSplit->strName = strName;
    spSplit->spSplitter = std::make_unique<CHVSplitter>();
    CHVSplitter& splitter = *spSplit->spSplitter;
    splitter.SetOwner(m_hOwner);
    // Moving one bar can resize panes nested below it, so the whole tree is arranged again.
    // Passing m_rcLast's own address works because Arrange copies the rectangle before it writes
    // the member.
    splitter.SetRelayoutHandler([this] { Arrange(&m_rcLast); });
    CHVSplitter::SSetup splitterSetup;
    splitterSetup.bVertical = eSide == ESide::Top || eSide == ESide::Bottom;
    splitterSetup.nMode = setup.nMode;
    splitterSetup.strName = strName;
    splitterSetup.nBarWidth = setup.nBarWidth;
    splitterSetup.nFixedPosition = setup.nFixedPosition;
    splitterSetup.nDefaultPosition = setup.nDefaultPosition;
    // Index 0 is the top or left side and 1 the bottom or right. For a pane added at the bottom
    // its own minimum is therefore anMinimum[1], and anMinimum[0] belongs to everything added
    // before.
    for (int i = 0; i < 2; ++i) {
        splitterSetup.anMinimum[i] = setup.anMinimum[i];
        splitterSetup.abCollapsible[i] = setup.abCollapsible[i];
        splitterSetup.anPreferred[i] = setup.anPreferred[i];
    }
    // A bar the user can move gets its window; a fixed one is only a gap.
    splitterSetup.anConfig2[kSplitterConfigBar] = setup.nFixedPosition == -1 ? 1 : 0;
    splitter.Setup(splitterSetup);
    // With root A, adding B on top gives (B, A); adding C on the left then gives (C, (B, A)), so C
    // spans the full height beside both.
    if (eSide == ESide::Top || eSide == ESide::Left) {
        spSplit->spFirst = std::move(spLeaf);
        spSplit->spSecond = std::move(m_spRoot);
    } else {
        spSplit->spFirst = std::move(m_spRoot);
        spSplit->spSecond = std::move(spLeaf);
    }
    m_spRoot = std::move(spSplit);
    ++m_nPaneCount;
    return 1;
}

int CHVPaneLayout::AddPane(HWND hWnd, int nHeight, const CWString& strName, int /*nFlags*/)
{
    if (!hWnd)
        return 0;
    SPaneSetup setup;
    setup.nMode = 1;
    setup.nBarWidth = 0;
    // The clamp also keeps a height of -1 from reaching AddPane, where it would mean a bar the
    // user can move.
    setup.nFixedPosition = std::max(nHeight, 0);
    return AddPane(ESide::Top, strName, hWnd, setup);
}

// Searches from the root down, so if a name was used twice the pane added last is found.
CHVSplitter* CHVPaneLayout::FindSplitter(const CWString& strName) const
{
    std::function<CHVSplitter*(const SNode*)> fnFind = [&](const SNode* pNode) -> CHVSplitter* {
        if (!pNode || !pNode->spSplitter)
            return nullptr;
        if (pNode->strName == strName)
            return pNode->spSplitter.get();
        if (CHVSplitter* pFound = fnFind(pNode->spFirst.get()))
            return pFound;
        return fnFind(pNode->spSecond.get());
    };
    return fnFind(m_spRoot.get());
}

HWND CHVPaneLayout::FindPaneWindow(const CWString& strName) const
{
    std::function<HWND(const SNode*)> fnFind = [&](const SNode* pNode) -> HWND {
        if (!pNode)
            return nullptr;
        // A leaf with a matching name but a null window counts as not found, and the search goes
        // on.
        if (!pNode->spSplitter)
            return pNode->strName == strName ? pNode->hWnd : nullptr;
        if (const HWND hFound = fnFind(pNode->spFirst.get()))
            return hFound;
        return fnFind(pNode->spSecond.get());
    };
    return fnFind(m_spRoot.get());
}

int CHVPaneLayout::Arrange(const RECT* pRect)
{
    if (!m_spRoot)
        return 0;
    RECT rc{};
    if (pRect)
        rc = *pRect;
    else if (m_hOwner)
        ::GetClientRect(m_hOwner, &rc);
    // An empty area, as from a minimised owner, returns before m_rcLast changes, so the last
    // usable rectangle is kept.
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return 0;
    m_rcLast = rc;
    ArrangeNode(*m_spRoot, rc);
    return 1;
}

void CHVPaneLayout::ArrangeNode(SNode& node, const RECT& rc)
{
    // Reached only when the root is a single leaf, since the recursion below enters split nodes
    // alone. IsWindow skips a window that has since been destroyed.
    if (!node.spSplitter) {
        if (node.hWnd && ::IsWindow(node.hWnd))
            ::MoveWindow(node.hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        return;
    }
    CHVSplitter& splitter = *node.spSplitter;
    // Layout must come first: it works out the two pane rectangles that the recursion reads.
    splitter.Layout(rc, node.spFirst->LeafWindow(), node.spSecond->LeafWindow());
    if (node.spFirst->spSplitter)
        ArrangeNode(*node.spFirst, splitter.GetPane(0).rc);
    if (node.spSecond->spSplitter)
        ArrangeNode(*node.spSecond, splitter.GetPane(1).rc);
}

void CHVPaneLayout::Paint(HDC hDC, const RECT& rc) const
{
    if (!hDC)
        return;
    if (!m_spRoot) {
        FillWith(hDC, rc, kPaneEmptyColor);
        return;
    }
    PaintNode(*m_spRoot, hDC);
}

void CHVPaneLayout::PaintNode(const SNode& node, HDC hDC) const
{
    if (!node.spSplitter)
        return;
    if (!node.spSplitter->GetBarWindow())
        FillWith(hDC, node.spSplitter->GetBarRect(), kPaneBarColor);
    PaintNode(*node.spFirst, hDC);
    PaintNode(*node.spSecond, hDC);
}
