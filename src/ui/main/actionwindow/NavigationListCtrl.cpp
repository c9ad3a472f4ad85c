/*
 * Shows the navigation page's entries as rows and turns clicks and drops on them into calls to the
 * page's Navigate. The control keeps no entries of its own: the page passes display texts to Fill,
 * and a point is mapped back to an entry through the page's HitTest, which relies on rows and
 * entries having the same order. A drop is checked by kind first and by the entry's drop flag
 * second.
 */
#include "ui/main/actionwindow/NavigationListCtrl.h"

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "platform/controls/ListView.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/NavigationPage.h"
#include "ui/main/transfer/TransferData.h"

namespace {

constexpr int kNavigationListMargin = 4;

// Kinds that always take files; a single device only while it is the only one connected.
bool EntryTakesFiles(int nKind)
{
    switch (nKind) {
    case kNavBurner:
    case kNavDevices:
    case kNavPlaylists:
    case kNavBuildPlaylist:
    case kNavEditPlayingNow:
    case kNavPlaylist:
    case kNavShareToWeb:
    case kNavConverter:
        return true;
    case kNavDevice:
        return GetNavigationDevices().GetHandhelds().size() == 1;
    default:
        return false;
    }
}

} // namespace

CNavigationListCtrl::CNavigationListCtrl(CActionWindowPageNav& page) : m_page(page)
{
    ApplyColours();
}

bool CNavigationListCtrl::CreateList(const VXWndRef& refParent)
{
    if (!CreateWithStyle(refParent, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, VXRect(), 0))
        return false;
    InsertColumn(u"", 0, HDF_LEFT, 100);
    ApplyColours();
    EnableDrop(GetHwnd(), true, nullptr);
    return true;
}

void CNavigationListCtrl::Fill(const std::vector<SNavigationDisplay>& aDisplays)
{
    // Rows are inserted in the order given, without sorting, because the row index is later used
    // as the index into the page's entries.
    DeleteAllItems();
    int nPosition = 0;
    for (const SNavigationDisplay& display : aDisplays)
        InsertTextItem(nPosition++, display.text, display.icon);
    InvalidateRect(nullptr, false);
}

void CNavigationListCtrl::ShowIcons(bool bShow)
{
    reserveImageSpace = bShow ? 1 : 0;
    InvalidateRect(nullptr, false);
}

void CNavigationListCtrl::ApplyColours()
{
    ApplyActionListColours(colours);
}

void CNavigationListCtrl::ApplyListFont()
{
    RecalcLayout(true);
    InvalidateRect(nullptr, false);
}

void CNavigationListCtrl::OnSysColorChange()
{
    ApplyColours();
    InvalidateRect(nullptr, false);
}

int CNavigationListCtrl::GetIdealHeight()
{
    // The rows' own height, which holds before the list has laid them out: the action window
    // sizes its pane from this when the page is filled, ahead of the list's first layout.
    const int nCount = GetItemCount();
    const VXViewItem* pLast = nCount > 0 ? GetItemByIndex(nCount - 1) : nullptr;
    // A last row that has no height yet is counted with lineHeight instead.
    const int nRowHeight = pLast && pLast->GetHeight() > 0 ? pLast->GetHeight() : lineHeight;
    // An empty list still gets the height of one row. With rows of 18 and five entries the result
    // is 18 * 5 + 4 = 94.
    return nRowHeight * std::max(nCount, 1) + kNavigationListMargin;
}

int CNavigationListCtrl::IndexAt(VXPoint pt)
{
    UINT nFlags = 0;
    return HitTestPoint(POINT{pt.x, pt.y}, &nFlags);
}

int CNavigationListCtrl::ActivateAt(VXPoint pt)
{
    const CTwoStringRecord* pEntry = m_page.HitTest(pt);
    // Returning 0 for plain text lets the click notices fall through to the base class.
    if (!pEntry || pEntry->kind == kNavText)
        return 0;
    // HitTest returns a pointer into the page's entries, and Navigate may clear them, so the entry
    // is copied first.
    const CTwoStringRecord entry = *pEntry;
    m_page.Navigate(entry, nullptr, nullptr);
    return 1;
}

int CNavigationListCtrl::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    if (ActivateAt(pt))
        return 1;
    return VXListCtrl::OnItemClick(pItem, pt);
}

int CNavigationListCtrl::OnItemActivate(VXViewItem* pItem, VXPoint pt)
{
    if (ActivateAt(pt))
        return 1;
    return VXListCtrl::OnItemActivate(pItem, pt);
}

int CNavigationListCtrl::DropOnEntry(CTransferData& drop)
{
    // A drag that started in this list is not accepted by it.
    if (drop.m_hSourceWnd && drop.m_hSourceWnd == GetHwnd())
        return 0;
    POINT ptClient = drop.m_ptDrop;
    // The point (-1, -1) counts as no position, so it is tested before the conversion to client
    // coordinates.
    if (ptClient.x == -1 && ptClient.y == -1)
        return 0;
    ::ScreenToClient(GetHwnd(), &ptClient);
    const CTwoStringRecord* pEntry = m_page.HitTest(VXPoint(ptClient.x, ptClient.y));
    if (!pEntry)
        return 0;
    CTwoStringRecord entry = *pEntry;
    if (!EntryTakesFiles(entry.kind))
        return 0;
    // A query only asks whether the drop would be taken, so it must end here, before anything is
    // navigated or transferred.
    if (drop.m_bQuery != 0)
        return 1;
    // The playlists entry would merely open a list and ignore the files, so a drop on it builds a
    // new playlist from them.
    if (entry.kind == kNavPlaylists)
        entry.kind = kNavBuildPlaylist;
    // Of the kinds that get this far, only the devices entry can have a false flag, when the
    // number of handhelds is not exactly one. With two connected the user is asked to pick one;
    // with one, Navigate passes the files straight on to it.
    if (m_page.GetEntryDisplay(entry).dropFlag)
        m_page.Navigate(entry, nullptr, drop.GetFiles());
    else
        m_page.showMessage(
            Translate(u"First select a destination by clicking on an icon.  Then drag files to that destination."),
            Translate(u"Information"));
    return 1;
}

int CNavigationListCtrl::FillTransferChoices(CTransferData& transfer)
{
    transfer.ClearActions();
    transfer.AddAction(u"Copy", DROPEFFECT_COPY);
    return 1;
}

int CNavigationListCtrl::ExecuteTransfer(CTransferData& transfer)
{
    return DropOnEntry(transfer);
}

void CNavigationListCtrl::OnSize(UINT nType, int cx, int cy)
{
    VXListCtrl::OnSize(nType, cx, cy);
    // The only column follows the control's width, replacing the 100 it was created with.
    SetColumnWidth(0, cx);
}
