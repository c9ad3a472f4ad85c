/*
 * Talks to the music service over SOAP: it finds the addresses of its services, logs in and out,
 * reads the account's state and keeps the session. StartWebServiceLookup fetches the addresses on
 * a thread of its own, and GetServiceUrl waits for that thread for every kind but commerce.
 * GetAuthToken gets tickets through GetAuthKey and trades them for a token; Login opens a session
 * with a token it is given, and PartnerLogin does so with a partner's. m_lock guards the addresses
 * and the session, m_lookupLock the state of the lookup. Requests are built from a copy of the
 * session and sent with neither lock held.
 */
#include "store/music/ZezudIriSoap.h"

#include <array>

#include "core/TextCleanup.h"
#include "store/music/MNDrmHelper.h"
#include "store/music/MNRequest.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/SimpleWorker.h"
#include "system/threads/Thread.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kUnknownError[] = u"Unknown error.\nPlease try later.";
constexpr char16_t kLoginError[] = u"Error logging into music service.\nPlease try later.";
// Sent as the timeout with GetAuthKey and LoginByPartnerToken: 3600 seconds, one hour.
constexpr int kTicketTimeoutSeconds = 3600;
// A failed answer is logged only this far.
constexpr int kLoggedAnswerLength = 2000;

// The position is the MNServiceKind value: GetWebServiceURLs asks by position and reads the
// answers by kind, so a changed order would swap the addresses.
constexpr std::array<const char16_t*, 4> kServiceNames = {u"Commerce", u"Discovery", u"Fulfillment", u"EcommerceB2B"};

// An address in the settings wins. A key that can't be opened and an empty value both lead to the
// default, so the result does not depend on the setting being there.
CWString CommerceRelayUrl()
{
    CSettingsKey key;
    const CWString strDeployed = key.Open(VXMNStoreConfiguration::c_pszSettingsKey)
                                     ? key.ReadString(VXZezudIriSoap::c_pszRelaySetting)
                                     : CWString();
    return strDeployed.IsNotEmpty() ? strDeployed : CWString(VXZezudIriSoap::c_pszDefaultRelay);
}

// An answer to a request with credentials may echo them: its size alone goes to the log.
CWString LoggableAnswer(const CSoapMessage& response, ESoapCredentials eCredentials)
{
    const CWString strRaw = response.GetRawText();
    if (eCredentials == ESoapCredentials::Carried)
        return CWString::FormatNew(u"(%d characters withheld)", strRaw.GetLength());
    return strRaw.Left(kLoggedAnswerLength);
}

// Runs one body, the address lookups, off the thread that starts it.
class CServiceLookupThread final : public CThread {
public:
    explicit CServiceLookupThread(std::function<void()> fnBody) : m_fnBody(std::move(fnBody)) { m_bNotify = false; }
    // Stopped here because m_fnBody is destroyed before the base class's destructor runs, and
    // Thread() may still be inside it.
    ~CServiceLookupThread() override { (void)Stop(0x7FFFFFFF); }

protected:
    int Thread() override
    {
        m_fnBody();
        return 0;
    }

private:
    std::function<void()> m_fnBody;
};

} // namespace

// Clears what belongs to a login. machineId, osName, osVersion and osServicePack, which the login
// requests send, are not touched.
void MNSessionInfo::Reset()
{
    userName = CWString();
    password = CWString();
    usageMeteringCertificate = CWString();
    sessionId = CWString();
    sessionKey = CWString();
    subscriptionId = CWString();
    machineActivationState = CWString();
    sessionText = CWString();
    registeredTicket = CWString();
    anonymousTicket = CWString();
    noSubscription = 0;
    portableSubscription = 0;
    usageReportingRequired = 0;
}

