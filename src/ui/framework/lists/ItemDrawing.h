#pragma once
// The standard item's parts and drawing: the item cut into expand button, check box, image
// and text, the selection look, the text colour and the top-level font, as every kit list
// draws an item that has no drawing of its own. Also the two root-item styles of the
// navigation tree and the heading rows of grouped lists.
// Thread: the UI thread; the drawing also on the list's paint workers.

#include "ui/framework/lists/ListWnd.h"
#include "ui/framework/SkinDrawing.h"

// The parts of an item in client coordinates.
struct VXItemParts {
    VXRect item;
    VXRect row;
    VXRect content;
    VXRect button;
    VXRect check;
    VXRect image;
    VXRect text;
};

// 0 for an item that has no rectangle.
int GetItemParts(VXListWnd& list, VXViewItem* pItem, VXItemParts& parts);
COLORREF GetItemTextColour(VXListWnd& list, const VXViewItem* pItem, bool bHighlighted, bool bHot);
void DrawItemSelection(VXListWnd& list, HDC hDC, const VXViewItem* pItem, bool bHighlighted, const VXRect& rcRow,
                       bool bHot);
// A one-pixel frame inside the rectangle (FillSolidRect, SkinDrawing.h, fills).
void FrameSolidRect(HDC hDC, const VXRect& rc, COLORREF cr);
// The kit list's check box: a frame in crText, a filled centre when checked (state 1), a grey
// one when partly checked (2), on crBack.
void DrawListCheckBox(HDC hDC, int nState, int x, int y, int nSize, COLORREF crText, COLORREF crBack);
// value x factor, halves away from zero.
int ScaleRound(int nValue, double dFactor);
// (a -> b) by n/128 per channel.
COLORREF BlendColour(COLORREF crFrom, COLORREF crTo, int nNumerator);

// The navigation tree's top-level styles.
class VXRootStyleItem : public VXTreeItem {
public:
    using VXTreeItem::VXTreeItem;
    int GetHeight() const override;
    int GetImageGap() const override;
};

// A heading over a group of rows: a taller row and a gap after its rows. The list draws it in
// its top-level font, so a list of such headings makes that font the heading's.
class VXHeadingItem : public VXTreeItem {
public:
    using VXTreeItem::VXTreeItem;
    int GetHeight() const override;
    int GetSpaceAfterChildren() const override { return 4; }
};

class VXTileStyleItem : public VXTreeItem {
public:
    using VXTreeItem::VXTreeItem;
    int IsTile() const override { return 1; }
    int GetHeight() const override;
    int GetImageGap() const override { return 4; }
};
