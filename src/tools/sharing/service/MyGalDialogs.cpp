/*
 * Runs the two dialogs through which the user signs in to the gallery service and sets its
 * options. Public members carry the values: the constructors fill them, DoDataExchange moves them
 * between members and controls, and the caller reads them after OK. No setting is saved here, so
 * keeping the choices is the caller's job. The options dialog fills its combo box from
 * GetMyGalTemplateNames and relies on the box and its own array sharing one order.
 */
#include "tools/sharing/service/MyGalDialogs.h"

#include <string>

#include "platform/afx/DataExchange.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/sharing/gallery/HTMLGalleryDlg.h"
#include "tools/sharing/service/GalleryUpload.h"
#include "tools/sharing/service/MyGalSettings.h"

// Walks the template folders and keeps those the product definition lists, so order and spelling
// come from the folder names. With the list "noire; slideshow gray", the folder "Slideshow Gray"
// matches after trimming and is returned as "Slideshow Gray". The break keeps a folder from being
// added twice when the list repeats it.
CWStringArray GetMyGalTemplateNames()
{
    std::u16string strListed;
    CProductInfo* pProduct = GetProductInfo();
    if (!pProduct || !pProduct->GetDefinitionText(u"/*/General/Nolk05Templates", strListed))
        strListed.clear();
    CWStringArray astrListed;
    astrListed.Split(strListed, u";", true, ESplitEmpty::DropAll);
    CWStringArray astrNames;
    const CWStringArray astrFolders = GetGalleryTemplateNames();
    for (int i = 0; i < astrFolders.GetCount(); ++i) {
        for (int j = 0; j < astrListed.GetCount(); ++j) {
            CWString strName = astrListed[j];
            strName.Trim();
            if (strName.CompareNoCase(astrFolders[i]) == 0) {
                astrNames.Add(astrFolders[i]);
                break;
            }
        }
    }
    return astrNames;
}

// ---- Login

CMyGalLogin::CMyGalLogin(const CWString& strEmail, const CWString& strPassword, int bRemember, CWnd* pParentWnd)
    : CDialog(kMyGalLoginDlgId, pParentWnd), m_strEmail(strEmail), m_strPassword(strPassword), m_bRemember(bRemember)
{
}

BOOL CMyGalLogin::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (const int nId : {int(IdRemember), int(IdForgot), int(IDOK), int(IDCANCEL)})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    return TRUE;
}

void CMyGalLogin::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IdEmail, m_strEmail);
    DDX_Text(pDX, IdPassword, m_strPassword);
    DDX_Check(pDX, IdRemember, m_bRemember);
}

BOOL CMyGalLogin::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == IdRemember) {
        OnRememberPassword();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == IdForgot) {
        OnForgotPassword();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// Closes with IDOK once both fields hold text; otherwise the dialog stays open after the message,
// with the typed values already in the members.
void CMyGalLogin::OnOK()
{
    (void)UpdateData(TRUE);
    if (m_strEmail.IsEmpty() || m_strPassword.IsEmpty()) {
        ShowMessageBox(Translate(u"Email and Password cannot be empty"), Translate(u"Information"));
        return;
    }
    EndDialog(IDOK);
}

// Transfers the controls first, because m_bRemember still holds the state from before the click;
// the message appears when the box has just been ticked, not when it is cleared.
void CMyGalLogin::OnRememberPassword()
{
    (void)UpdateData(TRUE);
    if (m_bRemember)
        ShowMessageBox(Translate(u"Setting this option will hide this dialog in the future.\nThis setting can be "
                                 u"cleared in the Nolk05 Action Window Options."),
                       Translate(u"Information"), u"MyGal Remember PWD Warning");
}

void CMyGalLogin::OnForgotPassword()
{
    CWString strEmail;
    if (!AskForText(strEmail, Translate(u"Please enter your email:"), Translate(u"Request Password"), m_strEmail))
        return;
    // The address entered here replaces the stored one in this local object alone; it is neither
    // saved nor copied into the dialog. A password request involves no gallery, hence the empty
    // output folder.
    CMyGalSettings settings;
    settings.m_strEmail = strEmail;
    GalleryUpload upload(settings, CWString());
    if (upload.RequestPassword())
        ShowMessageBox(u"Password will be emailed to " + strEmail, u"Success!");
    else
        ShowMessageBox(u"Error:  Please check your email and try again later.", u"Error");
}

// ---- Options

CMyGalOptions::CMyGalOptions(int bRememberTitle, const CWString& strTemplate, CWnd* pParentWnd)
    : CDialog(kMyGalOptionsDlgId, pParentWnd), m_bRememberTitle(bRememberTitle), m_strTemplate(strTemplate)
{
}

BOOL CMyGalOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (const int nId : {int(IdClearPassword), int(IdRememberTitle), int(IDOK), int(IDCANCEL)})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    m_astrTemplates = GetMyGalTemplateNames();
    int nSelect = -1;
    int nDefault = -1;
    CWnd* pCombo = GetDlgItem(IdTemplate);
    // Strings are added in array order because the selection is later used as an index into
    // m_astrTemplates; the combo box must not sort them.
    for (int i = 0; i < m_astrTemplates.GetCount(); ++i) {
        if (pCombo)
            (void)pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_astrTemplates[i].GetString()));
        if (nSelect < 0 && m_astrTemplates[i].CompareNoCase(m_strTemplate) == 0)
            nSelect = i;
        if (nDefault < 0 && m_astrTemplates[i].CompareNoCase(kDefaultGalleryTemplate) == 0)
            nDefault = i;
    }
    // An unknown or withdrawn template falls back to the default one, or to the first entry when
    // the default is not offered either.
    if (nSelect < 0) {
        m_strTemplate = kDefaultGalleryTemplate;
        nSelect = nDefault >= 0 ? nDefault : 0;
    }
    if (pCombo && m_astrTemplates.GetCount() > 0)
        (void)pCombo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect));
    return TRUE;
}

void CMyGalOptions::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IdClearPassword, m_bClearPassword);
    DDX_Check(pDX, IdRememberTitle, m_bRememberTitle);
    if (pDX->m_bSaveAndValidate) {
        CWnd* pCombo = GetDlgItem(IdTemplate);
        const int nSelected = pCombo ? static_cast<int>(pCombo->SendMessage(CB_GETCURSEL)) : -1;
        // With no selection CB_GETCURSEL gives -1, and m_strTemplate then keeps the value it had.
        if (nSelected >= 0 && nSelected < m_astrTemplates.GetCount())
            m_strTemplate = m_astrTemplates[nSelected];
    }
}
