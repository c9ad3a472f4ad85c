#pragma once
// VXListWnd: the window of every kit list. It is both the skinned window and the list item
// view, owns the list's look (colours, background, font and line metrics), paints the items
// that meet the paint rectangle in three passes, and binds item presenters (objects that
// draw an item in its place, from a factory of the view) to the items in view, recycling
// them through a bounded pool and animating them on timer 3002.
//
// Rulings:
// - Items that may draw in parallel are drawn by worker threads only when the thread count
//   is above 1, and then each item draws into its own surface (its rectangle's pixels are
//   copied in first and copied back after the pass): drawing contexts are never shared
//   between threads. The default thread count is 1: text drawing takes one process-wide
//   lock, so row painting gains nothing from threads (bench/ui/ListPaintBench.cpp).
// - Fonts for item drawing are made once per paint, not once per item.
// - The pool of free presenters keeps (rows + 2) x columns x 1.2, with the column count
//   (the highest column index plus one), so a one-column list keeps spare presenters too.
// - Without the product definition the colours come from the system colours.
// - The standard-item options (root buttons, reserved button and image room) live here,
//   where items are drawn.
// Thread: the UI thread; DrawItem also on the paint workers for CanDrawInParallel items.

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/WString.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/FillSpec.h"
#include "ui/framework/ItemViewLayout.h"
#include "ui/framework/SkinWnd.h"

class VXListWnd;

// Timer of the presenters' animation.
inline constexpr UINT_PTR kVXListTimerPresenters = 3002;

// What an item draws into: a DC in client coordinates and the paint rectangle.
struct VXListPaintContext {
    HDC hDC = nullptr;
    VXRect rcPaint;
};

// An item class that draws itself instead of the standard drawing.
class VXDrawnItem {
public:
    virtual ~VXDrawnItem() = default;
    virtual int Draw(VXListWnd& list, int nPass, VXListPaintContext& paint) = 0;
};

// An object that draws an item in its place while the item is in view.
class VXListPresenter {
public:
    virtual ~VXListPresenter() = default;
    // (0, 0, 0, 0, -1) hides it.
    virtual void Place(int nLeft, int nTop, int nRight, int nBottom, int nVisibleIndex) = 0;
    virtual void BeginDraw() {}
    virtual void Draw(HDC hDC, bool bHighlighted, bool bHot) = 0;
    virtual VXRect GetRect() const = 0;
    virtual void Animate(VXPoint /*ptCursor*/, bool /*bOverWindow*/, uint32_t /*nElapsedMs*/) {}
    // A click at the point (client coordinates); 1 when the presenter handled it.
    virtual int OnClick(VXPoint /*pt*/) { return 0; }
    // A system cursor's name for the point (as LoadCursorW takes it, IDC_HAND), or null.
    virtual LPCWSTR GetCursorName(VXPoint /*pt*/) { return nullptr; }
    virtual void Reset() {}
};

class VXListPresenterFactory {
public:
    virtual ~VXListPresenterFactory() = default;
    virtual std::unique_ptr<VXListPresenter> CreatePresenter() = 0;
    virtual void OnUpdateStart() {}
};

// The "List" colours of the product definition.
struct VXListColours {
    COLORREF text = 0;
    COLORREF emphasisedText = 0;
    COLORREF emphasisedSelectedText = 0;
    COLORREF selectedText = 0;
    COLORREF hotText = 0;
    COLORREF back = 0;
    COLORREF selection = 0;
    COLORREF alternateRow = 0;
    COLORREF hotRow = 0;
    COLORREF unused = 0;
    COLORREF gridLine = 0;
};

struct SListWndParallelBand;

class VXListWnd : public VXSkinWnd, public VXListItemView {
public:
    static constexpr int c_nPartSize = 16;

    VXListWnd();
    ~VXListWnd() override;

    const char* GetTypeName() const override { return "VXListWnd"; }
    using VXListItemView::RecalcLayout;
    using VXSkinWnd::GetHwnd;

    // ---- Item view
    HWND GetHwnd() override;
    VXBasicWnd* GetListWnd() override;
    HFONT GetFont() override { return m_hFont; }
    HFONT GetFont() const override { return m_hFont; }
    int GetLineHeight() override { return lineHeight; }
    int GetAverageCharWidth() override { return averageCharWidth; }
    VXSize GetIdealSize() override { return VXListItemView::GetIdealSize(); }
    int DeleteAllItems() override;
    int Invalidate() override;

