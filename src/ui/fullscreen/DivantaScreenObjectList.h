#pragma once
// CDivantaScreenObjectList: the on-screen list of the full-screen interface. Its screen
// objects are placed in its rectangle by one of three styles ("Items Per Screen": a grid of
// columns and rows; "Flexible Height List": the items' own sizes flowing in rows; "Freeform":
// each item's own rectangle), scroll by a pixel offset within a range found at layout, and have
// one selected item under a highlight that glides after it. The list takes the interface's
// actions (arrows walk a probe from the selected item, pages, wheel, type-ahead, clicks, hover,
// drags and flicks) after its sink had the first refusal, and draws the items it shows.
//
// Every visible item is shown by an effect object of its own, a child of the list's own effect
// object in the list's scene: it fades in where it appears (or where it left), follows its
// item's rectangle with the move effect, and fades out when the item leaves the view.
//
// Rulings:
// - The list's scene is its own, aged and drawn by the list each time it draws, into the
//   interface's 2D layer (which covers the engine's frame): each effect object's picture at its
//   quad with its alpha, the list's flight (its transform node's depth and alpha) applied. The
//   clip window clips that drawing, with a hard edge, to the list's rectangle (mode 1) or to its
//   left and right edges (mode 2); its edge value and grow flag are kept, not drawn.
// - The items are drawn on the UI thread when dirty, whatever their kind: the 2D drawing layer is
//   not for other threads.
// - The highlight glides after the selection as a picture of the skin's drawn under the current
//   own effect object's items, with its flight; it is not an effect object of its own.
// - Items placed by "Items Per Screen" and "Flexible Height List" run along the scroll axis in
//   index order, so the visible ones are found by bisection.
// - Where the items' starts and ends along the scroll axis do not fall with the index, an arrow's
//   probe passes at once over the pixels it would only step over (inside the selected item, or
//   held by no item), found from the items' rectangles; it stops on the same pixels and asks
//   HitTest there, so it ends where a walk of one pixel a step ends.
// - PlayTransition makes the own effect object when there is none: a list emptied with a
//   transition lets its own one leave with its items, and the level that follows flies in
//   under the next.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/Stopwatch.h"
#include "core/WString.h"
#include "ui/fullscreen/DivantaScreen.h"
#include "ui/fullscreen/DivantaScreenObject.h"
#include "ui/fullscreen/DivantaScrollBar.h"
#include "ui/fullscreen/DivantaScrollMotion.h"
#include "ui/render3d/DXObject.h"

class CDXEffectObject;
class CDivantaSkinItem;
class CDivantaListInterface;
class IDivantaObjectList;

// Action codes a list takes.
enum EDivantaListAction {
    eDivantaActionLeft = 1,
    eDivantaActionRight = 2,
    eDivantaActionUp = 3,
    eDivantaActionDown = 4,
    eDivantaActionActivate = 5,
    eDivantaActionPageUp = 6,
    eDivantaActionPageDown = 7,
    eDivantaActionContextMenu = 8,
    eDivantaActionClick = 9,
    eDivantaActionFirst = 10,
    eDivantaActionLast = 11,
    eDivantaActionWheel = 12,
    eDivantaActionDisplayMode = 20,
    eDivantaActionTypedKey = 22,
    eDivantaActionHover = 24,
    eDivantaActionDragStart = 25,
    eDivantaActionDrag = 26,
    eDivantaActionDragEnd = 27,
    eDivantaActionRecord = 32,
};

inline constexpr char16_t kDivantaStyleItemsPerScreen[] = u"Items Per Screen";
inline constexpr char16_t kDivantaStyleFlexibleHeight[] = u"Flexible Height List";
inline constexpr char16_t kDivantaStyleFreeform[] = u"Freeform";

// The point of a mouse action: y in the high word, x in the low.
POINT DivantaPointFromParam(int nParam);
int DivantaParamFromPoint(POINT pt);

class CDivantaScreenObjectList : public CDivantaScreen {
public:
    explicit CDivantaScreenObjectList(CDivantaTheme* pTheme);
    ~CDivantaScreenObjectList() override;

