/*
 * Wraps a Windows edit control so that it paints in its own colours and reports its size and text
 * insets. Create picks styles and colours before the window exists, then has them applied again
 * and installs the font, text limit and margins. Colour changes go through SetColours, which
 * stores them and passes them to ApplyColours; the actual painting colours are handed over when
 * the parent reflects its colour notices to OnChildNotify. The font and background brush belong to
 * the object and are freed when the window is destroyed or, failing that, by the destructor.
 */
#include "ui/framework/controls/EditCtrlEx.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kEditExTextColour = 24;
constexpr int kEditExBackColour = 27;
constexpr int kEditExAlternateBackColour = 29;

SIZE EditExMeasure(HFONT hFont, const CWString& strText)
{
    // Empty text still gets the font's height, with a width of 0, while a failed measurement gives
    // 0 by 0.
    SIZE size{};
    const HDC hDC = CreateCompatibleDC(nullptr);
    const HGDIOBJ hOld = SelectObject(hDC, hFont ? hFont : GetStockObject(DEFAULT_GUI_FONT));
    if (strText.IsEmpty()) {
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(hDC, &metrics))
            size.cy = metrics.tmHeight;
    } else if (!GetTextExtentPoint32W(hDC, strText.GetString(), strText.GetLength(), &size)) {
        size = SIZE{};
    }
    // The old font goes back in first, so that the measured font is not still selected when the DC
    // is deleted.
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    return size;
}

} // namespace

HFONT CreateDefaultUiFont(int nSizePercent, int nWeightPercent)
{
    const FontDesc desc = GetDefaultFontDesc();
    LOGFONTW logFont{};
    const int nHeight = std::abs(desc.m_nHeight);
    // A negative lfHeight asks for character height rather than cell height. Adding 50 rounds to
    // the nearest unit: height 12 at 110 percent gives (1320 + 50) / 100 = 13, stored as -13.
    logFont.lfHeight = nHeight ? -(nHeight * nSizePercent + 50) / 100 : 0;
    logFont.lfWeight = desc.m_nWeight * nWeightPercent / 100;
    logFont.lfItalic = desc.m_bItalic ? 1 : 0;
    logFont.lfUnderline = desc.m_bUnderline ? 1 : 0;
    // A longer face name is cut so that the zeroed structure keeps a terminating null.
    const size_t nFace = std::min(desc.m_strFace.size(), std::size(logFont.lfFaceName) - 1);
    std::copy_n(desc.m_strFace.data(), nFace, logFont.lfFaceName);
    return CreateFontIndirectW(&logFont);
}

CEditCtrlEx::~CEditCtrlEx()
{
    DeleteGdiObjects();
}

// Clearing the handles makes a second call harmless, which happens when WM_DESTROY is followed by
// the destructor.
void CEditCtrlEx::DeleteGdiObjects()
{
    if (m_hBackBrush)
        DeleteObject(m_hBackBrush);
    if (m_hOwnFont)
        DeleteObject(m_hOwnFont);
    m_hBackBrush = nullptr;
    m_hOwnFont = nullptr;
}

BOOL CEditCtrlEx::Create(CWnd* pParent, UINT nID, bool bClientEdge, bool bMultiLine, COLORREF crText, int nTextLimit,
                         const RECT& rc, int nFrame, COLORREF crBack)
{
    m_nFrame = nFrame;
    m_bClientEdge = bClientEdge;
    // Reset before SetColours, which reads it to choose the default background.
    m_bAlternateBackground = false;
    SetColours(crText, crBack);
    DWORD nStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    nStyle |= bMultiLine ? (ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN) : (ES_AUTOHSCROLL | ES_AUTOVSCROLL);
    const DWORD nExStyle = WS_EX_NOPARENTNOTIFY | (bClientEdge ? WS_EX_CLIENTEDGE : 0);
    if (!CreateEx(nExStyle, WC_EDITW, u"", nStyle, rc, pParent, nID))
        return FALSE;
    // The SetColours call above ran without a window, so its ApplyColours returned early.
    ApplyColours();
    if (m_hOwnFont)
        DeleteObject(m_hOwnFont);
    m_hOwnFont = CreateDefaultUiFont();
    SetFont(m_hOwnFont, TRUE);
    LimitText(nTextLimit);
    SetMargins(2, 2);
    return TRUE;
}

int CEditCtrlEx::SetColours(COLORREF crText, COLORREF crBack)
{
    m_crText = (crText == CLR_INVALID ? GetProductInfoInt(kEditExTextColour) : crText) & 0xFFFFFF;
    // The alternate flag matters only here, so changing it shows no effect until SetColours runs
    // again with CLR_INVALID as the background.
    const int nBackId = m_bAlternateBackground ? kEditExAlternateBackColour : kEditExBackColour;
    m_crBack = (crBack == CLR_INVALID ? GetProductInfoInt(nBackId) : crBack) & 0xFFFFFF;
    ApplyColours();
    return 1;
}

