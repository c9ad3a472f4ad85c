#pragma once
// VXEditableListCtrl: the list level that edits a cell in place. A second click on the cell
// of the selected row within 2 s (not a double click) opens the universal editor over the
// cell 500 ms later (timer 3001); keys move the editor from cell to cell and row to row;
// leaving the editor writes the text back through CommitEdit: Enter always, a focus loss
// (or a scroll) only when the text changed, Escape never.
// Thread: the UI thread.

#include "ui/framework/kit/UniversalEdit.h"
#include "ui/framework/lists/FindListCtrl.h"

inline constexpr UINT_PTR kVXListTimerClickToEdit = 3001;

class VXEditableListCtrl : public VXFindListCtrl, public IVXEditFrameSink {
public:
    static constexpr uint64_t c_nSecondClickMs = 2000;
    static constexpr UINT c_nOpenDelayMs = 500;

    VXEditableListCtrl();
    ~VXEditableListCtrl() override;
    const char* GetTypeName() const override { return "VXEditableListCtrl"; }

    virtual int EditColumnToIndex(int /*nColumn*/) { return 0; }
    virtual int IndexToEditColumn(int /*nIndex*/) { return 0; }
    virtual int GetEditColumnCount() { return 1; }
    virtual int CanEdit(const VXItemList& /*items*/, int /*nColumn*/) { return editable; }
    virtual CWString GetEditText(VXViewItem* pItem, int nColumn);
    // Content coordinates; empty without items.
    virtual VXItemRect GetEditRect(const VXItemList& items, int nColumn);
    virtual VXWndPtr<VXEditFrame> CreateEditor(const VXItemList& items, int nColumn);
    virtual int OnEditorKey(int nKey);
    virtual int CommitEdit(const VXItemList& items, int nColumn, const CWString& strText);

    int HandleKey(UINT nKey, int bIsChar) override;
    void NotifyFocusLost() override;
    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;
    int IsInputLocked() override { return m_spEditor ? 1 : 0; }
    int OnClearing() override;
    void MarkDirty(uint32_t nBits) override;
    void OnDestroying() override;

    int BeginEditItem(VXViewItem* pItem, int nColumn, int bNoEditor);
    int BeginEdit(int nColumn, const VXItemList& items, int bNoEditor);
    void RememberCellAt(VXPoint pt);
    void SetNeighbourFields(const VXWndRef& refPrevious, const VXWndRef& refNext);
    int OnEditorEvent(int nCode, int nKey);
    int OnEditFrameNotify(VXEditFrame* pFrame, int nCode, int nKey) override;

    VXEditFrame* GetEditor() const { return m_spEditor.get(); }
    int GetEditColumn() const { return m_nEditColumn; }
    VXViewItem* GetClickedItem() const { return m_pClickedItem; }

    int editable = 0;
    int clickToEdit = 1;
    int editOnFirstClick = 0;
    int checkOnClick = 0;

protected:
    void OnTimer(UINT_PTR nId) override;
    void OnLButtonDblClk(VXPoint pt) override;
    void DestroyEditor();

    int m_bEnding = 0;
    VXWndPtr<VXEditFrame> m_spEditor;
    VXItemList m_aEditItems;
    VXViewItem* m_pClickedItem = nullptr;
    int m_nEditColumn = -1;
    int m_nClickedColumn = 0;
    CWString m_strTextAtOpen;
    VXWndRef m_refPreviousField;
    VXWndRef m_refNextField;
    DWORD m_nLastClickTime = 0; // GetMessageTime
    bool m_bHadClick = false;
};
