/*
 * Tests a tree whose items know their parent only by ID, held in one map with its rules for fresh
 * IDs, unique sibling names, paths, listings, moves and removals. Because the link is just a
 * number, an item can name a missing parent or close a loop, and the last tests build such trees
 * on purpose. The fixture offers two ways in: Put adds an item with a given ID and an untouched
 * name, Create lets the map draw the ID and adjust the name. CProbeItem makes the end of an item's
 * life visible for the reference-counting checks.
 */
#include "library/organise/TreeItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Counts its own deletions.
class CProbeItem : public CTreeItemData {
public:
    // The counter belongs to the test and must outlive the item, which may die as late as the
    // release of the last handle.
    explicit CProbeItem(int* pnDeleted) : m_pnDeleted(pnDeleted) {}

protected:
    ~CProbeItem() override { ++*m_pnDeleted; }

private:
    int* m_pnDeleted;
};

std::vector<int> ToVector(const CDynArray<int>& an)
{
    return std::vector<int>(an.begin(), an.end());
}

std::vector<int> Sorted(std::vector<int> an)
{
    std::sort(an.begin(), an.end());
    return an;
}

class TreeItemsTest : public ::testing::Test {
protected:
    void SetUp() override { m_map.SeedRandom(1234); }

    // An item with a fixed ID, added without the unique-name pass (as a load does).
    int Put(int nID, int nParentID, const char16_t* pszName, int bContainer = 1)
    {
        // The parent is not checked and may be added later or not at all, which is how the tests
        // below build orphans and cycles. An ID already in use replaces the item that had it.
        auto spItem = MakeRef<CTreeItemData>();
        spItem->SetID(nID);
        spItem->SetParentID(nParentID);
        spItem->SetName(pszName);
        spItem->SetContainer(bContainer);
        return m_map.AddItem(false, spItem);
    }

    // A new item as the user makes it: a fresh ID and a unique name.
    int Create(int nParentID, const char16_t* pszName)
    {
        auto spItem = MakeRef<CTreeItemData>();
        spItem->SetParentID(nParentID);
        spItem->SetName(pszName);
        return m_map.AddItem(true, spItem);
    }

    CWString Path(int nID) const { return m_map.GetItemPath(nID, u"\\"); }

    std::vector<int> Children(int nParentID, bool bRecursive) const
    {
        CDynArray<int> anIDs;
        m_map.GetChildIDs(nParentID, anIDs, bRecursive);
        return ToVector(anIDs);
    }

    // Every item's path, in ID order.
    std::vector<CWString> Paths() const
    {
        std::vector<CWString> aPaths;
        for (const int nID : AllIDs())
            aPaths.push_back(Path(nID));
        return aPaths;
    }

    std::vector<int> AllIDs() const
    {
        CDynArray<int> anIDs;
        m_map.GetAllIDs(anIDs);
        return Sorted(ToVector(anIDs));
    }

    // Music(10) { Rock(11) { Punk(12) { Oi(13) } }, Jazz(14, leaf) }, Video(20, leaf)
    void AddMusicTree()
    {
        // Six items, of which 13, 14 and 20 are leaves; the counts in the tests rest on this. The
        // IDs are fixed, so a test that rebuilds the tree clears the map first to be rid of moved
        // or added items.
        Put(10, 0, u"Music");
        Put(11, 10, u"Rock");
        Put(12, 11, u"Punk");
        Put(13, 12, u"Oi", 0);
        Put(14, 10, u"Jazz", 0);
        Put(20, 0, u"Video", 0);
    }

    CTreeItemMap m_map;
};

