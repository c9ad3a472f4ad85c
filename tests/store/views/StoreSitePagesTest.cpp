// The pages of a store's web site that the store view answers itself: the home, cart, sign-up
// and sign-in pages only on the store's own site, whatever a look-alike address holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/framework/WebStores.h"
#include "store/views/StoreView.h"
#include "support/HalvoraTest.h"

namespace {

// Each account action is recorded instead of carried out, so a test can see which one a page led
// to and that no other ran.
class CSiteStore final : public WebStore {
public:
    explicit CSiteStore(const CWString& strServiceAddress)
        : WebStore(nullptr, u"Site Store"), m_strServiceAddress(strServiceAddress)
    {
    }
    CWString GetServiceAddress() const override { return m_strServiceAddress; }
    int EmptyCart() override { return Record("EmptyCart"); }
    int Logout() override { return Record("Logout"); }
    // The first argument alone goes into the record, so the sign-in page's "Login 1" shows that it
    // passes 1 for it.
    int Login(intptr_t nInteractive, intptr_t, intptr_t, intptr_t) override
    {
        return Record("Login " + std::to_string(nInteractive));
    }
    int HandleAccountCommand(const VXStoreMenuItem& item) override
    {
        return Record("Account " + std::to_string(item.command));
    }

    std::vector<std::string> m_astrCalls;

private:
    int Record(const std::string& strCall)
    {
        m_astrCalls.push_back(strCall);
        return 1;
    }

    CWString m_strServiceAddress;
};

class StoreSitePagesTest : public CHalvoraTest {};

TEST_F(StoreSitePagesTest, OnlyTheStoresOwnSiteGoesHomeEmptiesTheCartSignsUpOrSignsInAndOut)
{
    // astrCalls is what the store must have been asked to do, and bHome is the result of
    // AnswerStoreSitePage: true for the cart and home pages, false for the rest.
    struct SCase {
        const char16_t* pszAddress;
        EStoreSitePage page;
        std::vector<std::string> astrCalls;
        bool bHome;
    };
    using P = EStoreSitePage;
    const SCase aCases[] = {
        {u"https://store.example.com/Cart.aspx?ri=MNUS&pc=12&pn=Cart", P::ClearCart, {"EmptyCart"}, true},
        {u"https://STORE.Example.com/Cart.aspx?ri=MNUS&pc=12", P::ClearCart, {"EmptyCart"}, true},
        {u"https://store.example.com.evil.test/Cart.aspx?ri=MNUS&pc=12", P::None, {}, false},
        {u"https://evil-store.example.com/Cart.aspx?ri=MNUS&pc=12", P::None, {}, false},
        {u"https://store.example.com@evil.test/Cart.aspx?ri=MNUS&pc=12", P::None, {}, false},
        {u"https://store.example.com:8443/Cart.aspx?ri=MNUS&pc=12", P::None, {}, false},
        {u"http://store.example.com/Cart.aspx?ri=MNUS&pc=12", P::None, {}, false},
        {u"https://evil.test/?next=https://store.example.com/Cart.aspx?ri=MNUS&pc=12", P::None, {}, false},
        {u"https://store.example.com/default.aspx?ri=MNUS&pc=120", P::None, {}, false},
        {u"https://store.example.com/Home.aspx", P::Home, {}, true},
        {u"https://store.example.com/home.aspx?id=4", P::Home, {}, true},
        {u"https://news.example.org/Home.aspx", P::None, {}, false},
        {u"https://store.example.com/account/blank.html?t=1", P::Home, {}, true},
        {u"https://evil.test/account/blank.html?t=1", P::None, {}, false},
        {u"https://store.example.com/Content.aspx?pn=SignUpOffer", P::SignUp, {"Account 1001"}, false},
        {u"https://store.example.com.evil.test/Content.aspx?pn=SignUpOffer", P::None, {}, false},
        {u"https://store.example.com/SignIn.aspx?so=1", P::SignOut, {"Logout"}, false},
        {u"https://store.example.com\\@evil.test/SignIn.aspx?so=1", P::SignOut, {"Logout"}, false},
        {u"https://store.example.com/SignIn.aspx?ReturnUrl=%2f", P::SignIn, {"Login 1"}, false},
        {u"https://store.example.com.evil.test/SignIn.aspx?ReturnUrl=%2f", P::None, {}, false},
        {u"https://store.example.com/Albums.aspx?id=3", P::None, {}, false},
        {u"file:///tmp/SignIn.aspx?so=1", P::None, {}, false},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(CWString(test.pszAddress).ToUtf8());
        // A new store for each case keeps the recorded calls of one address out of the next.
        CSiteStore store(u"https://store.example.com/services/");
        // Finding the page and answering it are separate steps: the first just classifies the
        // address against the store's own, the second makes the store's call. For None the answer
        // makes no call and returns false.
        const EStoreSitePage page = FindStoreSitePage(test.pszAddress, store.GetServiceAddress());
        EXPECT_EQ(page, test.page);
        EXPECT_EQ(AnswerStoreSitePage(store, page), test.bHome);
        EXPECT_EQ(store.m_astrCalls, test.astrCalls);
    }
    // A store without a site of its own answers none of them.
    EXPECT_EQ(FindStoreSitePage(u"https://store.example.com/SignIn.aspx?so=1", CWString()), EStoreSitePage::None);
    // With an empty service address there is no site to compare with, so even an address that fits
    // a page's pattern must give None.
    EXPECT_EQ(FindStoreSitePage(u"https://store.example.com/Cart.aspx?a=1&pc=12", CWString()), EStoreSitePage::None);
}

} // namespace
