/*
 * Draws the shared parts of skinned controls with GDI: solid fills, picture strips and image
 * lists, single-line text, row selections and edit frames. The selection and edit helpers first
 * settle colours and a frame number from the state flags, then draw the skin item if there is one
 * or fill with FillSolidRect if not. Strips are built in a memory DC and become image lists by way
 * of a magenta key colour. DrawSkinText puts back the DC settings it changes, so callers can go on
 * using the same DC.
 */
#include "ui/framework/SkinDrawing.h"

#include <algorithm>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/Text.h"
#include "platform/window/Monitors.h"
#include "platform/window/WindowDC.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "ui/framework/DrawContext.h"

namespace {

constexpr int kSelectionBackgroundColour = 5;
constexpr int kSelectionColour = 7;
constexpr int kSelectionHoverColour = 9;
constexpr int kSelectionBlendNumerator = 63;
constexpr int kEditTextColour = 34;
constexpr int kEditDisabledTextColour = 35;
constexpr int kEditHoverTextColour = 36;
constexpr int kEditPressedTextColour = 37;
constexpr int kEditBackgroundColour = 38;
constexpr int kEditDisabledBackgroundColour = 39;
constexpr int kEditPlainTextColour = 49;
constexpr int kEditPlainBackgroundColour = 52;
constexpr int kEditArrowBorder = 2;

COLORREF ProductColour(int nId, std::u16string_view strWindow = {})
{
    return static_cast<COLORREF>(GetProductInfoInt(nId, CWString(strWindow)));
}

} // namespace

void FillSolidRect(HDC hDC, const VXRect& rc, COLORREF cr)
{
    if (!hDC || rc.Width() <= 0 || rc.Height() <= 0)
        return;
    // The high byte of a COLORREF is not part of the RGB value and can select palette forms, so it
    // is cleared. This also lets in the colours of BlendSelectionColour, which carry 0xFF there.
    const HBRUSH hBrush = CreateSolidBrush(cr & 0x00FFFFFF);
    const RECT rcFill = rc.ToRECT();
    FillRect(hDC, &rcFill, hBrush);
    DeleteObject(hBrush);
}

namespace {

constexpr COLORREF kDrawnStripKey = RGB(255, 0, 255);

} // namespace

HBITMAP MakeDrawnStrip(int nSize, int nCount, const std::function<void(HDC hDC)>& fnDraw)
{
    // A memory DC of its own: the screen's would compose the whole desktop for a few pictures.
    const HDC hDC = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = hDC ? CreateCompatibleBitmap(hDC, nSize * nCount, nSize) : nullptr;
    if (hBitmap) {
        const HGDIOBJ hOldBitmap = SelectObject(hDC, hBitmap);
        FillSolidRect(hDC, VXRect(0, 0, nSize * nCount, nSize), kDrawnStripKey);
        // fnDraw has to place picture i at x = i x nSize: for three pictures of 16, the strip is
        // 48 x 16 and the last one starts at x = 32.
        fnDraw(hDC);
        // The bitmap has to leave the DC before it is handed out, since a bitmap can be selected
        // into only one DC at a time. The caller owns it and must delete it.
        SelectObject(hDC, hOldBitmap);
    }
    if (hDC)
        DeleteDC(hDC);
    return hBitmap;
}

HIMAGELIST MakeImageListFromStrip(int nSize, int nCount, HBITMAP hStrip)
{
    if (!hStrip)
        return nullptr;
    const HIMAGELIST hList = ImageList_Create(nSize, nSize, ILC_COLOR32 | ILC_MASK, nCount, 0);
    if (hList)
        ImageList_AddMasked(hList, hStrip, kDrawnStripKey);
    return hList;
}

HIMAGELIST MakeDrawnImageList(int nSize, int nCount, const std::function<void(HDC hDC)>& fnDraw)
{
    const HBITMAP hStrip = MakeDrawnStrip(nSize, nCount, fnDraw);
    const HIMAGELIST hList = MakeImageListFromStrip(nSize, nCount, hStrip);
    // The image list holds its own copy of the pixels, so the strip can go. A null strip has
    // already given a null list above.
    if (hStrip)
        DeleteObject(hStrip);
    return hList;
}

