#pragma once
// VXMenuWnd: the window of one kit menu level ("Vantrel Menu Class"). It measures and lays
// out the items, places itself on the anchor's monitor (below or above, right or left,
// flipping when there is no room; scrolling with two 15 px strips when the level needs more
// than half the monitor's height), paints items, highlights, checks, arrows, headers and
// separators, tracks the pointer and keys (type-ahead, mnemonics after Alt), and closes the
// menu when another program's or an outer menu's window comes to the foreground (checked
// every 500 ms, on focus loss and on deactivation).
// Thread: the UI thread.

#include "ui/framework/kit/Menu.h"
#include "ui/framework/SkinWnd.h"
#include "ui/framework/ToolTipWnd.h"

class VXMenuWnd : public VXSkinWnd, public VXToolTipSource {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Menu Class";
    static constexpr UINT_PTR c_nTimerCheck = 1;
    static constexpr UINT c_nCheckMs = 500;
    static constexpr int c_nStripHeight = 15;
    static constexpr ULONGLONG c_nTypeAheadMs = 2000;
    static constexpr int c_nToolTipDelayMs = 250;
    static constexpr int c_nToolTipShownMs = 30000;

    explicit VXMenuWnd(VXMenuLevel* pLevel);

    const char* GetTypeName() const override { return "VXMenuWnd"; }
    bool Create();
    // Lays out, places and shows the window; the side (1 right, -1 left) comes back changed
    // when the window had to open leftwards.
    void ShowAt(int& nSide, const VXRect& rcAnchor);
    // True when the window was visible.
    bool Hide();
    VXMenuItem* ItemFromScreenPoint(VXPoint ptScreen);
    void EnsureItemVisible(VXMenuItem* pItem, int nRowsBelow);
    void ScrollBy(int nPixels);
    // The item's rectangle on the screen, less the scroll offset.
    VXRect GetItemScreenRect(const VXMenuItem* pItem) const;
    // Closes the menu when another window took the foreground; else re-arms the check.
    void CheckClose();
    // The display text split at the first tab into the text and the shortcut, markers removed
    // unless the menu shows mnemonics.
    void GetItemTexts(const VXMenuItem* pItem, CWString& strText, CWString& strShortcut) const;
    static CWString StripMnemonicMarkers(const CWString& strText);

    // Item tooltips: the key is the item under the point that has a tooltip (0: none).
    uint64_t GetKey(VXPoint ptScreen) override;
    int GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage) override;
    VXRect GetAnchorRect(uint64_t nKey, VXPoint ptScreen) override;
    VXToolTipWnd* GetToolTip() const { return toolTip.get(); }

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    VXMenuLevel* level;
    int outerMargin = 2;
    int checkColumn = 14;
    int arrowColumn = 12;
    int verticalMargin = 3;
    int scrollOffset = 0;
    int maxScrollOffset = 0;
    bool scrolling = false;
    int shortcutOffset = 0;
    bool hidden = false;
    bool rightPressed = false;
    bool leftPressed = false;
    ULONGLONG lastTypeTick = 0;
    CWString typedText;
    // Measured width of the widest text and the line size of the last layout.
    VXSize lineSize;
    int measuredWidth = 0;
    VXWndPtr<VXToolTipWnd> toolTip;

protected:
    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR nId) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnLButtonDblClk(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnKillFocus(const VXWndRef& refReceiving) override;
    void OnActivate(UINT nState, const VXWndRef& refOther, bool bMinimized) override;
    LRESULT OnEraseBackground(HDC) override { return 1; }

private:
    void MeasureItems();
    void LayoutItems(bool bScrolling, int nWidth);
    VXSize CalcSize(bool bScrolling, int nMinWidth);
    void HotTrack(bool bForce);
    void ClickAt(VXPoint ptScreen);
    bool OnCharKey(UINT nKey);
    void DrawCheckMark(VXDrawContext& dc, const VXRect& rcBox, COLORREF cr);
};
