/*
 * Checks how a toolbar's item list is turned into stored settings text and back, and how loading
 * mends the result with the help of the bar's owner. A fake owner answers the list's questions
 * from tables, and no window is created for it. Load reads the numbered values under the bar's
 * key, falls back to the owner's defaults when the stored version is older or missing, drops
 * entries the owner no longer offers and lets it fill in texts and mnemonics. Tests therefore
 * write the stored values first and then load through a new owner.
 */
#include "ui/framework/kit/ToolbarItemList.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/kit/ToolbarWnd.h"

namespace {

// A top bar whose owner answers from tables: menus by number, commands by code.
class CFakeOwner final : public VXToolbarWnd {
public:
    CFakeOwner() : VXToolbarWnd(BarKindTop) {}

    // The defaults carry no label. Load gets the text from GetMenuItemText afterwards, which is
    // why a test can tell a loaded default from a bare entry.
    void FillDefaultItems(VXToolbarItemList& list, int) override
    {
        list.RemoveAll();
        for (const int nMenu : m_anDefaultMenus)
            list.Add(VXToolbarItem(ItemMenu, nMenu, CWString(), -1, CWString(), CWString(), 0));
    }
    // Available unless a test has put the code into the set, so unknown command codes are
    // accepted.
    int IsCommandItemAvailable(const VXToolbarItem& item) override
    {
        return m_setUnavailable.count(item.m_nCommand) ? 0 : 1;
    }
    // Menus 8 and 9 are the two fixed numbers this owner refuses; the load test stores them to see
    // them dropped.
    int IsMenuItemAvailable(const VXToolbarItem& item) override
    {
        return item.m_nCommand == 8 || item.m_nCommand == 9 ? 0 : 1;
    }
    // Goes back to the item list to place the mnemonic, because which letter is free depends on
    // the entries handled before. A menu without a name gives an empty text.
    CWString GetMenuItemText(const VXToolbarItem& item) override
    {
        const auto it = m_mapMenuNames.find(item.m_nCommand);
        if (it == m_mapMenuNames.end())
            return CWString();
        CWString strLabel;
        GetItems().AssignMnemonic(it->second, strLabel, item.m_nCommand);
        return strLabel;
    }
    CWString GetCommandItemText(const VXToolbarItem& item) override
    {
        const auto it = m_mapCommandTexts.find(item.m_nCommand);
        return it == m_mapCommandTexts.end() ? CWString() : it->second;
    }
    // Keeps the order of the calls, so a test can check both the letters and the sequence in which
    // they were given out.
    int RegisterMnemonic(char16_t chMnemonic, int nKey) override
    {
        m_aBindings.emplace_back(chMnemonic, nKey);
        return 1;
    }
    CWString GetSettingsName(int nKind) override { return GetToolbarKindName(nKind); }
    CWString GetSettingsVersion() override { return m_strVersion; }

    std::vector<int> m_anDefaultMenus{1, 2};
    std::map<int, CWString> m_mapMenuNames{{1, u"File"}, {2, u"Favorites"}, {3, u"Edit"}};
    std::map<int, CWString> m_mapCommandTexts;
    std::set<int> m_setUnavailable;
    std::vector<std::pair<char16_t, int>> m_aBindings;
    CWString m_strVersion = u"1.0.19";
};

class ToolbarItemListTest : public CHalvoraTest {
protected:
    // Opens the key without creating it. An absent value reads as empty text, which the tests use
    // to show that nothing is stored under a name.
    static CWString ReadStored(const char16_t* pszName)
    {
        CSettingsKey key;
        OpenSettingsKey(u"HVBars\\Top", key);
        return key.ReadString(pszName);
    }
    // Creates the key if needed and overwrites the named values only. Values stored earlier under
    // other names stay, so a case that needs a shorter layout cannot get it from here.
    static void Store(const std::vector<std::pair<CWString, CWString>>& aValues)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"HVBars\\Top", key, kSettingsCreate));
        for (const auto& [strName, strText] : aValues)
            key.WriteString(strName, strText);
    }
    static std::vector<int> Commands(const VXToolbarItemList& list)
    {
        std::vector<int> anCommands;
        for (const VXToolbarItem& item : list)
            anCommands.push_back(item.m_nCommand);
        return anCommands;
    }
    static CWString MenuText(int nMenu)
    {
        return VXToolbarItem(ItemMenu, nMenu, CWString(), -1, CWString(), CWString(), 0).ToStoredText();
    }
};

