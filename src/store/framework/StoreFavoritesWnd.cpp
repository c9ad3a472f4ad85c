/*
 * Shows a store's favorites as a popup list that it lays out, paints and scrolls itself. Fill
 * sorts the list and turns it into rows stacked from the top; painting, hit testing, selection and
 * scrolling then work from those rows. The rows hold plain pointers to favorites the list owns, so
 * Fill has to run again after the list changes and before a row is used. It also has to run before
 * ShowBelow, which takes the window's height from the rows. Mouse and keyboard input ends in
 * SelectRow, ActivateRow or DeleteSelected, which pass the actual work to VXStoreFavorites.
 */
#include "store/framework/StoreFavoritesWnd.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "store/framework/Store.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/WndRef.h"

namespace {

constexpr char16_t kWindowClass[] = u"Vantrel Control Class";
constexpr int kTextInset = 8;
constexpr int kFavoriteInset = 20;
constexpr int kGroupGap = 4;
constexpr int kSemibold = 600;
// In pixels; a longer list keeps this height and scrolls.
constexpr int kMaxWindowHeight = 600;
// The wheel delta Windows reports for one notch.
constexpr int kWheelDelta = 120;
constexpr int kWheelLines = 3;

// Rounds to the nearest pixel, halves away from zero: 50 percent of 19 is 9.5 and gives 10.
int Percent(int nValue, int nPercent)
{
    return static_cast<int>(std::lround(nValue * nPercent / 100.0));
}

// The stock font, made semibold when asked; the caller deletes a semibold one.
HFONT MakeRowFont(HDC hDC, bool bSemibold)
{
    HFONT hStock = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (!bSemibold)
        return hStock;
    // The face and height are read from the stock font through the DC, so the semibold font
    // differs from the plain one in weight only. The old font goes back before returning.
    HGDIOBJ hOld = ::SelectObject(hDC, hStock);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(hDC, &metrics);
    char16_t szFace[LF_FACESIZE] = {};
    ::GetTextFaceW(hDC, LF_FACESIZE, szFace);
    ::SelectObject(hDC, hOld);
    return ::CreateFontW(metrics.tmHeight, 0, 0, 0, kSemibold, 0, 0, 0, 0, 0, 0, 0, 0, szFace);
}

} // namespace

VXStoreFavoritesWnd::VXStoreFavoritesWnd(VXStoreFavorites& favorites) : m_favorites(favorites)
{
    // The add row is backed by a favorite the window owns, not one from the list. Its non-null
    // pointer is what lets the row be selected and run like a favorite.
    m_addFavorite.name = Translate(u"Add to Favorites");
}

VXStoreFavoritesWnd::~VXStoreFavoritesWnd() = default;

bool VXStoreFavoritesWnd::CreatePopup()
{
    VXStore* pStore = m_favorites.GetStore();
    // Without a store or a host the popup is created with no owner.
    HWND hOwner = pStore && pStore->GetHost() ? pStore->GetHost()->GetMainWindow() : nullptr;
    // The height of 100 is a placeholder; ShowBelow sets the real one from the rows. The tool
    // window style keeps the popup off the taskbar.
    return VXWnd::Create(this, WS_EX_TOOLWINDOW, kWindowClass, Translate(u"Favorites"), WS_POPUP | WS_BORDER, 0,
                         nullptr, true, true, VXRect(0, 0, kFavoritesWindowWidth, 100), VXWndRef::FromHwnd(hOwner));
}

int VXStoreFavoritesWnd::TextHeight()
{
    // Measured once and then reused, so row heights and wheel steps agree.
    if (m_nTextHeight > 0)
        return m_nTextHeight;
    HDC hDC = ::GetDC(GetHwnd());
    HGDIOBJ hOld = ::SelectObject(hDC, MakeRowFont(hDC, false));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(hDC, &metrics);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(GetHwnd(), hDC);
    // At least 1, so that a failed measurement still gives rows a height and the cached value
    // counts as measured.
    m_nTextHeight = std::max(1, static_cast<int>(metrics.tmHeight));
    return m_nTextHeight;
}

