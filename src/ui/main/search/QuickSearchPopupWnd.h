#pragma once
// CQuickSearchPopupWnd: the borderless popup under the search box that lists, under a heading
// per category, the three best results and a collapsed "See all" item holding every result,
// or one "Searching" / "No Results" line. It never takes the focus: keys come through the
// box. Timer 1 checks every 250 ms that the focus stayed in the box or the popup; timer 2
// refreshes the list 50 ms after a category's search ended, so categories that end together
// cause one refresh. The list keeps a reference to every table it shows.
// Thread: the UI thread.

#include <unordered_set>
#include <vector>

#include "library/search/QuickSearchCategory.h"
#include "ui/framework/kit/PopupWnd.h"
#include "ui/framework/lists/ListCtrl.h"

class CQuickSearch;

class CQuickSearchList : public VXListCtrl {
public:
    explicit CQuickSearchList(CQuickSearch& owner) : m_owner(owner) {}
    ~CQuickSearchList() override;
    const char* GetTypeName() const override { return "CQuickSearchList"; }

    // Empties the list and the shown tables, then lists the categories' current results.
    void Rebuild();
    // The height of the expanded rows.
    int GetRowsHeight();
    // Up and Down: the next item that can be selected.
    void MoveSelection(bool bDown);
    // Enter: a result is carried out, a heading or "See all" item opens or closes.
    void ActivateSelection();
    // The result an item carries and its category, or false (headings, placeholders).
    bool GetItemResult(VXViewItem* pItem, int& nCategory, QuickSearchResult& result);

    int AllowSelect(VXViewItem* pItem, int bSelect, intptr_t nExtra) override;
    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;
    int OnItemActivate(VXViewItem* pItem, VXPoint pt) override;

private:
    VXViewItem* AddResult(VXViewItem* pParent, int nCategory, const QuickSearchResult& result);
    void AddInert(VXViewItem* pParent, const CWString& strText);
    void Choose(VXViewItem* pItem, bool bEnsureVisible);
    void Activate(VXViewItem* pItem);

    CQuickSearch& m_owner;
    std::vector<QuickSearchResultsPtr> m_aShown;
    std::unordered_set<const VXViewItem*> m_setInert;
};

class CQuickSearchPopupWnd : public VXPopupWnd {
public:
    static constexpr UINT_PTR kFocusTimer = 1;
    static constexpr UINT_PTR kRefreshTimer = 2;
    static constexpr UINT kFocusPeriodMs = 250;
    static constexpr UINT kRefreshDelayMs = 50;

    explicit CQuickSearchPopupWnd(CQuickSearch& owner);
    ~CQuickSearchPopupWnd() override;
    const char* GetTypeName() const override { return "CQuickSearchPopupWnd"; }

    // The hidden popup window under the owner.
    bool Create(const VXWndRef& refOwner);
    // Starts the one-shot refresh.
    void ScheduleRefresh();
    // Carries out the result once the current message has ended.
    void PostActivate(int nCategory, const QuickSearchResult& result);
    CQuickSearchList* GetList() const { return m_spList.get(); }

    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnTimer(UINT_PTR nId) override;

private:
    CQuickSearch& m_owner;
    VXWndPtr<CQuickSearchList> m_spList;
    int m_nPendingCategory = -1;
    QuickSearchResult m_pendingResult;
};
