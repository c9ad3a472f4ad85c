/*
 * Gives a window a cleared buffer image to paint into and stretches the whole image onto the
 * destination, optionally saving and restoring the drawing state around the painting.
 */
#include "ui/framework/OffscreenImage.h"

#include "platform/gdi/Bitmap.h"

bool COffscreenImage::CreateForSize(int nWidth, int nHeight, bool bPushState)
{
    if (!Prepare(nWidth, nHeight))
        return false;
    // A reused image still holds the pixels painted last.
    GetImage()->Clear();
    if (bPushState)
        PushState();
    return true;
}

void COffscreenImage::DrawTo(HDC hDestination, const VXRect& rcDestination, bool bPopState)
{
    const VXPaintImage* pImage = GetImage();
    if (!hDestination || !pImage || !pImage->GetDC())
        return;
    StretchBlt(hDestination, rcDestination.left, rcDestination.top, rcDestination.Width(), rcDestination.Height(),
               pImage->GetDC(), 0, 0, pImage->GetWidth(), pImage->GetHeight(), SRCCOPY);
    if (bPopState)
        PopState();
}