void DrawSkinText(HDC hDC, std::u16string_view strText, const VXRect& rc, unsigned nFlags, HFONT hFont, COLORREF cr)
{
    if (!hDC || strText.empty())
        return;
    // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE. DT_NOPREFIX draws an
    // ampersand as it is instead of underlining the next letter.
    UINT nFormat = DT_SINGLELINE | DT_NOPREFIX;
    // Centre wins if both centre and right are set, and likewise centre over bottom below. With no
    // flag the text sits at the left and top.
    if (nFlags & kSkinTextCentreH)
        nFormat |= DT_CENTER;
    else if (nFlags & kSkinTextRight)
        nFormat |= DT_RIGHT;
    if (nFlags & kSkinTextCentreV)
        nFormat |= DT_VCENTER;
    else if (nFlags & kSkinTextBottom)
        nFormat |= DT_BOTTOM;
    if (nFlags & kSkinTextEllipsis)
        nFormat |= DT_END_ELLIPSIS;
    const HGDIOBJ hOld = SelectObject(hDC, hFont ? static_cast<HGDIOBJ>(hFont) : GetStockObject(DEFAULT_GUI_FONT));
    const int nOldMode = SetBkMode(hDC, TRANSPARENT);
    const COLORREF crOld = SetTextColor(hDC, cr & 0x00FFFFFF);
    // A string_view need not end in a null, so the text is copied into a string that does.
    const std::u16string str(strText);
    RECT rcText = rc.ToRECT();
    DrawTextW(hDC, str.c_str(), static_cast<int>(str.size()), &rcText, nFormat);
    SetTextColor(hDC, crOld);
    SetBkMode(hDC, nOldMode);
    SelectObject(hDC, hOld);
}

COLORREF BlendSelectionColour(COLORREF crBackground, COLORREF crSelection)
{
    const auto channel = [&](int nShift) {
        const int nBack = static_cast<int>((crBackground >> nShift) & 0xFF);
        const int nSel = static_cast<int>((crSelection >> nShift) & 0xFF);
        // The shift rounds down, also for negative differences: from 0 to 255 gives 16065 >> 7 =
        // 125, and from 255 to 0 gives 255 - 126 = 129.
        return static_cast<COLORREF>(std::clamp(nBack + ((nSel - nBack) * kSelectionBlendNumerator >> 7), 0, 255));
    };
    return channel(0) | (channel(8) << 8) | (channel(16) << 16) | 0xFF000000U;
}

int DrawSkinnedSelection(COLORREF crExplicit, HDC hDC, bool bSelected, bool bFocused, bool bHover,
                         COLORREF crBackground, COLORREF crSelection, COLORREF crHover, std::u16string_view strWindow,
                         std::u16string_view strItem, bool bFillBackground, const VXRect& rc)
{
    if (!hDC)
        return 0;
    const CVXSkinning* pSkinning = GetSkinning(false);
    // CLR_INVALID is the value -1, the sign for "take the product colour". All three are settled
    // before the blend, which needs background and selection.
    if (crBackground == CLR_INVALID)
        crBackground = ProductColour(kSelectionBackgroundColour, strWindow);
    if (crSelection == CLR_INVALID)
        crSelection = ProductColour(kSelectionColour, strWindow);
    if (crHover == CLR_INVALID)
        crHover = ProductColour(kSelectionHoverColour, strWindow);
    // Used only for a selection without focus and only when the skin has no item; a skin frame
    // ignores it.
    const COLORREF crBlend = crExplicit != CLR_INVALID ? crExplicit : BlendSelectionColour(crBackground, crSelection);
    if (const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(strWindow, strItem) : nullptr) {
        if (bFillBackground)
            FillSolidRect(hDC, rc, crBackground);
        // Selection comes before hover, so a selected row under the mouse keeps its selection
        // frame.
        int nFrame = 3;
        if (bSelected)
            nFrame = bFocused ? 0 : 1;
        else if (bHover)
            nFrame = 2;
        // A skin with fewer frames draws no picture for the missing state, leaving just the
        // background if that was asked for. The result is still 1.
        if (nFrame < pItem->GetStateCount())
            pItem->Draw(hDC, rc.ToRECT(), nFrame, 255);
        return 1;
    }
    if (bSelected)
        FillSolidRect(hDC, rc, bFocused ? crSelection : crBlend);
    else if (bHover)
        FillSolidRect(hDC, rc, crHover);
    else if (bFillBackground)
        FillSolidRect(hDC, rc, crBackground);
    return 1;
}

