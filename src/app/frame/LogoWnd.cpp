/*
 * Shows a skinned logo in a child window and turns a click on its image into a command. Sizes are
 * read from the skin, turned into rectangles by layout functions that need no window, and then
 * drawn or hit-tested. Painting and mouse handling go through the same measuring and placing, so
 * the clickable area is the area drawn. No sizes are cached; the one thing the window remembers is
 * whether the last press began on the image.
 */
#include "app/frame/LogoWnd.h"

#include <algorithm>

#include "app/core/HVCommand.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"

namespace {

constexpr const char16_t* kLogoClass = u"Halvora Logo Window";
constexpr UINT kLogoCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Null both when there is no skin and when the skin lacks the item; the callers treat the two
// alike.
const CVXSkinItem* LogoSkinItem(const char16_t* pszItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetItem(u"MainFrame", pszItem) : nullptr;
}

SIZE LogoItemSize(const char16_t* pszItem)
{
    const CVXSkinItem* pItem = LogoSkinItem(pszItem);
    return pItem ? pItem->GetSize() : SIZE{0, 0};
}

// One source for the text, so that what is measured is also what is drawn.
CWString LogoCaptionText()
{
    return Translate(u"Source");
}

SLogoSizes LogoCurrentSizes(HWND hWnd)
{
    SLogoSizes sizes;
    sizes.logoImage = LogoItemSize(u"LogoImage");
    sizes.bHasFooter = LogoSkinItem(u"LogoFooter") != nullptr;
    sizes.footer = LogoItemSize(u"LogoFooter");
    // The caption is measured only when it will be shown; otherwise it stays 0 x 0. No font is
    // selected here or in WM_PAINT, so both use the default font of the device context.
    if (LogoFooterHasCaption(sizes)) {
        const CWString strCaption = LogoCaptionText();
        HDC hdc = GetDC(hWnd);
        GetTextExtentPoint32W(hdc, strCaption.GetString(), strCaption.GetLength(), &sizes.caption);
        ReleaseDC(hWnd, hdc);
    }
    return sizes;
}

void LogoDrawItem(HDC hdc, const char16_t* pszItem, const RECT& rc)
{
    const CVXSkinItem* pItem = LogoSkinItem(pszItem);
    // An empty rectangle, as a missing item or a window of no size gives, is not drawn.
    if (pItem && rc.right > rc.left && rc.bottom > rc.top)
        pItem->Draw(hdc, rc, 0, 255);
}

// Right and bottom are outside, as in the platform's rectangles: from 0 to 100, 99 is in and 100
// is not.
bool LogoPointIn(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

LRESULT CALLBACK LogoWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        RECT rcClient{};
        GetClientRect(hWnd, &rcClient);
        const SLogoSizes sizes = LogoCurrentSizes(hWnd);
        const SLogoPlacement placement = PlaceLogoItems(sizes, rcClient);
        // Drawn first, since the image and the footer lie on top of it.
        LogoDrawItem(hdc, u"LogoBackground", placement.rcBackground);
        LogoDrawItem(hdc, u"LogoImage", placement.rcLogoImage);
        LogoDrawItem(hdc, u"LogoFooter", placement.rcFooter);
        if (LogoFooterHasCaption(sizes)) {
            const CVXSkinning* pSkinning = GetSkinning(false);
            const int nColour = pSkinning ? pSkinning->GetInt(u"MainFrame::LogoFooter", u"TextColor", -1) : -1;
            // -1 stands for no colour in the skin; the device context's own text colour then
            // stays.
            if (nColour != -1)
                SetTextColor(hdc, static_cast<COLORREF>(nColour));
            SetBkMode(hdc, TRANSPARENT);
            RECT rcCaption = placement.rcCaption;
            const CWString strCaption = LogoCaptionText();
            DrawTextW(hdc, strCaption.GetString(), strCaption.GetLength(), &rcCaption, kLogoCaptionFormat);
        }
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the background item covers the window
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        RECT rcClient{};
        GetClientRect(hWnd, &rcClient);
        const RECT rcLogo = PlaceLogoItems(LogoCurrentSizes(hWnd), rcClient).rcLogoImage;
        const bool bOnLogo = LogoPointIn(rcLogo, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (nMessage == WM_LBUTTONDOWN) {
            // The window's user data holds the press: 1 when it began on the image. The release is
            // a click only if it is on the image too.
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, bOnLogo ? 1 : 0);
            return 0;
        }
        const bool bPressedOnLogo = GetWindowLongPtrW(hWnd, GWLP_USERDATA) != 0;
        // Cleared at each release, so that a release without a new press sends nothing.
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        if (bOnLogo && bPressedOnLogo)
            SendHVCommandArgs(kLogoGoHomeCommand, 0, -1);
        return 0;
    }
    default:
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}

} // namespace