void CEditCtrlEx::ApplyColours()
{
    if (!m_hWnd)
        return;
    VXEditStyling styling;
    styling.crText = m_crText;
    styling.crBack = m_crBack;
    styling.nFrame = m_nFrame;
    // SendMessage returns only after the message is handled, so the structure can live on the
    // stack.
    SendMessage(kVXEditStylingMessage, 0, reinterpret_cast<LPARAM>(&styling));
    if (styling.hFont)
        DeleteObject(styling.hFont);
    Invalidate(TRUE);
}

void CEditCtrlEx::SetText(const CWString& strText, const CWString& strCue, int nEnable)
{
    // Without a window only the cue is stored; the text and the enabled state are not.
    m_strCue = strCue;
    if (!m_hWnd)
        return;
    SetCueBanner(m_strCue.GetString());
    SetWindowText(strText.GetString());
    if (nEnable != -1)
        EnableWindow(nEnable != 0);
}

CWString CEditCtrlEx::GetText() const
{
    return m_hWnd ? GetWindowText() : CWString();
}

SIZE CEditCtrlEx::GetIdealSize(int nLines) const
{
    // The 4 added to the width below matches the two margins of 2 set in Create. With a client
    // edge and a frame the borders come to 8, so three lines of height 16 need 3 * 16 + 8 = 56.
    const int nBorders = (m_bClientEdge ? 4 : 0) + (m_nFrame != 0 ? 4 : 0);
    const SIZE text = EditExMeasure(m_hOwnFont, GetText());
    const SIZE line = EditExMeasure(m_hOwnFont, CWString(u"Ay"));
    return SIZE{text.cx + 4 + nBorders, nLines * line.cy + nBorders};
}

RECT CEditCtrlEx::GetTextInsets() const
{
    RECT rcWindow{};
    RECT rcFormat{};
    // The window rectangle is in screen coordinates and the formatting rectangle in client ones,
    // so the latter is mapped before the two are subtracted.
    GetWindowRect(&rcWindow);
    GetRect(&rcFormat);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rcFormat), 2);
    return RECT{rcFormat.left - rcWindow.left, rcFormat.top - rcWindow.top, rcWindow.right - rcFormat.right,
                rcWindow.bottom - rcFormat.bottom};
}

BOOL CEditCtrlEx::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN && pMsg->wParam == 'A' &&
        (GetKeyState(VK_CONTROL) & 0x8000)) {
        SetSel(0, -1);
        // Reporting the key as handled keeps it from being translated into a control character for
        // the edit.
        return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}

BOOL CEditCtrlEx::OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A disabled or read-only edit sends WM_CTLCOLORSTATIC, so both notices are needed to keep the
    // colours in those states.
    if (nMessage != WM_CTLCOLOREDIT && nMessage != WM_CTLCOLORSTATIC)
        return CEdit::OnChildNotify(nMessage, wParam, lParam, pResult);
    const HDC hDC = reinterpret_cast<HDC>(wParam);
    SetTextColor(hDC, m_crText);
    SetBkColor(hDC, m_crBack);
    if (m_hBackBrush)
        DeleteObject(m_hBackBrush);
    // The system paints with this brush after the return, so it must stay alive until the next
    // notice or DeleteGdiObjects.
    m_hBackBrush = CreateSolidBrush(m_crBack);
    if (pResult)
        *pResult = reinterpret_cast<LRESULT>(m_hBackBrush);
    return TRUE;
}

bool CEditCtrlEx::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_SIZE: {
        int nStart = 0;
        int nEnd = 0;
        // Read before the default handling; if the selection covered all of a non-empty text, it
        // is collapsed and made again at the new size.
        GetSel(nStart, nEnd);
        nResult = Default();
        if (nStart == 0 && nEnd == GetText().GetLength() && nEnd > 0) {
            SendMessage(EM_SETSEL, 0, 0);
            SendMessage(EM_SETSEL, 0, -1);
        }
        return true;
    }
    case WM_GETDLGCODE:
        if (!(GetStyle() & ES_MULTILINE))
            break;
        // Claims Tab, Return and the arrows, which a dialog would otherwise use for navigation.
        // Single-line edits keep the base class's answer.
        nResult = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_HASSETSEL | DLGC_WANTCHARS;
        return true;
    case WM_DESTROY:
        nResult = Default();
        DeleteGdiObjects();
        return true;
    default:
        break;
    }
    return CEdit::OnMessage(nMessage, wParam, lParam, nResult);
}
