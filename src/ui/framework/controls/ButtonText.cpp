/*
 * Draws control text with GDI and returns the bounds it took up. DrawButtonText picks the skin
 * colour for the button's visual state, leaves measuring, placing and drawing to DrawKitText, and
 * then sets the alpha of the whole text rectangle in the DC's bitmap. DrawKitText needs neither
 * button nor skin, and puts the DC's font, text colour and background mode back before it returns.
 */
#include "ui/framework/controls/ButtonText.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "system/tools/Skinning.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/DrawContext.h"

namespace {

// Text drawing may leave partly transparent pixels where it blends over a transparent
// background; a button's text area is made opaque.
void ButtonTextMakeOpaque(HDC hDC, const VXRect& rc)
{
    DIBSECTION section{};
    HGDIOBJ hBitmap = hDC ? GetCurrentObject(hDC, OBJ_BITMAP) : nullptr;
    // GetObjectW fills a whole DIBSECTION only for a DIB section. For other bitmaps it returns a
    // smaller size, and there are no pixels to reach directly.
    if (!hBitmap || GetObjectW(hBitmap, sizeof(section), &section) != static_cast<int>(sizeof(section)))
        return;
    const BITMAP& bm = section.dsBm;
    if (bm.bmBitsPixel != 32 || !bm.bmBits)
        return;
    // GDI batches its calls, so the text must have reached the bitmap before its bytes are changed
    // by hand; a later flush could otherwise draw over the alpha set here.
    GdiFlush();
    const bool bTopDown = section.dsBmih.biHeight < 0;
    const int nLeft = std::max(rc.left, 0);
    const int nRight = std::min<int>(rc.right, bm.bmWidth);
    for (int y = std::max(rc.top, 0); y < std::min<int>(rc.bottom, bm.bmHeight); ++y) {
        // A bottom-up bitmap stores its last line first: with a height of 20, y 0 is row 19.
        const int nRow = bTopDown ? y : bm.bmHeight - 1 - y;
        auto* pRow = static_cast<BYTE*>(bm.bmBits) + static_cast<size_t>(nRow) * static_cast<size_t>(bm.bmWidthBytes);
        for (int x = nLeft; x < nRight; ++x)
            pRow[static_cast<size_t>(x) * 4 + 3] = 255;
    }
}

} // namespace

VXRect DrawKitText(HDC hDC, const CWString& strText, const VXRect& rc, unsigned nFormat, HFONT hFont, COLORREF cr)
{
    if (!hDC)
        return VXRect();
    const HFONT hUse = hFont ? hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ hOldFont = SelectObject(hDC, hUse);
    // Text that fits on one line is measured as one line, so the bounds end at its last character.
    RECT rcCalc{rc.left, rc.top, rc.right, rc.top};
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcCalc, DT_SINGLELINE | DT_CALCRECT);
    const bool bOneLine = !(nFormat & kVXTextWordWrap) || rcCalc.right - rcCalc.left <= rc.Width();
    const UINT nLayout = bOneLine ? DT_SINGLELINE : DT_WORDBREAK;
    if (!bOneLine) {
        rcCalc = RECT{rc.left, rc.top, rc.right, rc.top};
        DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcCalc, nLayout | DT_CALCRECT);
    }
    const int nWidth = std::min<int>(rcCalc.right - rcCalc.left, std::max(rc.Width(), 0));
    const int nHeight = rcCalc.bottom - rcCalc.top;
    const int x = (nFormat & kVXTextCentreH) ? rc.left + (rc.Width() - nWidth) / 2 : rc.left;
    // DT_VCENTER works only together with DT_SINGLELINE, so both layouts are centred by hand: text
    // 16 high in a rectangle 40 high starts 12 below its top. The height is not limited, so text
    // higher than the rectangle starts above it.
    const int y = (nFormat & kVXTextCentreV) ? rc.top + (rc.Height() - nHeight) / 2 : rc.top;
    RECT rcDraw{x, y, x + nWidth, y + nHeight};
    if (!strText.IsEmpty()) {
        const COLORREF crOld = SetTextColor(hDC, cr);
        const int nOldMode = SetBkMode(hDC, TRANSPARENT);
        DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcDraw,
                  nLayout | ((nFormat & kVXTextCentreH) ? DT_CENTER : DT_LEFT));
        SetBkMode(hDC, nOldMode);
        SetTextColor(hDC, crOld);
    }
    SelectObject(hDC, hOldFont);
    return VXRect(x, y, x + nWidth, y + nHeight);
}

VXRect DrawButtonText(bool bCentred, const VXButton& button, VXDrawContext& dc, const VXRect& rc,
                      const CWString& strText, const CWString& strSection)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (!pSkinning)
        return VXRect();
    CWString strShown = strText;
    // DrawTextW shows "&&" as a single "&", so the caption appears as given, with no underlined
    // letter.
    strShown.Replace(u"&", u"&&");
    const CWString strUsed = strSection.IsEmpty() ? CWString(u"Frame::Button") : strSection;
    int nColor = pSkinning->GetInt(strUsed.View(), u"TextColor", -1);
    // TextColor goes in as the default of each lookup, so a state without a colour of its own
    // keeps the normal one.
    switch (button.visualState) {
    case 3:
        nColor = pSkinning->GetInt(strUsed.View(), u"DisabledTextColor", nColor);
        break;
    case 2:
        nColor = pSkinning->GetInt(strUsed.View(), u"PressedTextColor", nColor);
        break;
    case 1:
        nColor = pSkinning->GetInt(strUsed.View(), u"OverTextColor", nColor);
        break;
    default:
        break;
    }
    // A skin without a text colour gets the system's button text.
    const COLORREF cr = nColor == -1 ? GetSysColor(COLOR_BTNTEXT) : static_cast<COLORREF>(nColor);
    const VXRect rcDrawn = DrawKitText(dc.GetDC(), strShown, rc, bCentred ? kVXButtonTextCentred : kVXButtonTextLeft,
                                       button.GetFont(), cr);
    ButtonTextMakeOpaque(dc.GetDC(), rc);
    return rcDrawn;
}
