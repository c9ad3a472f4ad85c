/*
 * Lets users of a partner sign in to the music service and reach the partner's account pages. The
 * commerce object's login trades the user's name and password for a partner token over SOAP,
 * passes that token to the music service's login and then runs the base login with the user's own
 * data. The store keeps the token and its extra parameters as two strings, which the login fills,
 * the page address reads and logout empties. Pages that need a login therefore open only after a
 * login has filled both.
 */
#include "store/partners/MerivoStore.h"

#include "store/account/StoreCredentials.h"
#include "store/config/StoreConfiguration.h"
#include "store/framework/StoreLink.h"
#include "store/music/SoapAnswer.h"
#include "store/music/ZezudIriECommerce.h"
#include "store/music/ZezudIriSoap.h"
#include "store/soap/SoapMessage.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

// The ASP.NET web-service toolkit's placeholder namespace, which the partner's service keeps.
constexpr char16_t kMerivoNamespace[] = u"http://tempuri.org/";
// The store links of playlists.
constexpr int kMerivoPlaylistsLink = 8;

// A key that does not open and an empty value both give the default, so blanking a setting
// restores the default instead of switching it off.
CWString MerivoSetting(const char16_t* pszName, const char16_t* pszDefault)
{
    CSettingsKey key;
    const CWString strValue = key.Open(VXMNStoreConfiguration::c_pszSettingsKey) ? key.ReadString(pszName) : CWString();
    return strValue.IsNotEmpty() ? strValue : CWString(pszDefault);
}

// Without a translation helper the answer is false, which leaves the "_en-US" page names as they
// are.
bool IsSpanishLanguage()
{
    CTranslationHelper* pTranslation = GetTranslationHelper();
    return pTranslation && CWString(pTranslation->GetLanguageName().c_str()).CompareNoCase(u"Spanish") == 0;
}

} // namespace

MerivoStore::MerivoStore(IStoreHost* pHost) : VXZezudIriStore(pHost, u"Merivo", Translate(u"Merivo Store"))
{
}

MerivoStore::~MerivoStore()
{
    // The background login asks this store for its name: it ends before the store's parts go.
    if (ECommBase* pCommerce = GetCommerce())
        (void)pCommerce->Stop();
}

std::unique_ptr<ECommBase> MerivoStore::CreateCommerce()
{
    return std::make_unique<MerivoCommerce>(this);
}

// Runs in three stages, and a failure in one ends the login there: the partner's answer, the music
// service's token login, then the base login. A null pInfo returns false before the failure kind
// or the message is touched.
bool MerivoCommerce::Login(VXStoreLoginInfo* pInfo, CWString& strMessage)
{
    CLogScope scope(eLogStore, u"MerivoCommerce::Login");
    if (!pInfo)
        return false;
    CSoapMessage request;
    // Two pairs of credentials travel in this envelope. The header names the application, from the
    // settings; the body names the user, from pInfo. The header has to be filled before BeginBody
    // moves on.
    request.BeginEnvelope(u"tns:AuthHeader", u"xmlns:tns", kMerivoNamespace, ESoapEnvelopeStart::Header);
    CXmlDocument& document = request.Document();
    document.AddElement(MerivoSetting(kMerivoUserSetting, kDefaultMerivoUser), u"tns:Username", eXmlAddChild);
    document.AddElement(MerivoSetting(kMerivoPasswordSetting, kDefaultMerivoPassword), u"tns:Password", eXmlAddChild);
    request.BeginBody(u"tns:svcAuthenticate", u"xmlns:tns");
    document.AddElement(CWString(), u"tns:LoginInfo", eXmlAddChild);
    // The four elements up to LeaveElement become children of LoginInfo; without this step they
    // would be added beside it.
    document.EnterElement();
    document.AddElement(pInfo->userName, u"tns:Username", eXmlAddChild);
    document.AddElement(pInfo->password, u"tns:Password", eXmlAddChild);
    document.AddElement(u"10", u"tns:ServiceID", eXmlAddChild);
    document.AddElement(CWString(), u"tns:ReferalURL", eXmlAddChild);
    document.LeaveElement();
    const CSoapCall call(
        request, MerivoSetting(kMerivoIntegrationHostSetting, kDefaultMerivoIntegrationHost) + kMerivoServicePath,
        ESoapCredentials::Carried);
    CSoapMessage response;
    // Only 1 counts as an answer from the partner. Other results are reported as a communication
    // error, kept apart from a rejected password so that the user gets the right message.
    if (CSoapMessage::Post(call, response, nullptr, -1, nullptr) != 1) {
        SetLoginFailure(ELoginFailure::Other);
        strMessage = Translate(u"Error communicating with server");
        return false;
    }
    const SSoapAnswer answer(response);
    // Any text other than "true", whatever its case, counts as a rejection.
    if (SoapAnswerText(answer.answer, u"Authorized").CompareNoCase(u"true") != 0) {
        SetLoginFailure(ELoginFailure::Rejected);
        strMessage = Translate(u"Invalid username / password");
        return false;
    }
    VXStoreLoginInfo token(true, SoapAnswerText(answer.answer, u"Token"), SoapAnswerText(answer.answer, u"EP"));
    strMessage.Empty();
    VXZezudIriSoap& soap = m_pMerivoStore->GetSoap();
    // The token login needs the music service's addresses, so they are fetched first when the
    // commerce address is still empty. The result is not checked, because the token login has to
    // run in either case.
    if (soap.GetServiceUrl(MNServiceKind::Commerce).IsEmpty())
        (void)soap.GetWebServiceURLs();
    // The partner-token login writes the token and its extra parameters to the store, whatever
    // the music service answers: the partner's pages need them.
    if (!ECommZezudIri::Login(&token, strMessage))
        return false;
    // This comes last and takes pInfo, not the token, so that the user's own name and password are
    // what is kept for a relogin.
    return ECommBase::Login(pInfo, strMessage);
}

