// The browser's address helpers: local paths go to the engine as file: addresses and come back
// as paths, and log lines never carry a query, a fragment or user information.

#include <gtest/gtest.h>

#include "platform/browser/WebPage.h"

namespace {

TEST(WebAddressTest, ALocalPathBecomesAFileAddressAndComesBack)
{
    const CWString strPath = u"/home/ann/Music/Rock & Roll/Ünïcode 100%.html";
    const CWString strUrl = WebAddressOfPath(strPath);
    EXPECT_EQ(strUrl, CWString(u"file:///home/ann/Music/Rock%20%26%20Roll/%C3%9Cn%C3%AFcode%20100%25.html"));
    EXPECT_EQ(WebLocalPathOfAddress(strUrl), strPath);
    // Other addresses stay as they are.
    EXPECT_EQ(WebAddressOfPath(u"http://example.com/a b"), CWString(u"http://example.com/a b"));
}

TEST(WebAddressTest, OnlyFileAddressesOfThisMachineHaveALocalPath)
{
    const struct {
        const char16_t* pszUrl;
        const char16_t* pszPath;
    } aCases[] = {
        {u"file:///tmp/a.mp3", u"/tmp/a.mp3"},
        {u"FILE:///tmp/a.mp3", u"/tmp/a.mp3"},
        {u"file://localhost/tmp/a.mp3", u"/tmp/a.mp3"},
        {u"file:///tmp/a.mp3?x=1#y", u"/tmp/a.mp3"},
        {u"file://server/share/a.mp3", u""},
        {u"file:///tmp/a%00b.mp3", u""},
        {u"http://127.0.0.1/a.mp3", u""},
        {u"/tmp/a.mp3", u""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(WebLocalPathOfAddress(c.pszUrl), CWString(c.pszPath)) << CWString(c.pszUrl).ToUtf8();
}

TEST(WebAddressTest, LogLinesCarryNeitherQueryNorUserInformation)
{
    const struct {
        const char16_t* pszUrl;
        const char16_t* pszLogged;
    } aCases[] = {
        {u"https://user:secret@shop.example/buy?card=4111#top", u"https://shop.example/buy"},
        {u"http://example.com/page.html", u"http://example.com/page.html"},
        {u"http://example.com/a@b/page?q", u"http://example.com/a@b/page"},
        {u"file:///tmp/x.html#frag", u"file:///tmp/x.html"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(WebAddressForLog(c.pszUrl), CWString(c.pszLogged)) << CWString(c.pszUrl).ToUtf8();
}

} // namespace
