/*
 * Sums up the action window's files in a two-column list, with a combo box above it that picks the
 * style. The page's m_nStyle is the master value: the box and the menu both change it through
 * SetStyle, and the next Update pushes it to the box and has the list rebuild its table. The list
 * keeps that table beside its rows, so copying text reads the table and asks the control only
 * which rows are selected.
 */
#include "ui/main/actionwindow/ActionWindowPageStats.h"

#include <algorithm>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/framework/lists/PrintJob.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPageTag.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/editors/SmartlistRuleRows.h"
#include "ui/main/menus/HVMenu.h"

namespace {

// The order is the style number: Create adds the names in this order, so the index of the box's
// selection is the style itself.
constexpr const char16_t* kStyleNames[kStatisticsStyleCount] = {u"Overview", u"Artist / Album", u"Albums",
                                                                u"Rating Breakdown"};
constexpr int kStyleBoxHeight = 24;
constexpr int kListGap = 4;
constexpr int kListHeight = 160;
constexpr DWORD kStatisticsListStyle = LVS_REPORT | LVS_SHOWSELALWAYS;

} // namespace

// ---- The list

bool CStatisticsListCtrl::CreateList(const VXWndRef& refParent)
{
    if (!CreateWithStyle(refParent, kStatisticsListStyle, VXRect(0, 0, 100, kListHeight), 0))
        return false;
    editable = 0;
    ApplyActionListColours(colours);
    return true;
}

void CStatisticsListCtrl::Fill(int nStyle, const CMediaInfoArray& files)
{
    // The style must be stored before SizeColumns runs at the end, since the column widths depend
    // on it.
    m_nStyle = ClampStatisticsStyle(nStyle);
    DeleteAllItems();
    DeleteAllColumns();
    m_table = BuildStatisticsTable(m_nStyle, files);
    // These widths are provisional; SizeColumns replaces them once the rows are in.
    InsertColumn(m_table.strFirstColumn.GetString(), 0, 0, 85);
    InsertColumn(m_table.strSecondColumn.GetString(), 1, 0, 45);
    int nPosition = 0;
    // Rows go in by table order, so a row's index in the control is also its index in
    // m_table.aRows. GetRowsText relies on this, and sorting the control alone would break it.
    for (const auto& [strFirst, strSecond] : m_table.aRows) {
        if (VXViewItem* pItem = InsertTextItem(nPosition++, strFirst))
            SetItemText(pItem, 1, strSecond);
    }
    SizeColumns();
    Invalidate();
}

void CStatisticsListCtrl::SizeColumns()
{
    if (!GetHwnd())
        return;
    // The scroll bar's width is taken off even when no bar shows, so its appearance does not push
    // the columns out of view. With a client width of 300 and a bar of 17, cx is 283: style 0 gets
    // 85 and 196, the other styles 236 and 45. Both sums are 281, two pixels short of cx. A very
    // narrow list gives the flexible column 0, not a negative width.
    const int cx = GetClientRect().Width() - ::GetSystemMetrics(SM_CXVSCROLL);
    if (m_nStyle == 0) {
        SetColumnWidth(0, 85);
        SetColumnWidth(1, std::max(cx - 87, 0));
    } else {
        SetColumnWidth(0, std::max(cx - 47, 0));
        SetColumnWidth(1, 45);
    }
}

void CStatisticsListCtrl::OnSize(UINT nType, int cx, int cy)
{
    VXListCtrl::OnSize(nType, cx, cy);
    SizeColumns();
}

CWString CStatisticsListCtrl::GetRowsText(bool bSelectedOnly)
{
    // Without bSelectedOnly all flags start as true and the control's selection is not asked at
    // all.
    std::vector<bool> abSelected(m_table.aRows.size(), !bSelectedOnly);
    if (bSelectedOnly) {
        VXListPosition position = GetFirstSelectedPosition();
        while (position) {
            const int nRow = GetNextSelectedIndex(position);
            // A row index from the control is checked against the table before it is used to
            // address the flags.
            if (nRow >= 0 && static_cast<size_t>(nRow) < abSelected.size())
                abSelected[static_cast<size_t>(nRow)] = true;
        }
    }
    CWString strText;
    for (size_t i = 0; i < m_table.aRows.size(); ++i) {
        if (abSelected[i])
            strText += m_table.aRows[i].first + u"\t" + m_table.aRows[i].second + u"\r\n";
    }
    return strText;
}

