// SysTabControl32.

#include "platform/controls/TabControl.h"

#include <algorithm>
#include <vector>

#include "core/WString.h"
#include "platform/controls/StandardControl.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"

namespace {

// Keeps the tabs as a list with their rectangles worked out in advance, and draws, hit-tests and
// reports from those stored rectangles. Whatever alters the items, font, images, padding or size
// must therefore go through Changed, which lays the tabs out again and asks for a repaint. Clicks
// and keys lead to SelectByUser, which lets the parent refuse before the selection moves and tells
// it afterwards; TCM_SETCURSEL writes the selection directly. The display area is not stored:
// AdjustRect derives it from the row count of the last layout.
constexpr LONG kTabEdge = 2;      // the raised edge round tabs and display area
constexpr LONG kTabButtonGap = 3; // between TCS_BUTTONS buttons

// A new item has no text, no image (-1) and an empty rectangle; the rectangle, in client
// coordinates, means something only after Layout has run.
struct STabItem {
    CWString strText;
    int nImage = -1;
    LPARAM lParam = 0;
    DWORD dwState = 0;
    RECT rc{}; // laid out
};

class CTabControl final : public CStandardControl {
public:
    explicit CTabControl(HWND hWnd) : CStandardControl(hWnd) {}

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    int Count() const { return static_cast<int>(m_aItems.size()); }
    // Refuses -1 as well, so a missed hit test or an absent selection can be passed in unchecked.
    bool Valid(int nIndex) const { return nIndex >= 0 && nIndex < Count(); }
    void Changed()
    {
        Layout();
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    void Layout();
    LONG RowHeight() const;
    // The display area for a client rectangle (bLarger: the reverse).
    void AdjustRect(bool bLarger, RECT& rc) const;
    int HitTest(POINT pt, UINT* pnFlags) const;
    // Selects nIndex as the user does: asks, changes, tells. False when refused or no change.
    bool SelectByUser(int nIndex);
    int SetItem(int nIndex, const TCITEMW& item, bool bInsert);
    BOOL GetItem(int nIndex, TCITEMW& item) const;
    void OnKeyDown(WPARAM nKey);
    void OnPaint();

    std::vector<STabItem> m_aItems;
    // An index into m_aItems, or -1 for none. Inserting and deleting items must shift it so that
    // it stays on the same tab.
    int m_nSelected = -1;
    // Follows the selection for tabs; with TCS_BUTTONS the arrow keys and TCM_SETCURFOCUS move it
    // alone.
    int m_nFocus = -1;
    // Written by Layout, and 1 even without items, so the display area leaves room for a row from
    // the start.
    int m_nRows = 1;
    // Borrowed: this class does not destroy it, and TCM_SETIMAGELIST hands the old list back.
    HIMAGELIST m_hImages = nullptr;
    SIZE m_sizeFixed{0, 0}; // TCM_SETITEMSIZE; 0 for the default
    SIZE m_sizePadding{6, 3};
};

// A height from TCM_SETITEMSIZE wins. Otherwise the taller of text and image counts, plus padding
// above and below and the edge: 16-pixel text with padding 3 gives 16 + 6 + 2 = 24.
LONG CTabControl::RowHeight() const
{
    if (m_sizeFixed.cy > 0)
        return m_sizeFixed.cy;
    TEXTMETRICW tm{};
    if (const HDC hdc = GetDC(m_hWnd)) {
        const HGDIOBJ hOld = SelectObject(hdc, GetFont());
        GetTextMetricsW(hdc, &tm);
        SelectObject(hdc, hOld);
        ReleaseDC(m_hWnd, hdc);
    }
    int cyImage = 0;
    int cxImage = 0;
    if (m_hImages)
        ImageList_GetIconSize(m_hImages, &cxImage, &cyImage);
    return std::max<LONG>(tm.tmHeight, cyImage) + 2 * m_sizePadding.cy + kTabEdge;
}

// Measures all the tabs first, then places them from left to right, since TCS_FIXEDWIDTH may need
// the widest before the first can be placed.
void CTabControl::Layout()
{
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    const DWORD dwStyle = Style();
    const bool bButtons = (dwStyle & TCS_BUTTONS) != 0;
    const LONG nHeight = RowHeight();
    int cxImage = 0;
    int cyImage = 0;
    if (m_hImages)
        ImageList_GetIconSize(m_hImages, &cxImage, &cyImage);

    std::vector<LONG> anWidths;
    if (const HDC hdc = GetDC(m_hWnd)) {
        const HGDIOBJ hOld = SelectObject(hdc, GetFont());
        for (const auto& item : m_aItems) {
            SIZE size{0, 0};
            GetTextExtentPoint32W(hdc, item.strText.GetString(), item.strText.GetLength(), &size);
            // An image brings its own padding: text of 40 with a 16-pixel image and padding 6
            // makes a tab of 40 + 22 + 12 = 74.
            const LONG nImage = item.nImage >= 0 && m_hImages ? cxImage + m_sizePadding.cx : 0;
            anWidths.push_back(size.cx + nImage + 2 * m_sizePadding.cx);
        }
        SelectObject(hdc, hOld);
        ReleaseDC(m_hWnd, hdc);
    }
    // Without a set width, each tab gets the width of the widest. The set width has no effect
    // unless this style is on.
    if (dwStyle & TCS_FIXEDWIDTH) {
        const LONG nWidth = m_sizeFixed.cx > 0
                                ? m_sizeFixed.cx
                                : (anWidths.empty() ? 0 : *std::max_element(anWidths.begin(), anWidths.end()));
        std::fill(anWidths.begin(), anWidths.end(), nWidth);
    }

    const LONG nGap = bButtons ? kTabButtonGap : 0;
    const LONG nRight = rcClient.right - kTabEdge;
    const bool bMultiLine = (dwStyle & TCS_MULTILINE) != 0;
    LONG x = kTabEdge;
    int nRow = 0;
    for (size_t n = 0; n < m_aItems.size(); ++n) {
        // The first tab of a row stays there even if it is too wide, or an empty row would precede
        // it. In a 200-pixel client nRight is 198, so of three 80-pixel tabs at 2, 82 and 162 the
        // third moves to the next row.
        if (bMultiLine && x > kTabEdge && x + anWidths[n] > nRight) {
            ++nRow;
            x = kTabEdge;
        }
        const LONG y = kTabEdge + nRow * (nHeight + nGap);
        m_aItems[n].rc = RECT{x, y, x + anWidths[n], y + nHeight};
        x += anWidths[n] + nGap;
    }
    m_nRows = m_aItems.empty() ? 1 : nRow + 1;
}

// Moves each side by the same amounts in either direction, so one call undoes the other. With one
// row of 24-pixel tabs, (0, 0, 200, 100) becomes (4, 28, 196, 96). Buttons have no panel round the
// display area, so the sides stay and the top moves by 2 + 24 + 3 = 29.
void CTabControl::AdjustRect(bool bLarger, RECT& rc) const
{
    const bool bButtons = (Style() & TCS_BUTTONS) != 0;
    const LONG nGap = bButtons ? kTabButtonGap : 0;
    const LONG nTabs = kTabEdge + m_nRows * (RowHeight() + nGap);
    const LONG nSide = bButtons ? 0 : kTabEdge + 2;
    const int nSign = bLarger ? -1 : 1;
    rc.left += nSign * nSide;
    rc.right -= nSign * nSide;
    rc.top += nSign * (nTabs + (bButtons ? 0 : 2));
    rc.bottom -= nSign * nSide;
}

int CTabControl::HitTest(POINT pt, UINT* pnFlags) const
{
    for (int n = 0; n < Count(); ++n) {
        const RECT& rc = m_aItems[static_cast<size_t>(n)].rc;
        // Right and bottom are exclusive, so a point on the border of two touching tabs belongs to
        // just one of them.
        if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) {
            if (pnFlags)
                *pnFlags = TCHT_ONITEMLABEL;
            return n;
        }
    }
    if (pnFlags)
        *pnFlags = TCHT_NOWHERE;
    return -1;
}

bool CTabControl::SelectByUser(int nIndex)
{
    if (!Valid(nIndex) || nIndex == m_nSelected)
        return false;
    NMHDR header{};
    // The old selection is still in place here, so a parent that asks with TCM_GETCURSEL gets the
    // tab being left.
    if (NotifyParent(header, TCN_SELCHANGING))
        return false;
    // Set before TCN_SELCHANGE, so the parent can read the new tab while it handles the
    // notification.
    m_nSelected = nIndex;
    m_nFocus = nIndex;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    NotifyParent(header, TCN_SELCHANGE);
    return true;
}

// Inserts a blank item and fills it, or changes an existing one; fields not named in the mask keep
// their values. Returns the index used, or -1 when the item to change does not exist.
int CTabControl::SetItem(int nIndex, const TCITEMW& item, bool bInsert)
{
    if (bInsert) {
        // An index past the end appends: 99 with three items becomes 3. A negative one inserts at
        // the front.
        nIndex = std::clamp(nIndex, 0, Count());
        m_aItems.insert(m_aItems.begin() + nIndex, STabItem{});
        // Keeps the same tab selected: with tab 1 selected, inserting at 0 makes it 2.
        if (m_nSelected >= nIndex)
            ++m_nSelected;
        if (m_nFocus >= nIndex)
            ++m_nFocus;
        // With nothing selected, an insertion selects the first tab, wherever the new one went,
        // and sends no notification.
        if (m_nSelected < 0) {
            m_nSelected = 0;
            m_nFocus = 0;
        }
    } else if (!Valid(nIndex)) {
        return -1;
    }
    STabItem& target = m_aItems[static_cast<size_t>(nIndex)];
    if ((item.mask & TCIF_TEXT) && item.pszText)
        target.strText = CWString(item.pszText);
    if (item.mask & TCIF_IMAGE)
        target.nImage = item.iImage;
    if (item.mask & TCIF_PARAM)
        target.lParam = item.lParam;
    // Changes just the bits in dwStateMask: state 1 with mask 2 and value 3 becomes 3, the old bit
    // 1 kept and bit 2 set.
    if (item.mask & TCIF_STATE)
        target.dwState = (target.dwState & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
    Changed();
    return nIndex;
}

BOOL CTabControl::GetItem(int nIndex, TCITEMW& item) const
{
    if (!Valid(nIndex))
        return FALSE;
    const STabItem& source = m_aItems[static_cast<size_t>(nIndex)];
    if ((item.mask & TCIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        // Leaves room for the terminating zero: a buffer of 5 gets 4 characters of a longer text.
        const int nCopy = std::min(source.strText.GetLength(), item.cchTextMax - 1);
        std::copy_n(source.strText.GetString(), nCopy, item.pszText);
        item.pszText[nCopy] = 0;
    }
    if (item.mask & TCIF_IMAGE)
        item.iImage = source.nImage;
    if (item.mask & TCIF_PARAM)
        item.lParam = source.lParam;
    if (item.mask & TCIF_STATE)
        item.dwState = source.dwState & item.dwStateMask;
    return TRUE;
}

void CTabControl::OnKeyDown(WPARAM nKey)
{
    NMTCKEYDOWN keyDown{};
    keyDown.wVKey = static_cast<WORD>(nKey);
    // The parent hears of each key before it is acted on. It receives a pointer to hdr, the first
    // member, and can cast it to NMTCKEYDOWN to read the key.
    NotifyParent(keyDown.hdr, TCN_KEYDOWN);
    // Buttons step from the focus, tabs from the selection. With none, -1, a step right lands on
    // the first item.
    const int nFrom = (Style() & TCS_BUTTONS) ? m_nFocus : m_nSelected;
    int nTo = nFrom;
    switch (nKey) {
    case VK_LEFT:
    case VK_UP:
        nTo = nFrom - 1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        nTo = nFrom + 1;
        break;
    case VK_HOME:
        nTo = 0;
        break;
    case VK_END:
        nTo = Count() - 1;
        break;
    case VK_SPACE:
    case VK_RETURN:
        // Buttons move the focus with the arrows and select with these.
        if (Style() & TCS_BUTTONS)
            SelectByUser(m_nFocus);
        return;
    default:
        return;
    }
    // Stops at both ends instead of wrapping round; also catches Home and End in an empty control.
    if (!Valid(nTo))
        return;
    if (Style() & TCS_BUTTONS) {
        m_nFocus = nTo;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return;
    }
    SelectByUser(nTo);
}

void CTabControl::OnPaint()
{
    PAINTSTRUCT ps;
    const HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    // WM_ERASEBKGND paints nothing, so the whole client area is filled here.
    FillRect(hdc, &rcClient, GetSysColorBrush(COLOR_BTNFACE));
    const bool bButtons = (Style() & TCS_BUTTONS) != 0;
    if (!bButtons) {
        RECT rcPanel = rcClient;
        AdjustRect(false, rcPanel);
        // The panel spans the full client width, and its top lies 4 above the display area, at 24
        // when that begins at 28. It is drawn before the tabs, which reach down to 26 and cover
        // the edge where they meet it.
        rcPanel = RECT{rcClient.left, rcPanel.top - kTabEdge - 2, rcClient.right, rcClient.bottom};
        DrawEdge(hdc, &rcPanel, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    const HGDIOBJ hOldFont = SelectObject(hdc, GetFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(m_hWnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    int cxImage = 0;
    int cyImage = 0;
    if (m_hImages)
        ImageList_GetIconSize(m_hImages, &cxImage, &cyImage);
    for (int n = 0; n < Count(); ++n) {
        const STabItem& item = m_aItems[static_cast<size_t>(n)];
        const bool bSelected = n == m_nSelected;
        RECT rc = item.rc;
        if (bButtons) {
            DrawEdge(hdc, &rc, bSelected ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT);
        } else {
            // The selected tab stands out and joins the display area.
            if (bSelected)
                rc = RECT{rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom + 1};
            FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
            // No BF_BOTTOM: a tab stays open towards the display area.
            DrawEdge(hdc, &rc, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        }
        RECT rcText{rc.left + m_sizePadding.cx, rc.top, rc.right - m_sizePadding.cx, rc.bottom};
        if (item.nImage >= 0 && m_hImages) {
            // Centres the image vertically: 16 pixels in a 24-pixel tab start 4 below its top. The
            // text is then centred in what remains to the right.
            ImageList_Draw(m_hImages, item.nImage, hdc, rcText.left, rc.top + (rc.bottom - rc.top - cyImage) / 2,
                           ILD_NORMAL);
            rcText.left += cxImage + m_sizePadding.cx;
        }
        DrawTextW(hdc, item.strText.GetString(), item.strText.GetLength(), &rcText,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
        if (n == m_nFocus && GetFocus() == m_hWnd) {
            RECT rcFocus{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 2};
            DrawFocusRect(hdc, &rcFocus);
        }
    }
    SelectObject(hdc, hOldFont);
    EndPaint(m_hWnd, &ps);
}

LRESULT CTabControl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
    case WM_SETFONT: {
        // The base takes the new font first, because Layout measures with GetFont.
        const LRESULT lResult = CStandardControl::WindowProc(nMessage, wParam, lParam);
        Changed();
        return lResult;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle is drawn only while the window has the focus, so gaining or losing
        // it needs a repaint.
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between controls, and OnKeyDown
        // would not see them.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_LBUTTONDOWN: {
        // A miss gives -1, which SelectByUser ignores, but the click still takes the focus unless
        // TCS_FOCUSNEVER is set.
        const int nHit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, nullptr);
        if (!(Style() & TCS_FOCUSNEVER))
            SetFocus(m_hWnd);
        SelectByUser(nHit);
        return 0;
    }
    case WM_RBUTTONUP: {
        NMHDR header{};
        NotifyParent(header, NM_RCLICK);
        return 0;
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(m_hImages);
    case TCM_SETIMAGELIST: {
        const HIMAGELIST hOld = m_hImages;
        m_hImages = reinterpret_cast<HIMAGELIST>(lParam);
        Changed();
        return reinterpret_cast<LRESULT>(hOld);
    }
    case TCM_GETITEMCOUNT:
        return Count();
    case TCM_INSERTITEMW: {
        const auto* pItem = reinterpret_cast<const TCITEMW*>(lParam);
        return pItem ? SetItem(static_cast<int>(wParam), *pItem, true) : -1;
    }
    case TCM_SETITEMW: {
        const auto* pItem = reinterpret_cast<const TCITEMW*>(lParam);
        return pItem && SetItem(static_cast<int>(wParam), *pItem, false) >= 0;
    }
    case TCM_GETITEMW: {
        auto* pItem = reinterpret_cast<TCITEMW*>(lParam);
        return pItem ? GetItem(static_cast<int>(wParam), *pItem) : FALSE;
    }
    case TCM_DELETEITEM: {
        const int nIndex = static_cast<int>(wParam);
        if (!Valid(nIndex))
            return FALSE;
        m_aItems.erase(m_aItems.begin() + nIndex);
        // Deleting the selected tab leaves no selection, and the parent is not told; an index
        // behind it moves down, so 3 becomes 2 when tab 1 goes.
        for (int* pn : {&m_nSelected, &m_nFocus}) {
            if (*pn == nIndex)
                *pn = -1;
            else if (*pn > nIndex)
                --*pn;
        }
        Changed();
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        m_aItems.clear();
        m_nSelected = m_nFocus = -1;
        Changed();
        return TRUE;
    case TCM_GETITEMRECT: {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        if (!pRect || !Valid(static_cast<int>(wParam)))
            return FALSE;
        *pRect = m_aItems[wParam].rc;
        return TRUE;
    }
    case TCM_GETCURSEL:
        return m_nSelected;
    case TCM_SETCURSEL: {
        const int nIndex = static_cast<int>(wParam);
        // An invalid index, -1 included, changes nothing, so this message cannot clear the
        // selection. The result -1 can also mean that nothing was selected before.
        if (!Valid(nIndex))
            return -1;
        const int nOld = m_nSelected;
        m_nSelected = m_nFocus = nIndex;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return nOld;
    }
    case TCM_GETCURFOCUS:
        return m_nFocus;
    case TCM_SETCURFOCUS:
        if (Style() & TCS_BUTTONS) {
            if (Valid(static_cast<int>(wParam)))
                m_nFocus = static_cast<int>(wParam);
            InvalidateRect(m_hWnd, nullptr, TRUE);
        } else {
            // For tabs the focus cannot move without the selection, so the parent is asked and may
            // refuse.
            SelectByUser(static_cast<int>(wParam));
        }
        return 0;
    case TCM_HITTEST: {
        auto* pInfo = reinterpret_cast<TCHITTESTINFO*>(lParam);
        return pInfo ? HitTest(pInfo->pt, &pInfo->flags) : -1;
    }
    case TCM_ADJUSTRECT:
        if (auto* pRect = reinterpret_cast<RECT*>(lParam))
            AdjustRect(wParam != 0, *pRect);
        return 0;
    case TCM_SETITEMSIZE: {
        // Taken before m_sizeFixed changes, as RowHeight would then return the new height. The
        // width is that of the first tab, in the low word.
        const LRESULT lOld = MAKELONG(
            static_cast<WORD>(m_aItems.empty() ? 0 : m_aItems[0].rc.right - m_aItems[0].rc.left),
            static_cast<WORD>(RowHeight()));
        // A zero width or height goes back to the measured size.
        m_sizeFixed = SIZE{LOWORD(lParam), HIWORD(lParam)};
        Changed();
        return lOld;
    }
    case TCM_SETPADDING:
        m_sizePadding = SIZE{LOWORD(lParam), HIWORD(lParam)};
        Changed();
        return 0;
    case TCM_GETROWCOUNT:
        return m_nRows;
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

} // namespace

// No background brush is given, since OnPaint fills the client area itself.
void RegisterTabControl()
{
    RegisterStandardControlClass<CTabControl>(WC_TABCONTROLW, CS_DBLCLKS);
}
