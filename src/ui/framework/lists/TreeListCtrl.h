#pragma once
// VXTreeListCtrl: the last list level before the column header. It carries the lasso and
// the drag start (VXItemViewLasso) and answers the shell's drag-image request with a picture
// of the dragged items. Every tree-shaped or multi-column kit list derives from it.
//
// Rulings:
// - The drag picture is rendered offscreen from the list's own painting, not read back from
//   the screen, so covered parts of the list still show.
// Thread: the UI thread.

#include "ui/framework/ItemViewLasso.h"
#include "ui/framework/lists/EditableListCtrl.h"

// The shell's drag-image record: the picture's size, the cursor's place in it, the bitmap
// (owned by the receiver) and the colour that stands for transparent.
struct VXDragImageInfo {
    SIZE sizeDragImage{};
    POINT ptOffset{};
    HBITMAP hbmpDragImage = nullptr;
    COLORREF crColorKey = 0;
};

inline constexpr COLORREF kVXDragImageKey = RGB(255, 0, 255);

class VXTreeListCtrl : public VXEditableListCtrl, public VXItemViewLasso {
public:
    VXTreeListCtrl();
    ~VXTreeListCtrl() override;
    const char* GetTypeName() const override { return "VXTreeListCtrl"; }

    int ReservedHook() override { return IsLassoActive() ? 1 : 0; }
    int DrawOverlay(HDC hDC, const VXRect& rcItems, const VXRect& rcPaint) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    // Fills the record with a picture of the dragged items; false when there is none.
    bool GetDragImage(VXDragImageInfo& info);
    static UINT GetDragImageMessage();

protected:
    void OnTimer(UINT_PTR nId) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;

private:
    void RecordLassoPress(VXPoint pt);
    POINT m_ptDragStart{};
};
