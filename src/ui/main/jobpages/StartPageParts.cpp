/*
 * Works out where the parts of a start page go and paints the picture that invites drops.
 * LayoutStartPage is pure arithmetic: it turns an area, two text heights and the presence of files
 * into five rectangles and keeps no state. CDropPicture loads its image once, scales a copy on
 * each paint and falls back to a frame with text when loading or scaling fails.
 */
#include "ui/main/jobpages/StartPageParts.h"

#include <vector>

#include "platform/gdi/Bitmap.h"
#include "system/folders/Folders.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/jobpages/ProgressPage.h"

SStartPageLayout LayoutStartPage(int nWidth, int nHeight, int nStatusHeight, int nDetailsHeight, bool bHasFiles)
{
    SStartPageLayout layout;
    // Centres the block vertically: a height of 300 with text heights of 20 and 20 gives (300 - 40
    // - 62) / 2 = 99.
    const int y0 = (nHeight - nDetailsHeight - nStatusHeight - kStartPageBlockExtra) / 2;
    int x = nWidth * 60 / 100;
    int c = x - kJobPageMargin;
    // A column width of zero gives the button and both links rectangles whose left equals their
    // right, and the picture starts at the left margin.
    if (!bHasFiles) {
        c = 0;
        x = kJobPageMargin;
    }
    const int m = kJobPageMargin;
    layout.rcButton = VXRect(m, y0 + m, m + c, y0 + m + kJobButtonHeight);
    const int s = layout.rcButton.bottom;
    layout.rcDetails = VXRect(m, s + m, m + c / 2, s + m + nDetailsHeight);
    layout.rcOptions = VXRect(layout.rcDetails.right, s + m, layout.rcDetails.right + c / 2, s + m + nDetailsHeight);
    const int e = layout.rcDetails.bottom;
    layout.rcStatus = VXRect(m, e + m, m + (bHasFiles ? nWidth - 2 * m : 0), e + m + nStatusHeight);
    // The picture gives up the status height plus a margin at its bottom only while there are
    // files.
    const int g = bHasFiles ? nStatusHeight + m : 0;
    layout.rcDrop = VXRect(x, m, nWidth - m, nHeight - g - m);
    return layout;
}

void CDropPicture::Paint(VXDrawContext& dc, const VXRect& rc, COLORREF crText)
{
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    if (!m_bLoaded) {
        // Set before the attempt, so a missing or unreadable picture is tried once and not again
        // on later paints.
        m_bLoaded = true;
        const CWString strPath = FindDataFile(CWString(u"image:DropHere"));
        m_spImage = strPath.IsEmpty() ? nullptr : CreateVXImage();
        if (m_spImage && !m_spImage->LoadFile(strPath.View(), 0, 0))
            m_spImage.reset();
    }
    // Scaling works on a copy; resizing m_spImage itself would lose detail with each change of
    // size.
    std::unique_ptr<CVXImage> spScaled = m_spImage ? CreateVXImage() : nullptr;
    if (!spScaled || !spScaled->CopyFrom(m_spImage.get()) || !spScaled->Resize(rc.Width(), rc.Height(), true, true)) {
        // The right and bottom edges of a rectangle lie outside it, so the lines run one pixel
        // further in.
        const int r = rc.right - 1;
        const int b = rc.bottom - 1;
        dc.DrawLine(rc.left, rc.top, r, rc.top, crText);
        dc.DrawLine(r, rc.top, r, b, crText);
        dc.DrawLine(r, b, rc.left, b, crText);
        dc.DrawLine(rc.left, b, rc.left, rc.top, crText);
        DrawSkinText(dc.GetDC(), Translate(u"Drop files here").View(), rc, kSkinTextCentreH | kSkinTextCentreV, nullptr,
                     crText);
        return;
    }
    const int cx = spScaled->GetWidth();
    const int cy = spScaled->GetHeight();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    // A negative height tells GDI that the first row in memory is the top one.
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Four bytes a pixel keep each row DWORD-aligned, so cx * 4 is the full stride without
    // padding.
    std::vector<uint32_t> aPixels(static_cast<size_t>(cx) * static_cast<size_t>(cy));
    (void)spScaled->ReadPixels(aPixels.data(), cx * 4, false);
    SetDIBitsToDevice(dc.GetDC(), rc.left + (rc.Width() - cx) / 2, rc.top + (rc.Height() - cy) / 2,
                      static_cast<DWORD>(cx), static_cast<DWORD>(cy), 0, 0, 0, static_cast<UINT>(cy), aPixels.data(),
                      &info, DIB_RGB_COLORS);
}
