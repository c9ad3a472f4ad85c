/*
 * Signs a user in to the account service and then to the music service, and runs the account,
 * billing, subscription and purchase requests that rest on that sign-in. Request builds each call,
 * Post sends it, and the answer is read by element name. VantrelLogin puts the session and
 * fulfilment tokens in m_bag: Login hands the second to the music service, and later requests take
 * the first from the bag. EnsureToken comes before work that needs a live session, since it may
 * sign in again and replace the token. The menu flows fetch retailer and user, let a wizard edit a
 * local record, then send it.
 */
#include "store/music/VantrelCommerce.h"

#include <chrono>
#include <cstdlib>

#include "library/storage/MediaFile.h"
#include "store/config/StoreConfiguration.h"
#include "store/framework/Store.h"
#include "store/framework/StoreFields.h"
#include "store/music/AccountWizardRules.h"
#include "store/music/AccountWizards.h"
#include "store/music/MNAssetCodes.h"
#include "store/music/MNRequest.h"
#include "store/music/SoapAnswer.h"
#include "store/music/ZezudIriSoap.h"
#include "store/music/ZezudIriStore.h"
#include "store/soap/SoapMessage.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/net/NetworkInfo.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"

namespace {

// Logs the milliseconds between its construction and its destruction, so the place of the object
// in a block decides what is timed. It holds a reference to the log scope and must be declared
// after it, to be destroyed first. The format has to take one floating-point value and outlive the
// object; the callers pass literals.
class CElapsedLog {
public:
    CElapsedLog(CLogScope& scope, const char16_t* pszFormat) : m_scope(scope), m_pszFormat(pszFormat) {}
    ~CElapsedLog()
    {
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - m_start;
        m_scope.Log(m_pszFormat, elapsed.count());
    }

private:
    CLogScope& m_scope;
    const char16_t* m_pszFormat;
    // The steady clock does not jump when the system time is changed, so the difference cannot
    // turn negative.
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The setting is read anew on every call, so a changed host takes effect with the next request. A
// missing key and an empty value both lead to the default host.
CWString AccountServiceHost()
{
    CSettingsKey key;
    const CWString strHost = key.Open(VXMNStoreConfiguration::c_pszSettingsKey)
                                 ? key.ReadString(kAccountServiceHostSetting)
                                 : CWString();
    return strHost.IsNotEmpty() ? strHost : CWString(kDefaultAccountServiceHost);
}

CWString CardExpirationText(const MNSiteUser& user)
{
    CWString strText;
    FormatCardExpiry(user, strText, false);
    return strText;
}

} // namespace

// The store must not be null, since it is dereferenced here, and its SOAP object must outlive this
// one, which keeps a reference to it.
ECommVantrel::ECommVantrel(VXZezudIriStore* pStore) : ECommZezudIri(pStore), m_soap(pStore->GetSoap())
{
}

// Stopping in a base destructor would be too late: by then the members of this class, the bag and
// its mutex among them, are already destroyed.
ECommVantrel::~ECommVantrel()
{
    // The background login uses the members: it ends first.
    Stop();
}

CWString ECommVantrel::GetEndpoint()
{
    const CWString strHost = AccountServiceHost();
    // The check takes a whole address, so a throwaway one is built around the bare host. Its
    // result picks the scheme for everything the endpoint will receive, passwords and card data
    // included.
    const bool bLoopback = IsLocalHostUrl(u"http://" + strHost + u"/");
    return (bLoopback ? u"http://" : u"https://") + strHost + u"/cgi-bin/Tovash/SOAP.cgi";
}

// The scheme stays https for a loopback host too, unlike the endpoint's: a namespace is an
// identifier that is compared, not an address that is opened.
CWString ECommVantrel::GetNamespace()
{
    return u"https://" + AccountServiceHost() + u"/TovashSOAP";
}

// Callers pass the bare method name, so "Login" becomes "tns:Login". The names of the fields they
// add afterwards must carry the prefix themselves.
CMNRequest ECommVantrel::Request(const CWString& strMethod) const
{
    return CMNRequest(u"tns:" + strMethod, GetNamespace());
}

// Compares the answer's local name without regard to case, so the prefix the service gives its
// fault element does not matter. An empty result can mean success, no answer at all or a fault
// without text, so it must not be used as a test for success.
CWString ECommVantrel::GetFaultString(const CSoapMessage& response)
{
    SSoapAnswer answer(response);
    if (!answer.answer || SoapAnswerLocalName(answer.answer).CompareNoCase(u"Fault") != 0)
        return CWString();
    return SoapAnswerText(answer.answer, u"faultstring");
}

// A null pszScope keeps the failure out of the log here, for callers that report it themselves or
// expect it.
bool ECommVantrel::Post(const CMNRequest& request, CSoapMessage& response, const char16_t* pszScope)
{
    const CSoapCall call(request.Message(), GetEndpoint(), ESoapCredentials::Carried);
    const bool bPosted = CSoapMessage::Post(call, response, nullptr, -1, nullptr) == 1;
    // Each post replaces the last fault, and a success clears it. Whoever wants the text, as Login
    // and ShowPasswordReminder do, must read it before the next request goes out.
    m_strLastFault = bPosted ? CWString() : GetFaultString(response);
    if (!bPosted && pszScope)
        LogLine(eLogStore, pszScope, u"failed: %s", m_strLastFault);
    return bPosted;
}

// The mutex is not recursive: code that already holds m_lock must not call this method or
// GetProperty.
void ECommVantrel::SetProperty(const CWString& strName, const CWString& strValue)
{
    const std::lock_guard lock(m_lock);
    m_bag.SetString(strName, strValue);
}

CWString ECommVantrel::GetProperty(const CWString& strName) const
{
    const std::lock_guard lock(m_lock);
    return m_bag.GetString(strName);
}

// ---- Sign-in

bool ECommVantrel::VantrelLogin(const CWString& strEmail, const CWString& strPassword, CWString& strMessage)
{
    CLogScope scope(eLogStore, u"ECommVantrel::VantrelLogin");
    const VXMNStoreConfiguration& config = m_soap.GetConfiguration();
    CMNRequest request = Request(u"Login");
    request.Add(u"tns:EMail", strEmail)
        .Add(u"tns:Password", strPassword)
        .Add(u"tns:RetailerId", config.m_strRetailerId)
        .Add(u"tns:SubRetailerId", config.m_strSubRetailerId);
    CSoapMessage response;
    // The inner block ends the timer right after the post, so reading the answer is not counted in
    // the logged time.
    bool bPosted = false;
    {
        CElapsedLog elapsed(scope, u"Login Elapsed ms: %.3f");
        bPosted = Post(request, response, nullptr);
    }
    if (!bPosted) {
        // With no fault text, for instance when no answer came, the user still gets a general
        // message.
        strMessage = GetFaultString(response);
        if (strMessage.IsEmpty())
            strMessage = Translate(u"Vantrel login error.");
        return false;
    }
    SSoapAnswer answer(response);
    const CWString strToken = SoapAnswerText(answer.answer, u"TovashToken");
    const CWString strFulfillment = SoapAnswerText(answer.answer, u"ZezudIriFulfillmentToken");
    // Both tokens are checked before anything is stored, so an incomplete answer leaves the bag as
    // it was. Login sees an empty last fault in this case, because the post itself succeeded.
    if (strToken.IsEmpty() || strFulfillment.IsEmpty()) {
        strMessage = Translate(u"Vantrel login error.");
        return false;
    }
    SetProperty(kVantrelLoginToken, strToken);
    SetProperty(kVantrelFulfillmentToken, strFulfillment);
    // The ID and the status are optional: missing ones do not fail the login, but a status other
    // than "created" makes GetLoginMessage show its notice.
    SetProperty(kVantrelUniqueId, SoapAnswerText(answer.answer, u"ID"));
    SetProperty(kVantrelStatus, SoapAnswerText(answer.answer, u"Status"));
    return true;
}

// Ends the session at the service and leaves the bag alone; emptying it is the work of Logout.
bool ECommVantrel::VantrelLogout()
{
    CLogScope scope(eLogStore, u"ECommVantrel::VantrelLogout");
    CMNRequest request = Request(u"Logout");
    request.Add(u"tns:TovashToken", GetProperty(kVantrelLoginToken));
    CSoapMessage response;
    CElapsedLog elapsed(scope, u"Elapsed ms: %.3f");
    return Post(request, response, u"ECommVantrel::VantrelLogout");
}

// The service's verdict is the outcome of the post: a fault means the token is no longer accepted,
// and the content of a good answer is not read.
bool ECommVantrel::VantrelGetTovashTokenValid()
{
    CLogScope scope(eLogStore, u"ECommVantrel::VantrelGetTovashTokenValid");
    CMNRequest request = Request(u"LoginState");
    request.Add(u"tns:TovashToken", GetProperty(kVantrelLoginToken));
    CSoapMessage response;
    CElapsedLog elapsed(scope, u"Elapsed ms: %.3f");
    return Post(request, response, nullptr);
}

// Works in three stages: the account service gives the tokens, the music service takes the
// fulfilment token, and the base then records the sign-in. Each stage runs only if the one before
// it succeeded. A null pInfo fails without touching the message.
bool ECommVantrel::Login(VXStoreLoginInfo* pInfo, CWString& strMessage)
{
    if (!pInfo)
        return false;
    CWString strError;
    const CWString strToken = VantrelLogin(pInfo->userName, pInfo->password, strError)
                                  ? GetProperty(kVantrelFulfillmentToken)
                                  : CWString();
    if (strToken.IsEmpty()) {
        // Post left a fault text if the service refused the account, and an empty one if no answer
        // came or a token was missing. That difference alone separates Rejected from Other.
        SetLoginFailure(m_strLastFault.IsNotEmpty() ? ELoginFailure::Rejected : ELoginFailure::Other);
        strMessage = CWString::FormatNew(u"%s\n%s", Translate(u"Error authorizing account."), strError);
        return false;
    }
    // The music service's addresses are fetched when the fulfilment one is still unknown. The
    // result is dropped because the login that follows decides the outcome.
    if (m_soap.GetServiceUrl(MNServiceKind::Fulfillment).IsEmpty())
        (void)m_soap.GetWebServiceURLs();
    if (!m_soap.Login(strToken, pInfo->userName, pInfo->password, strMessage)) {
        SetLoginFailure(ELoginFailure::Other);
        return false;
    }
    SetLoginFailure(ELoginFailure::None);
    (void)RenewSubscriptionIfNeeded();
    // Goes to ECommBase and not to the direct base ECommZezudIri, since the music service has
    // already been logged in above.
    return ECommBase::Login(pInfo, strMessage);
}

int ECommVantrel::Logout()
{
    // The service must be told before the bag is emptied, because VantrelLogout takes the token
    // from there. Its result is ignored, so the local sign-out goes ahead even when the service
    // cannot be reached.
    if (GetProperty(kVantrelLoginToken).IsNotEmpty())
        (void)VantrelLogout();
    {
        // The block releases the lock before the base's Logout runs, so nothing called from there
        // can wait on a mutex this thread already holds.
        const std::lock_guard lock(m_lock);
        m_bag = CPropertyObject();
    }
    return ECommZezudIri::Logout();
}

// Without a token it fails at once and asks nobody. Otherwise the token is checked with the
// service and, if not accepted, replaced by a full logout and login. Callers must read the login
// token from the bag after this call, as a copy taken earlier may be out of date.
bool ECommVantrel::EnsureToken()
{
    if (GetProperty(kVantrelLoginToken).IsEmpty())
        return false;
    if (VantrelGetTovashTokenValid())
        return true;
    // The credentials are collected before Logout, so the relogin does not depend on what the
    // sign-out leaves of them.
    VXStoreLoginInfo info(false, GetSignedInUser(), GetSignedInPassword());
    (void)Logout();
    CWString strMessage;
    const bool bSignedIn = Login(&info, strMessage);
    // The host hears of the state the relogin left.
    if (VXStore* pStore = GetStore())
        (void)pStore->Login(0, 0, 0, 0);
    return bSignedIn;
}

bool ECommVantrel::PurchaseItem(CMediaFile* pFile, const VXStoreAsset& asset, CWString& strError)
{
    return VantrelPurchaseAssets(asset, pFile, strError);
}

// The notice is left out only when both conditions hold: the status is "created" in any letter
// case and the music session reports a subscription. A status of "created" with noSubscription set
// still gives the notice, as does an empty status.
CWString ECommVantrel::GetLoginMessage()
{
    if (!IsSignedIn())
        return CWString();
    const bool bCreated = GetProperty(kVantrelStatus).CompareNoCase(u"created") == 0;
    if (bCreated && !m_soap.GetSessionInfo().noSubscription)
        return CWString();
    return Translate(u"There appears to be a problem with your account.  It does not have an active subscription "
                     u"associated with it.\r\n\r\n") +
           Translate(u"You may not be able to play full-length tracks or download music.\r\n\r\n") +
           Translate(u"Please use the account tools to correct this problem, or else contact customer support.");
}

// ---- Account data

bool ECommVantrel::UserData(MNSiteUser& user)
{
    // The password comes from the current sign-in, not from the answer. ChangeFields needs it
    // later to prove who is asking.
    user.password = GetSignedInPassword();
    CMNRequest request = Request(u"UserData");
    request.Add(u"tns:TovashToken", GetProperty(kVantrelLoginToken));
    CSoapMessage response;
    if (!Post(request, response, u"ECommVantrel::UserData"))
        return false;
    SSoapAnswer answer(response);
    // Pairs each answer element with the record member it fills, so a further plain text field
    // needs just one more row here.
    const struct {
        const char16_t* pszName;
        CWString MNSiteUser::*pMember;
    } aFields[] = {
        {u"FirstName", &MNSiteUser::firstName},
        {u"LastName", &MNSiteUser::lastName},
        {u"Address", &MNSiteUser::address1},
        {u"Address2", &MNSiteUser::address2},
        {u"City", &MNSiteUser::city},
        {u"State", &MNSiteUser::region},
        {u"PostalCode", &MNSiteUser::postalCode},
        {u"Country", &MNSiteUser::country},
        {u"Phone", &MNSiteUser::telephoneNumber},
        {u"EMail", &MNSiteUser::emailAddress},
        {u"CardType", &MNSiteUser::cardType},
        {u"CardNumber", &MNSiteUser::cardNumber},
        {u"CVV2", &MNSiteUser::cardSecurityCode},
        {u"SubscriptionSku", &MNSiteUser::subscriptionSku},
        {u"NextSubscriptionSku", &MNSiteUser::nextSubscriptionSku},
        {u"OriginalSubscriptionDate", &MNSiteUser::originalSubscriptionDate},
        {u"BillingCycleDate", &MNSiteUser::billingCycleDate},
        {u"SubscriptionExpiryDate", &MNSiteUser::subscriptionExpiryDate},
    };
    // Whole names are compared, so "Address2" cannot land in address1. An element missing from the
    // answer leaves its member as the caller passed it, and of a repeated one the last wins.
    for (CXmlElementView child = answer.answer ? answer.answer.FirstChild() : CXmlElementView(); child;
         child = child.NextSibling()) {
        const CWString strName = SoapAnswerLocalName(child);
        for (const auto& field : aFields)
            if (strName.CompareNoCase(field.pszName) == 0)
                user.*field.pMember = child.GetData();
        if (strName.CompareNoCase(u"CardExpiration") == 0) {
            const CWString strText = child.GetData();
            // For "03/2027" the first two characters give 3, and index 2 picks the third month. An
            // unreadable month gives 0, and the clamp turns index -1 into 0 so that the list is
            // not read out of range.
            const int nMonth = std::atoi(strText.Left(2).ToUtf8().c_str());
            user.cardExpiryMonth = GetCardExpiryMonths()[static_cast<size_t>(std::clamp(nMonth - 1, 0, 11))];
            const int nSeparator = strText.Find(u'/');
            // Takes the year after the slash, or from the third character when there is none:
            // "03/27" and "0327" both give "27", which becomes "2027" below.
            CWString strYear = nSeparator >= 0 ? strText.MidFrom(nSeparator + 1) : strText.MidFrom(2);
            if (strYear.GetLength() == 2)
                strYear = u"20" + strYear;
            user.cardExpiryYear = strYear;
        }
    }
    return true;
}

// Sends all the contact fields, not just the changed ones, so the record should first have been
// filled by UserData.
bool ECommVantrel::ChangeFields(const MNSiteUser& user, bool bWithCard)
{
    if (!EnsureToken())
        return false;
    CMNRequest request = Request(u"ChangeFields");
    // VerifyPassword proves the user's identity and Password is the one the account shall have.
    // When nothing was typed, both carry the record's password.
    request.Add(u"tns:TovashToken", GetProperty(kVantrelLoginToken))
        .Add(u"tns:VerifyPassword", user.typedPassword.IsNotEmpty() ? user.typedPassword : user.password)
        .Add(u"tns:EMail", user.emailAddress)
        .Add(u"tns:Password", user.password)
        .Add(u"tns:FirstName", user.firstName)
        .Add(u"tns:LastName", user.lastName)
        .Add(u"tns:Address", user.address1)
        .Add(u"tns:Address2", user.address2)
        .Add(u"tns:City", user.city)
        .Add(u"tns:State", user.region)
        .Add(u"tns:PostalCode", user.postalCode)
        .Add(u"tns:Country", user.country)
        .Add(u"tns:Phone", user.telephoneNumber);
    // Card data goes out as a set of four or not at all: the password and e-mail change passes
    // false, and an empty card number also leaves the stored card out of the request.
    if (bWithCard && user.cardNumber.IsNotEmpty())
        request.Add(u"tns:CardType", user.cardType)
            .Add(u"tns:CardNumber", user.cardNumber)
            .Add(u"tns:CardExpiration", CardExpirationText(user))
            .Add(u"tns:CVV2", user.cardSecurityCode);
    CSoapMessage response;
    return Post(request, response, u"ECommVantrel::ChangeFields");
}

// A failed request shows a box, so this belongs on the UI thread, and leaves the retailer record
// unchanged. The timer runs until the method returns and so includes the reading of the answer.
bool ECommVantrel::VantrelGetRetailer(MNRetailerInfo& retailer, const CWString& strRetailerId)
{
    CLogScope scope(eLogStore, u"ECommVantrel::VantrelGetRetailer");
    CMNRequest request = Request(u"GetRetailer");
    request.Add(u"tns:RetailerId", strRetailerId);
    CSoapMessage response;
    CElapsedLog elapsed(scope, u"Elapsed ms: %.3f");
    if (!Post(request, response, u"ECommVantrel::VantrelGetRetailer")) {
        ShowMessageBox(Translate(u"Failed"), Translate(u"Information"));
        return false;
    }
    // Saved before Clear wipes the record: an id that was already known is kept, and the answer's
    // id is used only the first time.
    const CWString strOldId = retailer.retailerId;
    retailer.Clear();
    SSoapAnswer answer(response);
    retailer.retailerId = strOldId.IsNotEmpty() ? strOldId : SoapAnswerText(answer.answer, u"RetailerId");
    retailer.name = SoapAnswerText(answer.answer, u"Name");
    retailer.billingCurrency = SoapAnswerText(answer.answer, u"BillingCurrency");
    retailer.billingCountry = SoapAnswerText(answer.answer, u"BillingCountry");
    if (const CXmlElementView cards = SoapAnswerFind(answer.answer, u"SupportedCreditCards"))
        for (CXmlElementView card = cards.FirstChild(); card; card = card.NextSibling()) {
            MNCreditCardType type;
            type.id = SoapAnswerText(card, u"Id");
            type.name = SoapAnswerText(card, u"Name");
            if (const CXmlElementView lengths = SoapAnswerFind(card, u"CardNumberLengths"))
                lengths.ForEachChild([&](const CXmlElementView& entry) {
                    // Lengths are kept as numbers but prefixes as text, so a prefix's leading
                    // zeros are not lost.
                    type.anNumberLengths.push_back(std::atoi(entry.GetData().ToUtf8().c_str()));
                });
            if (const CXmlElementView prefixes = SoapAnswerFind(card, u"CardNumberPrefixes"))
                prefixes.ForEachChild(
                    [&](const CXmlElementView& entry) { type.astrNumberPrefixes.push_back(entry.GetData()); });
            retailer.cardTypes.push_back(type);
        }
    if (const CXmlElementView offers = SoapAnswerFind(answer.answer, u"Subscriptions"))
        for (CXmlElementView entry = offers.FirstChild(); entry; entry = entry.NextSibling()) {
            MNSubscriptionOffer offer;
            offer.sku = SoapAnswerText(entry, u"Sku");
            offer.relatedSku = SoapAnswerText(entry, u"RelatedSku");
            offer.name = SoapAnswerText(entry, u"Name");
            offer.description = SoapAnswerText(entry, u"Description");
            offer.price = SoapAnswerText(entry, u"Price");
            // Any text containing "true" in any letter case counts as a trial; "1" or a missing
            // element does not.
            offer.bTrial = SoapAnswerText(entry, u"IsTrial").FindNoCase(u"true") >= 0;
            retailer.offers.push_back(offer);
        }
    return true;
}

bool ECommVantrel::VantrelChangeSubscription(const CWString& strNewSku)
{
    CLogScope scope(eLogStore, u"EcommVantrel::VantrelChangeSubscription");
    if (!EnsureToken() || strNewSku.IsEmpty())
        return false;
    CMNRequest request = Request(u"ChangeSubscription");
    request.Add(u"tns:TovashToken", GetProperty(kVantrelLoginToken)).Add(u"tns:NewSku", strNewSku);
    CSoapMessage response;
    if (!Post(request, response, u"EcommVantrel::VantrelChangeSubscription"))
        return false;
    SSoapAnswer answer(response);
    // An answer without a fault is not enough: the service must name the requested SKU as the new
    // one, letter case aside.
    return SoapAnswerText(answer.answer, u"NewSku").CompareNoCase(strNewSku) == 0;
}

// Needs no token, because the user who asks for it usually cannot sign in. The address and the two
// retailer ids tell the service which account is meant.
bool ECommVantrel::EmailPassword(const CWString& strEmail)
{
    const VXMNStoreConfiguration& config = m_soap.GetConfiguration();
    CMNRequest request = Request(u"EmailPassword");
    request.Add(u"tns:EMail", strEmail)
        .Add(u"tns:RetailerId", config.m_strRetailerId)
        .Add(u"tns:SubRetailerId", config.m_strSubRetailerId);
    CSoapMessage response;
    return Post(request, response, u"ECommVantrel::EmailPassword");
}

// The message should come in empty, since the general error text is filled in only when nothing is
// there yet. The card type is put in capitals in the caller's own record.
bool ECommVantrel::CreateVantrelUser(MNSiteUser& user, CWString& strMessage)
{
    CLogScope scope(eLogStore, u"ECommVantrel::CreateVantrelUser");
    const VXMNStoreConfiguration& config = m_soap.GetConfiguration();
    user.cardType.MakeUpper();
    CMNRequest request = Request(u"CreateAccount");
    request.Add(u"tns:FirstName", user.firstName)
        .Add(u"tns:LastName", user.lastName)
        .Add(u"tns:Address", user.address1)
        .Add(u"tns:Address2", user.address2)
        .Add(u"tns:City", user.city)
        .Add(u"tns:State", user.region)
        .Add(u"tns:PostalCode", user.postalCode)
        .Add(u"tns:Country", user.country)
        .Add(u"tns:Phone", user.telephoneNumber)
        .Add(u"tns:EMail", user.emailAddress)
        .Add(u"tns:CardType", user.cardType)
        .Add(u"tns:CardNumber", user.cardNumber)
        .Add(u"tns:CardExpiration", CardExpirationText(user))
        .Add(u"tns:Password", user.password)
        .Add(u"tns:Sku", user.subscriptionSku)
        .Add(u"tns:RetailerId", config.m_strRetailerId)
        .Add(u"tns:SubRetailerId", config.m_strSubRetailerId);
    CSoapMessage response;
    CElapsedLog elapsed(scope, u"Elapsed ms: %.3f");
    bool bCreated = false;
    if (Post(request, response, u"ECommVantrel::CreateVantrelUser")) {
        SSoapAnswer answer(response);
        const CXmlElementView first = answer.answer ? answer.answer.FirstChild() : CXmlElementView();
        // The account counts as made when the first element of the answer holds the number 1. An
        // answer with another number or no element is a refusal without a fault, and the general
        // message below covers it.
        bCreated = first && std::atoi(first.GetData().ToUtf8().c_str()) == 1;
    } else {
        strMessage = GetFaultString(response);
    }
    if (!bCreated && strMessage.IsEmpty())
        strMessage = Translate(u"Error creating Vantrel user account.");
    return bCreated;
}

int ECommVantrel::CreateAccount(MNSiteUser& user, CWString& strMessage)
{
    CLogScope scope(eLogStore, u"ECommVantrel::CreateAccount");
    // The login check runs only after the account was created, with the same address and password.
    // A result of 0 can therefore come from either step, and the message tells which.
    if (!CreateVantrelUser(user, strMessage) || !VantrelLogin(user.emailAddress, user.password, strMessage))
        return 0;
    (void)VantrelLogout();
    return 1;
}

bool ECommVantrel::VantrelPurchaseAssets(const VXStoreAsset& asset, CMediaFile* pRecord, CWString& strError)
{
    CLogScope scope(eLogStore, u"ECommVantrel::VantrelPurchaseAssets");
    if (!pRecord || !EnsureToken()) {
        scope.Log(u"Purchase failed: Not logged into Vantrel.\r\n%s", CWString());
        strError = Translate(u"Not logged in.");
        return false;
    }
    const bool bAlbum = (asset.kind & 0x40) != 0;
    const bool bVideo = asset.mediaType == u"Video";
    // Bit 0x40 of the kind and the media type choose one of four wordings. With the bit set and
    // "Video" it reads "Video Series '...' by ...", with neither it reads "Track '...' by ...".
    const CWString strDescription =
        bAlbum ? CWString::FormatNew(bVideo ? u"Video Series '%s' by %s" : u"Album '%s' by %s",
                                     pRecord->GetString(u"Album"), pRecord->GetString(u"Artist"))
               : CWString::FormatNew(bVideo ? u"Video '%s' by %s" : u"Track '%s' by %s", pRecord->GetString(u"Name"),
                                     pRecord->GetString(u"Artist"));
    const CWString strItemId = GetStoreItemId(pRecord, asset.kind);
    CMNRequest request = Request(u"PurchaseAssets");
    // The token is read here, after EnsureToken, which may have replaced it. Each Enter opens a
    // nested element and needs its Leave: the asset fields belong inside Item, and Item inside
    // Items.
    request.Add(u"tns:TovashToken", GetProperty(kVantrelLoginToken))
        .Add(u"tns:IsoCountryCode", u"US")
        .Add(u"tns:Description", strDescription)
        .Enter(u"tns:Items")
        .Enter(u"tns:Item")
        .Add(u"tns:AssetCode", asset.code)
        .Add(u"tns:MnetId", strItemId)
        .Add(u"tns:PurchaseType", u"Standard")
        .Add(u"tns:SoldForAmount", asset.price)
        .Add(u"tns:SuggestedAmount", asset.price)
        .Add(u"tns:SoldForCurrency", asset.currency)
        .Add(u"tns:SuggestedCurrency", asset.currency)
        .Add(u"tns:AssetType", GetStoreItemKind(asset.kind, asset.mediaType))
        .Leave()
        .Leave();
    CSoapMessage response;
    // Passes no scope name because both outcomes are logged here. The absence of a fault is the
    // whole proof of purchase; the answer's content is not read.
    if (Post(request, response, nullptr)) {
        scope.Log(u"Success");
        return true;
    }
    strError = Translate(u"Vantrel purchase error.\r\n") + GetFaultString(response);
    scope.Log(u"Purchase failed: %s", GetFaultString(response));
    return false;
}

// ---- The account menu's flows

int ECommVantrel::ShowPasswordReminder(const CWString& strEmail)
{
    // A rough check that needs at least three characters and something before the "@": "a@b"
    // passes, while "@ab" (position 0) and "abc" (not found) do not.
    if (strEmail.GetLength() < 3 || strEmail.Find(u'@') < 1) {
        ShowMessageBox(Translate(u"Please enter your email address in the user name box."), Translate(u"Information"));
        return 1;
    }
    const CWString strQuestion = Translate(u"Click 'Yes' to have a new password created and emailed to you at '") +
                                 strEmail + u"'.";
    if (AskMessageBox(strQuestion, Translate(u"Confirm Action"), MB_YESNO, IDNO) != IDYES)
        return 1;
    std::unique_ptr<CBusyDisplay> spBusy = ShowBusy(u"Please wait...");
    const bool bSent = EmailPassword(strEmail);
    // The busy notice is taken down before a result box opens, so the two are not on screen
    // together.
    spBusy.reset();
    if (bSent) {
        ShowMessageBox(
            CWString::FormatNew(
                Translate(u"A new password has been sent to you at email address '%s'.\r\n\r\n").GetString(),
                strEmail) +
                Translate(u"Please check your email and then login with your new password. ") +
                Translate(u"After logging in, you can use the 'Change Password...' menu choice to change this ") +
                Translate(u"random password to something easier to remember."),
            Translate(u"Information"));
    } else {
        // The details are the fault text that EmailPassword's post left behind. They stay empty
        // when the service gave no answer.
        ShowMessageBox(
            CWString::FormatNew(Translate(u"We had a problem trying to send a new password to you at "
                                          u"'%s'.\r\nYour password has not been changed.\r\n\r\nDetails:\r\n%s")
                                    .GetString(),
                                strEmail, m_strLastFault),
            Translate(u"Information"));
    }
    return 1;
}

// Fills m_retailer first and then the user, and stops at the first failure. UserData does not
// renew the token itself, so callers run EnsureToken beforehand. bReport governs only the boxes
// shown here, not the one VantrelGetRetailer shows on its own.
bool ECommVantrel::ReadUserAndRetailer(MNSiteUser& user, bool bReport)
{
    // Closed before a wizard shows, which then has the screen to itself.
    const std::unique_ptr<CBusyDisplay> spBusy = ShowBusy(u"Fetching user information...");
    if (!VantrelGetRetailer(m_retailer, m_soap.GetConfiguration().m_strRetailerId)) {
        if (bReport)
            ShowMessageBox(Translate(u"Unable to retrieve store information."), Translate(u"Information"));
        return false;
    }
    if (!UserData(user)) {
        if (bReport)
            ShowMessageBox(Translate(u"Unable to retrieve user information."), Translate(u"Information"));
        return false;
    }
    return true;
}

// The notice lives as long as the returned object, so the caller must keep the pointer in a
// variable while it works. Without a store or host there is no owner window, and null is passed
// on.
std::unique_ptr<CBusyDisplay> ECommVantrel::ShowBusy(const char16_t* pszText) const
{
    IStoreHost* pHost = GetStore() ? GetStore()->GetHost() : nullptr;
    return CreateBusyDisplay(pHost ? pHost->GetMainWindow() : nullptr, Translate(pszText));
}

bool ECommVantrel::GetRetailer()
{
    return VantrelGetRetailer(m_retailer, m_soap.GetConfiguration().m_strRetailerId);
}

bool ECommVantrel::CreateAccountAndSubscribe(const MNSiteUser& user, CWString& strError, bool* pbAccountMade)
{
    // A copy, because creating the account changes the card type in the record it is given, and
    // the caller's record is const.
    MNSiteUser account = user;
    // The account service makes the account and its subscription in one call.
    const bool bMade = CreateAccount(account, strError) == 1;
    if (pbAccountMade)
        *pbAccountMade = bMade;
    return bMade;
}

int ECommVantrel::UpdateBilling()
{
    MNSiteUser user = MakeNewSiteUser();
    if (!EnsureToken() || !ReadUserAndRetailer(user, true))
        return 1;
    // The wizard edits the local record through the pointer, so after IDOK the user's entries are
    // already in it. A cancelled wizard sends nothing.
    CUpdateBillingWizard wizard(&user, &m_retailer);
    if (wizard.DoModal(VXWndRef()) != IDOK)
        return 1;
    return FinishBillingUpdate(user);
}

// Returns 0 when the service took the change and 1 otherwise. A session that could not be renewed
// ends in the same failure box, since ChangeFields checks the token first.
int ECommVantrel::FinishBillingUpdate(const MNSiteUser& user)
{
    std::unique_ptr<CBusyDisplay> spBusy = ShowBusy(u"Updating User Information...");
    // The service's answer is told: a refused card must not look like an updated one.
    const bool bChanged = ChangeFields(user, true);
    spBusy.reset();
    if (!bChanged) {
        ShowMessageBox(Translate(u"The store was unable to update your billing information."),
                       Translate(u"Information"));
        return 1;
    }
    ShowMessageBox(Translate(u"Your billing information has been updated."), Translate(u"Information"));
    return 0;
}

int ECommVantrel::ChangePasswordOrEmail()
{
    MNSiteUser user = MakeNewSiteUser();
    if (!EnsureToken() || !ReadUserAndRetailer(user, true))
        return 1;
    user.currentPassword = user.password;
    // The old values are saved before the wizard overwrites them in place; the comparison below
    // then skips the request when neither was changed.
    const CWString strOldEmail = user.emailAddress;
    const CWString strOldPassword = user.password;
    CUpdateLogonWizard wizard(&user, &m_retailer);
    if (wizard.DoModal(VXWndRef()) != IDOK)
        return 1;
    if (user.emailAddress == strOldEmail && user.password == strOldPassword)
        return 1;
    // Passes false so that the card data read with the user record is not sent back.
    if (!ChangeFields(user, false)) {
        ShowMessageBox(Translate(u"The store was unable to update your account."), Translate(u"Information"));
        return 1;
    }
    // The store logs out, so its host hears of it, and asks for the new login.
    if (VXStore* pStore = GetStore()) {
        (void)pStore->Logout();
        // The notice travels as a plain integer holding the address of this local string, which is
        // valid until the block ends, so the receiver must not keep it.
        CWString strNotice = Translate(u"Please login with your new information.");
        (void)pStore->Login(1, 0, reinterpret_cast<intptr_t>(&strNotice), 0);
    }
    return 0;
}

int ECommVantrel::ChangeSubscription()
{
    MNSiteUser user = MakeNewSiteUser();
    // Both records are needed before the wizard opens: the retailer brings the offers, and the
    // user brings the present and next SKU.
    if (!EnsureToken() || !ReadUserAndRetailer(user, false))
        return 1;
    CChangeSubscriptionWizard wizard(&user, &m_retailer, false);
    if (wizard.DoModal(VXWndRef()) != IDOK)
        return 1;
    if (!VantrelChangeSubscription(wizard.chosenSku)) {
        ShowMessageBox(Translate(u"Unable to change subscription type."), Translate(u"Information"));
        return 1;
    }
    ShowMessageBox(Translate(u"Subscription Changed"), Translate(u"Information"));
    return 0;
}
