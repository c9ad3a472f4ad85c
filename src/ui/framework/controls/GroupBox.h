#pragma once
// VXGroupBoxItem: the kit's group box, a windowless skin item in a container's child list
// that paints a frame of "Groupbox" skin pieces with its caption (the property "Text").
// IVXViewSkinNames: how a list view tells its header code which skin names to use.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/com/Bstr.h"
#include "ui/framework/SkinItem.h"

class VXGroupBoxItem : public VXSkinItem {
public:
    // The empty rectangle and the caption as "Text".
    explicit VXGroupBoxItem(const CWString& strCaption);

    // The borders, then the caption on its caption area. Nothing without a skinning engine.
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
};

class IVXViewSkinNames {
public:
    virtual ~IVXViewSkinNames() = default;
    // Stores -1 and 1; returns 1.
    virtual int GetSkinParameters(int* pnFirst, int* pnSecond);
    // New strings that the caller frees: "List" and "HeaderBar".
    [[nodiscard]] virtual BSTR GetSkinWindowName();
    [[nodiscard]] virtual BSTR GetHeaderItemName();
};
