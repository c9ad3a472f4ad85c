#pragma once
// CViewHeaderCollapseItem: the header's collapse arrow, the skin picture of "Frame" that
// "Tessark Item Name" names ("CollapseArrowsUp" or "CollapseArrowsDown"); a plain chevron in
// the "Text Color" where the skin has none.
// Thread: the UI thread.

#include "ui/framework/SkinItems.h"

class CVXSkinItem;

class CViewHeaderCollapseItem : public VXSkinItem {
public:
    static constexpr int c_nFallbackSize = 16;

    CViewHeaderCollapseItem();
    VXSize GetIdealSize() const;
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    int GetCursor(VXPoint) override { return kVXCursorHandId; }

private:
    const CVXSkinItem* Picture() const;
};
