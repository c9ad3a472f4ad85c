#pragma once
// IStoreAccount: what the stored credentials and the login dialog need of a store: its name,
// whether it is logged in, logging in and out, and its password reminder. The store base
// class answers it from its own operations.
// Thread: the UI thread.

#include "core/WString.h"

class VXStoreCredentials;

class IStoreAccount {
public:
    virtual CWString GetStoreName() const = 0;
    // Only tests; nothing is sent.
    virtual bool IsLoggedIn() = 0;
    virtual void Logout() = 0;
    // Logs in with the account (interactive: the store may ask again through the credentials).
    virtual bool Login(bool bInteractive, const CWString& strUserName, const CWString& strPassword,
                       VXStoreCredentials& credentials) = 0;
    virtual bool HasPasswordReminder() = 0;
    // Opens the reminder for the user name; non-zero when it was opened.
    virtual int ShowPasswordReminder(const CWString& strUserName) = 0;

protected:
    ~IStoreAccount() = default;
};
