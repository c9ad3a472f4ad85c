// The "Button" class.

#include "platform/controls/Button.h"

#include <algorithm>

#include "platform/base/Rect.h"
#include "platform/controls/ControlPaint.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

// The square of a check box and the circle of a radio button.
constexpr int kButtonMarkSize = 13;
constexpr int kButtonMarkGap = 4;

// A negative d grows the rectangle, as the focus frame around a mark's text needs.
RECT ButtonInset(RECT rc, int d)
{
    return RECT{rc.left + d, rc.top + d, rc.right - d, rc.bottom - d};
}

DWORD ButtonType(DWORD dwStyle)
{
    // The type is a number in the low bits, not a set of flags, so it must be compared with ==. A
    // bit test for BS_DEFPUSHBUTTON (1) would also match BS_AUTORADIOBUTTON (9).
    return dwStyle & BS_TYPEMASK;
}

bool IsButtonCheckType(DWORD dwType)
{
    return dwType == BS_CHECKBOX || dwType == BS_AUTOCHECKBOX || dwType == BS_3STATE || dwType == BS_AUTO3STATE;
}

bool IsButtonRadioType(DWORD dwType)
{
    return dwType == BS_RADIOBUTTON || dwType == BS_AUTORADIOBUTTON;
}

bool IsButtonPushType(DWORD dwType)
{
    return dwType == BS_PUSHBUTTON || dwType == BS_DEFPUSHBUTTON || dwType == BS_PUSHBOX || dwType == BS_USERBUTTON;
}

// A window of the "Button" class with the automatic radio style.
bool IsAutoRadioButton(HWND hWnd)
{
    // The class is checked first because the low style bits mean something else in other window
    // classes. A longer class name is cut to 15 characters and still cannot equal the shorter one.
    WCHAR szClass[16];
    if (!GetClassNameW(hWnd, szClass, 16) || std::u16string_view(szClass) != WC_BUTTON)
        return false;
    return ButtonType(static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE))) == BS_AUTORADIOBUTTON;
}

// Holds the state of one button window of any button type. Mouse, space key and BM_CLICK all end
// in Click, while SetPushed and SetCheck change the look and invalidate, leaving the drawing to
// OnPaint.
class CButton final : public CStandardControl {
public:
    using CStandardControl::CStandardControl;

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    // Read from the window on each use rather than cached, so a style changed by BM_SETSTYLE
    // counts from the next message.
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD Type() const { return ButtonType(Style()); }
    void SetPushed(bool bPushed);
    void SetCheck(UINT nCheck);
    void Click();
    void ClearGroupRadios();
    bool IsPointInside(LPARAM lParam) const;
    LRESULT GetDlgCode() const;

    void OnPaint();
    void PaintPush(HDC hdc, RECT rc, HBRUSH hbrFace, bool bDown);
    void PaintMarkAndText(HDC hdc, RECT rc, HBRUSH hbrBack);
    void PaintGroupBox(HDC hdc, RECT rc, HBRUSH hbrBack);
    // The text or image, within rc; the rectangle it took (for the focus).
    RECT PaintContent(HDC hdc, RECT rc, UINT nAlignDefault);

    // Written only by SetCheck, which keeps it to a value the type allows.
    UINT m_nCheck = BST_UNCHECKED;
    bool m_bPushed = false;   // shown pressed
    bool m_bTracking = false; // a left press is being followed
    // Set by a space press that began here, so a key-up whose key-down went to another window does
    // not click.
    bool m_bSpaceDown = false;
    bool m_bFocus = false;
    // Belongs to whoever sent BM_SETIMAGE: it is not copied or deleted here, so it must stay valid
    // while the button shows it.
    HANDLE m_hImage = nullptr;
    UINT m_nImageType = IMAGE_BITMAP;
};

