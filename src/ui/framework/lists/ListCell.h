#pragma once
// The cell record of the column lists and the routines that turn it into pixels: the layout
// of check box, image and text inside a cell, the images with their opacity, the text with
// an optional font, translation and highlighted find matches, and the hit tests and hover
// links built on the same layout. A list fills the record (VXListCtrl::FillCellInfo) once
// for the row (column -1) and once per cell.
//
// Rulings:
// - Find highlighting escapes the cell text before it wraps the matches in markup, so a
//   title with "<" or "&" shows as itself.
// - The text flags are this kit's own: kVXCellTextCentre, kVXCellTextRight,
//   kVXCellTextVCentre, kVXCellTextSingleLine, kVXCellTextMarkup, kVXCellTextEllipsis,
//   kVXCellTextPathEllipsis (a path too long for its cell loses its middle, not its name).
// - The markup the cells use is the kit's (MarkupText.h).
// Thread: the UI thread (cells are built on the stack of the painting or measuring call).

#include <vector>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"
#include "ui/framework/MarkupText.h"

class VXListCtrl;
class VXPaintImage;

// Text flags of a cell.
inline constexpr uint32_t kVXCellTextCentre = 0x1;
inline constexpr uint32_t kVXCellTextRight = 0x2;
inline constexpr uint32_t kVXCellTextVCentre = 0x4;
inline constexpr uint32_t kVXCellTextSingleLine = 0x100;
inline constexpr uint32_t kVXCellTextMarkup = 0x200;
inline constexpr uint32_t kVXCellTextEllipsis = 0x10000;
inline constexpr uint32_t kVXCellTextPathEllipsis = 0x20000;
inline constexpr uint32_t kVXCellTextDefault = kVXCellTextVCentre | kVXCellTextSingleLine;

// The system cursor id of a hover link (the hand).
inline constexpr int kVXCellHandCursor = 32649;

struct VXListCellInfo {
    VXListCtrl* pList = nullptr;
    int nItem = -1;
    int nColumn = -1;
    HDC hDC = nullptr; // null while measuring
    VXRect rcCell;
    POINT ptScreen{};
    POINT ptClient{};
    int bMouseOverCell = 0;
    int bEmphasised = 0;
    int nReserved = 1;
    int bNoImages = 0;
    int bInteractive = 0;
    int nHoverCursor = 0;
    int bMeasuring = 0;
    CWString strTextOverride;
    int bUseTextOverride = 0;
    int bNoText = 0;
    uint32_t nTextFlags = kVXCellTextDefault;
    LOGFONTW font{};
    int bFontSet = 0;
    COLORREF crText = CLR_INVALID;
    // A fill behind the cell; CLR_INVALID: none.
    COLORREF crBackground = CLR_INVALID;
    VXPaintImage* pImageObject = nullptr;
    HIMAGELIST hImageList = nullptr;
    int nImage = -1;
    int nImageStrips = 1;
    int nImageOpacity = 255;
    int nImageAlign = 0; // 0 left, 1 centre, 2 right
    int nImageWidth = 0;
    int nImageHeight = 0;
    int nProgress = -1;
    int bComboLook = 0;
    CWString strChoices;
    int nChoice = -1;
    // Set by the first GetCellFont with the create flag: the list's font was copied in.
    int bFontFilled = 0;
};

void InitCellInfo(VXListCellInfo& info, VXListCtrl* pList, int nItem, int nColumn);
// The defaults again, keeping the list.
void ResetCellInfo(int nItem, int nColumn, VXListCellInfo& info);
void SetCellImage(VXListCellInfo& info, HIMAGELIST hImageList, int nImage, int nAlign, int bInteractive, int nStrips);
// Null when no font is set and bCreate is 0.
LOGFONTW* GetCellFont(VXListCellInfo& info, int bCreate);
void GetCellImageSize(const VXListCellInfo& info, SIZE& size, int bWithMargin);
// The three rectangles in client coordinates; the offsets move the check box and image.
void LayoutCell(VXListCellInfo& info, VXRect& rcCheck, VXRect& rcImage, VXRect& rcText, int nOffsetX = 0,
                int nOffsetY = 0);
void DrawCellImages(const VXRect& rcCheck, VXListCellInfo& info, HDC hDC, const VXRect& rcImage, int nStateImage);
void GetCellText(const VXListCellInfo& info, CWString& strText);
// An empty text empties the rectangle; else the rectangle becomes the drawn text's.
void DrawCellText(VXListCellInfo& info, HDC hDC, VXRect& rcText, HFONT hFont, COLORREF crText);
// The drawn text's rectangle; bTruncated 1 when it fills the room.
void GetTextRect(VXListCellInfo& info, VXRect& rc, HFONT hFont, int& bTruncated);
int IsPointOnText(VXListCellInfo& info);
int IsPointOnImage(VXListCellInfo& info, int bIncludeCheckBox);
void ApplyHoverLink(VXListCellInfo& info);

// The cell text with every find word wrapped in a coloured span, the text itself escaped.
// crText and crBack are 0x00BBGGRR.
CWString MarkCellFindMatches(const CWString& strText, const std::vector<CWString>& aWords, COLORREF crText,
                             COLORREF crBack);
// A colour as the markup writes it: RGB order, upper-case hexadecimal, no leading zeros.
CWString CellMarkupColour(COLORREF cr);

// Draws markup in the DC's font and text colour inside the rectangle (one line, clipped);
// returns the drawn width. With bMeasureOnly nothing is drawn.
int DrawMarkupText(HDC hDC, const CWString& strMarkup, const VXRect& rc, uint32_t nFlags, bool bMeasureOnly);
