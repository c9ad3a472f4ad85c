/*
 * Carries out login, account changes and purchases for the music store, using its soap object and
 * the wizards. ECommBase keeps the signed-in name and password under m_lock, asks for confirmation
 * and runs the silent login on a thread. ECommZezudIri goes to the service first and lets the base
 * record a login only after it was accepted. ECommTier2 replaces the direct purchase by the
 * partner's checkout page and has the order confirmed afterwards. The commands a user starts
 * return 0 for done and 1 for cancelled or failed, whereas Login returns true for success.
 */
#include "store/music/ZezudIriECommerce.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/DateTime.h"
#include "core/Encoding.h"
#include "library/storage/MediaFile.h"
#include "platform/browser/WebPage.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/UiThread.h"
#include "platform/window/WinUser.h"
#include "store/account/StoreCredentials.h"
#include "store/framework/Store.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StoreLink.h"
#include "store/music/AccountWizards.h"
#include "store/music/MNCommerce.h"
#include "store/music/Tier2PopupBrowser.h"
#include "store/music/ZezudIriStore.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

// Fills one of two pairs by the kind of login: token and extraParameters, or userName and
// password. ECommZezudIri::Login later tells the kinds apart by whether both token texts are
// filled.
VXStoreLoginInfo::VXStoreLoginInfo(bool bTokenLogin, const CWString& strFirst, const CWString& strSecond)
    : tokenLogin(bTokenLogin ? 1 : 0)
{
    (bTokenLogin ? token : userName) = strFirst;
    (bTokenLogin ? extraParameters : password) = strSecond;
}

// ---- ECommBase

ECommBase::ECommBase(VXStore* pStore) : m_pStore(pStore)
{
    m_bNotify = false;
}

ECommBase::~ECommBase()
{
    Stop();
}

// Blocks until the login thread has ended. The 1 does not say whether the login worked; IsSignedIn
// does.
int ECommBase::WaitForLogin()
{
    WaitForExit();
    return 1;
}

int ECommBase::StartBackgroundLogin()
{
    return Start(THREAD_PRIORITY_BELOW_NORMAL, FALSE);
}

// Records a login without checking it, so a derived class has to ask its service first. Name and
// password change under one lock, so Relogin cannot pick up a mixed pair.
bool ECommBase::Login(VXStoreLoginInfo* pInfo, CWString&)
{
    if (!pInfo)
        return false;
    const std::lock_guard lock(m_lock);
    m_properties.SetInt(u"VXStore: SignedIn", 1);
    m_properties.SetString(u"VXStore: Username", pInfo->userName);
    m_strPassword = pInfo->password;
    m_bSignedIn.store(true);
    return true;
}

// Removes all properties of the login together with the password, so whatever is needed afterwards
// must be copied before the call.
int ECommBase::Logout()
{
    const std::lock_guard lock(m_lock);
    m_properties.RemoveAll();
    m_strPassword.Empty();
    m_bSignedIn.store(false);
    return 0;
}

CWString ECommBase::GetSignedInUser() const
{
    const std::lock_guard lock(m_lock);
    return m_properties.GetString(u"VXStore: Username");
}

CWString ECommBase::GetSignedInPassword() const
{
    const std::lock_guard lock(m_lock);
    return m_strPassword;
}

// Logs out and in again with the stored pair. When the new login fails the user stays signed out,
// because Logout has already cleared the state.
bool ECommBase::Relogin()
{
    if (!IsSignedIn())
        return false;
    VXStoreLoginInfo info;
    {
        // Both texts are copied before Logout wipes them. The block also ends the lock before
        // Logout, which takes m_lock itself.
        const std::lock_guard lock(m_lock);
        info.userName = m_properties.GetString(u"VXStore: Username");
        info.password = m_strPassword;
    }
    (void)Logout();
    CWString strMessage;
    return Login(&info, strMessage);
}

