/*
 * Keeps one store's login in memory and in step with the settings and the secret store. Loading
 * happens on construction, and SetCredentials, a logout through ToggleLogin and a forgotten
 * password each save at once. AskForLogin yields the account to use and opens the login dialog
 * only when the store is logged out and the stored login is incomplete.
 */
#include "store/account/StoreCredentials.h"

#include "store/account/StoreAccount.h"
#include "store/account/StoreLoginDialog.h"
#include "system/secrets/SecretStore.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

VXStoreCredentials::VXStoreCredentials(IStoreAccount* pStore) : m_pStore(pStore)
{
    // Load builds its value names from the store's name, so the store must already be able to
    // answer GetStoreName here.
    Load();
}

CWString VXStoreCredentials::GetValueName(const char16_t* pszItem) const
{
    const CWString strStore = m_pStore ? m_pStore->GetStoreName() : CWString(u"Store");
    return CWString::FormatNew(u"%s - %s", strStore, CWString(pszItem));
}

void VXStoreCredentials::Load()
{
    CSettingsKey key;
    key.Open(kPreferencesKeyName);
    m_strUserName = key.ReadString(GetValueName(u"UserName"));
    m_bAutoLogin = key.ReadInt(GetValueName(u"AutoLogin"), 1) != 0;
    m_strPassword = LoadSecret(GetValueName(u"PWD"));
}

void VXStoreCredentials::Save() const
{
    CSettingsKey key;
    key.Open(kPreferencesKeyName, kSettingsCreate);
    key.WriteString(GetValueName(u"UserName"), m_strUserName);
    key.WriteInt(GetValueName(u"AutoLogin"), m_bAutoLogin ? 1 : 0);
    // With automatic login off an empty text replaces the stored password, while m_strPassword
    // keeps it for this object's lifetime.
    StoreSecret(GetValueName(u"PWD"), m_bAutoLogin ? m_strPassword : CWString());
}

bool VXStoreCredentials::HasStoredLogin() const
{
    return m_bAutoLogin && m_strUserName.IsNotEmpty() && m_strPassword.IsNotEmpty();
}

bool VXStoreCredentials::GetStoredLogin(CWString& strUserName, CWString& strPassword) const
{
    strUserName = m_strUserName;
    strPassword = m_strPassword;
    return HasStoredLogin();
}

void VXStoreCredentials::SetCredentials(const CWString& strUserName, const CWString& strPassword, bool bAutoLogin)
{
    m_strUserName = strUserName;
    m_strPassword = strPassword;
    m_bAutoLogin = bAutoLogin;
    Save();
}

void VXStoreCredentials::ToggleLogin()
{
    if (!m_pStore)
        return;
    if (m_pStore->IsLoggedIn()) {
        m_pStore->Logout();
        m_bAutoLogin = false;
        Save();
        return;
    }
    m_pStore->Login(true, m_strUserName, m_strPassword, *this);
}

bool VXStoreCredentials::AskForLogin(CWString& strUserName, CWString& strPassword, const CWString& strMessage,
                                     EForgetPassword eForget)
{
    // Emptying the password makes HasStoredLogin false, so a logged-out store gets the dialog
    // instead of the same failing login again.
    if (eForget == EForgetPassword::Forget) {
        m_strPassword = CWString();
        Save();
    }
    if (m_pStore && !m_pStore->IsLoggedIn() && !HasStoredLogin()) {
        const bool bAutoLogin = eForget == EForgetPassword::Forget ? m_bAutoLogin : true;
        VXStoreLoginDialog dialog(m_pStore, m_strUserName, m_strPassword, bAutoLogin, strMessage);
        // Opening the reminder returns 2, so it counts as cancelled too and nothing is saved.
        if (dialog.DoModal(VXWndRef()) != 1)
            return false;
        SetCredentials(dialog.GetUserName(), dialog.GetPassword(), dialog.GetAutoLogin());
    }
    strUserName = m_strUserName;
    strPassword = m_strPassword;
    return true;
}
