// The program's link splitter (CSimpleUrl) and the web-address cracker (CCrackedUrl): hosts,
// ports, paths and query pairs as written, values decoded only when asked, and the address
// put back together.

#include "system/net/SimpleUrl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SimpleUrlTest, LinksSplitIntoSchemeHostPortPathAndPairs)
{
    struct SCase {
        const char16_t* pszUrl;
        bool bParsed;
        const char* pszScheme;
        const char* pszHost;
        const char* pszPort;
        const char* pszPath;
        int nPairs;
    };
    const SCase aCases[] = {
        {u"vxstore://shop:8080/album/view?id=7&name=a%20b", true, "vxstore", "shop", "8080", "/album/view", 2},
        // No "/" between the host and the "?": host and path are the same text.
        {u"vxstore://artist?id=3&&x", true, "vxstore", "artist", "", "artist", 2},
        {u"vxstore://", false, "vxstore", "", "", "", 0},
        {u"no scheme here", false, "", "", "", "", 0},
    };
    for (const SCase& testCase : aCases) {
        CSimpleUrl url(u"");
        EXPECT_EQ(url.Parse(testCase.pszUrl), testCase.bParsed) << CWString(testCase.pszUrl).ToUtf8();
        EXPECT_EQ(url.m_strUrl, CWString(testCase.pszUrl));
        EXPECT_EQ(url.m_strScheme.ToUtf8(), testCase.pszScheme);
        EXPECT_EQ(url.m_strHost.ToUtf8(), testCase.pszHost);
        EXPECT_EQ(url.m_strPort.ToUtf8(), testCase.pszPort);
        EXPECT_EQ(url.m_strPath.ToUtf8(), testCase.pszPath);
        EXPECT_EQ(url.m_astrQuery.GetCount(), testCase.nPairs);
    }
}

TEST(SimpleUrlTest, QueryValuesMatchNamesWithoutCaseAndDecodeOnlyWhenAsked)
{
    const CSimpleUrl url(u"vxstore://shop/a?Name=a%20b+c&id=7&empty=");
    EXPECT_EQ(url.GetQueryValue(u"NAME", true).ToUtf8(), "a b+c");
    EXPECT_EQ(url.GetQueryValue(u"name", false).ToUtf8(), "a%20b+c");
    EXPECT_EQ(url.GetQueryValue(u"id", false).ToUtf8(), "7");
    EXPECT_EQ(url.GetQueryValue(u"empty", true).ToUtf8(), "");
    EXPECT_EQ(url.GetQueryValue(u"missing", true).ToUtf8(), "");
    EXPECT_EQ(url.GetQueryValue(u"i", true).ToUtf8(), "");
}

TEST(CrackedUrlTest, AddressesComeApartAndGoBackTogether)
{
    struct SCase {
        const char16_t* pszUrl;
        const char* pszHost;
        int nPort;
        int nScheme;
        const char* pszPath;
        const char* pszExtra;
        const char* pszComposed;
    };
    const SCase aCases[] = {
        {u"http://radio.example/feed.xml?a=1&b", "radio.example", 80, eInternetSchemeHttp, "/feed.xml", "?a=1&b",
         "http://radio.example:80/feed.xml?a=1&b"},
        {u"https://u:p@h.example:8443/x#top", "h.example", 8443, eInternetSchemeHttps, "/x", "#top",
         "https://u:p@h.example:8443/x#top"},
        {u"ftp://files.example", "files.example", 21, eInternetSchemeFtp, "", "", "ftp://files.example:21"},
        {u"mms://stream.example/live", "stream.example", 0, eInternetSchemeUnknown, "/live", "",
         "mms://stream.example/live"},
    };
    for (const SCase& testCase : aCases) {
        const CCrackedUrl url(testCase.pszUrl);
        ASSERT_FALSE(url.m_bFailed) << CWString(testCase.pszUrl).ToUtf8();
        EXPECT_EQ(url.m_strHost.ToUtf8(), testCase.pszHost);
        EXPECT_EQ(url.m_nPort, testCase.nPort);
        EXPECT_EQ(url.m_nScheme, testCase.nScheme);
        EXPECT_EQ(url.m_strUrlPath.ToUtf8(), testCase.pszPath);
        EXPECT_EQ(url.m_strExtra.ToUtf8(), testCase.pszExtra);
        EXPECT_EQ(url.Compose().ToUtf8(), testCase.pszComposed);
    }
}

TEST(CrackedUrlTest, QueryPiecesBecomeNamesAndValuesAndBadAddressesFail)
{
    const CCrackedUrl url(u"http://h/p?a=1&flag&&b=x=y");
    EXPECT_EQ(url.m_strQuery.ToUtf8(), "a=1&flag&&b=x=y");
    ASSERT_EQ(url.m_astrQueryNames.GetCount(), 3);
    EXPECT_EQ(url.m_astrQueryNames[1].ToUtf8(), "flag");
    EXPECT_EQ(url.m_astrQueryValues[1].ToUtf8(), "");
    EXPECT_EQ(url.m_astrQueryNames[2].ToUtf8(), "b");
    EXPECT_EQ(url.m_astrQueryValues[2].ToUtf8(), "x=y");
    const CCrackedUrl fragment(u"http://h/p#part");
    EXPECT_EQ(fragment.m_strFragment.ToUtf8(), "part");
    for (const char16_t* pszBad : {u"not an address", u"http://h:99999/", u"http://h:8a/", u"://h/"}) {
        const CCrackedUrl bad(pszBad);
        EXPECT_TRUE(bad.m_bFailed) << CWString(pszBad).ToUtf8();
        EXPECT_TRUE(bad.m_strHost.IsEmpty());
    }
}

} // namespace
