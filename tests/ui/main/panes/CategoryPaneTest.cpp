// The category pane on the library: its values and "All" row, the selection kept across a
// refill (by folded keys), quick selection changes giving one refresh, its saved state, and
// the search box of drop-down panes.

#include "PanesTestSupport.h"

#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/panes/CategoryPaneWnd.h"
#include "ui/main/panes/CategoryValueSet.h"
#include "ui/main/panes/PaneSearchEdit.h"

namespace panes_test {
namespace {

// Fills category panes over a small test library and reads back what a host would notice: how many
// results were reported, how many files the latest one held, and the rows, captions, check marks
// and saved state of each pane. Files are added first, because creating the panes also does their
// first fill and reports the first result. A selection made afterwards reaches the listener only
// through the selection timer, which a test either calls directly or lets run out on the test
// clock. Drop-down panes differ in that their rows come only with Reload. The tagging tests switch
// the mode on the panes window and then look at the files' own fields.
class CCountingListener : public IPanesListener {
public:
    void OnPanesResult(const CMediaInfoArray& files) override
    {
        ++m_nResults;
        m_nLastCount = files.GetCount();
    }
    int m_nResults = 0;
    // -1 means that no result has come yet, as 0 is a possible number of files.
    int m_nLastCount = -1;
};

// Adds no entries; the menu test recognises the section by its type alone.
class CEmptySection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel*, CHVMenu&) override { return 1; }
};

class CategoryPaneTest : public CPanesTest {
protected:
    // Builds the panes from a new scheme in the current library and does the first fill, so files
    // must be added before the call. The alignment is set ahead of UpdatePanes because it decides
    // whether that update fills the rows at once or, with 3 for drop-down panes, leaves the fill
    // pending.
    CPanesWnd& MakePanes(const std::vector<const char16_t*>& aFields, int nAlignment = 0)
    {
        SPanesOptions options;
        options.pListener = &m_listener;
        m_spPanes = MakeVXWnd<CPanesWnd>(&Library(), options);
        Create(m_spLibrary->AddScheme(aFields, 0), 1000);
        CPanesWnd::SetAlignment(m_spPanes.get(), nullptr, nAlignment, u"Panes");
        m_spPanes->UpdatePanes(-1, false, false, true);
        return *m_spPanes;
    }
    // The cast is unchecked: the index must name an existing category pane.
    CCategoryPaneWnd& PaneWnd(int nIndex) { return *static_cast<CCategoryPaneWnd*>(m_spPanes->GetPane(nIndex)); }
    // Lists the rows in the order of the view. With both flags false it includes hidden rows and
    // the All row.
    static std::vector<std::string> Texts(CCategoryPaneWnd& pane, bool bSelectedOnly, bool bVisibleOnly = false)
    {
        std::vector<std::string> a;
        for (VXViewItem* pItem = pane.GetFirstItem(); pItem; pItem = pane.NextItem(pItem, 1, 0))
            if ((!bSelectedOnly || pItem->IsSelected()) && (!bVisibleOnly || !pItem->IsHidden()))
                a.push_back(pItem->m_strText.ToUtf8());
        return a;
    }
    // The whole text must match, case included. Gives null when no row does, which the tests also
    // use to show that a value is gone.
    static VXViewItem* Find(CCategoryPaneWnd& pane, const char* pszText)
    {
        for (VXViewItem* pItem = pane.GetFirstItem(); pItem; pItem = pane.NextItem(pItem, 1, 0))
            if (pItem->m_strText.ToUtf8() == pszText)
                return pItem;
        return nullptr;
    }

    CCountingListener m_listener;
};

TEST_F(CategoryPaneTest, AFilledPaneListsItsValuesUnderTheAllRowAndSelectsIt)
{
    m_spLibrary->AddFiles(30, 3);
    MakePanes({u"Genre", u"Artist"});
    CCategoryPaneWnd& genre = PaneWnd(0);
    // Three genres and the All row.
    ASSERT_EQ(4, genre.GetItemCount());
    EXPECT_EQ((std::vector<std::string>{"All Genres (3)"}), Texts(genre, true)) << Texts(genre, false)[0];
    EXPECT_EQ(30, m_listener.m_nLastCount);
    // Filling two panes still reports once, with all 30 files, since the All row narrows nothing.
    EXPECT_EQ(1, m_listener.m_nResults);
}

