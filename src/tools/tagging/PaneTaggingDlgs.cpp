/*
 * Runs two small modal dialogs for the category panes and hands them over as a pair of callbacks.
 * Each callback builds its dialog on the stack over the owner window and returns true only when
 * DoModal gives IDOK. Both dialogs translate their template's texts as they open; the new-value
 * one also fills its combo box from the database, and its result is read after the window has
 * closed.
 */
#include "tools/tagging/PaneTaggingDlgs.h"

#include <utility>

#include "core/StringMaps.h"
#include "core/WStringArray.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "system/tools/Translation.h"
#include "ui/main/panes/PanesWnd.h"

CTaggingModeInstructionsDlg::CTaggingModeInstructionsDlg(CWnd* pParentWnd)
    : CDialog(kTaggingModeInstructionsDlgId, pParentWnd)
{
}

BOOL CTaggingModeInstructionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    return TRUE;
}

CZNSearchNewValueDlg::CZNSearchNewValueDlg(HVDB* pDatabase, const CWString& strField, CWnd* pParentWnd)
    : CDialog(kSearchNewValueDlgId, pParentWnd), m_pDatabase(pDatabase), m_strField(strField)
{
}

BOOL CZNSearchNewValueDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    CWnd* pCombo = GetDlgItem(kSearchNewValueComboId);
    // A null database or an empty field name leaves pField null: the box then opens without
    // suggestions and still takes typed text.
    CLibraryField* pField = m_pDatabase && m_strField.IsNotEmpty() ? m_pDatabase->GetFieldArray()->FindField(m_strField)
                                                                   : nullptr;
    if (pField && pCombo) {
        CMediaInfoArray library(m_pDatabase);
        CMediaInfoArray::FillFromFileMap(library, m_pDatabase->GetFileMap(), kSavedInLibrary);
        CWStringArray aValues;
        CStringSetNoCase setSeen;
        (void)pField->CollectValues(&library, aValues, setSeen, kSearchNewValueLimit);
        // The limit is applied to the count as well as passed to CollectValues, so GetOfferedCount
        // is at most 100,000 however many values come back.
        m_nOffered = std::min(aValues.GetCount(), kSearchNewValueLimit);
        for (int i = 0; i < m_nOffered; ++i)
            pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(aValues[i].GetString()));
    }
    // The box starts empty with its text selected.
    if (pCombo) {
        pCombo->SendMessage(CB_SETCURSEL, WPARAM(-1));
        ::SetWindowTextW(pCombo->m_hWnd, u"");
        pCombo->SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    }
    return TRUE;
}

void CZNSearchNewValueDlg::OnOK()
{
    // The text is copied while the combo box still exists; the caller asks for it only after
    // DoModal has returned.
    m_strResult = GetDlgItemText(kSearchNewValueComboId);
    EndDialog(IDOK);
}

void InstallPaneTaggingDialogs()
{
    SPaneTaggingDialogs dialogs;
    dialogs.fnInstructions = [](HWND hOwner) {
        CTaggingModeInstructionsDlg dialog(CWnd::FromHandle(hOwner));
        return dialog.DoModal() == IDOK;
    };
    dialogs.fnNewValue = [](HWND hOwner, HVDB* pDatabase, const CWString& strField, CWString& strValue) {
        CZNSearchNewValueDlg dialog(pDatabase, strField, CWnd::FromHandle(hOwner));
        if (dialog.DoModal() != IDOK)
            return false;
        // Written only on OK, so a cancelled dialog leaves the caller's value as it was.
        strValue = dialog.GetResult();
        return true;
    };
    SetPaneTaggingDialogs(std::move(dialogs));
}
