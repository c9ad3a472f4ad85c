/*
 * Implements two link controls that share one gate for opening targets: OpenLinkTarget classifies
 * the text and hands it on only when it is accepted. VXStaticLink gets there from a click or
 * Return through OpenLink, CHyperLink from the mouse or Space through Open, and both post
 * WM_COMMAND to the parent instead when set to do so. The opener is one static function object, so
 * replacing it affects both controls. CHyperLink makes its font and tooltip in PreSubclassWindow,
 * so a target and style set before that take effect there.
 */
#include "ui/framework/controls/HyperLink.h"

#include <cctype>
#include <string>
#include <sys/stat.h>

#include "platform/controls/Tooltip.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/shell/ProgramLaunch.h"
#include "platform/window/Beep.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "system/process/RunProgram.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/DrawContext.h"

namespace {

VXStaticLink::FLinkOpener& LinkOpener()
{
    static VXStaticLink::FLinkOpener s_fnOpener;
    return s_fnOpener;
}

bool LinkIsWebAddress(const CWString& strLink)
{
    for (const char16_t* pszScheme : {u"http://", u"https://"}) {
        const int nLength = static_cast<int>(std::char_traits<char16_t>::length(pszScheme));
        if (strLink.StartsWith(pszScheme, ECase::Insensitive) && strLink.GetLength() > nLength)
            return true;
    }
    return false;
}

// The path of a "file://" address: its %XX escapes are UTF-8 bytes. False for a bad escape or
// an escaped NUL, which would cut the path short.
bool LinkFileAddressPath(const CWString& strAddress, std::string& strPath)
{
    const std::string strRaw = strAddress.MidFrom(7).ToUtf8();
    strPath.clear();
    for (size_t i = 0; i < strRaw.size(); ++i) {
        if (strRaw[i] != '%') {
            strPath += strRaw[i];
            continue;
        }
        // Both digits must lie inside the string: "%4" at the end is refused. Checking them here
        // also means std::stoi can't throw below. The casts are needed since isxdigit is undefined
        // for negative char values.
        if (i + 2 >= strRaw.size() || !std::isxdigit(static_cast<unsigned char>(strRaw[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(strRaw[i + 2])))
            return false;
        const char ch = static_cast<char>(std::stoi(strRaw.substr(i + 1, 2), nullptr, 16));
        if (ch == '\0')
            return false;
        strPath += ch;
        i += 2;
    }
    return true;
}

} // namespace

EVXLinkTarget ClassifyLinkTarget(const CWString& strLink)
{
    if (LinkIsWebAddress(strLink))
        return EVXLinkTarget::Web;
    std::string strUtf8 = strLink.ToUtf8();
    if (strLink.StartsWith(u"file://", ECase::Insensitive) && !LinkFileAddressPath(strLink, strUtf8))
        return EVXLinkTarget::Refused;
    // Relative paths would depend on the working folder; programs would be run, not opened.
    if (strUtf8.empty() || strUtf8[0] != '/')
        return EVXLinkTarget::Refused;
    struct stat st {};
    if (::stat(strUtf8.c_str(), &st) != 0 || IsExecutableProgram(strUtf8))
        return EVXLinkTarget::Refused;
    return EVXLinkTarget::File;
}

// Classification runs before the opener is chosen, so a replaced opener also receives accepted
// targets only. It gets the text as given, escapes included.
bool OpenLinkTarget(const CWString& strTarget)
{
    if (ClassifyLinkTarget(strTarget) == EVXLinkTarget::Refused)
        return false;
    return LinkOpener() ? LinkOpener()(strTarget) : OpenUrl(strTarget);
}

VXStaticLink::FLinkOpener VXStaticLink::SetLinkOpener(FLinkOpener fnOpener)
{
    FLinkOpener fnPrevious = std::move(LinkOpener());
    LinkOpener() = std::move(fnOpener);
    return fnPrevious;
}

bool VXStaticLink::OpenLink()
{
    CKeepAlive keep(this);
    if (commandMode) {
        if (IsWindow())
            PostMessageW(GetParent(m_hWnd), WM_COMMAND,
                         static_cast<WPARAM>(static_cast<WORD>(GetWindowLongPtrW(m_hWnd, GWL_ID))), 0);
        return true;
    }
    if (!OpenLinkTarget(link)) {
        MessageBeep(MB_ICONWARNING);
        CWString strText = Translate(CWString(u"Can't open link:\r\n\r\n"));
        strText += link;
        ShowMessageBox(strText, Translate(CWString(u"Information")));
        return false;
    }
    if (IsWindow())
        InvalidateRect(nullptr, true);
    return true;
}

bool VXStaticLink::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    CGdiObjectHolder underlined;
    const HFONT hBase = font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const bool bMade = underlined.CreateDerivedFont(hBase, -1, 1);
    return PaintLabel(dc, rcClient, bMade ? underlined.GetFont() : font);
}

void VXStaticLink::OnMouseMove(VXPoint pt)
{
    CKeepAlive keep(this);
    VXStatic::OnMouseMove(pt);
    if (IsWindow())
        InvalidateRect(nullptr, true);
}

void VXStaticLink::OnLButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    VXStatic::OnLButtonDown(pt);
    pressed = true;
}