TEST_F(CategoryPaneTest, TheSelectionNarrowsTheNextPaneAndIsKeptAcrossARefill)
{
    m_spLibrary->AddFiles(60, 4);
    CPanesWnd& panes = MakePanes({u"Genre", u"Artist"});
    CCategoryPaneWnd& genre = PaneWnd(0);
    genre.SelectItem(Find(genre, "Rock"), 0, 1, 0);
    // Calls the timer's handler directly instead of waiting for the clock. This is the second
    // result, after the one from MakePanes, and holds the 20 rock songs out of 60 files over three
    // genres.
    genre.OnSelectionTimer();
    EXPECT_EQ(20, m_listener.m_nLastCount);
    EXPECT_EQ(2, m_listener.m_nResults);

    // The refill makes the rows anew, so the selection has to be found again by value and not by
    // row.
    panes.UpdatePanes(-1, true, false, true);
    EXPECT_EQ((std::vector<std::string>{"Rock"}), Texts(genre, true));
    EXPECT_EQ(20, m_listener.m_nLastCount);
    EXPECT_EQ("Rock", genre.GetPaneCaption(true, false).ToUtf8());
    EXPECT_EQ("<b>Rock</b>", genre.GetPaneCaption(true, true).ToUtf8());
}

TEST_F(CategoryPaneTest, QuickSelectionChangesGiveOneRefresh)
{
    m_spLibrary->AddFiles(60, 4);
    MakePanes({u"Genre", u"Artist"});
    CCategoryPaneWnd& genre = PaneWnd(0);
    const int nBefore = m_listener.m_nResults;
    for (const char* pszGenre : {"Rock", "Pop", "Jazz"}) {
        genre.SelectItem(Find(genre, pszGenre), 0, 1, 0);
        // Each click gets 50 on the clock, and three of them bring no result. A further 200, so
        // 250 after the last click, must bring exactly one, for the selection as it stands by
        // then.
        Clock().Advance(50);
        Pump();
    }
    EXPECT_EQ(nBefore, m_listener.m_nResults) << "held back while the clicks come";
    Clock().Advance(200);
    Pump();
    EXPECT_EQ(nBefore + 1, m_listener.m_nResults);
    EXPECT_EQ(20, m_listener.m_nLastCount) << "the jazz songs";
}

TEST_F(CategoryPaneTest, SelectedValuesMatchByKeyWithoutRegardToCaseAndAllRowsMatchEachOther)
{
    CBrowserCategory category(&Library(), BROWSER_CATEGORY_FIELD, u"Genre", CWString(), false, 3);
    CBrowserCategoryValueArray aValues;
    CCategoryValueSet selection;
    // The counts differ from those of the values matched below, 3 against 5, to show that a count
    // is no part of the key. The whole key must agree, so "Rockabilly" does not match "rock".
    selection.Add(category, aValues.NewValue(u"rock", CWString(), 3, 0));
    selection.Add(category, aValues.NewValue(u"All Genres (3)", CWString(), kValueAllRow | 3, 0));
    EXPECT_TRUE(selection.Matches(category, aValues.NewValue(u"Rock", CWString(), 5, 0)));
    EXPECT_FALSE(selection.Matches(category, aValues.NewValue(u"Rockabilly", CWString(), 5, 0)));
    // The two texts differ, so it is the kValueAllRow flag that makes All rows match.
    EXPECT_TRUE(selection.Matches(category, aValues.NewValue(u"All Genres (7)", CWString(), kValueAllRow | 7, 0)));

    CCategoryValueSet restored;
    restored.SetFromText(category, selection.GetText());
    EXPECT_TRUE(restored.Matches(category, aValues.NewValue(u"ROCK", CWString(), 1, 0)));
    // Text that gives no values must also drop what the set held from the call before.
    restored.SetFromText(category, u"(1:9)");
    EXPECT_TRUE(restored.IsEmpty());
}

TEST_F(CategoryPaneTest, ThePaneSavesItsSelectionScrollAndExpansionUnderItsSection)
{
    m_spLibrary->AddFiles(30, 3);
    MakePanes({u"Genre", u"Artist"});
    CCategoryPaneWnd& artist = PaneWnd(1);
    artist.SelectItem(Find(artist, "Artist 2"), 0, 1, 0);
    artist.SaveState();
    // Artist is the second pane, so its state lies in the section with index 1. The check is for a
    // part of the text, as the stored selection is more than the bare value.
    EXPECT_NE(std::string::npos, m_place.State(u"Panes (1)", u"Selection").find("Artist 2"));
    EXPECT_EQ("0", m_place.State(u"Panes (1)", u"Scroll Y"));
    EXPECT_EQ("(1:1)(1:0)", m_place.State(u"Panes (1)", u"Pane Expansion"));
}