bool LogoFooterHasCaption(const SLogoSizes& sizes)
{
    return sizes.bHasFooter && sizes.footer.cy > 8;
}

SIZE GetLogoIdealSize(const SLogoSizes& sizes)
{
    if (!sizes.bHasFooter)
        return sizes.logoImage;
    const bool bCaption = LogoFooterHasCaption(sizes);
    const SIZE caption = bCaption ? sizes.caption : SIZE{0, 0};
    // As wide as the widest part, as high as the image plus the taller of footer and caption:
    // image 100 x 40, footer 80 x 20 and caption 50 x 16 give 100 x 60.
    return SIZE{std::max({sizes.logoImage.cx, sizes.footer.cx, caption.cx}),
                sizes.logoImage.cy + std::max(sizes.footer.cy, caption.cy)};
}

// Takes the footer off the bottom, then puts the image at the top of the rest. In an area of 100 x
// 100 with spacing 8, a footer 20 high takes 80 to 100, the rest ends at 72, and an image of 60 x
// 40 lands at 20, 0 to 80, 40.
SLogoPlacement PlaceLogoItems(const SLogoSizes& sizes, const RECT& rcArea, int nSpacing)
{
    SLogoPlacement placement;
    RECT rc = rcArea;
    placement.rcBackground = rc;
    if (sizes.bHasFooter) {
        const bool bCaption = LogoFooterHasCaption(sizes);
        const int nHeight = std::max(sizes.footer.cy, bCaption ? sizes.caption.cy : 0);
        RECT rcStrip = rc;
        // In an area lower than the footer the strip starts at the area's top instead of above it.
        rcStrip.top = std::max(rc.top, rc.bottom - nHeight);
        placement.rcFooter = rcStrip;
        if (bCaption)
            placement.rcCaption = rcStrip;
        rc.bottom = std::max(rc.top, rcStrip.top - nSpacing);
    }
    RECT rcStrip = rc;
    // No higher than the image, which keeps it at the top when there is room to spare.
    rcStrip.bottom = std::min(rc.bottom, rc.top + sizes.logoImage.cy);
    const int x = rcStrip.left + (rcStrip.right - rcStrip.left - sizes.logoImage.cx) / 2;
    // Differs from the strip's top only when room is short: an image 40 high in a strip of 30
    // starts 5 pixels above it and loses as much at each end.
    const int y = rcStrip.top + (rcStrip.bottom - rcStrip.top - sizes.logoImage.cy) / 2;
    placement.rcLogoImage = RECT{x, y, x + sizes.logoImage.cx, y + sizes.logoImage.cy};
    return placement;
}

HWND CreateLogoWindow(HWND hParent)
{
    WNDCLASSW wc{};
    if (!GetClassInfoW(nullptr, kLogoClass, &wc)) {
        // With this style the second press of a double click arrives as a message of its own,
        // which sets no press, so a double click sends the command once.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = LogoWndProc;
        wc.lpszClassName = kLogoClass;
        if (!RegisterClassW(&wc))
            return nullptr;
    }
    // Made with no size; whoever owns the layout places it afterwards.
    return CreateWindowExW(0, kLogoClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, hParent, nullptr,
                           nullptr, nullptr);
}

SIZE GetLogoWindowIdealSize(HWND hLogo)
{
    return GetLogoIdealSize(LogoCurrentSizes(hLogo));
}
