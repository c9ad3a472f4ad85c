#pragma once
// The plain windowless skin items that windows of the program put in their item hosts:
// CSkinImageItem draws one picture (CSkinTextItem, SkinTextItem.h, a line of text).
//
// CSkinImageItem shows an image object (loaded from a file, and then owned, or the caller's)
// or, without one, the skin item (window, item) in state 0, in the item's rectangle. Its size
// is the image's, else the skin item's, else (0, 0). A clickable image item (or one with the
// hand cursor asked for) shows IDC_HAND while "Enabled" and "Visible" are non-zero.
// Draw modes: kDrawStretch (the default) stretches the picture over the rectangle,
// kDrawKeepAspect centres it at its aspect. An index of 0 or more draws that square sub-image
// of a strip (sub-images as wide as the picture is high, side by side); -1 the whole picture.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/SkinItem.h"

class CVXImage;

inline constexpr int kVXCursorHandId = 32649;

class CSkinImageItem : public VXSkinItem {
public:
    CSkinImageItem(const CWString& strSection, const CWString& strItem);
    // Loads the file at its own size (an empty path: no picture); the item owns the image.
    CSkinImageItem(const CWString& strImagePath, int nDrawMode, bool bClickable);
    // The caller's image, which must outlive the item.
    explicit CSkinImageItem(const CVXImage* pImage);
    ~CSkinImageItem() override;

    VXSize GetSize() override;
    void SetHandCursor(bool bHand) { m_bClickable = bHand; }
    void SetImageIndex(int nIndex) { m_nImageIndex = nIndex; }
    const CVXImage* GetImage() const { return m_pImage; }
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    int GetCursor(VXPoint pt) override;

private:
    void PaintImage(HDC hDC);

    std::unique_ptr<CVXImage> m_spOwnedImage;
    const CVXImage* m_pImage = nullptr;
    CWString m_strSection;
    CWString m_strItem;
    int m_nImageIndex = -1;
    int m_nDrawMode;
    bool m_bClickable = false;
    // The picture as a device bitmap, made on first paint.
    VXPaintImage m_bitmap;
};
