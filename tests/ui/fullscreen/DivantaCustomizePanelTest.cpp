/*
 * Tests the panel that edits a menu's root entries together with the tree of views nested under
 * them. The text form of an entry list is tested on its own, without a library; the panel tests
 * each run against a core with a library loaded. They drive the panel by row: a command or a move
 * is given a row index, and the outcome is read back from the flat row list, the entry array or
 * the view database. Edits stay in memory until Save, so several tests let one panel go out of
 * scope and then look at what a new panel, the settings or the interface's tree holds.
 */
#include "ui/fullscreen/DivantaCustomizePanel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDBCore.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaViewTree.h"

namespace {

class CDivantaCustomizePanelTest : public CHalvoraTest {
protected:
    // The order matters: the base fixture first, then the core, its database, and the library
    // loaded into that database. A failed ASSERT here makes GoogleTest skip the test body, so the
    // tests use the library without checking it again.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(
                      u"Panel", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
    }
    // Undoes SetUp in reverse: the core goes before the base fixture it was built on.
    void TearDown() override
    {
        DestroyHVCore();
        CHalvoraTest::TearDown();
    }
    // Reads the settings directly instead of through a panel, so a test sees what was stored and
    // not what a panel holds in memory. A section that cannot be opened reads as empty, the same
    // as nothing stored.
    static CWString StoredItems()
    {
        CSettingsKey key;
        return OpenSettingsKey(kDivantaSettingsSection, key)
                   ? key.ReadString(CDivantaCustomizePanel::VisibleItemsValueName().View())
                   : CWString();
    }
    // Flattens the panel to one "level:text" string per row, so nesting and caption are compared
    // together: a root row reads "0:Root Library Item", its child "1:Library Item 1".
    static std::vector<CWString> Texts(CDivantaCustomizePanel& panel)
    {
        std::vector<CWString> astrTexts;
        for (int i = 0; i < panel.GetCount(nullptr); ++i)
            astrTexts.push_back(IntToText(panel.GetLevel(nullptr, i)) + u":" + panel.GetText(nullptr, i));
        return astrTexts;
    }
    static bool HasRootItem(CBrowserDB& tree)
    {
        // The item is looked up by its path below the first scheme, so one of that name deeper in
        // the tree does not count. A tree without schemes gives false.
        const CRefPtr<CBrowserScheme> spRoot = tree.GetFirstScheme();
        return spRoot && tree.FindSchemeByPath(tree.GetSchemePath(spRoot->GetID()) + u"\\Root Library Item");
    }
    static bool Offers(CDivantaCustomizePanel& panel, const CWString& strName)
    {
        // The command is compared as well as the caption, so a choice of another command with the
        // same caption is no match.
        for (const auto& choice : panel.GetAddChoices())
            if (choice.nId == eDivantaAddDefaultEntry && choice.strText == strName)
                return true;
        return false;
    }
};

