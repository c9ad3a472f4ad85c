/*
 * Builds a pane tree from named elements and turns it into window moves and painted borders. The
 * add methods pack their options into a splitter and hand it to m_model, which does the geometry.
 * Layout asks the model for a placement, converts it into a move list and either leaves that list
 * to the caller or passes it to ApplyMoves. It also remembers the area it used, which Paint takes
 * up later so that the borders line up with the windows.
 */
#include "ui/main/uicore/MainLayout.h"

#include <algorithm>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"

namespace {

// SWP_FRAMECHANGED makes a window recalculate its non-client frame even when its size stays the
// same.
constexpr UINT kMainLayoutMoveFlags = SWP_NOZORDER | SWP_FRAMECHANGED;

// Reads the option values strictly by index, so the order of anValues in SMainLayoutOptions and
// the assignments here must change together.
CPaneSplitter MainLayoutSplit(const SMainLayoutOptions& options)
{
    const int* v = options.anValues;
    CPaneSplitter split;
    split.nLock = options.nKind;
    split.nBar = v[0];
    split.nPosition = v[1];
    split.nDefaultPosition = v[2];
    split.nMinimum1 = v[3];
    split.nMinimum2 = v[4];
    split.nFlag1 = v[5];
    split.nFlag2 = v[6];
    split.nPreferred1 = v[7];
    split.nPreferred2 = v[8];
    return split;
}

// Means "no area given": just the all-zero rectangle counts. A zero-sized one at 10, 10 does not.
bool IsEmptyArea(const RECT& rc)
{
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

} // namespace

int AddMainLayoutPane(CPaneLayout& model, EMainLayoutSide eSide, const SMainLayoutOptions& options)
{
    const CPaneSplitter split = MainLayoutSplit(options);
    const SPaneTarget& content = options.content;
    switch (eSide) {
    case EMainLayoutSide::Above:
        return model.AddTop(split.nLock, options.strName, split.nBar, split.nPosition, content, split);
    case EMainLayoutSide::Below:
        return model.AddBottom(split.nLock, options.strName, split.nBar, split.nPosition, content, split);
    case EMainLayoutSide::Left:
        return model.AddLeft(split.nLock, options.strName, split.nBar, split.nPosition, content, split);
    // Right leaves the switch and shares the final return, which gives the function a result on
    // every path.
    case EMainLayoutSide::Right:
        break;
    }
    return model.AddRight(split.nLock, options.strName, split.nBar, split.nPosition, content, split);
}

CMainLayout::CMainLayout() = default;

CMainLayout::~CMainLayout() = default;

void CMainLayout::Clear()
{
    m_model.Reset();
    m_hHost = nullptr;
}

int CMainLayout::AddFirst(const CWString& strName, SPaneTarget content)
{
    if (m_model.HasContent())
        return -1;
    return m_model.SetContent(strName, content);
}

int CMainLayout::AddAbove(const SMainLayoutOptions& options)
{
    return AddMainLayoutPane(m_model, EMainLayoutSide::Above, options);
}

int CMainLayout::AddBelow(const SMainLayoutOptions& options)
{
    return AddMainLayoutPane(m_model, EMainLayoutSide::Below, options);
}

int CMainLayout::AddLeft(const SMainLayoutOptions& options)
{
    return AddMainLayoutPane(m_model, EMainLayoutSide::Left, options);
}

int CMainLayout::AddRight(const SMainLayoutOptions& options)
{
    return AddMainLayoutPane(m_model, EMainLayoutSide::Right, options);
}

void CMainLayout::SetElementFrame(const CWString& strSection, const CWString& strItem)
{
    m_model.AttachBorderPainter(strSection, strItem);
}

void CMainLayout::ShowAll(bool bShow)
{
    const std::vector<HWND> ahWindows = m_model.GetWindows();
    for (auto it = ahWindows.rbegin(); it != ahWindows.rend(); ++it) {
        // A handle in the tree may belong to a window that has already been destroyed.
        if (IsWindow(*it))
            ShowWindow(*it, bShow ? SW_SHOW : SW_HIDE);
    }
}

int CMainLayout::Layout(const RECT* pArea, CMainLayoutMoves* pMoves, int nFlags)
{
    if (!m_model.HasContent())
        return 0;
    // Without an area and without a host the rectangle stays zero and the test below ends the
    // layout, leaving the last placement and area unchanged.
    RECT rcArea{};
    if (pArea)
        rcArea = *pArea;
    else if (m_hHost)
        GetClientRect(m_hHost, &rcArea);
    if (IsEmptyArea(rcArea))
        return 0;
    UINT nMoveFlags = kMainLayoutMoveFlags;
    // Show wins when both flags are set. With neither, the moves leave visibility alone, apart
    // from what tab sets decide below.
    if (nFlags & kMainLayoutShow)
        nMoveFlags |= SWP_SHOWWINDOW;
    else if (nFlags & kMainLayoutHide)
        nMoveFlags |= SWP_HIDEWINDOW;
    CMainLayoutMoves moves;
    // A caller's list is appended to, not cleared, so several layouts can share one list and be
    // applied together.
    CMainLayoutMoves& target = pMoves ? *pMoves : moves;
    SPanePlacement placement;
    m_model.Place(rcArea, placement);
    // Holds the placed windows without the hidden ones. The move empties placement.aPlaced, so the
    // code below reads the member instead.
    m_aLastPlacement = std::move(placement.aPlaced);
    m_rcLastArea = rcArea;
    target.reserve(target.size() + m_aLastPlacement.size() + placement.aHidden.size());
    const auto fnAdd = [&](HWND hWnd, const RECT& rc, UINT nFlags) {
        SMainLayoutMove move;
        move.hWnd = hWnd;
        // The old client size has to be read now, before any window moves; ApplyMoves needs it to
        // tell whether the size changed.
        GetClientRect(hWnd, &move.rcOldClient);
        move.rcNew = rc;
        move.nFlags = nFlags;
        move.bForceSize = m_model.IsResizeNotified(hWnd);
        target.push_back(move);
    };
    // A tab set shows its active cell and hides the others, whatever the layout's flags.
    for (const auto& [hWnd, rc] : m_aLastPlacement) {
        const bool bShown = std::find(placement.ahShow.begin(), placement.ahShow.end(), hWnd) != placement.ahShow.end();
        // The opposite bit is removed so that show and hide are never both set. Under
        // kMainLayoutHide, a window in ahShow therefore still ends up with SWP_SHOWWINDOW alone.
        fnAdd(hWnd, rc, bShown ? (nMoveFlags & ~static_cast<UINT>(SWP_HIDEWINDOW)) | SWP_SHOWWINDOW : nMoveFlags);
    }
    for (const auto& [hWnd, rc] : placement.aHidden)
        fnAdd(hWnd, rc, (nMoveFlags & ~static_cast<UINT>(SWP_SHOWWINDOW)) | SWP_HIDEWINDOW);
    return pMoves ? 1 : ApplyMoves(moves);
}

int CMainLayout::ApplyMoves(const CMainLayoutMoves& moves)
{
    for (const SMainLayoutMove& move : moves) {
        // Moving one window runs message handlers that may destroy another, and a collected list
        // may be applied later, so each handle is checked just before use.
        if (!IsWindow(move.hWnd))
            continue;
        const int cx = move.rcNew.right - move.rcNew.left;
        const int cy = move.rcNew.bottom - move.rcNew.top;
        SetWindowPos(move.hWnd, nullptr, move.rcNew.left, move.rcNew.top, cx, cy, move.nFlags);
        const bool bSameSize = cx == move.rcOldClient.right - move.rcOldClient.left &&
                               cy == move.rcOldClient.bottom - move.rcOldClient.top;
        // Width goes in the low word and height in the high word, as WM_SIZE expects: 300 by 200
        // gives 0x00C8012C.
        if (move.bForceSize && bSameSize)
            SendMessageW(move.hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
    }
    return 1;
}

int CMainLayout::Paint(HDC hDC, const RECT& rc)
{
    if (!hDC)
        return 0;
    // The brush is a stock object, so it is not deleted afterwards.
    if (!m_model.HasContent())
        FillRect(hDC, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (!pSkinning || !m_model.HasContent())
        return 1;
    // Uses the area of the last layout, which may differ from the host's client area. The client
    // area serves until a first layout has stored one.
    RECT rcArea = m_rcLastArea;
    if (IsEmptyArea(rcArea) && m_hHost)
        GetClientRect(m_hHost, &rcArea);
    for (const auto& [pPainter, rcBorder] : m_model.PlaceBorders(rcArea)) {
        // A border whose section and item are not found in the skin is skipped and the others are
        // still drawn.
        if (const CVXSkinItem* pItem = pSkinning->GetItem(pPainter->strSection.View(), pPainter->strItem.View()))
            pItem->Draw(hDC, rcBorder, 0, 255);
    }
    return 1;
}