void VXStaticLink::OnLButtonUp(VXPoint pt)
{
    CKeepAlive keep(this);
    VXStatic::OnLButtonUp(pt);
    if (!pressed)
        return;
    // Cleared before opening, so a further button-up that arrives while the message box is open
    // doesn't open the link again. A release off the text clears it too and opens nothing.
    pressed = false;
    if (VXRect::PtInRect(&textRect, pt.x, pt.y))
        OpenLink();
}

void VXStaticLink::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    CKeepAlive keep(this);
    VXStatic::OnKeyDown(nKey, nRepeat, nFlags);
    if (nKey == VK_RETURN && IsWindow())
        OpenLink();
}

bool VXStaticLink::OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage)
{
    POINT pt{};
    GetCursorPos(&pt);
    if (m_hWnd)
        ::ScreenToClient(m_hWnd, &pt);
    if (!VXRect::PtInRect(&textRect, pt.x, pt.y))
        return VXStatic::OnSetCursor(refWnd, nHitCode, nMouseMessage);
    SetCursorId(kVXCursorHand);
    return true;
}

void VXStaticLink::OnCreateChildren()
{
    VXStatic::OnCreateChildren();
    // Return reaches the label only when it has the focus; the tab stop lets the keyboard move it
    // there.
    ModifyStyle(0, WS_TABSTOP);
}

void VXStaticLink::OnMouseLeave()
{
    pressed = false;
    if (IsWindow())
        InvalidateRect(nullptr, true);
}

// ---- CHyperLink

CHyperLink::CHyperLink() = default;

CHyperLink::~CHyperLink()
{
    // The tooltip is owned by the control's window and goes with it, so the handle may already be
    // dead here. The font has to be deleted here because WM_SETFONT doesn't hand it over.
    if (m_hToolTip && ::IsWindow(m_hToolTip))
        ::DestroyWindow(m_hToolTip);
    if (m_hLinkFont)
        DeleteObject(m_hLinkFont);
}

void CHyperLink::Redraw()
{
    if (m_hWnd)
        Invalidate(TRUE);
}

COLORREF CHyperLink::GetLinkColour() const
{
    // Hover beats pressed, and pressed beats visited. The default style, 1 + 4 + 16 = 21, lacks
    // the hover bit, so hovering changes no colour unless that bit is set.
    if (m_bHover && (m_nStyle & c_nHoverColour))
        return RGB(255, 0, 0);
    if (!(m_nStyle & c_nNoPressedColour) && m_bPressed)
        return RGB(0, 128, 128);
    return m_bVisited ? RGB(128, 0, 128) : RGB(0, 0, 255);
}

