#include "tools/library/LibraryPropertiesDlg.h"

#include "platform/afx/Wnd.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

CWString ComboText(CWnd* pCombo, int nIndex)
{
    const int nLength = int(pCombo->SendMessage(CB_GETLBTEXTLEN, WPARAM(nIndex)));
    if (nLength <= 0)
        return CWString();
    std::u16string strText(size_t(nLength) + 1, u'\0');
    pCombo->SendMessage(CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(strText.data()));
    return CWString(strText.c_str());
}

} // namespace

CLibraryPropertiesDlg::CLibraryPropertiesDlg(SLibraryProperties& properties, CWnd* pParentWnd)
    : CDialog(kLibraryPropertiesDlgId, pParentWnd), m_properties(properties)
{
}

BOOL CLibraryPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kLibraryPropertiesBrowseId, kLibraryPropertiesCloneLabelId, IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    SetDlgItemText(kLibraryPropertiesNameId, m_properties.strName.GetString());
    SetDlgItemText(kLibraryPropertiesLocationId, m_properties.strLocation.GetString());
    SetDlgItemText(kLibraryPropertiesExampleId,
                   Translate(u"Location is a folder (/home/me/Music Library) or the address of a library "
                             u"server with its port (server.example.com:52199).")
                       .GetString());
    CWnd* pCombo = GetDlgItem(kLibraryPropertiesCloneId);
    const bool bClone = m_properties.astrCloneChoices.GetCount() > 0;
    if (bClone) {
        const CWString strNone = Translate(u"(none)");
        pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strNone.GetString()));
        for (int i = 0; i < m_properties.astrCloneChoices.GetCount(); ++i)
            pCombo->SendMessage(CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(m_properties.astrCloneChoices[i].GetString()));
        pCombo->SendMessage(CB_SETCURSEL, 0);
    }
    ::ShowWindow(pCombo->m_hWnd, bClone ? SW_SHOW : SW_HIDE);
    ::ShowWindow(GetDlgItem(kLibraryPropertiesCloneLabelId)->m_hWnd, bClone ? SW_SHOW : SW_HIDE);
    return TRUE;
}

BOOL CLibraryPropertiesDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kLibraryPropertiesBrowseId) {
        const CWString strFolder = BrowseForFolder(m_hWnd, Translate(u"Library Location"),
                                                   GetDlgItemText(kLibraryPropertiesLocationId));
        if (strFolder.IsNotEmpty())
            SetDlgItemText(kLibraryPropertiesLocationId, strFolder.GetString());
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CLibraryPropertiesDlg::OnOK()
{
    CWString strName = GetDlgItemText(kLibraryPropertiesNameId);
    CWString strLocation = GetDlgItemText(kLibraryPropertiesLocationId);
    strName.Trim();
    strLocation.Trim();
    if (strName.IsEmpty() || strLocation.IsEmpty()) {
        ShowMessageBox(Translate(u"Please enter a name and a location for the library."), Translate(u"Information"));
        return;
    }
    m_properties.strName = strName;
    m_properties.strLocation = strLocation;
    m_properties.strCloneFrom.Empty();
    CWnd* pCombo = GetDlgItem(kLibraryPropertiesCloneId);
    const int nChoice = int(pCombo->SendMessage(CB_GETCURSEL));
    if (nChoice > 0)
        m_properties.strCloneFrom = ComboText(pCombo, nChoice);
    CDialog::OnOK();
}

bool RunLibraryPropertiesDialog(HWND hOwner, SLibraryProperties& properties)
{
    CLibraryPropertiesDlg dialog(properties, hOwner ? CWnd::FromHandle(hOwner) : nullptr);
    return dialog.DoModal() == IDOK;
}
