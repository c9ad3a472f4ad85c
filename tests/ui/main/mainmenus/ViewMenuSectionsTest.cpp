// The presentation and navigation menus over a library place shown in the active tab: the
// column menu switches the list's columns, the sort submenu checks the view's sort, a Group
// By choice is stored as the grouping that the list then shows under headings,
// the scheme tree groups the schemes by their top level, and the Navigation menu lists the
// favorites with Add and Organize.

#include <algorithm>

#include "core/RefCounted.h"
#include "library/expressions/FileColumn.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "MainMenusTestSupport.h"
#include "system/settings/Preferences.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListGrouping.h"
#include "ui/framework/filelist/FileListModes.h"
#include "ui/main/libraryview/LibraryViewTestSupport.h"
#include "ui/main/mainbar/MainBarCatalogue.h"
#include "ui/main/mainmenus/MainMenus.h"
#include "ui/main/mainmenus/NavigationMenuSections.h"
#include "ui/main/mainmenus/ViewMenuSections.h"
#include "ui/main/tree/TreeFavorites.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ui/main/views/FileView.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/ViewInfoListView.h"
#include "ui/main/viewsettings/ViewListModes.h"
#include "ui/main/viewsettings/ViewSettings.h"

using mainmenus_test::FindItem;
using mainmenus_test::OpenSubmenu;
using mainmenus_test::Texts;

namespace {

// The places' lists keep their settings in the place and read them as the program's do.
class CInstalledListModes {
public:
    // The modes are held by address, so they must outlive this object. The tests declare the modes
    // first and this second; locals are destroyed in reverse, so the services are uninstalled
    // before the modes go.
    explicit CInstalledListModes(CViewListModes& modes)
    {
        SetPlaceListViewMaker([](CHVViewInfo& viewInfo) -> std::unique_ptr<IFileListView> {
            return std::make_unique<CViewInfoListView>(viewInfo);
        });
        SetFileListModeServices(&modes);
    }
    ~CInstalledListModes()
    {
        // Undone in the reverse order of the constructor, leaving neither the pointer to the modes
        // nor the maker behind for the next test.
        SetFileListModeServices(nullptr);
        SetPlaceListViewMaker({});
    }
    // A copy's destructor would uninstall the services while the first object still stands for
    // them.
    CInstalledListModes(const CInstalledListModes&) = delete;
    CInstalledListModes& operator=(const CInstalledListModes&) = delete;
};

// Gives each test a library with one scheme, two songs that differ in artist and album, and an
// empty menu. ShowList opens the scheme's view; a test then adds the section it needs to m_spMenu
// and either inspects the items or runs one through Choose.
class ViewMenuSectionsTest : public libraryview_test::CLibraryViewTest {
protected:
    void SetUp() override
    {
        CLibraryViewTest::SetUp();
        m_nScheme = AddScheme(u"Music", {u"Artist", u"Album"});
        StoreModeIndex(m_nScheme, u"0");
        AddSong(u"One", u"Ann", u"First");
        AddSong(u"Two", u"Bob", u"Second");
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    }
    void TearDown() override
    {
        // As a member the menu would otherwise live until the fixture is destroyed, which is after
        // the base class has taken the library view down.
        m_spMenu.reset();
        CLibraryViewTest::TearDown();
    }
    // The place's file list showing Name, Artist and Album.
    CZNFileListCtrl* ShowList()
    {
        CLibraryView* pView = ShowScheme(m_nScheme);
        // The list is found through the view's window; a missing view or list gives null, which
        // callers must assert on before use.
        CZNFileListCtrl* pList = pView ? FindViewFileList(pView->GetHwnd()) : nullptr;
        if (!pList)
            return nullptr;
        CFileColumnArray columns(GetHVDB());
        for (const char16_t* pszName : {u"Name", u"Artist", u"Album"})
            (void)columns.InsertColumn(-1, std::make_unique<CFieldColumn>(GetHVDB(), pszName), false);
        pList->SetColumnSource(&columns);
        pList->ResetColumns(true);
        return pList;
    }
    int Choose(VXMenuItem* pItem)
    {
        VXMenuResult record = mainmenus_test::ChosenRecord(pItem);
        // The stamp in the record leads back to the section that made the item, so Choose works
        // for items in submenus too. With no such section the result is 0, which no test mistakes
        // for a handled choice of 1.
        VXCommandHandler* pSection = m_spMenu->GetSection(record.m_nStamp);
        return pSection ? pSection->Execute(record, *m_spMenu) : 0;
    }