TEST_F(TreeItemsTest, NewItemsGetDistinctRepeatableIDsInRange)
{
    std::set<int> setIDs;
    for (int i = 0; i < 300; ++i) {
        const int nID = Create(0, u"Item");
        EXPECT_GE(nID, 1);
        EXPECT_LE(nID, 1 << 30);
        EXPECT_EQ(nID, m_map.FindByID(nID)->GetID());
        setIDs.insert(nID);
    }
    EXPECT_EQ(300u, setIDs.size());
    EXPECT_EQ(300, m_map.GetCount());

    // The same seed draws the same first ID; an ID already taken is drawn again.
    CTreeItemMap other;
    other.SeedRandom(1234);
    // NewUniqueID only draws and adds nothing. After reseeding, the next draw would be nFirst
    // again; because an item now holds it, the map has to draw once more.
    const int nFirst = other.NewUniqueID();
    other.SeedRandom(1234);
    auto spTaken = MakeRef<CTreeItemData>();
    spTaken->SetID(nFirst);
    ASSERT_EQ(nFirst, other.AddItem(false, spTaken));
    const int nNext = other.NewUniqueID();
    EXPECT_NE(nFirst, nNext);
    EXPECT_GE(nNext, 1);
}

TEST_F(TreeItemsTest, AddItemKeepsGivenIDsAndRefusesAnEmptyHandle)
{
    // 0 is the answer for a refused item, so it cannot serve as an ID; negative IDs are valid and
    // kept as given.
    EXPECT_EQ(0, m_map.AddItem(true, CRefPtr<CTreeItemData>()));
    EXPECT_EQ(0, m_map.GetCount());
    EXPECT_EQ(-1007, Put(-1007, 0, u"Special"));
    EXPECT_EQ(CWString(u"Special"), m_map.GetItemName(-1007));
    EXPECT_EQ(CWString(), m_map.GetItemName(5));
}

TEST_F(TreeItemsTest, AddingAnUsedIDReplacesTheOldItem)
{
    int nOldDeleted = 0;
    int nHeldDeleted = 0;
    // Adopt takes over the reference the new object starts with. The move then passes it to the
    // map, which is left as the sole owner, so replacing the item deletes it at once.
    auto spOld = CRefPtr<CTreeItemData>::Adopt(new CProbeItem(&nOldDeleted));
    spOld->SetID(7);
    m_map.AddItem(false, std::move(spOld));

    auto spHeld = CRefPtr<CTreeItemData>::Adopt(new CProbeItem(&nHeldDeleted));
    spHeld->SetID(7);
    spHeld->SetName(u"Held");
    m_map.AddItem(false, spHeld);
    EXPECT_EQ(1, nOldDeleted) << "nobody else held the replaced item";
    EXPECT_EQ(1, m_map.GetCount());
    EXPECT_EQ(spHeld, m_map.FindByID(7));

    // The same item again: the map still holds one reference, not two.
    m_map.AddItem(false, spHeld);
    // One reference is spHeld and one the map's. Releasing the map brings it down to 1 with the
    // item still alive, and Reset to 0, which deletes it.
    EXPECT_EQ(2, spHeld->GetRefCount());

    // A handle keeps the item alive past the map's release.
    m_map.AddItem(false, MakeRef<CTreeItemData>());
    m_map.ReleaseRefCountedValues();
    EXPECT_EQ(0, m_map.GetCount());
    EXPECT_EQ(0, nHeldDeleted);
    EXPECT_EQ(1, spHeld->GetRefCount());
    spHeld.Reset();
    EXPECT_EQ(1, nHeldDeleted);
}

