#pragma once
// The plain windowless skin items that windows of the program put in their item hosts:
// CSkinImageItem draws one skin picture, VXSkinTextItem one line of text.
//
// CSkinImageItem (section, item): the picture of the skin item, state 0, stretched to the
// item's rectangle; its size is the picture's ((0, 0) without the skin item). With the hand
// cursor asked for, its cursor is IDC_HAND while "Enabled" and "Visible" are non-zero.
//
// VXSkinTextItem: "Text" in the kit's default font scaled by "Text Size Scale" and "Text
// Weight Scale" (percent, 100 by default), in "Text Color" (0x00BBGGRR; -1, the default, is
// the button text colour), placed by "Format": 1 centres it across, 4 down the rectangle.
// Rulings:
// - The text item draws one line; the format's other bits (4096, ...) are kept for its readers
//   but change nothing here.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/SkinItem.h"

inline constexpr int kVXCursorHandId = 32649;
inline constexpr unsigned kVXTextItemCentreH = 0x1;
inline constexpr unsigned kVXTextItemCentreV = 0x4;
inline constexpr unsigned kVXTextItemKeepFormat = 0x1000;

class CSkinImageItem : public VXSkinItem {
public:
    CSkinImageItem(const CWString& strSection, const CWString& strItem);

    VXSize GetSize() const;
    void SetHandCursor(bool bHand) { m_bHandCursor = bHand; }
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    int GetCursor(VXPoint pt) override;

private:
    CWString m_strSection;
    CWString m_strItem;
    bool m_bHandCursor = false;
};

class VXSkinTextItem : public VXSkinItem {
public:
    // The text's size in the item's font.
    VXSize GetSize();
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    int MeasureTextWidth() override { return GetSize().cx; }
};
