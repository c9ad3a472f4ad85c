#pragma once
// The gallery service's two small dialogs of the share-to-web pane.
// CMyGalLogin (725): the account's e-mail and password, "Remember Password", and "Forgot
// Password?", which has the service mail the password.
// CMyGalOptions (727): forget the remembered password, remember title and description, and
// the template: the template folders the product definition lists in
// "/*/General/Nolk05Templates" (";"-separated, any case).
// Thread: the UI thread.

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kMyGalLoginDlgId = 725;
inline constexpr UINT kMyGalOptionsDlgId = 727;

class CMyGalLogin : public CDialog {
public:
    enum EControl { IdEmail = 2068, IdPassword = 1951, IdRemember = 2072, IdForgot = 2071 };

    CMyGalLogin(const CWString& strEmail, const CWString& strPassword, int bRemember, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnRememberPassword();
    void OnForgotPassword();

    CWString m_strEmail;
    CWString m_strPassword;
    int m_bRemember = 0;
};

class CMyGalOptions : public CDialog {
public:
    enum EControl { IdClearPassword = 2075, IdRememberTitle = 2082, IdTemplate = 2097 };

    CMyGalOptions(int bRememberTitle, const CWString& strTemplate, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_bClearPassword = 0;
    int m_bRememberTitle = 0;
    CWString m_strTemplate;
    CWStringArray m_astrTemplates;
};

// The templates the service offers: the template folders the product definition lists.
CWStringArray GetMyGalTemplateNames();
