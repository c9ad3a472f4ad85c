/*
 * Edits one library's name, location and clone source directly in the SLibraryProperties the
 * caller passes by reference. OnInitDialog shows the values; OnOK reads the controls back,
 * normalises the location and lets CheckLocation refuse it. The properties are written only after
 * that check passes, so a cancelled or refused dialog leaves them as they were.
 */
#include "tools/library/LibraryPropertiesDlg.h"

#include "platform/afx/Wnd.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/library/LibraryList.h"

namespace {

CWString ComboText(CWnd* pCombo, int nIndex)
{
    // The length excludes the terminator, hence the buffer of one more character below. A bad
    // index gives CB_ERR (-1), which the test for 0 or less turns into an empty string.
    const int nLength = int(pCombo->SendMessage(CB_GETLBTEXTLEN, WPARAM(nIndex)));
    if (nLength <= 0)
        return CWString();
    std::u16string strText(size_t(nLength) + 1, u'\0');
    pCombo->SendMessage(CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(strText.data()));
    return CWString(strText.c_str());
}

} // namespace

// Keeps a reference, so the properties must outlive the dialog.
CLibraryPropertiesDlg::CLibraryPropertiesDlg(SLibraryProperties& properties, CWnd* pParentWnd)
    : CDialog(kLibraryPropertiesDlgId, pParentWnd), m_properties(properties)
{
}

BOOL CLibraryPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The texts in the dialog template serve as the translation keys.
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kLibraryPropertiesBrowseId, kLibraryPropertiesCloneLabelId, IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    SetDlgItemText(kLibraryPropertiesNameId, m_properties.strName.GetString());
    // OnOK normalises the shown text again, so the display form has to normalise back to the same
    // location.
    SetDlgItemText(kLibraryPropertiesLocationId,
                   GetLibraryLocationDisplayForm(NormalizeLibraryAddress(m_properties.strLocation)).GetString());
    SetDlgItemText(kLibraryPropertiesExampleId,
                   Translate(u"Location is a folder (/home/me/Music Library), a PC on the network "
                             u"(music-pc, port 80, or music-pc:52199) or an address (192.168.1.20:52199).")
                       .GetString());
    CWnd* pCombo = GetDlgItem(kLibraryPropertiesCloneId);
    // Added first because OnOK takes index 0 as no source: with choices A and B, A is 1 and B is
    // 2.
    const CWString strNone = Translate(u"<none>");
    pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strNone.GetString()));
    for (int i = 0; m_properties.bLocationEditable && i < m_properties.astrCloneChoices.GetCount(); ++i)
        pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_properties.astrCloneChoices[i].GetString()));
    pCombo->SendMessage(CB_SETCURSEL, 0);
    ::EnableWindow(pCombo->m_hWnd, m_properties.bLocationEditable ? TRUE : FALSE);
    ::EnableWindow(GetDlgItem(kLibraryPropertiesLocationId)->m_hWnd, m_properties.bLocationEditable ? TRUE : FALSE);
    ::EnableWindow(GetDlgItem(kLibraryPropertiesBrowseId)->m_hWnd, m_properties.bRemote ? FALSE : TRUE);
    return TRUE;
}

BOOL CLibraryPropertiesDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kLibraryPropertiesBrowseId) {
        const CWString strFolder = BrowseForFolder(m_hWnd, Translate(u"Select Library Folder"),
                                                   GetDlgItemText(kLibraryPropertiesLocationId));
        // Cancelling the browser gives an empty string, and the location already entered stays.
        if (strFolder.IsNotEmpty())
            SetDlgItemText(kLibraryPropertiesLocationId, strFolder.GetString());
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// Expects a normalised location, since it is compared with other normalised ones. The first
// failing test wins, and its untranslated text is returned for OnOK to translate.
const char16_t* CLibraryPropertiesDlg::CheckLocation(const CWString& strName, const CWString& strLocation) const
{
    if (strName.IsEmpty() || strLocation.IsEmpty())
        return u"Please specify a name and a location.";
    if (m_properties.bRemote && !strLocation.StartsWith(kLibraryServerScheme, ECase::Sensitive))
        return u"You cannot change a remote library into a local library.";
    if (m_properties.bLocationEditable && strLocation == NormalizeLibraryAddress(GetSharedDataFolder()))
        return u"You must create a new subfolder for the library.";
    // Refuses a one-character location such as a bare "/".
    if (strLocation.GetLength() < 2)
        return u"Cannot create a new library at the specified location.";
    // Skipped for a locked location, where a listed library would find its own entry.
    if (m_properties.bLocationEditable && CLibraryList().FindNameForPath(strLocation).IsNotEmpty())
        return u"A library already exists at that location.  Please choose another location.";
    return nullptr;
}

void CLibraryPropertiesDlg::OnOK()
{
    CWString strName = GetDlgItemText(kLibraryPropertiesNameId);
    strName.Trim();
    const CWString strTyped = GetDlgItemText(kLibraryPropertiesLocationId);
    // An empty text bypasses the normalising so that CheckLocation still sees it as empty.
    const CWString strLocation = strTyped.IsEmpty() ? CWString() : NormalizeLibraryAddress(strTyped);
    if (const char16_t* pszRefusal = CheckLocation(strName, strLocation)) {
        ShowMessageBox(Translate(pszRefusal), Translate(u"Information"));
        // Without the base call the dialog stays open with the entered text.
        return;
    }
    m_properties.strName = strName;
    m_properties.strLocation = strLocation;
    m_properties.strCloneFrom.Empty();
    CWnd* pCombo = GetDlgItem(kLibraryPropertiesCloneId);
    const int nChoice = int(pCombo->SendMessage(CB_GETCURSEL));
    // Index 0 and CB_ERR (-1) both leave the source empty.
    if (nChoice > 0)
        m_properties.strCloneFrom = ComboText(pCombo, nChoice);
    CDialog::OnOK();
}

bool RunLibraryPropertiesDialog(HWND hOwner, SLibraryProperties& properties)
{
    CLibraryPropertiesDlg dialog(properties, hOwner ? CWnd::FromHandle(hOwner) : nullptr);
    return dialog.DoModal() == IDOK;
}