// A host (the store view) writes the panes' state and has them take it again: drop-down panes
// narrow the files by it at once, name the value in their captions before they fill, and
// select it when they open.
TEST_F(CategoryPaneTest, AStateTheHostWroteIsTheSelectionOfDropDownPanesBeforeAndAfterTheyFill)
{
    m_spLibrary->AddFiles(60, 4);
    CPanesWnd& panes = MakePanes({u"Genre", u"Artist"}, 3);
    CBrowserCategoryValueArray aValues;
    // Written in lower case and with a count of 0, as a host need not know the library's spelling
    // or its number of files.
    aValues.Append(aValues.NewValue(u"rock", CWString(), 0, 0));
    m_place.SetViewState(u"Panes (0)", u"Selection", aValues.GetText());
    // The panes take the written state again here; the update that follows narrows the files by
    // it.
    panes.ResetPanesToState();
    panes.UpdatePanes(-1, true, false, true);
    EXPECT_EQ(20, m_listener.m_nLastCount) << "the rock songs";
    CCategoryPaneWnd& genre = PaneWnd(0);
    EXPECT_TRUE(genre.IsFillPending());
    // The pane has no rows yet, so the caption shows the host's spelling. After Reload the
    // selected row is the library's own "Rock". A pane without a selection shows its field name.
    EXPECT_EQ("rock", genre.GetPaneCaption(true, false).ToUtf8());
    EXPECT_EQ("Artist", PaneWnd(1).GetPaneCaption(true, false).ToUtf8());
    genre.Reload();
    EXPECT_EQ((std::vector<std::string>{"Rock"}), Texts(genre, true));

    // An empty selection written back clears the pane again.
    m_place.SetViewState(u"Panes (0)", u"Selection", CBrowserCategoryValueArray().GetText());
    // The same two steps as before: with nothing selected, all 60 files come back and the caption
    // returns to the field name.
    panes.ResetPanesToState();
    panes.UpdatePanes(-1, true, false, true);
    EXPECT_EQ(60, m_listener.m_nLastCount);
    EXPECT_EQ("Genre", genre.GetPaneCaption(true, false).ToUtf8());
}

TEST_F(CategoryPaneTest, ADropDownPaneOfMoreThanThirtyValuesGetsASearchBox)
{
    // As many artists as files, so each file brings one value of its own: 31 values and the All
    // row make 32 rows.
    m_spLibrary->AddFiles(31, 31);
    MakePanes({u"Artist"}, 3);
    CCategoryPaneWnd& pane = PaneWnd(0);
    EXPECT_TRUE(pane.IsFillPending()) << "drop-down panes fill when they open";
    // Stands in for opening the pane. The size and the layout that follow come before the search
    // box is looked for.
    pane.Reload();
    ::SetWindowPos(pane.GetHwnd(), nullptr, 0, 0, 200, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    pane.RecalcLayout(1);
    ASSERT_EQ(32, pane.GetItemCount());
    ASSERT_NE(nullptr, pane.GetSearchEdit()) << "31 values and the All row";

    // The panes were made with a pointer to the library, so their window is destroyed before the
    // library is replaced.
    m_spPanes->Destroy();
    // The new library is built before the assignment destroys the old one, so for a moment both
    // exist, and each needs its own folder.
    m_spLibrary = std::make_unique<CPanesTestLibrary>(HomePath() / "second");
    m_spLibrary->AddFiles(29, 29);
    MakePanes({u"Artist"}, 3);
    PaneWnd(0).Reload();
    PaneWnd(0).RecalcLayout(1);
    EXPECT_EQ(nullptr, PaneWnd(0).GetSearchEdit()) << "29 values and the All row";
}

TEST_F(CategoryPaneTest, TheSearchBoxFiltersByFirstLetterOrByEveryWord)
{
    m_spLibrary->AddFiles(3, 3);
    MakePanes({u"Genre"});
    CCategoryPaneWnd& pane = PaneWnd(0);
    // Names of our own: "Blue", "bebop", "The Beat Goes On", "Other Theme".
    const char16_t* const apszNames[] = {u"Blue", u"bebop", u"The Beat Goes On", u"Other Theme"};
    // The rows below carry raw pointers to these values as their item data.
    CBrowserCategoryValueArray aValues;
    VXItemViewUpdate update(pane);
    for (const char16_t* pszName : apszNames)
        pane.InsertItemWithText(nullptr, pszName, -1,
                                reinterpret_cast<VXItemData>(aValues.NewValue(pszName, CWString(), 1, 0)));

    CWStringArray aWords;
    aWords.Add(u"b");
    // A single letter is compared with the start of the name only: "The Beat Goes On" is hidden
    // although one of its words begins with b. The All row stays visible but is not the target,
    // which is the first matching value.
    VXViewItem* pTarget = FilterPaneItems(pane, aWords);
    EXPECT_EQ((std::vector<std::string>{"All Genres (3)", "Blue", "bebop"}), Texts(pane, false, true));
    ASSERT_NE(nullptr, pTarget);
    EXPECT_EQ("Blue", pTarget->m_strText.ToUtf8());

    aWords.RemoveAll();
    aWords.Add(u"the");
    aWords.Add(u"be");
    // Every word must occur somewhere, in any case. "Other Theme" has "the" but no "be", and
    // "bebop" has "be" but no "the", so one name remains.
    pTarget = FilterPaneItems(pane, aWords);
    EXPECT_EQ((std::vector<std::string>{"All Genres (3)", "The Beat Goes On"}), Texts(pane, false, true));
    ASSERT_NE(nullptr, pTarget);

    aWords.RemoveAll();
    // More than one letter may match inside a word, as "he" does in "The".
    aWords.Add(u"he");
    pTarget = FilterPaneItems(pane, aWords);
    ASSERT_NE(nullptr, pTarget);
    EXPECT_EQ("The Beat Goes On", pTarget->m_strText.ToUtf8()) << "found at 1, before Other Theme's 7";

    FilterPaneItems(pane, CWStringArray());
    // The All row, the three genres of the library and the four names added above.
    EXPECT_EQ(8u, Texts(pane, false, true).size()) << "an empty text shows everything again";
}

} // namespace
} // namespace panes_test

