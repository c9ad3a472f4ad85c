#pragma once
// VXStoreLoginDialog ("Store Login"): user name, password, the password reminder link (when the
// store has one), the caller's message and "Log me in automatically next time". OK with an
// empty user name says so and stays open. Results: 1 OK, 2 the reminder was opened, else
// cancelled.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/kit/FrameDlg.h"

class IStoreAccount;

class VXStoreLoginDialog : public VXFrameDlg {
public:
    static constexpr int c_nReminderOpened = 2;

    VXStoreLoginDialog(IStoreAccount* pStore, const CWString& strUserName, const CWString& strPassword, bool bAutoLogin,
                       const CWString& strMessage);
    const char* GetTypeName() const override { return "VXStoreLoginDialog"; }

    int DoModal(const VXWndRef& refOwner);

    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    void OnReminder();

    const CWString& GetUserName() const { return m_strUserName; }
    const CWString& GetPassword() const { return m_strPassword; }
    bool GetAutoLogin() const { return m_bAutoLogin; }
    VXWndRef GetUserNameEdit() const { return m_refUserName; }
    VXWndRef GetPasswordEdit() const { return m_refPassword; }
    VXWndRef GetReminderLink() const { return m_refReminder; }
    VXWndRef GetAutoLoginBox() const { return m_refAutoLogin; }

private:
    IStoreAccount* m_pStore;
    CWString m_strUserName;
    CWString m_strPassword;
    bool m_bAutoLogin;
    CWString m_strMessage;
    VXWndRef m_refUserNameLabel;
    VXWndRef m_refUserName;
    VXWndRef m_refPasswordLabel;
    VXWndRef m_refPassword;
    VXWndRef m_refReminder;
    VXWndRef m_refMessage;
    VXWndRef m_refAutoLogin;
};
