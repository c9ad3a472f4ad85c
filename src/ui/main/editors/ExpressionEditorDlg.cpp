/*
 * Lets the user edit an expression, and on request a name, in a modal dialog that works on its own
 * copies of the texts. InitDialog builds the controls from those copies, LayoutFrame places them,
 * and OnDestroy reads them back into the members while the controls still exist. So GetExpression
 * and GetName give the edited texts only once DoModal has returned. RunExpressionEditor and the
 * callback set by InstallExpressionEditor write to the caller's strings only when the result is
 * IDOK.
 */
#include "ui/main/editors/ExpressionEditorDlg.h"

#include "system/tools/Translation.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/kit/KitChildren.h"
#include "ui/main/editors/ExpressionEdit.h"
#include "ui/main/viewsettings/ListEditors.h"

namespace {

// The recent list of expression columns.
constexpr const char16_t* kColumnRecentName = u"Column";

} // namespace

CExpressionEditorDlg::CExpressionEditorDlg(const CWString& strExpression, const CWString& strPresets,
                                           const CWString& strRecentName, const CWString& strName, bool bShowName)
    : m_strExpression(strExpression),
      m_strPresets(strPresets),
      m_strRecentName(strRecentName),
      m_strName(strName),
      m_bShowName(bShowName)
{
}

CExpressionEditorDlg::~CExpressionEditorDlg()
{
    // Destroyed here rather than left to the base class: while this body runs, virtual calls still
    // reach this class's OnDestroy.
    if (IsWindow())
        Destroy();
}

int CExpressionEditorDlg::DoModal(const VXWndRef& refOwner)
{
    return VXPopupWnd::DoModal(refOwner, VXSize(550, 350));
}

CWString CExpressionEditorDlg::GetTitle()
{
    return Translate(u"Expression Editor");
}

void CExpressionEditorDlg::InitDialog()
{
    m_refName = VXKitAddEdit(*this, m_strName);
    if (m_refName.GetHwnd())
        ::SetWindowLongPtrW(m_refName.GetHwnd(), GWLP_ID, kNameId);
    auto spEdit = MakeVXWnd<CExpressionEdit>();
    // The large box: long expressions wrap and may span lines.
    spEdit->multiLine = 1;
    // The edit is kept only if its window was created. Otherwise m_spExpression stays null, which
    // LayoutFrame and OnDestroy check for, and GetExpression returns the text given to the
    // constructor.
    if (spEdit->Create(VXWndRef::FromWnd(this), kExpressionId, m_strPresets, m_strRecentName)) {
        spEdit->SetNoEditor(true);
        spEdit->SetText(m_strExpression, kVXEditNotifyNone);
        m_spExpression = std::move(spEdit);
    }
    m_refExpressionLabel = VXKitAddLabel(*this, Translate(u"Expression: "));
    m_refNameLabel = VXKitAddLabel(*this, Translate(u"Name: "));
    VXFrameDlg::InitDialog();
    if (!m_bShowName) {
        m_refName.Show(SW_HIDE);
        m_refNameLabel.Show(SW_HIDE);
        m_refExpressionLabel.Show(SW_HIDE);
    }
}

void CExpressionEditorDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    // Without the name row the expression takes the whole area, and the hidden controls need no
    // place.
    if (!m_bShowName) {
        if (m_spExpression)
            MoveChild(VXWndRef::FromWnd(m_spExpression.get()), rc);
        return;
    }
    MoveChild(m_refNameLabel, VXRect(rc.left, rc.top, rc.left + kLabelWidth, rc.top + kRowHeight));
    MoveChild(m_refName, VXRect(rc.left + kBoxLeft, rc.top, rc.right, rc.top + kRowHeight));
    // The second row starts below the name row and the gap: with rc.top at 10 it is 10 + 26 + 8 =
    // 44. The expression box runs from there to the bottom, so it takes up the height gained by
    // resizing.
    const int nTop = rc.top + kRowHeight + kRowGap;
    MoveChild(m_refExpressionLabel, VXRect(rc.left, nTop, rc.left + kLabelWidth, nTop + kRowHeight));
    if (m_spExpression)
        MoveChild(VXWndRef::FromWnd(m_spExpression.get()), VXRect(rc.left + kBoxLeft, nTop, rc.right, rc.bottom));
}

void CExpressionEditorDlg::OnDestroy()
{
    // Both calls read from the live edit, so they come before the reset below.
    if (m_spExpression && m_spExpression->IsWindow()) {
        m_spExpression->SaveRecent(true, false);
        m_strExpression = m_spExpression->GetText(0);
    }
    // The edit goes with the dialog's window.
    m_spExpression.reset();
    if (m_refName.GetHwnd())
        m_strName = m_refName.GetText();
    VXFrameDlg::OnDestroy();
}

bool RunExpressionEditor(CWString& strExpression, const CWString& strPresets, const CWString& strRecentName,
                         const VXWndRef& refOwner)
{
    auto spDialog = MakeVXWnd<CExpressionEditorDlg>(strExpression, strPresets, strRecentName, CWString(), false);
    // Cancelling also leaves the edited text in the dialog's members, so the result decides
    // whether it reaches the caller.
    if (spDialog->DoModal(refOwner) != IDOK)
        return false;
    strExpression = spDialog->GetExpression();
    return true;
}

void InstallExpressionEditor()
{
    SetExpressionEditor([](const CWString& /*strTitle*/, CWString& strName, CWString& strExpression,
                           const VXWndRef& refOwner) {
        auto spDialog = MakeVXWnd<CExpressionEditorDlg>(strExpression, CWString(), kColumnRecentName, strName, true);
        if (spDialog->DoModal(refOwner) != IDOK)
            return false;
        strExpression = spDialog->GetExpression();
        strName = spDialog->GetName();
        return true;
    });
}
