/*
 * Runs the modal Options dialog from the first page shown to the final OK or Cancel. SelectPage,
 * the search and the list selection all get page windows through VXOptionsPageInfo::GetDialog,
 * which makes them late and subclasses them. A page change updates m_nCurrent first, because both
 * UpdateSize and LayoutFrame read it to find the page to measure and place. Closing goes through
 * WM_COMMAND in WindowProc to HandleClose, whether it starts at a frame button or inside a page.
 * The two file-level variables let the page window procedure reach the open dialog, so RunModal
 * sets and restores the handle around the modal loop.
 */
#include "ui/main/options/OptionsDlg.h"

#include <algorithm>
#include <array>
#include <new>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/kit/KitChildren.h"
#include "ui/framework/KitMessages.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/framework/SubclassMap.h"
#include "ui/main/options/OptionsPage.h"

namespace {

constexpr int kPageListId = 1001;
// Icon indices run from 0 to 15, which covers the icon numbers in the page table of the helper.
constexpr int kIconCount = 16;

// The Options dialog that pages forward OK and Cancel to, and whether it is asking its pages.
HWND g_hOptionsDialog = nullptr;
// While HandleClose runs, OptionsPageProc must let IDCANCEL through to the page. Without this flag
// it would swallow the command and post it back to the dialog, and the page would not learn of the
// Cancel.
bool g_bOptionsClosing = false;

// Sits in front of a page's own window procedure and diverts only OK and Cancel; everything else
// goes on to the procedure stored in CSubclassMap.
LRESULT CALLBACK OptionsPageProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Read before the WM_NCDESTROY branch removes the entry, so that the last message still
    // reaches the page's own procedure.
    const WNDPROC pfnPrevious = CSubclassMap::Get().Lookup(hWnd);
    // A high word of 0 means a button click or menu choice; other notifications from a control
    // with the same id pass through. The command is posted, not sent, so the page's handler can
    // return before the dialog closes and destroys the page window.
    if (nMessage == WM_COMMAND && HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) &&
        !g_bOptionsClosing && g_hOptionsDialog) {
        ::PostMessageW(g_hOptionsDialog, WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
        return 1;
    }
    // WM_NCDESTROY is the last message a window gets. The map entry must go now, because Windows
    // can give the same handle value to a later window.
    if (nMessage == WM_NCDESTROY && pfnPrevious) {
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnPrevious));
        CSubclassMap::Get().RemoveKey(hWnd);
    }
    return pfnPrevious ? CallWindowProcW(pfnPrevious, hWnd, nMessage, wParam, lParam) : 0;
}

} // namespace

HIMAGELIST CreateOptionsPageImages()
{
    // One coloured tile per page icon: a hue per index, so the list reads at a glance.
    static constexpr std::array<COLORREF, kIconCount> kColours = {
        RGB(0x2E, 0x7D, 0xC9), RGB(0x3A, 0x9A, 0x5B), RGB(0xC9, 0x6A, 0x2E), RGB(0x8E, 0x44, 0xAD),
        RGB(0x56, 0x6F, 0x82), RGB(0xC0, 0x39, 0x2B), RGB(0x16, 0xA0, 0x85), RGB(0xD3, 0x54, 0x00),
        RGB(0x27, 0x6C, 0x9E), RGB(0x2C, 0x3E, 0x50), RGB(0x7F, 0x8C, 0x8D), RGB(0x9B, 0x59, 0xB6),
        RGB(0x34, 0x98, 0xDB), RGB(0x1A, 0xBC, 0x9C), RGB(0xE6, 0x7E, 0x22), RGB(0xF3, 0x9C, 0x12),
    };
    // The tiles lie side by side in one strip. Tile 3 starts at x = 60: its colour fills 63 to 77
    // across and 3 to 17 down, with white bars from 66 to 74 and from 66 to 71 on top.
    return MakeDrawnImageList(kOptionsIconSize, kIconCount, [](HDC hDC) {
        for (int i = 0; i < kIconCount; ++i) {
            const int x = i * kOptionsIconSize;
            FillSolidRect(hDC, VXRect(x + 3, 3, x + kOptionsIconSize - 3, kOptionsIconSize - 3),
                          kColours[static_cast<size_t>(i)]);
            FillSolidRect(hDC, VXRect(x + 6, 6, x + kOptionsIconSize - 6, 8), RGB(255, 255, 255));
            FillSolidRect(hDC, VXRect(x + 6, 10, x + kOptionsIconSize - 9, 12), RGB(255, 255, 255));
        }
    });
}

// ---- VXOptionsPageInfo

