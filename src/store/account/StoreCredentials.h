#pragma once
// VXStoreCredentials: a store's account name, password and automatic-login choice. In
// "Properties": "<store> - UserName" (text) and "<store> - AutoLogin" (integer, default 1),
// with "Store" for no store. The password lives in the desktop's secret service (a file of
// mode 0600 where none runs) as "<store> - PWD", and only while automatic login is on;
// otherwise it is removed. It never reaches the settings file or the log.
// Thread: the UI thread.

#include "core/WString.h"

class IStoreAccount;

enum class EForgetPassword {
    Keep,
    Forget, // a login with the stored password failed
};

class VXStoreCredentials {
public:
    // Reads the stored values.
    explicit VXStoreCredentials(IStoreAccount* pStore);
    virtual ~VXStoreCredentials() = default;

    // Logged in: logs out and turns automatic login off. Otherwise logs in with what is stored.
    virtual void ToggleLogin();
    // Automatic login on, with a user name and a password.
    virtual bool HasStoredLogin() const;
    virtual bool GetStoredLogin(CWString& strUserName, CWString& strPassword) const;
    // The account to log in with: what is stored when the store is logged in or the login is
    // complete, else what the user enters in the login dialog. False when the user cancelled.
    virtual bool AskForLogin(CWString& strUserName, CWString& strPassword, const CWString& strMessage,
                             EForgetPassword eForget);
    virtual void SetCredentials(const CWString& strUserName, const CWString& strPassword, bool bAutoLogin);

    void Load();
    void Save() const;

    const CWString& GetUserName() const { return m_strUserName; }
    bool GetAutoLogin() const { return m_bAutoLogin; }
    // "<store> - <item>".
    CWString GetValueName(const char16_t* pszItem) const;

private:
    IStoreAccount* m_pStore;
    CWString m_strUserName;
    CWString m_strPassword;
    bool m_bAutoLogin = false;
};