// Asks for confirmation and leaves the buying to PurchaseItem. A declined question ends quietly,
// while a failure is shown to the user; both give 1.
int ECommBase::Purchase(CMediaFile* pFile, const VXStoreAsset& asset)
{
    // Only USD gets a sign: a price of 9.99 reads "$9.99 (USD)", but "9.99 (EUR)" for euros.
    const CWString strSymbol = asset.currency.CompareNoCase(u"USD") == 0 ? CWString(u"$") : CWString();
    const CWString strQuestion = CWString::FormatNew(
        Translate(u"%s%s (%s)\r\nPlease click 'Yes' to confirm your purchase.").GetString(), strSymbol.GetString(),
        asset.price.GetString(), asset.currency.GetString());
    // Anything but IDYES counts as a refusal, so closing the box does not buy.
    if (AskMessageBox(strQuestion, Translate(u"Confirm"), MB_YESNO, IDNO) != IDYES)
        return 1;
    CWString strError;
    if (PurchaseItem(pFile, asset, strError))
        return 0;
    ShowMessageBox(Translate(u"An error occurred while trying to purchase this content.\r\n") + strError,
                   Translate(u"Information"));
    return 1;
}

// Gives null for a store that is not a VXZezudIriStore, and Thread then ends without trying a
// login.
IStoreAccount* ECommBase::GetStoreAccount() const
{
    auto* pMusicStore = dynamic_cast<VXZezudIriStore*>(m_pStore);
    return pMusicStore ? pMusicStore->GetAccount() : nullptr;
}

// Body of the silent login. Without an account or a stored login it ends before it touches the
// store. Otherwise the host hears 0 at the start and the result at the end, where 1 means signed
// in without a notice.
int ECommBase::Thread()
{
    CLogScope scope(eLogStore, u"ECommBase::BackgroundLoginThread");
    VXStore* pStore = m_pStore;
    IStoreAccount* pAccount = GetStoreAccount();
    if (!pStore || !pAccount)
        return 0;
    VXStoreLoginInfo info;
    {
        VXStoreCredentials credentials(pAccount);
        if (!credentials.GetStoredLogin(info.userName, info.password))
            return 0;
    }
    // Each path from here must reach SetReady(true) below, or the store would stay unready; an
    // early return must not be added in between.
    pStore->SetReady(false);
    if (IStoreHost* pHost = pStore->GetHost())
        pHost->PostStoreNotification(0);
    CWString strMessage;
    // Cleared first, so that GetLastLoginFailure below speaks of this attempt and not of an
    // earlier one.
    SetLoginFailure(ELoginFailure::None);
    const bool bSignedIn = Login(&info, strMessage);
    // An account the service has a notice for (no subscription, say) is not signed in silently.
    const CWString strNotice = bSignedIn ? GetLoginMessage() : CWString();
    int nResult = bSignedIn && strNotice.IsEmpty() ? 1 : 0;
    if (!nResult) {
        (void)Logout();
        // A refusal or a notice switches the automatic login off, while name and password are
        // stored again. Other failures leave the setting alone, since a later try may succeed.
        if (GetLastLoginFailure() == ELoginFailure::Rejected || strNotice.IsNotEmpty()) {
            scope.Log(u"The automatic login of %s was refused or has a notice; it is turned off",
                      info.userName.GetString());
            VXStoreCredentials(pAccount).SetCredentials(info.userName, info.password, false);
            // The box belongs on the user interface thread and this is the worker, so the call is
            // posted. The lambda holds its own copy of the text, because this function may have
            // returned before the box appears.
            const CWString strText =
                strNotice.IsNotEmpty()
                    ? strNotice + u"\r\n\r\n" + Translate(u"The automatic login is now off.")
                    : CWString::FormatNew(
                          Translate(u"%s did not accept the stored user name and password, so the automatic login is "
                                    u"now off. Please log in again.")
                              .GetString(),
                          pStore->GetString(u"VXStore: Display Name").GetString());
            (void)PostToUiThread([strText] { ShowMessageBox(strText, Translate(u"Information")); });
        } else {
            scope.Log(u"The automatic login of %s failed; it stays on", info.userName.GetString());
        }
    }
    pStore->SetReady(true);
    if (IStoreHost* pHost = pStore->GetHost())
        pHost->PostStoreNotification(nResult);
    return nResult;
}

// ---- ECommZezudIri

ECommZezudIri::ECommZezudIri(VXZezudIriStore* pStore) : ECommBase(pStore), m_pMusicStore(pStore)
{
}

// Stopping in the base destructor alone would be too late: Thread calls the overridden Login and
// Logout, and by then the derived part with m_pMusicStore is gone.
ECommZezudIri::~ECommZezudIri()
{
    Stop();
}