// Disabled comes before pressed and pressed before hover. The frames are 0 normal, 1 hover, 2
// pressed and 3 disabled, and only the disabled state changes the background colour.
SEditStateColors GetEditStateColors(bool bEnabled, bool bPressed, bool bHover)
{
    if (!bEnabled)
        return {ProductColour(kEditDisabledTextColour), ProductColour(kEditDisabledBackgroundColour), 3};
    if (bPressed)
        return {ProductColour(kEditPressedTextColour), ProductColour(kEditBackgroundColour), 2};
    return {ProductColour(bHover ? kEditHoverTextColour : kEditTextColour), ProductColour(kEditBackgroundColour),
            bHover ? 1 : 0};
}

VXRect GetEditTextMargins()
{
    // These are four margins held in a rectangle, not a position. The right one keeps room for the
    // drop arrow whether or not one is drawn.
    return VXRect(5, 3, 5 + GetSystemMetrics(SM_CXHSCROLL), 3);
}

VXRect DeflateRectByMargins(const VXRect& rc, const VXRect* pMargins)
{
    if (!pMargins)
        return rc;
    // With an arrow width of 17 the margins are (5, 3, 22, 3), so a box (0, 0, 100, 20) leaves (5,
    // 3, 78, 17) for the text.
    return VXRect(rc.left + pMargins->left, rc.top + pMargins->top, rc.right - pMargins->right,
                  rc.bottom - pMargins->bottom);
}

int DrawSkinnedEditFrame(int nTextStyle, HDC hDC, std::u16string_view strText, bool bComboBox, bool bEnabled,
                         bool bPressed, bool bHover, bool bDrawArrow, bool bPlainStyle, const VXRect& rc)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (!pSkinning || !hDC)
        return 0;
    SEditStateColors colours = GetEditStateColors(bEnabled, bPressed, bHover);
    // The plain style changes only the normal state. Frame -1 forces the solid fill below even
    // when the skin has a background; hover, pressed and disabled look as usual.
    if (bPlainStyle && colours.nFrame == 0) {
        colours.nFrame = -1;
        colours.crBackground = ProductColour(kEditPlainBackgroundColour);
        colours.crText = ProductColour(kEditPlainTextColour);
    }
    const CVXSkinItem* pBackground = bComboBox ? pSkinning->GetItem(u"Frame::ComboBox", u"Background") : nullptr;
    if (!pBackground)
        pBackground = pSkinning->GetItem(u"Frame::Edit", u"Background");
    if (pBackground && colours.nFrame >= 0)
        pBackground->Draw(hDC, rc.ToRECT(), colours.nFrame, 255);
    else
        FillSolidRect(hDC, rc, colours.crBackground);
    if (bDrawArrow) {
        const int nBorder = pSkinning->GetInt(u"Frame", u"ComboBox::ArrowBorder", kEditArrowBorder);
        if (const CVXSkinItem* pArrow = pSkinning->GetItem(u"Frame", u"ComboBox")) {
            // For a box (0, 0, 100, 20), border 2 and arrow width 17, the arrow fills (81, 2, 98,
            // 18).
            const RECT rcArrow{rc.right - nBorder - GetSystemMetrics(SM_CXHSCROLL), rc.top + nBorder,
                               rc.right - nBorder, rc.bottom - nBorder};
            // The plain style's -1 is no real frame, so the arrow falls back to the normal frame
            // 0.
            pArrow->Draw(hDC, rcArrow, std::max(colours.nFrame, 0), 255);
        }
    }
    const VXRect rcMargins = GetEditTextMargins();
    const unsigned nFlags = nTextStyle ? kSkinTextCentreV | kSkinTextEllipsis : kSkinTextCentreV;
    DrawSkinText(hDC, strText, DeflateRectByMargins(rc, &rcMargins), nFlags, nullptr, colours.crText);
    return 1;
}