TEST_F(TreeItemsTest, SiblingNamesStayUnique)
{
    const int nGroup = Put(1, 0, u"Group");
    const int nRock = Create(nGroup, u"rock");
    EXPECT_EQ(CWString(u"Rock (2)"), m_map.GetItemName(Create(nGroup, u"Rock")));
    EXPECT_EQ(CWString(u"Rock (3)"), m_map.GetItemName(Create(nGroup, u"Rock")));
    EXPECT_EQ(CWString(u"Rock"), m_map.GetItemName(Create(0, u"Rock"))) << "another parent";
    Create(nGroup, u"Jazz (9)");
    EXPECT_EQ(CWString(u"Rock"), m_map.GetItemName(Put(2, nGroup, u"Rock"))) << "a load keeps names";

    struct SCase {
        const char16_t* szName;
        int nExcludedID;
        const char16_t* szUnique;
        bool bFree;
        const char* szWhy;
    };
    // With rock, Rock (2), Rock (3), Jazz (9) and a loaded Rock in the group, "Rock (2)" counts on
    // past 3 to 4 and does not become "Rock (2) (2)". A null szUnique skips the check of the
    // proposed name.
    const SCase kCases[] = {
        {u"Blues", 0, u"Blues", true, "unused name"},
        {u"JAZZ (9)", 0, u"JAZZ (10)", false, "numbered name counts on"},
        {u"Rock (2)", 0, u"Rock (4)", false, "numbered forms already taken are skipped"},
        {u" ROCK (3)\t", 0, nullptr, false, "compared trimmed and ignoring case"},
        {u"rock (2)", 0, u"rock (4)", false, "case of the candidate is kept"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        if (c.szUnique) {
            EXPECT_EQ(CWString(c.szUnique), m_map.MakeUniqueName(c.szName, nGroup, c.nExcludedID));
        }
        EXPECT_EQ(c.bFree, m_map.IsNameFree(c.szName, nGroup, c.nExcludedID));
    }
    // The excluded item does not count against its own name.
    EXPECT_EQ(CWString(u"Jazz (9)"),
              m_map.MakeUniqueName(u"Jazz (9)", nGroup, m_map.FindByPath(u"Group\\Jazz (9)")->GetID()));
    EXPECT_FALSE(m_map.IsNameFree(u"ROCK", nGroup, nRock)) << "the loaded \"Rock\" is still there";

    // Switched on last, as it lifts the rule for the whole map: names then pass unchanged even
    // beside an equal sibling.
    m_map.SetDuplicateNamesAllowed(true);
    EXPECT_EQ(CWString(u"rock"), m_map.MakeUniqueName(u"rock", nGroup, 0));
    EXPECT_EQ(CWString(u"rock"), m_map.GetItemName(Create(nGroup, u"rock")));
}

TEST_F(TreeItemsTest, RenameKeepsTheNameUniqueAmongSiblings)
{
    AddMusicTree();
    EXPECT_EQ(CWString(u"ROCK"), m_map.RenameItem(11, u"ROCK")) << "its own name does not count";
    // Item 11 sits beside Jazz (14) under Music, so "jazz" becomes "jazz (2)". Item 13 is under
    // Punk, where no other Jazz exists. An unknown ID gives an empty name back and adds nothing.
    EXPECT_EQ(CWString(u"jazz (2)"), m_map.RenameItem(11, u"jazz"));
    EXPECT_EQ(CWString(u"jazz (2)"), m_map.GetItemName(11));
    EXPECT_EQ(CWString(u"Jazz"), m_map.RenameItem(13, u"Jazz")) << "different parent";
    EXPECT_EQ(CWString(), m_map.RenameItem(99, u"Nothing"));
    EXPECT_FALSE(m_map.FindByID(99));
}

TEST_F(TreeItemsTest, PathsAndFindByPath)
{
    AddMusicTree();
    EXPECT_EQ(CWString(u"Music\\Rock\\Punk\\Oi"), Path(13));
    EXPECT_EQ(CWString(u"Music/Rock"), m_map.GetItemPath(11, u"/"));
    EXPECT_EQ(CWString(), Path(99));

    struct SCase {
        const char16_t* szPath;
        int nExpectedID;
    };
    // Lookup is exact in case, unlike the uniqueness check on names. It starts at the top level,
    // so "Rock" alone is not found; one trailing separator is accepted, two are not. Oi exists,
    // but under Punk, so the path through Jazz fails.
    const SCase kCases[] = {
        {u"Music\\Rock\\", 11},
        {u"Music\\Rock", 11},
        {u"music\\rock", 0},
        {u"Rock", 0},
        {u"Music", 10},
        {u"Music\\Rock\\\\", 0},
        {u"", 0},
        {u"Music\\Jazz\\Oi", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szPath).ToUtf8());
        const CRefPtr<CTreeItemData> spFound = m_map.FindByPath(c.szPath);
        EXPECT_EQ(c.nExpectedID, spFound ? spFound->GetID() : 0);
    }
}

