#pragma once
// What the start pages share (the burner's, the device's and the converter's): the picture
// that invites drops ("image:DropHere" from the data files, drawn scaled into its rectangle;
// without that picture a framed "Drop files here") and the layout around it.
// Thread: the UI thread.

#include <memory>

#include "system/modules/IToolsImage.h"
#include "ui/framework/DrawContext.h"

// The places of a start page for an area of the width and height:
// the button column (60 % of the width) and the drop picture at its right; without queued
// files the column is empty and the picture fills the page.
// The block of the button, the links and the status line: their heights and this.
inline constexpr int kStartPageBlockExtra = 62;

struct SStartPageLayout {
    VXRect rcButton;
    VXRect rcDetails;
    VXRect rcOptions;
    VXRect rcStatus;
    VXRect rcDrop;
};
SStartPageLayout LayoutStartPage(int nWidth, int nHeight, int nStatusHeight, int nDetailsHeight, bool bHasFiles);

class CDropPicture {
public:
    // Loads the picture on the first paint.
    void Paint(VXDrawContext& dc, const VXRect& rc, COLORREF crText);

private:
    bool m_bLoaded = false;
    std::unique_ptr<CVXImage> m_spImage;
};
