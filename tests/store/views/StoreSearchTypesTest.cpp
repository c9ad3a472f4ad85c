// The search box in a store view: a store's services are its search types, in the store's
// order, each with its caption and address; a page among them is never the current search.

#include <gtest/gtest.h>

#include "store/framework/WebStores.h"
#include "store/views/StoreSearchTypes.h"
#include "support/HalvoraTest.h"

namespace {

class CSearchTypesStore final : public WebStore {
public:
    // LoadServiceList runs in the constructor's body, where m_strItems is already set and the
    // virtual GetServiceListXml already resolves to the override below. Called from the base
    // constructor it would reach neither.
    explicit CSearchTypesStore(const CWString& strItems) : WebStore(nullptr, u"Typed"), m_strItems(strItems)
    {
        LoadServiceList();
    }
    void GetServiceListXml(CWString& strOut) override { strOut = u"<HVSS version=\"1.0\">" + m_strItems + u"</HVSS>"; }

private:
    CWString m_strItems;
};

class StoreSearchTypesTest : public CHalvoraTest {};

TEST_F(StoreSearchTypesTest, AStoresServicesAreItsSearchTypesAndItsCurrentServiceIsChecked)
{
    AudioLunchboxStore lunchbox(nullptr);
    std::vector<SSearchBoxStoreType> aTypes;
    const int nCurrent = GetStoreSearchTypes(lunchbox, aTypes);
    ASSERT_EQ(aTypes.size(), 6U);
    std::string strNames;
    for (const SSearchBoxStoreType& type : aTypes)
        strNames += type.strName.ToUtf8() + "|" + type.strCaption.ToUtf8() + (type.bPage ? " page" : "") + ";";
    // The types come out in the order listed here, and the indexes below count in it from 0.
    EXPECT_EQ(strNames, "Album|Search Album;All|Search All;Artist|Search Artist;Label|Search Label;"
                        "Track|Search Track;Year|Search Year;");
    ASSERT_EQ(nCurrent, 0) << "the first listed service is the current one";
    // The template keeps its %s unfilled; GetStoreSearchTypes does not put search words into it.
    EXPECT_EQ(aTypes[2].strTemplate.ToUtf8(), "https://www.audiolunchbox.com/search?terms=%s&aff=12&searchBy=1");

    lunchbox.SetCurrentService(u"track");
    // Track is the fifth of the six types, so its index is 4.
    EXPECT_EQ(GetStoreSearchTypes(lunchbox, aTypes), 4) << "names are compared without regard to case";

    WebStore cdBaby(nullptr, u"CD Baby");
    EXPECT_EQ(GetStoreSearchTypes(cdBaby, aTypes), -1);
    // The vector still held the six types of the store before, so a store without services has to
    // clear it.
    EXPECT_TRUE(aTypes.empty());
}

TEST_F(StoreSearchTypesTest, APageIsOfferedButNeverTakesTheTypedWords)
{
    // Type 1 makes an item a page and Type 0 a search. Songs has no Instructions, and its caption
    // then stays empty instead of falling back to the name.
    CSearchTypesStore store(u"<Item><Name>Charts</Name><Type>1</Type><URL>https://s.example/charts</URL>"
                            u"<Instructions>Charts</Instructions></Item>"
                            u"<Item><Name>Songs</Name><Type>0</Type><URL>https://s.example/?q=%s</URL></Item>");
    std::vector<SSearchBoxStoreType> aTypes;
    EXPECT_EQ(GetStoreSearchTypes(store, aTypes), -1) << "the current service, listed first, is a page";
    ASSERT_EQ(aTypes.size(), 2U);
    EXPECT_TRUE(aTypes[0].bPage);
    EXPECT_FALSE(aTypes[1].bPage);
    EXPECT_TRUE(aTypes[1].strCaption.IsEmpty());
    store.SetCurrentService(u"Songs");
    // The index counts the page in front of it, so it fits the vector directly.
    EXPECT_EQ(GetStoreSearchTypes(store, aTypes), 1);
}

} // namespace
