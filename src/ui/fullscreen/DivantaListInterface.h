/*
 * Joins a plug-in and a screen object list through two adapters, one for each direction of call.
 * CDivantaListInterface refers to the list and, while a sink is set, owns the adapter through
 * which the list's events reach that sink. CDivantaPluginScreenItem sits in the list as a screen
 * object and asks the plug-in's object for its size, rectangle, text and drawing. AddItem ties the
 * two together by wrapping the plug-in's object and handing the wrapper to the list.
 */
#pragma once
// A screen object list as plug-ins reach it. CDivantaListInterface: the list's operations in
// the binary interface's order and forms (RECT, texts, BSTRs); the address the theme's
// CreateList hands out. CDivantaPluginScreenItem: a plug-in's item in the list, its operations
// passed on to the plug-in's object. CDivantaPluginListSink: a plug-in's sink hearing the list.
//
// Ruling: the interface is a part of the list rather than one of its bases, since its binary
// forms share names with the list's own operations.
// Thread: the UI thread.

#include <memory>

#include "ui/fullscreen/DivantaPluginAbi.h"
#include "ui/fullscreen/DivantaScreenObject.h"

class CDivantaScreenObjectList;

class CDivantaListInterface final : public IDivantaObjectList {
public:
    // Only the reference is stored, so the list may still be under construction when it makes this
    // part of itself.
    explicit CDivantaListInterface(CDivantaScreenObjectList& list) : m_list(list) {}
    ~CDivantaListInterface();
    // Not copied, since the sink adapter holds the address of the interface that made it.
    CDivantaListInterface(const CDivantaListInterface&) = delete;
    CDivantaListInterface& operator=(const CDivantaListInterface&) = delete;

    CDivantaScreenObjectList& GetList() const { return m_list; }

    // The virtual slots follow the declarations in IDivantaObjectList, so the order of the
    // overrides below carries no meaning. A signature can change only together with the base, and
    // that changes the binary form plug-ins are built against.
    int Close() override;
    void* GetScreen() override;
    int ApplyPreset(const char16_t* pszName) override;
    IDivantaObjectListSink* GetSink() override;
    void SetSink(IDivantaObjectListSink* pSink) override;
    int AddItem(IDivantaScreenItem* pItem) override;
    int RemoveItem(int nIndex) override;
    int RemoveAll(const char16_t* pszTransition) override;
    int GetCount() override;
    IDivantaScreenItem* GetItem(int nIndex) override;
    int FindItem(IDivantaScreenItem* pItem) override;
    RECT GetItemRect(int nIndex) override;
    RECT GetItemsBounds() override;
    IDivantaEffect* GetItemEffect(int nIndex) override;
    int IsItemVisible(int nIndex, int bPartial) override;
    int GetFirstVisible() override;
    int GetLastVisible() override;
    int HitTest(int x, int y, int bWithin, int bNearest) override;
    int GetSelection() override;
    IDivantaScreenItem* GetSelectedItem() override;
    int IsSelected(int nIndex, int bRequireActive) override;
    int SetSelection(int nIndex, int bScroll) override;
    void SetEdgeBehaviour(int bWrapHorizontally, int bWrapVertically, int bLeaveLeft, int bLeaveRight) override;
    int GetHoverSelects() override;
    void SetHoverBehaviour(int bSelects, int bActivates) override;
    void SetClickSelectsFirst(int bFirst) override;
    void SetHighlightImage(const VXPaintImage* pImage) override;
    void UseSkinHighlight() override;
    void ActivateSelectionAfter(float fMs) override;
    // Answers 0 without asking the list.
    int Reserved() override { return 0; }
    int ScrollTo(int nIndex, int bForce) override;
    BSTR GetStateText() override;
    void SetStateText(const char16_t* pszText) override;
    int Layout(const RECT* pRect) override;
    void SetStyle(const char16_t* pszName) override;
    void SetItemsPerScreen(int nRows, int nColumns) override;
    void SetSpacing(int nHorizontal, int nVertical) override;
    void SetAlignment(int nAlignment) override;
    int GetColumnsExtent(int nCount, int nColumns, int nWidth) override;
    int GetRowsExtent(int nItemHeight, int nCount, int nHeight) override;
    void SetRedrawOnResize(int bRedraw) override;
    void SetRelayoutOnActivate(int bRelayout) override;
    void SetRelayoutOnSelect(int bRelayout) override;
    void SetRedrawAllOnActivate(int bRedraw) override;
    void SetDrawPartlyVisible(int bDraw) override;
    void SetComputeScrollRange(int bCompute) override;
    void SetShowScrollBar(int bShow) override;
    int ScrollBy(float fPages) override;
    int SetHorizontal(int bHorizontal) override;
    IDivantaEffect* GetEffectObject() override;
    int PlayTransition(const char16_t* pszName) override;
    int SetClipWindow(int nMode, float fEdge, int bGrow) override;
    int HandleAction(int nAction, int nParam) override;
    void MarkItemDirty(int nIndex) override;
    void MarkAllDirty() override;
    int Activate() override;
    void SetAnimationTimes(float fFadeIn, float fFadeOut, float fMove, const char16_t* pszMoveEffect) override;
    void SetItemEffectName(const char16_t* pszName) override;
    void SetCrossFade(int bCrossFade, int bMoveFirst) override;

private:
    CDivantaScreenObjectList& m_list;
    // The plug-in's sink as it was given, kept for GetSink; not owned, and null exactly when
    // m_spSink is.
    IDivantaObjectListSink* m_pSink = nullptr;
    // What the list hears for the plug-in's sink.
    std::unique_ptr<IDivantaListSink> m_spSink;
};

// Holds one reference to the plug-in's object, taken over at construction without adding to the
// count and released in the destructor. The object must not be null, since no method tests it;
// AddItem sees to that.
class CDivantaPluginScreenItem final : public CDivantaScreenObject {
public:
    CDivantaPluginScreenItem(CDivantaScreenObjectList& list, IDivantaScreenItem* pItem) : m_list(list), m_pItem(pItem)
    {
    }
    ~CDivantaPluginScreenItem() override;

    IDivantaScreenItem* GetPluginItem() const { return m_pItem; }

    void SetIndex(int nIndex) override;
    void Update(bool bVisible, bool bDirty) override { m_pItem->Update(bVisible ? 1 : 0, bDirty ? 1 : 0); }
    int GetKind() const override { return m_pItem->GetKind(); }
    int Draw(int nWidth, int nHeight, VXPaintImage* pImage) override;
    void SetRect(const VXRect& rc) override { m_pItem->SetRect(rc.left, rc.top, rc.right, rc.bottom); }
    SIZE GetSize(const VXRect& rcView) override { return m_pItem->GetSize(rcView.ToRECT()); }
    // The rectangle lives in the plug-in's object and not in the wrapper, so what SetRect passed
    // on comes back here only if the object kept it.
    VXRect GetRect() const override { return VXRect(m_pItem->GetRect()); }
    int MatchesPrefix(const CWString& strText, int nLength) const override;
    CWString GetText() const override;

private:
    // Draw needs the list to find the effect at this item's index.
    CDivantaScreenObjectList& m_list;
    IDivantaScreenItem* const m_pItem;
};