// Sends nothing: the addresses are fetched only once StartWebServiceLookup is called, and the
// cache has no folder until SetCache gives one.
VXZezudIriSoap::VXZezudIriSoap(const CWString& strStoreName, void* hParentWindow)
    : m_strStoreName(strStoreName),
      m_hParentWindow(hParentWindow),
      m_cache(CWString(), -1),
      // The random windows differ from one start to the next.
      m_random(std::random_device{}())
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::VXZezudIriSoap");
}

VXZezudIriSoap::~VXZezudIriSoap()
{
    // Raised first, so that lookups under way can give up and the thread's end is not held up by
    // their time limits.
    m_nLookupCancel.store(1);
    // The thread's body uses this object's locks, cache and addresses, so it is ended here while
    // all of them still exist.
    m_spLookup.reset();
}

CWString VXZezudIriSoap::GetTrackIdFieldName() const
{
    return u"Store Field: Track ID";
}

// The lookups use m_cache without taking m_lock, so call this before StartWebServiceLookup.
void VXZezudIriSoap::SetCache(const CWString& strFolder, int nMaxAgeSeconds)
{
    m_cache = CSoapCache(strFolder, nMaxAgeSeconds);
    // Set again on each call, because the line above replaced the whole cache object.
    m_cache.SetStoreResponses(true);
}

// May block until the lookup is done, except for commerce. The address can be empty if the lookup
// failed.
CWString VXZezudIriSoap::GetServiceUrl(MNServiceKind eKind) const
{
    // The wait comes before m_lock is taken: the lookup needs that lock to store its addresses, so
    // waiting with it held would never end. Commerce needs no wait, as StartWebServiceLookup sets
    // its address before the thread starts.
    if (eKind != MNServiceKind::Commerce)
        (void)WaitForWebServiceURLs();
    const std::lock_guard lock(m_lock);
    switch (eKind) {
    case MNServiceKind::Commerce:
        return m_strCommerceURL;
    case MNServiceKind::Discovery:
        return m_strDiscoveryURL;
    case MNServiceKind::Fulfillment:
        return m_strFulfillmentURL;
    case MNServiceKind::EcommerceB2B:
        return m_strEcommerceB2BURL;
    }
    return CWString();
}

CMNRequest VXZezudIriSoap::CommerceRequest(const CWString& strMethod) const
{
    return CMNRequest(strMethod, m_config.m_strCommerceNamespace);
}

CMNRequest VXZezudIriSoap::DiscoveryRequest(const CWString& strMethod) const
{
    return CMNRequest(strMethod, m_config.m_strDiscoveryNamespace);
}

// Callers treat 1 as success and anything else as failure. Of the calls here, only
// GetWebServiceURL names a cache and a cancel flag; those that carry credentials name neither.
int VXZezudIriSoap::PostRequest(const CMNRequest& request, const CWString& strUrl, CSoapMessage& response,
                                ESoapCredentials eCredentials, CSoapCache* pCache, const std::atomic<int>* pCancel,
                                int nTimeoutMs)
{
    const CSoapCall call(request.Message(), strUrl, eCredentials);
    return CSoapMessage::Post(call, response, pCancel, nTimeoutMs, pCache);
}

// fnChange runs with m_lock held, so keep it to plain assignments as the callers here do. A
// request sent from inside it would hold up everyone who reads the session.
void VXZezudIriSoap::UpdateSession(const std::function<void(MNSessionInfo&)>& fnChange)
{
    const std::lock_guard lock(m_lock);
    fnChange(m_session);
}

// Gives a copy, so a request can be built and sent without the lock. A login or logout on another
// thread doesn't change a copy already taken.
MNSessionInfo VXZezudIriSoap::GetSessionInfo() const
{
    const std::lock_guard lock(m_lock);
    return m_session;
}

int VXZezudIriSoap::IsLoggedIn() const
{
    const std::lock_guard lock(m_lock);
    return m_nLoggedIn;
}

CWString VXZezudIriSoap::GetUserName() const
{
    const std::lock_guard lock(m_lock);
    // The flag and the name are read under one lock, so a logout in between can't pair an old flag
    // with a cleared session. GetPassword and GetSessionText do the same.
    return m_nLoggedIn ? m_session.userName : CWString();
}

