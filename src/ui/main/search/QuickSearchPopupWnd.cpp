/*
 * Shows the categories' results as a tree and turns keys and clicks into activations. Rebuild
 * takes each category's current table, keeps a reference to it in m_aShown and hangs pointers to
 * its results on the rows, so rows and tables must be replaced together. Enter activates straight
 * away, because it comes from the box; a click is copied into the popup and posted to it, because
 * activation destroys the popup and its list. Two timers drive the rest: one closes the popup when
 * the focus has left, the other redraws after searches have ended.
 */
#include "ui/main/search/QuickSearchPopupWnd.h"

#include <algorithm>

#include "core/NumberText.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/main/search/QuickSearch.h"

namespace {

constexpr DWORD kQuickSearchListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER;
constexpr int kShownBest = 3;
// Posted to the popup: carry out the pending result once the list's click has ended.
constexpr UINT WM_QUICKSEARCH_ACTIVATE = WM_APP + 61;

// The best results, highest first: a later result displaces an earlier one only when it
// scores strictly more; a score of 0 never qualifies.
std::vector<const QuickSearchResult*> BestResults(const CQuickSearchResults& table)
{
    std::vector<const QuickSearchResult*> aBest;
    for (const QuickSearchResult& result : table.results) {
        if (result.score <= 0.0f)
            continue;
        // Finds the first kept result with a lower score. Scores 0.5, 0.9, 0.5, 0.7 give 0.9, 0.5,
        // 0.5 after three steps; 0.7 then goes in second place and the later 0.5 drops out.
        auto it = std::find_if(aBest.begin(), aBest.end(),
                               [&](const QuickSearchResult* pShown) { return result.score > pShown->score; });
        // The pointers lead into table.results, so they are valid only while that table exists
        // unchanged.
        aBest.insert(it, &result);
        if (aBest.size() > kShownBest)
            aBest.pop_back();
    }
    return aBest;
}

} // namespace

// ---- CQuickSearchList

CQuickSearchList::~CQuickSearchList()
{
    // The window is destroyed here, while the object is still a complete CQuickSearchList and its
    // members can still be used.
    MarkDeleting();
    if (IsWindow())
        Destroy();
}

void CQuickSearchList::Rebuild()
{
    VXItemViewUpdate update(*this);
    // Rows go before m_aShown is cleared, since they point into the tables that m_aShown keeps
    // alive.
    DeleteAllItems();
    m_setInert.clear();
    m_aShown.clear();
    bool bSearching = false;
    for (int nCategory = 0; nCategory < m_owner.GetCategoryCount(); ++nCategory) {
        CQuickSearchCategory* pCategory = m_owner.GetCategory(nCategory);
        // One state supplies both the table and the done flag, so the two belong to the same
        // moment.
        const CQuickSearchCategory::SState state = pCategory->GetState();
        // This reference keeps the row pointers valid when the category moves on to another table.
        m_aShown.push_back(state.spResults);
        bSearching = bSearching || !state.bDone;
        const CQuickSearchResults& table = *state.spResults;
        if (table.results.empty())
            continue;
        VXViewItem* pHeading = InsertItemWithText(GetRoot(), pCategory->GetCaption());
        m_setInert.insert(pHeading);
        for (const QuickSearchResult* pResult : BestResults(table))
            AddResult(pHeading, nCategory, *pResult);
        // Three results need no further item. Four give the best three plus an item for all 4,
        // which lists the best ones again in table order.
        if (table.results.size() > kShownBest) {
            const CWString strFormat = Translate(table.capped ? u"See first %d results" : u"See all %d results");
            VXViewItem* pMore = InsertItemWithText(
                pHeading, CWString::FormatNew(strFormat.GetString(), static_cast<int>(table.results.size())));
            for (const QuickSearchResult& result : table.results)
                AddResult(pMore, nCategory, result);
            // The full list starts closed, so it adds one row to the popup's height until the user
            // opens it.
            ExpandItem(pMore, 0, 0);
        }
        ExpandItem(pHeading, 1, 0);
    }
    // No heading was added, so no category has results: the text depends on whether one is still
    // searching.
    if (GetRoot()->GetChildCount() == 0)
        AddInert(GetRoot(), Translate(bSearching ? u"Searching" : u"No Results"));
    // Selects the first row that is not inert, so that Enter works without pressing Down first.
    for (VXViewItem* pItem = GetFirstItem(); pItem; pItem = NextItem(pItem, 0, 0)) {
        if (!m_setInert.contains(pItem)) {
            Choose(pItem, false);
            break;
        }
    }
    SetScrollPosition(0, 0);
}

