#pragma once
// The music store's commerce objects. ECommBase is the base of every store's account functions:
// a worker thread whose body logs in in the background with the stored credentials, the
// signed-in state and user name in a property bag, and the immediate purchase with its price
// question. ECommZezudIri logs in through the music service (auth token, then the session) and
// buys items through the service's cart.
// Rulings:
// - The password is never put in the property bag, which GetCommerceProperties hands out; the
//   object keeps it privately for a relogin.
// - The price question keeps no answer: a payment is always asked for.
// - A background login that the service refuses (the user name or password), or that signs in
//   an account with a login message, ends signed out, turns the automatic login off and tells
//   the user why; one that fails for any other reason (no answer, the session not opened)
//   keeps it, so the next start tries again.
// - The bag and the password are behind a lock: the login thread writes them while the UI
//   thread reads.
// Thread: the UI thread, and the object's own thread for the background login.

#include <atomic>
#include <mutex>

#include "core/PropertyObject.h"
#include "core/WString.h"
#include "system/threads/Thread.h"

class CMediaFile;
class IStoreAccount;
class VXStoreCredentials;
struct MNRetailerInfo;
struct MNSiteUser;
class VXStore;
class VXStoreAsset;
class VXZezudIriStore;

class VXStoreLoginInfo {
public:
    VXStoreLoginInfo() = default;
    VXStoreLoginInfo(bool bTokenLogin, const CWString& strFirst, const CWString& strSecond);
    virtual ~VXStoreLoginInfo() = default;

    int tokenLogin = 0;
    CWString userName;
    CWString password;
    CWString token;
    CWString extraParameters;
};

// Why the last login failed.
enum class ELoginFailure {
    None,
    Rejected, // the service refused the user name and password
    Other,    // no answer, or the service did not complete the login
};

class ECommBase : public CThread {
public:
    explicit ECommBase(VXStore* pStore);
    ~ECommBase() override;

    virtual CPropertyObject* GetProperties() { return &m_properties; }
    virtual int SignUp() = 0;
    virtual int UpdateBilling() = 0;
    virtual int ChangePasswordOrEmail() = 0;
    virtual int ChangeSubscription() = 0;
    virtual int WaitForLogin();
    virtual bool IsSignedIn() const { return m_bSignedIn.load(); }
    virtual int StartBackgroundLogin();
    virtual int ValidateApplication(int) { return 0; }
    // The base records the sign-in; subclasses call it once their service accepted the login.
    virtual bool Login(VXStoreLoginInfo* pInfo, CWString& strMessage);
    virtual int Logout();
    virtual bool Relogin();
    // 0 when bought, 1 when refused or failed.
    virtual int Purchase(CMediaFile* pFile, const VXStoreAsset& asset);
    virtual bool PurchaseItem(CMediaFile* pFile, const VXStoreAsset& asset, CWString& strError) = 0;
    virtual int EmptyCart() = 0;
    virtual bool HasPasswordReminder() { return false; }
    virtual int ShowPasswordReminder(const CWString&) { return 0; }
    virtual CWString GetLoginMessage() { return CWString(); }
    // The service's reference of the last confirmed purchase; empty when it gives none.
    virtual CWString GetLastOrderReference() const { return CWString(); }

    CWString GetSignedInUser() const;
    // The password of the signed-in account, for a relogin; never for the bag.
    CWString GetSignedInPassword() const;
    ELoginFailure GetLastLoginFailure() const { return m_eLastFailure.load(); }

protected:
    int Thread() override;
    VXStore* GetStore() const { return m_pStore; }
    // The account whose stored credentials the background login uses; null for none.
    virtual IStoreAccount* GetStoreAccount() const;
    void SetLoginFailure(ELoginFailure eFailure) { m_eLastFailure.store(eFailure); }

private:
    VXStore* m_pStore;
    mutable std::mutex m_lock;
    CPropertyObject m_properties;
    CWString m_strPassword;
    std::atomic<bool> m_bSignedIn{false};
    std::atomic<ELoginFailure> m_eLastFailure{ELoginFailure::None};
};

class ECommZezudIri : public ECommBase {
public:
    explicit ECommZezudIri(VXZezudIriStore* pStore);
    ~ECommZezudIri() override;

    // The account wizards: 0 when an account was made or a change sent, 1 when cancelled or
    // failed (the user is told).
    int SignUp() override;
    int UpdateBilling() override;
    int ChangePasswordOrEmail() override;
    int ChangeSubscription() override;
    bool Login(VXStoreLoginInfo* pInfo, CWString& strMessage) override;
    int Logout() override;
    bool Relogin() override;
    // Asks for the subscription's root licence at every call; false only when a day or more
    // has passed since the last renewal (or none is stored) and this one failed.
    bool RenewSubscriptionIfNeeded();
    // The sign-up's account: made, logged in once and given its subscription; false with the
    // error text. *pbAccountMade tells whether the account exists, also when the subscription
    // then failed.
    virtual bool CreateAccountAndSubscribe(const MNSiteUser& user, CWString& strError, bool* pbAccountMade = nullptr);
    bool PurchaseItem(CMediaFile* pFile, const VXStoreAsset& asset, CWString& strError) override;
    int EmptyCart() override;
    // The service's order id of the last confirmed purchase.
    CWString GetLastOrderReference() const override { return m_strLastOrderId; }

protected:
    CWString m_strLastOrderId;

protected:
    // The retailer's offers and card types for the sign-up: asked of the service, then read.
    virtual bool GetRetailer();
    virtual const MNRetailerInfo& GetRetailerInfo() const;

private:
    // "<store> - RenewalCheck" under "Properties".
    CWString RenewalMarkName() const;
    void RemoveRenewalMark() const;
    // The retailer and the signed-in user's record; false with the message shown (none when empty).
    bool ReadRetailerAndUser(MNSiteUser& user, const char16_t* pszRetailerError, const char16_t* pszUserError);

    VXZezudIriStore* m_pMusicStore;
};

// The partner edition's commerce (ECOM_TYPE 1): the partner's own pages log in and check out,
// in the popup browser; the checkout's order must hold the cart's line.
class ECommTier2 : public ECommZezudIri {
public:
    explicit ECommTier2(VXZezudIriStore* pStore) : ECommZezudIri(pStore), m_pTier2Store(pStore) {}
    ~ECommTier2() override { Stop(); }

    // 0 when the partner's checkout confirmed an order that holds the line, else 1.
    int Purchase(CMediaFile* pFile, const VXStoreAsset& asset) override;
    // Also visits the partner's logout page in the store view and deletes the partner's login
    // cookies.
    int Logout() override;

private:
    VXZezudIriStore* m_pTier2Store;
};

// The interactive login of a store: asks for the user name and password (the stored
// credentials, or the account's own when pCredentials is null) and tries them, at most nMaxTries
// times (the last refusal is shown once more); the password is forgotten after a refusal. True when the commerce object
// signed in.
bool AskAndLogin(ECommBase& commerce, IStoreAccount* pAccount, VXStoreLoginInfo* pInfo,
                 VXStoreCredentials* pCredentials, CWString& strMessage, int nMaxTries);
