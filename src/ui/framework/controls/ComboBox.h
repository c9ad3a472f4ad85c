#pragma once
// VXComboBox ("Vantrel ComboBox Class"): the kit's combo box, a kit edit whose text shows the
// selection, with a drop button and a drop-down list. In drop-list mode the text cannot be
// typed and the whole box opens the list; in editable mode the text is typed, completed from
// the items, and becomes the selection. The selection is a list of texts joined with the
// separator (";"), so a multi-select box holds several entries. A box can keep a history of
// entered texts in a settings key. It tells its parent with WM_VX_COMBONOTIFY: 1 the
// selection changed, 2 the drop-down is about to open, 3 the box lost the focus.
//
// VXComboData holds the items (text and value pairs) and the selection, and opens the
// drop-down. The list itself is a kit list control in a kit popup menu, which come later in
// the kit than this box: they are made by the popup factory that SetVXComboPopupFactory
// installs (InstallVXComboDropDown of the kit's lists). Without one nothing opens: the box
// still sends notice 2, so an owner that chooses on its own (customDrop) works.
//
// Rulings:
// - The wheel treats "nothing selected" as the place after the last item: toward the user it
//   stays cleared, away from the user it selects the last item.
// - While typing in editable mode the typed text becomes the selection without the edit's
//   text being rewritten from it, so a separator or a blank being typed is not dropped under
//   the caret.
// Thread: the UI thread; the drop-down runs a modal loop inside ShowDropDown.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/WStringArray.h"
#include "ui/framework/controls/Edit.h"

inline constexpr const char16_t* kVXComboBoxClassName = u"Vantrel ComboBox Class";

class VXComboBox;
class VXComboData;

// One row of the drop-down list: its text and, in a multi-select list, its check.
struct SVXComboRow {
    CWString text;
    bool checked = false;
};

// The open drop-down: shows the data's rows at a screen rectangle and returns once it
// closed. The data learns the outcome through AcceptRows.
class IVXComboPopup {
public:
    virtual ~IVXComboPopup() = default;
    // False when the box went away while the list was open.
    virtual bool Show(VXComboData& data, const VXRect& rcScreen) = 0;
    // Closes an open list (its selection is taken unless Esc cleared the accept flag).
    virtual void Close() = 0;
};
using FVXComboPopupFactory = std::function<std::unique_ptr<IVXComboPopup>()>;
// Returns the previous factory; an empty one opens nothing.
FVXComboPopupFactory SetVXComboPopupFactory(FVXComboPopupFactory fnFactory);

class VXComboData {
public:
    VXComboData(VXComboBox* pOwner, bool bMultiSelect);
    virtual ~VXComboData();
    VXComboData(const VXComboData&) = delete;
    VXComboData& operator=(const VXComboData&) = delete;

    virtual void GetSelection(CWStringArray& aSelection) const;
    virtual void GetItemTexts(CWStringArray& aTexts) const;
    virtual void GetItemValues(CWStringArray& aValues) const;
    // The selection; the items too when texts are given (each with the value at its index,
    // empty without values). The box then shows the selection. Returns 1.
    virtual int SetContent(const CWStringArray& aSelection, const CWStringArray* pTexts, const CWStringArray* pValues);
    virtual void AddItem(const CWString& strText, const CWString& strValue);
    // Opens the list at the box's screen rectangle; bCancelled when the box went away.
    virtual void ShowPopup(const VXWndRef& refOwner, int nKey, const VXRect& rcScreen, bool& bCancelled);
    virtual void ClosePopup();
    virtual VXSize GetIdealSize();