void CHyperLink::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    // Mouse messages reach a label only with SS_NOTIFY.
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | SS_NOTIFY);
    const CWString strText = GetWindowText();
    // An empty target takes the translated window text, and an empty window text then shows the
    // target, so one of the two is enough.
    if (m_strTarget.IsEmpty())
        m_strTarget = Translate(strText);
    if (strText.IsEmpty())
        SetWindowText(m_strTarget.GetString());
    if (const HFONT hFont = GetFont()) {
        LOGFONTW logFont{};
        if (GetObjectW(hFont, sizeof(logFont), &logFont)) {
            logFont.lfUnderline = (m_nStyle & c_nUnderline) ? 1 : 0;
            m_hLinkFont = CreateFontIndirectW(&logFont);
        }
    }
    if (m_hLinkFont) {
        SetFont(m_hLinkFont, FALSE);
        SizeToText();
    } else {
        m_nStyle &= ~c_nSizeToText;
    }
    m_hToolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                   m_hWnd, nullptr, nullptr, nullptr);
    if (!m_hToolTip)
        return;
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = m_hWnd;
    // SetTarget finds this tool again by the same hwnd and id, so the two must match.
    info.uId = 1;
    ::GetClientRect(m_hWnd, &info.rect);
    info.lpszText = const_cast<LPWSTR>(m_strTarget.GetString());
    ::SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CHyperLink::SetTarget(const CWString& strTarget)
{
    m_strTarget = strTarget;
    if (!m_hWnd)
        return;
    // The control doesn't erase its own background (see the null brush in OnChildNotify), so
    // hiding it makes the parent repaint the old area before the new size shows.
    ShowWindow(SW_HIDE);
    SizeToText();
    if (m_hToolTip) {
        TTTOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.hwnd = m_hWnd;
        info.uId = 1;
        info.lpszText = const_cast<LPWSTR>(m_strTarget.GetString());
        ::SendMessageW(m_hToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    }
    ShowWindow(SW_SHOW);
}

void CHyperLink::SetLinkText(const CWString& strText)
{
    if (!m_hWnd)
        return;
    ShowWindow(SW_HIDE);
    SetWindowText(strText.GetString());
    SizeToText();
    ShowWindow(SW_SHOW);
}

CWString CHyperLink::GetLinkText()
{
    if (!m_hWnd)
        return CWString();
    if (!m_bTextTranslated) {
        // The flag limits this to one translation: text set after the first call is returned as it
        // is.
        m_bTextTranslated = true;
        SetWindowText(Translate(GetWindowText()).GetString());
    }
    return GetWindowText();
}

void CHyperLink::SizeToText()
{
    if (!m_hWnd || !(m_nStyle & c_nSizeToText))
        return;
    const CWString strText = GetWindowText();
    SIZE size{};
    if (const HDC hDC = ::GetDC(m_hWnd)) {
        const HGDIOBJ hOld = SelectObject(hDC, m_hLinkFont);
        if (!GetTextExtentPoint32W(hDC, strText.GetString(), strText.GetLength(), &size))
            size = SIZE{};
        SelectObject(hDC, hOld);
        ::ReleaseDC(m_hWnd, hDC);
    }
    RECT rcWindow{};
    RECT rcClient{};
    GetWindowRect(&rcWindow);
    GetClientRect(&rcClient);
    // The client rectangle starts at 0, so its right edge is its width and the difference is the
    // frame. A window 200 wide with a client width of 196 and text 80 wide becomes 84.
    const LONG nExtraX = (rcWindow.right - rcWindow.left) - rcClient.right;
    const LONG nExtraY = (rcWindow.bottom - rcWindow.top) - rcClient.bottom;
    const LONG nWidth = size.cx + nExtraX;
    const LONG nHeight = size.cy + nExtraY;
    const DWORD nStyle = GetStyle();
    if (nStyle & SS_CENTERIMAGE) {
        const LONG nShrink = ((rcWindow.bottom - rcWindow.top) - nHeight) / 2;
        rcWindow.top += nShrink;
        rcWindow.bottom = rcWindow.top + nHeight;
    } else {
        rcWindow.bottom = rcWindow.top + nHeight;
    }
    // The edge that matches the alignment stays put. For a window from 100 to 300 and a new width
    // of 84, centred text gives 158 to 242, right-aligned 216 to 300 and left-aligned 100 to 184.
    // The type is a value, not a set of bits, hence the mask and comparison.
    if ((nStyle & SS_TYPEMASK) == SS_CENTER) {
        const LONG nShrink = ((rcWindow.right - rcWindow.left) - nWidth) / 2;
        rcWindow.left += nShrink;
        rcWindow.right = rcWindow.left + nWidth;
    } else if ((nStyle & SS_TYPEMASK) == SS_RIGHT) {
        rcWindow.left = rcWindow.right - nWidth;
    } else {
        rcWindow.right = rcWindow.left + nWidth;
    }
    if (const HWND hParent = ::GetParent(m_hWnd))
        ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rcWindow), 2);
    MoveWindow(rcWindow, TRUE);
}