TEST_F(TreeItemsTest, MakeUniquePath)
{
    AddMusicTree();
    struct SCase {
        const char16_t* szPath;
        const char16_t* szExpected;
    };
    // Only the last part is made unique, and there case is ignored: "rock" meets Rock and becomes
    // "rock (2)". The parent part has to match an item exactly, so "music\Rock" gives no path
    // although Music exists.
    const SCase kCases[] = {
        {u"Music", u"Music (2)"},
        {u"Films", u"Films"},
        {u"Music\\rock", u"Music\\rock (2)"},
        {u"Music\\Rock\\Punk\\New", u"Music\\Rock\\Punk\\New"},
        {u"Missing\\Rock", u""},
        {u"music\\Rock", u""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szPath).ToUtf8());
        EXPECT_EQ(CWString(c.szExpected), m_map.MakeUniquePath(c.szPath));
    }
}

TEST_F(TreeItemsTest, ChildListings)
{
    AddMusicTree();
    EXPECT_EQ((std::vector<int>{10, 20}), Sorted(Children(0, false)));
    EXPECT_EQ(AllIDs(), Sorted(Children(0, true)));
    EXPECT_EQ((std::vector<int>{11, 14}), Sorted(Children(10, false)));
    EXPECT_TRUE(Children(13, true).empty());

    // The recursive form appends, and lists every item after its own descendants.
    CDynArray<int> anIDs;
    anIDs.Add(-5);
    m_map.GetChildIDs(10, anIDs, true);
    const std::vector<int> an = ToVector(anIDs);
    ASSERT_EQ(5u, an.size());
    EXPECT_EQ(-5, an[0]);
    EXPECT_EQ((std::vector<int>{-5, 11, 12, 13, 14}), Sorted(an));
    // Children before parents means that a caller going through the list front to back can drop
    // items without leaving orphans on the way.
    auto Before = [&](int a, int b) { return std::find(an.begin(), an.end(), a) < std::find(an.begin(), an.end(), b); };
    EXPECT_TRUE(Before(13, 12));
    EXPECT_TRUE(Before(12, 11));

    m_map.GetChildIDs(10, anIDs, false);
    EXPECT_EQ((std::vector<int>{11, 14}), Sorted(ToVector(anIDs))) << "the plain form clears the array";

    CRefPtrArray<CTreeItemData> aItems;
    // A leftover entry: GetAllItems has to clear the array, or the comparison below would see a
    // seventh item.
    aItems.Add(MakeRef<CTreeItemData>());
    m_map.GetAllItems(aItems);
    std::vector<int> anItemIDs;
    for (const auto& spItem : aItems)
        anItemIDs.push_back(spItem->GetID());
    EXPECT_EQ(AllIDs(), Sorted(anItemIDs));
}

