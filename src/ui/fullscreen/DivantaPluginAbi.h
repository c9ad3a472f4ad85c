#pragma once
// The binary interface of full-screen (Divanta) plug-ins: a shared library registered in the
// plug-in category "Divanta" with its "Path", built against this header and the COM types of
// platform/com only, so it needs no symbol of the program.
//
// Exports (C linkage):
//   IDivantaPlugin* GetDivantaPlugin(int nIndex, void* pTheme);
//     The plug-in objects of the library for 0, 1, 2 ... and null after the last; pTheme is
//     the interface's host object (an IDivantaTheme), passed through as the plug-ins' context.
//   void HalvoraDivantaAttach(const SDivantaPluginHost* pHost);   (optional) called once after
//     the library is loaded: the one allocator of the texts a plug-in hands back.
//
// Objects: the table's order is binding. g++ gives a virtual destructor two slots, so the
// first slot, where the table has the deleting destructor, is an explicit Destroy(flags): with
// bit 0 set the object deletes itself. Texts a plug-in returns are BSTRs made with the host's
// AllocString; the program frees them, and the plug-in frees the host's with FreeString.
// Addresses written as text are hexadecimal ("%p", 64-bit). Images (VXPaintImage) and screens
// are the program's own, handed through as they were handed out. Action parameters are numbers
// (a point: y in the high word, x in the low).

#include <atomic>
#include <cstdint>

#include "platform/com/ComTypes.h"

typedef OLECHAR* BSTR;

inline constexpr int kDivantaPluginType = 26;
inline constexpr char kGetDivantaPluginExport[] = "GetDivantaPlugin";
inline constexpr char kDivantaAttachExport[] = "HalvoraDivantaAttach";

class IDivantaPlugin {
public:
    virtual void Destroy(int nFlags) = 0;
    virtual int GetType() = 0;
    virtual int Reserved() = 0;
    // A BSTR from the host's allocator, or null.
    virtual BSTR GetProperty(const char16_t* pszName, const char16_t* pszArgument) = 0;
    // 0 when the command was not handled.
    virtual int DoCommand(const char16_t* pszCommand, const char16_t* pszArgument) = 0;

protected:
    ~IDivantaPlugin() = default;
};

// What a plug-in fills its buttons through: it gets the address as "%p" text with the request
// "Button Configuration" and calls it during that request only.
class IDivantaButtonSink {
public:
    virtual int ClearButtons() = 0;
    virtual int AddDefaultButtons() = 0;
    virtual int Reserved() = 0;
    virtual int AddButton(const char16_t* pszName, const char16_t* pszValue, int bSelect) = 0;

protected:
    ~IDivantaButtonSink() = default;
};

class VXPaintImage;
class IDivantaEffect;

// What fills an effect object's picture on its threaded update, until pStop is set.
class IDivantaEffectSource {
public:
    virtual int DrawEffect(IDivantaEffect* pEffect, int nParam, const std::atomic<BOOL>* pStop) = 0;

protected:
    ~IDivantaEffectSource() = default;
};

// A picture object of the interface's 3D scene (the theme's CreateObject). Its creator gives it
// back with End; the scene lets it go once its exit has played.
class IDivantaEffect {
public:
    // 0 without change while ending; the picture gone for no image.
    virtual int SetImage(const VXPaintImage* pImage) = 0;
    virtual int SetVideo(const char16_t* pszFile) = 0;
    virtual int SetDrawSource(IDivantaEffectSource* pSource, int nParam) = 0;
    virtual int StopDrawSource() = 0;
    // "Explode", "Shrink", "Zoom In", "Fade In", "Fade Out", "Pulse", "Stop Pulse",
    // "Rubber Band", "Move"; another name places the object at once.
    virtual int Animate(int nLeft, int nTop, int nRight, int nBottom, const char16_t* pszEffect, float fMs) = 0;
    // "Explode", "Shrink", "Fade Out", "Wait"; 0 when already ending.
    virtual int End(const char16_t* pszEffect, float fMs) = 0;
    virtual int SetKeepAspect(int bKeep) = 0;
    virtual int SetAlpha(float fAlpha) = 0;

protected:
    ~IDivantaEffect() = default;
};