CWString VXZezudIriSoap::GetPassword() const
{
    const std::lock_guard lock(m_lock);
    return m_nLoggedIn ? m_session.password : CWString();
}

CWString VXZezudIriSoap::GetSessionText() const
{
    const std::lock_guard lock(m_lock);
    return m_nLoggedIn ? m_session.sessionText : CWString();
}

CWString VXZezudIriSoap::NextMessageId()
{
    // fetch_add gives the value before the addition, hence the + 1: with the counter at 4 the id
    // is "5". The addition is atomic, so two threads don't get the same number.
    return CWString::FormatNew(u"%d", m_nMessageCounter.fetch_add(1) + 1);
}

void VXZezudIriSoap::StartWebServiceLookup()
{
    {
        const std::lock_guard lock(m_lock);
        // Set before anything is started, so commerce requests can go out while the other
        // addresses are still being looked up.
        m_strCommerceURL = CommerceRelayUrl();
    }
    // m_spLookup stays set after the thread has ended, so a later call renews the commerce address
    // but starts no second lookup.
    if (m_spLookup)
        return;
    {
        const std::lock_guard lock(m_lookupLock);
        // Must be set before the thread starts. Otherwise a caller could find nothing pending and
        // go on with empty addresses.
        m_bLookupPending = true;
    }
    m_spLookup = std::make_unique<CServiceLookupThread>([this] {
        CLogScope scope(eLogStore, u"VXZezudIriSoap::ServiceLookupThread");
        // Stores the addresses itself before it returns, so they are in place by the time the
        // pending flag is cleared below.
        const int nFound = GetWebServiceURLs(&m_nLookupCancel);
        if (!nFound) {
            // m_lock is held for the log line only and released before m_lookupLock is taken, so
            // this thread doesn't hold both at once.
            const std::lock_guard lock(m_lock);
            scope.Log(u"GetWebServiceURLs returned FALSE, commerce=%s, discovery=%s, fulfillment=%s",
                      m_strCommerceURL.GetString(), m_strDiscoveryURL.GetString(), m_strFulfillmentURL.GetString());
        }
        const std::lock_guard lock(m_lookupLock);
        // Written together with the flag under one lock, so whoever sees the lookup as finished
        // also sees its result.
        m_nLookupResult = nFound;
        m_bLookupPending = false;
        m_lookupDone.notify_all();
    });
    // If the thread can't start, its body never clears the flag. Clearing it here lets later waits
    // return at once with 0, the result of a failed lookup.
    if (!m_spLookup->Start(THREAD_PRIORITY_BELOW_NORMAL)) {
        const std::lock_guard lock(m_lookupLock);
        m_nLookupResult = 0;
        m_bLookupPending = false;
    }
}

// Does not wait: while the lookup is running the answer is false, whatever the result will be.
bool VXZezudIriSoap::HasWebServiceLookupFailed() const
{
    const std::lock_guard lock(m_lookupLock);
    return !m_bLookupPending && m_nLookupResult == 0;
}

int VXZezudIriSoap::WaitForWebServiceURLs() const
{
    std::unique_lock lock(m_lookupLock);
    // The condition is tested before sleeping and after each wake-up, so a lookup that has already
    // finished, or a wake-up without cause, does no harm.
    m_lookupDone.wait(lock, [this] { return !m_bLookupPending; });
    // 1 only if the service gave all four addresses, otherwise 0.
    return m_nLookupResult;
}