// Rebuilds the rows from the list and drops selection, anchor and scroll position, since the old
// row numbers no longer mean anything. With a text height of 16 a favorite is 19 high, a heading
// 23 and the separator 10, so the first header starts at 33 and the first favorite at 56.
void VXStoreFavoritesWnd::Fill()
{
    m_favorites.Sort();
    m_aRows.clear();
    m_nSelected = -1;
    m_nAnchor = -1;
    m_anSelected.clear();
    m_nScroll = 0;
    const int nLine = TextHeight() + 3;
    const int nHeading = Percent(nLine, 120);
    int nTop = 0;
    const auto fnAdd = [this, &nTop](ERow eKind, const CWString& strText, VXStoreFavorite* pFavorite, int nHeight) {
        m_aRows.push_back(SRow{eKind, strText, pFavorite, nTop, nHeight});
        nTop += nHeight;
    };
    fnAdd(ERow::Add, m_addFavorite.name, &m_addFavorite, nHeading);
    const auto& aFavorites = m_favorites.GetFavorites();
    if (!aFavorites.empty())
        fnAdd(ERow::Separator, CWString(), nullptr, Percent(nLine, 50));
    bool bInRecent = false;
    int nLastKind = -1;
    CWString strLog;
    for (const auto& spFavorite : aFavorites) {
        const bool bRecent = spFavorite->type == eFavoriteRecent;
        // A header is added where the group changes from the favorite before, so this relies on
        // Sort having put the members of a group next to each other. Recent pages form one group
        // whatever their link kind; the others are grouped by kind.
        const bool bNewGroup = bRecent ? !bInRecent : spFavorite->link.kind != nLastKind;
        if (bNewGroup) {
            // The gap is added to the position and not to a row, so a point inside it hits
            // nothing. The header right after the separator gets none.
            if (m_aRows.back().eKind == ERow::Favorite)
                nTop += kGroupGap;
            fnAdd(ERow::Header, bRecent ? Translate(u"Recent") : GetFavoriteGroupName(*spFavorite), nullptr, nHeading);
        }
        bInRecent = bRecent;
        if (!bRecent)
            nLastKind = spFavorite->link.kind;
        fnAdd(ERow::Favorite, spFavorite->name, spFavorite.get(), nLine);
        strLog += (strLog.IsEmpty() ? CWString() : CWString(u"; ")) + spFavorite->name;
    }
    LogLine(eLogStore, u"VXStoreFavoritesWnd", u"Filled with %d favorites: %s", static_cast<int>(aFavorites.size()),
            strLog.GetString());
    if (::IsWindowVisible(GetHwnd())) {
        // A window already on screen keeps its place and width and takes the new height; the extra
        // 2 pixels are for the border above and below. This comes before UpdateScrollBar, which
        // reads the client area.
        RECT rc{};
        ::GetWindowRect(GetHwnd(), &rc);
        ::SetWindowPos(GetHwnd(), nullptr, 0, 0, rc.right - rc.left, GetVisibleHeight() + 2,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::InvalidateRect(GetHwnd(), nullptr, TRUE);
    }
    UpdateScrollBar();
}

int VXStoreFavoritesWnd::GetTotalHeight() const
{
    // The end of the last row is the full height, because rows are stacked downwards and a gap is
    // only added in front of a header.
    return m_aRows.empty() ? 0 : m_aRows.back().nTop + m_aRows.back().nHeight;
}

int VXStoreFavoritesWnd::GetVisibleHeight() const
{
    return std::min(GetTotalHeight(), kMaxWindowHeight);
}

void VXStoreFavoritesWnd::ScrollTo(int nScroll)
{
    // The last position puts the end of the list at the bottom of the window: 800 pixels of rows
    // in a window of 600 scroll to 200 at most. A list that fits stays at 0.
    const int nClamped = std::clamp(nScroll, 0, std::max(0, GetTotalHeight() - GetVisibleHeight()));
    if (nClamped == m_nScroll)
        return;
    m_nScroll = nClamped;
    UpdateScrollBar();
    ::InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void VXStoreFavoritesWnd::UpdateScrollBar()
{
    if (!GetHwnd())
        return;
    // The bar is made on first use. If that fails the pointer is cleared, so the list works at
    // full width and the next call tries again.
    if (!m_spBar) {
        m_spBar = MakeVXWnd<VXScrollBar>();
        const VXWndRef refSelf = VXWndRef::FromWnd(this);
        if (!m_spBar->Create(false, refSelf, refSelf)) {
            m_spBar.reset();
            return;
        }
    }
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // SCROLLINFO's range includes its last value, hence the minus 1: for 800 pixels of rows and a
    // page of 600 the range is 0 to 799 and the last position 200, the same limit ScrollTo
    // applies.
    info.nMax = std::max(0, GetTotalHeight() - 1);
    info.nPage = static_cast<UINT>(GetVisibleHeight());
    info.nPos = m_nScroll;
    int bLayout = 0;
    const VXRect rcAvailable(rcClient);
    (void)m_spBar->IsShown(&rcAvailable, true);
    (void)m_spBar->SetScrollInfo(&info, &bLayout);
    const int nThickness = m_spBar->GetThickness();
    VXScrollBarSet::PlaceChildWindow(VXWndRef::FromWnd(m_spBar.get()),
                                     GetTotalHeight() > GetVisibleHeight()
                                         ? VXRect(rcClient.right - nThickness, 0, rcClient.right, rcClient.bottom)
                                         : VXRect());
}

int VXStoreFavoritesWnd::GetRowsWidth() const
{
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    // The same test that places the bar in UpdateScrollBar, so rows give up width just when the
    // bar takes it.
    const bool bBar = m_spBar && GetTotalHeight() > GetVisibleHeight();
    return rcClient.right - (bBar ? m_spBar->GetThickness() : 0);
}

// Moves to the next row that has a favorite behind it, passing over headers and the separator,
// then scrolls just far enough to show it whole. If there is none in that direction, the selection
// stays as it was.
void VXStoreFavoritesWnd::MoveSelection(int nStep, bool bToEnd, bool bRange)
{
    const int nCount = static_cast<int>(m_aRows.size());
    // To an end: searched from beyond that end back towards the rows.
    if (bToEnd)
        nStep = -nStep;
    // For End the step of 1 has become -1, so the search starts at nCount and first looks at the
    // last row; for Home it starts at -1 and first looks at row 0. With nothing selected, Down
    // also starts from -1 and reaches the add row.
    int nRow = bToEnd ? (nStep < 0 ? nCount : -1) : m_nSelected;
    int nFound = -1;
    for (nRow += nStep; nRow >= 0 && nRow < nCount && nFound < 0; nRow += nStep) {
        if (m_aRows[static_cast<size_t>(nRow)].pFavorite)
            nFound = nRow;
    }
    if (nFound < 0)
        return;
    SelectRow(nFound, bRange ? ESelect::Range : ESelect::Single);
    const SRow& row = m_aRows[static_cast<size_t>(nFound)];
    if (row.nTop < m_nScroll)
        ScrollTo(row.nTop);
    else if (row.nTop + row.nHeight > m_nScroll + GetVisibleHeight())
        ScrollTo(row.nTop + row.nHeight - GetVisibleHeight());
}

int VXStoreFavoritesWnd::RowAt(int yClient) const
{
    // Rows are kept in list coordinates, so the scroll position is added to the client position.
    const int y = yClient + m_nScroll;
    for (size_t i = 0; i < m_aRows.size(); ++i) {
        if (y >= m_aRows[i].nTop && y < m_aRows[i].nTop + m_aRows[i].nHeight)
            return static_cast<int>(i);
    }
    return -1;
}

void VXStoreFavoritesWnd::ShowBelow(const RECT& rcScreen)
{
    const int nHeight = GetVisibleHeight() + 2;
    RECT rc{rcScreen.left, rcScreen.bottom, rcScreen.left + kFavoritesWindowWidth, rcScreen.bottom + nHeight};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST), &info)) {
        const RECT& rcWork = info.rcWork;
        // Moves left only when the right edge passes the work area: 2000 against 1920 gives -80.
        const int dx = std::min(0L, static_cast<long>(rcWork.right - rc.right));
        // If the window does not fit below the given rectangle it goes above it. With the
        // rectangle from 900 to 930, a height of 300 and a work area ending at 1080, the shift is
        // -330 and the window spans 600 to 900.
        const int dy = rc.bottom > rcWork.bottom ? rcScreen.top - nHeight - rc.top : 0;
        rc.left += dx;
        rc.right += dx;
        rc.top += dy;
        rc.bottom += dy;
    }
    ::SetWindowPos(GetHwnd(), HWND_TOP, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_SHOWWINDOW);
    UpdateScrollBar();
    ::SetForegroundWindow(GetHwnd());
    ::SetFocus(GetHwnd());
    LogLine(eLogStore, u"VXStoreFavoritesWnd", u"Shown at %d,%d %dx%d", static_cast<int>(rc.left),
            static_cast<int>(rc.top), static_cast<int>(rc.right - rc.left), static_cast<int>(rc.bottom - rc.top));
}