// Logs in at the service with a partner token or with name and password, then has ECommBase record
// the login. The base is called last, so a refused login does not leave the user marked as signed
// in.
bool ECommZezudIri::Login(VXStoreLoginInfo* pInfo, CWString& strMessage)
{
    if (!m_pMusicStore || !pInfo) {
        strMessage = Translate(u"Unknown error.");
        return false;
    }
    VXZezudIriSoap& soap = m_pMusicStore->GetSoap();
    int nLogin = 0;
    // Both texts must be there for the partner path. They are kept in the store because
    // ECommTier2::Purchase later adds the extra parameters to the checkout address.
    if (pInfo->token.IsNotEmpty() && pInfo->extraParameters.IsNotEmpty()) {
        m_pMusicStore->SetString(u"Tier2 Ecomm: Login Token", pInfo->token);
        m_pMusicStore->SetString(u"Tier2 Ecomm: Login Extra Parameters", pInfo->extraParameters);
        nLogin = soap.PartnerLogin(pInfo->token, strMessage);
    } else {
        CWString strError;
        bool bRejected = false;
        const CWString strToken = soap.GetAuthToken(pInfo->userName, pInfo->password, strError, &bRejected);
        if (strToken.IsEmpty()) {
            // The kind matters to Thread: Rejected switches the automatic login off and Other
            // leaves it on, so only a real refusal of the name and password may be reported as
            // Rejected.
            SetLoginFailure(bRejected ? ELoginFailure::Rejected : ELoginFailure::Other);
            strMessage = CWString::FormatNew(u"%s\n%s", Translate(u"Error authorizing account.").GetString(),
                                             strError.GetString());
            return false;
        }
        nLogin = soap.Login(strToken, pInfo->userName, pInfo->password, strMessage);
    }
    if (!nLogin) {
        SetLoginFailure(ELoginFailure::Other);
        return false;
    }
    // From here the service has accepted the login. The renewal that follows does not change the
    // result, so a licence that could not be fetched does not undo it.
    SetLoginFailure(ELoginFailure::None);
    (void)RenewSubscriptionIfNeeded();
    return ECommBase::Login(pInfo, strMessage);
}

// The store's name is part of the mark, so stores that share the Properties key do not overwrite
// each other's. m_pMusicStore is used unchecked; callers test it first.
CWString ECommZezudIri::RenewalMarkName() const
{
    return CWString::FormatNew(u"%s - %s", m_pMusicStore->GetStoreName().GetString(), u"RenewalCheck");
}

void ECommZezudIri::RemoveRenewalMark() const
{
    CSettingsKey key;
    if (m_pMusicStore && key.Open(u"Properties"))
        (void)key.RemoveValue(RenewalMarkName());
}

// Fetches the subscription's root licence and notes the time of a success. The fetch runs at each
// call; the mark decides only the return value, which is also true when nothing was fetched but
// the last success is recent.
bool ECommZezudIri::RenewSubscriptionIfNeeded()
{
    CLogScope scope(eLogStore, u"ECommZezudIri::RenewSubscriptionIfNeeded");
    if (!m_pMusicStore)
        return false;
    CSettingsKey key;
    (void)key.Open(u"Properties", kSettingsCreate);
    // Without a mark the text is empty and std::atof gives 0, so a renewal counts as needed.
    const double dLast = std::atof(key.ReadString(RenewalMarkName()).ToUtf8().c_str());
    const int nRenewed = m_pMusicStore->GetSoap().GetSubscriptionRootLicense();
    const double dNow = GetLocalTimeAsDate().GetValue();
    // floor drops the fraction, so a whole unit of the date value must have passed: from 45000.25
    // to 45001.00 is 0.75, which gives 0 and not needed; to 45001.25 is 1, which is needed.
    const bool bNeeded = std::floor(dNow - dLast) > 0;
    // The mark moves only after a success, so failed fetches go on counting from the last good
    // one.
    if (nRenewed)
        (void)key.WriteString(RenewalMarkName(), CWString::FormatNew(u"%.6f", dNow));
    scope.Log(u"Need renewal=%d, Renewed=%d", bNeeded ? 1 : 0, nRenewed ? 1 : 0);
    return nRenewed || !bNeeded;
}

// Removing the mark makes the login that follows treat the renewal as due, however recent the last
// one was.
bool ECommZezudIri::Relogin()
{
    RemoveRenewalMark();
    return ECommBase::Relogin();
}

