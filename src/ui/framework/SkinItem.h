#pragma once
// VXSkinItem: a windowless skin item, a drawn element inside a container window with a
// rectangle and named properties ("Visible", "Enabled", "Tooltip", ...). The container that
// holds an item owns it; references (VXWndRef) only point at it. Drawing, cursors and events
// belong to the item classes that derive from it.
// Thread: the UI thread.

#include "core/PropertyObject.h"
#include "ui/framework/Geometry.h"

class VXDrawContext;

class VXSkinItem : public CPropertyObject {
public:
    VXSkinItem() = default;

    const VXRect& GetRect() const { return m_rect; }
    virtual void SetRect(const VXRect& rc) { m_rect = rc; }
    // A negative width or height keeps the current one.
    void MoveTo(int x, int y, int nWidth, int nHeight);
    // Left and top inclusive; with bCheckVisible, "Visible" (default 1) must be non-zero.
    virtual bool HitTest(const VXPoint& pt, bool bCheckVisible) const;
    // The item's ideal size; the base answers its rectangle's size.
    virtual VXSize GetSize() { return VXSize(m_rect.Width(), m_rect.Height()); }
    // Lets the item place itself inside an area; the base stays where it is.
    virtual void Layout(const VXRect& /*rcArea*/) {}
    // Draws the item into the target; the base draws nothing.
    virtual void Paint(VXDrawContext& /*dc*/, VXPoint /*ptCursor*/, int /*nFlags*/) {}
    // A system cursor id for the point; 0: none.
    virtual int GetCursor(VXPoint /*pt*/) { return 0; }
    virtual void NotifyAtPoint(VXPoint /*pt*/) {}
    // The width of the item's text in its font; 0 for an item without text.
    virtual int MeasureTextWidth() { return 0; }
    // An event of the host window (codes of VXItemHostWnd).
    virtual int OnEvent(int /*nCode*/, int /*nFirst*/, int /*nSecond*/) { return 0; }

private:
    VXRect m_rect;
};
