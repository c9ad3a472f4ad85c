// The update check: packed versions read and written, the offered entries decided against the
// installed versions in "Plugins" (newer, minimum version, special handling, single update, a
// wrong root version, bare line feeds, a newer embedded data file), and the thread against a
// loopback server: "Update.xml" saved when something is offered, special entries handed on,
// and an address that is not https never fetched.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "dialogs/updates/UpdateCheck.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

class UpdateCheckTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Plugins", kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Skin Pack", u"12.0.520.0"));
    }
    void TearDown() override
    {
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Root version "1" is the one the parser accepts; a test passes "2" to see the entries
    // ignored.
    static std::string Xml(const std::string& strEntries, const char* pszVersion = "1")
    {
        return std::string("<ZNUpdateInfo version=\"") + pszVersion + "\"><Packages>" + strEntries +
               "</Packages></ZNUpdateInfo>";
    }
    // strExtra goes into the tag as raw attributes, and the other values are not escaped either,
    // so callers must pass text that is valid in XML. The minimum version 0.0.1 is low enough not
    // to hold an entry back.
    static std::string Entry(const std::string& strName, const std::string& strVersion,
                             const std::string& strExtra = std::string())
    {
        return "<Entry Name=\"" + strName + "\" Version=\"" + strVersion + "\" MinVersion=\"0.0.1\" Size=\"12\" " +
               strExtra + "><URL>https://example.org/" + strName + ".zip</URL></Entry>";
    }
    // Gives the offered entries as "Name version", joined by commas, and an empty string when
    // there are none. The parser must return 1 in either case, so that value means the text was
    // handled and not that something was offered.
    static std::string Offered(const std::string& strText)
    {
        CUpdateInfo info;
        EXPECT_EQ(1, ParseUpdateInformation(info, CWString::FromUtf8(strText), CWString()));
        std::string strNames;
        for (const CUpdateEntry& entry : info.aOffered)
            strNames += (strNames.empty() ? "" : ",") + entry.strName.ToUtf8() + " " +
                        FormatVersionNumber(entry.nVersion).ToUtf8();
        return strNames;
    }
};

TEST_F(UpdateCheckTest, VersionsArePackedSixteenBitsAPartAndWrittenBack)
{
    const struct {
        const char16_t* pszText;
        uint64_t nPacked;
        const char* pszWritten;
    } aCases[] = {{u"12.0.520.0", 0x000C000002080000ULL, "12.0.520"},
                  {u"1.2.3.4", 0x0001000200030004ULL, "1.2.3.4"},
                  {u"13", 0x000D000000000000ULL, "13.0.0"},
                  {u"", 0, "0.0.0"}};
    for (const auto& c : aCases) {
        EXPECT_EQ(c.nPacked, ParseVersionNumber(c.pszText)) << CWString(c.pszText).ToUtf8();
        EXPECT_EQ(c.pszWritten, FormatVersionNumber(c.nPacked).ToUtf8());
    }
}

TEST_F(UpdateCheckTest, OnlyNewerEntriesThisVersionCanTakeAreOffered)
{
    EXPECT_EQ("Skin Pack 13.0.0", Offered(Xml(Entry("Skin Pack", "13.0.0.0"))));
    EXPECT_EQ("", Offered(Xml(Entry("Skin Pack", "12.0.520.0"))));
    EXPECT_EQ("", Offered(Xml(Entry("Not Installed", "13.0.0.0"))));
    // A special entry is kept out of the offered list even though it is newer; the thread passes
    // such entries to its handler.
    EXPECT_EQ("", Offered(Xml(Entry("Skin Pack", "13.0.0.0", "SpecialHandling=\"1\""))));
    // The program's own version is below the entry's minimum.
    EXPECT_EQ("", Offered(Xml("<Entry Name=\"Skin Pack\" Version=\"13.0.0.0\" MinVersion=\"60000\"/>")));
    EXPECT_EQ("", Offered(Xml(Entry("Skin Pack", "13.0.0.0"), "2")));

    CSettingsKey key;
    ASSERT_TRUE(key.Open(u"Plugins", kSettingsCreate));
    ASSERT_TRUE(key.WriteString(u"Visualizer", u"1.0"));
    // Both entries are newer than what is installed, but the one marked SingleUpdate is offered
    // alone.
    EXPECT_EQ("Visualizer 2.0.0",
              Offered(Xml(Entry("Skin Pack", "13.0.0.0") + Entry("Visualizer", "2.0", "SingleUpdate=\"1\""))));
    // A web page with the XML between its markers and bare line feeds.
    EXPECT_EQ("Skin Pack 13.0.0",
              Offered("<html>\n<!-- begin update information -->\n" + Xml(Entry("Skin Pack", "13.0.0.0")) +
                      "\n<!-- end update information -->\n</html>\n"));
}