TEST(DivantaEntryArrayTest, TheTextFormRoundTripsAndAnotherFormatGivesTheDefaults)
{
    CDivantaEntryArray aEntries;
    aEntries.emplace_back(eDivantaEntryList, CWString(u"Radio (live)"), 0, 7, CWString(u"https://radio.example/"));
    aEntries.emplace_back(eDivantaEntryAction, CWString(u"Exit"), 0, 5, CWString(kDivantaExitValue));
    CDivantaEntryArray aRead;
    aRead.FromText(aEntries.ToText());
    ASSERT_EQ(aRead.size(), 2u);
    EXPECT_TRUE(aRead.Contains(aEntries[0]));
    // Exit was written with 5, so it does not come back equal to its source; only the first entry
    // is checked with Contains.
    EXPECT_EQ(aRead[1].m_nValue, 0) << "Exit read back gets the number 0";
    // A stored count far beyond the entries the text holds reads those entries and ends.
    CWString strCorrupt = aEntries.ToText();
    const CWString strCount = u"(1:2)";
    // Tokens are written as (length:text). "(2:16)" fills positions 0 to 5, so the count "(1:2)"
    // must start at 6. The next line puts a ten-digit count in its place and keeps the text from
    // position 11 on, which is the entries themselves.
    ASSERT_EQ(strCorrupt.Find(strCount.View()), 6);
    strCorrupt = CWString(u"(2:16)(10:2000000000)") + strCorrupt.MidFrom(6 + strCount.GetLength());
    aRead.FromText(strCorrupt);
    EXPECT_EQ(aRead.size(), 2u);

    CDivantaEntry entry(eDivantaEntryView, CWString(u"kept"), 0, 1, CWString());
    EXPECT_FALSE(CDivantaEntryArray::EntryFromText(CWString(u"(3:KXF)(1:3)(1:2)"), entry));
    EXPECT_FALSE(CDivantaEntryArray::EntryFromText(CWString(u"(3:KXE)(1:4)(1:2)"), entry));
    // A refused text leaves the name the entry had before.
    EXPECT_EQ(entry.m_strName, u"kept");

    std::vector<CDivantaEntry> aDefaults;
    BuildDefaultRootEntries(aDefaults);
    // The same array is reused, so the size check also shows that each read replaces the former
    // entries instead of adding to them. A count of 0 under the number 15 gives the defaults too,
    // not an empty list.
    for (const char16_t* pszText : {u"", u"(2:15)(1:0)", u"garbage"}) {
        aRead.FromText(CWString(pszText));
        ASSERT_EQ(aRead.size(), aDefaults.size()) << "text: " << CWString(pszText).ToUtf8();
        EXPECT_EQ(aRead.back().m_strText, kDivantaExitValue);
    }
}

TEST_F(CDivantaCustomizePanelTest, AddingLibraryItemsNestsThemAndAddsRootEntriesOnlyAtTheTop)
{
    CDivantaCustomizePanel panel;
    const size_t nDefaults = panel.GetEntries().size();
    // Root library item, nothing selected: appended, with three children as depth-1 rows.
    const int nRow = panel.AddByCommand(eDivantaAddRootLibraryItem, -1);
    ASSERT_EQ(panel.GetEntries().size(), nDefaults + 1);
    EXPECT_EQ(panel.GetEntries().back().m_strName, u"Root Library Item");
    EXPECT_EQ(panel.GetEntries().back().m_nKind, eDivantaEntryView);
    const std::vector<CWString> astrTexts = Texts(panel);
    ASSERT_EQ(int(astrTexts.size()), nRow + 4);
    EXPECT_EQ(astrTexts[size_t(nRow)], u"0:Root Library Item");
    EXPECT_EQ(astrTexts[size_t(nRow) + 1], u"1:Library Item 1");
    EXPECT_EQ(astrTexts[size_t(nRow) + 3], u"1:Library Item 3");

    // Library item under a nested row: a child of that node, no entry.
    panel.SelectRow(nRow + 1);
    const int nChild = panel.AddByCommand(eDivantaAddLibraryItem, -1);
    EXPECT_EQ(panel.GetEntries().size(), nDefaults + 1);
    EXPECT_EQ(panel.GetText(nullptr, nChild), u"New Library Item");
    EXPECT_EQ(panel.GetLevel(nullptr, nChild), 2);

    // Un-nesting a depth-1 node makes it a root item placed after the entry it came from.
    int nSelection = -1;
    // The new child took row nRow + 2, directly below Library Item 1, which pushed Library Item 2
    // from nRow + 2 to nRow + 3.
    ASSERT_EQ(panel.GetText(nullptr, nRow + 3), u"Library Item 2");
    ASSERT_TRUE(panel.ReparentRow(false, nRow + 3, -1, nSelection));
    ASSERT_EQ(panel.GetEntries().size(), nDefaults + 2);
    EXPECT_EQ(panel.GetEntries().back().m_strName, u"Library Item 2");
    EXPECT_EQ(panel.GetLevel(nullptr, nSelection), 0);
    EXPECT_EQ(panel.GetText(nullptr, nSelection), u"Library Item 2");

    // A node is never put below itself.
    EXPECT_FALSE(panel.ReparentRow(true, nRow, nRow + 1, nSelection));
    EXPECT_FALSE(panel.MoveRow(nRow, nRow + 1, nSelection));
}

