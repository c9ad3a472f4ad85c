/*
 * Runs the account flows on top of the four store services and a session object shared with the
 * caller. Login puts the session id there, Logout empties it, and the cart, purchase and licence
 * calls each take a fresh copy, so Login has to come before them. A purchase ends in TakeDownload,
 * which hands the item's licence to the DRM provider and gives the caller an address and a
 * reference. Functions that take a message write it only when the store answered with a refusal.
 */
#include "store/giants/MGCommerce.h"

#include "core/NumberText.h"
#include "system/log/LogScope.h"
#include "system/net/SimpleUrl.h"
#include "system/tools/Translation.h"

// The copy is made before the guard is released, so a caller can use it through a slow network
// call while another thread replaces the session.
CWString CMGSession::Get() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strSessionId;
}

void CMGSession::Set(const CWString& strSessionId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_strSessionId = strSessionId;
}

// The session and the DRM provider are held by reference and must outlive this object; the
// configuration and the MAC address are kept as copies.
MGCommerce::MGCommerce(const SMGServiceConfig& config, CMGSession& session, IMGDrmProvider& drm, CWString strMacAddress)
    : m_session(session),
      m_drm(drm),
      m_strMacAddress(std::move(strMacAddress)),
      m_config(config),
      m_secureLogin(config),
      m_account(config),
      m_catalog(config),
      m_licensing(config)
{
}

bool MGCommerce::ValidateApplication(CWString& strMessage) const
{
    const auto spResult = m_secureLogin.LoginApplication(MGMakeLoginApplicationRequest(m_config));
    // No answer returns false with the message untouched, so a caller can tell it from a refusal
    // only by the message.
    if (!spResult)
        return false;
    if (MGIsSuccess(spResult->resultCode))
        return true;
    strMessage = spResult->result.value;
    return false;
}

bool MGCommerce::Login(const CWString& strUserName, const CWString& strPassword, CWString& strMessage, bool* pbRejected)
{
    // Cleared before the call, so a login that got no answer is not reported as rejected.
    if (pbRejected)
        *pbRejected = false;
    const auto spResult = m_secureLogin.LoginUser(MGMakeLoginUserRequest(m_config, strUserName, strPassword));
    if (!spResult)
        return false;
    // The result's value has two meanings: the session id on success, the reason on refusal. The
    // code must be checked before the value is stored, or a reason text would become the session.
    if (!MGIsSuccess(spResult->resultCode)) {
        strMessage = spResult->result.value;
        if (pbRejected)
            *pbRejected = true;
        return false;
    }
    m_session.Set(spResult->result.value);
    return true;
}

void MGCommerce::Logout()
{
    // The store's answer changes nothing: the session ends here either way.
    (void)m_account.Logout();
    m_session.Set(CWString());
}

bool MGCommerce::PurchaseItem(const CWString& strTrackId, const CWString& strMediaType, SMGBoughtTrack& bought,
                              CWString& strMessage)
{
    (void)m_catalog.ClearShoppingCart(m_session.Get());
    if (strMediaType != u"Audio")
        return false;
    MGAddAudioTrackToShoppingCartRequest add;
    // TakeDownload parses the track id the same way, so the item bought and the item looked for
    // match.
    add.audioTrackID.Set(ParseLeadingInt(strTrackId.View()));
    const auto spAdded = m_catalog.AddAudioTrackToShoppingCart(add, m_session.Get());
    if (!spAdded || !MGIsSuccess(spAdded->value))
        return false;
    // The purchase names no track: it buys what the cart holds, which is why the cart is cleared
    // and filled first.
    MGPurchaseShoppingCartRequest purchase;
    purchase.drmMachineData.Set(m_drm.GetClientInfo());
    purchase.machineID.Set(m_strMacAddress);
    purchase.generateLicenses.Set(true);
    const auto spOrder = m_account.PurchaseShoppingCart(purchase, m_session.Get());
    if (!spOrder)
        return false;
    if (!MGIsSuccess(spOrder->resultCode)) {
        // The text is empty for codes GetPurchaseErrorText does not name, so a refusal can come
        // back with an empty message.
        strMessage = GetPurchaseErrorText(spOrder->resultCode.value);
        return false;
    }
    // The charge has been made by now, so nothing TakeDownload finds may turn the result into
    // false.
    TakeDownload(strTrackId, spOrder->object.value, bought);
    return true;
}

