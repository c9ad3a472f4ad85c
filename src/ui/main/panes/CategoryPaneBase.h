#pragma once
// CCategoryPaneBase: what the filter panes window (CPanesWnd) knows of one category pane: its
// index, its category, the search of all its values (the reference its own search is compared
// with) and the operations the panes window drives it through. The category pane of the
// library view (CCategoryPaneWnd) implements it on a tree list; other hosts may bring their
// own panes.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "library/organise/BrowserCategory.h"
#include "ui/framework/WndRef.h"

class CHVViewInfo;
class CMediaInfoArray;
class CPanesWnd;

class CCategoryPaneBase {
public:
    explicit CCategoryPaneBase(HVDB* pDatabase);
    virtual ~CCategoryPaneBase();
    CCategoryPaneBase(const CCategoryPaneBase&) = delete;
    CCategoryPaneBase& operator=(const CCategoryPaneBase&) = delete;

    // Copies the category, loads the saved state and makes the pane's window as a child of
    // the panes window (when it has one). 1 on success.
    virtual int Initialize(CPanesWnd* pPanes, const CBrowserCategory& category, int nIndex, CHVViewInfo* pViewInfo) = 0;
    virtual void LoadState() = 0;
    // Takes the saved state as it stands now (a host wrote it): the selection it names replaces
    // the shown one, and the values are filled again at the next update.
    virtual void ResetToState() { LoadState(); }
    virtual void SaveState() = 0;
    virtual void FocusPane() = 0;
    virtual VXWndRef GetWindowRef() = 0;
    // Appends the search of the selected values; bHasSelection: that search differs from the
    // search of all values (something narrows).
    virtual void GetSearch(CWStringArray& aSearches, bool& bHasSelection) = 0;
    virtual CWString GetPaneCaption(bool bWithValues, bool bBold) = 0;
    // The values among the files. bEarlierSelection: a pane before this one narrows; bDefer:
    // only remember that a fill is due (drop-down panes fill when they open).
    virtual void Fill(const CMediaInfoArray& files, const CWStringArray& aSearches, bool bKeepSelection,
                      bool bEarlierSelection, bool bDefer) = 0;
    // Fills now when a fill is due (before the pane is shown in a drop-down).
    virtual void Reload() = 0;
    virtual void SelectByFiles(const CMediaInfoArray& files) = 0;
    // After the pane's window was placed.
    virtual void RestoreScroll() = 0;
    // The pane was placed in its drop-down: logs where its rows are on the screen.
    virtual void LogShownRows() {}
    // With bReset the selection goes back to the "All" row.
    virtual void ClearPane(bool bReset) = 0;
    virtual void SetIndex(int nIndex) { m_nIndex = nIndex; }
    // The view's selection (the files to tag) changed.
    virtual void RefreshCheckStates() = 0;
    virtual int GetIdealWidth() = 0;
    virtual int GetIdealHeight() = 0;
    // Applies a selection change the pane is still holding back.
    virtual void OnSelectionTimer() = 0;
    virtual CWString GetBaseSearch() const { return m_strBaseSearch; }
    virtual void SetBaseSearch(const CWString& strSearch) { m_strBaseSearch = strSearch; }
    virtual CBrowserCategory& GetCategory() { return *m_spCategory; }

    // Ends the pane: a pane with a window lets the window go first.
    virtual void ReleasePane() { delete this; }

    int GetIndex() const { return m_nIndex; }

protected:
    void SetCategory(const CBrowserCategory& category);

    int m_nIndex = -1;
    CWString m_strBaseSearch;
    std::unique_ptr<CBrowserCategory> m_spCategory;
};

// The same interface as a category pane implements it.
using ICategoryPane = CCategoryPaneBase;

struct CCategoryPaneReleaser {
    void operator()(CCategoryPaneBase* pPane) const { pPane->ReleasePane(); }
};
using CCategoryPanePtr = std::unique_ptr<CCategoryPaneBase, CCategoryPaneReleaser>;