    // Empties the list without a transition and ends its own effect object; 0 when already
    // closed. The owner then lets the list go.
    int Close();
    bool IsClosed() const { return m_bClosing; }
    // The list's operations as plug-ins call them.
    IDivantaObjectList* GetListInterface();
    // "Single Image": one item filling the list, neither focusable nor clickable.
    int ApplyPreset(const CWString& strName);
    IDivantaListSink* GetSink() const { return m_pSink; }
    void SetSink(IDivantaListSink* pSink) { m_pSink = pSink; }
    // The list owns the object from here on.
    int AddItem(CDivantaScreenObject* pObject);
    int RemoveItem(int nIndex);
    // Empties the list; its shown items leave with the transition ("Explode Selection",
    // "Shrink All", "Fade All"; another name: none, and the own effect object stays), their
    // effect objects left in the scene under the list's own one, which a new own one then
    // replaces. The selection index stays. 1.
    int RemoveAll(const CWString& strTransition);
    int GetCount() const { return int(m_aRecords.size()); }
    CDivantaScreenObject* GetItem(int nIndex) const;
    int FindItem(const CDivantaScreenObject* pObject) const;
    // The layout rectangle less the scroll offset; empty out of range.
    VXRect GetItemRect(int nIndex) const;
    VXRect GetItemsBounds() const;
    // The item's effect object while it is shown; null otherwise.
    CDXEffectObject* GetItemEffect(int nIndex) const;
    // Partial: the item meets the rectangle; otherwise it lies wholly inside.
    bool IsItemVisible(int nIndex, bool bPartial) const;
    int GetFirstVisible() const;
    int GetLastVisible() const;
    // Visits the selection first, then its neighbours outward; within: only points in the list
    // and items at least partly shown; nearest: the item whose centre is closest.
    int HitTest(int x, int y, bool bWithin, bool bNearest) const;
    int GetSelection() const { return m_nSelection; }
    CDivantaScreenObject* GetSelectedItem() const { return GetItem(m_nSelection); }
    bool IsSelected(int nIndex, bool bRequireActive) const;
    int SetSelection(int nIndex, bool bScroll);
    void SetEdgeBehaviour(bool bWrapHorizontally, bool bWrapVertically, bool bLeaveLeft, bool bLeaveRight);
    bool GetHoverSelects() const { return m_bHoverSelects; }
    void SetHoverBehaviour(bool bSelects, bool bActivates);
    void SetClickSelectsFirst(bool bFirst) { m_bClickSelectsFirst = bFirst; }
    // The skin picture drawn under the selected item; null: no highlight.
    void SetHighlightItem(const CDivantaSkinItem* pItem);
    // A copy of the picture instead; null: no highlight.
    void SetHighlightImage(const VXPaintImage* pImage);
    void UseSkinHighlight();
    // The selection is activated after the delay unless it changed by then.
    void ActivateSelectionAfter(double dMs);
    int ScrollTo(int nIndex, bool bForce);
    int SetScrollOffset(double dOffset, bool bForce);
    double GetScrollOffset() const { return m_dOffset; }
    int GetScrollMin() const { return m_nScrollMin; }
    int GetScrollMax() const { return m_nScrollMax; }
    // "selection offset", and back.
    CWString GetStateText() const;
    void SetStateText(const CWString& strText);
    // Places the items in the rectangle (null: the list's own) and finds the scroll range.
    int Layout(const VXRect* pRect);
    void SetStyle(const CWString& strStyle);
    const CWString& GetStyle() const { return m_strStyle; }
    void SetItemsPerScreen(int nRows, int nColumns);
    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }
    void SetSpacing(int nHorizontal, int nVertical);
    // 1 start, 2 end, any other value centre.
    void SetAlignment(int nAlignment) { m_nAlignment = nAlignment; }
    int GetColumnsExtent(int nCount, int nColumns, int nWidth) const;
    int GetRowsExtent(int nItemHeight, int nCount, int nHeight) const;
    void SetRedrawOnResize(bool bRedraw) { m_bRedrawOnResize = bRedraw; }
    void SetRelayoutOnActivate(bool bRelayout) { m_bRelayoutOnActivate = bRelayout; }
    void SetRelayoutOnSelect(bool bRelayout) { m_bRelayoutOnSelect = bRelayout; }
    void SetRedrawAllOnActivate(bool bRedraw) { m_bRedrawAllOnActivate = bRedraw; }
    void SetDrawPartlyVisible(bool bDraw) { m_bDrawPartlyVisible = bDraw; }
    void SetComputeScrollRange(bool bCompute) { m_bComputeScrollRange = bCompute; }
    void SetShowScrollBar(bool bShow) { m_bShowScrollBar = bShow; }
    // Pages of the screen's height (negative: up); at an end, after 500 ms, wraps.
    int ScrollBy(double dPages);
    int SetHorizontal(bool bHorizontal);
    bool IsHorizontal() const { return m_bHorizontal; }
    int HandleAction(int nAction, int nParam) override;
    void MarkItemDirty(int nIndex);
    void MarkAllDirty();
    int Activate();
    // Negative times and a null name keep what was set.
    void SetAnimationTimes(double dFadeIn, double dFadeOut, double dMove, const char16_t* pszMoveEffect = nullptr);
    double GetFadeInMs() const { return m_dFadeInMs; }
    double GetMoveMs() const { return m_dMoveMs; }
    void SetCrossFade(bool bCrossFade, bool bMoveFirst);
    void SetItemEffectName(const char16_t* pszName) { m_strItemEffectName = pszName ? pszName : u""; }
    // The parent of the items' effect objects, made on first use.
    CDXEffectObject* GetEffectObject();
    // "Flip In" or "Flip Out" of the list's own effect object, made first when missing. 1.
    int PlayTransition(const char16_t* pszName);
    // 1 clips to the list's rectangle, 2 to its left and right edges, another mode not at all;
    // the result of applying, or the mode before the own effect object exists.
    int SetClipWindow(int nMode, float fEdge, bool bGrow);
    int GetClipMode() const { return m_nClipMode; }
    // The list's scene: its own effect objects, the current one and those still leaving.
    CDXObject* GetScene() const { return m_scene.Get(); }
    // The typed letters of type-ahead so far.
    const CWString& GetTypedText() const { return m_strTyped; }

    // For the scroll bar.
    int StepPage(int nDirection);
    int SetScrollFraction(double dFraction, bool bNotify);
    int CanStep(int nDirection) const;
    // "%d-%d of %d": the first and last item shown and the count.
    CWString GetPageText() const;
    double GetScrollFraction() const;
    bool ShowsScrollBar() const { return m_bShowScrollBar && m_nScrollMax > m_nScrollMin; }
    const CDivantaScrollBar& GetScrollBar() const { return m_scrollBar; }

    // Each frame: a flick runs on, a delayed activation comes due.
    void Animate();
    // A flick, a delayed activation or the highlight's glide still runs.
    bool IsAnimating() const;
    // The visible items' pictures under the highlight, then the scroll bar.
    void Draw(HDC hdc);
    const CDivantaScrollMotion& GetScrollMotion() const { return m_motion; }
    // Where the highlight is on its way to the selected item; empty without one.
    VXRect MoveHighlight();