// Only the pending click is dropped; rows, selection and scroll position outlive hiding.
void VXStoreFavoritesWnd::Hide()
{
    m_nPressed = -1;
    if (::IsWindowVisible(GetHwnd()))
        ::ShowWindow(GetHwnd(), SW_HIDE);
}

bool VXStoreFavoritesWnd::ActsAt(int nRow) const
{
    return nRow >= 0 && nRow < static_cast<int>(m_aRows.size()) && m_aRows[static_cast<size_t>(nRow)].pFavorite;
}

bool VXStoreFavoritesWnd::IsSelected(int nRow) const
{
    // Needs m_anSelected in ascending order, which SelectRow keeps in each mode.
    return std::binary_search(m_anSelected.begin(), m_anSelected.end(), nRow);
}

void VXStoreFavoritesWnd::SelectRow(int nRow, ESelect eMode)
{
    ::InvalidateRect(GetHwnd(), nullptr, TRUE);
    // A click on a header, the separator or empty space clears the selection, but with Ctrl or
    // Shift held it leaves it alone.
    if (!ActsAt(nRow)) {
        if (eMode == ESelect::Single) {
            m_anSelected.clear();
            m_nSelected = m_nAnchor = -1;
        }
        return;
    }
    // The anchor does not move, so repeated Shift clicks stretch or shrink the range from the same
    // row. With anchor 3, a click on 7 and a header at 5, rows 3, 4, 6 and 7 are selected. Without
    // a usable anchor this falls through to a single selection.
    if (eMode == ESelect::Range && ActsAt(m_nAnchor)) {
        m_anSelected.clear();
        for (int i = std::min(m_nAnchor, nRow); i <= std::max(m_nAnchor, nRow); ++i) {
            if (ActsAt(i))
                m_anSelected.push_back(i);
        }
    } else if (eMode == ESelect::Toggle) {
        // Inserting at the lower bound keeps the row numbers sorted.
        const auto it = std::lower_bound(m_anSelected.begin(), m_anSelected.end(), nRow);
        if (it != m_anSelected.end() && *it == nRow)
            m_anSelected.erase(it);
        else
            m_anSelected.insert(it, nRow);
        m_nAnchor = nRow;
    } else {
        m_anSelected.assign(1, nRow);
        m_nAnchor = nRow;
    }
    m_nSelected = nRow;
}

