#pragma once
// The kit's shared skin drawing helpers: skinned selections of lists and trees, the frames of
// edit and combo boxes with their state colours, and the text operation of skin items. Every
// helper draws plainly (solid colours) where the skin lacks its item, so a window without a
// skin stays readable.
// Product colours (GetProductInfoInt) used: selection background 5, selection 7, hover 9;
// edit text 34 (hover 36, pressed 37, disabled 35), background 38 (disabled 39), plain style
// text 49 and background 52.
// Thread: the UI thread.

#include <functional>
#include <string_view>

#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

// Text flags of skin items: 1 centre across, 2 right, 4 centre down, 8 bottom.
inline constexpr unsigned kSkinTextCentreH = 0x1;
inline constexpr unsigned kSkinTextRight = 0x2;
inline constexpr unsigned kSkinTextCentreV = 0x4;
inline constexpr unsigned kSkinTextBottom = 0x8;
// A text that does not fit ends in an ellipsis (edit frames of text style 1).
inline constexpr unsigned kSkinTextEllipsis = 0x200;

// The rectangle in the colour at full opacity (nothing for an empty rectangle).
void FillSolidRect(HDC hDC, const VXRect& rc, COLORREF cr);
// An image list of nCount pictures of nSize x nSize that fnDraw paints side by side into a
// strip whose magenta (255, 0, 255) stays transparent; null when it could not be made.
HIMAGELIST MakeDrawnImageList(int nSize, int nCount, const std::function<void(HDC hDC)>& fnDraw);
// The strip fnDraw paints (magenta where it paints nothing); null when it could not be made.
HBITMAP MakeDrawnStrip(int nSize, int nCount, const std::function<void(HDC hDC)>& fnDraw);
// An image list of the strip's nCount squares with magenta transparent; the strip stays the
// caller's, unchanged, so that one strip can serve many lists.
HIMAGELIST MakeImageListFromStrip(int nSize, int nCount, HBITMAP hStrip);
// One line of text in the rectangle, placed by the skin text flags (other bits are ignored);
// a null font is the kit's default font.
void DrawSkinText(HDC hDC, std::u16string_view strText, const VXRect& rc, unsigned nFlags, HFONT hFont, COLORREF cr);

// A list or tree row's selection in the paint image's DC. Colours of -1 take the product
// colours of the skin window. Frames of the skin item: 0 selected and focused, 1 selected, 2
// hovered, 3 otherwise. Without the item (or without a skin): the selection colour, the
// background blended 63/128 towards it (or crExplicit) for a selection without focus, the
// hover colour, else the background when bFillBackground. 0 without a DC (nothing drawn),
// else 1.
int DrawSkinnedSelection(COLORREF crExplicit, HDC hDC, bool bSelected, bool bFocused, bool bHover,
                         COLORREF crBackground, COLORREF crSelection, COLORREF crHover, std::u16string_view strWindow,
                         std::u16string_view strItem, bool bFillBackground, const VXRect& rc);
// The blend of a selection without focus: per channel background + (selection - background)
// x 63 / 128, clamped.
COLORREF BlendSelectionColour(COLORREF crBackground, COLORREF crSelection);

struct SEditStateColors {
    COLORREF crText = 0;
    COLORREF crBackground = 0;
    int nFrame = 0;
};
SEditStateColors GetEditStateColors(bool bEnabled, bool bPressed, bool bHover);
// (5, 3, 5 + the horizontal scroll arrow's width, 3).
VXRect GetEditTextMargins();
// Each edge moves inward by its side's margin; null margins leave the rectangle.
VXRect DeflateRectByMargins(const VXRect& rc, const VXRect* pMargins);
// The background ("Frame::ComboBox"/"Background" for a combo box when the skin has it, else
// "Frame::Edit"/"Background"), the drop arrow and the text of an edit or combo box frame. 0
// without a skinning engine (nothing drawn), else 1.
int DrawSkinnedEditFrame(int nTextStyle, HDC hDC, std::u16string_view strText, bool bComboBox, bool bEnabled,
                         bool bPressed, bool bHover, bool bDrawArrow, bool bPlainStyle, const VXRect& rc);
