#pragma once
// CMainLayout: places the children of the main UI window. The main UI helper describes the
// window for the current UI mode by adding named elements one after the other, each attached
// above, below, left or right of everything added so far, so the last element is the root of
// a tree of splitter panes (the pane tree itself is the application's CPaneLayout). The
// layout computes every rectangle for an area in one pass into a move list, then moves all
// windows at once, sends WM_SIZE to the windows that asked for it when their size stayed the
// same, shows or hides them together and paints the skin's frame decorations.
// Thread: the UI thread.

#include <vector>

#include "app/frame/PaneLayout.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"

// Layout flags: bit 0 shows every moved window, bit 1 hides it.
inline constexpr int kMainLayoutShow = 1;
inline constexpr int kMainLayoutHide = 2;

// One window's move, computed before any window moves.
struct SMainLayoutMove {
    HWND hWnd = nullptr;
    RECT rcOldClient{};
    RECT rcNew{};
    UINT nFlags = 0;
    bool bForceSize = false;
};
using CMainLayoutMoves = std::vector<SMainLayoutMove>;

// What every pane operation takes. Values 1 to 9 in order: the splitter bar's thickness (0 none,
// -1 the skin's), the position, the default position, the two minimums, the two flags and the
// two preferred sizes of the sides.
struct SMainLayoutOptions {
    CWString strName;
    int nKind = 1;
    int anValues[9] = {0, -1, -1, 0, 0, 1, 1, 1, 1};
    SPaneTarget content;
};

enum class EMainLayoutSide { Above, Below, Left, Right };
// Adds one element around everything the tree holds (the first element when it is empty).
int AddMainLayoutPane(CPaneLayout& model, EMainLayoutSide eSide, const SMainLayoutOptions& options);

class CMainLayout {
public:
    CMainLayout();
    virtual ~CMainLayout();
    CMainLayout(const CMainLayout&) = delete;
    CMainLayout& operator=(const CMainLayout&) = delete;

    // Empties the tree and unbinds the host; callers bind it again with SetHost.
    void Clear();
    void SetHost(HWND hHost) { m_hHost = hHost; }
    HWND GetHost() const { return m_hHost; }
    bool HasElements() const { return m_model.HasContent(); }

    // The first element over the whole area; -1 when the layout already has one.
    int AddFirst(const CWString& strName, SPaneTarget content);
    int AddAbove(const SMainLayoutOptions& options);
    int AddBelow(const SMainLayoutOptions& options);
    int AddLeft(const SMainLayoutOptions& options);
    int AddRight(const SMainLayoutOptions& options);
    // A nested layout bound to the same host; it becomes part of the tree when an element
    // holds it.
    CPaneLayout* AddSubLayout() { return m_model.AddSubLayout(); }
    // The skin border painter around the current element.
    void SetElementFrame(const CWString& strSection, const CWString& strItem);
    // The window gets WM_SIZE at every layout, also when its size did not change.
    void SetSizeNotice(HWND hWnd) { m_model.SetResizeNotify(hWnd); }

    // The tree that the helpers fill.
    CPaneLayout& GetModel() { return m_model; }
    const CPaneLayout& GetModel() const { return m_model; }

    // Shows or hides every window of the tree (last first).
    void ShowAll(bool bShow);
    // Lays the tree out in rcArea (null: the host's client area). With a move list the moves
    // are only collected there; otherwise they are applied. 0 without elements or area.
    int Layout(const RECT* pArea, CMainLayoutMoves* pMoves, int nFlags);
    // Moves every window of the list; WM_SIZE for those that asked and kept their size. 1.
    static int ApplyMoves(const CMainLayoutMoves& moves);
    // Black when the layout is empty, then the frame decorations. 0 without a device context.
    int Paint(HDC hDC, const RECT& rc);
    // Where each window went in the last layout (the main road's checks read it).
    const std::vector<std::pair<HWND, RECT>>& GetLastPlacement() const { return m_aLastPlacement; }

private:
    HWND m_hHost = nullptr;
    CPaneLayout m_model;
    std::vector<std::pair<HWND, RECT>> m_aLastPlacement;
    RECT m_rcLastArea{};
};