namespace {

// The first transaction id among the order's items.
CWString MGOrderReference(const MGOrder& order)
{
    // Groups and items are searched in order, and items without a transaction id are passed over.
    for (const auto& spGroup : order.itemGroups.items) {
        for (const auto& spItem : spGroup->items.items) {
            if (spItem->itemDownloadState.value.transactionItemGuid.value.IsNotEmpty())
                return spItem->itemDownloadState.value.transactionItemGuid.value;
        }
    }
    return CWString();
}

} // namespace

void MGCommerce::TakeDownload(const CWString& strTrackId, const MGOrder& order, SMGBoughtTrack& bought)
{
    CLogScope scope(eLogStore, u"ECommMG::SetDownloadURL");
    bought = SMGBoughtTrack();
    // Set before the search so a reference survives when no item matches. With item 7 carrying id
    // A and item 9 carrying none, track 9 gets A; if item 9 carried B it would get B; track 12
    // gets A and an empty address.
    bought.strReference = MGOrderReference(order);
    const int nTrackId = ParseLeadingInt(strTrackId.View());
    for (const auto& spGroup : order.itemGroups.items) {
        for (const auto& spItem : spGroup->items.items) {
            if (spItem->id.value != nTrackId)
                continue;
            scope.Log(u"got item to download");
            if (spItem->itemDownloadState.value.transactionItemGuid.value.IsNotEmpty())
                bought.strReference = spItem->itemDownloadState.value.transactionItemGuid.value;
            (void)RegisterDRMLicense(spItem->licenseData.value);
            const CCrackedUrl url(spItem->downloadUrl.value);
            // The licence is already registered and the reference kept at this point; a refused
            // address only leaves the URL empty.
            if (url.m_bFailed || (url.m_nScheme != eInternetSchemeHttp && url.m_nScheme != eInternetSchemeHttps)) {
                scope.Log(u"the download address is not http or https; refused");
                return;
            }
            bought.strDownloadUrl = spItem->downloadUrl.value;
            return;
        }
    }
    scope.Log(u"the order names no item for the track");
}

bool MGCommerce::RegisterDRMLicense(const CWString& strLicense)
{
    CLogScope scope(eLogStore, u"ECommMG::RegisterDRMLicense");
    // The licence is the account's secret: only its size is logged.
    scope.Log(u"license data: %d characters", strLicense.GetLength());
    const bool bStored = m_drm.StoreLicense(strLicense);
    scope.Log(bStored ? u"stored" : u"not stored");
    return bStored;
}

bool MGCommerce::RegisterPendingLicenses()
{
    MGGetPendingLicensesRequest request;
    request.machineDrmData.Set(m_drm.GetClientInfo());
    request.clientMacAddress.Set(m_strMacAddress);
    const auto spResult = m_licensing.GetPendingLicenses(request, m_session.Get());
    // Nothing is stored unless the whole answer succeeded.
    if (!spResult || !MGIsSuccess(spResult->resultCode))
        return false;
    bool bAllStored = true;
    for (const CWString& strLicense : spResult->licenses) {
        // One failure does not stop the loop: with an empty text, then X, then Y, where X fails,
        // the empty one is skipped, Y is still tried and the result is false.
        if (strLicense.IsNotEmpty() && !RegisterDRMLicense(strLicense))
            bAllStored = false;
    }
    return bAllStored;
}

CWString MGCommerce::GetPurchaseErrorText(int nCode)
{
    switch (nCode) {
    case 1:
        return Translate(u"Shopping cart is empty.");
    case 2:
    case 3:
        return Translate(u"Insufficient balance.");
    case 4:
        return Translate(u"DRM system needs update.");
    case 5:
        return Translate(u"Invalid machine data.");
    default:
        // An empty text means the code has no wording of its own.
        return CWString();
    }
}
