#pragma once
// CLibraryViewHeaderWnd: the header of a library view, in one of two roles. The header role
// (above the view) shows the drill-down trail ("Title", then "Navigation n" counting down to
// the current level; the levels before the current one are links that go back), the "View
// Scheme" menu while the tree is collapsed, the pane drop-downs and "Reset Selection" in the
// Panes mode, and the alphabet bar. The files-header role (above the files of a category
// list) shows a caption and a "Close" link that collapses the files.
// CAlphabetBar: the letters A to Z and "0-9"; a click jumps in the current list to the next
// entry whose name starts so.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/main/headers/ViewHeaderWnd.h"

class CLibraryView;

inline constexpr int HVC_VIEW_BACK = 22005;

struct CAlphabetEntry {
    CWString Label;
    CWString Search;
    CSkinTextItem* pItem = nullptr;
};

class CAlphabetBar {
public:
    explicit CAlphabetBar(VXItemHostWnd& header);
    ~CAlphabetBar();
    CAlphabetBar(const CAlphabetBar&) = delete;
    CAlphabetBar& operator=(const CAlphabetBar&) = delete;

    const std::vector<CAlphabetEntry>& GetEntries() const { return m_aEntries; }
    const CAlphabetEntry* FindEntry(const VXSkinItem* pItem) const;
    // The entries left to right over the area's row.
    void Layout(const VXRect& rcRow);
    // "AyWI" measured in the bar's text.
    static int MeasureHeight();

private:
    VXItemHostWnd& m_header;
    std::vector<CAlphabetEntry> m_aEntries;
};

class CLibraryViewHeaderWnd final : public CViewHeaderWnd {
public:
    CLibraryViewHeaderWnd(CLibraryView& view, int nRole);
    ~CLibraryViewHeaderWnd() override;

    const char* GetTypeName() const override { return "CLibraryViewHeaderWnd"; }
    int GetRole() const { return m_nRole; }
    void SetCaption(const CWString& strCaption);
    const CWString& GetCaption() const { return m_strCaption; }
    // The bar while it is wanted (made or dropped on each call).
    CAlphabetBar* EnsureAlphabetBar();
    CAlphabetBar* GetAlphabetBar() const { return m_spAlphabet.get(); }
    CSkinTextItem* GetCloseItem() const { return m_pCloseItem; }

    // A trail link or "Reset Panes" by item name. 1 when handled.
    int OnLinkClicked(const CWString& strItem);
    // The alphabet entry's search in the current list. 1 when it ran.
    int OnAlphabetClicked(const CAlphabetEntry& entry);
    // "Close": collapses the files while they are open. 1 when it did.
    int OnCloseClicked();

    // ---- CViewHeaderWnd
    int Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd) override;
    int InternalUpdateUI(int nFlag) override;
    int LayoutTitleBar(VXLayoutRect& row) override;
    int LayoutContent(VXLayoutRect& area) override;
    int GetContentHeight() override;
    int IsSplitViewTabsEnabled() override;
    int FillItemMenu(CHVMenu& menu, const CWString& strItem) override;
    int OnBarItemChosen(CHVBarWnd* pBar, const CWString& strItem, int nFlags) override;
    int OnBarItemMenu(CHVBarWnd* pBar, const CWString& strItem, const VXRect& rcScreen, int nFlags) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

private:
    void RebuildTrail();

    CLibraryView& m_view;
    int m_nRole;
    CWString m_strCaption;
    CSkinTextItem* m_pCloseItem = nullptr;
    std::unique_ptr<CAlphabetBar> m_spAlphabet;
};
