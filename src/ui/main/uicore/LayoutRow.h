#pragma once
// Layout cells of the main window that are not splitters: a row (cells side by side along one
// axis, each with a default, a minimum and a current size) and a tab set (cells stacked on one
// rectangle, only the active view's shown). A cell holds a window, a pane layout, a row or a
// tab set; laying a cell out moves its window, showing or hiding it as the flags ask. Both are
// cells of the main window's pane layout too: placed there, they add their moves to the
// layout's pass instead of moving windows themselves.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "app/frame/PaneLayout.h"
#include "platform/base/WinTypes.h"

class CLayoutRow;
class CLayoutTabSet;

// Layout flags of a cell: show, or hide, the windows it moves.
inline constexpr int kLayoutCellShow = 1;
inline constexpr int kLayoutCellHide = 2;

struct SLayoutCell {
    HWND hWnd = nullptr;
    CPaneLayout* pLayout = nullptr;
    CLayoutRow* pRow = nullptr;
    CLayoutTabSet* pTabSet = nullptr;
};

// Places the cell's content in the rectangle (client coordinates of hParent).
void LayoutCell(const SLayoutCell& cell, const RECT& rc, HWND hParent, int nFlags);
// Where laying the cell out would put its windows, added to the placement.
void PlaceLayoutCell(const SLayoutCell& cell, const RECT& rc, int nFlags, SPanePlacement& placement);
// Shows or hides every window of the cell.
void ShowCell(const SLayoutCell& cell, bool bShow);

class CLayoutRow : public IPaneCell {
public:
    // bHorizontal: cells side by side, else stacked; bProportional: a new extent starts again
    // from the default sizes.
    CLayoutRow(bool bHorizontal, bool bProportional) : m_bHorizontal(bHorizontal), m_bProportional(bProportional) {}

    void AddCell(const SLayoutCell& cell, int nDefault, int nMinimum);
    // 1, or 0 when the row has no cells or no parent.
    int Layout(int nLeft, int nTop, int nRight, int nBottom, HWND hParent, int nFlags);
    void Show(bool bOn);
    // As a pane of the main window's layout: laid out without flags.
    void PlaceCell(const RECT& rc, SPanePlacement& placement) override;
    void GetCellWindows(std::vector<HWND>& ahOut, bool bAll) const override;
    std::vector<const CPaneLayout*> GetCellLayouts() const override;
    // Where laying the row out with the flags would put its windows.
    void Place(const RECT& rc, int nFlags, SPanePlacement& placement);

    const std::vector<int>& GetSizes() const { return m_anSizes; }
    void SetSizes(std::vector<int> anSizes) { m_anSizes = std::move(anSizes); }
    const RECT& GetRect() const { return m_rc; }

private:
    void FitSizes(int nExtent);

    std::vector<SLayoutCell> m_aCells;
    std::vector<int> m_anDefaults;
    std::vector<int> m_anMinimums;
    std::vector<int> m_anSizes;
    RECT m_rc{};
    bool m_bHorizontal;
    bool m_bProportional;
};

class CLayoutTabSet : public IPaneCell {
public:
    // The index of the active view among the cells, asked at every layout.
    explicit CLayoutTabSet(std::function<int()> fnActiveIndex) : m_fnActiveIndex(std::move(fnActiveIndex)) {}

    void AddCell(const SLayoutCell& cell) { m_aCells.push_back(cell); }
    // Every cell in the whole rectangle, the active one shown and the others hidden; 1.
    int Layout(int nLeft, int nTop, int nRight, int nBottom, HWND hParent, int nFlags);
    void Show(bool bOn);
    const RECT& GetRect() const { return m_rc; }
    void PlaceCell(const RECT& rc, SPanePlacement& placement) override;
    // Without bAll, the active cell's windows only.
    void GetCellWindows(std::vector<HWND>& ahOut, bool bAll) const override;
    std::vector<const CPaneLayout*> GetCellLayouts() const override;
    void Place(const RECT& rc, int nFlags, SPanePlacement& placement);

private:
    std::vector<SLayoutCell> m_aCells;
    std::function<int()> m_fnActiveIndex;
    RECT m_rc{};
};