bool CHyperLink::Open()
{
    if (m_bPostCommand) {
        if (CWnd* pParent = GetParent())
            pParent->PostMessage(WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(GetDlgCtrlID())), 0);
        return true;
    }
    if (OpenLinkTarget(m_strTarget)) {
        m_bVisited = true;
        Redraw();
        return true;
    }
    MessageBeep(MB_ICONWARNING);
    ShowMessageBox(Translate(CWString(u"Can't open link:\n\n")) + m_strTarget, Translate(CWString(u"Information")));
    return false;
}

BOOL CHyperLink::PreTranslateMessage(MSG* pMsg)
{
    // The tool is added without TTF_SUBCLASS, so the tooltip learns of mouse messages only through
    // this relay.
    if (m_hToolTip && pMsg)
        ::SendMessageW(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
    return CStatic::PreTranslateMessage(pMsg);
}

BOOL CHyperLink::OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (nMessage != WM_CTLCOLORSTATIC)
        return CStatic::OnChildNotify(nMessage, wParam, lParam, pResult);
    const HDC hDC = reinterpret_cast<HDC>(wParam);
    SetTextColor(hDC, GetLinkColour());
    SetBkMode(hDC, TRANSPARENT);
    if (pResult)
        *pResult = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    return TRUE;
}

bool CHyperLink::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_MOUSEMOVE:
        if (!m_bHover) {
            m_bHover = true;
            Redraw();
            // Leave tracking ends with one WM_MOUSELEAVE, so it is requested again at the first
            // move of each hover.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
        }
        break;
    case WM_MOUSELEAVE:
        m_bHover = false;
        Redraw();
        break;
    case WM_SETCURSOR:
        VXWnd::SetCursorId(kVXCursorHand);
        nResult = TRUE;
        return true;
    case WM_LBUTTONDOWN:
        if (m_nStyle & c_nFocusOnClick)
            SetFocus();
        if (m_nStyle & c_nOpenOnButtonDown)
            Open();
        m_bPressed = true;
        break;
    case WM_LBUTTONUP:
        // With c_nOpenOnButtonDown the press has already opened the link, so the release must not
        // do it again.
        if (m_bPressed && !(m_nStyle & c_nOpenOnButtonDown))
            Open();
        break;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            Open();
            nResult = 0;
            return true;
        }
        break;
    case WM_SETFOCUS:
        // The default handling runs first and its result is kept; returning true then keeps the
        // base class from handling the message twice. Focus alone sets m_bPressed, so a focused
        // link has the pressed colour unless c_nNoPressedColour is set or hover wins.
        nResult = Default();
        m_bPressed = true;
        Redraw();
        return true;
    case WM_KILLFOCUS:
        nResult = Default();
        m_bHover = false;
        m_bPressed = false;
        Redraw();
        return true;
    default:
        break;
    }
    return CStatic::OnMessage(nMessage, wParam, lParam, nResult);
}
