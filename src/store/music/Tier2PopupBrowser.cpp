/*
 * Shows a partner's login or checkout page in a popup and decides at each top-level navigation
 * whether the visit is over. The browser hands the target address to the popup, which has
 * ReadTier2Navigation judge it together with the page being left and the store's configuration.
 * When the visit is over, a login token goes straight to the store's commerce object, while a
 * checkout's order id and token stay in the popup's members; then the popup closes itself. The
 * cancellation page and the logout cookies are worked out from the same configuration.
 */
#include "store/music/Tier2PopupBrowser.h"

#include "core/Encoding.h"
#include "core/WStringArray.h"
#include "platform/window/Message.h"
#include "platform/window/WinUser.h"
#include "store/config/StoreConfiguration.h"
#include "store/music/ZezudIriECommerce.h"
#include "store/music/ZezudIriStore.h"
#include "system/log/LogScope.h"
#include "system/net/SimpleUrl.h"
#include "system/tools/Translation.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/WndRef.h"
#include "ui/main/webviews/SimpleWebBrowser.h"

namespace {

constexpr int kPopupWidth = 930;
constexpr int kLoginHeight = 570;
constexpr int kCheckoutHeight = 720;

// The address lies at the reference: the same scheme, host and port, and a path that begins
// with the reference's (neither compared by case).
bool IsAtAddress(const CWString& strAddress, const CWString& strReference)
{
    // An address missing from the configuration matches nothing; without this test it would depend
    // on how an empty text parses.
    if (strReference.IsEmpty())
        return false;
    const CCrackedUrl address(strAddress);
    const CCrackedUrl reference(strReference);
    if (address.m_bFailed || reference.m_bFailed || reference.m_strHost.IsEmpty())
        return false;
    // The address's path is cut to the reference's length: a reference "/Done" accepts
    // "/done/next", but "/Do" is too short to match. The query is not compared, so parameters do
    // not matter.
    return address.m_nScheme == reference.m_nScheme && address.m_nPort == reference.m_nPort &&
           address.m_strHost.CompareNoCase(reference.m_strHost) == 0 &&
           address.m_strUrlPath.Left(reference.m_strUrlPath.GetLength()).CompareNoCase(reference.m_strUrlPath) == 0;
}

// The named value of the address's query, as written; empty without one.
CWString QueryValue(const CWString& strAddress, const char16_t* pszName)
{
    return CParsedURL(strAddress).GetQueryValue(pszName, false);
}

CWString DecodedQueryValue(const CWString& strAddress, const char16_t* pszName)
{
    // Percent escapes are decoded but a plus sign stays a plus, not a space: "a%2Fb+c" becomes
    // "a/b+c".
    CWString strValue = QueryValue(strAddress, pszName);
    UrlDecode(strValue, u'%', EEscapedEscape::Decode, EPlusSign::Keep);
    return strValue;
}

// The partner site's home over the scheme: the checkout page's host.
CWString PartnerHome(const VXMNStoreConfiguration& configuration, const char16_t* pszScheme)
{
    // Only the host is taken over, not the page's port or path. The result is empty when the page
    // does not parse, which callers must test before comparing with it.
    const CCrackedUrl checkout(configuration.m_strPartnerCheckoutPage);
    if (checkout.m_bFailed || checkout.m_strHost.IsEmpty())
        return CWString();
    return CWString(pszScheme) + u"://" + checkout.m_strHost + u"/";
}

} // namespace

CWString PartnerCancellationPage(const VXMNStoreConfiguration& configuration)
{
    // The sign-up page is used only when the checkout page does not parse or has no host.
    for (const CWString* pPage : {&configuration.m_strPartnerCheckoutPage, &configuration.m_strSignUpPage}) {
        const CCrackedUrl page(*pPage);
        if (page.m_bFailed || page.m_strHost.IsEmpty())
            continue;
        // The page's own scheme and authority, as the configuration wrote them.
        const int nAuthority = pPage->Find(u"://") + 3;
        int nEnd = pPage->GetLength();
        for (char16_t ch : {u'/', u'?', u'#'}) {
            const int nAt = pPage->Find(ch, nAuthority);
            if (nAt >= 0 && nAt < nEnd)
                nEnd = nAt;
        }
        return pPage->Left(nEnd) + u"/Cancel.html";
    }
    return CWString();
}

