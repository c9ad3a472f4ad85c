#pragma once
// VXContainerWnd: the base of kit windows that hold controls (dialogs, popups, panels). It
// keeps its children, windows and windowless items, in one ordered list and owns them: the
// items and the kit objects of child windows are deleted when removed or when its window
// goes away. It paints its items over its background, moves the focus between its tab stops
// with Tab and the arrow keys, keeps its children's values after its window is destroyed so
// a dialog's caller can read them, and holds the fonts of its headings.
// Thread: the UI thread.

#include <unordered_map>

#include "ui/framework/SkinWnd.h"

class VXSkinItem;

class VXContainerWnd : public VXSkinWnd {
public:
    static constexpr int c_nFirstChildId = 20000;

    VXContainerWnd();
    ~VXContainerWnd() override;

    const char* GetTypeName() const override { return "VXContainerWnd"; }
    bool PreTranslateMessage(MSG* pMsg) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // 1 when the item was in the list (and is deleted now), else 0.
    virtual int RemoveItemChild(VXSkinItem* pItem);
    virtual void PaintItems(VXDrawContext& dc, VXPoint ptCursor);

    // The container owns what the reference points to from now on (items, kit objects).
    void AddChild(const VXWndRef& ref);
    int FindChild(const VXWndRef& ref) const;
    int GetChildCount() const { return children.GetCount(); }
    VXSkinItem* GetChildItem(int nIndex) const;
    // The topmost visible item under the point; later entries lie on top.
    VXSkinItem* ItemAtPoint(VXPoint pt) const;
    int ResetItemRects();
    // A live kit child's value, else the one saved when the window was destroyed.
    CWString GetChildValueText(const VXWndRef& ref) const;
    int GetChildValueInt(const VXWndRef& ref) const;
    int SaveChildValues();
    // The next control id for a new child window.
    int TakeChildId() { return nextChildId++; }
    // Owned fonts of headings and heading labels, made from the window font on first use.
    HFONT GetHeadingFont();
    HFONT GetHeadingLabelFont();

    bool keyboardNavigation = false;

protected:
    void OnDestroy() override;

    VXWndRefArray children;
    int nextChildId = c_nFirstChildId;
    std::unordered_map<HWND, CWString> savedValues;
    CGdiObjectHolder headingFont;
    CGdiObjectHolder headingLabelFont;

private:
    static void DeleteOwned(const VXWndRef& ref);
    void DeleteChildren();
};

// The cursor in the window's client coordinates; (0, 0) without a handle.
VXPoint GetCursorClientPos(const VXBasicWnd* pWnd);