bool ECommZezudIri::GetRetailer()
{
    return m_pMusicStore && m_pMusicStore->GetSoap().GetRetailer() != 0;
}

// The reference leads to data that the next GetRetailer replaces, and m_pMusicStore must be set.
// SignUp calls GetRetailer first, which tests both.
const MNRetailerInfo& ECommZezudIri::GetRetailerInfo() const
{
    return m_pMusicStore->GetSoap().GetRetailerInfo();
}

// Takes three steps that build on each other: make the account, get an auth key for it, buy the
// subscription. The purchase takes its tickets from the session, hence the key in between. The
// flag turns true right after the first step, so the caller knows that a retry must not make the
// account again.
bool ECommZezudIri::CreateAccountAndSubscribe(const MNSiteUser& user, CWString& strError, bool* pbAccountMade)
{
    if (pbAccountMade)
        *pbAccountMade = false;
    VXZezudIriSoap& soap = m_pMusicStore->GetSoap();
    if (!soap.CreateMNUser(&user, strError))
        return false;
    if (pbAccountMade)
        *pbAccountMade = true;
    if (soap.GetAuthKey(user.emailAddress, user.password, false).IsEmpty()) {
        strError = Translate(u"Error authenticating user account.");
        return false;
    }
    if (!soap.PurchaseSubscription(soap.GetRetailerInfo(), &user)) {
        strError = Translate(u"Error in subscription purchase transaction.");
        return false;
    }
    return true;
}

namespace {

// Left cuts the text to the length of the start before comparing, so a text shorter than the start
// does not match.
bool StartsWithNoCase(const CWString& strText, const char16_t* pszStart)
{
    const CWString strStart(pszStart);
    return strText.Left(strStart.GetLength()).CompareNoCase(strStart) == 0;
}

// Errors after which the account exists: only its subscription failed.
bool IsSubscriptionError(const CWString& strError)
{
    // Only the beginnings are compared, because CreateMNUser puts a line break and the code after
    // the message: "Already subscribed" followed by a code still matches.
    for (const char16_t* pszStart : {u"MN B2B AddTrialSubscription failed", u"MN B2B AddSubscription failed",
                                     u"Unable to add new subscription to local database", u"Already subscribed",
                                     u"Not valid for trial offer", u"Charge not accepted"})
        if (StartsWithNoCase(strError, pszStart))
            return true;
    return false;
}

} // namespace

// Repeats wizard and creation until the account exists or the user cancels. The result is 0 once
// there is an account, even if its subscription failed, and 1 after a cancel or without retailer
// data.
int ECommZezudIri::SignUp()
{
    CLogScope scope(eLogStore, u"ECommZezudIri::SignUp");
    (void)Logout();
    RemoveRenewalMark();
    if (!m_pMusicStore || !GetRetailer()) {
        const CWString strError = Translate(u"Unable to retrieve retailer information.");
        ShowMessageBox(Translate(u"Error Creating Account\r\n") + strError, Translate(u"Information"));
        scope.Log(u"Error creating account: %s", strError.GetString());
        return 1;
    }
    // Made once, outside the loop, so a wizard opened again after an error works on the same user
    // and not on a blank one.
    MNSiteUser user = MakeNewSiteUser();
    bool bExcludeTrials = false;
    for (;;) {
        CCreateAccountWizard wizard(&user, &GetRetailerInfo(), bExcludeTrials);
        if (wizard.DoModal(VXWndRef()) != IDOK) {
            scope.Log(u"user canceled");
            return 1;
        }
        CWString strError;
        bool bAccountMade = false;
        std::unique_ptr<CBusyDisplay> spWait = CreateBusyDisplay(nullptr, Translate(u"Creating Account..."));
        const bool bCreated = CreateAccountAndSubscribe(user, strError, &bAccountMade);
        // The busy display has to go before one of the message boxes below opens.
        spWait.reset();
        if (bCreated)
            break;
        // An account the service made is not made again: only its subscription failed.
        if (!bAccountMade && !IsSubscriptionError(strError)) {
            // Once a trial has been refused the flag stays set, so each later wizard gets it,
            // whatever the next error says.
            bExcludeTrials = bExcludeTrials || StartsWithNoCase(strError, u"Not valid trial offer.");
            ShowMessageBox(Translate(u"There was an error creating your account.\r\n\r\n    Error: ") + strError +
                               Translate(u"\r\n\r\nPlease contact customer support or try again later."),
                           Translate(u"Information"));
            continue;
        }
        ShowMessageBox(
            Translate(
                u"Your account has been created but there was an error adding a subscription.\r\n\r\n    Error: ") +
                strError +
                (StartsWithNoCase(strError, u"Charge not accepted")
                     ? Translate(u"Your credit card has been declined.  Please update your billing information.")
                     : Translate(u"\r\n\r\nPlease contact customer support or try adding a subscription later.")),
            Translate(u"Information"));
        break;
    }
    // The account exists here with or without a subscription, so the login is tried in both cases.
    // A failed one does not change the result.
    VXStoreLoginInfo info(false, user.emailAddress, user.password);
    CWString strMessage;
    (void)Login(&info, strMessage);
    VXStoreCredentials(m_pMusicStore->GetAccount()).SetCredentials(user.emailAddress, user.password, false);
    scope.Log(u"New subscription created and purchased successfully.");
    ShowMessageBox(Translate(u"Account Created"), Translate(u"Information"));
    return 0;
}

