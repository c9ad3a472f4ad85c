#pragma once
// VXGroupBoxItem: the kit's group box, a windowless skin item in a container's child list
// that paints a frame of "Groupbox" skin pieces with its caption (the property "Text").
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/SkinItem.h"

class VXGroupBoxItem : public VXSkinItem {
public:
    // The empty rectangle and the caption as "Text".
    explicit VXGroupBoxItem(const CWString& strCaption);

    // The borders, then the caption on its caption area. Nothing without a skinning engine.
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
};
