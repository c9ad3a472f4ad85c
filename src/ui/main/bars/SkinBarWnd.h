#pragma once
// CSkinBarWnd: the base of the main window's horizontal bars (top bar, status bar, player
// bars) and the plain skin-painted strips of the main UI helper. A bar is an item host that
// paints itself from one skin item (skin window name :: skin item name, set by the owner
// before the bar is first sized or painted), hosts windowless skin items, and lends its empty
// areas to the skinned main frame: a press, drag or double click where no visible item lies
// moves, resizes, maximises and restores the frame as the frame's own borders and caption do.
// Derived bars override the layout, painting, ideal size and mouse handlers and call these
// versions first for the mouse. Each bar carries a drop-target host, Move and Copy by default
// (the player bars swap in the media host); it stays disabled until the bar or its owner
// enables it, and lets the window go when the window goes.
//
// Rulings:
// - Without its skin item the bar paints the kit's background, so it stays readable.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "ui/framework/ItemHostWnd.h"
#include "ui/main/drop/DropTargetHost.h"

class CSkinBarWnd : public VXItemHostWnd {
public:
    CSkinBarWnd() = default;
    ~CSkinBarWnd() override = default;

    const char* GetTypeName() const override { return "CSkinBarWnd"; }
    // The skin item's size; (-1, -1) (no preference) without the item.
    VXSize GetIdealSize() override;
    // The skin item over the rectangle, then the items. True.
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    void SetSkinNames(const CWString& strWindow, const CWString& strItem)
    {
        skinWindowName = strWindow;
        skinItemName = strItem;
    }
    // The visible item under the point (client coordinates), last added first; null when the
    // point lies on an empty area.
    VXSkinItem* VisibleItemAt(VXPoint pt) const { return ItemAtPoint(pt); }
    CDropTargetHost& GetDropHost() { return *m_spDropHost; }

    CWString skinWindowName;
    CWString skinItemName;
    // Set: mouse actions on empty areas go to the main frame.
    bool frameDrag = true;

protected:
    // The bar's client rectangle placed so that the screen rectangle's top left corner lands at
    // (0, 0): what a child drawing the bar's background under itself paints.
    VXRect GetClientRectFrom(const VXRect& rcScreen) const;
    // Replaces the host; only before dropping is enabled.
    void SetDropHost(std::unique_ptr<CDropTargetHost> spHost) { m_spDropHost = std::move(spHost); }
    void OnDestroy() override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnLButtonDblClk(VXPoint pt) override;
    void OnMouseMove(VXPoint pt) override;

private:
    // Whether an action at the point goes to the frame.
    bool ForwardsToFrame(VXPoint pt) const;

    std::unique_ptr<CDropTargetHost> m_spDropHost = std::make_unique<CDropTargetHost>();
};
