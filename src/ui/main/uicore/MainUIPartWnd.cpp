/*
 * Paints a coloured child window with one line of centred text, which doubles as the status text
 * when the window stands in for the status bar.
 */
#include "ui/main/uicore/MainUIPartWnd.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

constexpr COLORREF kMainUIPartTextColor = RGB(40, 40, 40);

} // namespace

CMainUIPartWnd::CMainUIPartWnd(const CWString& strCaption, COLORREF crFill, VXSize idealSize)
    : m_strText(strCaption), m_crFill(crFill), m_idealSize(idealSize)
{
}

bool CMainUIPartWnd::CreatePart(const VXWndRef& refParent)
{
    return CreateChildWindow(this, CWString(), c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                             refParent);
}

// The same text again causes no repaint. Before the window exists the text is only stored, and the
// first paint shows it.
void CMainUIPartWnd::SetText(const CWString& strText)
{
    if (m_strText == strText)
        return;
    m_strText = strText;
    if (GetHwnd())
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

void CMainUIPartWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    const HBRUSH hBrush = CreateSolidBrush(m_crFill);
    FillRect(pPaint->hdc, &rc, hBrush);
    DeleteObject(hBrush);
    // The caption keeps clear of the edges, where the layout's checks look for the colour.
    rc.left += 4;
    rc.top += 4;
    rc.right -= 4;
    rc.bottom -= 4;
    SetBkMode(pPaint->hdc, TRANSPARENT);
    SetTextColor(pPaint->hdc, kMainUIPartTextColor);
    // With a 100 by 20 client area the text gets 4 to 96 across and 4 to 16 down; text too wide
    // for that ends in an ellipsis.
    DrawTextW(pPaint->hdc, m_strText.GetString(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}
