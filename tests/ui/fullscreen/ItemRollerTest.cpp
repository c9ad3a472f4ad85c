/*
 * Checks that a roller item owns its data and that the roller turns entries into items and routes
 * activation back. The test roller supplies its entries through GetEntries during FillItems, and
 * notes in aActivated what OnEntry receives when ActivateItem accepts an item.
 */
#include "ui/fullscreen/ItemRoller.h"

#include <gtest/gtest.h>

namespace {

class CTestRoller final : public CDivantaItemRoller {
public:
    std::vector<CDivantaEntry> aEntries;
    int nCurrent = 0;
    std::vector<std::pair<CDivantaEntry, VXRect>> aActivated;

protected:
    void GetEntries(std::vector<CDivantaEntry>& aOut, int& nOut) override
    {
        aOut = aEntries;
        nOut = nCurrent;
    }
    void OnEntry(CDivantaEntry entry, const VXRect& rect) override { aActivated.emplace_back(std::move(entry), rect); }
};

class COtherItem final : public CDivantaRollerItem {
public:
    COtherItem() : CDivantaRollerItem(0, u"Other") {}
    // Differs from the class name of CDivantaItemRollerItem only in letter case, so a match that
    // ignored case would take this foreign item for the roller's own.
    const char16_t* GetClassName() const override { return u"cdivantaitemrolleritem"; }
};

TEST(ItemRollerTest, ItemKeepsItsOwnCopyOfTheEntry)
{
    CDivantaEntry entry(7, u"Music", 3, 42, u"Browse");
    const CDivantaItemRollerItem item(entry);
    // Changed after construction: an item that held a reference would show Renamed, 0 and Changed
    // below.
    entry.m_strName = u"Renamed";
    entry.m_nFlags = 0;
    entry.m_strText = u"Changed";

    EXPECT_TRUE(std::u16string_view(item.GetClassName()) == u"CDivantaItemRollerItem");
    EXPECT_EQ(0, item.m_nKind);
    EXPECT_EQ(CWString(u"Music"), item.m_strCaption);
    EXPECT_EQ(0, item.m_rect.left + item.m_rect.top + item.m_rect.right + item.m_rect.bottom);
    const CDivantaEntry& kept = item.GetEntry();
    EXPECT_EQ(7, kept.m_nKind);
    EXPECT_EQ(CWString(u"Music"), kept.m_strName);
    EXPECT_EQ(3u, kept.m_nFlags);
    EXPECT_EQ(42, kept.m_nValue);
    EXPECT_EQ(CWString(u"Browse"), kept.m_strText);

    const CDivantaItemRollerItem unnamed(CDivantaEntry(1, CWString(), 9, 5, u"Text"));
    EXPECT_TRUE(unnamed.m_strCaption.IsEmpty());
    EXPECT_EQ(CWString(u"Text"), unnamed.GetEntry().m_strText);
}

TEST(ItemRollerTest, FillBuildsOneItemPerEntryAndActivatesOnlyItsOwn)
{
    CTestRoller roller;
    roller.aEntries = {CDivantaEntry(1, u"Audio", 0, 10, CWString()), CDivantaEntry(2, u"Video", 0, 20, CWString())};
    roller.nCurrent = 5;
    CDivantaRollerItems aItems;
    aItems.push_back(std::make_unique<COtherItem>());
    int nCurrent = -1;
    roller.FillItems(aItems, nCurrent);
    ASSERT_EQ(3u, aItems.size());
    // 5 lies beyond the two entries and comes back as 1, the last entry's index; counting the item
    // already in the list would give 2.
    EXPECT_EQ(1, nCurrent);
    EXPECT_EQ(CWString(u"Audio"), aItems[1]->m_strCaption);
    EXPECT_EQ(CWString(u"Video"), aItems[2]->m_strCaption);

    aItems[2]->m_rect = VXRect(1, 2, 3, 4);
    roller.ActivateItem(*aItems[0]);
    roller.ActivateItem(*aItems[2]);
    ASSERT_EQ(1u, roller.aActivated.size());
    EXPECT_EQ(20, roller.aActivated[0].first.m_nValue);
    EXPECT_EQ(4, roller.aActivated[0].second.bottom);

    CTestRoller empty;
    empty.nCurrent = 3;
    CDivantaRollerItems aNone;
    empty.FillItems(aNone, nCurrent);
    EXPECT_TRUE(aNone.empty());
    // Without entries the index becomes 0, replacing the 1 left by the first fill, although no
    // item exists there.
    EXPECT_EQ(0, nCurrent);
}

} // namespace
