/*
 * Tests the product definition: the built-in one, one loaded from XML text, and the fallback when
 * a text or file cannot be used. Loading goes through the CProductInfo object held by the fixture,
 * while many checks use free functions such as GetProductInfoInt, so they also show that both read
 * the same definition. A successful load replaces the definition as a whole, and a failed one
 * brings back the built-in values. The last tests cover the effect on default settings and reading
 * from several threads.
 */
#include "system/tools/ProductInfo.h"

#include <atomic>
#include <thread>
#include <vector>

#include "system/settings/SettingsHelper.h"
#include "system/tools/Translation.h"
#include "ToolsTestSupport.h"

namespace {

class ProductInfoTest : public CToolsTest {
protected:
    void SetUp() override
    {
        CToolsTest::SetUp();
        m_pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, m_pInfo);
    }
    CProductInfo* m_pInfo = nullptr;
};

// Integer 5 appears twice, once in general and once for the section List, to test which one wins.
// Flag keeps its value in an attribute and in hexadecimal, and the maker name is left out on
// purpose of the checks below.
constexpr char16_t kCustom[] = uR"(<ProductDefinition version="1">
  <General><ProductName>Halvora Pro</ProductName><DefaultShuffleMode>2</DefaultShuffleMode></General>
  <SpecialFeatures><AudioOnly>1</AudioOnly><Flag value="0x10"/></SpecialFeatures>
  <Options><Option id="0" value="1"/><Option id="1" value="0"/></Options>
  <Integers><Integer id="5" value="0x00112233"/><Integer id="5" section="List" value="0x00445566"/></Integers>
  <Strings><String id="13">https://help.example/?a=1&amp;command=&amp;</String></Strings>
  <Texts><Text id="7">Library</Text></Texts>
  <DefaultSettings><Setting name="Sorting - Empty Values Last" value="0"/></DefaultSettings>
</ProductDefinition>)";

TEST_F(ProductInfoTest, BuiltInDefinitionNamesTheProduct)
{
    EXPECT_EQ(u"Halvora", m_pInfo->GetProductName());
    EXPECT_EQ(u"Vantrel", m_pInfo->GetMakerName());
    EXPECT_EQ(u"Halvora", m_pInfo->GetKeyName());
    EXPECT_EQ(u"halvora", m_pInfo->GetProgramFileName());
    EXPECT_EQ(u"Halvora " + m_pInfo->GetVersionText(), m_pInfo->GetNameWithVersion());
    EXPECT_TRUE(GetProductOption(69));
    EXPECT_EQ(0u, GetProductInfoInt(9999)) << "an unknown id gives 0";
    EXPECT_EQ(CWString(), GetProductString(9999));
    EXPECT_EQ(CWString(u"Playing Now"), GetProductText(6));
    // The fallback of 7 differs from the real value 0, so the two calls tell a value that was
    // found from one that was not.
    EXPECT_EQ(0, GetProductDefinitionValue(CWString(u"/*/General/DefaultShuffleMode"), 7));
    EXPECT_EQ(7, GetProductDefinitionValue(CWString(u"/*/General/NoSuchValue"), 7));
}

TEST_F(ProductInfoTest, DefinitionTextGivesEveryKindOfValue)
{
    ASSERT_TRUE(m_pInfo->LoadText(kCustom));
    EXPECT_EQ(u"Halvora Pro", m_pInfo->GetProductName());
    EXPECT_EQ(u"", m_pInfo->GetMakerName()) << "a definition names what it names";
    EXPECT_TRUE(m_pInfo->IsOptionSet(0));
    EXPECT_FALSE(m_pInfo->IsOptionSet(1));
    // Option 69 is set in the built-in definition; being unset here shows that nothing is carried
    // over from it.
    EXPECT_FALSE(m_pInfo->IsOptionSet(69));

    struct SIntCase {
        int nId;
        const char16_t* szSection;
        uint32_t nExpected;
        const char* szWhy;
    };
    const SIntCase kInts[] = {
        {5, u"", 0x00112233, "the general value"},
        {5, u"list", 0x00445566, "the section's own value, sections without case"},
        {5, u"Tree", 0x00112233, "an unknown section takes the general value"},
        {6, u"List", 0, "missing"},
    };
    for (const auto& c : kInts) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, GetProductInfoInt(c.nId, CWString(c.szSection)));
    }
    EXPECT_EQ(CWString(u"https://help.example/?a=1&command=&"), GetProductString(13));

    struct SPathCase {
        const char16_t* szPath;
        int nExpected;
    };
    const SPathCase kPaths[] = {
        {u"/*/General/DefaultShuffleMode", 2},
        {u"/*/general/defaultshufflemode", 2},
        {u"/*/SpecialFeatures/AudioOnly", 1},
        {u"/*/SpecialFeatures/Flag", 16},
        {u"/*/SpecialFeatures/SupportLegacyPlugins", -1},
        {u"/*/Texts", -1},
        {u"General/DefaultShuffleMode", -1},
        {u"/*/", -1},
    };
    for (const auto& c : kPaths) {
        SCOPED_TRACE(CWString(c.szPath).ToUtf8());
        EXPECT_EQ(c.nExpected, m_pInfo->GetDefinitionValue(c.szPath, -1));
    }
}