protected:
    int OnActiveChanged() override;
    int OnRectChanged() override;
    int AdjustRect(VXRect& rc) override;

private:
    struct SRecord {
        CDivantaScreenObject* pObject = nullptr;
        // Created with the list's reference, given back by End.
        CDXEffectObject* pEffect = nullptr;
        VXRect rcDrawn;
        VXRect rcHidden;
        int nHiddenFrames = 0;
        bool bDirty = true;
    };
    enum class EStyle { ItemsPerScreen, FlexibleHeight, Freeform };
    int ScrollAxisStart(const VXRect& rc) const { return m_bHorizontal ? rc.left : rc.top; }
    int ScrollAxisEnd(const VXRect& rc) const { return m_bHorizontal ? rc.right : rc.bottom; }
    // Each returns the union of the non-empty rectangles it stored.
    VXRect PlaceItemsPerScreen(const VXRect& rcView);
    VXRect StorePlaced();
    // Stores an item's new layout rectangle; its object hears of a change.
    void StoreRect(size_t nIndex, VXRect rcNew);
    void PlaceFlexible(const VXRect& rcView);
    void PlaceFreeform();
    // The move along the scroll axis that aligns items of the extent in the view.
    int AlignMove(int nExtent, int nView) const;
    void Align(const VXRect& rcView);
    void FindScrollRange();
    void TellRects();
    int OnArrow(int nDirection);
    int OnClick(POINT pt);
    int OnWheel(int nSteps);
    int OnHover(POINT pt);
    int OnTypedKey(int nKey);
    int OnDrag(int nAction, POINT pt);
    int ScrollTarget(int nIndex, double dPages, const VXRect& rcBounds) const;
    // Bisection along the scroll axis for the first item whose end passes the offset edge.
    int FirstEndingAfter(int nEdge) const;
    // In layout coordinates, on a sorted layout: the first index whose end (or start) along the
    // scroll axis passes the edge, searched outward from the hint.
    int LayoutIndexPast(int nEdge, bool bEnds, int nHint) const;
    int HitTestOrdered(int x, int y) const;
    // Every item, from the selection out to its neighbours: one after, one before, two after...
    int HitTestVisiting(int x, int y, bool bWithin, bool bNearest) const;
    bool IsOrdered() const { return m_eStyle != EStyle::Freeform; }
    // Steps from the probe to the next pixel an arrow's walk does not just step over: outside
    // the bounds, or inside them, outside the selected item and held by an item (1 where the
    // layout is not sorted).
    int ProbeRun(POINT pt, POINT step, const VXRect& rcSelected, const VXRect& rcBounds) const;
    // Steps to the nearest pixel after the probe that an item holds, at most nCap; a nearer
    // pixel where a search cut short stops.
    int NextHeldDistance(POINT pt, POINT step, int nCap) const;
    void PlaceScrollBar();
    bool HasHighlight() const { return m_pHighlight || m_spHighlightImage; }
    // The scene's objects age by the time since the last drawing; the expired ones go.
    void AdvanceScene();
    void ShowItem(SRecord& record, const VXRect& rc);
    void HideItem(SRecord& record, const VXRect& rc);
    CDXEffectObject* NewItemEffect(const VXRect& rc, const char16_t* pszEffect, double dMs);
    // Draws the object into a picture of its rectangle's size and gives it to its effect object.
    void PaintEffect(SRecord& record, const VXRect& rc);
    // The scene's effect objects, the highlight under the current own one's.
    void DrawScene(HDC hdc, const VXRect& rcHighlight);
    void DrawHighlight(HDC hdc, const VXRect& rc, double dAlpha, double dScale, POINT ptCentre);

    IDivantaListSink* m_pSink = nullptr;
    std::vector<SRecord> m_aRecords;
    // Each record's rectangle from the last layout, without the scroll offset; kept apart, so
    // that layout and hit-testing walk them densely.
    std::vector<VXRect> m_arcLayout;
    // The rectangles a flowing or freeform layout places, before they are stored.
    std::vector<VXRect> m_arcPlaced;
    // The layout rectangles' starts and ends along the scroll axis do not fall with the index.
    bool m_bAxisSorted = true;
    bool m_bInLayout = false;
    bool m_bClearing = false;
    bool m_bClosing = false;
    CStopwatch m_typing;
    CStopwatch m_wrap;
    CWString m_strTyped;
    int m_nLastTypedKey = 0;
    bool m_bWrapHorizontally = true;
    bool m_bWrapVertically = true;
    bool m_bLeaveLeft = true;
    bool m_bLeaveRight = true;
    bool m_bHoverSelects = true;
    bool m_bHoverActivates = true;
    bool m_bClickSelectsFirst = false;
    int m_nSelection = 0;
    int m_nDelayedIndex = -1;
    double m_dDelayedDueMs = -1.0;
    CStopwatch m_age;
    const CDivantaSkinItem* m_pHighlight = nullptr;
    std::unique_ptr<VXPaintImage> m_spHighlightImage;
    CWString m_strStyle{kDivantaStyleItemsPerScreen};
    EStyle m_eStyle = EStyle::ItemsPerScreen;
    int m_nAlignment = 1;
    int m_nColumns = 1;
    int m_nRows = 12;
    int m_nSpacingX = 6;
    int m_nSpacingY = 6;
    bool m_bRedrawOnResize = true;
    bool m_bRelayoutOnActivate = false;
    bool m_bRelayoutOnSelect = false;
    bool m_bRedrawAllOnActivate = false;
    bool m_bDrawPartlyVisible = true;
    bool m_bComputeScrollRange = true;
    bool m_bShowScrollBar = false;
    double m_dOffset = 0.0;
    int m_nScrollMin = 0;
    int m_nScrollMax = 0;
    bool m_bHorizontal = false;
    CDivantaScrollMotion m_motion;
    CStopwatch m_frameTime;
    bool m_bBarDrag = false;
    double m_dFadeInMs = 175.0;
    double m_dFadeOutMs = 300.0;
    double m_dMoveMs = 500.0;
    CWString m_strMoveEffect{u"Rubber Band"};
    bool m_bCrossFade = false;
    bool m_bMoveFirst = false;
    CWString m_strItemEffectName;
    int m_nClipMode = 1;
    float m_fClipEdge = 0.02F;
    bool m_bClipGrow = true;
    CDXCore* m_pEngine = nullptr;
    CDXObjectRef m_scene;
    // The list's reference, given back by End.
    CDXEffectObject* m_pOwnEffect = nullptr;
    CStopwatch m_sceneTime;
    // The skin's highlight picture at the size last drawn.
    std::unique_ptr<VXPaintImage> m_spHighlightPicture;
    CDivantaScrollBar m_scrollBar;
    VXRect m_rcItems;
    VXRect m_rcHighlightFrom;
    VXRect m_rcHighlightTo;
    VXRect m_rcHighlight;
    CStopwatch m_highlightMove;
    std::unique_ptr<CDivantaListInterface> m_spInterface;
};