bool VXStoreFavoritesWnd::ActivateRow(int nRow)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_aRows.size()))
        return false;
    // A copy, because running the add row can refill m_aRows and a reference would then dangle.
    const SRow row = m_aRows[static_cast<size_t>(nRow)];
    if (!row.pFavorite)
        return false;
    // Opening a page or playing a track ends the window's work; adding keeps it open, refilled.
    if (row.eKind != ERow::Add)
        Hide();
    return m_favorites.Activate(row.pFavorite);
}

bool VXStoreFavoritesWnd::DeleteSelected()
{
    bool bRemoved = false;
    for (const int nRow : m_anSelected) {
        const SRow& row = m_aRows[static_cast<size_t>(nRow)];
        // Remove stands before bRemoved so that it still runs after an earlier row succeeded. The
        // add row can be part of the selection and is skipped here.
        bRemoved = (row.eKind == ERow::Favorite && m_favorites.Remove(row.pFavorite)) || bRemoved;
    }
    if (!bRemoved)
        return false;
    // The removed favorites' rows still point at them, so the rows are rebuilt before anything
    // else uses them.
    Fill();
    (void)m_favorites.Save();
    return true;
}

LRESULT VXStoreFavoritesWnd::OnEraseBackground(HDC)
{
    // Reports the background as erased; OnPaintDC fills it, which avoids a flash between the two.
    return 1;
}

void VXStoreFavoritesWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    HDC hDC = pPaint->hdc;
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    // The strip under the scroll bar is left for the bar to paint.
    rcClient.right = GetRowsWidth();
    ::FillRect(hDC, &rcClient, ::GetSysColorBrush(COLOR_WINDOW));
    HFONT hPlain = MakeRowFont(hDC, false);
    // Made anew for each paint and deleted at the end, once the old font is back in the DC. The
    // plain font is a stock object and is not deleted.
    HFONT hSemibold = MakeRowFont(hDC, true);
    HGDIOBJ hOldFont = ::SelectObject(hDC, hPlain);
    ::SetBkMode(hDC, TRANSPARENT);
    for (size_t i = 0; i < m_aRows.size(); ++i) {
        const SRow& row = m_aRows[i];
        RECT rc{rcClient.left, row.nTop - m_nScroll, rcClient.right, row.nTop - m_nScroll + row.nHeight};
        if (rc.bottom <= rcClient.top || rc.top >= rcClient.bottom)
            continue;
        if (row.eKind == ERow::Separator) {
            HPEN hPen = ::CreatePen(PS_SOLID, 1, static_cast<COLORREF>(GetProductInfoInt(kFavoritesSeparatorColour)));
            HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
            const int y = (rc.top + rc.bottom) / 2;
            ::MoveToEx(hDC, rc.left + kTextInset, y, nullptr);
            ::LineTo(hDC, rc.right - kTextInset, y);
            ::SelectObject(hDC, hOldPen);
            ::DeleteObject(hPen);
            continue;
        }
        const bool bSelected = IsSelected(static_cast<int>(i));
        if (bSelected)
            ::FillRect(hDC, &rc, ::GetSysColorBrush(COLOR_HIGHLIGHT));
        ::SetTextColor(hDC, ::GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        ::SelectObject(hDC, row.eKind == ERow::Favorite ? hPlain : hSemibold);
        rc.left += row.eKind == ERow::Favorite ? kFavoriteInset : kTextInset;
        rc.right -= kTextInset;
        ::DrawTextW(hDC, row.strText.GetString(), -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    ::SelectObject(hDC, hOldFont);
    ::DeleteObject(hSemibold);
}

void VXStoreFavoritesWnd::OnLButtonDown(VXPoint pt)
{
    const int nRow = RowAt(pt.y);
    const bool bToggle = ::GetKeyState(VK_CONTROL) < 0;
    const bool bRange = ::GetKeyState(VK_SHIFT) < 0;
    SelectRow(nRow, bRange ? ESelect::Range : bToggle ? ESelect::Toggle : ESelect::Single);
    // Only a plain click runs the row.
    m_nPressed = bRange || bToggle ? -1 : nRow;
}

void VXStoreFavoritesWnd::OnLButtonUp(VXPoint pt)
{
    const int nRow = RowAt(pt.y);
    const bool bClicked = nRow >= 0 && nRow == m_nPressed;
    // Cleared before the row runs, so one press cannot run a row twice. Pressing on one row and
    // releasing on another runs nothing.
    m_nPressed = -1;
    if (bClicked)
        (void)ActivateRow(nRow);
}

void VXStoreFavoritesWnd::OnRButtonUp(VXPoint pt)
{
    const int nRow = RowAt(pt.y);
    // A right click inside the selection keeps it, so Delete applies to all the selected
    // favorites; elsewhere the clicked row is selected first.
    if (!IsSelected(nRow))
        Select(nRow);
    if (!ActsAt(nRow) || m_aRows[static_cast<size_t>(nRow)].eKind != ERow::Favorite)
        return;
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    if (!pRoot)
        return;
    pRoot->AddItem(kFavoritesDeleteCommand, Translate(u"Delete"), 0);
    POINT ptScreen{pt.x, pt.y};
    ::ClientToScreen(GetHwnd(), &ptScreen);
    VXMenuResult result;
    (void)menu.TrackAt(result, ptScreen.x, ptScreen.y);
    if (result.m_nId == kFavoritesDeleteCommand)
        (void)DeleteSelected();
}

void VXStoreFavoritesWnd::OnMouseWheel(UINT nDelta, VXPoint)
{
    // The low 16 bits hold a signed delta: 0xFF88 is -120, one notch towards the user.
    const int nSigned = static_cast<short>(static_cast<unsigned short>(nDelta));
    // Multiplying before dividing keeps small deltas from being lost: with lines of 19 pixels a
    // full notch moves 57 and a delta of 30 moves 14.
    ScrollTo(m_nScroll - nSigned * kWheelLines * (TextHeight() + 3) / kWheelDelta);
}

void VXStoreFavoritesWnd::OnVScroll(UINT nCode, UINT, const VXWndRef&)
{
    if (nCode == SB_THUMBPOSITION && m_spBar)
        ScrollTo(m_spBar->GetPos());
}

void VXStoreFavoritesWnd::OnKeyDown(UINT nKey, UINT, UINT)
{
    const bool bRange = ::GetKeyState(VK_SHIFT) < 0;
    if (nKey == VK_UP || nKey == VK_DOWN)
        MoveSelection(nKey == VK_DOWN ? 1 : -1, false, bRange);
    else if (nKey == VK_HOME || nKey == VK_END)
        MoveSelection(nKey == VK_END ? 1 : -1, true, bRange);
    else if (nKey == VK_DELETE)
        (void)DeleteSelected();
    else if (nKey == VK_ESCAPE)
        Hide();
    else if (nKey == VK_RETURN)
        (void)ActivateRow(m_nSelected);
}

void VXStoreFavoritesWnd::OnActivate(UINT nState, const VXWndRef&, bool)
{
    // ShowBelow makes the window active, so a click elsewhere deactivates it and closes it like a
    // menu.
    if (nState == WA_INACTIVE)
        Hide();
}

LRESULT VXStoreFavoritesWnd::OnGetDlgCode()
{
    // Asks for all keys, so that a dialog's keyboard handling leaves arrows, Enter and Escape to
    // OnKeyDown.
    return DLGC_WANTALLKEYS;
}