TEST_F(ToolbarItemListTest, AnEntryIsStoredAsCountedTokensInFieldOrder)
{
    const VXToolbarItem button(ItemCommand, 23001, CWString(), 12, CWString(), CWString(), 0);
    // Each token is (length:text). After a leading 1 come type, label, command, parameter, icon
    // and flags: the empty label is (0:), the command 23001 has five characters and gives
    // (5:23001), the icon 12 gives (2:12).
    EXPECT_EQ(button.ToStoredText(), CWString(u"(1:1)(1:2)(0:)(5:23001)(0:)(2:12)(1:0)"));

    // The label contains brackets itself. It survives because the reader goes by the stated length
    // of 6 and does not look for the closing bracket. The tooltip is not part of the stored text
    // and comes back empty.
    const VXToolbarItem full(ItemMenuButton, 7, u"-1", 3, u"Vi(e)w", u"not stored", kToolbarItemCompact);
    VXToolbarItem read;
    ASSERT_TRUE(read.ParseStoredText(full.ToStoredText()));
    EXPECT_EQ(read.m_nType, ItemMenuButton);
    EXPECT_EQ(read.m_strLabel, CWString(u"Vi(e)w"));
    EXPECT_EQ(read.m_nCommand, 7);
    EXPECT_EQ(read.m_strParameter, CWString(u"-1"));
    EXPECT_EQ(read.m_nIcon, 3);
    EXPECT_EQ(read.m_dwFlags, kToolbarItemCompact);
    EXPECT_TRUE(read.m_strTooltip.IsEmpty());
}

TEST_F(ToolbarItemListTest, AFirstStartLoadsTheDefaultsWithMnemonicsInBarOrderAndStoresThem)
{
    CFakeOwner owner;
    owner.GetItems().Load(BarKindTop);
    const VXToolbarItemList& list = owner.GetItems();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0].m_strLabel, CWString(u"&File"));
    // File comes first and takes F, so Favorites has to move on to its second letter. Loading in
    // another order would give other mnemonics.
    EXPECT_EQ(list[1].m_strLabel, CWString(u"F&avorites"));
    EXPECT_EQ(list[1].m_strTooltip, CWString(u"Favorites"));
    const std::vector<std::pair<char16_t, int>> aExpected{{u'F', 1}, {u'A', 2}};
    EXPECT_EQ(owner.m_aBindings, aExpected);

    EXPECT_EQ(ReadStored(u"HVBar Version"), CWString(u"1.0.19"));
    // The label is stored with its mnemonic mark, so it counts five characters. The icon -1 takes
    // two, as the minus sign is counted.
    EXPECT_EQ(ReadStored(u"0"), CWString(u"(1:1)(1:0)(5:&File)(1:1)(0:)(2:-1)(1:0)"));
    EXPECT_TRUE(ReadStored(u"2").IsEmpty());
}

