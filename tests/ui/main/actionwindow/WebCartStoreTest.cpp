// The store's cart service on a loopback server: the cart read from its address, a deletion
// sent as "delete=<row>" with the new cart shown, a service that fails gives an empty cart,
// and links open only when they are web pages.

#include "ui/main/actionwindow/WebCartStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"

namespace {

// Runs a CWebCartStore against a local HTTP server and checks the parsed cart, the query sent when
// a row is removed and the addresses that reach the link opener. CartXml builds the service's
// answer with one item per name; each item carries a file address and a web address, so one row
// covers both the ignored and the opened link.
std::string CartXml(const std::vector<std::string>& aNames)
{
    std::string strXml = R"(<?xml version="1.0"?><CartContents version="1.0"><CartTitle>Web Cart</CartTitle>)";
    for (const std::string& strName : aNames)
        strXml += R"(<Item Type="Track"><Field Name="Name">)" + strName +
                  R"(</Field><Field Name="ArtistInfoURL">file:///etc/passwd</Field>)"
                  R"(<Field Name="AlbumInfoURL">https://store.test/a</Field></Item>)";
    return strXml + "</CartContents>";
}

using WebCartStoreTest = CHalvoraTest;

TEST_F(WebCartStoreTest, TheCartComesFromTheServiceAndADeletionShowsTheNewCart)
{
    CHttpTestServer server;
    server.SetHandler([](const CHttpTestServer::SRequest& request, std::string& strBody) {
        if (request.strPath != "/cart")
            return false;
        // Only the exact query for deleting row 0 gets the short cart, so a wrong request would
        // still show two rows.
        strBody = request.strQuery == "?user=1&delete=0" ? CartXml({"Two"}) : CartXml({"One", "Two"});
        return true;
    });
    CWebCartStore store(CWString::FromUtf8(server.Url("/cart?user=1")));
    std::vector<CWString> astrOpened;
    // The opener is replaced before a link is used, so addresses are recorded and no browser
    // starts.
    store.openLink = [&](const CWString& strAddress) {
        astrOpened.push_back(strAddress);
        return true;
    };
    EXPECT_EQ(1, store.GetContents().Refresh());
    EXPECT_EQ(CWString(u"Web Cart"), store.GetCart()->GetTitle());
    ASSERT_EQ(2, store.GetCart()->GetRowCount());

    store.GetCart()->OpenLink(0, 0);
    store.GetCart()->OpenLink(0, 1);
    EXPECT_EQ(std::vector<CWString>{u"https://store.test/a"}, astrOpened) << "a file address is never opened";

    store.GetCart()->RemoveItem(0);
    // The address already has a query, so the deletion is joined to it with "&".
    EXPECT_EQ("?user=1&delete=0", server.GetLastRequest().strQuery);
    ASSERT_EQ(1, store.GetCart()->GetRowCount());
    EXPECT_EQ(CWString(u"Two"), store.GetCart()->GetCell(0, 0));
}

TEST_F(WebCartStoreTest, AFailingServiceGivesAnEmptyCart)
{
    CHttpTestServer server;
    CWebCartStore store(CWString::FromUtf8(server.Url("/status/500")));
    // Refresh answers 0 here against 1 for a cart that was read, and GetCart still gives an object
    // that can be asked for its rows.
    EXPECT_EQ(0, store.GetContents().Refresh());
    EXPECT_EQ(0, store.GetCart()->GetRowCount());
}

} // namespace
