#include "store/music/ZezudIriECommerce.h"

#include "library/storage/MediaFile.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/UiThread.h"
#include "platform/window/WinUser.h"
#include "store/account/StoreCredentials.h"
#include "store/framework/Store.h"
#include "store/framework/StoreFields.h"
#include "store/music/MNCommerce.h"
#include "store/music/ZezudIriStore.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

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

int ECommBase::WaitForLogin()
{
    WaitForExit();
    return 1;
}

int ECommBase::StartBackgroundLogin()
{
    return Start(THREAD_PRIORITY_BELOW_NORMAL, FALSE);
}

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

bool ECommBase::Relogin()
{
    if (!IsSignedIn())
        return false;
    VXStoreLoginInfo info;
    {
        const std::lock_guard lock(m_lock);
        info.userName = m_properties.GetString(u"VXStore: Username");
        info.password = m_strPassword;
    }
    (void)Logout();
    CWString strMessage;
    return Login(&info, strMessage);
}

int ECommBase::Purchase(CMediaFile* pFile, const VXStoreAsset& asset)
{
    const CWString strSymbol = asset.currency.CompareNoCase(u"USD") == 0 ? CWString(u"$") : CWString();
    const CWString strQuestion = CWString::FormatNew(
        Translate(u"%s%s (%s)\r\nPlease click 'Yes' to confirm your purchase.").GetString(), strSymbol.GetString(),
        asset.price.GetString(), asset.currency.GetString());
    if (AskMessageBox(strQuestion, Translate(u"Confirm"), MB_YESNO, IDNO) != IDYES)
        return 1;
    CWString strError;
    if (PurchaseItem(pFile, asset, strError))
        return 0;
    ShowMessageBox(Translate(u"An error occurred while trying to purchase this content.\r\n") + strError,
                   Translate(u"Information"));
    return 1;
}

int ECommBase::Thread()
{
    CLogScope scope(eLogStore, u"ECommBase::BackgroundLoginThread");
    VXStore* pStore = m_pStore;
    auto* pMusicStore = dynamic_cast<VXZezudIriStore*>(pStore);
    if (!pMusicStore)
        return 0;
    VXStoreLoginInfo info;
    {
        VXStoreCredentials credentials(pMusicStore->GetAccount());
        if (!credentials.GetStoredLogin(info.userName, info.password))
            return 0;
    }
    pStore->SetReady(false);
    if (IStoreHost* pHost = pStore->GetHost())
        pHost->PostStoreNotification(0);
    CWString strMessage;
    SetLoginFailure(ELoginFailure::None);
    int nResult = Login(&info, strMessage) && GetLoginMessage().IsEmpty() ? 1 : 0;
    if (!nResult) {
        (void)Logout();
        if (GetLastLoginFailure() == ELoginFailure::Rejected) {
            scope.Log(u"The service refused the automatic login of %s; it is turned off", info.userName.GetString());
            VXStoreCredentials(pMusicStore->GetAccount()).SetCredentials(info.userName, info.password, false);
            const CWString strText = CWString::FormatNew(
                Translate(u"%s did not accept the stored user name and password, so the automatic login is now "
                          u"off. Please log in again.")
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

ECommZezudIri::~ECommZezudIri()
{
    Stop();
}

bool ECommZezudIri::Login(VXStoreLoginInfo* pInfo, CWString& strMessage)
{
    if (!m_pMusicStore || !pInfo) {
        strMessage = Translate(u"Unknown error.");
        return false;
    }
    VXZezudIriSoap& soap = m_pMusicStore->GetSoap();
    int nLogin = 0;
    if (pInfo->token.IsNotEmpty() && pInfo->extraParameters.IsNotEmpty()) {
        m_pMusicStore->SetString(u"Tier2 Ecomm: Login Token", pInfo->token);
        m_pMusicStore->SetString(u"Tier2 Ecomm: Login Extra Parameters", pInfo->extraParameters);
        nLogin = soap.PartnerLogin(pInfo->token, strMessage);
    } else {
        CWString strError;
        bool bRejected = false;
        const CWString strToken = soap.GetAuthToken(pInfo->userName, pInfo->password, strError, &bRejected);
        if (strToken.IsEmpty()) {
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
    SetLoginFailure(ELoginFailure::None);
    return ECommBase::Login(pInfo, strMessage);
}

int ECommZezudIri::Logout()
{
    if (m_pMusicStore)
        m_pMusicStore->GetSoap().Logout();
    return ECommBase::Logout();
}

bool ECommZezudIri::PurchaseItem(CMediaFile* pFile, const VXStoreAsset& asset, CWString&)
{
    if (!pFile || !m_pMusicStore)
        return false;
    const MNLineItem line = MakeStoreItemLine(
        pFile->GetString(u"Name"), asset.code, asset.price, (asset.kind & kAssetWholeAlbum) != 0,
        pFile->GetString(kStoreFieldAlbumId), pFile->GetString(kStoreFieldTrackId));
    VXZezudIriSoap& soap = m_pMusicStore->GetSoap();
    (void)EmptyCart();
    return soap.AddItemToCart(line) && soap.PriceCart() && soap.PurchaseCart();
}

int ECommZezudIri::EmptyCart()
{
    return m_pMusicStore ? m_pMusicStore->GetSoap().EmptyCart() : 0;
}