VXOptionsPageInfo::VXOptionsPageInfo(COptionsDlg* pOwner, int nPageId, int nCreateId, const CWString& strName,
                                     int nIcon)
    : owner(pOwner), pageId(nPageId), createId(nCreateId), name(strName), icon(nIcon)
{
}

// Checks the real window and not just the pointer or handle, since a page object can exist before
// its window is made or after it is destroyed.
bool VXOptionsPageInfo::HasWindow() const
{
    return (templateWindow.GetHwnd() && ::IsWindow(templateWindow.GetHwnd())) || (pageWindow && pageWindow->IsWindow());
}

// Works in two steps, first the page object and then its window, and each step runs only if its
// result is still lacking. If the window could not be made, a later call with bCreate keeps the
// object and tries the window again.
VXWndRef VXOptionsPageInfo::GetDialog(bool bCreate)
{
    if (bCreate && !HasWindow() && owner) {
        CLogScope scope(eLogGeneral, u"VXOptionsPageInfo::GetDialog");
        scope.Log(u"Options page: %s", name.GetString());
        if (!pageWindow && !templateWindow.GetHwnd()) {
            scope.Log(u"Creating options page object");
            // The creator's return value is ignored; what counts is whether it filled in
            // pageWindow or templateWindow. The info only borrows the page object.
            if (IOptionsPageCreator* pCreator = owner->GetPageCreator())
                (void)pCreator->CreatePage(*owner, *this);
        }
        if (pageWindow && !pageWindow->IsWindow()) {
            scope.Log(u"Creating window");
            if (pageWindow->CreatePage(VXWndRef::FromWnd(owner))) {
                scope.Log(u"Updating window");
                // The ideal size is read once, right after the window is made, and UpdateSize uses
                // it from then on. It stays 0 x 0 for a template page, which then gets the
                // dialog's minimum size.
                pageSize = pageWindow->GetIdealSize();
                scope.Log(u"Subclassing window");
                owner->SubclassPageWindow(pageWindow->GetHwnd());
            }
        }
    }
    if (templateWindow.GetHwnd() && ::IsWindow(templateWindow.GetHwnd()))
        return templateWindow;
    if (pageWindow && pageWindow->IsWindow())
        return VXWndRef::FromWnd(pageWindow);
    return VXWndRef();
}

// ---- COptionsPageListItem

COptionsPageListItem::COptionsPageListItem(VXItemView* pView, const VXOptionsPageInfo& info, int nPageIndex)
    : VXListRowItem(pView)
{
    SetText(info.name, 0);
    m_nImage = info.icon;
    m_nData = nPageIndex;
}

void COptionsPageListItem::SetPageHidden(bool bHidden)
{
    m_nFlags = bHidden ? (m_nFlags | kOptionsItemHidden) : (m_nFlags & ~kOptionsItemHidden);
}

// ---- COptionsPageList

int COptionsPageList::OnSelectionChanged()
{
    // The base class handles the change first, and its result is returned whatever the page switch
    // does. When SelectPage itself selects the row, its m_bSelecting guard makes the nested call
    // return at once.
    const int nResult = VXListCtrl::OnSelectionChanged();
    VXListPosition position = GetFirstSelectedPosition();
    if (position && m_pDialog)
        m_pDialog->SelectPage(static_cast<COptionsPageListItem*>(position)->GetPageIndex(), false);
    return nResult;
}

int COptionsPageList::FillCellInfo(VXListCellInfo& info)
{
    if (info.nColumn == 0 && listImages) {
        if (VXViewItem* pItem = GetItemByIndex(info.nItem))
            SetCellImage(info, listImages, pItem->m_nImage, 0, 0, 1);
    }
    return 1;
}

COptionsPageListItem* COptionsPageList::AddPageItem(const VXOptionsPageInfo& info, int nPageIndex)
{
    // The row is built in a memory slot of the list's own row type, so this class must not add
    // fields. That is why the page index is kept in the inherited m_nData.
    static_assert(sizeof(COptionsPageListItem) == sizeof(VXListRowItem));
    void* pMemory = TakeItemSlot();
    if (!pMemory)
        return nullptr;
    return static_cast<COptionsPageListItem*>(
        InsertItem(nullptr, new (pMemory) COptionsPageListItem(this, info, nPageIndex), kItemInsertLast));
}

// Searches by stored page index and not by row position, so callers do not depend on the order of
// the rows.
COptionsPageListItem* COptionsPageList::FindPageItem(int nIndex) const
{
    VXViewItem* pRoot = GetRoot();
    for (int i = 0; pRoot && i < pRoot->GetChildCount(); ++i) {
        auto* pItem = static_cast<COptionsPageListItem*>(pRoot->GetChild(i));
        if (pItem->GetPageIndex() == nIndex)
            return pItem;
    }
    return nullptr;
}