SPartnerCookies ReadPartnerLogoutCookies(const VXMNStoreConfiguration& configuration)
{
    SPartnerCookies cookies;
    // The cookies belong to the login page's host. Without one the result stays empty, names
    // included, even when the configuration lists some.
    const CCrackedUrl login(configuration.m_strPartnerLoginPage);
    if (login.m_bFailed || login.m_strHost.IsEmpty())
        return cookies;
    cookies.strHost = login.m_strHost;
    CWStringArray astrNames;
    (void)astrNames.Split(configuration.m_strPartnerLogoutCookieList, u"|", true, ESplitEmpty::DropAll);
    for (int i = 0; i < astrNames.GetSize(); ++i)
        cookies.astrNames.push_back(astrNames[i]);
    return cookies;
}

namespace {

STier2Navigation ReadLoginNavigation(const VXMNStoreConfiguration& configuration, const CWString& strTarget,
                                     const CWString& strCurrent)
{
    STier2Navigation navigation;
    // A login is complete when the browser leaves the response page for the response home, so both
    // addresses have to match; either alone changes nothing.
    if (!configuration.m_bPartnerLogin || !IsAtAddress(strTarget, configuration.m_strPartnerLoginResponseHome) ||
        !IsAtAddress(strCurrent, configuration.m_strPartnerLoginResponseUrl))
        return navigation;
    navigation.bClose = true;
    navigation.bLogin = true;
    // The values are in the address of the page being left, not in the target's. The token is
    // decoded, while "ep" is passed on exactly as written.
    navigation.strToken = DecodedQueryValue(strCurrent, u"token");
    navigation.strExtraParameters = QueryValue(strCurrent, u"ep");
    return navigation;
}

STier2Navigation ReadCheckoutNavigation(const VXMNStoreConfiguration& configuration, const CWString& strTarget,
                                        const CWString& strCurrent)
{
    STier2Navigation navigation;
    const CCrackedUrl target(strTarget);
    const CCrackedUrl checkout(configuration.m_strPartnerCheckoutPage);
    const bool bPartnerHost = !target.m_bFailed && !checkout.m_bFailed && checkout.m_strHost.IsNotEmpty() &&
                              target.m_strHost.CompareNoCase(checkout.m_strHost) == 0;
    // A checkout ends on the way to the partner host's "CheckOut.aspx" with a query. The order id
    // and the token are again read from the page being left.
    if (bPartnerHost && target.m_strUrlPath.CompareEnd(u"CheckOut.aspx", ECase::Insensitive) == 0 &&
        target.m_strExtra.StartsWith(u"?", ECase::Sensitive)) {
        navigation.bClose = true;
        navigation.strOrderId = QueryValue(strCurrent, u"og");
        navigation.strToken = DecodedQueryValue(strCurrent, u"token");
        return navigation;
    }
    const CWString strHttpHome = PartnerHome(configuration, u"http");
    const CWString strHttpsHome = PartnerHome(configuration, u"https");
    // Any plain http address on the partner's host closes the popup, but over https only the bare
    // home does: "/" closes, "/help" does not. The empty test matters, because without a host the
    // prefix would have length 0 and match every target. A close of this kind carries no order id
    // or token.
    navigation.bClose = strHttpHome.IsNotEmpty() &&
                        (strTarget.Left(strHttpHome.GetLength()).CompareNoCase(strHttpHome) == 0 ||
                         strTarget.CompareNoCase(strHttpsHome) == 0);
    return navigation;
}

// The popup's page: every navigation goes to the popup first.
class CTier2Browser final : public ZNSimpleWebBrowser {
public:
    CTier2Browser(VXZezudIriTier2PopupBrowser* pPopup, const CWString& strStartUrl)
        : ZNSimpleWebBrowser(strStartUrl, false, true), m_pPopup(pPopup)
    {
    }
    bool OnBeforeNavigate(const CWString& strUrl, const CWString&, CWString&, bool bTopLevel) override
    {
        // Navigations inside frames are answered here without asking the popup, so embedded
        // content cannot close it.
        return bTopLevel && m_pPopup && m_pPopup->OnBeforeNavigate(strUrl) != 0;
    }

private:
    VXZezudIriTier2PopupBrowser* m_pPopup;
};

} // namespace

