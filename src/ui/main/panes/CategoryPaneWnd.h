#pragma once
// CCategoryPaneWnd: one category pane of the panes window, a keyed tree list of the category's
// values (an "All" row first) among the files the panes before it let through. It keeps the
// user's selection across refills (matched by folded value keys), its scroll position and
// expanded nodes (saved as "%s (%d)" state: "Selection", "Scroll Y", "Pane Expansion"), turns
// its selection into a search, holds selection changes back for 150 ms (1 ms in drop-downs)
// so quick clicks cause one refresh, and in tagging mode ticks the values of the files to tag
// and assigns or removes a value on a click, a drop or a rename. A pane of more than 30 values
// shown as a drop-down gets a search box.
// CCategoryPaneItem: a row; its data word points to its value.
// Thread: the UI thread.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/WStringArray.h"
#include "library/organise/CategoryValues.h"
#include "ui/main/panes/CategoryPaneBase.h"
#include "ui/main/panes/CategoryValueSet.h"
#include "ui/main/treelist/KeyedTreeListCtrl.h"

class CHVMenu;
class CPaneSearchEdit;
class CTransferData;

// Class bits of the "New " row of tagging mode (kind 5).
inline constexpr uint32_t kValueClassNewRow = 0x50000000;
inline constexpr uint32_t kValueNewRow = 0x52000000;
// The selection timer and its delays.
inline constexpr UINT_PTR kPaneSelectionTimer = 1;
inline constexpr UINT kPaneSelectionDelay = 150;
inline constexpr UINT kPaneDropDownSelectionDelay = 1;
// Above this many items a drop-down pane shows its search box.
inline constexpr int kPaneSearchBoxThreshold = 30;
// Tagging check states (0: no check box).
inline constexpr int kPaneCheckNone = 0;
inline constexpr int kPaneCheckUnchecked = 1;
inline constexpr int kPaneCheckGrayed = 2;
inline constexpr int kPaneCheckChecked = 3;

class CCategoryPaneItem : public VXTreeItem {
public:
    using VXTreeItem::VXTreeItem;
    static const CBrowserCategoryValue* ValueOf(const VXViewItem* pItem)
    {
        return pItem ? reinterpret_cast<const CBrowserCategoryValue*>(pItem->m_nData) : nullptr;
    }
};

class CCategoryPaneWnd : public CKeyedTreeListCtrl, public CCategoryPaneBase {
public:
    explicit CCategoryPaneWnd(HVDB* pDatabase);
    ~CCategoryPaneWnd() override;
    const char* GetTypeName() const override { return "CCategoryPaneWnd"; }

    // ---- CCategoryPaneBase
    int Initialize(CPanesWnd* pPanes, const CBrowserCategory& category, int nIndex, CHVViewInfo* pViewInfo) override;
    void LoadState() override;
    void ResetToState() override;
    void SaveState() override;
    void FocusPane() override;
    VXWndRef GetWindowRef() override { return VXWndRef::FromWnd(this); }
    void GetSearch(CWStringArray& aSearches, bool& bHasSelection) override;
    CWString GetPaneCaption(bool bWithValues, bool bBold) override;
    void Fill(const CMediaInfoArray& files, const CWStringArray& aSearches, bool bKeepSelection, bool bEarlierSelection,
              bool bDefer) override;
    void Reload() override;
    void SelectByFiles(const CMediaInfoArray& files) override;
    void RestoreScroll() override;
    void LogShownRows() override;
    void ClearPane(bool bReset) override;
    void RefreshCheckStates() override;
    int GetIdealWidth() override;
    int GetIdealHeight() override;
    void OnSelectionTimer() override;
    void ReleasePane() override;

    // ---- Tagging
    // The check state of a row (kPaneCheck...); kPaneCheckNone outside tagging.
    int GetCheckState(const VXViewItem* pItem) const;
    // A click on a value: assigns it to the files to tag, or removes it when all have it.
    void ToggleTag(VXViewItem* pItem);
    // Sets (mode 0) or removes (mode 2) the value on the files; true when done.
    bool ApplyValue(CMediaInfoArray& files, const CWString& strValue, int nMode);
    // Drops of files on a value: library files get it (Copy), files from outside the library
    // are imported and get it ("Tag & Import"). The value is settled (a new one asked for, the
    // change confirmed) before the files are read, so a cancel imports nothing.
    int FillTransferChoices(CTransferData& transfer) override;
    int ConfirmTransfer(CTransferData& transfer) override;
    int ExecuteTransfer(CTransferData& transfer) override;
    int GetDropFileMode(CTransferData& transfer) override;