TEST_F(ToolbarItemListTest, AnOlderLayoutIsReplacedOnceAndAnEqualVersionIsKept)
{
    struct SCase {
        const char16_t* pszStoredVersion;
        std::vector<int> anExpected;
        const char* pszWhy;
    };
    const SCase kCases[] = {
        {u"1.0.18", {1, 2}, "an older version gives the defaults"},
        {u"1.0.19", {3, 1}, "the same version keeps the user's layout"},
        {u"1.0.19.0", {3, 1}, "a trailing zero part is the same version"},
        {u"", {1, 2}, "a missing version gives the defaults"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // Every case writes the same three names, so nothing of the case before shows through.
        // Layout 3, 1 differs from the defaults 1, 2 in content and order, which makes it plain
        // which of the two was loaded.
        Store({{u"HVBar Version", c.pszStoredVersion}, {u"0", MenuText(3)}, {u"1", MenuText(1)}});
        CFakeOwner owner;
        owner.GetItems().Load(BarKindTop);
        EXPECT_EQ(Commands(owner.GetItems()), c.anExpected);
        // A second load reads what the first one left: the replacement happens once.
        CFakeOwner again;
        again.GetItems().Load(BarKindTop);
        EXPECT_EQ(Commands(again.GetItems()), c.anExpected);
    }
}

TEST_F(ToolbarItemListTest, EntriesTheOwnerNoLongerOffersAreDroppedAtLoad)
{
    const VXToolbarItem gone(ItemCommand, 23005, CWString(), 1, CWString(), CWString(), 0);
    const VXToolbarItem kept(ItemCommand, 23001, CWString(), 2, CWString(), CWString(), 0);
    // Two refused entries stand next to each other at the front and a third lies between two good
    // ones. A loader that skipped an index after removing an entry would let the second one
    // through.
    Store({{u"HVBar Version", u"1.0.19"},
           {u"0", MenuText(8)},
           {u"1", gone.ToStoredText()},
           {u"2", MenuText(1)},
           {u"3", MenuText(9)},
           {u"4", kept.ToStoredText()}});
    CFakeOwner owner;
    owner.m_setUnavailable = {23005};
    owner.GetItems().Load(BarKindTop);
    EXPECT_EQ(Commands(owner.GetItems()), (std::vector<int>{1, 23001}));
}

TEST_F(ToolbarItemListTest, ACommandTextSplitsAtItsLastTabIntoLabelAndTooltip)
{
    struct SCase {
        const char16_t* pszText;
        const char16_t* pszLabel;
        const char16_t* pszTooltip;
    };
    // The part after the last tab goes into the tooltip in brackets. Trailing dots are taken off
    // the label but stay in the tooltip, and an earlier tab is left where it is: "A\tB\tC" gives
    // the label "A\tB".
    const SCase kCases[] = {
        {u"Burn CD...\tCtrl+B", u"Burn CD", u"Burn CD... (Ctrl+B)"},
        {u"Rip CD", u"Rip CD", u"Rip CD"},
        {u"A\tB\tC", u"A\tB", u"A\tB (C)"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszText).ToUtf8());
        CFakeOwner owner;
        owner.m_mapCommandTexts[23002] = c.pszText;
        owner.GetItems().Add(VXToolbarItem(ItemCommand, 23002, CWString(), 0, u"old", u"old tip", 0));
        owner.GetItems().UpdateItemTexts(0);
        EXPECT_EQ(owner.GetItems()[0].m_strLabel, CWString(c.pszLabel));
        EXPECT_EQ(owner.GetItems()[0].m_strTooltip, CWString(c.pszTooltip));
    }
    // This owner has no text for command 1 and answers with an empty string, which must not wipe
    // out what the entry already has.
    CFakeOwner silent;
    silent.GetItems().Add(VXToolbarItem(ItemCommand, 1, CWString(), 0, u"kept", u"kept tip", 0));
    silent.GetItems().UpdateItemTexts(0);
    EXPECT_EQ(silent.GetItems()[0].m_strTooltip, CWString(u"kept tip")) << "an empty text keeps label and tooltip";
}