LRESULT CButton::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_GETDLGCODE:
        return GetDlgCode();
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE; // the paint covers everything
    case WM_ENABLE:
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        // The text is passed on before the repaint is asked for, since painting reads it back from
        // the window.
        const LRESULT lResult = Default(nMessage, wParam, lParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return lResult;
    }
    case WM_SETFOCUS:
        m_bFocus = true;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        if (Style() & BS_NOTIFY)
            NotifyParentCommand(BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_bFocus = false;
        m_bSpaceDown = false;
        // Losing the focus cancels a press made with the space key. A mouse press goes on, because
        // it depends on the capture.
        if (m_bPushed && !m_bTracking)
            SetPushed(false);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        if (Style() & BS_NOTIFY)
            NotifyParentCommand(BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click only sends a notice for these types. For the others
        // it counts as an ordinary press, so two quick clicks on a push button give two
        // BN_CLICKED.
        if (IsButtonRadioType(Type()) || Type() == BS_OWNERDRAW) {
            NotifyParentCommand(BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (Type() == BS_GROUPBOX)
            return 0;
        SetFocus(m_hWnd);
        // The capture keeps moves and the release coming here when the pointer leaves the button.
        SetCapture(m_hWnd);
        m_bTracking = true;
        SetPushed(true);
        return 0;
    case WM_MOUSEMOVE:
        if (m_bTracking)
            SetPushed(IsPointInside(lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!m_bTracking)
            return 0;
        // Worked out before SetPushed(false) below clears the flag it depends on.
        const bool bClick = m_bPushed && IsPointInside(lParam);
        // Tracking ends before ReleaseCapture, so the WM_CAPTURECHANGED that follows finds no
        // press to cancel. Click comes last, because the parent's handler may open a window or
        // destroy this one.
        m_bTracking = false;
        SetPushed(false);
        ReleaseCapture();
        if (bClick)
            Click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // The capture went elsewhere during a press: the press is dropped without a click.
        if (m_bTracking) {
            m_bTracking = false;
            SetPushed(false);
        }
        return 0;
    case WM_KEYDOWN:
        // Bit 30 is set when the key was already down. Skipping such repeats keeps a space held
        // while the focus moves here from pressing this button.
        if (wParam == VK_SPACE && !(lParam & (1 << 30)) && Type() != BS_GROUPBOX) {
            m_bSpaceDown = true;
            SetPushed(true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && m_bSpaceDown) {
            m_bSpaceDown = false;
            // The press may have been undone since the key went down, for example by BM_SETSTATE;
            // then there is no click.
            const bool bClick = m_bPushed;
            SetPushed(false);
            if (bClick)
                Click();
        }
        return 0;
    case WM_NCHITTEST:
        // A group box is only a frame: the controls inside it get the mouse.
        return Type() == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case BM_GETCHECK:
        return IsButtonCheckType(Type()) || IsButtonRadioType(Type()) ? m_nCheck : BST_UNCHECKED;
    case BM_SETCHECK:
        SetCheck(static_cast<UINT>(wParam));
        return 0;
    case BM_GETSTATE:
        // The check value fills the low two bits and the flags lie above it: checked, pushed and
        // focused give 1 + 4 + 8 = 13.
        return m_nCheck | (m_bPushed ? BST_PUSHED : 0) | (m_bFocus ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Changes only the look: no click follows and no press is tracked.
        SetPushed(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // Only the type bits are replaced; the other style bits, such as BS_LEFTTEXT or
        // WS_VISIBLE, stay.
        const DWORD dwStyle = (Style() & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(dwStyle));
        if (LOWORD(lParam))
            InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(m_hWnd) && Type() != BS_GROUPBOX)
            Click();
        return 0;
    case BM_GETIMAGE:
        return wParam == m_nImageType ? reinterpret_cast<LRESULT>(m_hImage) : 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON)
            return 0;
        // One slot serves both image types. Setting an icon over a bitmap returns 0, because no
        // earlier icon was held.
        const LRESULT lPrevious = wParam == m_nImageType ? reinterpret_cast<LRESULT>(m_hImage) : 0;
        m_nImageType = static_cast<UINT>(wParam);
        m_hImage = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return lPrevious;
    }
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

// Tells the dialog code how to treat the button. The default and non-default codes let it move the
// default state between push buttons; check boxes take the plain code at the end.
LRESULT CButton::GetDlgCode() const
{
    switch (Type()) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_USERBUTTON:
    case BS_OWNERDRAW:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

bool CButton::IsPointInside(LPARAM lParam) const
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    // The coordinates are signed: under capture the pointer can be left of or above the window,
    // and -3 arrives as 0xFFFD. The right and bottom edges are outside, so in a width of 80 the
    // last x inside is 79.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

void CButton::SetPushed(bool bPushed)
{
    // Without this test each mouse move during a press would cause a repaint.
    if (m_bPushed == bPushed)
        return;
    m_bPushed = bPushed;
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Brings the value into the type's range and ignores types without a check. BST_INDETERMINATE
// stays on a three-state box but becomes BST_CHECKED on a plain one. The parent gets no notice
// from here.
void CButton::SetCheck(UINT nCheck)
{
    const DWORD dwType = Type();
    if (!IsButtonCheckType(dwType) && !IsButtonRadioType(dwType))
        return;
    const bool bThreeState = dwType == BS_3STATE || dwType == BS_AUTO3STATE;
    nCheck = nCheck == BST_INDETERMINATE && bThreeState ? BST_INDETERMINATE
             : nCheck != BST_UNCHECKED                  ? BST_CHECKED
                                                        : BST_UNCHECKED;
    if (nCheck == m_nCheck)
        return;
    m_nCheck = nCheck;
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CButton::ClearGroupRadios()
{
    // Back to the group's first control, then forward to the next group's start.
    HWND hFirst = m_hWnd;
    // Stops at the control with WS_GROUP, or at the first sibling if none has it. With siblings A
    // (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A, clears A and B, and ends at
    // D.
    while (!(GetWindowLongPtrW(hFirst, GWL_STYLE) & WS_GROUP)) {
        HWND hPrevious = GetWindow(hFirst, GW_HWNDPREV);
        if (!hPrevious)
            break;
        hFirst = hPrevious;
    }
    for (HWND h = hFirst; h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The first control normally has WS_GROUP itself, so it must not end the loop.
        if (h != hFirst && (GetWindowLongPtrW(h, GWL_STYLE) & WS_GROUP))
            break;
        if (h != m_hWnd && IsAutoRadioButton(h))
            SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void CButton::Click()
{
    // Copied while the object surely exists, since the messages sent to other radio buttons can
    // run foreign code. The notice is the last step, and callers of Click touch no member after
    // it.
    const HWND hWnd = m_hWnd;
    switch (Type()) {
    case BS_AUTOCHECKBOX:
        // The automatic types change before the parent is told, so its handler reads the new
        // state. The other types leave the change to the parent.
        SetCheck(m_nCheck == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
        break;
    case BS_AUTO3STATE:
        // Steps through unchecked (0), checked (1) and indeterminate (2), then back to 0.
        SetCheck((m_nCheck + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        SetCheck(BST_CHECKED);
        ClearGroupRadios();
        break;
    default:
        break;
    }
    // The parent may destroy the button while it handles the notice.
    if (IsWindow(hWnd))
        NotifyParentCommand(BN_CLICKED);
}

void CButton::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    // Lets the painting methods leave fonts, brushes and colours selected; RestoreDC puts them
    // back before EndPaint.
    const int nSaved = SaveDC(hdc);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    const DWORD dwType = Type();
    // A check box or radio button with BS_PUSHLIKE is drawn as a push button that stays down while
    // checked. Owner-drawn buttons and group boxes are tested first below, so the flag does not
    // alter their painting.
    const bool bPushLook = IsButtonPushType(dwType) || (Style() & BS_PUSHLIKE);
    HBRUSH hbrBack = GetControlColors(m_hWnd, hdc, bPushLook ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    SelectObject(hdc, GetFont());
    SetBkMode(hdc, TRANSPARENT);
    if (dwType == BS_OWNERDRAW)
        FillRect(hdc, &rc, hbrBack);
    else if (dwType == BS_GROUPBOX)
        PaintGroupBox(hdc, rc, hbrBack);
    else if (bPushLook)
        PaintPush(hdc, rc, hbrBack, m_bPushed || m_nCheck == BST_CHECKED);
    else
        PaintMarkAndText(hdc, rc, hbrBack);
    RestoreDC(hdc, nSaved);
    EndPaint(m_hWnd, &ps);
}

void CButton::PaintPush(HDC hdc, RECT rc, HBRUSH hbrFace, bool bDown)
{
    FillRect(hdc, &rc, hbrFace);
    RECT rcFrame = rc;
    // The default button (or the one that acts as it) has an extra dark outline.
    if (Type() == BS_DEFPUSHBUTTON) {
        FrameRect(hdc, &rcFrame, GetSysColorBrush(COLOR_3DDKSHADOW));
        // The edge moves inside the outline so that it does not paint over it.
        rcFrame = ButtonInset(rcFrame, 1);
    }
    if (Style() & BS_FLAT)
        FrameRect(hdc, &rcFrame, GetSysColorBrush(bDown ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
    else
        DrawEdge(hdc, &rcFrame, bDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // Measured from rc, not rcFrame, so the text does not shift when the button gains or loses the
    // default outline.
    RECT rcContent = ButtonInset(rc, 4);
    // The content moves one pixel right and down at the same size; the focus rectangle stays where
    // it is.
    if (bDown) {
        rcContent.left += 1;
        rcContent.top += 1;
        rcContent.right += 1;
        rcContent.bottom += 1;
    }
    PaintContent(hdc, rcContent, BS_CENTER);
    if (m_bFocus) {
        const RECT rcFocus = ButtonInset(rc, 4);
        DrawFocusRect(hdc, &rcFocus);
    }
}

void CButton::PaintMarkAndText(HDC hdc, RECT rc, HBRUSH hbrBack)
{
    FillRect(hdc, &rc, hbrBack);
    const bool bRight = (Style() & BS_LEFTTEXT) != 0;
    RECT rcMark;
    // Centres the mark: in a height of 21 it starts at (21 - 13) / 2 = 4. In a window lower than
    // the mark it starts at the top.
    rcMark.top = rc.top + std::max(0, (rc.bottom - rc.top - kButtonMarkSize) / 2);
    rcMark.bottom = rcMark.top + kButtonMarkSize;
    rcMark.left = bRight ? rc.right - kButtonMarkSize : rc.left;
    rcMark.right = rcMark.left + kButtonMarkSize;
    const bool bEnabled = IsWindowEnabled(m_hWnd);
    const COLORREF crMark = GetSysColor(bEnabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    // A pressed or disabled mark gets the face colour inside.
    const HBRUSH hbrInside = GetSysColorBrush(bEnabled && !m_bPushed ? COLOR_WINDOW : COLOR_BTNFACE);
    if (IsButtonRadioType(Type())) {
        SelectObject(hdc, GetSysColorBrush(COLOR_BTNSHADOW));
        SelectObject(hdc, GetStockObject(NULL_PEN));
        // A dark disc with a smaller one on top leaves a one-pixel ring. Ellipse leaves out the
        // right and bottom edges and loses one more pixel without a pen, hence the + 1.
        Ellipse(hdc, rcMark.left, rcMark.top, rcMark.right + 1, rcMark.bottom + 1);
        SelectObject(hdc, hbrInside);
        Ellipse(hdc, rcMark.left + 1, rcMark.top + 1, rcMark.right, rcMark.bottom);
        if (m_nCheck == BST_CHECKED) {
            // The DC brush takes any colour without creating an object that would have to be
            // deleted.
            SetDCBrushColor(hdc, crMark);
            SelectObject(hdc, GetStockObject(DC_BRUSH));
            Ellipse(hdc, rcMark.left + 4, rcMark.top + 4, rcMark.right - 3, rcMark.bottom - 3);
        }
    } else {
        RECT rcBox = rcMark;
        // BF_ADJUST shrinks rcBox to the area inside the edge, two pixels a side, so 13 becomes 9.
        DrawEdge(hdc, &rcBox, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(hdc, &rcBox, m_nCheck == BST_INDETERMINATE ? GetSysColorBrush(COLOR_BTNFACE) : hbrInside);
        if (m_nCheck != BST_UNCHECKED) {
            // A tick three pixels thick.
            const COLORREF crTick = m_nCheck == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : crMark;
            HPEN hPen = CreatePen(PS_SOLID, 1, crTick);
            HGDIOBJ hOld = SelectObject(hdc, hPen);
            // Draws the same stroke three times, each one pixel lower. LineTo leaves out its end
            // point, so the last column drawn is 7, inside the nine-pixel box.
            for (int i = 0; i < 3; ++i) {
                MoveToEx(hdc, rcBox.left + 1, rcBox.top + 3 + i, nullptr);
                LineTo(hdc, rcBox.left + 3, rcBox.top + 5 + i);
                LineTo(hdc, rcBox.left + 8, rcBox.top + i);
            }
            // The old pen goes back first, because a pen still selected into a DC must not be
            // deleted.
            SelectObject(hdc, hOld);
            DeleteObject(hPen);
        }
    }
    RECT rcText = rc;
    if (bRight)
        rcText.right = rcMark.left - kButtonMarkGap;
    else
        rcText.left = rcMark.right + kButtonMarkGap;
    const RECT rcUsed = PaintContent(hdc, rcText, bRight ? BS_RIGHT : BS_LEFT);
    if (m_bFocus) {
        // One pixel larger than the text, but never outside the client area.
        const RECT rcFocus = IntersectRects(ButtonInset(rcUsed, -1), rc);
        DrawFocusRect(hdc, &rcFocus);
    }
}

void CButton::PaintGroupBox(HDC hdc, RECT rc, HBRUSH hbrBack)
{
    FillRect(hdc, &rc, hbrBack);
    WCHAR szText[512];
    const int nLength = GetWindowTextW(m_hWnd, szText, 512);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    RECT rcFrame = rc;
    // The frame starts half a text height down, so its top line runs behind the middle of the
    // caption: with a height of 16, at 8. The metrics are those of the font OnPaint selected.
    rcFrame.top += tm.tmHeight / 2;
    DrawEdge(hdc, &rcFrame, EDGE_ETCHED, BF_RECT);
    if (nLength == 0)
        return;
    RECT rcText{rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
    // Only measures: it sets the right edge to the text's width.
    DrawTextW(hdc, szText, nLength, &rcText, DT_SINGLELINE | DT_CALCRECT);
    rcText.right = std::min(rcText.right + 2, rc.right - 6);
    // Widened for the fill alone, which breaks the frame line with two pixels free on each side. A
    // caption 50 wide is measured as 8 to 58, filled from 6 to 60 and drawn at 8.
    rcText.left -= 2;
    FillRect(hdc, &rcText, hbrBack);
    rcText.left += 2;
    DrawTextW(hdc, szText, nLength, &rcText, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

RECT CButton::PaintContent(HDC hdc, RECT rc, UINT nAlignDefault)
{
    const DWORD dwStyle = Style();
    // An image needs both the style bit and a handle; otherwise the text is drawn.
    if ((dwStyle & (BS_ICON | BS_BITMAP)) && m_hImage) {
        const SIZE size = GetControlImageSize(m_hImage, m_nImageType);
        const int x = rc.left + std::max(0, (rc.right - rc.left - size.cx) / 2);
        const int y = rc.top + std::max(0, (rc.bottom - rc.top - size.cy) / 2);
        DrawControlImage(hdc, x, y, m_hImage, m_nImageType);
        return RECT{x, y, x + size.cx, y + size.cy};
    }
    WCHAR szText[1024];
    const int nLength = GetWindowTextW(m_hWnd, szText, 1024);
    // DT_VCENTER works only with DT_SINGLELINE, so several lines are centred by hand further down.
    UINT nFormat = dwStyle & BS_MULTILINE ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
    // BS_CENTER is the left and right bits together, so it also serves as the mask. With neither
    // bit set, the caller's default applies.
    UINT nAlign = dwStyle & BS_CENTER ? dwStyle & BS_CENTER : nAlignDefault;
    nFormat |= nAlign == BS_CENTER ? DT_CENTER : nAlign == BS_RIGHT ? DT_RIGHT : DT_LEFT;
    // An enabled button keeps the text colour already set in the DC.
    if (!IsWindowEnabled(m_hWnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    RECT rcText = rc;
    if (dwStyle & BS_MULTILINE) {
        // Centre the block of lines vertically.
        RECT rcCalc = rc;
        DrawTextW(hdc, szText, nLength, &rcCalc, nFormat | DT_CALCRECT);
        const int nHeight = rcCalc.bottom - rcCalc.top;
        rcText.top = rc.top + std::max(0, (rc.bottom - rc.top - nHeight) / 2);
    }
    DrawTextW(hdc, szText, nLength, &rcText, nFormat);
    // The text's own box, for the focus rectangle.
    RECT rcUsed = rc;
    DrawTextW(hdc, szText, nLength, &rcUsed, (nFormat & ~DT_VCENTER) | DT_CALCRECT);
    const int cx = rcUsed.right - rcUsed.left;
    const int cy = rcUsed.bottom - rcUsed.top;
    // Measuring gives a size, not the place where the text was drawn, so the position is worked
    // out from the alignment: 40 wide, centred in 0 to 100, starts at 30.
    const int x = nFormat & DT_CENTER  ? rc.left + (rc.right - rc.left - cx) / 2
                  : nFormat & DT_RIGHT ? rc.right - cx
                                       : rc.left;
    const int y = rc.top + std::max(0, (rc.bottom - rc.top - cy) / 2);
    return RECT{x, y, x + cx, y + cy};
}

} // namespace

void RegisterButtonClass()
{
    // CS_DBLCLKS makes WM_LBUTTONDBLCLK arrive; without it BN_DOUBLECLICKED would not be sent for
    // real double clicks.
    RegisterStandardControlClass<CButton>(WC_BUTTON, CS_DBLCLKS | CS_PARENTDC);
}