    // ---- What the open list uses
    // The rows in list order: a multi-select list gives the selected texts first (checked)
    // when the box lists them first; *pnSelectedRow is the row to select in a single-select
    // list (-1 for none).
    std::vector<SVXComboRow> BuildRows(int* pnSelectedRow) const;
    // The outcome of an accepted close: multi-select the checked rows' texts, single-select
    // the chosen row's text (none keeps the selection).
    void AcceptRows(const std::vector<CWString>& aChosen);
    // Removes the item with this text (Del on a history entry); false when there is none.
    bool DeleteItemText(const CWString& strText);
    int GetItemCount() const { return static_cast<int>(items.size()); }
    const CWString& GetItemText(int nIndex) const { return items[static_cast<size_t>(nIndex)].first; }
    const CWString& GetItemValue(int nIndex) const { return items[static_cast<size_t>(nIndex)].second; }
    VXComboBox* GetOwner() const { return owner; }
    bool IsMultiSelect() const { return multiSelect != 0; }
    bool IsOpen() const { return popup != nullptr; }

    VXComboBox* owner;
    int multiSelect;
    CWStringArray selection;
    std::vector<std::pair<CWString, CWString>> items;
    // While open: the key that opened the list (-1 for none) and the accept flag.
    int openKey = -1;
    int accept = 1;

private:
    std::unique_ptr<IVXComboPopup> popup;
};

// The universal edit knows the combo box's value list by this name.
using VXComboValueList = VXComboData;

class VXComboBox : public VXEdit {
public:
    static constexpr int c_nReopenDelayMs = 100;

    VXComboBox();
    ~VXComboBox() override;

    const char* GetTypeName() const override { return "VXComboBox"; }
    static bool Create(VXComboBox* pCombo, bool bDropListOnly, UINT nId, bool bInPlace, const VXWndRef& refParent);

    // ---- Selection and items (each change is reported with notice 1)
    void SetSelectionText(const CWString& strText, const CWStringArray* pTexts = nullptr,
                          const CWStringArray* pValues = nullptr);
    void ClearAll();
    CWString GetSelectionText() const;
    int GetItemCount() const;
    // The first item whose text is the first selected text (case-sensitive), or -1.
    int GetSelectedIndex() const;
    CWString GetSelectedValue() const;
    void GetSelectedValues(CWStringArray& aValues) const;
    // 1, or 0 after clearing the selection for an index out of range.
    int SelectIndex(int nIndex);
    // Whether every value was found.
    bool SelectValue(const CWString& strValue);
    bool SelectValues(const CWStringArray& aValues);
    // Whether it acted.
    bool ShowDropDown(bool bShow, int nKey);
    bool IsDroppedDown() const { return dropped != 0; }

    // ---- History in a settings key ("0", "1", ... in list order)
    void LoadHistory(const CWString& strKey);
    void SaveHistory(const CWString& strKey);

    VXComboData* GetData() const { return m_spData.get(); }
    // Replaces the data object (a multi-select one, or an owner's); the box owns it.
    void SetData(std::unique_ptr<VXComboData> spData);
    // Shows the selection in the edit without a change report.
    void RefreshText();
    // Sends WM_VX_COMBONOTIFY with the code to the parent.
    void NotifyParent(UINT nCode);

    // ---- The edit's operations
    VXSize GetIdealSize() override;
    bool DrawFrame(VXDrawContext& dc, const VXRect& rc, VXPoint ptCursor) override;
    void OnTextMouseDown(VXPoint pt, const VXEditPos& pos) override;
    void ShowContextMenu(VXPoint ptScreen) override;
    int OnKeyDown(UINT nKey, int bCtrl, int bShift) override;
    int OnDropButton() override;
    int NotifyChanged() override;
    int GetAutoCompleteList(std::vector<CWString>& aList) override;
    int ShowsDropButton() override { return 1; }
    void PaintItems(VXDrawContext& dc, VXPoint ptCursor) override;

    int dropListOnly = 0;
    int dropped = 0;
    CWString separator{u";"};
    int historyDeletable = 0;
    int selectedFirst = 1;
    int refreshing = 0;
    int notifying = 0;
    int customDrop = 0;

protected:
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnKillFocus(const VXWndRef& refReceiving) override;
    LRESULT OnGetDlgCode() override;

private:
    void DrawDropArrow(HDC hDC, const VXRect& rc, int nState);
    // Milliseconds on the performance counter.
    int64_t NowMs() const;

    std::unique_ptr<VXComboData> m_spData;
    int64_t m_nLastCloseMs = 0;
    bool m_bClosedOnce = false;
};