namespace panes_test {
namespace {

TEST_F(CategoryPaneTest, InTaggingModeAClickAssignsAValueToTheFilesToTagAndASecondRemovesIt)
{
    m_spLibrary->AddFiles(6, 2);
    CPanesWnd& panes = MakePanes({u"Genre"});
    panes.SetTaggingMode(true);
    panes.SetTaggingConfirmed(true);
    CMediaInfoArray all = m_spLibrary->AllFiles();
    auto spToTag = std::make_unique<CMediaInfoArray>(&Library());
    // The last index is included, so this takes files 0 and 1.
    spToTag->CopyRange(all, 0, 1); // a rock song and a pop song
    panes.SetViewSelection(std::move(spToTag));

    CCategoryPaneWnd& genre = PaneWnd(0);
    VXViewItem* pRock = Find(genre, "Rock");
    ASSERT_NE(nullptr, pRock);
    // One of the two files has Rock, which gives the mixed state; neither has Jazz, so that row is
    // unchecked.
    EXPECT_EQ(kPaneCheckGrayed, genre.GetCheckState(pRock));
    EXPECT_EQ(kPaneCheckUnchecked, genre.GetCheckState(Find(genre, "Jazz")));
    EXPECT_NE(nullptr, Find(genre, "New Genre")) << "the row that asks for a new value";

    // From the mixed state a click assigns rather than removes: file 1 turns from Pop to Rock and
    // both files now agree.
    genre.ToggleTag(pRock);
    EXPECT_EQ(kPaneCheckChecked, genre.GetCheckState(pRock));
    EXPECT_EQ("Rock", all.GetFieldByNameAt(1, u"Genre").ToUtf8());

    // Now that both files have the value, the click clears it from them. File 3 is a rock song
    // outside the files to tag and keeps its genre.
    genre.ToggleTag(pRock);
    EXPECT_EQ(kPaneCheckUnchecked, genre.GetCheckState(pRock));
    EXPECT_EQ("", all.GetFieldByNameAt(0, u"Genre").ToUtf8());
    EXPECT_EQ("Rock", all.GetFieldByNameAt(3, u"Genre").ToUtf8()) << "files not to tag keep their value";
}

} // namespace
} // namespace panes_test

