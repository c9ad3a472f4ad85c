#pragma once
// CAutoCompleteCombo: a class-library combo box that completes the typed text from its items
// and takes the completion with Tab. Only a unique match completes: typing "Ro" with the items
// Rock and Rockabilly completes nothing, "Rocka" shows "Rockabilly" with the untyped rest
// selected. Deleting characters never completes again.
//
// Ruling: the combo box has an edit field (a drop-down, not a drop-down list), since the
// completion works on typed text. The parent must be a class-library window so that it
// reflects the combo box's notices (the parent gets them too).
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/afx/Controls.h"

class CAutoCompleteCombo : public CComboBox {
public:
    static constexpr UINT c_nControlId = 1000;
    static constexpr int c_nDropDownHeight = 200;

    CAutoCompleteCombo() = default;
    ~CAutoCompleteCombo() override;

    // Creates the control (id 1000) with the drop-down below rc and the program's UI font.
    BOOL Create(const RECT& rc, CWnd* pParent);
    // Replaces the items with a copy of astrItems, in their order (never sorted).
    void SetItems(const std::vector<CWString>& astrItems);
    // Selects the item equal to the text (ignoring case), else shows the text all selected; 1.
    int SetText(const CWString& strText);
    void SetEditSel(int nStart, int nEnd) { CComboBox::SetEditSel(nStart, nEnd); }
    // The unique item that begins with the edit text (ignoring case), empty when none or more
    // than one: the whole item for Tab, else the typed text followed by the item's rest.
    CWString FindCompletion(bool bForTab) const;
    // The last key pressed in the control was Escape.
    bool WasEscapePressed() const { return m_bEscapePressed; }
    const CWString& GetCommittedText() const { return m_strCommitted; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void OnEditUpdate();
    std::vector<CWString> Items() const;

    HFONT m_hFont = nullptr;
    int m_nLastLength = 0;
    bool m_bEscapePressed = false;
    CWString m_strCommitted;
    std::unique_ptr<std::vector<CWString>> m_spItems;
};
