#pragma once
// CExpressionEditorDlg: the resizable "Expression Editor" dialog: one large expression edit
// (without its own "Expression Editor..." item) and, when asked, a name box above it. The
// expression joins the caller's recent list when the dialog closes, confirmed or not.
// Thread: the UI thread.

#include "ui/framework/kit/FrameDlg.h"
#include "ui/main/editors/ExpressionEdit.h"

class CExpressionEditorDlg : public VXFrameDlg {
public:
    static constexpr int kExpressionId = 1000;
    static constexpr int kNameId = 1001;
    static constexpr int kLabelWidth = 75;
    static constexpr int kRowHeight = 26;
    static constexpr int kRowGap = 8;
    static constexpr int kBoxLeft = 79;

    CExpressionEditorDlg(const CWString& strExpression, const CWString& strPresets, const CWString& strRecentName,
                         const CWString& strName, bool bShowName);
    ~CExpressionEditorDlg() override;
    const char* GetTypeName() const override { return "CExpressionEditorDlg"; }

    // Modal at 550 x 350; IDOK when confirmed.
    int DoModal(const VXWndRef& refOwner);
    const CWString& GetExpression() const { return m_strExpression; }
    const CWString& GetName() const { return m_strName; }
    CExpressionEdit* GetExpressionEdit() const { return m_spExpression.get(); }

    bool IsResizable() override { return true; }
    VXSize GetMinTrackSize() override { return VXSize(300, 150); }
    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;

protected:
    void OnDestroy() override;

private:
    VXWndRef m_refExpressionLabel;
    VXWndPtr<CExpressionEdit> m_spExpression;
    VXWndRef m_refNameLabel;
    VXWndRef m_refName;
    CWString m_strExpression;
    CWString m_strPresets;
    CWString m_strRecentName;
    CWString m_strName;
    bool m_bShowName = false;
};

// Opens the dialog for an expression (no name box); true with the edited text when confirmed.
bool RunExpressionEditor(CWString& strExpression, const CWString& strPresets, const CWString& strRecentName,
                         const VXWndRef& refOwner);
// Start-up: views edit their expression columns (name and expression) in this dialog.
void InstallExpressionEditor();