VXViewItem* CQuickSearchList::AddResult(VXViewItem* pParent, int nCategory, const QuickSearchResult& result)
{
    // The row keeps the address of the result, not a copy; the category number travels as text in
    // column 1 and is parsed again by GetItemResult.
    VXViewItem* pItem = InsertItemWithText(pParent, result.text, -1, reinterpret_cast<VXItemData>(&result));
    pItem->SetText(CWString::FormatNew(u"%d", nCategory), 1);
    return pItem;
}

void CQuickSearchList::AddInert(VXViewItem* pParent, const CWString& strText)
{
    m_setInert.insert(InsertItemWithText(pParent, strText));
}

int CQuickSearchList::GetRowsHeight()
{
    int nRows = 0;
    // Walks the rows as MoveSelection does; the rows inside a closed item are not counted.
    for (VXViewItem* pItem = GetFirstItem(); pItem; pItem = NextItem(pItem, 0, 0))
        ++nRows;
    return nRows * GetLineHeight();
}

bool CQuickSearchList::GetItemResult(VXViewItem* pItem, int& nCategory, QuickSearchResult& result)
{
    if (!pItem || !pItem->m_nData || !IsItemInTree(pItem))
        return false;
    const CWString strCategory = pItem->GetText(1);
    if (strCategory.IsEmpty())
        return false;
    nCategory = ParseLeadingInt(strCategory.View());
    if (nCategory < 0 || nCategory >= m_owner.GetCategoryCount())
        return false;
    // Copied out, because activation empties the caches and destroys the list while the result is
    // still needed.
    result = *reinterpret_cast<const QuickSearchResult*>(pItem->m_nData);
    return true;
}

void CQuickSearchList::Choose(VXViewItem* pItem, bool bEnsureVisible)
{
    SelectItem(pItem, 0, 1, bEnsureVisible ? 1 : 0);
    SetCaretItem(pItem, 1, bEnsureVisible ? 1 : 0);
}

void CQuickSearchList::MoveSelection(bool bDown)
{
    VXViewItem* pItem = GetFirstSelectedItem(1);
    if (!pItem)
        return;
    // Steps over headings and placeholders. Past either end the item becomes null and the
    // selection stays where it was.
    do
        pItem = bDown ? NextItem(pItem, 0, 0) : PrevItem(pItem, 0, 0);
    while (pItem && m_setInert.contains(pItem));
    if (pItem)
        Choose(pItem, true);
}

void CQuickSearchList::ActivateSelection()
{
    VXViewItem* pItem = GetFirstSelectedItem(1);
    if (!pItem)
        return;
    // Only result rows have no children, so a row with children is opened or closed instead of
    // being carried out.
    if (pItem->GetChildCount() > 0) {
        ExpandItem(pItem, -1, 1);
        return;
    }
    int nCategory = -1;
    QuickSearchResult result;
    if (GetItemResult(pItem, nCategory, result))
        m_owner.Activate(nCategory, result);
}

int CQuickSearchList::AllowSelect(VXViewItem* pItem, int bSelect, intptr_t nExtra)
{
    // Only selecting is refused for inert rows; a request to deselect still goes to the base
    // class.
    if (bSelect && m_setInert.contains(pItem))
        return 0;
    return VXListCtrl::AllowSelect(pItem, bSelect, nExtra);
}

int CQuickSearchList::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    // Only result rows carry data; headings and the item for all results get the list's normal
    // click handling.
    if (pItem && pItem->m_nData) {
        Activate(pItem);
        return 1;
    }
    return VXListCtrl::OnItemClick(pItem, pt);
}