// Asks for the four addresses side by side, then stores them in one go. Returns 1 only if none is
// missing.
int VXZezudIriSoap::GetWebServiceURLs(const std::atomic<int>* pCancel)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetWebServiceURLs");
    // Local, so that half-finished results are not seen by others. An entry stays empty if its
    // lookup fails.
    std::array<CWString, 4> astrUrls;
    // One worker per address. The entries are read right after Run, so it must not return before
    // every lookup has ended.
    CSimpleWorker worker(static_cast<int>(astrUrls.size()));
    // Each lookup writes only its own slot.
    worker.Run(
        [&](int nKind) {
            GetWebServiceURL(kServiceNames[static_cast<size_t>(nKind)], m_config.m_strDiscoveryNamespace,
                             astrUrls[static_cast<size_t>(nKind)], pCancel);
        },
        static_cast<int>(astrUrls.size()) - 1);
    // A single missing address makes the result 0: three found and one empty give 0, yet the three
    // are still stored below. The service's commerce address counts here too, although the relay's
    // is the one used.
    int nFound = 1;
    for (const CWString& strUrl : astrUrls)
        nFound = nFound && strUrl.IsNotEmpty();
    // Taken only now, after the network calls, so the session can be read while the lookups run.
    const std::lock_guard lock(m_lock);
    m_strDiscoveryURL = astrUrls[static_cast<size_t>(MNServiceKind::Discovery)];
    m_strFulfillmentURL = astrUrls[static_cast<size_t>(MNServiceKind::Fulfillment)];
    m_strEcommerceB2BURL = astrUrls[static_cast<size_t>(MNServiceKind::EcommerceB2B)];
    // Commerce and authentication always go through the maker's relay.
    m_strCommerceURL = CommerceRelayUrl();
    return nFound;
}

// strUrl is written only after a successful answer. On failure it keeps what the caller put in,
// which for GetWebServiceURLs is an empty text.
void VXZezudIriSoap::GetWebServiceURL(const CWString& strName, const CWString& strNamespace, CWString& strUrl,
                                      const std::atomic<int>* pCancel)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetWebServiceURL", true, false);
    CMNRequest request(u"tns:GetServiceConfiguration", strNamespace);
    request.Add(u"tns:retailerId", m_config.m_strRetailerId).Add(u"tns:service", strName);
    CSoapMessage response;
    // This request holds no credentials, so its answer can go through the cache and can be logged
    // as text.
    if (PostRequest(request, m_config.m_strConfigurationService, response, ESoapCredentials::None, &m_cache, pCancel) !=
        1) {
        scope.Log(u"failed for name=%s, with response = %s", strName, LoggableAnswer(response, ESoapCredentials::None));
        return;
    }
    CXmlDocument& document = response.Document();
    if (document.EnterElement() && MNEnterPath(document, {u"out"}))
        strUrl = MNChildText(document, u"location");
}

// Returns the anonymous or the registered ticket, depending on bAnonymous, and stores both in the
// session. An empty return means failure: no answer, a fault, or an answer without that ticket.
CWString VXZezudIriSoap::GetAuthKey(const CWString& strUserName, const CWString& strPassword, bool bAnonymous,
                                    ESoapOutcome* peOutcome)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetAuthKey");
    // A failed call must never leave the previous user's tickets to be sent for this one.
    UpdateSession([](MNSessionInfo& session) {
        session.registeredTicket = CWString();
        session.anonymousTicket = CWString();
    });
    CMNRequest request = CommerceRequest(bAnonymous ? u"tns:GetAnonymousAuthKey" : u"tns:GetAuthKey");
    request.Add(u"tns:retailerId", m_config.m_strRetailerId);
    // An anonymous request carries the retailer's id alone; the name and password passed in are
    // not used.
    if (!bAnonymous) {
        request.Add(u"tns:logonName", strUserName).Add(u"tns:password", strPassword);
        request.AddInt(u"tns:timeout", kTicketTimeoutSeconds);
    }
    CSoapMessage response;
    const int nPosted = PostRequest(request, GetServiceUrl(MNServiceKind::Commerce), response,
                                    ESoapCredentials::Carried);
    // Written before the failure path returns, because GetAuthToken needs it just then to tell a
    // refusal from a service that didn't answer.
    if (peOutcome)
        *peOutcome = response.GetOutcome();
    if (nPosted != 1) {
        scope.Log(u"failed, response=%s", LoggableAnswer(response, ESoapCredentials::Carried));
        return CWString();
    }
    scope.Log(u"success");
    CXmlDocument& document = response.Document();
    CWString strRegistered;
    CWString strAnonymous;
    // If the result element is missing, both texts stay empty and are stored that way.
    if (document.EnterElement() &&
        MNEnterPath(document, {bAnonymous ? u"GetAnonymousAuthKeyResult" : u"GetAuthKeyResult"})) {
        strRegistered = MNChildText(document, u"RegisteredTicket");
        strAnonymous = MNChildText(document, u"AnonymousTicket");
    }
    // Both are kept whichever was asked for, since GetAuthToken sends the pair.
    UpdateSession([&](MNSessionInfo& session) {
        session.registeredTicket = strRegistered;
        session.anonymousTicket = strAnonymous;
    });
    return bAnonymous ? strAnonymous : strRegistered;
}