// Fetches fresh retailer and user data before a wizard opens, and stops at the first failure. An
// empty error text means that this failure is not shown, as ChangeSubscription has it.
bool ECommZezudIri::ReadRetailerAndUser(MNSiteUser& user, const char16_t* pszRetailerError,
                                        const char16_t* pszUserError)
{
    if (!m_pMusicStore)
        return false;
    VXZezudIriSoap& soap = m_pMusicStore->GetSoap();
    if (!soap.GetRetailer()) {
        if (*pszRetailerError)
            ShowMessageBox(Translate(pszRetailerError), Translate(u"Information"));
        return false;
    }
    if (!soap.GetSiteUser(&user)) {
        if (*pszUserError)
            ShowMessageBox(Translate(pszUserError), Translate(u"Information"));
        return false;
    }
    return true;
}

int ECommZezudIri::UpdateBilling()
{
    MNSiteUser user = MakeNewSiteUser();
    if (!ReadRetailerAndUser(user, u"Unable to retrieve store information.", u"Unable to retrieve user information."))
        return 1;
    VXZezudIriSoap& soap = m_pMusicStore->GetSoap();
    // The card number is blank when the wizard opens, because GetSiteUser clears it. If it stays
    // blank, UpdateUser sends the address without a card.
    CUpdateBillingWizard wizard(&user, &soap.GetRetailerInfo());
    if (wizard.DoModal(VXWndRef()) != IDOK)
        return 1;
    CWString strError;
    // The service's answer is told: a refused card must not look like an updated one.
    if (!soap.UpdateUser(&user, true, true, strError)) {
        ShowMessageBox(Translate(u"The store was unable to update your billing information.") +
                           (strError.IsNotEmpty() ? u"\n" + strError : CWString()),
                       Translate(u"Information"));
        return 1;
    }
    ShowMessageBox(Translate(u"Your billing information has been updated."), Translate(u"Information"));
    return 0;
}

int ECommZezudIri::ChangePasswordOrEmail()
{
    MNSiteUser user = MakeNewSiteUser();
    if (!ReadRetailerAndUser(user, u"Unable to retreive store information.", u"Unable to retreive user information."))
        return 1;
    // The wizard works on user itself, so the old values are copied now for the comparison
    // afterwards.
    const CWString strOldPassword = user.password;
    const CWString strOldEmail = user.emailAddress;
    // GetSiteUser leaves currentPassword empty; it is filled here with the session's password
    // before the wizard gets the user.
    user.currentPassword = user.password;
    VXZezudIriSoap& soap = m_pMusicStore->GetSoap();
    CUpdateLogonWizard wizard(&user, &soap.GetRetailerInfo());
    if (wizard.DoModal(VXWndRef()) != IDOK)
        return 1;
    // Unchanged data counts as done, and the service is not called.
    if (user.password == strOldPassword && user.emailAddress == strOldEmail)
        return 0;
    CWString strError;
    // Both flags are off, so neither card nor address goes out with a new password or email
    // address.
    if (!soap.UpdateUser(&user, false, false, strError)) {
        ShowMessageBox(Translate(u"The store was unable to update your account."), Translate(u"Information"));
        return 1;
    }
    return 0;
}