TEST_F(CDivantaCustomizePanelTest, MovingNestedRowsNumbersEveryNodeInRowOrder)
{
    CDivantaCustomizePanel panel;
    const int nRow = panel.AddByCommand(eDivantaAddRootLibraryItem, -1);
    int nSelection = -1;
    // The moved row takes the target's place and the others shift down: 1, 2, 3 becomes 3, 1, 2.
    // The selection handed back follows the moved row.
    ASSERT_TRUE(panel.MoveRow(nRow + 3, nRow + 1, nSelection));
    EXPECT_EQ(panel.GetText(nullptr, nRow + 1), u"Library Item 3");
    EXPECT_EQ(panel.GetText(nullptr, nRow + 2), u"Library Item 1");
    EXPECT_EQ(nSelection, nRow + 1);
    // A node's sort number is 2000 plus its row index, counted over all rows: a node on row 4
    // holds 2004. Rows with node id 0 are skipped but still use up an index. The fallback of -1
    // makes an unnumbered node fail.
    for (int i = 0; i < panel.GetCount(nullptr); ++i) {
        const int nNode = panel.GetRows()[size_t(i)].nodeId;
        if (const CRefPtr<CBrowserScheme> spNode = nNode ? panel.GetViewDatabase()->GetScheme(nNode) : nullptr)
            EXPECT_EQ(spNode->GetProperties().GetInt(kSchemeSortMode, -1), 2000 + i) << i;
    }
    // Two root rows (the stock tree's views of the first stand between them): the entry moves.
    const CWString strFirst = panel.GetEntries()[0].m_strName;
    const auto& aRows = panel.GetRows();
    // Row and entry indexes differ because nested rows count as rows, so the row of entry 1 is
    // searched for.
    const auto itSecond = std::find_if(aRows.begin(), aRows.end(),
                                       [](const DivantaItemRow& row) { return row.entryIndex == 1; });
    ASSERT_NE(itSecond, aRows.end());
    const int nSecondRoot = int(itSecond - aRows.begin());
    ASSERT_TRUE(panel.MoveRow(0, nSecondRoot, nSelection));
    EXPECT_EQ(panel.GetEntries()[1].m_strName, strFirst);
}

TEST_F(CDivantaCustomizePanelTest, ADefaultEntryIsOfferedOnlyWhenMissingOrChanged)
{
    CDivantaCustomizePanel panel;
    const CWString strSearch = panel.GetEntries()[1].m_strName;
    EXPECT_FALSE(Offers(panel, strSearch));
    panel.GetEntries()[1].m_strName = u"Renamed";
    EXPECT_TRUE(Offers(panel, strSearch));
    // Audio's views, the rows under its own, go with it.
    const std::vector<CWString> astrBefore = Texts(panel);
    // The search starts at the second row because the first is itself at level 0. With levels 0,
    // 1, 1, 0 the slice taken below holds the first three rows.
    const auto itNextRoot = std::find_if(astrBefore.begin() + 1, astrBefore.end(), [](const CWString& strText) {
        return strText.StartsWith(u"0:", ECase::Sensitive);
    });
    const std::vector<CWString> astrAudio(astrBefore.begin(), itNextRoot);
    ASSERT_GT(astrAudio.size(), 1U) << "the stock tree has views under Audio";
    panel.SelectRow(0);
    ASSERT_TRUE(panel.RemoveRow(0));
    // The name comes from freshly built defaults, since the panel's own first entry has just been
    // removed.
    const CWString strFirst = [] {
        std::vector<CDivantaEntry> aDefaults;
        BuildDefaultRootEntries(aDefaults);
        return aDefaults[0].m_strName;
    }();
    ASSERT_TRUE(Offers(panel, strFirst));
    // The choice's value tells the add command which default entry to restore. The assertion above
    // ensures that the loop finds one.
    int nValue = -1;
    for (const auto& choice : panel.GetAddChoices())
        if (choice.nId == eDivantaAddDefaultEntry && choice.strText == strFirst)
            nValue = choice.nValue;
    panel.SelectRow(-1);
    const int nAdded = panel.AddByCommand(eDivantaAddDefaultEntry, nValue);
    ASSERT_GE(nAdded, 0);
    EXPECT_FALSE(Offers(panel, strFirst));
    const std::vector<CWString> astrAfter = Texts(panel);
    // Keeps the slice compared next within the row list.
    ASSERT_LE(size_t(nAdded) + astrAudio.size(), astrAfter.size());
    EXPECT_EQ(std::vector<CWString>(astrAfter.begin() + nAdded, astrAfter.begin() + nAdded + long(astrAudio.size())),
              astrAudio)
        << "the re-added Audio has its stock views again";
}

