// The partner edition's popup browser: which navigations of the partner's login and checkout
// pages close it and what it reads from the addresses; the partner checkout without a page.

#include <gtest/gtest.h>

#include <string>

#include "store/config/StoreConfiguration.h"
#include "store/music/Tier2PopupBrowser.h"
#include "support/HalvoraTest.h"

namespace {

// Each test starts from the same four settings, because gtest builds a new fixture for every test.
// Tests may therefore overwrite m_config freely; nothing they change reaches the next one.
class Tier2PopupBrowserTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_config.m_bPartnerLogin = true;
        // The login needs two matches at once: the page being left must be this response address
        // and the target must be the home address below. Rows in the login test break one match at
        // a time to show that a single one is not enough.
        m_config.m_strPartnerLoginResponseUrl = u"https://login.partner.example/LoginResponse.aspx";
        m_config.m_strPartnerLoginResponseHome = u"https://www.partner.example/Home";
        // The checkout rows are judged against this page's host, shop.partner.example. Its own
        // path and query, /Cart/Start.aspx?store=1, do not have to appear in a navigation that
        // closes the popup.
        m_config.m_strPartnerCheckoutPage = u"https://shop.partner.example/Cart/Start.aspx?store=1";
    }
    VXMNStoreConfiguration m_config;
};

TEST_F(Tier2PopupBrowserTest, TheLoginReturnGivesTheDecodedTokenAndOnlyTheAgreedAddressesCount)
{
    // The target is the address about to be opened and the current one is the page being left. The
    // token and the extra parameters come from the current address, so the target alone tells
    // nothing about the user.
    const struct {
        const char* pszCase;
        const char16_t* pszTarget;
        const char16_t* pszCurrent;
        bool bClose;
        const char* pszToken;
        // The ep parameter is handed on still encoded, x%2By staying x%2By. The token is decoded:
        // in ab%2Bc+d%3D the %2B becomes a plus, the plain plus stays a plus instead of turning
        // into a space, and %3D becomes an equals sign, which gives ab+c+d=.
        const char* pszExtra;
    } aCases[] = {
        {"the return", u"https://www.partner.example/Home/Welcome.aspx",
         u"https://login.partner.example/LoginResponse.aspx?token=ab%2Bc+d%3D&ep=x%2By&lang=es", true,
         "ab+c+d=", "x%2By"},
        {"any case", u"HTTPS://WWW.PARTNER.EXAMPLE/home", u"https://LOGIN.partner.example/loginresponse.aspx?Token=t1",
         true, "t1", ""},
        {"another page", u"https://www.partner.example/Home", u"https://login.partner.example/Form.aspx?token=t1",
         false, "", ""},
        {"the return address in another site's query", u"https://www.partner.example/Home",
         u"https://evil.example/?u=https://login.partner.example/LoginResponse.aspx&token=stolen", false, "", ""},
        {"the home address in another site's query", u"https://evil.example/?next=https://www.partner.example/Home",
         u"https://login.partner.example/LoginResponse.aspx?token=t1", false, "", ""},
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszCase);
        const STier2Navigation navigation = ReadTier2Navigation(PopupBrowserMode::Login, m_config, test.pszTarget,
                                                                test.pszCurrent);
        EXPECT_EQ(navigation.bClose, test.bClose);
        // In login mode the two flags go together: a navigation that does not close the popup must
        // not be reported as a login either.
        EXPECT_EQ(navigation.bLogin, test.bClose);
        // The refused rows expect an empty token although their current addresses carry one, so a
        // caller that looked at the token without checking bClose would still get nothing.
        EXPECT_EQ(navigation.strToken.ToUtf8(), test.pszToken);
        EXPECT_EQ(navigation.strExtraParameters.ToUtf8(), test.pszExtra);
    }
    // The same pair of pages as in the first row, with a plain token, would close the popup while
    // the setting is on, so the refusal below comes from the flag alone.
    m_config.m_bPartnerLogin = false;
    EXPECT_FALSE(ReadTier2Navigation(PopupBrowserMode::Login, m_config,
                                     u"https://www.partner.example/Home/Welcome.aspx",
                                     u"https://login.partner.example/LoginResponse.aspx?token=t1")
                     .bClose)
        << "without the partner login no navigation is taken";
}