    // ---- List window
    // A copy of the font (the default UI font when null) becomes the list font; with
    // bRelease the given font is deleted afterwards.
    void SetListFont(HFONT hFont, bool bRelease);
    void SetFont(HFONT hFont, bool bRedraw) override;
    virtual int UpdatePresenters(int bForce);
    virtual int GetDrawThreadCount() { return 1; }
    virtual void LoadSkin();
    // The items area's part of the paint rectangle, with the background fill.
    virtual void DrawListBackground(VXDrawContext& dc, const VXRect& rcItems, const VXRect& rcPaint);
    virtual int DrawOverlay(HDC /*hDC*/, const VXRect& /*rcItems*/, const VXRect& /*rcPaint*/) { return 1; }
    virtual int PaintFinished(HDC /*hDC*/, const VXRect& /*rcPaint*/) { return 1; }
    virtual void DrawCheckBox(int nState, HDC hDC, int x, int y, int nSize);
    virtual void DrawImage(int nImage, HDC hDC, int x, int y, int nWidth, int nHeight);
    virtual int DrawItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint);
    // Pass 1 of an item without its own drawing (ItemDrawing.cpp).
    virtual int DrawStandardItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint);
    virtual int HasFocus();

    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    int InvalidateItem(VXViewItem* pItem);
    void InvalidateSelectedItems();
    int IsItemHighlighted(VXViewItem* pItem) const;
    void ReleasePresenters();
    void ResetPresenters();
    VXListPresenter* GetPresenter(VXViewItem* pItem) const;
    int GetBoundPresenterCount() const { return static_cast<int>(m_mapPresenters.size()); }
    int GetFreePresenterCount() const { return static_cast<int>(m_aFreePresenters.size()); }
    // The cursor point of the paint in progress (client coordinates) and whether it is over
    // the window.
    VXPoint GetPaintCursor() const { return m_ptPaintCursor; }
    bool IsCursorOverWindow() const { return m_bCursorOver; }
    // Whether the list had the focus when the paint in progress began (workers cannot ask).
    bool HadFocusAtPaint() const { return m_bPaintFocus; }
    // The fonts of the paint in progress: top-level items and the others.
    HFONT GetItemFont(bool bTopLevel) const;
    // Statistics of the last paint, for tests and benchmarks.
    int GetLastPaintItemCount() const { return m_nLastPaintItems; }
    const VXListColours& Colours() const { return colours; }

    // ---- The look
    int alternateRows = 0;
    int translateTexts = 0;
    HIMAGELIST rowImages = nullptr;
    int checkBoxArea = 0;
    VXListColours colours;
    int horizontalBarMode = 1;
    int verticalBarMode = 1;
    CWString lookSection{u"List"};
    CWString selectionItemName{u"Selection"};
    int insertMarkRow = -1;
    int insertMarkIndent = 0;
    // The items area's fill: the "Tree" skin's "Background" in the tree look when the skin has
    // it, else the back colour (set by LoadSkin).
    VXFillSpec background{nullptr};
    int treeLook = 0;
    int topFontHeightPercent = 100;
    int topFontWeightPercent = 100;
    HIMAGELIST listImages = nullptr;
    int lineHeight = 16;
    int averageCharWidth = 10;
    // Standard items.
    int showRootButtons = 1;
    int reserveButtonSpace = 0;
    int reserveImageSpace = 0;
    // Presenters.
    int presentersEnabled = 0;
    VXListPresenterFactory* presenterFactory = nullptr;

protected:
    void OnTimer(UINT_PTR nId) override;
    bool OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage) override;
    void OnDestroying() override;
    void OnCreateChildren() override;
    void ReadColours();
    void PrepareItemFonts();
    // The parallel items in view split into a band per paint thread.
    std::vector<SListWndParallelBand> MakeParallelBands(const std::vector<VXViewItem*>& aItems, const VXRect& rcPaint,
                                                        int nThreads);
    void DrawParallel(int nPass, std::vector<SListWndParallelBand>& aBands, HDC hDC);
    bool ChoosePaintThreads();
    void RecordPaintTime(bool bThreads, double dItemNs);

    int m_nPaintPass = 0;
    HFONT m_hFont = nullptr;
    std::unordered_map<VXViewItem*, std::unique_ptr<VXListPresenter>> m_mapPresenters;
    std::vector<std::unique_ptr<VXListPresenter>> m_aFreePresenters;
    int64_t m_nLastPresenterScrollX = -1;
    int64_t m_nLastPresenterScrollY = -1;
    uint64_t m_nLastAnimationTick = 0;
    VXPoint m_ptPaintCursor{-1, -1};
    bool m_bCursorOver = false;
    bool m_bPaintFocus = false;
    CGdiObjectHolder m_topFont;
    CGdiObjectHolder m_itemFont;
    int m_nLastPaintItems = 0;
    // Nanoseconds an item took to paint, one thread and several, and the paints timed so far
    // of each (counted up to the few that decide the first choice).
    double m_adPaintItemNs[2]{};
    int m_anPaintsTimed[2]{};
    // The paint threads' band surfaces, kept from one paint to the next.
    std::vector<std::unique_ptr<VXPaintImage>> m_aspBandImages;
    int m_nPaintsSinceProbe = 0;
};
