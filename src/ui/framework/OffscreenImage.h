#pragma once
// COffscreenImage: the paint buffer of skinned windows (player bars, search boxes, tooltips
// and others): they paint into an image of their own size first and copy it to the screen in
// one step. It is a draw context (a 32-bit image with its own device context and a stack of
// saved drawing states) with the creation and copy operations those windows use.
// Thread: the UI thread.

#include "ui/framework/DrawContext.h"

class COffscreenImage : public VXDrawContext {
public:
    COffscreenImage() = default;
    COffscreenImage(const COffscreenImage&) = delete;
    COffscreenImage& operator=(const COffscreenImage&) = delete;

    bool CreateForRect(const VXRect& rc, bool bPushState = false)
    {
        return CreateForSize(rc.Width(), rc.Height(), bPushState);
    }
    // A blank (transparent) image of the size, reusing the image there is; with bPushState the
    // drawing state is saved first. False, and no image, when it cannot be made.
    bool CreateForSize(int nWidth, int nHeight, bool bPushState = false);
    void Release() { ReleaseImage(); }
    // The whole image into the destination rectangle; with bPopState the state saved last is
    // restored afterwards. Nothing without a destination or an image.
    void DrawTo(HDC hDestination, const VXRect& rcDestination, bool bPopState = false);
    bool PushState() { return SaveDC(); }
    bool PopState() { return RestoreDC(); }
};