// Goes through GetAuthKey and so replaces both stored tickets, the registered one included.
CWString VXZezudIriSoap::GetAnonymousAuthKey()
{
    return GetAuthKey(CWString(), CWString(), true);
}

// Takes two requests: the first turns name and password into tickets, the second turns the tickets
// into the token. Returns empty text if either fails.
CWString VXZezudIriSoap::GetAuthToken(const CWString& strUserName, const CWString& strPassword, CWString& strError,
                                      bool* pbRejected)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetAuthToken");
    // Starts as the mildest case, so that a refusal is reported only if GetAuthKey says the
    // service answered.
    ESoapOutcome eOutcome = ESoapOutcome::NoAnswer;
    // Cleared at the start, so a failure in the second request is not reported as a refused
    // account.
    if (pbRejected)
        *pbRejected = false;
    if (GetAuthKey(strUserName, strPassword, false, &eOutcome).IsEmpty()) {
        scope.Log(u"failed GetAuthKey, strUsername=%s", strUserName);
        // A fault, or an answer without a ticket: the service has seen the account and refused it.
        const bool bRejected = eOutcome != ESoapOutcome::NoAnswer;
        if (pbRejected)
            *pbRejected = bRejected;
        strError = Translate(bRejected ? u"Account not found for this username,password combination."
                                       : u"The music service could not be reached.");
        return CWString();
    }
    // Must be copied after GetAuthKey, which has just put the new tickets into the session.
    const MNSessionInfo session = GetSessionInfo();
    CMNRequest request = CommerceRequest(u"tns:GetFulfillmentAuthenticationTokenByAuthKey");
    request.Enter(u"tns:authKey")
        .Add(u"tns:RegisteredTicket", session.registeredTicket)
        .Add(u"tns:AnonymousTicket", session.anonymousTicket)
        .Add(u"tns:RetailerId", m_config.m_strRetailerId)
        .Leave();
    CSoapMessage response;
    CWString strToken;
    if (PostRequest(request, GetServiceUrl(MNServiceKind::Commerce), response, ESoapCredentials::Carried) == 1) {
        scope.Log(u"success");
        CXmlDocument& document = response.Document();
        if (document.EnterElement())
            strToken = MNChildText(document, u"GetFulfillmentAuthenticationTokenByAuthKeyResult");
    } else {
        scope.Log(u"failed, response=%s", LoggableAnswer(response, ESoapCredentials::Carried));
    }
    // Fills in a message only where there is none, so a text the caller passed in is kept.
    if (strToken.IsEmpty() && strError.IsEmpty())
        strError = Translate(u"Error authenticating account.");
    return strToken;
}

