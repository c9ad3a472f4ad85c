#pragma once
// ECommVantrel: the music store's account commerce when the store configuration's "ECOM_TYPE"
// is 2. The account lives with the maker's account service ("Tovash", SOAP, "tns" methods in
// "https://<host>/TovashSOAP", posted to "https://<host>/cgi-bin/Tovash/SOAP.cgi"): its login
// answers a session token and a fulfilment token, and the music service is then logged in with
// the latter. Account data, field changes, account creation, subscription changes, purchases
// and the e-mailed password are account-service requests. It is the store's commerce object:
// its login is the store's signed-in state, and a store item is bought by the account service.
// Rulings:
// - The host is the "Account Service Host" value under "Store Configuration" (default
//   kDefaultAccountServiceHost). Only a loopback host (tests) is spoken to over plain http.
// - Tokens, passwords, card data and the requests that carry them never reach the log; a
//   failure is logged by its fault text.
// - The tokens are kept in a bag of the object's own, never in the commerce bag that the store
//   hands out; the password stays with the base.
// - A login the account service answers with a fault is a refusal of the account (the
//   background login then turns the automatic login off); no answer, or one without both
//   tokens, is not.
// - "CardExpiration" is "MM/YYYY" both ways (the record's two-digit month and four-digit
//   year); an answer's two-digit year is read as 20YY.
// - The billing wizard's result is told to the user: a change the service refused says so.
// Thread: the UI thread; Login also on a background login's thread (the bag is locked).

#include <memory>
#include <mutex>

#include "core/PropertyObject.h"
#include "core/WString.h"
#include "store/music/MNCommerce.h"
#include "store/music/ZezudIriECommerce.h"

class CBusyDisplay;
class CMediaFile;
class CSoapMessage;
class CMNRequest;
class VXStoreAsset;
class VXZezudIriSoap;
class VXZezudIriStore;

inline constexpr char16_t kAccountServiceHostSetting[] = u"Account Service Host";
inline constexpr char16_t kDefaultAccountServiceHost[] = u"accounts.vantrel.com";
inline constexpr char16_t kVantrelLoginToken[] = u"Vantrel Ecomm: Login Token";
inline constexpr char16_t kVantrelFulfillmentToken[] = u"Vantrel Ecomm: Zezudiri Fulfillment Token";
inline constexpr char16_t kVantrelUniqueId[] = u"Vantrel Ecomm: Login Unique ID";
inline constexpr char16_t kVantrelStatus[] = u"Vantrel Ecomm: Login Status";

class ECommVantrel : public ECommZezudIri {
public:
    explicit ECommVantrel(VXZezudIriStore* pStore);
    ~ECommVantrel() override;

    // The endpoint and namespace of the configured host.
    static CWString GetEndpoint();
    static CWString GetNamespace();

    // ---- Sign-in: true when the account service and then the music service took the login.
    bool Login(VXStoreLoginInfo* pInfo, CWString& strMessage) override;
    int Logout() override;
    CWString GetProperty(const CWString& strName) const;
    // The account notice of a signed-in account whose status or subscription is wrong.
    CWString GetLoginMessage() override;
    // Buys the store item through the account service.
    bool PurchaseItem(CMediaFile* pFile, const VXStoreAsset& asset, CWString& strError) override;

    // ---- Account-service requests (true on success)
    bool VantrelLogin(const CWString& strEmail, const CWString& strPassword, CWString& strMessage);
    bool VantrelLogout();
    bool VantrelGetTovashTokenValid();
    // A token the service still accepts, after a silent relogin when it needs one.
    bool EnsureToken();
    bool UserData(MNSiteUser& user);
    bool ChangeFields(const MNSiteUser& user, bool bWithCard);
    bool VantrelGetRetailer(MNRetailerInfo& retailer, const CWString& strRetailerId);
    bool VantrelChangeSubscription(const CWString& strNewSku);
    bool EmailPassword(const CWString& strEmail);
    bool CreateVantrelUser(MNSiteUser& user, CWString& strMessage);
    // Creates the user, checks its login and logs it out again: 1 on success.
    int CreateAccount(MNSiteUser& user, CWString& strMessage);
    bool VantrelPurchaseAssets(const VXStoreAsset& asset, CMediaFile* pRecord, CWString& strError);

    // ---- What the account menu runs (boxes on the UI thread)
    bool HasPasswordReminder() override { return true; }
    // The e-mailed new password, after the user said Yes: 1.
    int ShowPasswordReminder(const CWString& strEmail) override;
    int UpdateBilling() override;
    // Sends the billing wizard's record with its card and tells the user the outcome: 0 sent.
    int FinishBillingUpdate(const MNSiteUser& user);
    int ChangePasswordOrEmail() override;
    // 0 when the subscription was changed.
    int ChangeSubscription() override;
    // The sign-up's account (CreateAccount); its login follows in the sign-up.
    bool CreateAccountAndSubscribe(const MNSiteUser& user, CWString& strError, bool* pbAccountMade) override;

    // The text of a fault answer's "faultstring"; empty for other answers.
    static CWString GetFaultString(const CSoapMessage& response);

protected:
    // The retailer of the configuration's "ZEZUDIRI_RETAILER_ID", from the account service.
    bool GetRetailer() override;
    const MNRetailerInfo& GetRetailerInfo() const override { return m_retailer; }
    // Posts a request of the account service; true when the answer is no fault.
    bool Post(const CMNRequest& request, CSoapMessage& response, const char16_t* pszScope);
    CMNRequest Request(const CWString& strMethod) const;

private:
    bool ReadUserAndRetailer(MNSiteUser& user, bool bReport);
    // The busy notice over the main window while the services are asked.
    std::unique_ptr<CBusyDisplay> ShowBusy(const char16_t* pszText) const;
    void SetProperty(const CWString& strName, const CWString& strValue);

    VXZezudIriSoap& m_soap;
    mutable std::mutex m_lock; // the bag of tokens
    CPropertyObject m_bag;
    MNRetailerInfo m_retailer;
    CWString m_strLastFault;
};
