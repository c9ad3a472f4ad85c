#pragma once
// The picture that invites drops on a start page ("image:DropHere" from the data files),
// drawn scaled into its rectangle; without that picture a framed "Drop files here".
// Thread: the UI thread.

#include <memory>

#include "system/modules/IToolsImage.h"
#include "ui/framework/DrawContext.h"

class CDropPicture {
public:
    // Loads the picture on the first paint.
    void Paint(VXDrawContext& dc, const VXRect& rc, COLORREF crText);

private:
    bool m_bLoaded = false;
    std::unique_ptr<CVXImage> m_spImage;
};