    int m_nScheme = 0;
    std::unique_ptr<CHVMenu> m_spMenu;
};

TEST_F(ViewMenuSectionsTest, TheColumnMenuListsTheClickedColumnFirstAndSwitchesColumns)
{
    CZNFileListCtrl* pList = ShowList();
    ASSERT_NE(pList, nullptr);
    ASSERT_GT(pList->GetFileColumnCount(), 1);
    // The name is kept because index 1 means another column once this one has been taken away.
    const CWString strClicked = pList->GetColumnAt(1)->GetNameText();
    ASSERT_TRUE(m_spMenu->AddSection(CWString(), std::make_unique<CColumnsMenuSection>(pList, 1)));
    VXMenuLevel* pRoot = m_spMenu->GetRootPopup();
    const std::vector<CWString> astrTexts = Texts(pRoot);
    // Guards the range of four texts and the item at index 4 read below.
    ASSERT_GE(astrTexts.size(), 5u);
    EXPECT_EQ(std::vector<CWString>(astrTexts.begin(), astrTexts.begin() + 4),
              (std::vector<CWString>{u"Auto Size All Columns", u"Add Expression Column...", u"Presets", u"-"}));
    VXMenuItem* pFirst = pRoot->GetItem(4);
    // The item shows the column's display name and falls back to its name text when that is empty.
    EXPECT_EQ(pFirst->text,
              pList->GetColumnAt(1)->GetDisplayName().IsEmpty() ? strClicked : pList->GetColumnAt(1)->GetDisplayName());
    // Masking with both flags and comparing with both demands that each is set; a plain truth test
    // would pass with just one.
    EXPECT_EQ(pFirst->flags & (kVXMenuChecked | kVXMenuToggle), kVXMenuChecked | kVXMenuToggle);
    // Unchecking takes the column away; checking puts it back after the clicked column.
    VXCommandHandler* pSection = m_spMenu->GetSection(pFirst->stamp);
    ASSERT_NE(pSection, nullptr);
    // OnItemClicked is called directly, and the same item is read again afterwards: the check
    // changes in place, with no refill.
    EXPECT_EQ(1, pSection->OnItemClicked(pFirst, pFirst, *m_spMenu));
    EXPECT_LT(pList->FindColumn(strClicked), 0);
    EXPECT_FALSE(pFirst->flags & kVXMenuChecked);
    (void)pSection->OnItemClicked(pFirst, pFirst, *m_spMenu);
    // The section was made for column 1, so the column goes back in at 1 + 1 = 2, not at the index
    // it had before.
    EXPECT_EQ(pList->FindColumn(strClicked), 2);
}

TEST_F(ViewMenuSectionsTest, TheViewStyleMenuOffersTheSortAndChecksOnlyTheCurrentSort)
{
    CZNFileListCtrl* pList = ShowList();
    ASSERT_NE(pList, nullptr);
    CHVLibraryViewInfo place(m_nScheme);
    ASSERT_TRUE(m_spMenu->AddSection(CWString(), std::make_unique<CViewStyleMenuSection>(VXWndRef(), &place)));
    VXMenuLevel* pRoot = m_spMenu->GetRootPopup();
    ASSERT_NE(FindItem(pRoot, u"View As"), nullptr);
    VXMenuLevel* pSort = OpenSubmenu(pRoot, u"Sort By");
    ASSERT_NE(pSort, nullptr);
    ASSERT_GT(pSort->GetCount(), 3);
    // A sort equal to a choice that no other choice equals: that one alone is checked.
    int nUnique = -1;
    // Each item's sort text is compared with every item's, itself included, so nSame is 1 for a
    // text found once and 2 or more for a shared one. The search stops at the first match.
    for (int i = 0; i < pSort->GetCount() && nUnique < 0; ++i) {
        int nSame = 0;
        for (int j = 0; j < pSort->GetCount(); ++j)
            nSame += pSort->GetItem(j)->dataText == pSort->GetItem(i)->dataText ? 1 : 0;
        // An entry with another id is passed over even when its text is unique, because it is no
        // sort choice.
        if (nSame == 1 && pSort->GetItem(i)->id == kSortItem)
            nUnique = i;
    }
    ASSERT_GE(nUnique, 0);
    const CWString strCurrent = pSort->GetItem(nUnique)->dataText;
    CHVMenu menu(1, 0, VXWndRef());
    // The section is filled alone into a second menu's root. Its items must come in the same order
    // as in the Sort By submenu, since nUnique is an index from there and is compared with indexes
    // from here.
    ASSERT_TRUE(menu.AddSection(CWString(), std::make_unique<CSortMenuSection>(*pList, &place, strCurrent)));
    std::vector<int> anChecked;
    for (int i = 0; i < menu.GetRootPopup()->GetCount(); ++i)
        if (menu.GetRootPopup()->GetItem(i)->flags & kVXMenuChecked)
            anChecked.push_back(i);
    // Comparing the whole list catches a missing check as well as an extra one.
    EXPECT_EQ(anChecked, std::vector<int>{nUnique});
}

// The program's own Group By texts, read back from the place as the list's modes read them.
TEST_F(ViewMenuSectionsTest, AGroupByChoiceIsStoredAsTheGroupingTheListShows)
{
    CViewListModes modes;
    // Installed before ShowList, so the list is created with the services already in place.
    const CInstalledListModes installed(modes);
    CZNFileListCtrl* pList = ShowList();
    ASSERT_NE(pList, nullptr);
    // A second object for the same scheme: the menu writes through this one, and the list must
    // find the value through its own.
    CHVLibraryViewInfo place(m_nScheme);
    // What one choice must lead to; empty strings and zero columns stand for no grouping.
    struct SCase {
        const char16_t* pszChoice;
        CWString strExpression;
        CWString strCaption;
        int nSortColumns;
        // Top-level headings over the two songs (Ann's "First", Bob's "Second"; no ratings).
        int nHeadings;
    };
    // Two levels, album artist above album, so the top-level headings count artists and the albums
    // lie beneath them.
    const CWString strAlbumLevels = CWString(u"[Album Artist (auto)]") + kGroupingLevelSeparator + u"[Album]";
    // Album gives two headings, for Ann and Bob; Rating gives one, since both songs are unrated.
    // None comes last on purpose to the result: it has to clear the grouping stored by the case
    // before it, not merely find nothing stored.
    const SCase aCases[] = {
        {u"Album", strAlbumLevels, u"[Album, 1] by If(IsEqual([Artist], [Varies]), Various Artists, [Artist, 1])", 3,
         2},
        {u"Rating", u"[Rating]", u"If(IsEqual([Rating], 0, 2), ? stars, [Rating] stars)", 1, 1},
        {u"None", CWString(), CWString(), 0, 0},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(CWString(test.pszChoice).ToUtf8());
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        ASSERT_TRUE(m_spMenu->AddSection(CWString(), std::make_unique<CViewStyleMenuSection>(VXWndRef(), &place)));
        VXMenuLevel* pGroupBy = OpenSubmenu(m_spMenu->GetRootPopup(), u"Group By");
        ASSERT_NE(pGroupBy, nullptr);
        ASSERT_NE(FindItem(pGroupBy, test.pszChoice), nullptr);
        ASSERT_EQ(1, Choose(FindItem(pGroupBy, test.pszChoice)));

        // Read from the place under the files list's group, so this checks what was stored before
        // the list has any part in it.
        const CWString strStored = place.GetViewState(GetListGroupName(kListSettingsFiles), u"Grouping");
        SFileListGrouping grouping;
        // Parsing must report false for None and true for the others. The grouping then keeps its
        // initial empty values, which the next three checks rely on for None.
        EXPECT_EQ(modes.ParseGrouping(*pList, strStored, grouping), test.strExpression.IsNotEmpty())
            << strStored.ToUtf8();
        EXPECT_EQ(grouping.strExpression, test.strExpression);
        EXPECT_EQ(grouping.strCaption, test.strCaption);
        // No sort object counts as zero columns.
        EXPECT_EQ(grouping.spSort ? grouping.spSort->GetColumnCount() : 0, test.nSortColumns);

        // The rows are made anew so that they follow the grouping just stored.
        pList->RebuildItems();
        int nHeadings = 0;
        // Only the root's direct children are looked at, so nested album headings do not count.
        // Song rows fail the cast and add 0, which is how None arrives at no headings.
        for (int i = 0; i < pList->GetRoot()->GetChildCount(); ++i)
            nHeadings += dynamic_cast<CFileListGroupItem*>(pList->GetRoot()->GetChild(i)) ? 1 : 0;
        EXPECT_EQ(nHeadings, test.nHeadings);
        // Grouping rearranges the songs but must neither lose nor repeat one.
        EXPECT_EQ(pList->GetShownFiles().GetCount(), 2);
    }
}

// The integer settings the thumbnail tiles ask for come from the list's place: a list value
// under the list's key, a library setting under its stored name, the default for none.
TEST_F(ViewMenuSectionsTest, TheListsViewSettingsAreReadFromItsPlace)
{
    CViewListModes modes;
    const CInstalledListModes installed(modes);
    CZNFileListCtrl* pList = ShowList();
    ASSERT_NE(pList, nullptr);
    ASSERT_NE(pList->GetViewInfo(), nullptr);
    // The caller offers 0 and gets 1, so the value cannot be the caller's own default.
    EXPECT_EQ(modes.GetViewSetting(*pList, u"Show Stack Indicator", 0), 1) << "the place's default";
    EXPECT_EQ(modes.GetViewSetting(*pList, u"Show Fanned Thumbnails", 0), 1) << "the place's default";
    // A name the place does not know hands back the caller's default, here 7.
    EXPECT_EQ(modes.GetViewSetting(*pList, u"No Such Setting", 7), 7);

    CHVLibraryViewInfo place(m_nScheme);
    // The two settings are stored differently: this one in the list's group under the name asked
    // for, the next in the library view's group with "Library View " before the name.
    ASSERT_TRUE(place.SetViewState(GetListGroupName(kListSettingsFiles), u"Show Stack Indicator", u"0"));
    ASSERT_TRUE(place.SetViewState(kLibraryViewGroup, u"Library View Show Fanned Thumbnails", u"0"));
    // The offered default is now 1, so a 0 can only have come from the stored value.
    EXPECT_EQ(modes.GetViewSetting(*pList, u"Show Stack Indicator", 1), 0);
    EXPECT_EQ(modes.GetViewSetting(*pList, u"Show Fanned Thumbnails", 1), 0);
    // Audio only: the list's own default mode is the details.
    EXPECT_EQ(modes.GetDefaultListMode(*pList), kFileListModeDetails);
}

TEST_F(ViewMenuSectionsTest, TheSchemeTreeGroupsByTopLevelAndOpensSubLevelsWithChildren)
{
    CBrowserDB& schemes = *GetHVDB()->GetBSDB();
    // Returns the new scheme's id, which the next call takes as its parent.
    auto add = [&](int nParent, const char16_t* pszName) {
        auto spScheme = MakeRef<CBrowserScheme>(GetHVDB());
        spScheme->SetName(pszName);
        return schemes.AddScheme(nParent, spScheme);
    };
    const int nTop = schemes.GetFirstScheme()->GetID();
    // The tree under the first scheme becomes Jazz with Hidden, and Rock with Albums and Singles,
    // where Albums holds Years.
    const int nJazz = add(nTop, u"Jazz");
    (void)add(nJazz, u"Hidden");
    const int nRock = add(nTop, u"Rock");
    const int nAlbums = add(nRock, u"Albums");
    (void)add(nAlbums, u"Years");
    (void)add(nRock, u"Singles");
    // Switched on first, so that the 0 read after adding the section is the section's doing.
    m_spMenu->SetShowShortcutKeys(1);
    // Albums is passed as the current scheme, which is why its entry is the checked one at the
    // end.
    ASSERT_TRUE(m_spMenu->AddSection(CWString(), std::make_unique<CViewSchemeTreeMenuSection>(nAlbums)));
    EXPECT_EQ(m_spMenu->GetShowShortcutKeys(), 0) << "scheme names carry no shortcut keys";
    const std::vector<CWString> astrTexts = Texts(m_spMenu->GetRootPopup());
    // Jazz shows only itself; Rock's sub-levels follow it, "Albums" with its own submenu.
    const auto itJazz = std::find(astrTexts.begin(), astrTexts.end(), CWString(u"Jazz"));
    ASSERT_NE(itJazz, astrTexts.end());
    // Having no children is not what keeps Hidden out: Singles has none either and is listed.
    EXPECT_EQ(std::find(astrTexts.begin(), astrTexts.end(), CWString(u"Jazz: Hidden")), astrTexts.end());
    const auto itRock = std::find(astrTexts.begin(), astrTexts.end(), CWString(u"Rock"));
    // Must hold before the neighbours of Rock are read through the iterator.
    ASSERT_NE(itRock, astrTexts.end());
    EXPECT_EQ(*(itRock - 1), u"-") << "a separator where the top level changes";
    EXPECT_EQ(*(itRock + 1), u"Rock: Albums");
    EXPECT_EQ(*(itRock + 2), u"Rock: Singles");
    VXMenuLevel* pAlbums = OpenSubmenu(m_spMenu->GetRootPopup(), u"Rock: Albums");
    ASSERT_NE(pAlbums, nullptr);
    // The submenu begins with the scheme it belongs to, so Albums itself can still be chosen, and
    // names its child by the path below the top level.
    EXPECT_EQ(Texts(pAlbums), (std::vector<CWString>{u"Rock: Albums", u"Rock: Albums: Years"}));
    EXPECT_TRUE(pAlbums->GetItem(0)->flags & kVXMenuChecked);
}

TEST_F(ViewMenuSectionsTest, TheNavigationMenuListsTheFavoritesWithAddAndOrganizeBeforeTheCommands)
{
    (void)g_PreferencesKey.WriteString(u"Tree Favorites", u"(14:Favorites (v4))(4:Rock)(10:Audio\\Rock)"
                                                          u"(9:<divider>)(9:<divider>)(8:My Queue)(11:Playing Now)");
    // Created after the preference is written, because the favorites are read from it.
    CTreeFavorites favorites;
    // Each stored value is preceded by its length, so the parentheses in "Favorites (v4)" do not
    // end it early. The six values after that heading make three pairs: Rock, the divider and My
    // Queue.
    ASSERT_EQ(3, favorites.GetCount());
    ASSERT_TRUE(m_spMenu->AddSection(CWString(), std::make_unique<CTreeFavoritesMenuSection>(&favorites)));
    const VXMenuLevel* pRoot = m_spMenu->GetRootPopup();
    const std::vector<CWString> astrTexts = Texts(pRoot);
    ASSERT_GE(astrTexts.size(), 7u);
    EXPECT_EQ(
        std::vector<CWString>(astrTexts.begin(), astrTexts.begin() + 7),
        (std::vector<CWString>{u"Rock", u"-", u"My Queue", u"-", u"Add to Favorites", u"Organize Favorites...", u"-"}));
    ASSERT_NE(nullptr, FindItem(pRoot, u"My Queue"));
    // The divider takes an index too: Rock is 0, the divider 1 and My Queue 2.
    EXPECT_EQ(kFavoriteFirst + 2, FindItem(pRoot, u"My Queue")->id) << "the id names the favorite's index";

    // Without favorites the menu says so, and the menu bar's Navigation menu is this section.
    (void)g_PreferencesKey.WriteString(u"Tree Favorites", CWString());
    // A new object is needed to see the cleared preference; the earlier one was filled with three
    // favorites.
    CTreeFavorites none;
    CHVMenu menu(1, 0, VXWndRef());
    ASSERT_TRUE(menu.AddSection(CWString(), std::make_unique<CTreeFavoritesMenuSection>(&none)));
    const VXMenuItem* pHint = menu.GetRootPopup()->GetItem(0);
    ASSERT_NE(nullptr, pHint);
    EXPECT_EQ(u"no favorites saved yet", pHint->text);
    // The hint is text only and must not be open to choosing, as no favorite stands behind it.
    EXPECT_FALSE(pHint->IsSelectable());
    EXPECT_NE(nullptr, dynamic_cast<CTreeFavoritesMenuSection*>(MakeMainMenuSection(kMainMenuNavigation).get()));
}

} // namespace