int ECommZezudIri::ChangeSubscription()
{
    MNSiteUser user = MakeNewSiteUser();
    if (!ReadRetailerAndUser(user, u"", u""))
        return 1;
    VXZezudIriSoap& soap = m_pMusicStore->GetSoap();
    CChangeSubscriptionWizard wizard(&user, &soap.GetRetailerInfo(), false);
    if (wizard.DoModal(VXWndRef()) != IDOK)
        return 1;
    // No offer chosen means no subscription to keep: the cancellation page takes over.
    if (wizard.chosenSku.IsEmpty()) {
        (void)m_pMusicStore->OpenCancellationPage();
        return 1;
    }
    CWString strCart;
    CWString strTotal;
    CWString strSubTotal;
    CWString strTax;
    // A change may take two steps: the service can answer with a named cart that must still be
    // bought, while an empty name means there is nothing to buy. Success is shown only when the
    // steps needed went through.
    if (soap.ChangeSubscription(wizard.chosenSku, strCart, strTotal, strSubTotal, strTax) &&
        (strCart.IsEmpty() || soap.PurchaseNamedCart(strCart))) {
        ShowMessageBox(Translate(u"Subscription Changed"), Translate(u"Information"));
        return 0;
    }
    ShowMessageBox(Translate(u"Unable to change subscription type."), Translate(u"Information"));
    return 1;
}

// Ends the session at the service and then clears the local state, which also happens when there
// is no store.
int ECommZezudIri::Logout()
{
    if (m_pMusicStore)
        m_pMusicStore->GetSoap().Logout();
    return ECommBase::Logout();
}

bool ECommZezudIri::PurchaseItem(CMediaFile* pFile, const VXStoreAsset& asset, CWString&)
{
    // Emptied before the first check, so a purchase that stops early does not leave the id of the
    // previous order.
    m_strLastOrderId.Empty();
    if (!pFile || !m_pMusicStore)
        return false;
    // The & picks the whole-album bit out of asset.kind, so other bits set beside it do not
    // matter.
    const MNLineItem line = MakeStoreItemLine(
        pFile->GetString(u"Name"), asset.code, asset.price, (asset.kind & kAssetWholeAlbum) != 0,
        pFile->GetString(kStoreFieldAlbumId), pFile->GetString(kStoreFieldTrackId));
    VXZezudIriSoap& soap = m_pMusicStore->GetSoap();
    (void)EmptyCart();
    // The chain stops at the first failure, so an unpriced cart is not bought. The order id may be
    // empty even after a success, when the service's answer lacks it.
    return soap.AddItemToCart(line) && soap.PriceCart() && soap.PurchaseCart(&m_strLastOrderId);
}

int ECommZezudIri::EmptyCart()
{
    return m_pMusicStore ? m_pMusicStore->GetSoap().EmptyCart() : 0;
}

// ---- ECommTier2