void COptionsPageList::SetPageItemHidden(int nIndex, bool bHidden)
{
    if (COptionsPageListItem* pItem = FindPageItem(nIndex))
        pItem->SetPageHidden(bHidden);
}

bool COptionsPageList::IsPageItemHidden(int nIndex) const
{
    const COptionsPageListItem* pItem = FindPageItem(nIndex);
    // A page without a row counts as hidden, so ApplySearch will not pick it as the first match.
    return !pItem || pItem->IsPageHidden();
}

// ---- COptionsDlg

COptionsDlg::COptionsDlg(const CWString& strCaption, int nInitialIndex, const VXWndRef& refOwner)
    : m_strTitle(strCaption), m_nCurrent(nInitialIndex), m_refOwner(refOwner)
{
}

COptionsDlg::~COptionsDlg()
{
    // HandleClose has normally destroyed the window already; this covers a dialog deleted while
    // its window still exists.
    if (IsWindow())
        Destroy();
}

void COptionsDlg::AddPage(int nPageId, int nCreateId, const CWString& strName, int nIcon)
{
    m_aPages.push_back(std::make_unique<VXOptionsPageInfo>(this, nPageId, nCreateId, strName, nIcon));
}

// Gives null for any index outside the list, which lets GetPageWindow and UpdateSize take an
// unchecked index.
VXOptionsPageInfo* COptionsDlg::GetPageInfo(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPageCount() ? m_aPages[static_cast<size_t>(nIndex)].get() : nullptr;
}

int COptionsDlg::RunModal(int nMinWidth, int nMinHeight)
{
    // Must be set before Create, because InitDialog selects the first page and UpdateSize starts
    // from this minimum.
    m_sizeMin = VXSize(nMinWidth, nMinHeight);
    // The former handle is put back afterwards, so a dialog run inside another one gives the
    // forwarding back to the outer one.
    const HWND hPrevious = g_hOptionsDialog;
    int nResult = -1;
    if (Create(false, m_refOwner, VXSize(0, 0))) {
        g_hOptionsDialog = m_hWnd;
        nResult = VXPopupWnd::RunModal();
    }
    g_hOptionsDialog = hPrevious;
    // Only the infos go here; the page objects belong to the creator. m_nCurrent is kept, so the
    // caller can still read the last page index.
    m_aPages.clear();
    return nResult;
}

void COptionsDlg::SubclassPageWindow(HWND hPage)
{
    // Subclassing twice would store OptionsPageProc as its own predecessor, and each forwarded
    // message would then call itself without end.
    if (!hPage || reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hPage, GWLP_WNDPROC)) == &OptionsPageProc)
        return;
    const auto pfnPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hPage, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OptionsPageProc)));
    CSubclassMap::Get().SetAt(hPage, pfnPrevious);
}

void COptionsDlg::InitDialog()
{
    VXFrameDlg::InitDialog();
    auto* pList = new COptionsPageList(this);
    if (pList->CreateWithStyle(VXWndRef::FromWnd(this), LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, VXRect(),
                               kPageListId)) {
        pList->InsertColumn(u"", 0, HDF_LEFT, kOptionsListWidth);
        // The page names fit the list's width: it never scrolls sideways.
        pList->horizontalBarMode = 3;
        AddChild(VXWndRef::FromWnd(pList));
        m_pList = pList;
    } else {
        // m_pList stays null when the list window fails, so code that uses the list has to test it
        // first. The dialog then still works with its current page.
        VXMessageWnd::DeleteWhenIdle(pList);
    }
    if (m_bSearch) {
        m_refSearch = VXKitAddEdit(*this, CWString());
        if (auto* pEdit = dynamic_cast<VXEdit*>(m_refSearch.GetRegisteredWnd()))
            pEdit->cueText = Translate(u"Search");
    }
    if (m_pList) {
        if (m_hImages)
            m_pList->listImages = m_hImages;
        for (int i = 0; i < GetPageCount(); ++i)
            (void)m_pList->AddPageItem(*m_aPages[static_cast<size_t>(i)], i);
    }
    // Comes last, as it needs the rows to mark the selected one. With bSizeOnly true it only
    // records idealSize and leaves the window unsized and unshown by UpdateSize.
    SelectPage(m_nCurrent, true);
}

VXWndRef COptionsDlg::GetPageWindow(int nIndex, bool bCreate)
{
    VXOptionsPageInfo* pInfo = GetPageInfo(nIndex);
    return pInfo ? pInfo->GetDialog(bCreate) : VXWndRef();
}