TEST_F(Tier2PopupBrowserTest, TheCheckoutReturnGivesTheOrderAndTheHomeAddressesClose)
{
    const struct {
        const char* pszCase;
        const char16_t* pszTarget;
        const char16_t* pszCurrent;
        bool bClose;
        // Taken from og in the page being left. A return without og still closes the popup and
        // still gives its token, so callers must be ready for an empty order id.
        const char* pszOrder;
        const char* pszToken;
    } aCases[] = {
        {"the return", u"https://shop.partner.example/Cart/CheckOut.aspx?done=1",
         u"https://shop.partner.example/Cart/Pay.aspx?og=O-17&token=c%2B1", true, "O-17", "c+1"},
        {"a return without og", u"https://shop.partner.example/Cart/checkout.aspx?done=1",
         u"https://shop.partner.example/Cart/Pay.aspx?token=c1", true, "", "c1"},
        {"CheckOut.aspx on another host", u"https://evil.example/CheckOut.aspx?x=1",
         u"https://shop.partner.example/Cart/Pay.aspx?og=O-17&token=c1", false, "", ""},
        {"the http home with a path", u"http://shop.partner.example/anything/else", u"", true, "", ""},
        {"the https home", u"https://shop.partner.example/", u"", true, "", ""},
        {"the https home with a path", u"https://shop.partner.example/Cart/Review.aspx", u"", false, "", ""},
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszCase);
        const STier2Navigation navigation = ReadTier2Navigation(PopupBrowserMode::Checkout, m_config, test.pszTarget,
                                                                test.pszCurrent);
        EXPECT_EQ(navigation.bClose, test.bClose);
        // Closing in checkout mode must not look like a login, even when a token was read, as in
        // the first two rows.
        EXPECT_FALSE(navigation.bLogin);
        EXPECT_EQ(navigation.strOrderId.ToUtf8(), test.pszOrder);
        // The checkout token is decoded like the login token: c%2B1 becomes c+1.
        EXPECT_EQ(navigation.strToken.ToUtf8(), test.pszToken);
    }
}

} // namespace

namespace {

TEST_F(Tier2PopupBrowserTest, LogoutDeletesTheListedCookiesOfTheLoginPagesHostOverHttpAndHttps)
{
    const struct {
        const char* pszCase;
        const char16_t* pszLoginPage;
        // Names are separated by a bar. Empty pieces are dropped, so |a||b| gives two names, a and
        // b, not five.
        const char16_t* pszList;
        const char* pszHost;
        std::vector<CWString> astrNames;
    } aCases[] = {
        {"http",
         u"http://login.partner.example/Login.aspx?r=MNUS",
         u"u2|yn|sh|CtnxawCpe|jgm",
         "login.partner.example",
         {u"u2", u"yn", u"sh", u"CtnxawCpe", u"jgm"}},
        {"https, with a port",
         u"https://login.partner.example:8443/Login.aspx",
         u"u2",
         "login.partner.example",
         {u"u2"}},
        {"empty names dropped", u"https://login.partner.example/", u"|a||b|", "login.partner.example", {u"a", u"b"}},
        {"no login page", u"", u"u2", "", {}},
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszCase);
        // Both settings are written on every round, so no row sees the page or the list of the row
        // before it.
        m_config.m_strPartnerLoginPage = test.pszLoginPage;
        m_config.m_strPartnerLogoutCookieList = test.pszList;
        const SPartnerCookies cookies = ReadPartnerLogoutCookies(m_config);
        EXPECT_EQ(cookies.strHost.ToUtf8(), test.pszHost);
        // The vectors are compared whole, so the names must also keep the order of the list.
        // Without a login page there is no host to delete from, and the names stay empty although
        // the list holds u2.
        EXPECT_EQ(cookies.astrNames, test.astrNames);
    }
}

TEST_F(Tier2PopupBrowserTest, TheCancellationPageIsOnThePartnersSiteElseOnTheMusicServicesOwn)
{
    const struct {
        const char16_t* pszCheckoutPage;
        const char16_t* pszSignUpPage;
        const char* pszPage;
    } aCases[] = {
        {u"https://shop.partner.example/Cart/Start.aspx?store=1", u"https://www.zezudiri.com/default.aspx?ri=MNUS",
         "https://shop.partner.example/Cancel.html"},
        {u"http://shop.partner.example:8080?x=1", u"", "http://shop.partner.example:8080/Cancel.html"},
        {u"", u"https://www.zezudiri.com/default.aspx?ri=MNUS&pn=SignUpOffer", "https://www.zezudiri.com/Cancel.html"},
        {u"not an address", u"", ""},
        {u"", u"", ""},
    };
    for (const auto& test : aCases) {
        m_config.m_strPartnerCheckoutPage = test.pszCheckoutPage;
        m_config.m_strSignUpPage = test.pszSignUpPage;
        // A checkout page that is no address gives an empty result here, as two empty settings do,
        // so callers have to expect an empty string.
        EXPECT_EQ(PartnerCancellationPage(m_config).ToUtf8(), test.pszPage)
            << CWString(test.pszCheckoutPage).ToUtf8() << " / " << CWString(test.pszSignUpPage).ToUtf8();
    }
}

} // namespace