TEST_F(TreeItemsTest, CountChildrenAndCanHaveChildren)
{
    AddMusicTree();
    struct SCase {
        int nParentID;
        bool bLeavesOnly;
        bool bRecursive;
        int nExpected;
    };
    // Leaves are items that are not containers: below 0 these are Oi, Jazz and Video, below 10
    // only Oi and Jazz. The item asked about is not counted itself.
    const SCase kCases[] = {
        {0, false, false, 2},  {0, true, false, 1}, {0, false, true, 6},  {0, true, true, 3},
        {10, false, false, 2}, {10, true, true, 2}, {12, false, true, 1}, {13, false, true, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.nParentID << " leaves " << c.bLeavesOnly << " recursive " << c.bRecursive);
        EXPECT_EQ(c.nExpected, m_map.CountChildren(c.nParentID, c.bLeavesOnly, c.bRecursive));
    }
    EXPECT_EQ(1, m_map.CanHaveChildren(0));
    EXPECT_EQ(1, m_map.CanHaveChildren(99));
    EXPECT_EQ(1, m_map.CanHaveChildren(10));
    EXPECT_EQ(0, m_map.CanHaveChildren(13));
}

TEST_F(TreeItemsTest, MoveItem)
{
    struct SCase {
        int nID;
        int nNewParentID;
        int nResult;
        const char16_t* szPathAfter;
        const char* szWhy;
    };
    // Music (10) under Punk (12) would make 10 a child of 12, 12 of 11 and 11 of 10, a loop cut
    // off from the top level, so a target inside the item's own subtree is refused. A missing
    // parent is refused as well, or the item would become an orphan.
    const SCase kCases[] = {
        {10, 12, 0, u"Music", "under its own grandchild"},
        {10, 11, 0, u"Music", "under its own child"},
        {10, 10, 0, u"Music", "under itself"},
        {99, 0, 0, u"", "unknown item"},
        {11, 98, 0, u"Music\\Rock", "under a missing parent"},
        {12, 0, 1, u"Punk", "to the top level"},
        {14, 11, 1, u"Music\\Rock\\Jazz", "under another branch"},
        {20, 10, 1, u"Music\\Video", "into a group"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_map.ReleaseRefCountedValues();
        AddMusicTree();
        const std::vector<CWString> aBefore = Paths();
        EXPECT_EQ(c.nResult, m_map.MoveItem(c.nID, c.nNewParentID));
        EXPECT_EQ(CWString(c.szPathAfter), Path(c.nID));
        if (c.nResult == 0) {
            EXPECT_EQ(aBefore, Paths()) << "a refused move changes nothing";
        }
    }

    // A moved item takes a name unique among its new siblings.
    m_map.ReleaseRefCountedValues();
    AddMusicTree();
    Put(30, 0, u"Rock");
    EXPECT_EQ(1, m_map.MoveItem(30, 10));
    EXPECT_EQ(CWString(u"Rock (2)"), m_map.GetItemName(30));
}

TEST_F(TreeItemsTest, RemoveItemTakesItsSubtree)
{
    AddMusicTree();
    int nDeleted = 0;
    auto spProbe = CRefPtr<CTreeItemData>::Adopt(new CProbeItem(&nDeleted));
    spProbe->SetID(15);
    spProbe->SetParentID(12);
    m_map.AddItem(false, spProbe);
    spProbe.Reset();
    const CRefPtr<CTreeItemData> spHeld = m_map.FindByID(13);

    EXPECT_EQ(0, m_map.RemoveItem(99));
    // The branch is 11, 12, 13 and 15; the result 1 reports success and is not the number of items
    // removed.
    EXPECT_EQ(1, m_map.RemoveItem(11));
    EXPECT_EQ((std::vector<int>{10, 14, 20}), AllIDs());
    EXPECT_EQ(1, nDeleted);
    EXPECT_EQ(CWString(u"Oi"), spHeld->GetName()) << "a handle keeps a removed item";
}

TEST_F(TreeItemsTest, RemoveInvalidItemsDropsOrphansAndCycles)
{
    AddMusicTree();
    EXPECT_EQ(0, m_map.RemoveInvalidItems());
    EXPECT_EQ(6, m_map.GetCount());

    // 40 names a parent that does not exist, and 41 and 42 hang below it, so they count as invalid
    // too. 50 and 51 name each other. The result is 1 although five items go.
    Put(40, 77, u"Orphan");
    Put(41, 40, u"Under Orphan");
    Put(42, 41, u"Deeper");
    Put(50, 51, u"Pair A");
    Put(51, 50, u"Pair B");
    EXPECT_EQ(1, m_map.RemoveInvalidItems());
    EXPECT_EQ((std::vector<int>{10, 11, 12, 13, 14, 20}), AllIDs());
}

// Trees read from disk may hold parent cycles; no walk may hang on one.
TEST_F(TreeItemsTest, ParentCyclesNeverHangAWalk)
{
    struct SCase {
        std::vector<int> anCycle; // each names the next as its parent, the last the first
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{60}, "an item that is its own parent"},
        {{60, 61}, "two-item cycle"},
        {{60, 61, 62}, "three-item cycle"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const int nSize = int(c.anCycle.size());
        auto Reset = [&] {
            m_map.ReleaseRefCountedValues();
            AddMusicTree();
            // The index wraps around: for {60, 61, 62} the parents are 61, 62 and 60, and a single
            // member becomes its own parent. The formatted name is a temporary that lives until
            // Put returns, long enough for its pointer.
            for (int i = 0; i < nSize; ++i)
                Put(c.anCycle[i], c.anCycle[(i + 1) % nSize], CWString::FormatNew(u"C%d", i).GetString());
            Put(70, c.anCycle[0], u"Hanging");
        };
        Reset();
        const int nFirst = c.anCycle[0];
        // Each member once, up to the first repeated ancestor: "C2\C1\C0" for three.
        CWString strCyclePath = u"C0";
        // C0 is the start and its parents are put in front: the walk from C0 meets C1, then C2,
        // and stops when C0 comes round again.
        for (int i = 1; i < nSize; ++i)
            strCyclePath = CWString::FormatNew(u"C%d\\", i) + strCyclePath;
        EXPECT_EQ(strCyclePath, Path(nFirst));
        EXPECT_EQ(strCyclePath + u"\\Hanging", Path(70));
        EXPECT_FALSE(m_map.FindByPath(u"Nowhere"));

        // Listings and counts visit each item once and never list the start itself.
        std::vector<int> anBelow = c.anCycle;
        anBelow.push_back(70);
        anBelow.erase(anBelow.begin());
        EXPECT_EQ(Sorted(anBelow), Sorted(Children(nFirst, true)));
        // The other nSize - 1 members plus Hanging make nSize.
        EXPECT_EQ(nSize, m_map.CountChildren(nFirst, false, true));

        // A move under the cycle is refused; moving a member to the top level repairs it.
        EXPECT_EQ(0, m_map.MoveItem(20, 70));
        EXPECT_EQ(0, m_map.MoveItem(20, nFirst));
        // For three members 62 goes to the top level, leaving 62 over 61 over 60 over 70. The loop
        // is open, and the path of Hanging reads as before but can now also be found.
        EXPECT_EQ(1, m_map.MoveItem(c.anCycle.back(), 0));
        EXPECT_EQ(0, m_map.RemoveInvalidItems()) << "nothing broken is left";
        EXPECT_EQ(7 + nSize, m_map.GetCount());
        EXPECT_EQ(70, m_map.FindByPath(strCyclePath + u"\\Hanging")->GetID());

        // Removing a member takes the whole cycle and what hangs under it.
        Reset();
        // Needs the fresh cycle from Reset, because the move above took it apart. The start has to
        // go just once although the parent links lead back to it.
        EXPECT_EQ(1, m_map.RemoveItem(nFirst));
        EXPECT_EQ((std::vector<int>{10, 11, 12, 13, 14, 20}), AllIDs());

        // The repair pass drops the cycle and its descendants and keeps the healthy tree.
        Reset();
        EXPECT_EQ(1, m_map.RemoveInvalidItems());
        EXPECT_EQ((std::vector<int>{10, 11, 12, 13, 14, 20}), AllIDs());
    }
}

} // namespace