// Reads the children at the document's current level into session. Both callers pass m_session on
// with m_lock held, so nothing in here may send a request.
int VXZezudIriSoap::ParseLoginInfo(CXmlDocument& document, MNSessionInfo& session)
{
    session.usageMeteringCertificate = MNChildText(document, u"usageMeteringCertificate");
    session.machineActivationState = MNChildText(document, u"machineActivationState");
    session.sessionId = MNChildText(document, u"sessionId");
    session.sessionKey = MNChildText(document, u"sessionKey");
    session.subscriptionId = MNChildText(document, u"subscriptionId");
    session.usageReportingRequired = MNChildText(document, u"usageReportingRequired").CompareNoCase(u"true") == 0;
    // The session id decides: without it no later request could name the session, so whatever else
    // was read is thrown away.
    if (session.sessionId.IsNotEmpty())
        return 1;
    session.Reset();
    return 0;
}

int VXZezudIriSoap::ParsePartnerLoginResult(CXmlDocument& document, MNSessionInfo& session)
{
    int nResult = 0;
    if (MNEnterPath(document, {u"LoginByPartnerTokenResult"})) {
        // MNHasChild leaves the document on the child, so EnterElement goes into that one. The
        // LeaveElement below brings it back for the next lookup.
        if (MNHasChild(document, u"CommerceLoginInfo") && document.EnterElement()) {
            session.registeredTicket = MNChildText(document, u"RegisteredTicket");
            session.anonymousTicket = MNChildText(document, u"AnonymousTicket");
            document.LeaveElement();
        }
        if (MNHasChild(document, u"FulfillmentLoginInfo") && document.EnterElement()) {
            // Without a session id this also wipes the tickets read just above, so a half-read
            // login leaves none behind.
            nResult = ParseLoginInfo(document, session);
            document.LeaveElement();
        }
        if (MNHasChild(document, u"UserName")) {
            session.userName = document.GetData();
            // A partner login is made with a token, so there is no password to keep, and an
            // earlier one must not stay beside the new name.
            session.password = CWString();
        }
    }
    // Needed even after ParseLoginInfo has reset the session: "UserName" may have been written
    // since, and the login part may not have been there at all.
    if (nResult == 0)
        session.Reset();
    return nResult;
}

// Ends any earlier session first, then opens a new one with the token. The name and password are
// not sent; they are only kept in the session once the login has worked.
int VXZezudIriSoap::Login(const CWString& strAuthToken, const CWString& strUserName, const CWString& strPassword,
                          CWString& strError)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::Login");
    scope.Log(u"user=%s", strUserName);
    strError = kUnknownError;
    Logout();
    LoginPreparation(0);
    // Copied after the logout and the preparation, so the machine's values are the ones in force
    // when the request is built.
    const MNSessionInfo session = GetSessionInfo();
    CMNRequest request = DiscoveryRequest(u"tns:Login");
    request.Add(u"tns:retailerId", m_config.m_strRetailerId)
        .Add(u"tns:retailerAuthToken", strAuthToken)
        .Add(u"tns:clientGuid", c_pszNullGuid)
        .Add(u"tns:forceLogin", u"true")
        .Add(u"tns:machineId", session.machineId)
        .Add(u"tns:osName", session.osName)
        .Add(u"tns:osVersion", session.osVersion)
        .Add(u"tns:osServicePack", session.osServicePack)
        .AddNil(u"tns:extraParameters");
    CSoapMessage response;
    // Stays 0 if the request fails. The session is not touched in that case, as the logout above
    // has already ended any earlier one.
    int nLoggedIn = 0;
    if (PostRequest(request, GetServiceUrl(MNServiceKind::Fulfillment), response, ESoapCredentials::Carried) == 1) {
        CXmlDocument& document = response.Document();
        // Held while the answer is read straight into m_session, so no other thread sees a new
        // session id beside an old flag.
        const std::lock_guard lock(m_lock);
        // The answer holds one result element, whatever the service names it.
        if (document.EnterElement() && document.FindElement() && document.EnterElement())
            nLoggedIn = ParseLoginInfo(document, m_session);
        else
            m_session.Reset();
        if (nLoggedIn) {
            m_session.userName = strUserName;
            m_session.password = strPassword;
        }
        m_nLoggedIn = nLoggedIn;
    }
    if (nLoggedIn) {
        scope.Log(u"Login worked!");
        strError = CWString();
        // Called after the lock is released, because it sends a request of its own and takes
        // m_lock to store the result.
        UpdateSubscriptionFlags();
    } else {
        strError = kLoginError;
        scope.Log(u"Login failed with response = %s", LoggableAnswer(response, ESoapCredentials::Carried));
    }
    return nLoggedIn;
}