STier2Navigation ReadTier2Navigation(PopupBrowserMode eMode, const VXMNStoreConfiguration& configuration,
                                     const CWString& strTarget, const CWString& strCurrent)
{
    return eMode == PopupBrowserMode::Login ? ReadLoginNavigation(configuration, strTarget, strCurrent)
                                            : ReadCheckoutNavigation(configuration, strTarget, strCurrent);
}

VXZezudIriTier2PopupBrowser::VXZezudIriTier2PopupBrowser(VXZezudIriStore* pStore, PopupBrowserMode eMode,
                                                         const CWString& strStartUrl)
    : m_pStore(pStore), m_eMode(eMode), m_strStartUrl(strStartUrl)
{
}

VXZezudIriTier2PopupBrowser::~VXZezudIriTier2PopupBrowser()
{
    // Still set only when OnDestroying has not run, since that resets it; the browser is therefore
    // not destroyed twice.
    if (m_spBrowser)
        m_spBrowser->DestroyBrowser();
}

CWString VXZezudIriTier2PopupBrowser::GetTitle()
{
    return Translate(m_eMode == PopupBrowserMode::Login ? u"Login" : u"Checkout");
}

VXSize VXZezudIriTier2PopupBrowser::GetIdealSize()
{
    return VXSize(kPopupWidth, m_eMode == PopupBrowserMode::Checkout ? kCheckoutHeight : kLoginHeight);
}

void VXZezudIriTier2PopupBrowser::OnCreateChildren()
{
    VXPopupWnd::OnCreateChildren();
    // The popup owns the browser, which keeps a plain pointer back to it. The popup's window must
    // already exist, as it becomes the browser's parent.
    m_spBrowser = std::make_unique<CTier2Browser>(this, m_strStartUrl);
    (void)m_spBrowser->Create(VXWndRef::FromHwnd(GetHwnd()));
}

void VXZezudIriTier2PopupBrowser::LayoutChildren(VXLayoutRect& area)
{
    const VXRect rc = area.GetArea(0);
    // SWP_NOZORDER makes the null insert-after window ignored, and SWP_NOACTIVATE keeps a layout
    // from taking the focus.
    if (m_spBrowser && m_spBrowser->GetHwnd())
        (void)::SetWindowPos(m_spBrowser->GetHwnd(), nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
}

void VXZezudIriTier2PopupBrowser::OnDestroying()
{
    // The browser goes before the base class finishes the destruction. Once it is reset, the null
    // tests in LayoutChildren and OnBeforeNavigate turn later calls into no-ops.
    if (m_spBrowser)
        m_spBrowser->DestroyBrowser();
    m_spBrowser.reset();
    VXPopupWnd::OnDestroying();
}

int VXZezudIriTier2PopupBrowser::OnBeforeNavigate(const CWString& strTarget)
{
    CLogScope scope(eLogStore, u"VXZezudIriTier2PopupBrowser::OnBeforeNavigate");
    if (!m_pStore || !m_spBrowser)
        return 0;
    const STier2Navigation navigation = ReadTier2Navigation(m_eMode, m_pStore->GetStoreConfiguration(), strTarget,
                                                            m_spBrowser->GetLocationURL());
    if (!navigation.bClose)
        return 0;
    if (navigation.bLogin) {
        // The token and its extra parameters are credentials: they stay out of the log.
        scope.Log(u"Login token of %d characters", navigation.strToken.GetLength());
        VXStoreLoginInfo info(true, navigation.strToken, navigation.strExtraParameters);
        CWString strMessage;
        (void)m_pStore->GetCommerce()->Login(&info, strMessage);
    } else {
        // Both are overwritten at every checkout close, so leaving by way of the partner's home
        // sets them empty.
        m_strOrderId = navigation.strOrderId;
        m_strCheckoutToken = navigation.strToken;
    }
    (void)::PostMessageW(GetHwnd(), WM_CLOSE, 0, 0);
    // The close was posted, not sent: this call comes from the browser itself, and closing at once
    // could destroy the browser while its own method is still running.
    return 1;
}