TEST_F(UpdateCheckTest, ANewerEmbeddedDataFileIsOfferedFirst)
{
    const std::string strBlock = "<FileAssociations version=\"9\"><DescriptionTypes/></FileAssociations>";
    CUpdateInfo info;
    ASSERT_EQ(1, ParseUpdateInformation(
                     info,
                     CWString::FromUtf8("<!-- begin file associations -->" + strBlock +
                                        "<!-- end file associations --><!-- begin update information -->" +
                                        Xml(Entry("Skin Pack", "13.0.0.0")) + "<!-- end update information -->"),
                     CWString()));
    // The data file comes first although its name is not under "Plugins": it is compared with the
    // installed file's version.
    ASSERT_EQ(2U, info.aOffered.size());
    EXPECT_EQ(u"Supported file types", info.aOffered[0].strName);
    EXPECT_EQ(CWString::FromUtf8(strBlock), info.aOffered[0].strContent);
    // The block is only 68 bytes long, less than one whole kilobyte, so its size reads 0KB.
    EXPECT_EQ(u"0KB", info.aOffered[0].strSize);
    // The same version as the installed file adds nothing.
    EXPECT_FALSE(
        IsEmbeddedFileNewer(u"<FileAssociations version=\"1\"/>", u"FileAssociations", u"FileAssociations.xml"));
}

TEST_F(UpdateCheckTest, TheThreadSavesTheOfferAndHandsOnSpecialEntriesOverLoopbackOnly)
{
    CHttpTestServer server;
    const std::string strOffer = Xml(Entry("Skin Pack", "13.0.0.0"));
    server.SetAnswer("/offer", strOffer);
    // "Store Data" is not among the installed plugins; special entries are handed on all the same.
    server.SetAnswer("/special", Xml(Entry("Store Data", "2.0", "SpecialHandling=\"1\"")));
    {
        CUpdateCheckThread check(CWString::FromUtf8(server.Url("/offer")), nullptr);
        // The result and the saved file are complete only once the thread has ended.
        check.WaitForExit();
        EXPECT_EQ(1, check.GetResult());
    }
    // Read in binary, so the saved file must equal the served answer byte for byte.
    std::ifstream in((GetTempFolder() + kUpdateFileName).ToUtf8(), std::ios::binary);
    EXPECT_EQ(strOffer, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));

    std::vector<std::string> aHandled;
    {
        // The handler fills aHandled by reference, so the vector must outlive the thread and is
        // compared after it has ended.
        CUpdateCheckThread check(CWString::FromUtf8(server.Url("/special")), [&aHandled](const CUpdateEntry& entry) {
            aHandled.push_back(entry.strName.ToUtf8());
        });
        check.WaitForExit();
    }
    EXPECT_EQ(std::vector<std::string>{"Store Data"}, aHandled);

    const int nRequests = server.GetRequestCount();
    // Plain http to another host is refused, and so is ftp even to the loopback address: the
    // exception for loopback does not extend to other schemes.
    for (const char16_t* pszUrl : {u"http://updates.example.org/offer", u"ftp://127.0.0.1/offer", u"file:///etc/x"}) {
        CUpdateCheckThread check(pszUrl, nullptr);
        check.WaitForExit();
        EXPECT_EQ(0, check.GetResult()) << CWString(pszUrl).ToUtf8();
    }
    // An unchanged count shows that none of the refused addresses led to a request here.
    EXPECT_EQ(nRequests, server.GetRequestCount());
    EXPECT_TRUE(IsUpdateAddressAllowed(u"https://updates.example.org/"));
}

// Help > Check for Updates says how the check ended; the check at start-up says nothing.
TEST_F(UpdateCheckTest, ACheckTheUserAskedForSaysHowItEnded)
{
    CHttpTestServer server;
    server.SetAnswer("/current", Xml(Entry("Skin Pack", "12.0.520.0")));
    // A loopback address passes the address rule, but nothing is expected to listen on port 1, so
    // the connection itself fails.
    const std::string strClosed = "http://127.0.0.1:1/offer";
    const struct {
        std::string strUrl;
        const char* pszTold;
    } kCases[] = {
        {server.Url("/current"), "is up to date."},
        {strClosed, "Updates could not be checked: http://127.0.0.1:1/offer cannot be reached."},
        {"http://updates.example.org/offer", "fetched only over https, and http://updates.example.org/offer is not."},
    };
    for (const auto& c : kCases) {
        // The third argument marks a check the user asked for. Left out, as for atStart below, the
        // same ending must leave the told text empty.
        CUpdateCheckThread asked(CWString::FromUtf8(c.strUrl), nullptr, true);
        asked.WaitForExit();
        EXPECT_NE(asked.GetToldText().ToUtf8().find(c.pszTold), std::string::npos) << asked.GetToldText().ToUtf8();
        CUpdateCheckThread atStart(CWString::FromUtf8(c.strUrl), nullptr);
        atStart.WaitForExit();
        EXPECT_TRUE(atStart.GetToldText().IsEmpty()) << c.strUrl;
    }

    std::vector<std::string> aShown;
    SetMessageBoxResponder([&aShown](const SMessageBoxRequest& request) {
        aShown.push_back(CWString(std::u16string_view(request.m_strText)).ToUtf8());
        return SMessageBoxAnswer{};
    });
    // This test's settings hold no update address. The check that was asked for reports that in a
    // box, the silent one shows nothing, and so exactly one box is counted.
    CheckForUpdatesNow(true);
    CheckForUpdatesNow(false);
    // The responder refers to the local aShown and must not stay set after this test.
    SetMessageBoxResponder({});
    ASSERT_EQ(1u, aShown.size()) << "no update address is set in the shipped product";
    EXPECT_NE(aShown[0].find("no update address is set"), std::string::npos) << aShown[0];
}

} // namespace
