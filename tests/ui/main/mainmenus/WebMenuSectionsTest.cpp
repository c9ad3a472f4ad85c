// The web pages' and stores' menus: podcast favorites with and without the add/remove item,
// featured websites by view kind switched on and off, user websites added under unique names,
// edited and removed, and the store list's play choices and favorites.

#include "ui/main/mainmenus/WebMenuSections.h"

#include "MainMenusTestSupport.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/filelist/FileListTestSupport.h"

using namespace mainmenus_test;

namespace {

// Runs the web and store menu sections against fake hosts that record calls and return preset
// answers. A test sets a host's fields, fills a new menu from a section, then picks an item and
// reads what reached the host, the command bus or the services. Sections work on the host's own
// data, so website changes show up in m_sites and carry over to the next Fill. Each Fill replaces
// the menu, and item pointers taken from the previous one must not be used again.
class CFakePodcastHost final : public IPodcastPagesHost {
public:
    bool HasPodcasting() override { return m_bPodcasting; }
    CWString GetHomeAddress() override { return u"file:///data/Podcasts/index.html"; }
    CWString GetCurrentAddress() override { return m_strCurrent; }
    std::vector<SWebPage> GetFavorites() override { return m_aFavorites; }
    bool IsFavorite(const CWString& strAddress) override
    {
        // An exact comparison, case included; ignoring case for the home page is left to the
        // section.
        for (const SWebPage& page : m_aFavorites)
            if (page.strAddress == strAddress)
                return true;
        return false;
    }
    void Navigate(const CWString& strAddress) override { m_astrVisited.push_back(strAddress); }
    // Only counted: m_aFavorites stays as it is, so the page does not change state after a toggle.
    void ToggleCurrentFavorite() override { ++m_nToggles; }

    bool m_bPodcasting = true;
    // Differs from the home address in case alone, so the first menu is filled as if on the home
    // page.
    CWString m_strCurrent = u"FILE:///data/Podcasts/INDEX.html";
    std::vector<SWebPage> m_aFavorites{{u"Science Hour", u"https://example.org/science"}};
    std::vector<CWString> m_astrVisited;
    int m_nToggles = 0;
};

// Stands in for the website dialog as well as the page: EditSite notes what it was opened with,
// then answers from m_strNewName, m_bRemove and m_bOk, which a test sets before choosing.
class CFakeWebMediaHost final : public IWebMediaHost {
public:
    bool HasWebView() override { return true; }
    // Of the sites below, kind 3 matches Tube, and Everywhere shows for any kind with its -1;
    // Radio, of kind 5, stays out.
    int GetViewKind() override { return 3; }
    CWString GetHomeAddress() override { return u"https://media.example/home"; }
    CWString GetCurrentAddress() override { return u"https://media.example/now"; }
    void Navigate(const CWString& strAddress) override { m_astrVisited.push_back(strAddress); }
    SWebMediaSites& GetSites() override { return m_sites; }
    bool EditSite(CWString& strName, CWString& strAddress, bool bEdit, bool& bRemove) override
    {
        // Noted before the name is overwritten, so the record holds what the section passed in.
        // The address is never changed, so a new site keeps the one it was offered.
        m_astrDialogs.push_back((bEdit ? u"edit " : u"new ") + strName + u" " + strAddress);
        strName = m_strNewName;
        bRemove = m_bRemove;
        return m_bOk;
    }
    bool CanEditSites() override { return m_bCanEdit; }
    void RefreshAllViews() override { ++m_nRefreshes; }

    bool m_bCanEdit = true;
    // Websites a test adds follow these four, from index 4 on.
    SWebMediaSites m_sites{{{u"(home)", u"", -1, true},
                            {u"Tube", u"https://tube.example", 3, true},
                            {u"Radio", u"https://radio.example", 5, true},
                            {u"Everywhere", u"https://all.example", -1, false}},
                           4,
                           {}};
    CWString m_strNewName;
    bool m_bRemove = false;
    bool m_bOk = true;
    std::vector<CWString> m_astrDialogs;
    std::vector<CWString> m_astrVisited;
    int m_nRefreshes = 0;
};

class CFakeStoreHost final : public IStoreListHost {
public:
    explicit CFakeStoreHost(CMediaInfoArray files) : m_files(std::move(files)) {}
    CMediaInfoArray GetSelectedFiles() override { return m_files; }
    bool ShowsPlayingNow() override { return false; }
    bool AddToFavorites(const CMediaInfoArray& files) override
    {
        // Adds up files, not calls, so one call with three files gives 3.
        m_nFavorites += files.GetCount();
        return true;
    }