TEST_F(ProductInfoTest, ProductTextsAreTranslatedOnlyWhenAsked)
{
    ASSERT_TRUE(m_pInfo->LoadText(kCustom));
    EXPECT_EQ(CWString(u"Library"), GetProductText(7, false));
    EXPECT_EQ(CWString(u"Library"), GetProductText(7, true)) << "English is the identity";
    EXPECT_EQ(CWString(), GetProductText(8));
}

TEST_F(ProductInfoTest, UnreadableDefinitionsKeepTheBuiltIn)
{
    struct SCase {
        const char16_t* szXml;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"<ProductDefinition version=\"1\"><General>", "malformed"},
        {u"<Product version=\"1\"/>", "a wrong root"},
        {u"<ProductDefinition version=\"2\"/>", "a newer version"},
        {u"<ProductDefinition/>", "no version"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The custom definition is loaded first in each round. Finding Halvora afterwards then
        // shows that the failed load restored the built-in definition, and did not just leave the
        // earlier one in place.
        ASSERT_TRUE(m_pInfo->LoadText(kCustom));
        EXPECT_FALSE(m_pInfo->LoadText(c.szXml));
        EXPECT_EQ(u"Halvora", m_pInfo->GetProductName());
    }
    EXPECT_FALSE(m_pInfo->LoadFile(u"/nonexistent/ProductDefinition.xml"));
    EXPECT_EQ(u"Vantrel", m_pInfo->GetMakerName());
}

TEST_F(ProductInfoTest, DefaultSettingsOverrideReachesTheSettingsHelper)
{
    const int nEmptyLastId = 40;
    // The definition names the setting by its text while the helper asks by id, so the test first
    // makes sure that both mean the same setting.
    ASSERT_EQ(CWString(u"Sorting - Empty Values Last"), CSettingsHelper::GetName(nEmptyLastId));
    EXPECT_EQ(1, CSettingsHelper().GetDefaultInt(nEmptyLastId));
    ASSERT_TRUE(m_pInfo->LoadText(kCustom));
    // The default moves from 1 to 0 as soon as the definition is loaded, with no further call in
    // between.
    EXPECT_EQ(0, CSettingsHelper().GetDefaultInt(nEmptyLastId));
}

// Names and definition paths are asked from the import's and the window's threads at once.
TEST_F(ProductInfoTest, ThreadsAskNamesAndDefinitionPathsTogether)
{
    // Loading is finished before the threads start; from then on they only read.
    ASSERT_TRUE(m_pInfo->LoadText(kCustom));
    std::vector<std::thread> aThreads;
    std::atomic<int> nWrong{0};
    for (int nThread = 0; nThread < 4; ++nThread)
        aThreads.emplace_back([&, nThread] {
            // Threads 0 and 2 ask for the name, 1 and 3 for the path value. Wrong results are
            // counted in an atomic, so a single check after the threads end covers all 2000 reads.
            for (int i = 0; i < 500; ++i) {
                if (nThread % 2 == 0 ? m_pInfo->GetProductName() != u"Halvora Pro"
                                     : m_pInfo->GetDefinitionValue(u"/*/General/DefaultShuffleMode", -1) != 2)
                    ++nWrong;
            }
        });
    // The threads hold references to locals of this test, so they must be joined before the count
    // is read and the locals go away.
    for (std::thread& thread : aThreads)
        thread.join();
    EXPECT_EQ(0, nWrong.load());
}

} // namespace
