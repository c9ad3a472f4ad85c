#pragma once
// CHVPaneLayout: the pane layout of a view: a tree of named panes inside its owner window's
// client area. The first pane becomes the root; every further pane makes a new root that
// splits the previous root and the new pane with a splitter (CHVSplitter) named after the new
// pane, so each name is also the key under which the splitter keeps its position and lock.
// Leaves hold child windows of the owner; Arrange moves them, Paint covers what no window
// covers (black when the layout has no pane).
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/views/Splitter.h"

class CHVPaneLayout final : public IHVHeaderPaneLayout {
public:
    // Where AddPane puts the new pane: stacked (above or below the panes so far) or side by
    // side (left or right of them).
    enum class ESide { Top, Bottom, Left, Right };
    // The splitter values of a new pane (CHVSplitter::SSetup's meaning; the new pane's own
    // minimum, collapsible flag and preferred size are those of its side).
    struct SPaneSetup {
        int nMode = 0;
        int nBarWidth = -1;
        int nFixedPosition = -1;
        int nDefaultPosition = -1;
        int anMinimum[2] = {0, 0};
        bool abCollapsible[2] = {false, false};
        int anPreferred[2] = {0, 0};
    };

    CHVPaneLayout();
    ~CHVPaneLayout() override;
    CHVPaneLayout(const CHVPaneLayout&) = delete;
    CHVPaneLayout& operator=(const CHVPaneLayout&) = delete;

    void SetOwner(HWND hOwner) { m_hOwner = hOwner; }
    HWND GetOwner() const { return m_hOwner; }
    // Deletes every pane and empties the owner. 1.
    int Clear();
    // The first pane over the whole area: its index (0), or -1 when a root exists.
    int AddRootPane(const CWString& strName, HWND hWnd);
    // A new pane beside everything added so far. 1.
    int AddPane(ESide eSide, const CWString& strName, HWND hWnd, const SPaneSetup& setup);
    // Docks a window on top of the panes with a fixed height and no bar (view headers). 1;
    // 0 without a window. The collapsed state is the header's own: it reports its height.
    int AddPane(HWND hWnd, int nHeight, const CWString& strName, int nFlags) override;
    bool HasRoot() const { return static_cast<bool>(m_spRoot); }
    // The splitter named after a pane, null for the root pane or an unknown name.
    CHVSplitter* FindSplitter(const CWString& strName) const;
    // The window of a pane, null when none.
    HWND FindPaneWindow(const CWString& strName) const;

    // Positions every pane in rc (null: the owner's client area); 0 without a root or area.
    int Arrange(const RECT* pRect);
    // Black without panes; else the bars that have no bar window.
    void Paint(HDC hDC, const RECT& rc) const;

private:
    struct SNode;
    void ArrangeNode(SNode& node, const RECT& rc);
    void PaintNode(const SNode& node, HDC hDC) const;

    HWND m_hOwner = nullptr;
    std::unique_ptr<SNode> m_spRoot;
    int m_nPaneCount = 0;
    RECT m_rcLast{};
};

// The library view's layout knows it by this name.
using CSplitterLayoutBuilder = CHVPaneLayout;