TEST_F(ToolbarItemListTest, SavingReplacesTheWholeLayoutKeepsTheTextModeAndLoadsBackExactly)
{
    // The old layout fills the values 0 to 2, while the new one stores two entries. Value 2 is
    // thus the one that would remain if Save merely wrote over the old values.
    Store({{u"HVBar Version", u"1.0.19"}, {u"0", MenuText(1)}, {u"1", MenuText(2)}, {u"2", MenuText(3)}});
    WriteToolbarTextMode(BarKindTop, 1);
    CFakeOwner owner;
    VXToolbarItemList& list = owner.GetItems();
    list.Add(VXToolbarItem(ItemCommand, 23001, u"7", 12, u"Rip", CWString(), kToolbarItemLink));
    list.Add(VXToolbarItem(ItemText, 0, CWString(), -1, u"Plain", CWString(), kToolbarItemCompact));
    list.Add(VXToolbarItem(ItemOverflow, -1, CWString(), -1, CWString(), CWString(), 0));
    ASSERT_TRUE(list.Save(BarKindTop));

    EXPECT_TRUE(ReadStored(u"2").IsEmpty()) << "no value of the longer old layout is left behind";
    EXPECT_EQ(ReadToolbarTextMode(BarKindTop), 1);

    // The reader has no text for command 23001, so the stored label "Rip" is not replaced on
    // loading. The default layout also has two entries; comparing the stored texts is what proves
    // that the saved layout was read.
    CFakeOwner reader;
    reader.GetItems().Load(BarKindTop);
    const VXToolbarItemList& read = reader.GetItems();
    ASSERT_EQ(read.GetCount(), 2) << "the chevron is never stored";
    EXPECT_EQ(read[0].ToStoredText(), list[0].ToStoredText());
    EXPECT_EQ(read[1].ToStoredText(), list[1].ToStoredText());
}

TEST_F(ToolbarItemListTest, DamagedEntriesNeverReadPastTheirTextAndLaterEntriesStillLoad)
{
    // Stated lengths beyond the end, huge or missing lengths, unclosed tokens: each value is
    // copied into a heap string of its exact size, so a read past it fails under ASan.
    const char16_t* const kDamaged[] = {
        u"(1:1)(1:2)(900:abc)", u"(1:1)(99999999999999999999:x)", u"(1:1)(1:2)(3:ab", u"(1:1)(1:", u"(1:1)(", u"(4:1",
        u"(2:1)(1:2)",          u"(1:1)(-1:2)(0:)(1:5)",
    };
    // The version equals the owner's, otherwise Load would take the defaults and never parse the
    // damaged values. These get the names 0 to 7, and the good entry follows as 8.
    std::vector<std::pair<CWString, CWString>> aValues{{u"HVBar Version", u"1.0.19"}};
    int nIndex = 0;
    for (const char16_t* pszText : kDamaged)
        aValues.emplace_back(CWString::FormatNew(u"%d", nIndex++), CWString(pszText));
    aValues.emplace_back(CWString::FormatNew(u"%d", nIndex), MenuText(3));
    Store(aValues);

    CFakeOwner owner;
    owner.GetItems().Load(BarKindTop);
    const VXToolbarItemList& list = owner.GetItems();
    // Whether a damaged entry is dropped or partly read is left open. The test asks that loading
    // goes on to the last value and that no label is longer than "F&avorites", the longest this
    // owner hands out with its mark.
    ASSERT_GE(list.GetCount(), 1);
    EXPECT_EQ(list[list.GetCount() - 1].m_nCommand, 3) << "the good entry after the damaged ones is read";
    for (const VXToolbarItem& item : list)
        EXPECT_LE(item.m_strLabel.GetLength(), 10);
}

TEST_F(ToolbarItemListTest, FindMatchesTypeCommandAndExactParameter)
{
    CFakeOwner owner;
    VXToolbarItemList& list = owner.GetItems();
    list.Add(VXToolbarItem(ItemCommand, 5, u"1", 0, CWString(), CWString(), 0));
    list.Add(VXToolbarItem(ItemMenuButton, 5, u"1", 0, CWString(), CWString(), 0));
    // Icon and label differ from the stored entry and are ignored, while the type decides between
    // the two entries that share command and parameter. The parameter is compared as text, so "01"
    // does not match "1".
    EXPECT_EQ(list.Find(VXToolbarItem(ItemMenuButton, 5, u"1", 9, u"x", CWString(), 0)), 1);
    EXPECT_EQ(list.Find(VXToolbarItem(ItemCommand, 5, u"01", 0, CWString(), CWString(), 0)), -1);
    // -1 is what Find returns for no match; passing it on must leave the list as it was.
    list.RemoveAt(-1);
    EXPECT_EQ(list.GetCount(), 2);
}

} // namespace