// The base logout runs first and its result is returned; the two strings are emptied whatever that
// result is. From then on OpenPartnerPage answers 1 for pages that need a login.
int MerivoStore::Logout()
{
    const int nResult = VXZezudIriStore::Logout();
    // The partner's pages open with these: they go with the session.
    SetString(kTier2LoginToken, CWString());
    SetString(kTier2ExtraParameters, CWString());
    return nResult;
}

CWString MerivoStore::GetPartnerPageUrl(const CWString& strPage) const
{
    CWString strName = strPage;
    // The Spanish pages carry no language suffix: "Support_en-US.aspx" becomes "Support.aspx". A
    // name without the suffix passes unchanged.
    if (IsSpanishLanguage())
        strName.Replace(u"_en-US.aspx", u".aspx");
    // The doubled percent signs are format escapes, so the query ends in "ReturnUrl=19%7C%7C". The
    // extra parameters fill the first %s and the token the second; swapping the arguments would
    // still compile.
    return MerivoSetting(kMerivoAccountPagesSetting, kDefaultMerivoAccountPages) + strName +
           CWString::FormatNew(u"?ri=LAC&si=merivo&pi=vantrel&ep=%s&token=%s&ReturnUrl=19%%7C%%7C",
                               GetString(kTier2ExtraParameters), GetString(kTier2LoginToken));
}

int MerivoStore::OpenPartnerPage(const CWString& strPage, bool bLoginRequired)
{
    // Both strings are needed, since the address carries both. A page opened without the login
    // requirement may go out with them empty.
    if (bLoginRequired && (GetString(kTier2LoginToken).IsEmpty() || GetString(kTier2ExtraParameters).IsEmpty()))
        return 1;
    if (!GetHost())
        return 1;
    const VXStoreLink link(kStoreLinkWebPage, 0, GetPartnerPageUrl(strPage));
    return GetHost()->OpenStoreLink(this, link) ? 0 : 1;
}

int MerivoStore::ShowPasswordReminder(const CWString& /*strUser*/)
{
    (void)OpenPartnerPage(u"ForgotUserNameAndOrPassword_en-US.aspx", false);
    // The answer is 1 even when the page could not be opened.
    return 1;
}

int MerivoStore::HandleAccountCommand(const VXStoreMenuItem& item)
{
    // Pages are listed under their "_en-US" names, because GetPartnerPageUrl derives the Spanish
    // ones from that suffix.
    const struct {
        int nCommand;
        const char16_t* pszPage;
    } aPages[] = {
        {kAccountPersonal, u"CustomerInfo_en-US.aspx"}, {kAccountSubscription, u"SubscriptionInfo_en-US.aspx"},
        {kAccountBilling, u"PaymentInfo_en-US.aspx"},   {kAccountBillingHistory, u"BillingHistory_en-US.aspx"},
        {kAccountSupport, u"Support_en-US.aspx"},
    };
    for (const auto& page : aPages)
        if (item.command == page.nCommand)
            return OpenPartnerPage(page.pszPage, true);
    // Commands without a partner page, such as log in or out, sign up and purchase history, are
    // left to the base store.
    return VXZezudIriStore::HandleAccountCommand(item);
}

bool MerivoStore::FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems)
{
    aItems.clear();
    const bool bLoggedIn = Login(0, 0, 0, 0) != 0;
    strTitle = Translate(bLoggedIn ? u"Account" : u"Log in");
    // This test runs last and overrides the other two titles: with no stored user name the title
    // is "Sign up", whatever the login state.
    if (VXStoreCredentials(GetAccount()).GetUserName().IsEmpty())
        strTitle = Translate(u"Sign up");
    // The account items stay in the menu while logged out, but carry 0 instead of 1. The menu thus
    // has 10 entries when logged in and 11 when not, as "Sign Up..." is added.
    const int nWhenIn = bLoggedIn ? 1 : 0;
    aItems.emplace_back(kAccountLogInOut, Translate(bLoggedIn ? u"Log out" : u"Log in..."), 1);
    if (!bLoggedIn)
        aItems.emplace_back(kAccountSignUp, Translate(u"Sign Up..."), 1);
    aItems.emplace_back(0, CWString(), 1);
    aItems.emplace_back(kAccountPersonal, Translate(u"Update Personal Information..."), nWhenIn);
    aItems.emplace_back(kAccountSubscription, Translate(u"Change Subscription..."), nWhenIn);
    aItems.emplace_back(kAccountBilling, Translate(u"Update Billing Information..."), nWhenIn);
    aItems.emplace_back(0, CWString(), 1);
    aItems.emplace_back(kAccountBillingHistory, Translate(u"See Billing History..."), nWhenIn);
    aItems.emplace_back(kAccountPurchaseHistory, Translate(u"See Purchase History..."), nWhenIn);
    aItems.emplace_back(0, CWString(), 1);
    aItems.emplace_back(kAccountSupport, Translate(u"Contact Support..."), nWhenIn);
    return true;
}

bool MerivoStore::SupportsLink(const VXStoreLink& link)
{
    return link.kind != kStoreLinkKindAlbum && link.kind != kStoreLinkSearch && link.kind != kStoreLinkWebPage &&
           link.kind != kMerivoPlaylistsLink;
}
