// The "ListBox" control: painting, by itself or by the owner (WM_DRAWITEM).

#include <algorithm>

#include "platform/controls/ControlPaint.h"
#include "platform/controls/ListBoxControl.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

// Paints the list box rows that are on screen, as text in the control's own colours or by handing
// the row to the notify window through WM_DRAWITEM. The paint pass prepares the device context
// once, then walks down from the top index and gives the row routine a rectangle already shifted
// by both scroll positions. The row routine relies on that font and transparent text mode, and
// works out selection and focus from the control's shared state.
void CListBoxControl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rcClient{};
    GetClientRect(m_hWnd, &rcClient);
    const COLORREF crText = FillControlBackground(m_hWnd, NotifyWindow(), hdc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
    HGDIOBJ hOldFont = SelectObject(hdc, GetFont());
    SetBkMode(hdc, TRANSPARENT);
    // Only the rows on screen are drawn.
    const int nRows = (rcClient.bottom + m_nItemHeight - 1) / std::max(1, m_nItemHeight);
    // The row count is rounded up so that a partly visible last row is drawn: a client height of
    // 100 with rows of 16 gives (100 + 15) / 16 = 7 rows. The minimum stops at the last item.
    const int nLast = std::min(Count(), m_nTop + nRows);
    for (int nIndex = m_nTop; nIndex < nLast; ++nIndex) {
        const int nTop = (nIndex - m_nTop) * m_nItemHeight;
        // A row spans the wider of client and extent, moved left by the scroll: client 200, extent
        // 300, scrolled 50 gives -50 to 250.
        const int nRight = std::max(static_cast<int>(rcClient.right), m_nHorizontalExtent) - m_nLeft;
        DrawItem(hdc, nIndex, RECT{-m_nLeft, nTop, nRight, nTop + m_nItemHeight}, crText);
    }
    SelectObject(hdc, hOldFont);
    EndPaint(m_hWnd, &ps);
}

void CListBoxControl::DrawItem(HDC hdc, int nIndex, const RECT& rc, COLORREF crText)
{
    const SItem& item = m_aItems[static_cast<size_t>(nIndex)];
    const bool bSelected = IsMultiple() ? item.bSelected : nIndex == m_nCurSel;
    const bool bFocus = m_bFocused && nIndex == m_nCaret;
    if (IsOwnerDraw()) {
        UINT nState = 0;
        if (bSelected)
            nState |= ODS_SELECTED;
        if (bFocus)
            nState |= ODS_FOCUS;
        if (!IsWindowEnabled(m_hWnd))
            nState |= ODS_DISABLED;
        DRAWITEMSTRUCT dis{ODT_LISTBOX, GetControlId(), static_cast<UINT>(nIndex), ODA_DRAWENTIRE, nState, m_hWnd, hdc,
                           rc,          item.nData};
        if (HWND hParent = NotifyWindow())
            SendMessageW(hParent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (bSelected) {
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(hdc, crText);
    }
    RECT rcText{rc.left + 2, rc.top, rc.right - 2, rc.bottom};
    DrawTextW(hdc, item.strText.c_str(), static_cast<int>(item.strText.size()), &rcText,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (bFocus)
        DrawFocusRect(hdc, &rc);
}