int ECommTier2::Purchase(CMediaFile* pFile, const VXStoreAsset& asset)
{
    // Fills the cart, sends the buyer to the partner's checkout and then has the music service
    // confirm the order. The cart is neither priced nor bought here, unlike in
    // ECommZezudIri::PurchaseItem, since the partner's page takes the purchase.
    CLogScope scope(eLogStore, u"ECommTier2::Purchase");
    m_strLastOrderId.Empty();
    if (!pFile || !m_pTier2Store)
        return 1;
    VXZezudIriSoap& soap = m_pTier2Store->GetSoap();
    (void)EmptyCart();
    const MNLineItem line = MakeStoreItemLine(
        pFile->GetString(u"Name"), asset.code, asset.price, (asset.kind & kAssetWholeAlbum) != 0,
        pFile->GetString(kStoreFieldAlbumId), pFile->GetString(kStoreFieldTrackId));
    // Nothing is bought yet when the checkout cannot open: the buyer hears so, not nothing.
    const auto fnNotOpened = [] {
        ShowMessageBox(Translate(u"The partner's checkout could not be opened, so nothing was bought."),
                       Translate(u"Information"));
        return 1;
    };
    if (!soap.AddItemToCart(line))
        return fnNotOpened();
    CWString strUrl = m_pTier2Store->GetStoreConfiguration().m_strPartnerCheckoutPage;
    if (strUrl.IsEmpty())
        return fnNotOpened();
    // The partner's parameters and the cart token belong to the session: the page is logged
    // without them.
    scope.Log(u"Purchase strUrl %s", strUrl.GetString());
    // The parts are joined with "&", so the configured address must already hold a "?" and a first
    // parameter.
    strUrl += u"&ep=" + m_pTier2Store->GetString(u"Tier2 Ecomm: Login Extra Parameters");
    CWString strCartToken = soap.GetDefaultCartToken();
    if (strCartToken.IsEmpty())
        return fnNotOpened();
    // Encoded before it is joined, because a "&" or "=" inside the token would otherwise split the
    // query.
    UrlEncode(strCartToken);
    strUrl += u"&ct=" + strCartToken;
    VXZezudIriTier2PopupBrowser popup(m_pTier2Store, PopupBrowserMode::Checkout, strUrl);
    (void)popup.DoModal(VXWndRef());
    // The popup's own result is not used; the order id and the checkout token tell whether the
    // checkout was finished. If either is missing, the purchase ends without a message.
    const CWString strOrderId = popup.GetOrderId();
    if (strOrderId.IsEmpty() || popup.GetCheckoutToken().IsEmpty())
        return 1;
    if (!soap.GetOrder(strOrderId, line.lineItemId)) {
        // The partner took an order the music service does not confirm: the buyer keeps its reference.
        ShowMessageBox(CWString::FormatNew(Translate(u"The partner's checkout gave the order %s, but the music service "
                                                     u"does not confirm this item in it, so it cannot be downloaded."
                                                     u"\r\nPlease contact customer support with that order "
                                                     u"reference.")
                                               .GetString(),
                                           strOrderId.GetString()),
                       Translate(u"Information"));
        return 1;
    }
    // Set only after the confirmation, so a non-empty id here stands for an order that holds this
    // item.
    m_strLastOrderId = strOrderId;
    return 0;
}

int ECommTier2::Logout()
{
    // The ordinary logout comes first and supplies the result; what happens to the partner's page
    // and cookies does not change it.
    const int nResult = ECommZezudIri::Logout();
    if (!m_pTier2Store)
        return nResult;
    const CWString strLogout = m_pTier2Store->GetStoreConfiguration().m_strPartnerLogout;
    IStoreHost* pHost = m_pTier2Store->GetHost();
    if (strLogout.IsNotEmpty() && pHost) {
        VXStoreLink link;
        VXStoreLink::MakeSearch(link, strLogout);
        (void)pHost->OpenStoreLink(m_pTier2Store, link);
    }
    const SPartnerCookies cookies = ReadPartnerLogoutCookies(m_pTier2Store->GetStoreConfiguration());
    CWebPage::DeleteCookies(cookies.strHost, cookies.astrNames);
    return nResult;
}

// Asks for a name and password until a login works, the user cancels or the tries run out. pInfo
// and pCredentials may be null, and local objects then take their place; pAccount is needed only
// in the latter case. strMessage carries each refusal into the next dialog.
bool AskAndLogin(ECommBase& commerce, IStoreAccount* pAccount, VXStoreLoginInfo* pInfo,
                 VXStoreCredentials* pCredentials, CWString& strMessage, int nMaxTries)
{
    VXStoreLoginInfo ownInfo;
    VXStoreLoginInfo* pLoginInfo = pInfo ? pInfo : &ownInfo;
    std::unique_ptr<VXStoreCredentials> spOwnCredentials;
    if (!pCredentials) {
        spOwnCredentials = std::make_unique<VXStoreCredentials>(pAccount);
        pCredentials = spOwnCredentials.get();
    }
    // The last refusal is still shown in the dialog once more; then the store gives up.
    for (int nAttempt = 0;; ++nAttempt) {
        // With nMaxTries at 3, the attempts 0, 1 and 2 reach Login. The fourth dialog shows the
        // third refusal, and the function then returns false whatever is entered. From the second
        // dialog on, Forget is passed in place of Keep.
        if (!pCredentials->AskForLogin(pLoginInfo->userName, pLoginInfo->password, strMessage,
                                       nAttempt > 0 ? EForgetPassword::Forget : EForgetPassword::Keep) ||
            nAttempt >= nMaxTries)
            return false;
        if (commerce.Login(pLoginInfo, strMessage))
            return true;
    }
}