// Differs from Login in that one commerce request brings the tickets, the session and the user's
// name. The name comes from the service's answer.
int VXZezudIriSoap::PartnerLogin(const CWString& strPartnerToken, CWString& strError)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::PartnerLogin");
    // The partner token is a credential: its length alone is logged.
    scope.Log(u"strPartnerToken=(%d characters)", strPartnerToken.GetLength());
    strError = kUnknownError;
    Logout();
    LoginPreparation(0);
    const MNSessionInfo session = GetSessionInfo();
    CMNRequest request = CommerceRequest(u"tns:LoginByPartnerToken");
    request.Add(u"tns:retailerId", m_config.m_strRetailerId).Add(u"tns:token", strPartnerToken);
    request.Enter(u"tns:loginParameters")
        .Add(u"tns:ClientGuid", c_pszNullGuid)
        .Add(u"tns:MachineId", session.machineId)
        .Add(u"tns:OsName", session.osName)
        .Add(u"tns:OsVersion", session.osVersion)
        .Add(u"tns:OsServicePack", session.osServicePack)
        .Add(u"tns:MediaDeviceType", u"PC")
        .Add(u"tns:ForceLogin", u"true")
        .Leave();
    request.AddInt(u"tns:timeout", kTicketTimeoutSeconds);
    // The anonymous ticket comes from a request made while this one is being built. That call
    // changes the stored tickets, but the copy taken above is used only for the machine's values.
    request.Enter(u"tns:anonymousKey")
        .Add(u"tns:AnonymousTicket", GetAnonymousAuthKey())
        .Add(u"tns:RetailerId", m_config.m_strRetailerId)
        .Leave();
    CSoapMessage response;
    int nLoggedIn = 0;
    if (PostRequest(request, GetServiceUrl(MNServiceKind::Commerce), response, ESoapCredentials::Carried) == 1) {
        CXmlDocument& document = response.Document();
        // The same rule as in Login: the session and the flag change together under the lock.
        const std::lock_guard lock(m_lock);
        if (document.EnterElement())
            nLoggedIn = ParsePartnerLoginResult(document, m_session);
        else
            m_session.Reset();
        m_nLoggedIn = nLoggedIn;
    }
    if (nLoggedIn) {
        scope.Log(u"Login worked!");
        strError = CWString();
        UpdateSubscriptionFlags();
    } else {
        strError = kLoginError;
        scope.Log(u"Login failed with response = %s", LoggableAnswer(response, ESoapCredentials::Carried));
    }
    return nLoggedIn;
}

// Does nothing if nobody is logged in, so the login methods can call it without a test.
void VXZezudIriSoap::Logout()
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::Logout");
    MNSessionInfo session;
    {
        const std::lock_guard lock(m_lock);
        if (!m_nLoggedIn)
            return;
        // Flag and session are cleared before the request goes out. A second logout at the same
        // moment returns early, so one session id is sent once.
        m_nLoggedIn = 0;
        // Copied before the reset, since the request below still needs the session id.
        session = m_session;
        m_session.Reset();
    }
    CMNRequest request = DiscoveryRequest(u"tns:Logout");
    request.Add(u"tns:sessionId", session.sessionId)
        .Add(u"tns:messageId", NextMessageId())
        .AddNil(u"tns:extraParameters");
    CSoapMessage response;
    // The answer changes nothing: the session is over either way.
    (void)PostRequest(request, GetServiceUrl(MNServiceKind::Fulfillment), response, ESoapCredentials::Carried);
}

