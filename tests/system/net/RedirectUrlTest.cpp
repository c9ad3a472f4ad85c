#include <string>

#include "system/net/RedirectUrl.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsTestSupport.h"

namespace {

std::u16string Definition(std::u16string_view svRedirect)
{
    std::u16string str = uR"(<ProductDefinition version="1"><General><ProductName>Halvora Pro</ProductName>)"
                         uR"(<Version>2.5 beta</Version></General><Strings>)";
    if (!svRedirect.empty())
        str += u"<String id=\"1\">" + std::u16string(svRedirect) + u"</String>";
    return str + u"</Strings></ProductDefinition>";
}

} // namespace

// The tools module is loaded afresh per test, so a loaded definition never outlives the test.
class RedirectUrlTest : public CToolsTest {
protected:
    void UseRedirect(std::u16string_view svBase)
    {
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(Definition(svBase)));
    }
};

TEST_F(RedirectUrlTest, QueryKeysInOrderWithEncodedValues)
{
    UseRedirect(u"https://r.example/go");
    // The core's full escape set also escapes ".", which decodes the same.
    struct SCase {
        const char16_t* szCommand;
        const char16_t* szService;
        const char16_t* szExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"", u"", u"https://r.example/go?prodname=Halvora%20Pro&version=2%2e5%20beta&type=Feeds",
         "no command, no service"},
        {u"a=b&c", u"",
         u"https://r.example/go?prodname=Halvora%20Pro&version=2%2e5%20beta&type=Feeds&command=a%3db%26c", "a command"},
        {u"", u"Caf\u00E9",
         u"https://r.example/go?prodname=Halvora%20Pro&version=2%2e5%20beta&type=Feeds&service=Caf%c3%a9",
         "a service, as UTF-8"},
        {u"x", u"y", u"https://r.example/go?prodname=Halvora%20Pro&version=2%2e5%20beta&type=Feeds&command=x&service=y",
         "both"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.szExpected), BuildRedirectUrl(u"Feeds", c.szCommand, c.szService));
    }
}

TEST_F(RedirectUrlTest, JoinsTheQueryToTheBase)
{
    struct SCase {
        const char16_t* szBase;
        const char16_t* szStart;
    };
    const SCase kCases[] = {
        {u"https://r.example/go?", u"https://r.example/go?prodname="},
        {u"https://r.example/go?site=1", u"https://r.example/go?site=1&prodname="},
        {u"https://r.example/go?site=1&amp;", u"https://r.example/go?site=1&prodname="},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szBase).ToUtf8());
        UseRedirect(c.szBase);
        EXPECT_TRUE(BuildRedirectUrl(u"T", CWString(), CWString()).StartsWith(c.szStart, ECase::Sensitive));
    }
}

TEST_F(RedirectUrlTest, EmptyWithoutARedirectAddress)
{
    UseRedirect(u"");
    EXPECT_EQ(CWString(), BuildRedirectUrl(u"Feeds", u"x", u"y"));
}