TEST_F(CDivantaCustomizePanelTest, SaveStoresTheEntriesAndResetWithoutSaveStoresNothing)
{
    EXPECT_TRUE(StoredItems().IsEmpty());
    {
        // The inner scope ends this panel before the next is built, so the second one can know the
        // additions only from what Save stored.
        CDivantaCustomizePanel panel;
        panel.Save();
        EXPECT_TRUE(StoredItems().IsEmpty()) << "untouched defaults are not stored";
        panel.SelectRow(-1);
        (void)panel.AddByCommand(eDivantaAddWebPage, -1);
        panel.SelectRow(-1);
        (void)panel.AddByCommand(eDivantaAddProgram, -1);
        panel.Save();
    }
    CDivantaCustomizePanel panel;
    EXPECT_FALSE(panel.HasDefaultEntries());
    const CDivantaEntryArray& aEntries = panel.GetEntries();
    ASSERT_GE(aEntries.size(), 2u);
    // The web page was added first, so it stands just before the program at the end of the list.
    const CDivantaEntry& page = aEntries[aEntries.size() - 2];
    EXPECT_EQ(page.m_nKind, eDivantaEntryList);
    EXPECT_EQ(page.m_strName, u"New Webpage");
    EXPECT_EQ(page.m_strText, kDivantaNewWebPageAddress);
    const CDivantaEntry& program = aEntries.back();
    EXPECT_EQ(program.m_nKind, eDivantaEntryProgram);
    // The program's text is a run of counted fields, and each read moves nPos on to the next, so
    // the reads must keep this order. The fallback of 0 differs from the expected 1, so a missing
    // number would fail.
    int nPos = 0;
    EXPECT_EQ(program.m_strText.ReadCountedToken(nPos), kDivantaDefaultProgram);
    EXPECT_EQ(program.m_strText.ReadCountedToken(nPos), u"");
    EXPECT_EQ(program.m_strText.ReadCountedInt(nPos, 0), 1);

    const CWString strStored = StoredItems();
    panel.ResetToDefaults();
    EXPECT_EQ(StoredItems(), strStored) << "reset writes nothing until saved";
    std::vector<CDivantaEntry> aDefaults;
    BuildDefaultRootEntries(aDefaults);
    EXPECT_EQ(panel.GetEntries().size(), aDefaults.size());
}

// The interface's page and the panel edit one tree: what the panel saves is what the interface
// shows and what a later start reads; what it leaves unsaved never reaches the interface.
TEST_F(CDivantaCustomizePanelTest, ThePanelEditsTheInterfacesOwnViewTreeAndDropsWhatItDidNotSave)
{
    // The page comes before any panel and outlives them all, so its tree can be examined after
    // each panel is gone.
    CDivantaOptionsPage interfacePage;
    CDivantaViewTree* pViews = interfacePage.GetViewTree();
    ASSERT_NE(pViews, nullptr);
    {
        CDivantaCustomizePanel panel;
        // Both must point to the same database object; an equal copy would not show the panel's
        // edits in the interface.
        ASSERT_EQ(panel.GetViewDatabase(), &pViews->GetDatabase());
        ASSERT_GE(panel.AddByCommand(eDivantaAddRootLibraryItem, -1), 0);
        EXPECT_TRUE(HasRootItem(pViews->GetDatabase()));
    }
    EXPECT_FALSE(HasRootItem(pViews->GetDatabase())) << "an unsaved edit stayed in the interface's tree";
    {
        CDivantaCustomizePanel panel;
        ASSERT_GE(panel.AddByCommand(eDivantaAddRootLibraryItem, -1), 0);
        panel.Save();
    }
    EXPECT_TRUE(HasRootItem(pViews->GetDatabase()));
    // A second tree built from the library database has to read the item from there, which the
    // tree in memory alone could not prove.
    CDivantaViewTree again(GetHVDB());
    EXPECT_TRUE(HasRootItem(again.GetDatabase())) << "the saved tree was not written";
}

} // namespace
