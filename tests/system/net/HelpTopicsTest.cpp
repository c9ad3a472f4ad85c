// Help topics become addresses of the product's help site: the page names by number, the
// "&command=&" marker filled (each occurrence), topic 0 the site itself, unknown topics and a
// product without an address open nothing; command-line help names map without case.

#include "system/net/HelpTopics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/HalvoraTest.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

namespace {

class HelpTopicsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        SetHelpAddressOpener([this](const CWString& strAddress) {
            m_astrOpened.push_back(strAddress.ToUtf8());
            return true;
        });
    }
    void TearDown() override
    {
        SetHelpAddressOpener(nullptr);
        CToolsModule::ResetForTests();
        CHalvoraTest::TearDown();
    }
    static void UseHelpAddress(const std::u16string& strAddress)
    {
        CToolsModule::ResetForTests();
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Strings><String id=\"13\">" + strAddress +
                                    u"</String></Strings></ProductDefinition>"));
    }

    std::vector<std::string> m_astrOpened;
};

TEST_F(HelpTopicsTest, TopicsOpenTheirPagesOfTheHelpSite)
{
    UseHelpAddress(u"https://help.example/index.php?a=1&amp;command=&amp;b=2");
    struct SCase {
        int nTopic;
        bool bOpens;
        const char* pszAddress;
    };
    const SCase aCases[] = {
        {12, true, "https://help.example/index.php?a=1&command=File_Location_Settings&b=2"},
        {6, true, "https://help.example/index.php?a=1&command=Create_%28Burn%29_CDs_or_DVDs&b=2"},
        {7, true, "https://help.example/index.php?a=1&command=Create_%28Burn%29_CDs_or_DVDs&b=2"},
        {16, true, "https://help.example/index.php?a=1&command=Import&b=2"},
        {17, true, "https://help.example/index.php?a=1&command=Import&b=2"},
        {46, true, "https://help.example/index.php?a=1&command=Playback_Audio_CDs&b=2"},
        // The start page: the marker stays as it is.
        {0, true, "https://help.example/index.php?a=1&command=&b=2"},
        {47, false, nullptr},
        {-1, false, nullptr},
    };
    for (const SCase& testCase : aCases) {
        m_astrOpened.clear();
        EXPECT_EQ(OpenHelpTopic(testCase.nTopic), testCase.bOpens) << testCase.nTopic;
        if (testCase.bOpens)
            EXPECT_EQ(m_astrOpened, std::vector<std::string>{testCase.pszAddress}) << testCase.nTopic;
        else
            EXPECT_TRUE(m_astrOpened.empty()) << testCase.nTopic;
    }
}

TEST_F(HelpTopicsTest, EveryMarkerIsFilledAndNameLookupLeavesUnknownTopicsAlone)
{
    UseHelpAddress(u"h://x/&amp;command=&amp;/&amp;command=&amp;");
    EXPECT_EQ(GetHelpTopicAddress(13).ToUtf8(), "h://x/&command=General_Settings&/&command=General_Settings&");
    CWString strName = u"kept";
    EXPECT_FALSE(GetHelpTopicName(47, strName));
    EXPECT_EQ(strName.ToUtf8(), "kept");
    EXPECT_TRUE(GetHelpTopicName(0, strName));
    EXPECT_TRUE(strName.IsEmpty());
    // The Help menu names its pages.
    EXPECT_TRUE(OpenHelpPage(u"Search"));
    EXPECT_EQ(m_astrOpened, std::vector<std::string>{"h://x/&command=Search&/&command=Search&"});
}

TEST_F(HelpTopicsTest, CommandNamesMapWithoutCaseAndOthersOpenNothing)
{
    UseHelpAddress(u"h://x/?&amp;command=&amp;");
    struct SCase {
        const char16_t* pszName;
        int nTopic;
    };
    const SCase aCases[] = {
        {u"smartlist", 34}, {u"PLAYLIST", 26}, {u"PlaylistGroup", 27}, {u"RipCD", 5}, {u"WebMedia", 45},
        {u"Rip CD", -1},    {u"", -1},
    };
    for (const SCase& testCase : aCases) {
        EXPECT_EQ(GetHelpTopicForCommand(testCase.pszName), testCase.nTopic);
        m_astrOpened.clear();
        EXPECT_EQ(OpenHelpForCommand(testCase.pszName), testCase.nTopic >= 0);
        EXPECT_EQ(m_astrOpened.size(), testCase.nTopic >= 0 ? 1u : 0u);
    }
}

TEST_F(HelpTopicsTest, WithoutAHelpAddressOnlyAnInstalledPageOpens)
{
    UseHelpAddress(u"");
    EXPECT_FALSE(OpenHelpTopic(13));
    EXPECT_TRUE(m_astrOpened.empty());
}

} // namespace