// Switches to a page, making it if needed. If the wanted page has no window and none can be made,
// the current page stays shown and m_nCurrent is unchanged.
void COptionsDlg::SelectPage(int nIndex, bool bSizeOnly)
{
    if (m_bSelecting)
        return;
    const VXWndRef refCurrent = GetPageWindow(m_nCurrent, false);
    const VXWndRef refWanted = GetPageWindow(nIndex, true);
    // Being the same page is not enough to stop here: it must also be visible. On opening, the
    // wanted index equals m_nCurrent but the page still has to be laid out and shown.
    if (!refWanted.GetHwnd() ||
        (refWanted.GetHwnd() == refCurrent.GetHwnd() && ::IsWindowVisible(refCurrent.GetHwnd())))
        return;
    if (refCurrent.GetHwnd() && refCurrent.GetHwnd() != refWanted.GetHwnd())
        refCurrent.Show(SW_HIDE);
    // Selecting the row can call OnSelectionChanged, which calls SelectPage again; the flag breaks
    // that circle.
    m_bSelecting = true;
    if (m_pList) {
        if (VXViewItem* pItem = m_pList->FindPageItem(nIndex))
            (void)m_pList->SelectItem(pItem, 0, 1, 1);
    }
    m_bSelecting = false;
    m_nCurrent = nIndex;
    UpdateSize(bSizeOnly);
    RecalcLayout(true);
}