namespace panes_test {
namespace {

TEST_F(CategoryPaneTest, InTaggingModeTheMenuOpensWithTheFileCommandsForTheSelectedValuesFiles)
{
    m_spLibrary->AddFiles(6, 2);
    CPanesWnd& panes = MakePanes({u"Genre"});
    int nMade = 0;
    int nFiles = -1;
    SMenuSectionMakers makers;
    // Counts the calls and notes the number of files, to show both that the section is made only
    // in tagging mode and that it gets the selection's files.
    makers.fnFileCommands = [&](const CMediaInfoArray& files) {
        ++nMade;
        nFiles = files.GetCount();
        return std::make_unique<CEmptySection>();
    };
    InstallMenuSectionMakers(std::move(makers));
    CCategoryPaneWnd& genre = PaneWnd(0);
    VXViewItem* pRock = Find(genre, "Rock");
    ASSERT_NE(nullptr, pRock);
    genre.SelectItem(pRock, 0, 1, 1);
    genre.OnSelectionTimer();
    CMediaInfoArray all = m_spLibrary->AllFiles();
    int nRock = 0;
    // The expected number is counted from the library itself; with six files over three genres it
    // is 2.
    for (int i = 0; i < all.GetCount(); ++i)
        nRock += all.GetFieldByNameAt(i, u"Genre") == u"Rock" ? 1 : 0;

    {
        CHVMenu menu(1, 1, VXWndRef::FromWnd(&genre));
        genre.FillItemMenu(menu);
        EXPECT_EQ(0, nMade) << "outside tagging mode the menu is the pane's own";
    }
    panes.SetTaggingMode(true);
    {
        CHVMenu menu(1, 1, VXWndRef::FromWnd(&genre));
        genre.FillItemMenu(menu);
        ASSERT_GT(menu.GetSectionCount(), 1);
        EXPECT_NE(nullptr, dynamic_cast<CEmptySection*>(menu.GetSection(0))) << "the file commands come first";
        EXPECT_EQ(1, nMade);
        EXPECT_EQ(nRock, nFiles);
    }
    // The maker captures locals by reference, so it is removed before the test returns.
    InstallMenuSectionMakers({});
}

TEST_F(CategoryPaneTest, RenameInTaggingModeGivesTheFilesOfTheSelectionTheTypedValue)
{
    m_spLibrary->AddFiles(6, 2);
    CPanesWnd& panes = MakePanes({u"Genre"});
    CCategoryPaneWnd& genre = PaneWnd(0);
    genre.SelectItem(Find(genre, "Rock"), 0, 1, 0);
    genre.OnSelectionTimer();
    // A negative code asks whether the command is enabled, and the positive code carries it out.
    const auto send = [&genre](int nCode) {
        return ::SendMessageW(genre.GetHwnd(), WM_HVCOMMAND, static_cast<WPARAM>(nCode), 0);
    };
    EXPECT_EQ(kHVQueryDisabled, send(-kHVCPaneRename)) << "only in tagging mode";
    EXPECT_EQ(kHVQueryDisabled, send(-kHVCPaneDelete));
    panes.SetTaggingMode(true);
    EXPECT_EQ(kHVQueryEnabled, send(-kHVCPaneRename));
    EXPECT_EQ(kHVQueryEnabled, send(-kHVCPaneDelete));
    EXPECT_EQ(1, send(kHVCPaneRename)) << "the universal editor opens on the value";

    VXItemList items;
    // The edit is committed directly with the typed text, for the rows selected at this moment.
    genre.GetSelectedItems(items);
    EXPECT_EQ(1, genre.CommitEdit(items, 0, u"Blues"));
    EXPECT_EQ(nullptr, Find(genre, "Rock"));
    ASSERT_NE(nullptr, Find(genre, "Blues"));
    EXPECT_TRUE(Find(genre, "Blues")->IsSelected()) << "the selection follows the renamed value";
    // File 3 was a rock song and takes the new value, while file 1, a pop song outside the
    // selection, keeps its own.
    EXPECT_EQ("Blues", m_spLibrary->AllFiles().GetFieldByNameAt(3, u"Genre").ToUtf8());
    EXPECT_EQ("Pop", m_spLibrary->AllFiles().GetFieldByNameAt(1, u"Genre").ToUtf8());
}

} // namespace
} // namespace panes_test

namespace panes_test {
namespace {

// Counts results like its base and adds a search that keeps only the jazz songs.
class CExtraSearchHost : public CCountingListener {
public:
    CWString GetPaneExtraSearch() override { return u"[Genre]=[Jazz]"; }
};

TEST_F(CategoryPaneTest, AHostsExtraSearchNarrowsTheValuesOfTheFirstPane)
{
    m_spLibrary->AddFiles(30, 3);
    // The panes are made by hand here because MakePanes would pass the fixture's own listener,
    // which has no extra search.
    CExtraSearchHost host;
    SPanesOptions options;
    options.pListener = &host;
    options.nViewSearch = 2;
    m_spPanes = MakeVXWnd<CPanesWnd>(&Library(), options);
    Create(m_spLibrary->AddScheme({u"Artist"}, 0), 1000);
    m_spPanes->UpdatePanes(-1, false, false, true);
    // Jazz is every third song from the third, all by artist 2.
    EXPECT_EQ((std::vector<std::string>{"All Artists (1)", "Artist 2"}), Texts(PaneWnd(0), false));
    EXPECT_EQ(30, host.m_nLastCount) << "the extra search narrows the values, not the files";
}

} // namespace
} // namespace panes_test