// Searches the answer's raw text, so the tags must appear just as written here, apart from upper
// and lower case.
void VXZezudIriSoap::UpdateSubscriptionFlags()
{
    const CWString strAccount = GetMNAccountInfo(true);
    // An offer element that is there but empty means no subscription. If the element is missing
    // altogether, the flag stays off.
    const bool bNoSubscription = strAccount.FindNoCase(u"<offerSKU></offerSKU>") >= 0;
    const bool bPortable = strAccount.FindNoCase(u"<isPortableSubscription>true</isPortableSubscription>") >= 0;
    UpdateSession([&](MNSessionInfo& session) {
        // An empty answer turns both flags off, so a service that sent nothing is not taken to say
        // that there is no subscription.
        session.noSubscription = strAccount.IsNotEmpty() && bNoSubscription;
        session.portableSubscription = strAccount.IsNotEmpty() && bPortable;
    });
}

// With bRaw the service's answer comes back as it is, for searching; otherwise a short text for
// reading.
CWString VXZezudIriSoap::GetMNAccountInfo(bool bRaw)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetMNAccountInfo");
    CWString strText = u"Account Info:   ";
    const MNSessionInfo session = GetSessionInfo();
    CMNRequest request = DiscoveryRequest(u"tns:GetAccountInfo");
    request.Add(u"tns:sessionId", session.sessionId)
        .Add(u"tns:messageId", NextMessageId())
        .Add(u"tns:includeMachineList", u"false")
        .AddNil(u"tns:extraParameters");
    CSoapMessage response;
    const int nPosted = PostRequest(request, GetServiceUrl(MNServiceKind::Fulfillment), response,
                                    ESoapCredentials::Carried);
    // Tested before the result of the request, so the raw form gives whatever text arrived, even
    // after a failure.
    if (bRaw)
        return response.GetRawText();
    if (nPosted != 1) {
        scope.Log(u"failed");
        // After a failure the readable form is the heading alone.
        return strText;
    }
    CXmlDocument& document = response.Document();
    if (document.EnterElement() && MNEnterPath(document, {u"out"})) {
        // MNHasChild leaves the document on the child, so GetData reads that child's text. With 12
        // days left, "daysUntilRenewal: 12" follows the heading; a missing child adds nothing.
        if (MNHasChild(document, u"daysUntilRenewal"))
            strText += u"daysUntilRenewal: " + document.GetData() + u"    ";
        if (MNHasChild(document, u"isPortableSubscription"))
            strText += u"isPortableSubscription: " + document.GetData() + u"\r\n";
    }
    return strText;
}

// Writes seven counted parts with no names, so the reader can tell them apart by position only and
// the order must not change.
void VXZezudIriSoap::GetHelperSessionText(CWString& strText)
{
    const MNSessionInfo session = GetSessionInfo();
    CWString strCertificate = session.usageMeteringCertificate;
    // Done before the part is counted, so its length is that of the escaped text: an ampersand is
    // one character before and five after. It works in place, hence the copy.
    EscapeHtmlEntities(strCertificate);
    strText = CWString();
    strText.AppendCountedToken(m_config.m_strDrmHelperClsid.View());
    strText.AppendCountedToken(m_config.m_strDrmHelperIid.View());
    strText.AppendCountedToken(m_config.m_strDiscoveryNamespace.View());
    // May wait for the address lookup, so this call can block.
    strText.AppendCountedToken(GetServiceUrl(MNServiceKind::Fulfillment).View());
    strText.AppendCountedToken(session.sessionId.View());
    // Uses up a message id on each call, from the same counter as the requests sent here. A
    // message id of "12" is written as "(2:12)".
    strText.AppendCountedToken(NextMessageId().View());
    strText.AppendCountedToken(strCertificate.View());
}