// Takes the larger of the minimum and the page's ideal size, then adds the list, gap, margins,
// frame and search box. With a minimum of 280 x 367 and a page of 400 x 300, the page area is 400
// x 367 and the width with list and gap is 557 before margins.
void COptionsDlg::UpdateSize(bool bSizeOnly)
{
    VXSize size = m_sizeMin;
    if (const VXOptionsPageInfo* pInfo = GetPageInfo(m_nCurrent)) {
        size.cx = std::max(size.cx, pInfo->pageSize.cx);
        size.cy = std::max(size.cy, pInfo->pageSize.cy);
    }
    size.cx += kOptionsListWidth + kOptionsListGap;
    // The frame's margins lie around the list and the page.
    size.cx += 2 * c_nMargin;
    size.cy += 2 * c_nMargin;
    size = ClientToWindowSize(size, false);
    if (m_refSearch.GetHwnd())
        size.cy += GetChildIdealHeight(m_refSearch, size.cx) + kOptionsSearchGap;
    // An existing window only grows: if the user has made it 700 wide and the new page needs 600,
    // it stays 700.
    if (IsWindow() && !creating) {
        const VXSize sizeNow = GetWindowRect().GetSize();
        size.cx = std::max(size.cx, sizeNow.cx);
        size.cy = std::max(size.cy, sizeNow.cy);
    }
    if (bSizeOnly) {
        idealSize = size;
        return;
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Puts the search box across the full width, the list below it at fixed width and the page in the
// rest. In an area from 0 to 500 the list ends at 145 and the page starts at 157, 343 wide. The
// page is also shown here, so this completes SelectPage.
void COptionsDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    VXRect rc = area.GetArea(1);
    if (m_refSearch.GetHwnd()) {
        const int nHeight = GetChildIdealHeight(m_refSearch, rc.Width());
        MoveChild(m_refSearch, VXRect(rc.left, rc.top, rc.right, rc.top + nHeight));
        rc.top += nHeight + kOptionsSearchGap;
    }
    if (m_pList)
        MoveChild(VXWndRef::FromWnd(m_pList), VXRect(rc.left, rc.top, rc.left + kOptionsListWidth, rc.bottom));
    rc.left += kOptionsListWidth + kOptionsListGap;
    // Asks without creating, so a layout pass does not make a page as a side effect.
    const VXWndRef refPage = GetPageWindow(m_nCurrent, false);
    if (refPage.GetHwnd()) {
        ::SetWindowPos(refPage.GetHwnd(), nullptr, rc.left, rc.top, std::max(0, rc.Width()), std::max(0, rc.Height()),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

// Filters the list by the text and moves to the first match if the current page drops out.
void COptionsDlg::ApplySearch(const CWString& strText)
{
    // All pages are made first, because info.search is set only when the creator makes the page
    // object.
    for (int i = 0; i < GetPageCount(); ++i)
        (void)GetPageWindow(i, true);
    bool bCurrentMatches = false;
    CWString strFound;
    for (int i = 0; i < GetPageCount(); ++i) {
        const VXOptionsPageInfo& info = *m_aPages[static_cast<size_t>(i)];
        // A page whose name holds the text is found with all its rows.
        const bool bNamed = strText.IsNotEmpty() && info.name.FindNoCase(strText.View()) >= 0;
        const CWString strRows = bNamed ? CWString() : strText;
        // MatchesSearch is also called for a page found by name, with empty text in place of the
        // search text. A page without a search object matches only by its name or when the search
        // text is empty.
        const bool bMatch = info.search ? info.search->MatchesSearch(strRows) != 0 : strRows.IsEmpty();
        if (m_pList)
            m_pList->SetPageItemHidden(i, !bMatch);
        if (i == m_nCurrent)
            bCurrentMatches = bMatch;
        if (bMatch)
            strFound += (strFound.IsEmpty() ? u"" : u"|") + info.name;
    }
    LogLine(eLogGeneral, u"COptionsDlg::ApplySearch", u"'%s' finds %s", strText, strFound);
    if (m_pList) {
        m_pList->MarkDirty(kDirtyInsert | kDirtyExpand);
        (void)m_pList->SetScrollPosition(0, 0);
        m_pList->Invalidate();
    }
    if (bCurrentMatches)
        return;
    // If no row is left visible, index 0 is used.
    int nFirst = 0;
    for (int i = 0; i < GetPageCount(); ++i) {
        if (m_pList && !m_pList->IsPageItemHidden(i)) {
            nFirst = i;
            break;
        }
    }
    SelectPage(nFirst, false);
}

void COptionsDlg::OnOK()
{
    ::SendMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
}

void COptionsDlg::OnCancel()
{
    ::SendMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
}

void COptionsDlg::OnHelp()
{
    ::SendMessageW(m_hWnd, WM_COMMAND, c_nHelpId, 0);
}

LRESULT COptionsDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_COMMAND && HIWORD(wParam) == 0) {
        const int nId = LOWORD(wParam);
        if (nId == IDOK || nId == IDCANCEL) {
            // A page can send OK or Cancel again while it answers the save or cancel message; that
            // nested command is dropped. The command counts as handled even if a page refused to
            // close.
            if (!m_bClosing)
                (void)HandleClose(nId);
            return 0;
        }
        if (nId == c_nHelpId) {
            // Help belongs to the current page, so the command is passed on unchanged for the page
            // to answer.
            const VXWndRef refPage = GetCurrentPageWindow(true);
            if (refPage.GetHwnd())
                ::SendMessageW(refPage.GetHwnd(), WM_COMMAND, wParam, lParam);
            return 0;
        }
    }
    if (nMessage == WM_VX_EDITNOTIFY && wParam == VXN_CHANGED && m_refSearch.GetHwnd()) {
        ApplySearch(m_refSearch.GetText());
        return 0;
    }
    return VXFrameDlg::WindowProc(nMessage, wParam, lParam);
}

// Asks or tells the pages in order, then either returns to the page that refused or ends the modal
// loop.
bool COptionsDlg::HandleClose(int nId)
{
    CLogScope scope(eLogGeneral, u"VXOptionsPageInfo::OnClose");
    m_bClosing = true;
    g_bOptionsClosing = true;
    scope.Log(u"Command: %d", nId);
    int nRefused = -1;
    for (int i = 0; i < GetPageCount(); ++i) {
        VXOptionsPageInfo& info = *m_aPages[static_cast<size_t>(i)];
        const VXWndRef refPage = info.GetDialog(false);
        // A page that was never shown or searched has no window and so no edits to save.
        if (!refPage.GetHwnd())
            continue;
        if (nId == IDCANCEL) {
            (void)::SendMessageW(refPage.GetHwnd(), WM_COMMAND, IDCANCEL, 0);
            continue;
        }
        // An answer of 0 means the page refuses. If page 2 refuses, pages 0 and 1 have already
        // saved and are not rolled back.
        if (::SendMessageW(refPage.GetHwnd(), WM_OPTIONS_PAGE_SAVE, 0, 0) == 0) {
            scope.Log(u"Can not close page: %s", info.name.GetString());
            nRefused = i;
            break;
        }
    }
    // Both flags are cleared before SelectPage, so that OK and Cancel work again in the dialog
    // that stays open.
    m_bClosing = false;
    g_bOptionsClosing = false;
    if (nRefused >= 0) {
        scope.Log(u"Reverting to page: %s", m_aPages[static_cast<size_t>(nRefused)]->name.GetString());
        SelectPage(nRefused, false);
        return false;
    }
    scope.Log(u"Ending modal loop");
    modalResult = nId;
    // The owner is enabled before the window is destroyed; otherwise Windows could not activate it
    // and would bring another window to the front.
    EnableOwner();
    Destroy();
    return true;
}
