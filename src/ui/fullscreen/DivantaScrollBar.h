#pragma once
// CDivantaScrollBar: the vertical bar at a full-screen list's right edge: an up arrow at the
// top, a down arrow at the bottom and a handle on the track between them, 8 pixels from each
// arrow, a tenth of the track high, placed by the list's scroll fraction. A click or drag on
// the track scrolls to the fraction at the pointer, a click on an arrow steps a page.
//
// Each part shows the skin's "Scroll" picture ("Handle", "Up", "Down") over its whole rectangle
// at its opacity; a skin without one gets a plain shape in the list's text colour there.
// Thread: the UI thread.

#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

class CDivantaTheme;

enum EDivantaScrollPart {
    eDivantaScrollHandle = 0,
    eDivantaScrollUp = 1,
    eDivantaScrollDown = 2,
    eDivantaScrollTrack = 3,
};

// One part of the bar, the handle or an arrow, and where it lies in window pixels.
class CDivantaScrollBarPart {
public:
    explicit CDivantaScrollBarPart(int nPart) : m_nPart(nPart) {}

    int GetPart() const { return m_nPart; }
    const VXRect& GetRect() const { return m_rect; }
    void SetRect(const VXRect& rc) { m_rect = rc; }
    // The part at the opacity (0 to 1): the theme's skin picture for it, else a plain shape in
    // the colour; nothing when it is empty or unseen.
    void Draw(HDC hdc, CDivantaTheme* pTheme, COLORREF crColor, double fOpacity) const;

private:
    int m_nPart;
    VXRect m_rect;
};

class CDivantaScrollBar {
public:
    // The bar's width: 2 % of the client width at the interface's size, rounded.
    static int GetThickness(int nClientWidth, double fSize);

    // Lays the parts out in the area for the scroll fraction (0 at the start, 1 at the end).
    void Place(const VXRect& rcArea, int nThickness, double fFraction);
    const VXRect& GetArea() const { return m_rcArea; }
    const VXRect& GetPart(int nPart) const;
    // The part under the point: an arrow, the handle, the track; -1 outside the bar.
    int HitTest(POINT pt) const;
    // The fraction a click or drag at y stands for, 0 at the up arrow's bottom, 1 at the down
    // arrow's top.
    double FractionAt(int y) const;
    // The opacity of a part: none when the list cannot step either way, 0.2 for an arrow
    // that cannot step, else 1.
    static double GetOpacity(int nPart, bool bCanStepUp, bool bCanStepDown);

    void Draw(HDC hdc, CDivantaTheme* pTheme, COLORREF crColor, bool bCanStepUp, bool bCanStepDown) const;

private:
    VXRect m_rcArea;
    CDivantaScrollBarPart m_aParts[3] = {CDivantaScrollBarPart(eDivantaScrollHandle),
                                         CDivantaScrollBarPart(eDivantaScrollUp),
                                         CDivantaScrollBarPart(eDivantaScrollDown)};
};