// One item of an on-screen list; kinds: 0 never drawn, 1 and 2 drawn into the effect object, 3
// and 4 into the image (1 and 3 on request, 2 and 4 at once).
class IDivantaScreenItem {
public:
    virtual void Destroy(int nFlags) = 0;
    virtual void SetIndex(int nIndex) = 0;
    virtual int GetIndex() = 0;
    virtual void Update(int bVisible, int bDirty) = 0;
    virtual int GetKind() = 0;
    virtual int Draw(int nWidth, int nHeight, IDivantaEffect* pEffect, VXPaintImage* pImage) = 0;
    virtual void SetRect(int nLeft, int nTop, int nRight, int nBottom) = 0;
    // (-1, -1): the view's width and height ("Flexible Height List").
    virtual SIZE GetSize(RECT rcView) = 0;
    // In interface coordinates ("Freeform").
    virtual RECT GetRect() = 0;
    virtual int MatchesPrefix(const char16_t* pszText, int nLength) = 0;
    // A BSTR from the host's allocator, or null.
    virtual BSTR GetText() = 0;
    // 0: the list destroys the item (Destroy(1)); non-zero: it disposed of itself.
    virtual int Release() = 0;

protected:
    ~IDivantaScreenItem() = default;
};

class IDivantaObjectList;

// The owner's ear on a list.
class IDivantaObjectListSink {
public:
    // First refusal of every action; non-zero: handled.
    virtual int OnCommand(IDivantaObjectList* pList, int nAction, int nParam) = 0;
    virtual void OnSelectionChanging(IDivantaObjectList* pList, int nOld, int nNew) = 0;
    virtual void OnSelectionChanged(IDivantaObjectList* pList, int nOld, int nNew) = 0;
    virtual void OnActiveChanged(IDivantaObjectList* pList, int bActive) = 0;
    virtual void OnLayout(IDivantaObjectList* pList) = 0;

protected:
    ~IDivantaObjectListSink() = default;
};

// An on-screen list of the interface (the theme's CreateList); its creator ends it with Close.
class IDivantaObjectList {
public:
    virtual int Close() = 0;
    // The list's screen, for the theme's ActivateScreen.
    virtual void* GetScreen() = 0;
    virtual int ApplyPreset(const char16_t* pszName) = 0;
    virtual IDivantaObjectListSink* GetSink() = 0;
    virtual void SetSink(IDivantaObjectListSink* pSink) = 0;
    // The list owns the item from here on.
    virtual int AddItem(IDivantaScreenItem* pItem) = 0;
    virtual int RemoveItem(int nIndex) = 0;
    // "Explode Selection", "Shrink All", "Fade All", or null.
    virtual int RemoveAll(const char16_t* pszTransition) = 0;
    virtual int GetCount() = 0;
    // The item a plug-in added; null for the program's own and out of range.
    virtual IDivantaScreenItem* GetItem(int nIndex) = 0;
    virtual int FindItem(IDivantaScreenItem* pItem) = 0;
    virtual RECT GetItemRect(int nIndex) = 0;
    virtual RECT GetItemsBounds() = 0;
    virtual IDivantaEffect* GetItemEffect(int nIndex) = 0;
    virtual int IsItemVisible(int nIndex, int bPartial) = 0;
    virtual int GetFirstVisible() = 0;
    virtual int GetLastVisible() = 0;
    virtual int HitTest(int x, int y, int bWithin, int bNearest) = 0;
    virtual int GetSelection() = 0;
    virtual IDivantaScreenItem* GetSelectedItem() = 0;
    virtual int IsSelected(int nIndex, int bRequireActive) = 0;
    virtual int SetSelection(int nIndex, int bScroll) = 0;
    virtual void SetEdgeBehaviour(int bWrapHorizontally, int bWrapVertically, int bLeaveLeft, int bLeaveRight) = 0;
    virtual int GetHoverSelects() = 0;
    virtual void SetHoverBehaviour(int bSelects, int bActivates) = 0;
    virtual void SetClickSelectsFirst(int bFirst) = 0;
    // A copy of the image is drawn under the selected item; null: no highlight.
    virtual void SetHighlightImage(const VXPaintImage* pImage) = 0;
    virtual void UseSkinHighlight() = 0;
    virtual void ActivateSelectionAfter(float fMs) = 0;
    virtual int Reserved() = 0;
    virtual int ScrollTo(int nIndex, int bForce) = 0;
    // "selection offset" as counted tokens, a BSTR the caller frees.
    virtual BSTR GetStateText() = 0;
    virtual void SetStateText(const char16_t* pszText) = 0;
    // Null: the list's own rectangle.
    virtual int Layout(const RECT* pRect) = 0;
    virtual void SetStyle(const char16_t* pszName) = 0;
    virtual void SetItemsPerScreen(int nRows, int nColumns) = 0;
    virtual void SetSpacing(int nHorizontal, int nVertical) = 0;
    virtual void SetAlignment(int nAlignment) = 0;
    virtual int GetColumnsExtent(int nCount, int nColumns, int nWidth) = 0;
    virtual int GetRowsExtent(int nItemHeight, int nCount, int nHeight) = 0;
    virtual void SetRedrawOnResize(int bRedraw) = 0;
    virtual void SetRelayoutOnActivate(int bRelayout) = 0;
    virtual void SetRelayoutOnSelect(int bRelayout) = 0;
    virtual void SetRedrawAllOnActivate(int bRedraw) = 0;
    virtual void SetDrawPartlyVisible(int bDraw) = 0;
    virtual void SetComputeScrollRange(int bCompute) = 0;
    virtual void SetShowScrollBar(int bShow) = 0;
    virtual int ScrollBy(float fPages) = 0;
    virtual int SetHorizontal(int bHorizontal) = 0;
    virtual IDivantaEffect* GetEffectObject() = 0;
    // "Flip In", "Flip Out".
    virtual int PlayTransition(const char16_t* pszName) = 0;
    virtual int SetClipWindow(int nMode, float fEdge, int bGrow) = 0;
    virtual int HandleAction(int nAction, int nParam) = 0;
    virtual void MarkItemDirty(int nIndex) = 0;
    virtual void MarkAllDirty() = 0;
    virtual int Activate() = 0;
    // Negative times and a null name keep what was set.
    virtual void SetAnimationTimes(float fFadeIn, float fFadeOut, float fMove, const char16_t* pszMoveEffect) = 0;
    virtual void SetItemEffectName(const char16_t* pszName) = 0;
    virtual void SetCrossFade(int bCrossFade, int bMoveFirst) = 0;

protected:
    ~IDivantaObjectList() = default;
};