int CQuickSearchList::OnItemActivate(VXViewItem* pItem, VXPoint pt)
{
    if (pItem && pItem->m_nData) {
        Activate(pItem);
        return 1;
    }
    return VXListCtrl::OnItemActivate(pItem, pt);
}

void CQuickSearchList::Activate(VXViewItem* pItem)
{
    int nCategory = -1;
    QuickSearchResult result;
    if (!GetItemResult(pItem, nCategory, result))
        return;
    // The popup and this list go with the activation: it runs once the click has ended.
    if (CQuickSearchPopupWnd* pPopup = m_owner.GetPopup())
        pPopup->PostActivate(nCategory, result);
}

// ---- CQuickSearchPopupWnd

CQuickSearchPopupWnd::CQuickSearchPopupWnd(CQuickSearch& owner) : m_owner(owner)
{
}

CQuickSearchPopupWnd::~CQuickSearchPopupWnd()
{
    MarkDeleting();
    if (IsWindow())
        Destroy();
}

bool CQuickSearchPopupWnd::Create(const VXWndRef& refOwner)
{
    // WS_EX_NOACTIVATE keeps a click from activating the popup, and WS_EX_TOOLWINDOW keeps it off
    // the taskbar. The empty rectangle is replaced when UpdateDisplay places the window.
    return VXWnd::Create(this, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, c_pszClassName, CWString(),
                         WS_POPUP | WS_CLIPCHILDREN, 0, nullptr, true, true, VXRect(), refOwner);
}

void CQuickSearchPopupWnd::OnCreateChildren()
{
    VXPopupWnd::OnCreateChildren();
    m_spList = MakeVXWnd<CQuickSearchList>(m_owner);
    // A null m_spList is how the failure reaches CQuickSearch::EnsurePopup, which then discards
    // the popup.
    if (!m_spList->CreateWithStyle(VXWndRef::FromWnd(this), kQuickSearchListStyle, VXRect(), 1))
        m_spList.reset();
    ::SetTimer(m_hWnd, kFocusTimer, kFocusPeriodMs, nullptr);
}

void CQuickSearchPopupWnd::LayoutChildren(VXLayoutRect& area)
{
    if (m_spList && m_spList->IsWindow())
        MoveChild(VXWndRef::FromWnd(m_spList.get()), area.GetArea(1));
}

void CQuickSearchPopupWnd::ScheduleRefresh()
{
    // Setting a timer that is already running restarts it, so each completion within 50 ms of the
    // last pushes the refresh back.
    if (IsWindow())
        ::SetTimer(m_hWnd, kRefreshTimer, kRefreshDelayMs, nullptr);
}

void CQuickSearchPopupWnd::PostActivate(int nCategory, const QuickSearchResult& result)
{
    // The message carries no data, so the result waits in these fields; a second click before the
    // message arrives replaces the first.
    m_nPendingCategory = nCategory;
    m_pendingResult = result;
    if (IsWindow())
        ::PostMessageW(m_hWnd, WM_QUICKSEARCH_ACTIVATE, 0, 0);
}

LRESULT CQuickSearchPopupWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_QUICKSEARCH_ACTIVATE) {
        // Activate destroys this popup while m_pendingResult, a member passed by reference, is
        // still being read, so the object has to be held until the call returns.
        CKeepAlive keep(this);
        if (m_nPendingCategory >= 0)
            m_owner.Activate(m_nPendingCategory, m_pendingResult);
        return 0;
    }
    return VXPopupWnd::WindowProc(nMessage, wParam, lParam);
}

void CQuickSearchPopupWnd::OnTimer(UINT_PTR nId)
{
    if (nId == kFocusTimer) {
        // This call can hide and destroy the popup, so no member may be used after it.
        m_owner.CheckFocus(::GetFocus());
        return;
    }
    // Windows timers repeat; killing this one before the update makes it fire once per request.
    if (nId == kRefreshTimer) {
        ::KillTimer(m_hWnd, kRefreshTimer);
        m_owner.UpdateDisplay();
        return;
    }
    VXPopupWnd::OnTimer(nId);
}
