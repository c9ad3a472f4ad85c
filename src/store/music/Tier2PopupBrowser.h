#pragma once
// VXZezudIriTier2PopupBrowser: the modal window with an embedded browser in which a partner
// edition's own web site logs the user in (it hands back a login token) or checks the cart out
// (it takes the cart by its token and hands back an order id). Every navigation of its page
// passes ReadTier2Navigation; when the page reaches the agreed return address the popup takes
// the values out of the address, closes and cancels the navigation.
// Rulings:
// - Return addresses are met by their parsed scheme, host and path, never by a piece of text
//   anywhere in the address: a page elsewhere that carries the return address in its own
//   query closes nothing and logs nobody in.
// - The partner site's home addresses are those of the checkout page's host, over http and
//   https.
// - A login token is percent-decoded with "+" kept as it stands.
// - Logout deletes the partner's login cookies for an https login page too, not only for an
//   http one: a session cookie of a secure site is no less a login.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "ui/framework/kit/PopupWnd.h"

class VXMNStoreConfiguration;
class VXZezudIriStore;
class ZNSimpleWebBrowser;

enum class PopupBrowserMode { Login = 0, Checkout = 1 };

// What the popup does with one navigation: let it go on, or close, with the values it read.
struct STier2Navigation {
    bool bClose = false;
    bool bLogin = false; // log in with the token and the extra parameters
    CWString strToken;   // the login token, or the checkout token; decoded
    CWString strExtraParameters;
    CWString strOrderId;
};

// The decision for a navigation from the current location to the target address.
STier2Navigation ReadTier2Navigation(PopupBrowserMode eMode, const VXMNStoreConfiguration& configuration,
                                     const CWString& strTarget, const CWString& strCurrent);

// The partner site's cookies that a logout deletes: the named ones of the login page's host,
// whether that page is http or https; no host when the login page names none.
struct SPartnerCookies {
    CWString strHost;
    std::vector<CWString> astrNames;
};
SPartnerCookies ReadPartnerLogoutCookies(const VXMNStoreConfiguration& configuration);

// The subscription cancellation page, "Cancel.html" on the partner's site (the checkout page's
// host), else on the music service's own site (the sign-up page's host); empty when neither
// names a host.
CWString PartnerCancellationPage(const VXMNStoreConfiguration& configuration);

class VXZezudIriTier2PopupBrowser final : public VXPopupWnd {
public:
    VXZezudIriTier2PopupBrowser(VXZezudIriStore* pStore, PopupBrowserMode eMode, const CWString& strStartUrl);
    ~VXZezudIriTier2PopupBrowser() override;

    const char* GetTypeName() const override { return "VXZezudIriTier2PopupBrowser"; }
    CWString GetTitle() override;
    VXSize GetIdealSize() override;
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;

    // 1 cancels the navigation.
    int OnBeforeNavigate(const CWString& strTarget);
    CWString GetOrderId() const { return m_strOrderId; }
    CWString GetCheckoutToken() const { return m_strCheckoutToken; }

protected:
    void OnDestroying() override;

private:
    VXZezudIriStore* m_pStore;
    PopupBrowserMode m_eMode;
    std::unique_ptr<ZNSimpleWebBrowser> m_spBrowser;
    CWString m_strStartUrl;
    CWString m_strOrderId;
    CWString m_strCheckoutToken;
};