// The host object of the interface, in its fixed order.
class IDivantaTheme {
public:
    virtual void* GetAutomationDispatch() = 0;
    virtual int AddScreen(void* pScreen) = 0;
    virtual int RemoveScreen(void* pScreen) = 0;
    virtual int ActivateScreen(void* pScreen) = 0;
    virtual int ShowMainScreen() = 0;
    virtual void* CreateImage() = 0;
    // A child of the parent, or of the 3D engine's root for null; null when it cannot be made.
    virtual IDivantaEffect* CreateObject(const char16_t* pszName, IDivantaEffect* pParent) = 0;
    virtual IDivantaObjectList* CreateList(IDivantaEffect* pParent) = 0;
    virtual int Reserved() = 0;
    virtual int DrawItem(const char16_t* pszName, VXPaintImage* pTarget, RECT rc) = 0;
    virtual void ShowText(const char16_t* pszText, uint32_t nColor, float fTimeMs, int bInsertAtFront, int bTurnIn,
                          int bLeft) = 0;
    virtual uint32_t GetColor(const char16_t* pszName) = 0;
    virtual int GetSize(const char16_t* pszName) = 0;
    virtual HFONT GetFont(const char16_t* pszName) = 0;
    virtual RECT GetLayoutRect(const char16_t* pszName) = 0;
    virtual IDivantaTheme* Destroy(int nFlags) = 0;

protected:
    ~IDivantaTheme() = default;
};

extern "C" {
struct SDivantaPluginHost {
    // sizeof(SDivantaPluginHost) as the program knows it; a plug-in reads no field beyond.
    uint32_t cbSize;
    BSTR (*AllocString)(const char16_t* psz);
    void (*FreeString)(BSTR bstr);
};

typedef IDivantaPlugin* (*PFN_GetDivantaPlugin)(int nIndex, void* pTheme);
typedef void (*PFN_HalvoraDivantaAttach)(const SDivantaPluginHost* pHost);
}
