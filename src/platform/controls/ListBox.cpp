// The "ListBox" control: items, selection, keyboard and mouse.

#include "platform/controls/ListBox.h"

#include <algorithm>
#include <optional>

#include "core/CharCase.h"
#include "platform/base/Time.h"
#include "platform/controls/ControlFontDC.h"
#include "platform/controls/ListBoxControl.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Window.h"

namespace {

// Letters typed within this time make one type-ahead prefix.
constexpr uint64_t kListBoxTypeAheadMs = 1000;
constexpr int kListBoxWheelLines = 3;

// The words are read as signed 16-bit values because a captured mouse reports points left of or
// above the client area: 0xFFFF must become -1, not 65535.
POINT ListBoxPointFromLParam(LPARAM lParam)
{
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// A text shorter than the prefix never matches, and the comparison covers just the first
// svPrefix.size() units of the text.
bool ListBoxStartsWithNoCase(std::u16string_view svText, std::u16string_view svPrefix)
{
    return svText.size() >= svPrefix.size() && EqualsNoCaseUnits(svText.substr(0, svPrefix.size()), svPrefix);
}

} // namespace

void RegisterListBoxControl()
{
    // CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK; without it LBN_DBLCLK would
    // never be sent.
    RegisterStandardControlClass<CListBoxControl>(u"ListBox", CS_DBLCLKS);
    RegisterStandardControlClass<CComboListBox>(u"ComboLBox", CS_DBLCLKS | CS_SAVEBITS);
}

DWORD CListBoxControl::Style() const
{
    return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

// Decides what InsertItem does with its lParam: a list with strings copies text from it, while an
// owner-drawn list without LBS_HASSTRINGS keeps the bare value as the item's datum.
bool CListBoxControl::HasStrings() const
{
    return !IsOwnerDraw() || (Style() & LBS_HASSTRINGS);
}

HWND CListBoxControl::GetParentWindow() const
{
    return GetParent(m_hWnd);
}

// Focus notices go out whatever the style; the others need LBS_NOTIFY. SendMessageW returns after
// the parent has handled the notice, and the parent may change the list meanwhile, so callers
// should not keep references to items across this call.
void CListBoxControl::Notify(UINT nCode) const
{
    if (nCode != LBN_SETFOCUS && nCode != LBN_KILLFOCUS && !(Style() & LBS_NOTIFY))
        return;
    if (HWND hTarget = NotifyWindow())
        SendMessageW(hTarget, WM_COMMAND, MAKEWPARAM(GetControlId(), nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CListBoxControl::OnCreate()
{
    m_nItemHeight = CControlFontDC(GetFont()).LineHeight();
    if (IsOwnerDraw()) {
        // The font's line height is the starting value, so a parent that leaves itemHeight alone
        // gets rows as tall as the text. The question is asked once and the one answer serves all
        // rows.
        MEASUREITEMSTRUCT mis{ODT_LISTBOX, GetControlId(), 0, 0, static_cast<UINT>(m_nItemHeight), 0};
        if (HWND hParent = NotifyWindow())
            SendMessageW(hParent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        // Rows are at least one pixel high, whatever the parent answers.
        m_nItemHeight = std::max(1, static_cast<int>(mis.itemHeight));
    }
    UpdateScrollBar();
    return 0;
}

LRESULT CListBoxControl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_CREATE:
        return OnCreate();
    case WM_SETFONT:
        // The base class handles the new font first, since the line height below is measured with
        // GetFont(). Owner-drawn lists keep the height their parent gave.
        CStandardControl::WindowProc(nMessage, wParam, lParam);
        if (!IsOwnerDraw())
            m_nItemHeight = CControlFontDC(GetFont()).LineHeight();
        UpdateScrollBar();
        return 0;
    case WM_SIZE:
        UpdateScrollBar();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint fills the whole client area
    case WM_ENABLE:
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    // Inside a dialog this keeps the arrow keys and characters for the list instead of dialog
    // navigation; Tab and Enter are not claimed.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        m_bFocused = true;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        Notify(LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_bFocused = false;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        Notify(LBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_CHAR:
        OnChar(static_cast<WCHAR>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, ListBoxPointFromLParam(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, ListBoxPointFromLParam(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(ListBoxPointFromLParam(lParam));
        return 0;
    // Ends a drag both when the button is released, as ReleaseCapture in OnLButtonUp leads here,
    // and when another window takes the capture.
    case WM_CAPTURECHANGED:
        m_bTracking = false;
        return 0;
    // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN, so it
    // neither toggles nor moves the selection. Empty space below the last item gives no notice.
    case WM_LBUTTONDBLCLK: {
        bool bOutside = false;
        const int nIndex = ItemFromPoint(ListBoxPointFromLParam(lParam), &bOutside);
        if (nIndex >= 0 && !bOutside)
            Notify(LBN_DBLCLK);
        return 0;
    }
    case WM_VSCROLL:
        OnScroll(LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
        OnHScroll(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // A positive delta means the wheel turned away from the user and lowers the top index.
        // Multiplying before dividing keeps part notches useful: 120 gives 120 * 3 / 120 = 3 rows
        // and 40 gives 1 row, while anything below 40 rounds to 0.
        ScrollTo(m_nTop - static_cast<short>(HIWORD(wParam)) * kListBoxWheelLines / WHEEL_DELTA);
        return 0;
    default:
        // The whole LB_ range goes to OnListMessage, which passes numbers it has no case for to
        // Default.
        if (nMessage >= LB_ADDSTRING && nMessage <= LB_ITEMFROMPOINT)
            return OnListMessage(nMessage, wParam, lParam);
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

LRESULT CListBoxControl::OnListMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // For many of these messages wParam is an item index, and bValid then tells whether it names
    // an existing item. Elsewhere it means something else: a start position for the searches, a
    // flag for LB_SETSEL, a buffer size for LB_GETSELITEMS. Those cases must not rely on bValid.
    const int nIndex = static_cast<int>(wParam);
    const bool bValid = nIndex >= 0 && nIndex < Count();
    switch (nMessage) {
    case LB_ADDSTRING:
        // The -1 asks InsertItem to choose the place: the end, or the sorted position with
        // LBS_SORT.
        return InsertItem(-1, lParam);
    case LB_INSERTSTRING:
        if (nIndex < -1 || nIndex > Count())
            return LB_ERR;
        // Here -1 from the caller becomes Count(), so an explicit insert at the end never takes
        // the sorting path in InsertItem.
        return InsertItem(nIndex == -1 ? Count() : nIndex, lParam);
    case LB_DELETESTRING:
        return bValid ? DeleteItem(nIndex) : LB_ERR;
    case LB_RESETCONTENT:
        m_aItems.clear();
        m_nCurSel = m_nCaret = m_nAnchor = -1;
        m_nTop = 0;
        UpdateScrollBar();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return Count();
    case LB_GETCURSEL:
        // A multiple list has no single selected item, so it answers with the caret.
        return IsMultiple() ? m_nCaret : m_nCurSel;
    case LB_SETCURSEL:
        if (IsMultiple())
            return LB_ERR;
        // An invalid index, -1 included, clears the selection and still returns LB_ERR. No
        // LBN_SELCHANGE is sent, because SelectSingle never notifies.
        SelectSingle(bValid ? nIndex : -1);
        return bValid ? nIndex : LB_ERR;
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
        if (!bValid)
            return LB_ERR;
        const SItem& item = m_aItems[static_cast<size_t>(nIndex)];
        // Without strings the "text" is the datum itself, and its length is the size of that
        // value.
        if (!HasStrings()) {
            if (nMessage == LB_GETTEXT && lParam)
                *reinterpret_cast<ULONG_PTR*>(lParam) = item.nData;
            return sizeof(ULONG_PTR);
        }
        if (nMessage == LB_GETTEXT && lParam) {
            // The caller's buffer must hold one unit more than LB_GETTEXTLEN reports: a text of 5
            // units writes 6 with the terminating zero.
            auto* pBuffer = reinterpret_cast<WCHAR*>(lParam);
            std::copy(item.strText.begin(), item.strText.end(), pBuffer);
            pBuffer[item.strText.size()] = 0;
        }
        return static_cast<LRESULT>(item.strText.size());
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return Find(nIndex, reinterpret_cast<LPCWSTR>(lParam), nMessage == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        const int nFound = Find(nIndex, reinterpret_cast<LPCWSTR>(lParam), false);
        if (nFound < 0)
            return LB_ERR;
        // A multiple list moves just the caret to the match and leaves the items' selection marks
        // as they were.
        if (IsMultiple()) {
            m_nCaret = nFound;
            EnsureVisible(nFound);
        } else {
            SelectSingle(nFound);
        }
        return nFound;
    }
    case LB_GETITEMDATA:
        return bValid ? static_cast<LRESULT>(m_aItems[static_cast<size_t>(nIndex)].nData) : LB_ERR;
    case LB_SETITEMDATA:
        if (!bValid)
            return LB_ERR;
        m_aItems[static_cast<size_t>(nIndex)].nData = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case LB_GETTOPINDEX:
        return m_nTop;
    case LB_SETTOPINDEX:
        // Index 0 is accepted for an empty list too, so a caller can reset the top without
        // checking the count.
        if (!bValid && !(nIndex == 0 && Count() == 0))
            return LB_ERR;
        ScrollTo(nIndex);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return m_nHorizontalExtent;
    case LB_SETHORIZONTALEXTENT:
        m_nHorizontalExtent = std::max(0, static_cast<int>(wParam));
        UpdateScrollBar();
        // Clamps the offset again after the extent changed. With a client width of 200 and an
        // offset of 250, shrinking the extent to 300 brings the offset down to 100.
        ScrollLeftTo(m_nLeft);
        return 0;
    case LB_GETITEMHEIGHT:
        return m_nItemHeight;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        m_nItemHeight = LOWORD(lParam);
        UpdateScrollBar();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case LB_ITEMFROMPOINT: {
        bool bOutside = true;
        const int nFound = ItemFromPoint(ListBoxPointFromLParam(lParam), &bOutside);
        // The low word is the nearest item and the high word is 1 for a point outside the items.
        // An empty list gives index 0 with the high word set, since ItemFromPoint returns -1
        // there.
        return MAKELONG(static_cast<WORD>(std::max(nFound, 0)), bOutside ? 1 : 0);
    }
    case LB_GETITEMRECT: {
        if (!bValid && !(nIndex == 0 && Count() == 0))
            return LB_ERR;
        RECT rcClient{};
        GetClientRect(m_hWnd, &rcClient);
        // Relative to the first visible row: with m_nTop 2 and a height of 16, item 5 spans 48 to
        // 64. Items above the view get negative coordinates.
        const int nTop = (nIndex - m_nTop) * m_nItemHeight;
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = RECT{0, nTop, rcClient.right, nTop + m_nItemHeight};
        return 1;
    }
    case LB_GETSEL:
        if (!bValid)
            return LB_ERR;
        // Multiple lists keep the selection in each item's bSelected, single lists in m_nCurSel.
        return IsMultiple() ? (m_aItems[static_cast<size_t>(nIndex)].bSelected ? 1 : 0) : (nIndex == m_nCurSel ? 1 : 0);
    case LB_SETSEL: {
        const int nItem = static_cast<int>(lParam);
        if (!IsMultiple() || nItem < -1 || nItem >= Count())
            return LB_ERR;
        // For this message the index is in lParam. -1 covers all items, while an index such as 2
        // runs the loop from 2 to below 3, for one item. Caret and anchor move just for a single
        // item.
        for (int n = nItem == -1 ? 0 : nItem; n < (nItem == -1 ? Count() : nItem + 1); ++n)
            m_aItems[static_cast<size_t>(n)].bSelected = wParam != 0;
        if (nItem >= 0) {
            m_nCaret = m_nAnchor = nItem;
            EnsureVisible(nItem);
        }
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    }
    case LB_GETSELCOUNT:
        if (!IsMultiple())
            return LB_ERR;
        return std::count_if(m_aItems.begin(), m_aItems.end(), [](const SItem& item) { return item.bSelected; });
    case LB_GETSELITEMS: {
        if (!IsMultiple())
            return LB_ERR;
        auto* pnItems = reinterpret_cast<int*>(lParam);
        int nCopied = 0;
        // nIndex is the number of ints the buffer can take. The selected indices are copied in
        // ascending order until it is full; a null buffer copies nothing and returns 0.
        for (int n = 0; n < Count() && nCopied < nIndex && pnItems; ++n) {
            if (m_aItems[static_cast<size_t>(n)].bSelected)
                pnItems[nCopied++] = n;
        }
        return nCopied;
    }
    case LB_GETCARETINDEX:
        return m_nCaret;
    case LB_SETCARETINDEX:
        if (!bValid)
            return LB_ERR;
        m_nCaret = nIndex;
        // In a single list the selection follows the caret, so setting one sets the other.
        if (!IsMultiple())
            SelectSingle(nIndex);
        EnsureVisible(nIndex);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case LB_GETANCHORINDEX:
        return m_nAnchor;
    case LB_SETANCHORINDEX:
        if (!bValid)
            return LB_ERR;
        m_nAnchor = nIndex;
        return 0;
    case LB_INITSTORAGE:
        if (nIndex > 0)
            m_aItems.reserve(m_aItems.size() + static_cast<size_t>(nIndex));
        return static_cast<LRESULT>(m_aItems.capacity());
    default:
        return Default(nMessage, wParam, lParam);
    }
}

// A negative nIndex lets the list choose the position; otherwise the caller must pass 0 to
// Count(). The binary search for a sorted list relies on the existing items being in order: adding
// "BETA" to "alpha", "beta", "gamma" returns 2, after the equal "beta".
LRESULT CListBoxControl::InsertItem(int nIndex, LPARAM lParam)
{
    SItem item;
    if (HasStrings()) {
        const auto* psz = reinterpret_cast<LPCWSTR>(lParam);
        item.strText = psz ? psz : u"";
    } else {
        item.nData = static_cast<ULONG_PTR>(lParam);
    }
    if (nIndex < 0) {
        nIndex = Count();
        // Sorted lists place a new string after the equal ones, ignoring case.
        if ((Style() & LBS_SORT) && HasStrings())
            nIndex = static_cast<int>(std::upper_bound(m_aItems.begin(), m_aItems.end(), item.strText,
                                                       [](const std::u16string& str, const SItem& other) {
                                                           return CompareNoCaseUnits(str, other.strText) < 0;
                                                       }) -
                                      m_aItems.begin());
    }
    m_aItems.insert(m_aItems.begin() + nIndex, std::move(item));
    // These indices must stay on the items they named before the insertion: inserting at 2 turns 2
    // into 3 and leaves 1 alone. An unset index of -1 is never reached, as nIndex is at least 0
    // here.
    for (int* pn : {&m_nCurSel, &m_nCaret, &m_nAnchor}) {
        if (*pn >= nIndex)
            ++*pn;
    }
    UpdateScrollBar();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return nIndex;
}

LRESULT CListBoxControl::DeleteItem(int nIndex)
{
    // Copied before the erase because WM_DELETEITEM below still has to report the datum.
    const SItem item = m_aItems[static_cast<size_t>(nIndex)];
    m_aItems.erase(m_aItems.begin() + nIndex);
    // An index on the deleted item becomes unset and later ones move down: deleting 2 turns 2 into
    // -1 and 5 into 4.
    for (int* pn : {&m_nCurSel, &m_nCaret, &m_nAnchor}) {
        if (*pn == nIndex)
            *pn = -1;
        else if (*pn > nIndex)
            --*pn;
    }
    // The owner hears of the deletion when the list is owner-drawn or the item carried a datum, so
    // it can release what the datum refers to. The item has already left the list by then; itemID
    // is its former index.
    if (IsOwnerDraw() || item.nData) {
        DELETEITEMSTRUCT dis{ODT_LISTBOX, GetControlId(), static_cast<UINT>(nIndex), m_hWnd, item.nData};
        if (HWND hParent = NotifyWindow())
            SendMessageW(hParent, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
    // Clamps the top to the shorter list: with 10 items, 4 visible rows and top 6, deleting one
    // moves the top to 5. UpdateScrollBar is still needed afterwards, because ScrollTo returns
    // early when the top stays and the range has shrunk anyway.
    ScrollTo(m_nTop);
    UpdateScrollBar();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return Count();
}

int CListBoxControl::Find(int nStart, LPCWSTR psz, bool bExact) const
{
    if (!psz || Count() == 0)
        return LB_ERR;
    const std::u16string_view sv(psz);
    // The search begins after nStart, wraps round and tries nStart itself last. With 4 items and
    // nStart 2 the order is 3, 0, 1, 2. A start outside the list, such as -1, begins at item 0.
    const int nFirst = nStart < 0 || nStart >= Count() ? 0 : nStart + 1;
    for (int n = 0; n < Count(); ++n) {
        const int nIndex = (nFirst + n) % Count();
        const SItem& item = m_aItems[static_cast<size_t>(nIndex)];
        if (!HasStrings()) {
            if (item.nData == reinterpret_cast<ULONG_PTR>(psz))
                return nIndex;
            continue;
        }
        if (bExact ? EqualsNoCaseUnits(item.strText, sv) : ListBoxStartsWithNoCase(item.strText, sv))
            return nIndex;
    }
    return LB_ERR;
}

// Counts whole rows only: 100 pixels at a height of 16 give 6, not the partly shown seventh. The
// result is at least 1, so paging and scrolling still have a unit in a very low window.
int CListBoxControl::VisibleCount() const
{
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    return std::max(1, static_cast<int>(rc.bottom) / std::max(1, m_nItemHeight));
}

void CListBoxControl::UpdateScrollBar()
{
    if (Style() & WS_HSCROLL) {
        SCROLLINFO si{sizeof(SCROLLINFO),
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      std::max(0, m_nHorizontalExtent - 1),
                      static_cast<UINT>(ClientWidth()),
                      m_nLeft,
                      0};
        SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    }
    if (!(Style() & WS_VSCROLL))
        return;
    // The range is inclusive, hence Count() - 1. With 20 items and 6 visible rows the bar runs
    // from 0 to 19 with a page of 6, so its last position is 14, the same limit ScrollTo clamps
    // to.
    SCROLLINFO si{sizeof(SCROLLINFO),
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, Count() - 1),
                  static_cast<UINT>(VisibleCount()),
                  m_nTop,
                  0};
    // Keeps the bar shown but disabled when all items fit, instead of hiding it.
    if (Style() & LBS_DISABLENOSCROLL)
        si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

// Takes any value and clamps it so the last page stays full. An unchanged top does nothing, so
// code that alters the item count or height must call UpdateScrollBar itself.
void CListBoxControl::ScrollTo(int nTop)
{
    nTop = std::clamp(nTop, 0, std::max(0, Count() - VisibleCount()));
    if (nTop == m_nTop)
        return;
    m_nTop = nTop;
    UpdateScrollBar();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CListBoxControl::ClientWidth() const
{
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    return std::max(1, static_cast<int>(rc.right));
}

// The horizontal counterpart of ScrollTo, in pixels. When the extent fits into the client width
// the limit is 0 and the list cannot scroll sideways.
void CListBoxControl::ScrollLeftTo(int nLeft)
{
    nLeft = std::clamp(nLeft, 0, std::max(0, m_nHorizontalExtent - ClientWidth()));
    if (nLeft == m_nLeft)
        return;
    m_nLeft = nLeft;
    UpdateScrollBar();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CListBoxControl::OnHScroll(int nCode)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, SB_HORZ, &si);
    // One step sideways is an average character of the current font, and a page is the client
    // width.
    const int nLine = CControlFontDC(GetFont()).AverageCharWidth();
    if (const std::optional<int> nLeft = ScrollRequestTarget(nCode, m_nLeft, nLine, ClientWidth(), m_nHorizontalExtent,
                                                             si.nTrackPos))
        ScrollLeftTo(*nLeft);
}

// Scrolls no further than needed. With top 0 and 6 visible rows, item 8 gives a top of 8 - 6 + 1 =
// 3 and becomes the last whole row. A negative index is ignored, which lets SelectSingle pass -1
// through.
void CListBoxControl::EnsureVisible(int nIndex)
{
    if (nIndex < 0)
        return;
    if (nIndex < m_nTop)
        ScrollTo(nIndex);
    else if (nIndex >= m_nTop + VisibleCount())
        ScrollTo(nIndex - VisibleCount() + 1);
}

void CListBoxControl::OnScroll(int nCode)
{
    // The thumb position is read from the scroll bar because the message carries just 16 bits of
    // it, too few for long lists.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, SB_VERT, &si);
    if (const std::optional<int> nTop = ScrollRequestTarget(nCode, m_nTop, 1, VisibleCount(), Count(), si.nTrackPos))
        ScrollTo(*nTop);
}

// Returns the nearest item even for a point outside, and -1 just for an empty list; pbOutside
// tells the cases apart and may be null. With a height of 16 and top 3, y = 40 is row 2, item 5.
int CListBoxControl::ItemFromPoint(POINT pt, bool* pbOutside) const
{
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    // Points above the list need the explicit -1, as integer division would turn -5 / 16 into row
    // 0. Row -1 names the item above the view, so dragging upwards scrolls.
    const int nRow = pt.y < 0 ? -1 : pt.y / std::max(1, m_nItemHeight);
    const int nIndex = m_nTop + nRow;
    if (pbOutside)
        *pbOutside = pt.x < 0 || pt.x >= rc.right || pt.y < 0 || pt.y >= rc.bottom || nIndex >= Count();
    if (Count() == 0)
        return -1;
    return std::clamp(nIndex, 0, Count() - 1);
}

// Passing -1 clears the selection but keeps the caret, so the keyboard goes on from the old place.
// Telling the parent is left to the caller.
void CListBoxControl::SelectSingle(int nIndex)
{
    m_nCurSel = nIndex;
    if (nIndex >= 0)
        m_nCaret = nIndex;
    EnsureVisible(nIndex);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The ends may come in either order, since the anchor can lie below the caret. Without
// bClearOthers, items outside the range keep their marks.
void CListBoxControl::SelectRange(int nFrom, int nTo, bool bClearOthers)
{
    if (nFrom > nTo)
        std::swap(nFrom, nTo);
    for (int n = 0; n < Count(); ++n) {
        auto& item = m_aItems[static_cast<size_t>(n)];
        if (n >= nFrom && n <= nTo)
            item.bSelected = true;
        else if (bClearOthers)
            item.bSelected = false;
    }
}

// Keys, type-ahead and mouse presses and drags come through here. The index is clamped, so callers
// may pass one step beyond either end.
void CListBoxControl::MoveCaretTo(int nIndex, bool bShift, bool bControl)
{
    if (Count() == 0)
        return;
    nIndex = std::clamp(nIndex, 0, Count() - 1);
    if (!IsMultiple()) {
        // Compared before SelectSingle overwrites m_nCurSel; pressing Up on the selected first
        // item thus sends no LBN_SELCHANGE.
        const bool bChanged = nIndex != m_nCurSel;
        SelectSingle(nIndex);
        if (bChanged)
            Notify(LBN_SELCHANGE);
        return;
    }
    m_nCaret = nIndex;
    // An extended list selects from the anchor to the new caret. Without Shift the anchor moves
    // along and one item is selected; with Shift and anchor 2, going to 5 selects 2 to 5 and then
    // going to 1 selects 1 to 2. With Control, or in an LBS_MULTIPLESEL list without the extended
    // style, just the caret moves.
    if ((Style() & LBS_EXTENDEDSEL) && !bControl) {
        if (!bShift || m_nAnchor < 0)
            m_nAnchor = nIndex;
        SelectRange(m_nAnchor, nIndex, true);
        Notify(LBN_SELCHANGE);
    }
    EnsureVisible(nIndex);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Without a window to ask, the answer is -1, which lets the list act by itself. An unset caret is
// sent as 0.
LRESULT CListBoxControl::AskItemForKey(UINT nMessage, WPARAM nKey) const
{
    HWND hParent = NotifyWindow();
    if (!hParent)
        return -1;
    return SendMessageW(hParent, nMessage, MAKEWPARAM(nKey, std::max(m_nCaret, 0)), reinterpret_cast<LPARAM>(m_hWnd));
}

void CListBoxControl::OnKeyDown(WPARAM nKey)
{
    int nTarget = -1;
    if (Style() & LBS_WANTKEYBOARDINPUT) {
        // The parent is asked before the list looks at the key: -2 ends the handling, an index
        // moves there as if no modifier were held, and -1 falls through to the list's own keys.
        const LRESULT nAnswer = AskItemForKey(WM_VKEYTOITEM, nKey);
        if (nAnswer == -2)
            return;
        if (nAnswer >= 0) {
            MoveCaretTo(static_cast<int>(nAnswer), false, false);
            return;
        }
    }
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    const int nCaret = std::max(m_nCaret, 0);
    switch (nKey) {
    case VK_UP:
        // With no caret yet, the first arrow key lands on item 0 rather than stepping past it.
        nTarget = m_nCaret < 0 ? 0 : nCaret - 1;
        break;
    case VK_DOWN:
        nTarget = m_nCaret < 0 ? 0 : nCaret + 1;
        break;
    case VK_PRIOR:
        // A page is one row less than the view, so one row stays as a landmark: with 6 visible
        // rows, caret 10 goes to 5.
        nTarget = nCaret - (VisibleCount() - 1);
        break;
    case VK_NEXT:
        nTarget = nCaret + (VisibleCount() - 1);
        break;
    case VK_HOME:
        nTarget = 0;
        break;
    case VK_END:
        nTarget = Count() - 1;
        break;
    case VK_SPACE:
        // Arrow keys in an LBS_MULTIPLESEL list move the caret alone, so Space is how the keyboard
        // marks an item.
        if ((Style() & LBS_MULTIPLESEL) && m_nCaret >= 0) {
            auto& item = m_aItems[static_cast<size_t>(m_nCaret)];
            item.bSelected = !item.bSelected;
            InvalidateRect(m_hWnd, nullptr, TRUE);
            Notify(LBN_SELCHANGE);
        }
        return;
    default:
        return;
    }
    MoveCaretTo(nTarget, bShift, bControl);
}

void CListBoxControl::OnChar(WCHAR ch)
{
    // There is no text to search in such a list, so the parent maps the character to an item; a
    // negative answer leaves the caret where it is.
    if (!HasStrings()) {
        if (!(Style() & LBS_WANTKEYBOARDINPUT))
            return;
        const LRESULT nAnswer = AskItemForKey(WM_CHARTOITEM, ch);
        if (nAnswer >= 0)
            MoveCaretTo(static_cast<int>(nAnswer), false, false);
        return;
    }
    // Control characters such as Enter, Escape and Backspace do not join the prefix, but a space
    // does.
    if (ch < 0x20 || Count() == 0)
        return;
    const uint64_t nNow = GetTickCount64();
    // The time is measured from the previous character, not from the first, so a long prefix can
    // be typed as long as no pause exceeds the limit.
    if (nNow - m_nTypedTick > kListBoxTypeAheadMs)
        m_strTyped.clear();
    m_nTypedTick = nNow;
    m_strTyped += ch;
    // The same letter again steps to the next item that starts with it.
    const bool bRepeat = m_strTyped.size() > 1 && std::all_of(m_strTyped.begin(), m_strTyped.end(), [&](char16_t c) {
                             return ToLowerUnit(c) == ToLowerUnit(m_strTyped[0]);
                         });
    const std::u16string strFind = bRepeat ? m_strTyped.substr(0, 1) : m_strTyped;
    // Find starts one past nFrom. With the caret at 4, a first "b" searches from item 5. Adding
    // "e" searches "be" from item 4, so the current item stays if it still matches. A second "b"
    // instead searches "b" from 5 again and steps on.
    const int nFrom = bRepeat || m_strTyped.size() == 1 ? m_nCaret : m_nCaret - 1;
    const int nFound = Find(nFrom, strFind.c_str(), false);
    if (nFound >= 0)
        MoveCaretTo(nFound, false, false);
}

void CListBoxControl::OnLButtonDown(WPARAM nFlags, POINT pt)
{
    // Taking the focus first means the parent gets LBN_SETFOCUS before any LBN_SELCHANGE from this
    // press.
    if (GetFocus() != m_hWnd)
        SetFocus(m_hWnd);
    bool bOutside = false;
    const int nIndex = ItemFromPoint(pt, &bOutside);
    if (nIndex < 0 || bOutside)
        return;
    const DWORD dwStyle = Style();
    // Each press toggles one item and leaves the others alone. It returns before the capture is
    // taken, so no drag follows.
    if (dwStyle & LBS_MULTIPLESEL) {
        auto& item = m_aItems[static_cast<size_t>(nIndex)];
        item.bSelected = !item.bSelected;
        m_nCaret = m_nAnchor = nIndex;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        Notify(LBN_SELCHANGE);
        return;
    }
    if (dwStyle & LBS_EXTENDEDSEL) {
        const bool bShift = (nFlags & MK_SHIFT) != 0;
        const bool bControl = (nFlags & MK_CONTROL) != 0;
        // Control alone toggles the item and makes it the anchor for a later Shift press; like the
        // toggle above, it starts no drag.
        if (bControl && !bShift) {
            auto& item = m_aItems[static_cast<size_t>(nIndex)];
            item.bSelected = !item.bSelected;
            m_nCaret = m_nAnchor = nIndex;
            InvalidateRect(m_hWnd, nullptr, TRUE);
            Notify(LBN_SELCHANGE);
            return;
        }
        MoveCaretTo(nIndex, bShift, false);
    } else {
        MoveCaretTo(nIndex, false, false);
    }
    SetCapture(m_hWnd);
    // Tracking begins only if the capture was really obtained, because its end is reported through
    // WM_CAPTURECHANGED.
    m_bTracking = GetCapture() == m_hWnd;
}

void CListBoxControl::OnMouseMove(WPARAM nFlags, POINT pt)
{
    (void)nFlags;
    if (!m_bTracking)
        return;
    // The nearest item is wanted even outside the window: dragging below the last visible row
    // names a later item, and MoveCaretTo scrolls to it. Passing Shift for an extended list grows
    // the range from the anchor set at the press.
    const int nIndex = ItemFromPoint(pt);
    if (nIndex >= 0 && nIndex != m_nCaret)
        MoveCaretTo(nIndex, (Style() & LBS_EXTENDEDSEL) != 0, false);
}

void CListBoxControl::OnLButtonUp(POINT pt)
{
    (void)pt;
    if (m_bTracking)
        ReleaseCapture();
}

LRESULT CComboListBox::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The creator passes the window to be notified as the creation parameter. It is stored before
    // the base class sees WM_CREATE, since OnCreate may already send WM_MEASUREITEM.
    if (nMessage == WM_CREATE && lParam)
        m_hNotify = static_cast<HWND>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    return CListBoxControl::WindowProc(nMessage, wParam, lParam);
}

// Unlike the base class, a press takes neither focus nor capture and selects nothing; the choice
// is made on release. A press outside the client area tells the combo box to cancel.
void CComboListBox::OnLButtonDown(WPARAM nFlags, POINT pt)
{
    (void)nFlags;
    bool bOutside = false;
    ItemFromPoint(pt, &bOutside);
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    // Tested against the window and not with bOutside, which is also true for empty space below
    // the last item; a press there must not cancel.
    const bool bInside = pt.x >= 0 && pt.y >= 0 && pt.x < rc.right && pt.y < rc.bottom;
    if (!bInside) {
        if (HWND hCombo = NotifyWindow())
            SendMessageW(hCombo, kComboListCancelled, 0, 0);
    }
}

// The selection follows the pointer without a button held and without a notice. Over empty space
// the last item stays selected.
void CComboListBox::OnMouseMove(WPARAM nFlags, POINT pt)
{
    (void)nFlags;
    bool bOutside = false;
    const int nIndex = ItemFromPoint(pt, &bOutside);
    if (nIndex >= 0 && !bOutside && nIndex != m_nCurSel)
        SelectSingle(nIndex);
}

// Releasing over an item reports its index to the combo box as the pick; releasing elsewhere sends
// nothing.
void CComboListBox::OnLButtonUp(POINT pt)
{
    bool bOutside = false;
    const int nIndex = ItemFromPoint(pt, &bOutside);
    if (nIndex < 0 || bOutside)
        return;
    if (HWND hCombo = NotifyWindow())
        SendMessageW(hCombo, kComboListPicked, static_cast<WPARAM>(nIndex), 0);
}