// ---- The page

CActionWindowPageStats::CActionWindowPageStats(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPageStats::~CActionWindowPageStats() = default;

HWND CActionWindowPageStats::StyleBox() const
{
    return GetHwnd() ? ::GetDlgItem(GetHwnd(), kStatisticsStyleBoxId) : nullptr;
}

HWND CActionWindowPageStats::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return hWnd;
    // The stored number may lie outside the styles, so it is clamped before it selects an entry in
    // the box.
    m_nStyle = ClampStatisticsStyle(g_PreferencesKey.ReadInt(kStatisticsStyleSetting, 0));
    const HWND hBox = MakeRowControl(hWnd, u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST,
                                     kStatisticsStyleBoxId);
    for (const char16_t* pszName : kStyleNames) {
        const CWString strName = Translate(pszName);
        ::SendMessageW(hBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName.GetString()));
    }
    ::SendMessageW(hBox, CB_SETCURSEL, WPARAM(m_nStyle), 0);
    auto spList = MakeVXWnd<CStatisticsListCtrl>();
    if (spList->CreateList(VXWndRef::FromWnd(this)))
        m_spList = std::move(spList);
    return hWnd;
}

bool CActionWindowPageStats::Destroy()
{
    m_spList.reset();
    return CActionWindowPageBase::Destroy();
}

int CActionWindowPageStats::Update(int /*nReason*/)
{
    // The menu changes the style without touching the box, so the box is set here. CB_SETCURSEL
    // sends no selection notice, so this does not lead back into OnSelChangeCommand.
    if (const HWND hBox = StyleBox())
        ::SendMessageW(hBox, CB_SETCURSEL, WPARAM(m_nStyle), 0);
    if (m_spList)
        m_spList->Fill(m_nStyle, GetPane().GetOwner().GetFiles());
    GetPane().RelayoutIfExpanded();
    return 1;
}

int CActionWindowPageStats::FillMenu(CHVMenu& menu)
{
    return menu.AddSection(CWString(), std::make_unique<CStatisticsMenuSection>(*this));
}

int CActionWindowPageStats::GetPreferredHeight()
{
    // A fixed height of 24 + 160 + 4 = 188, whatever the number of rows; longer tables scroll
    // inside the list.
    return kStyleBoxHeight + kListHeight + kListGap;
}

void CActionWindowPageStats::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Statistics");
}

int CActionWindowPageStats::ConfirmClose()
{
    // Closing is not refused, but the tag page is asked for before the pane gets its answer.
    GetPane().GetOwner().ShowPage(kTagPageName, CWString(), false, true, nullptr, true);
    return 1;
}

bool CActionWindowPageStats::HasSelectedRows()
{
    return m_spList && m_spList->GetFirstSelectedPosition();
}

void CActionWindowPageStats::SelectAllRows()
{
    if (m_spList)
        (void)m_spList->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

bool CActionWindowPageStats::CopySelectedRows()
{
    return !m_spList || PutEditTextOnClipboard(GetHwnd(), m_spList->GetRowsText(true));
}

void CActionWindowPageStats::PrintReport(const CWString& strTitle)
{
    if (m_spList)
        (void)PrintList(m_spList.get(), strTitle);
}

void CActionWindowPageStats::LayoutChildren(VXLayoutRect& area)
{
    const VXRect rc = area.GetArea(0);
    PlaceControl(StyleBox(), rc.left, rc.top, rc.Width(), kStyleBoxHeight);
    if (m_spList) {
        // The list starts 28 pixels below the top and takes what is left; an area shorter than
        // that gives height 0.
        const int yList = rc.top + kStyleBoxHeight + kListGap;
        ::MoveWindow(m_spList->GetHwnd(), rc.left, yList, rc.Width(), std::max(rc.bottom - yList, 0), TRUE);
        ::ShowWindow(m_spList->GetHwnd(), SW_SHOWNA);
        m_spList->InvalidateRect(nullptr, true);
    }
}

void CActionWindowPageStats::OnSelChangeCommand(UINT nId)
{
    if (nId == kStatisticsStyleBoxId && StyleBox() && m_spList) {
        // With nothing selected the box answers CB_ERR, which is -1; SetStyle clamps it before
        // Update uses the style.
        SetStyle(static_cast<int>(::SendMessageW(StyleBox(), CB_GETCURSEL, 0, 0)));
        Update(kActionPageUpdateShown);
    }
}
