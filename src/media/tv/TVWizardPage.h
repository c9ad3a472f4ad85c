#pragma once
// CTVWizardPage: a page of the television's wizards built from standard controls in rows, top
// to bottom: a row holds a control, optionally with a label column in front and an indent.
// Each layout logs where the page's controls are, in screen coordinates, so the program can
// be driven from outside (for a step control, where its edit is). CTVWizard: a wizard that
// logs where its Next button is.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "ui/framework/kit/StepCtrl.h"
#include "ui/framework/kit/Wizard.h"

class CTVWizardPage : public VXWizardPage {
public:
    explicit CTVWizardPage(VXWizard* pWizard) : VXWizardPage(pWizard) {}

    // A child window of the page; null when it could not be made.
    HWND AddControl(const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId);
    // A row: the control under the rows before it, with a label column when a label is given.
    void AddRow(HWND hControl, int nHeight, const CWString& strLabel = CWString(), int nIndent = 0);
    // A row of its own below, for the control that follows the last row on its right.
    void AddToRowEnd(HWND hControl, int nWidth);
    // A row holding a step control with its caption and an edit, the unit text after it;
    // null when it could not be made.
    VXStepCtrl* AddStepRow(const CWString& strCaption, const CWString& strUnit, int nId, int nHeight);
    void ShowRow(HWND hControl, bool bShow);
    HWND Control(int nId) const;
    void SetLabelWidth(int nWidth) { m_nLabelWidth = nWidth; }

    static CWString GetText(HWND hWnd);
    static bool IsChecked(HWND hWnd);
    static void SetChecked(HWND hWnd, bool bChecked);
    // Combo box items with an integer each.
    static void AddComboItem(HWND hCombo, const CWString& strText, intptr_t nData);
    static intptr_t GetComboData(HWND hCombo, intptr_t nDefault);
    static void SelectComboData(HWND hCombo, intptr_t nData);

    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    // A control's command (button click, selection change).
    virtual void OnControlCommand(int /*nId*/, int /*nCode*/) {}

private:
    struct SRow {
        HWND hControl;
        HWND hLabel;
        HWND hRight;
        // Where the layout log says the row is.
        HWND hInput;
        int nHeight;
        int nIndent;
        int nRightWidth;
        bool bShown;
    };
    std::vector<SRow> m_aRows;
    int m_nLabelWidth = 170;
};

class CTVWizard : public VXWizardDlg {
public:
    void LayoutChildren(VXLayoutRect& area) override;
};