    // ---- Search box
    CPaneSearchEdit* GetSearchEdit() const { return m_spSearchEdit.get(); }
    // The box's text changed: hide what the words do not match and go to the best match.
    void OnSearchTextChanged(const CWString& strText);
    // Enter in the box: only the current item selected, applied at once.
    bool SelectCurrentNow();
    void MoveCurrent(int nStep);
    const CWStringArray& GetSearchWords() const { return m_aSearchWords; }

    bool IsFilling() const { return m_bFilling; }
    bool IsFillPending() const { return m_bFillPending; }
    CPanesWnd* GetPanes() const { return m_pPanes; }
    const CCategoryValueSet& GetSelectionSet() const { return m_selection; }
    const CWStringArray& GetExpansion() const { return m_aExpansion; }

    // ---- Kit hooks
    int OnSelectionChanged() override;
    int OnItemExpanded(VXViewItem* pItem, int bExpand) override;
    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;
    int OnItemActivate(VXViewItem* pItem, VXPoint pt) override;
    int HandleKey(UINT nKey, int bIsChar) override;
    int ShowItemMenu(const VXItemList& items, POINT ptScreen) override;
    // The sections of the right-click menu: in tagging mode the file commands for the files the
    // panes up to this one select, then the pane's own section.
    void FillItemMenu(CHVMenu& menu);
    // Rename (21005) edits the value in the universal field editor; the typed value goes to
    // the files of the pane's selection.
    VXWndPtr<VXEditFrame> CreateEditor(const VXItemList& items, int nColumn) override;
    int CommitEdit(const VXItemList& items, int nColumn, const CWString& strText) override;
    // Dragging a value drags the files the panes up to this one select.
    int BeginDrag(const VXItemList& items) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    // The search box takes the top of the pane.
    int LayoutHeader(VXRect& rcArea) override;

protected:
    void OnTimer(UINT_PTR nId) override;
    void OnDestroying() override;

private:
    CWString StateSection() const;
    // The saved selection and scroll only with bSelection; the expansion always.
    void LoadSavedState(bool bSelection);
    void BuildLevel(VXViewItem* pParent, const CMediaInfoArray& files);
    // The host's extra search (view-search option 2) unless a pane before this one narrows.
    CWString GetExtraSearch() const;
    void CollectSelection();
    void RestoreSelection();
    void SelectDefault();
    void ExpandRemembered();
    bool IsTree() const;
    bool IsEditableCategory() const;
    void AddNewRow();
    void RefreshItemChecks(VXViewItem* pParent, const std::unordered_map<std::u16string, uint32_t>& mapCounts,
                           int nFiles);
    void UpdateSearchBox(VXRect& rcArea);
    int SelectionFiles(CMediaInfoArray& files);
    bool ConfirmTagging();
    // The value a click or drop assigns: the "New" row asks for one, "All" is the category's
    // own path; false when none was given.
    bool GetTargetValue(const VXViewItem* pItem, CWString& strValue);
    bool AskNewValue(CWString& strValue);
    bool IsPlainField() const;
    bool ConfirmValueChange(const CWString& strValue);
    bool WriteValue(CMediaInfoArray& files, const CWString& strValue, int nMode);
    bool AcceptsDropOn(const VXViewItem* pItem, const CTransferData& transfer) const;
    int RenameSelected(const CWString& strText);
    int DeleteSelectedFiles();

    CPanesWnd* m_pPanes = nullptr;
    CHVViewInfo* m_pViewInfo = nullptr;
    CWString m_strBasePath;
    CBrowserCategoryValueArray m_aValues;
    std::vector<std::unique_ptr<CBrowserCategoryValueArray>> m_aspChildValues;
    CCategoryValueSet m_selection;
    int64_t m_nSavedScroll = -1;
    bool m_bScrollPending = false;
    CWStringArray m_aExpansion;
    CWString m_strSearch;
    CWString m_strApplied;
    bool m_bSearchDirty = true;
    CWStringArray m_aFillSearches;
    bool m_bNoExtraSearch = false;
    bool m_bStale = false;
    bool m_bFillPending = false;
    bool m_bFilling = false;
    bool m_bMenuShowing = false;
    bool m_bTimerPending = false;
    bool m_bHasExpandable = false;
    std::unordered_map<const CBrowserCategoryValue*, int> m_mapChecks;
    VXWndPtr<CPaneSearchEdit> m_spSearchEdit;
    CWStringArray m_aSearchWords;
    // The value the drop under way assigns, settled when it was confirmed.
    std::optional<CWString> m_optDropValue;
};

// The default pane of the panes window.
CCategoryPanePtr MakeCategoryPaneWnd(HVDB* pDatabase);
