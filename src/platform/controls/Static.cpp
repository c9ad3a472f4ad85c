// The "Static" class.

#include "platform/controls/Static.h"

#include "platform/controls/ControlPaint.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

// Draws and runs one label, picture, rectangle, frame or etched line, chosen by the kind bits of
// the window style. Style and text stay in the window and are read afresh when needed; the object
// adds just an image handle and its type. Messages that change the text, image or enabled state
// invalidate the window, and the next WM_PAINT reaches OnPaint, which gets the parent's colours
// and passes text and images on to PaintText and PaintImage. Both rely on OnPaint to save and
// restore the DC.
class CStatic final : public CStandardControl {
public:
    using CStandardControl::CStandardControl;

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    // The kinds are numbers, not flags, so the masked value is compared whole: SS_ICON, 3,
    // contains the bits of both SS_CENTER and SS_RIGHT.
    DWORD Kind() const { return Style() & SS_TYPEMASK; }
    LRESULT SetImage(UINT nType, HANDLE hImage);

    void OnPaint();
    void PaintText(HDC hdc, RECT rc);
    void PaintImage(HDC hdc, RECT rc);

    HANDLE m_hImage = nullptr;
    UINT m_nImageType = IMAGE_ICON;
};

LRESULT CStatic::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY a label lets the mouse through to its parent.
        return Style() & SS_NOTIFY ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        if (Style() & SS_NOTIFY)
            NotifyParentCommand(STN_CLICKED);
        return 0;
    // The class has CS_DBLCLKS, so the second press arrives here and the parent gets STN_CLICKED
    // first, then STN_DBLCLK.
    case WM_LBUTTONDBLCLK:
        if (Style() & SS_NOTIFY)
            NotifyParentCommand(STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        if (Style() & SS_NOTIFY)
            NotifyParentCommand(wParam ? STN_ENABLE : STN_DISABLE);
        // PaintText greys the text of a disabled window, so the new state needs a repaint.
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        // The default handling stores the text that PaintText reads back with GetWindowTextW.
        const LRESULT lResult = Default(nMessage, wParam, lParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return lResult;
    }
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE; // the paint covers everything
    case STM_SETICON:
        return SetImage(IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON:
        return m_nImageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(m_hImage) : 0;
    case STM_SETIMAGE:
        if (wParam != IMAGE_ICON && wParam != IMAGE_BITMAP && wParam != IMAGE_CURSOR)
            return 0;
        return SetImage(static_cast<UINT>(wParam == IMAGE_CURSOR ? IMAGE_ICON : wParam),
                        reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE:
        return (wParam == IMAGE_CURSOR ? IMAGE_ICON : wParam) == m_nImageType ? reinterpret_cast<LRESULT>(m_hImage) : 0;
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

// Returns the old handle only if it has the new one's type: putting a bitmap in place of an icon
// gives 0, since the caller would take the result for a bitmap. The handle is kept as given and is
// not deleted here or when the control goes away.
LRESULT CStatic::SetImage(UINT nType, HANDLE hImage)
{
    const LRESULT lPrevious = nType == m_nImageType ? reinterpret_cast<LRESULT>(m_hImage) : 0;
    m_nImageType = nType;
    m_hImage = hImage;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return lPrevious;
}

void CStatic::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    // RestoreDC undoes the parent's colour choices and PaintText's font and background mode in one
    // step, so PaintText need not put anything back.
    const int nSaved = SaveDC(hdc);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    HBRUSH hbrBack = GetControlColors(m_hWnd, hdc, WM_CTLCOLORSTATIC);
    const DWORD dwKind = Kind();
    switch (dwKind) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        const int nColor = dwKind == SS_BLACKRECT  ? COLOR_3DDKSHADOW
                           : dwKind == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                   : COLOR_3DHIGHLIGHT;
        FillRect(hdc, &rc, GetSysColorBrush(nColor));
        break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        const int nColor = dwKind == SS_BLACKFRAME  ? COLOR_3DDKSHADOW
                           : dwKind == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                    : COLOR_3DHIGHLIGHT;
        FrameRect(hdc, &rc, GetSysColorBrush(nColor));
        break;
    }
    case SS_ETCHEDHORZ: {
        // An etched edge is two pixels thick, so this strip holds the whole line, however tall the
        // control is.
        RECT rcLine{rc.left, rc.top, rc.right, rc.top + 2};
        DrawEdge(hdc, &rcLine, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT: {
        RECT rcLine{rc.left, rc.top, rc.left + 2, rc.bottom};
        DrawEdge(hdc, &rcLine, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_ETCHEDFRAME:
        DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT);
        break;
    case SS_ICON:
    case SS_BITMAP:
        FillRect(hdc, &rc, hbrBack);
        PaintImage(hdc, rc);
        break;
    case SS_OWNERDRAW:
    case SS_USERITEM:
    case SS_ENHMETAFILE:
        FillRect(hdc, &rc, hbrBack);
        break;
    default:
        FillRect(hdc, &rc, hbrBack);
        PaintText(hdc, rc);
        break;
    }
    if (Style() & SS_SUNKEN)
        DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT);
    RestoreDC(hdc, nSaved);
    EndPaint(m_hWnd, &ps);
}

void CStatic::PaintText(HDC hdc, RECT rc)
{
    const DWORD dwStyle = Style();
    WCHAR szText[2048];
    // Gets at most 2047 characters and the terminating zero; longer text is cut there.
    const int nLength = GetWindowTextW(m_hWnd, szText, 2048);
    if (nLength == 0)
        return;
    SelectObject(hdc, GetFont());
    SetBkMode(hdc, TRANSPARENT);
    // Comes after the parent has chosen its colours, so grey replaces the parent's text colour.
    if (!IsWindowEnabled(m_hWnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    UINT nFormat = DT_EXPANDTABS;
    switch (Kind()) {
    case SS_CENTER:
        nFormat |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        nFormat |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
        nFormat |= DT_SINGLELINE;
        break;
    case SS_LEFTNOWORDWRAP:
        break;
    default:
        nFormat |= DT_WORDBREAK;
        break;
    }
    if (dwStyle & SS_NOPREFIX)
        nFormat |= DT_NOPREFIX;
    // DT_VCENTER works only with DT_SINGLELINE, so vertical centring gives up word wrapping.
    if (dwStyle & SS_CENTERIMAGE)
        nFormat = (nFormat & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // SS_WORDELLIPSIS, 0xC000, is the other two values combined, so the masked value is compared;
    // testing the bit 0x4000 alone would take it for SS_ENDELLIPSIS.
    switch (dwStyle & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS:
        nFormat = (nFormat & ~DT_WORDBREAK) | DT_END_ELLIPSIS;
        break;
    case SS_PATHELLIPSIS:
        nFormat = (nFormat & ~DT_WORDBREAK) | DT_PATH_ELLIPSIS;
        break;
    case SS_WORDELLIPSIS:
        nFormat = (nFormat & ~DT_WORDBREAK) | DT_WORD_ELLIPSIS;
        break;
    default:
        break;
    }
    DrawTextW(hdc, szText, nLength, &rc, nFormat);
}

void CStatic::PaintImage(HDC hdc, RECT rc)
{
    const SIZE size = GetControlImageSize(m_hImage, m_nImageType);
    int x = rc.left;
    int y = rc.top;
    if (Style() & SS_CENTERIMAGE) {
        // A 32-pixel image in a 100-pixel width starts at 34; a 120-pixel one starts at -10 and is
        // cut equally on both sides.
        x += (rc.right - rc.left - size.cx) / 2;
        y += (rc.bottom - rc.top - size.cy) / 2;
    }
    DrawControlImage(hdc, x, y, m_hImage, m_nImageType);
}

} // namespace

void RegisterStaticClass()
{
    RegisterStandardControlClass<CStatic>(WC_STATIC, CS_DBLCLKS | CS_PARENTDC);
}
