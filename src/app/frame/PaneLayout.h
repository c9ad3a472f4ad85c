#pragma once
// CPaneLayout: the main window's pane layout as data: a tree of splitters whose leaves
// are windows, sub-layouts or cells that place their own windows (rows and tab sets), built by
// the main UI helper and placed into a rectangle. The
// splitter windows that draw bars and let the user drag them belong to the main window's
// kit; this model holds what they are given and computes where every pane goes.
//
// Add{Top,Bottom,Left,Right} wrap the current content and the new target in a splitter: the
// new target goes first for Top and Left, second for Bottom and Right; Top/Bottom stack the
// panes, Left/Right put them side by side. On an empty layout they act as SetContent.
// Locks: 1 the first pane keeps the position as its size, 2 the second pane does, 3 the first
// pane takes its preferred size. Bar -1 is the skin's "Splitter"/"DefaultSize" (8 without).
// Position -1 is the persisted position (the default position; -1 there means half).
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "platform/base/Rect.h"
#include "platform/base/WinTypes.h"

class CPaneLayout;

// Where one layout pass puts the windows: those it places (and leaves shown or hidden as they
// are), those its cells show and those its cells hide (placed too).
struct SPanePlacement {
    std::vector<std::pair<HWND, RECT>> aPlaced;
    std::vector<HWND> ahShow;
    std::vector<std::pair<HWND, RECT>> aHidden;
};

// A leaf that places its windows itself (a row or a tab set of the main window's kit); the
// layout keeps it from AdoptCell until it is reset.
class IPaneCell {
public:
    virtual ~IPaneCell() = default;
    virtual void PlaceCell(const RECT& rc, SPanePlacement& placement) = 0;
    // The windows the cell shows now (bAll: those it hides too), without placing any.
    virtual void GetCellWindows(std::vector<HWND>& ahOut, bool bAll) const = 0;
    // The pane layouts the cell holds: their panes are found by name as this layout's own.
    virtual std::vector<const CPaneLayout*> GetCellLayouts() const { return {}; }
};

struct SPaneTarget {
    HWND hWnd = nullptr;
    CPaneLayout* pLayout = nullptr;
    IPaneCell* pCell = nullptr;
    bool IsEmpty() const { return !hWnd && !pLayout && !pCell; }
};

struct CPaneSplitter {
    int nLock = 1;
    int nBar = 0;
    int nPosition = -1;
    int nDefaultPosition = -1;
    int nMinimum1 = 0;
    int nMinimum2 = 0;
    int nFlag1 = 1;
    int nFlag2 = 1;
    int nPreferred1 = 1;
    int nPreferred2 = 1;
};

// The painter of a skin border item around a pane ("MainFrame"/"LeftTreeBorder"): the pane's
// content is placed inside its insets, the item's four border widths.
struct CSkinBorderPainter {
    CWString strSection;
    CWString strItem;
    RECT rcInsets{};
};

struct SPaneNode {
    CWString strName;
    SPaneTarget target;     // a leaf
    bool bSplitter = false; // else a leaf
    bool bStacked = false;  // top/bottom; else left/right
    CPaneSplitter split;    // a splitter's parameters
    std::unique_ptr<SPaneNode> spFirst, spSecond;
    std::optional<CSkinBorderPainter> border;
    RECT rcMargin1{}, rcMargin2{};
};

class CPaneLayout {
public:
    // The skin's splitter bar size and border insets; the defaults have no skin (8, none).
    struct SSkinMetrics {
        std::function<int()> fnDefaultBarSize;
        std::function<RECT(const CWString& strSection, const CWString& strItem)> fnBorderInsets;
        // A persisted splitter position for the name, else nDefault.
        std::function<int(const CWString& strName, int nDefault)> fnReadPosition;
    };

    CPaneLayout() = default;
    CPaneLayout(const CPaneLayout&) = delete;
    CPaneLayout& operator=(const CPaneLayout&) = delete;

    void Reset();
    bool HasContent() const { return static_cast<bool>(m_spRoot); }
    // -1 when the layout already has content.
    int SetContent(const CWString& strName, SPaneTarget target);
    int AddTop(int nLock, const CWString& strName, int nBar, int nPosition, SPaneTarget target,
               const CPaneSplitter& rest = CPaneSplitter());
    int AddBottom(int nLock, const CWString& strName, int nBar, int nPosition, SPaneTarget target,
                  const CPaneSplitter& rest = CPaneSplitter());
    int AddLeft(int nLock, const CWString& strName, int nBar, int nPosition, SPaneTarget target,
                const CPaneSplitter& rest = CPaneSplitter());
    int AddRight(int nLock, const CWString& strName, int nBar, int nPosition, SPaneTarget target,
                 const CPaneSplitter& rest = CPaneSplitter());
    // An empty layout owned by this one; it becomes content only when added.
    CPaneLayout* AddSubLayout();
    // The cell is kept until the layout is reset; it becomes content only when added.
    IPaneCell* AdoptCell(std::unique_ptr<IPaneCell> spCell);
    void AttachBorderPainter(const CWString& strSection, const CWString& strItem);
    void SetResizeNotify(HWND hWnd);
    bool IsResizeNotified(HWND hWnd) const;
    // Margins of the two panes of the splitter that holds the target directly.
    bool SetPaneMargins(SPaneTarget target, const RECT& rcFirst, const RECT& rcSecond);

    const SPaneNode* GetRoot() const { return m_spRoot.get(); }
    // The pane of that name (a leaf or the splitter that added it; sub-layouts in the layout
    // are searched too), null when none.
    const SPaneNode* FindPane(const CWString& strName) const;
    const SPaneNode* FindTarget(HWND hWnd) const;

    // The rectangle of every window of the layout (sub-layouts included) in rcArea that the
    // layout shows.
    std::vector<std::pair<HWND, RECT>> Place(const RECT& rcArea) const;
    // The same, with the windows that its cells show and hide.
    void Place(const RECT& rcArea, SPanePlacement& placement) const;
    // The border painters of the panes, each with the rectangle it frames.
    std::vector<std::pair<const CSkinBorderPainter*, RECT>> PlaceBorders(const RECT& rcArea) const;
    // Every window the layout shows (sub-layouts included; bAll: also those its cells hide), in
    // the order Place gives them. Nothing is placed.
    std::vector<HWND> GetWindows(bool bAll = false) const;
    // Places and moves the windows, showing and hiding those its cells show and hide.
    void Apply(const RECT& rcArea) const;

    void SetSkinMetrics(SSkinMetrics metrics) { m_metrics = std::move(metrics); }

private:
    int Add(bool bStacked, bool bNewFirst, int nLock, const CWString& strName, int nBar, int nPosition,
            SPaneTarget target, const CPaneSplitter& rest);
    void PlaceNode(const SPaneNode* pNode, RECT rc, SPanePlacement& out,
                   std::vector<std::pair<const CSkinBorderPainter*, RECT>>* paBorders = nullptr) const;
    void CollectWindows(const SPaneNode* pNode, std::vector<HWND>& ahOut, bool bAll) const;
    int BarSize(int nBar) const;

    std::unique_ptr<SPaneNode> m_spRoot;
    std::vector<std::unique_ptr<CPaneLayout>> m_aspSubLayouts;
    std::vector<std::unique_ptr<IPaneCell>> m_aspCells;
    std::vector<HWND> m_ahResizeNotify;
    SSkinMetrics m_metrics;
};
