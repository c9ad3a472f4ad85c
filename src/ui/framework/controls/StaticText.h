#pragma once
// VXStatic ("Vantrel Static Class"): the kit's label, a skinned window that draws its text in
// the product's label colours, optionally inside a sunken frame or followed by a separator
// line to the right edge.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/SkinWnd.h"

class VXStatic : public VXSkinWnd, public IVXStaticMeasure {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Static Class";

    VXStatic();
    // Deletes the font when it owns it.
    ~VXStatic() override;

    const char* GetTypeName() const override { return "VXStatic"; }
    // Sets the text, then repaints with the background.
    bool SetWindowText(const CWString& strText) override;
    HFONT GetFont() const override { return font; }
    // The font is the caller's from now on.
    void SetFont(HFONT hFont, bool bRedraw) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    // At the empty rectangle (the container's layout places it): text, id and default font.
    virtual bool Create(const VXWndRef& refParent, const CWString& strText, int nId);

    bool UsesExtraFormat() const override { return extraFormat; }
    bool IsSunken() const override { return sunken; }
    // Takes ownership of a font made for this label.
    void SetOwnedFont(HFONT hFont);

    HFONT font = nullptr;
    bool fontOwned = false;
    bool centreH = false;
    bool centreV = true;
    // Adds the format bit 0x100 (one line) to the drawing.
    bool extraFormat = false;
    bool sunken = false;
    bool separatorLine = false;
    // The bounds of the text as last drawn.
    VXRect textRect;

protected:
    LRESULT OnGetFont() override { return reinterpret_cast<LRESULT>(font); }
    // The label's painting in a given font.
    bool PaintLabel(VXDrawContext& dc, const VXRect& rcClient, HFONT hFont);
    void ReleaseFont();
};