    CMediaInfoArray m_files;
    int m_nFavorites = 0;
};

class WebMenuSectionsTest : public CMainMenusTest {
protected:
    VXMenuLevel* Fill(std::unique_ptr<VXCommandHandler> spSection)
    {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        // A non-fatal check, since a fatal one cannot be used in a function that returns a value.
        // A section expected to refuse must therefore be added without Fill.
        EXPECT_EQ(1, m_spMenu->AddSection(CWString(), std::move(spSection)));
        return Root();
    }
    // Clicks the item within the menu as it stands, so its flags can be read again from the same
    // pointer.
    int Click(VXMenuItem* pItem) { return m_spMenu->GetSection(pItem->stamp)->OnItemClicked(pItem, pItem, *m_spMenu); }
    // Counts over the whole test, not since the last call; a command must match in both code and
    // flag.
    int UpdateViewsPosted() const
    {
        int nPosted = 0;
        for (const HVCommand& command : m_bus.m_aPosted)
            nPosted += command.code == HVC_UPDATE_VIEW && command.param == kWebMediaUpdateViewFlag;
        return nPosted;
    }

    CFakePodcastHost m_podcasts;
    CFakeWebMediaHost m_web;
};

TEST_F(WebMenuSectionsTest, PodcastPagesOfferTheFavoritesAndAddOrRemoveOffTheHomePage)
{
    // The home page, whatever its case: no add or remove item.
    EXPECT_EQ(Texts(Fill(std::make_unique<CPodcastPagesMenuSection>(m_podcasts))),
              (std::vector<CWString>{u"Podcasts Home", u"Science Hour"}));
    (void)Choose(FindItem(Root(), u"Science Hour"));
    // Navigating is only recorded and leaves the current address alone, so the steps below set it
    // themselves.
    EXPECT_EQ(m_podcasts.m_astrVisited, std::vector<CWString>{u"https://example.org/science"});

    m_podcasts.m_strCurrent = u"https://example.org/other";
    // Off the home page the extra item comes last, after the favorites.
    EXPECT_EQ(Texts(Fill(std::make_unique<CPodcastPagesMenuSection>(m_podcasts))).back(),
              CWString(u"Add Current Page To Favorites List"));
    // This address is among the favorites, which turns the add item into the remove item on the
    // next fill.
    m_podcasts.m_strCurrent = u"https://example.org/science";
    VXMenuLevel* pRoot = Fill(std::make_unique<CPodcastPagesMenuSection>(m_podcasts));
    (void)Choose(FindItem(pRoot, u"Remove Current Page From Favorites List"));
    EXPECT_EQ(m_podcasts.m_nToggles, 1);

    m_podcasts.m_bPodcasting = false;
    // Built by hand because Fill expects the section to be accepted, and here it must be refused.
    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    EXPECT_EQ(0, m_spMenu->AddSection(CWString(), std::make_unique<CPodcastPagesMenuSection>(m_podcasts)));
}

// Without the website dialog adding is offered greyed, never enabled doing nothing.
TEST_F(WebMenuSectionsTest, WithoutTheWebsiteDialogAddingIsGreyed)
{
    m_web.m_bCanEdit = false;
    VXMenuLevel* pRoot = Fill(std::make_unique<CWebMediaSitesMenuSection>(m_web));
    const VXMenuItem* pAdd = FindItem(pRoot, u"Add Website...");
    ASSERT_NE(pAdd, nullptr);
    EXPECT_TRUE(pAdd->flags & kVXMenuDisabled);
}

TEST_F(WebMenuSectionsTest, FeaturedWebsitesFollowTheViewKindAndSwitchOnAndOff)
{
    VXMenuLevel* pRoot = Fill(std::make_unique<CWebMediaSitesMenuSection>(m_web));
    // Edit/Remove is absent as long as the user has added no website.
    EXPECT_EQ(Texts(pRoot), (std::vector<CWString>{u"Home", u"Featured Websites", u"Add Website..."}));
    VXMenuLevel* pFeatured = OpenSubmenu(pRoot, u"Featured Websites");
    // The "(home)" entry is left out although its kind is -1 like that of Everywhere.
    EXPECT_EQ(Texts(pFeatured), (std::vector<CWString>{u"Tube", u"Everywhere"}));
    EXPECT_TRUE(pFeatured->GetItem(0)->flags & kVXMenuChecked);
    EXPECT_FALSE(pFeatured->GetItem(1)->flags & kVXMenuChecked);

    // Positions in the submenu are not positions in aEntries: with entries 0 and 2 left out, item
    // 0 is entry 1 and item 1 is entry 3.
    EXPECT_EQ(1, Click(pFeatured->GetItem(1)));
    EXPECT_TRUE(m_web.m_sites.aEntries[3].bEnabled);
    EXPECT_TRUE(pFeatured->GetItem(1)->flags & kVXMenuChecked);
    EXPECT_EQ(1, Click(pFeatured->GetItem(0)));
    EXPECT_FALSE(m_web.m_sites.aEntries[1].bEnabled);
    // One update for each of the two clicks, whether it switched a site on or off.
    EXPECT_EQ(UpdateViewsPosted(), 2);

    (void)Choose(FindItem(pRoot, u"Home"));
    EXPECT_EQ(m_web.m_astrVisited, std::vector<CWString>{u"https://media.example/home"});
}

TEST_F(WebMenuSectionsTest, AddedWebsitesGetUniqueNamesAndCanBeEditedAndRemoved)
{
    // The second name collides with the first when case is ignored and becomes "news (2)"; the
    // empty one gets the default name.
    for (const char16_t* pszName : {u"News", u"news", u""}) {
        m_web.m_strNewName = pszName;
        (void)Choose(FindItem(Fill(std::make_unique<CWebMediaSitesMenuSection>(m_web)), u"Add Website..."));
    }
    // A new site is offered with an empty name and the current page's address, hence the two
    // spaces.
    EXPECT_EQ(m_web.m_astrDialogs.front(), CWString(u"new  https://media.example/now"));
    EXPECT_EQ(m_web.m_sites.astrUserNames, (std::vector<CWString>{u"News", u"news (2)", u"Web Media Website"}));
    ASSERT_EQ(m_web.m_sites.aEntries.size(), 7u);
    // Entry 5 is the second one added, and it takes the kind of the view it was added from.
    EXPECT_EQ(m_web.m_sites.aEntries[5].nKind, 3);

    // No Fill happens between the two edits below, so pEdit stays valid for both.
    VXMenuLevel* pEdit = OpenSubmenu(Fill(std::make_unique<CWebMediaSitesMenuSection>(m_web)), u"Edit/Remove");
    EXPECT_EQ(Texts(pEdit), (std::vector<CWString>{u"News", u"news (2)", u"Web Media Website"}));
    // An empty name changes nothing but still refreshes.
    m_web.m_strNewName = u"";
    (void)Choose(pEdit->GetItem(1));
    EXPECT_EQ(m_web.m_sites.aEntries[5].strName, CWString(u"news (2)"));
    m_web.m_strNewName = u"Daily";
    (void)Choose(pEdit->GetItem(1));
    EXPECT_EQ(m_web.m_sites.astrUserNames[1], CWString(u"Daily"));

    // m_strNewName is still "Daily" here. The removal takes precedence over it: News goes and is
    // not renamed.
    m_web.m_bRemove = true;
    (void)Choose(OpenSubmenu(Fill(std::make_unique<CWebMediaSitesMenuSection>(m_web)), u"Edit/Remove")->GetItem(0));
    EXPECT_EQ(m_web.m_sites.astrUserNames, (std::vector<CWString>{u"Daily", u"Web Media Website"}));
    // With entry 4 gone, Daily moves down from entry 5 and stays in step with the list of names.
    EXPECT_EQ(m_web.m_sites.aEntries[4].strName, CWString(u"Daily"));
    // Only the removal asks the host to refresh all views; the adds and edits do not.
    EXPECT_EQ(m_web.m_nRefreshes, 1);
    // Three adds, two edits, the one with an empty name included, and one removal.
    EXPECT_EQ(UpdateViewsPosted(), 6);
}

TEST_F(WebMenuSectionsTest, TheStoreListOffersPlayChoicesAndFavoritesForItsSelection)
{
    filelist_test::CFileListTestLibrary library(HomePath());
    library.AddFiles(3);
    CFakeStoreHost store(library.AllFiles());
    VXMenuLevel* pRoot = Fill(std::make_unique<CStoreListMenuSection>(&store));
    EXPECT_EQ(m_spMenu->GetRecordRecent(), 1);
    EXPECT_EQ(Texts(pRoot),
              (std::vector<CWString>{u"-", u"Play", u"Add to Playing Now", u"More Play Options", u"Add to Favorites"}));
    // The radio choice is not offered for a store's list.
    EXPECT_EQ(FindItem(OpenSubmenu(pRoot, u"More Play Options"), u"Play (as radio)"), nullptr);
    (void)Choose(FindItem(OpenSubmenu(pRoot, u"More Play Options"), u"Add (shuffled)"));
    ASSERT_EQ(m_services.m_aSends.size(), 1u);
    // All three selected files go out in a single send.
    EXPECT_EQ(m_services.m_aSends[0].nFiles, 3);
    EXPECT_EQ(m_services.m_aRecent.size(), 1u);
    (void)Choose(FindItem(pRoot, u"Add to Favorites"));
    EXPECT_EQ(store.m_nFavorites, 3);

    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    // Without a host the section adds nothing, and AddSection reports 0.
    EXPECT_EQ(0, m_spMenu->AddSection(CWString(), std::make_unique<CStoreListMenuSection>(nullptr)));
}

} // namespace
