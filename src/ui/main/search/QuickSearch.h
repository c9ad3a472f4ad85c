#pragma once
// CQuickSearch: search as you type for one view. The search box hands it every change of its
// text; it starts a search in every category and shows the best matches under the box in a
// popup (CQuickSearchPopupWnd) that never takes the focus: Up, Down, Enter and Esc reach it
// through the box, and picking a result carries it out (a value searches the view for it, a
// command runs). Files of the view are kept by key; FilesChanged makes the categories read
// them again.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "library/search/QuickSearchCategory.h"
#include "ui/framework/MessageWnd.h"
#include "ui/framework/WndRef.h"

class CHVViewInfo;
class CQuickSearchPopupWnd;

// What CQuickSearch needs of the box that drives it.
class IQuickSearchBox {
public:
    virtual ~IQuickSearchBox() = default;
    virtual VXWndRef GetBoxWindow() = 0;
    // Sets the box's text and search field; bSearch runs the view's search.
    virtual void SetBoxSearch(const CWString& strText, const CWString& strField, bool bSearch) = 0;
};

class CQuickSearch {
public:
    // The categories of the view: one per default search field of its files' media types and
    // the program's commands; for a store view, the store's search fields over its catalog;
    // none for a view that shows no library files.
    CQuickSearch(CHVViewInfo* pViewInfo, IQuickSearchBox& box);
    // Categories made by the caller (tests, benchmarks).
    CQuickSearch(std::vector<std::unique_ptr<CQuickSearchCategory>> aCategories, IQuickSearchBox& box);
    ~CQuickSearch();
    CQuickSearch(const CQuickSearch&) = delete;
    CQuickSearch& operator=(const CQuickSearch&) = delete;

    // A new text of the box: an empty one hides the popup, another stops every search, starts
    // them anew and shows what is known.
    void Show(const CWString& strText);
    // A key before the box handles it; true when the popup used it.
    bool HandleKey(UINT nKey, bool bShift);
    // Hides the popup unless the window with the focus is the popup, inside it, or the box.
    void CheckFocus(HWND hFocus);
    // Asks every category to stop, then waits for each; bClearCaches empties their caches.
    void StopAll(bool bDeleteCategories, bool bClearCaches);
    void Hide();
    // The view's files changed (files removed, values edited): the categories read them again.
    void FilesChanged(CHVViewInfo* pViewInfo);
    // Rebuilds the popup's list and places the popup under the box.
    void UpdateDisplay();
    // Carries out a result of a category (the list's activation).
    void Activate(int nCategory, const QuickSearchResult& result);

    int GetCategoryCount() const { return static_cast<int>(m_aCategories.size()); }
    CQuickSearchCategory* GetCategory(int nIndex) const { return m_aCategories[static_cast<size_t>(nIndex)].get(); }
    CQuickSearchPopupWnd* GetPopup() const { return m_spPopup.get(); }
    // True while a result is carried out: the box must not delete this object meanwhile.
    bool IsActivating() const { return m_bActivating; }

private:
    // One category per search field of the store, over its catalog.
    void AddStoreCategories(const CWString& strStore);
    void WireCategories();
    bool EnsurePopup();
    void DestroyPopup();

    IQuickSearchBox& m_box;
    std::vector<std::unique_ptr<CQuickSearchCategory>> m_aCategories;
    VXWndPtr<CQuickSearchPopupWnd> m_spPopup;
    CWString m_strText;
    bool m_bActivating = false;
};

// The search box knows its search-as-you-type popup by this name.
using CSearchAsYouTypePopup = CQuickSearch;

// The view's files for search as you type: false for a view that shows no library files.
bool GetQuickSearchFiles(CHVViewInfo* pViewInfo, CMediaInfoArray& files);
