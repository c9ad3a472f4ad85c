// The menu bar's menus, the player and zone menus and the zone's playback menu: which items
// each mode and option gives, the Exit text, the library list, the zone items' identifiers and
// parameters, and never two separators in a row.

#include "ui/main/mainmenus/MainMenuSections.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "MainMenusTestSupport.h"
#include "ui/main/mainbar/MainBarCatalogue.h"
#include "ui/main/mainmenus/MainMenus.h"
#include "ui/main/mainmenus/PlayerMenuSections.h"
#include "ui/main/mainmenus/ZoneMenuSections.h"

using namespace mainmenus_test;

namespace {

// Builds one menu section at a time on the fake services. A test that needs several menus replaces
// m_spMenu before each Fill(), because Fill() adds to the menu that is there.
class MainMenuSectionsTest : public CMainMenusTest {
protected:
    // Hands the section over to the menu and returns the root level. The level belongs to m_spMenu
    // and is gone once that is replaced.
    VXMenuLevel* Fill(std::unique_ptr<VXCommandHandler> spSection)
    {
        EXPECT_TRUE(m_spMenu->AddSection(CWString(), std::move(spSection)));
        return Root();
    }
    // No level holds two separators in a row, nor, as it is shown, starts with one.
    static void ExpectCleanSeparators(VXMenuLevel* pLevel)
    {
        // Looks at the raw items first, because trimming could hide two neighbouring separators
        // that the section itself added.
        for (int i = 1; i < pLevel->GetCount(); ++i)
            EXPECT_FALSE((pLevel->GetItem(i)->flags & kVXMenuSeparator) &&
                         (pLevel->GetItem(i - 1)->flags & kVXMenuSeparator));
        // Trimming changes the level, so the texts are read afterwards and the loop over the
        // submenus uses the new count.
        pLevel->TrimSeparators();
        const std::vector<CWString> astrTexts = Texts(pLevel);
        for (size_t i = 0; i < astrTexts.size(); ++i) {
            EXPECT_FALSE(i == 0 && astrTexts[i] == u"-");
            EXPECT_FALSE(i > 0 && astrTexts[i] == u"-" && astrTexts[i - 1] == u"-");
        }
        // Goes down into each submenu as it stands. One that has not been populated has nothing to
        // check, so the caller populates the submenus it cares about.
        for (int i = 0; i < pLevel->GetCount(); ++i)
            if (pLevel->GetItem(i)->submenu)
                ExpectCleanSeparators(pLevel->GetItem(i)->submenu.get());
    }
};

TEST_F(MainMenuSectionsTest, TheSlimViewsFileMenuHoldsOnlyOpeningQuickPlayAndExit)
{
    m_services.m_nUIMode = kUIModeSlimView;
    VXMenuLevel* pRoot = Fill(std::make_unique<CFileMenuSection>());
    pRoot->TrimSeparators();
    EXPECT_EQ(Texts(pRoot),
              (std::vector<CWString>{u"Command 20000/0", u"Command 20001/0", u"Quick Play", u"-", u"Command 20007/0"}));
    // Position 4 is the Exit item after trimming: two open commands, "Quick Play", the separator,
    // then Exit. Its data text marks it as posted rather than sent.
    EXPECT_EQ(pRoot->GetItem(4)->dataText, CWString(kMenuItemPost));
}

TEST_F(MainMenuSectionsTest, TheStandardFileMenuOffersTheLibraryAndPostsExitWithoutItsMnemonic)
{
    // Passes commands on to the fixture's bus and changes the text of command 20007 alone, so the
    // test can watch what the menu does with a mnemonic and a shortcut.
    class CMnemonicBus final : public IHVMenuServices {
    public:
        explicit CMnemonicBus(CFakeCommandBus& bus) : m_bus(bus) {}
        // Offers every command, so no item is missing from the menu for lack of an offer.
        bool IsCommandOffered(int, intptr_t) override { return true; }
        LRESULT SendCommand(const HVCommand& command) override { return m_bus.SendCommand(command); }
        BOOL PostCommand(const HVCommand& command) override { return m_bus.PostCommand(command); }
        CWString GetCommandText(int nCode, intptr_t nParam, bool b) override
        {
            // The ampersand must vanish from the item while the tab and the shortcut stay: "E&xit
            // Halvora" with its shortcut becomes "Exit Halvora" with the same shortcut.
            return nCode == 20007 ? CWString(u"E&xit Halvora\tAlt+F4") : m_bus.GetCommandText(nCode, nParam, b);
        }
        CMRUCommandHelper* GetRecentCommands() override { return nullptr; }
        CFakeCommandBus& m_bus;
    } bus(m_bus);
    SetMenuServices(&bus);
    VXMenuLevel* pRoot = Fill(std::make_unique<CFileMenuSection>());
    ASSERT_NE(FindItem(pRoot, u"Library"), nullptr);
    VXMenuItem* pExit = FindItem(pRoot, u"Exit Halvora\tAlt+F4");
    ASSERT_NE(pExit, nullptr);
    (void)Choose(pExit);
    ASSERT_EQ(m_bus.m_aPosted.size(), 1u);
    EXPECT_EQ(m_bus.m_aPosted[0].code, 20007);
    // A posted Exit must not be sent as well.
    EXPECT_TRUE(m_bus.m_aSent.empty());
    // Points the services back at the fixture's bus, because the local one dies with this scope.
    SetMenuServices(&m_bus);
}

TEST_F(MainMenuSectionsTest, TheLibraryListNamesEachLibraryAndGetsAnExtraEntryWithItsOption)
{
    m_services.m_astrLibraries = {u"Main", u"Travel", u"Work"};
    for (const bool bExtra : {true, false}) {
        // The extra entry depends on option 138: with an empty off set it is listed, with 138 in
        // the set it is not.
        m_services.m_setOptionsOff = bExtra ? std::set<int>{} : std::set<int>{138};
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pLibrary = OpenSubmenu(Fill(std::make_unique<CFileMenuSection>()), u"Library");
        ASSERT_NE(pLibrary, nullptr);
        std::vector<int> anParams;
        std::vector<CWString> astrTexts;
        // The submenu holds other items too, so the loop keeps those whose command code is 20025.
        // An item without a command gives a null pointer and is skipped.
        for (int i = 0; i < pLibrary->GetCount(); ++i)
            if (const HVCommand* pCommand = m_spMenu->FindCommand(pLibrary->GetItem(i)->value);
                pCommand && pCommand->code == 20025) {
                anParams.push_back(static_cast<int>(pCommand->param));
                astrTexts.push_back(pLibrary->GetItem(i)->text);
            }
        // The parameter is the library's index, and the extra entry takes the next free one: with
        // three libraries they have 0 to 2 and it has 3.
        EXPECT_EQ(anParams, bExtra ? (std::vector<int>{0, 1, 2, 3}) : (std::vector<int>{0, 1, 2}));
        // Each item names its library, not the command.
        std::vector<CWString> astrNames{u"Main", u"Travel", u"Work"};
        if (bExtra)
            astrNames.push_back(u"Search for Library Servers");
        EXPECT_EQ(astrTexts, astrNames);
    }
}

TEST_F(MainMenuSectionsTest, LibrarySyncGoesWithItsOwnOptionNotOptionZero)
{
    // The middle case switches off option 0 and still expects the item. It would fail if the menu
    // asked about option 0 in place of kOptionLibrarySync.
    const struct {
        std::set<int> setOff;
        bool bListed;
    } kCases[] = {{{}, true}, {{0}, true}, {{kOptionLibrarySync}, false}};
    for (const auto& c : kCases) {
        m_services.m_setOptionsOff = c.setOff;
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pLibrary = OpenSubmenu(Fill(std::make_unique<CFileMenuSection>()), u"Library");
        ASSERT_NE(pLibrary, nullptr);
        bool bListed = false;
        // Searches the whole submenu for command code 20026, so the test does not depend on the
        // item's position or text.
        for (int i = 0; i < pLibrary->GetCount(); ++i)
            if (const HVCommand* pCommand = m_spMenu->FindCommand(pLibrary->GetItem(i)->value))
                bListed = bListed || pCommand->code == 20026;
        EXPECT_EQ(c.bListed, bListed) << c.setOff.size();
    }
}

TEST_F(MainMenuSectionsTest, TheViewMenuEndsAfterTheUIModesOutsideTheStandardView)
{
    m_services.m_nUIMode = kUIModeDisplayWindowed;
    VXMenuLevel* pRoot = Fill(std::make_unique<CViewMenuSection>());
    pRoot->TrimSeparators();
    EXPECT_EQ(Texts(pRoot),
              (std::vector<CWString>{u"Command 22000/0", u"Command 22000/1", u"Command 22000/2", u"Command 22000/3"}));
}

TEST_F(MainMenuSectionsTest, TheModeMenuButtonOffersTheUIModesAndMenusEightAndNineHaveNone)
{
    m_services.m_nUIMode = kUIModeStandard;
    VXMenuLevel* pRoot = Fill(MakeMainMenuSection(kMainMenuMode));
    EXPECT_EQ(Texts(pRoot),
              (std::vector<CWString>{u"Command 22000/0", u"Command 22000/1", u"Command 22000/2", u"Command 22000/3"}));
    // These two numbers give a null section, so a caller has to check the result before adding it
    // to a menu.
    for (const int nMenu : {8, 9})
        EXPECT_EQ(nullptr, MakeMainMenuSection(nMenu));
}

TEST_F(MainMenuSectionsTest, EveryMenuKeepsItsSeparatorsApart)
{
    m_services.m_astrZones = {u"Den", u"Yard"};
    // Holds makers instead of finished sections, because each section is moved into a menu of its
    // own and the menu is created anew in every round.
    std::vector<std::function<std::unique_ptr<VXCommandHandler>()>> afnMakers = {
        [] { return std::make_unique<CFileMenuSection>(); },
        [] { return std::make_unique<CEditMenuSection>(true); },
        [] { return std::make_unique<CViewMenuSection>(); },
        [this] { return std::make_unique<CToolsMenuSection>(&m_services.m_library); },
        [] { return std::make_unique<CHelpMenuSection>(); },
        [] { return std::make_unique<CPlayerMenuSection>(true); },
    };
    for (auto& fnMake : afnMakers) {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pRoot = Fill(fnMake());
        // Submenus are filled on demand, so without this step the check below would find them
        // empty. It reaches the first level of submenus; deeper ones are checked as they are.
        for (int i = 0; i < pRoot->GetCount(); ++i)
            if (pRoot->GetItem(i)->submenu)
                pRoot->GetItem(i)->submenu->Populate();
        ExpectCleanSeparators(pRoot);
    }
}

TEST_F(MainMenuSectionsTest, ZoneSynchronisationOffersOnlyTheOtherZones)
{
    struct SCase {
        std::vector<CWString> astrZones;
        std::vector<CWString> astrItems;
    };
    // With one zone there is no partner, so the submenu holds just a note. With two, the current
    // zone "Den" is left out and "Yard" appears once in each direction.
    const SCase aCases[] = {
        {{u"Den"}, {u"requires at least two zones"}},
        {{u"Den", u"Yard"}, {u"From Yard", u"-", u"To All Other Zones", u"To Yard"}},
    };
    for (const SCase& test : aCases) {
        m_services.m_astrZones = test.astrZones;
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pRoot = Fill(std::make_unique<CZonesMenuSection>());
        EXPECT_TRUE(pRoot->GetItem(0)->flags & kVXMenuChecked);
        // Starts at 1 because the current zone is item 0, whose check mark was tested above. With
        // a single zone the loop does not run.
        for (int i = 1; i < static_cast<int>(test.astrZones.size()); ++i)
            EXPECT_FALSE(pRoot->GetItem(i)->flags & kVXMenuChecked);
        EXPECT_EQ(Texts(OpenSubmenu(pRoot, u"Synchronize Current Zone")), test.astrItems);
    }
    // Uses the menu left by the last case, the one with two zones.
    VXMenuLevel* pSync = FindItem(Root(), u"Synchronize Current Zone")->submenu.get();
    (void)Choose(FindItem(pSync, u"From Yard"));
    (void)Choose(FindItem(pSync, u"To All Other Zones"));
    (void)Choose(FindItem(pSync, u"To Yard"));
    // Each pair is the target, then the source. "From Yard" is {0, 1}, as zone 0 receives from
    // zone 1; "To Yard" is {1, 0}; the target -1 stands for all other zones.
    EXPECT_EQ(m_services.m_aSyncs, (std::vector<std::pair<int, int>>{{0, 1}, {-1, 0}, {1, 0}}));
}

TEST_F(MainMenuSectionsTest, ZoneItemsPostTheZoneChangeAndTheManagerRuns)
{
    m_services.m_astrZones = {u"Den", u"Yard"};
    VXMenuLevel* pRoot = Fill(std::make_unique<CZonesMenuSection>());
    (void)Choose(FindItem(pRoot, u"Yard"));
    (void)Choose(FindItem(pRoot, u"Command 10011/-1"));
    (void)Choose(FindItem(pRoot, u"Zone Manager..."));
    // Three items were chosen but two commands posted, since the manager is run directly through
    // the services. "Yard" posts its zone index 1, and the other command posts the -1 seen in its
    // text.
    ASSERT_EQ(m_bus.m_aPosted.size(), 2u);
    EXPECT_EQ(m_bus.m_aPosted[0].code, HVC_SET_CURRENT_ZONE);
    EXPECT_EQ(m_bus.m_aPosted[0].param, 1);
    EXPECT_EQ(m_bus.m_aPosted[1].param, -1);
    EXPECT_EQ(m_services.m_nZoneManagerRuns, 1);
}

TEST_F(MainMenuSectionsTest, ThePreviewModesGoWithTheirOption)
{
    for (const bool bOff : {false, true}) {
        // The submenu is expected while option 89 is in the off set, and it is absent when the set
        // is empty.
        m_services.m_setOptionsOff = bOff ? std::set<int>{} : std::set<int>{89};
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pRoot = Fill(std::make_unique<CPlaybackOptionsMenuSection>());
        VXMenuLevel* pPreview = OpenSubmenu(pRoot, u"Preview Mode");
        EXPECT_EQ(pPreview == nullptr, bOff);
        if (pPreview) {
            const HVCommand* pFiveIn = m_spMenu->FindCommand(
                FindItem(pPreview, u"Play 5 Second Preview (from 30 seconds in)")->value);
            ASSERT_NE(pFiveIn, nullptr);
            // The start second sits above the low twelve bits and the length within them: (30 <<
            // 12) | 5 is 122880 + 5 = 122885. A length therefore has to stay below 4096.
            EXPECT_EQ(pFiveIn->param, (30 << 12) | 5);
        }
    }
}

TEST_F(MainMenuSectionsTest, AZonesPlaybackMenuShowsPlayerSubmenusOutsideTheStandardViewOnly)
{
    for (const int nMode : {kUIModeStandard, kUIModeDisplayWindowed}) {
        m_services.m_nUIMode = nMode;
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pRoot = Fill(std::make_unique<CZonePlaybackMenuSection>(-1, true, true, false));
        const bool bStandard = nMode == kUIModeStandard;
        // Each comparison covers both modes at once: the item must be missing exactly when the
        // mode is the standard one.
        EXPECT_EQ(FindItem(pRoot, u"Player") == nullptr, bStandard);
        EXPECT_EQ(FindItem(pRoot, u"Quick Play") == nullptr, bStandard);
        EXPECT_EQ(FindItem(pRoot, u"Send To (playing track)") == nullptr, bStandard);
        // This item does not depend on the mode and has to be there in both rounds.
        EXPECT_NE(FindItem(pRoot, u"Display Settings..."), nullptr);
        if (!bStandard) {
            EXPECT_EQ(FindItem(OpenSubmenu(pRoot, u"Player"), u"Display Options"), nullptr);
        }
    }
}

TEST_F(MainMenuSectionsTest, TheDetachedDisplaysItemPostsRestoreOrMaximizeForItsZone)
{
    m_services.m_bDisplayShown = true;
    for (const bool bFullScreen : {true, false}) {
        m_services.m_bDisplayFullScreen = bFullScreen;
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pRoot = Fill(std::make_unique<CUIModeMenuSection>(true, 1));
        VXMenuItem* pFirst = pRoot->GetItem(0);
        EXPECT_EQ(pFirst->text, CWString(bFullScreen ? u"Restore" : u"Maximize"));
        EXPECT_EQ(pFirst->dataText, CWString(kMenuItemPost));
        const HVCommand* pCommand = m_spMenu->FindCommand(pFirst->value);
        ASSERT_NE(pCommand, nullptr);
        EXPECT_EQ(pCommand->code, HVC_SET_ZONE_UI_MODE);
        // The top byte is the zone plus one and the low 24 bits hold the value. Zone 1 gives 02,
        // and -5 cut to 24 bits gives FFFFFB. "Restore" and "Maximize" carry the same parameter.
        EXPECT_EQ(pCommand->param, 0x02FFFFFB);
        // The UI modes go into "More".
        EXPECT_EQ(Texts(FindItem(pRoot, u"More")->submenu.get()).size(), 4u);
    }
    // Zone -1 gives a top byte of 0, so the negative value must be masked to 24 bits; otherwise
    // its sign bits would spill into the zone's byte.
    EXPECT_EQ(MakeZoneParameter(-1, -5), 0x00FFFFFB);
    EXPECT_EQ(MakeZoneParameter(-1, -1), 0x00FFFFFF);
}

TEST_F(MainMenuSectionsTest, FilterEntriesAreGroupedAndGreyedByTheirDigits)
{
    m_services.m_nEngineKind = 2;
    // The first digit is the group and the second says whether the entry can be chosen. "00Source"
    // is greyed, "01Decoder" is not, and the change from 0 to 1 before "Renderer" brings a
    // separator. The empty entry between the two bars gives no row.
    m_services.m_strFilters = u"00Source||01Decoder|11Renderer|11Mixer";
    VXMenuLevel* pRoot = Fill(std::make_unique<CPlaybackSettingsMenuSection>(-1));
    VXMenuLevel* pFilters = FindItem(pRoot, u"GStreamer Filters")->submenu.get();
    EXPECT_EQ(Texts(pFilters), (std::vector<CWString>{u"Source", u"Decoder", u"-", u"Renderer", u"Mixer", u"-",
                                                      u"Select Filters...", u"Copy graph info to clipboard"}));
    EXPECT_TRUE(pFilters->GetItem(0)->flags & kVXMenuDisabled);
    EXPECT_FALSE(pFilters->GetItem(1)->flags & kVXMenuDisabled);
    EXPECT_EQ(pFilters->GetItem(4)->value, 13);
    (void)Choose(pFilters->GetItem(4));
    // The item's value goes to the engine settings call unchanged.
    EXPECT_EQ(m_services.m_anEngineSettings, std::vector<int>{13});
}

TEST_F(MainMenuSectionsTest, TheTVEnginesSettingsItemOpensTheTVOptionsOfItsZone)
{
    m_services.m_nEngineKind = 11;
    VXMenuLevel* pRoot = Fill(std::make_unique<CPlaybackSettingsMenuSection>(-1));
    EXPECT_TRUE(FindItem(pRoot, u"TV Playback Settings...")->flags & kVXMenuDisabled) << "no TV options installed";
    m_services.m_bHasTVOptions = true;
    // The state is taken over when the section fills its level, so the changed flag needs a new
    // menu to show.
    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    pRoot = Fill(std::make_unique<CPlaybackSettingsMenuSection>(-1));
    VXMenuItem* pTV = FindItem(pRoot, u"TV Playback Settings...");
    ASSERT_NE(pTV, nullptr);
    EXPECT_FALSE(pTV->flags & kVXMenuDisabled);
    (void)Choose(pTV);
    // The zone given to the section's constructor, -1, is passed on as it is.
    EXPECT_EQ(m_services.m_anTVOptionZones, std::vector<int>{-1});
    EXPECT_TRUE(m_services.m_anEngineSettings.empty()) << "the TV item is not an engine settings page";
}

TEST_F(MainMenuSectionsTest, TheVolumeModesAreCheckedAndChosen)
{
    m_services.m_nVolumeMode = 1;
    VXMenuLevel* pRoot = Fill(std::make_unique<CVolumeMenuSection>());
    EXPECT_TRUE(FindItem(pRoot, u"Internal Volume (audio only)")->flags & kVXMenuChecked);
    EXPECT_FALSE(FindItem(pRoot, u"System Volume")->flags & kVXMenuChecked);
    (void)Choose(FindItem(pRoot, u"System Volume"));
    // Choosing a mode changes the stored mode and also sends one notification to the player.
    EXPECT_EQ(m_services.m_nVolumeMode, 2);
    ASSERT_EQ(m_bus.m_aSent.size(), 1u);
    EXPECT_EQ(m_bus.m_aSent[0].code, HVC_NOTIFY_PLAYER);
    (void)Choose(FindItem(pRoot, u"Command 10017/0"));
    // Looks at the last command sent, because the notification from the mode change is still in
    // the list before it.
    EXPECT_EQ(m_bus.m_aSent.back().code, HVC_MUTE);
}

} // namespace

TEST_F(MainMenuSectionsTest, TheToolsMenuOffersTheLanguagesOnlyWhereTheEditionDoes)
{
    // Builds a new menu on each call, so the languages are decided again for the flavor in force
    // at that moment.
    auto hasLanguage = [this] {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        const std::vector<CWString> astrTexts = Texts(Fill(std::make_unique<CToolsMenuSection>(&m_services.m_library)));
        return std::find(astrTexts.begin(), astrTexts.end(), CWString(u"Language")) != astrTexts.end();
    };
    EXPECT_TRUE(hasLanguage()) << "the base flavor offers the language list";
    // The application's flavor does not.
    g_pCore.Reset(new CHVPlayerAppCore);
    // The new core has no use for this test until its flavor exists, so a failure here ends the
    // test before the menu is filled.
    ASSERT_TRUE(g_pCore->CreateFlavor());
    EXPECT_FALSE(hasLanguage());
    // Drops the global core, which would otherwise stay in place for the tests that run
    // afterwards.
    g_pCore.Reset();
}
