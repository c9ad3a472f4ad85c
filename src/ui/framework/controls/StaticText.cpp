/*
 * Draws the kit's label and looks after the font it uses. Create makes the window first and then
 * sets text, id and font, which need its handle; PaintContent passes the current font to
 * PaintLabel, which paints the parent's background, the optional frame, the text and the separator
 * line in that order. The font and its fontOwned flag change together: ReleaseFont deletes the
 * font when the flag is set, and SetFont clears the flag.
 */
#include "ui/framework/controls/StaticText.h"

#include "platform/gdi/GdiObject.h"
#include "platform/window/Window.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/controls/ButtonText.h"

namespace {

// Product colours: label text enabled and disabled, and the 3D frame's two edges.
constexpr int kStaticTextColour = 31;
constexpr int kStaticDisabledTextColour = 32;
constexpr int kStaticFrameLight = 2;
constexpr int kStaticFrameDark = 3;
constexpr int kStaticSunkenInset = 2;
constexpr int kStaticSeparatorGap = 4;

// A one-pixel frame: top and left in the first colour, bottom and right in the second.
void StaticDrawFrame3D(VXDrawContext& dc, const VXRect& rc, COLORREF crTopLeft, COLORREF crBottomRight)
{
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    dc.FillRect(VXRect(rc.left, rc.top, rc.right, rc.top + 1), crTopLeft);
    dc.FillRect(VXRect(rc.left, rc.top, rc.left + 1, rc.bottom), crTopLeft);
    dc.FillRect(VXRect(rc.left, rc.bottom - 1, rc.right, rc.bottom), crBottomRight);
    // Starts one pixel down, so the top right corner keeps the first colour; the bottom left one
    // already took the second from the bottom edge.
    dc.FillRect(VXRect(rc.right - 1, rc.top + 1, rc.right, rc.bottom), crBottomRight);
}

} // namespace

VXStatic::VXStatic() = default;

VXStatic::~VXStatic()
{
    ReleaseFont();
}

void VXStatic::ReleaseFont()
{
    if (font && fontOwned)
        DeleteObject(font);
    font = nullptr;
    fontOwned = false;
}

bool VXStatic::Create(const VXWndRef& refParent, const CWString& strText, int nId)
{
    if (!VXWnd::CreateWithClass(this, c_pszClassName, refParent))
        return false;
    SetWindowText(strText);
    SetWindowLongPtrW(m_hWnd, GWL_ID, nId);
    // A stock font must not be deleted by the label, so it goes in as a borrowed one.
    SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), false);
    return true;
}

bool VXStatic::SetWindowText(const CWString& strText)
{
    const bool bSet = m_hWnd && SetWindowTextW(m_hWnd, strText.GetString());
    if (IsWindow())
        InvalidateRect(nullptr, true);
    return bSet;
}

void VXStatic::SetFont(HFONT hFont, bool bRedraw)
{
    // Handing in the font already in use must not delete it, as the label goes on drawing with it.
    if (hFont != font)
        ReleaseFont();
    font = hFont;
    fontOwned = false;
    if (bRedraw && IsWindow())
        InvalidateRect(nullptr, true);
}

void VXStatic::SetOwnedFont(HFONT hFont)
{
    SetFont(hFont, true);
    // Set after SetFont, which clears the flag. A null font leaves nothing to own.
    fontOwned = hFont != nullptr;
}

bool VXStatic::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    return PaintLabel(dc, rcClient, font);
}

bool VXStatic::PaintLabel(VXDrawContext& dc, const VXRect& rcClient, HFONT hFont)
{
    DrawParentBackground(dc, rcClient, true);
    const bool bEnabled = IsWindow() && IsWindowEnabled(m_hWnd);
    const COLORREF cr = GetProductInfoInt(bEnabled ? kStaticTextColour : kStaticDisabledTextColour);
    const COLORREF crLight = GetProductInfoInt(kStaticFrameLight);
    const COLORREF crDark = GetProductInfoInt(kStaticFrameDark);
    VXRect rcText = rcClient;
    if (sunken) {
        StaticDrawFrame3D(dc, rcText, crDark, crLight);
        // The frame takes one pixel of the inset, and the other keeps the text clear of it.
        rcText = VXRect(rcText.left + kStaticSunkenInset, rcText.top + kStaticSunkenInset,
                        rcText.right - kStaticSunkenInset, rcText.bottom - kStaticSunkenInset);
    }
    unsigned nFormat = kVXTextControl;
    if (extraFormat)
        nFormat |= kVXTextWordWrap;
    if (centreH)
        nFormat |= kVXTextCentreH;
    if (centreV)
        nFormat |= kVXTextCentreV;
    const CWString strText = GetWindowText();
    textRect = DrawKitText(dc.GetDC(), strText, rcText, nFormat, hFont, cr);
    if (separatorLine) {
        const int nLeft = textRect.right + (strText.IsEmpty() ? 0 : kStaticSeparatorGap);
        // A two-pixel frame has no inside: its dark row lies directly on its light one and looks
        // engraved. In a client height of 20 the rows are 9 and 10. Text that reaches the right
        // edge leaves no width, and nothing is drawn.
        const int nTop = rcClient.top + (rcClient.Height() - 2) / 2;
        StaticDrawFrame3D(dc, VXRect(nLeft, nTop, rcClient.right, nTop + 2), crDark, crLight);
    }
    return true;
}
