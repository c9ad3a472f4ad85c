// The store view's browser: the store holds its registration from the browser's attach to its
// close, once each, however the browser goes; and a navigation is the view's to decide.

#include <gtest/gtest.h>

#include <vector>

#include "store/framework/WebStores.h"
#include "store/views/StoreView.h"
#include "store/views/StoreWebBrowser.h"
#include "support/HalvoraTest.h"

namespace {

// Logs the flag of every RegisterFileAssociations call in order, so a test can compare the whole
// sequence and notice a repeated call as well as a lacking one.
class CRegisteringStore final : public WebStore {
public:
    CRegisteringStore() : WebStore(nullptr, u"Registering") {}
    int RegisterFileAssociations(bool bRegister) override
    {
        m_abCalls.push_back(bRegister);
        return 1;
    }
    std::vector<bool> m_abCalls;
};

class StoreWebBrowserTest : public CHalvoraTest {};

TEST_F(StoreWebBrowserTest, TheStoreRegistersAtTheAttachAndUnregistersOnceAtTheCloseOrTheEnd)
{
    for (const bool bClosedFirst : {true, false}) {
        SCOPED_TRACE(bClosedFirst ? "closed, then deleted" : "deleted without a close");
        CRegisteringStore store;
        // Store and view are declared outside the inner block, so they outlive the browser and the
        // log can still be read after its destructor has run.
        VXStoreView view;
        {
            VXStoreWebBrowser browser(view, store);
            EXPECT_TRUE(store.m_abCalls.empty()) << "registered before the pages could get the object";
            browser.AttachAutomation();
            // The repeated attach must leave the log at {true}; a second registration would make
            // it {true, true}.
            browser.AttachAutomation();
            EXPECT_EQ(store.m_abCalls, std::vector<bool>{true});
            if (bClosedFirst)
                browser.DestroyBrowser();
        }
        // With bClosedFirst the destructor runs after DestroyBrowser and must not add another
        // false; without it, the destructor is what has to add the one false.
        EXPECT_EQ(store.m_abCalls, (std::vector<bool>{true, false}));
    }
}

TEST_F(StoreWebBrowserTest, ACommandFromNoPageOfTheStoreIsCancelledAndAnyOtherAddressGoesOn)
{
    CRegisteringStore store;
    VXStoreView view;
    VXStoreWebBrowser browser(view, store);
    struct SCase {
        const char16_t* pszAddress;
        bool bCancelled;
    };
    // The second address carries the command text inside its query, so a check that looked for the
    // scheme anywhere in the address would wrongly cancel it.
    const SCase aCases[] = {
        {u"vxstore://command?type=signup", true},
        {u"https://site.example/?next=vxstore://command?type=signup", false},
        {u"file:///tmp/page.html", false},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(CWString(test.pszAddress).ToUtf8());
        CWString strRedirect;
        EXPECT_EQ(browser.OnBeforeNavigate(test.pszAddress, CWString(), strRedirect, true), test.bCancelled);
        EXPECT_TRUE(strRedirect.IsEmpty());
    }
}

} // namespace
