// The context-menu sections of files and players: the library tools in order and greyed for a
// read-only library, the cover-art items, the recent commands and their order, links matched
// by identity, checked translated formats, and the mini player's items under a translation
// that gives several of them one text.

#include <filesystem>
#include <fstream>

#include "MainMenusTestSupport.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListTestSupport.h"
#include "ui/main/mainmenus/ContextMenuServices.h"
#include "ui/main/mainmenus/FileToolMenuSections.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/mainmenus/NavigationMenuSections.h"
#include "ui/main/mainmenus/PlayerWindowMenuSections.h"
#include "ui/main/mainmenus/SkinMenuSections.h"
#include "ui/skins/selection/SkinSelection.h"

using namespace mainmenus_test;

namespace {

// Fills a menu from one context-menu section at a time and checks its texts, its flags and what
// choosing an item does. The fixture puts these fake services in place on top of those of the base
// fixture and makes a library with two files for the sections to work on. Fill hands the section
// to the current menu and returns the root level, on which items are then found, opened and
// chosen. The outcome shows in the fake's records, in its settings or in the commands posted to
// the bus. A test that needs a second filling makes a new menu first, because sections add to the
// one they are given.
class CFakeContextServices final : public IContextMenuServices {
public:
    bool IsLibraryReadOnly() override { return m_bReadOnly; }
    // Tools are listed by absence, so an empty set means that all of them are there.
    bool HasLibraryTool(int nTool) override { return m_setMissingTools.count(nTool) == 0; }
    // Reading through the map's index operator creates a missing setting with 0, so a setting no
    // test has set reads as 0.
    int GetSetting(int nId) override { return m_mapSettings[nId]; }
    void SetSetting(int nId, int nValue) override { m_mapSettings[nId] = nValue; }
    int RunLibraryTool(int nTool, CMediaInfoArray&) override
    {
        m_anTools.push_back(nTool);
        return 1;
    }
    int RunCoverArtAction(int nAction, CMediaInfoArray&) override
    {
        m_anCoverArt.push_back(nAction);
        return 1;
    }
    void LocateFile(int nParameter, CMediaInfoArray&) override { m_anLocated.push_back(nParameter); }
    void GetLinks(const CMediaInfoArray&, std::vector<SMenuLink>& aLinks) override { aLinks = m_aLinks; }
    bool RunLink(const SMenuLink& link, CMediaInfoArray&) override
    {
        m_astrRunLinks.push_back(link.strName);
        return true;
    }
    void ManageLinks() override {}
    bool EditExpression(CWString&, CWString&) override { return false; }
    bool AskForText(CWString&, const CWString&, const CWString&) override { return false; }
    bool AskYesNo(const CWString&, const CWString&) override { return true; }

    bool m_bReadOnly = false;
    std::set<int> m_setMissingTools;
    // Setting 43 is the number of recent commands a menu shows.
    std::map<int, int> m_mapSettings{{43, 1}};
    std::vector<int> m_anTools;
    std::vector<int> m_anCoverArt;
    std::vector<int> m_anLocated;
    std::vector<SMenuLink> m_aLinks;
    std::vector<CWString> m_astrRunLinks;
};

// A recent command that counts its runs.
class CCountingItem final : public CMRUItem {
public:
    // The counter is held by reference and can be shared by several items, so it has to exist for
    // as long as one of them may be run.
    CCountingItem(CWString strName, int& nRuns) : m_strName(std::move(strName)), m_nRuns(nRuns) {}
    int GetType() const override { return eMRUCommand; }
    CWString GetName() override { return m_strName; }
    // Returns the count after this run, 1 for the first and 2 for the second, so the result also
    // tells how many runs there have been.
    int Execute(CMediaInfoArray&, bool) override { return ++m_nRuns; }
    CWString Serialize() const override { return m_strName; }

private:
    CWString m_strName;
    int& m_nRuns;
};

class ContextMenuSectionsTest : public CMainMenusTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first and TearDown goes the other way round, so these services
        // are in place only while the base ones are.
        CMainMenusTest::SetUp();
        SetContextMenuServices(&m_context);
        m_spLibrary = std::make_unique<filelist_test::CFileListTestLibrary>(HomePath());
        m_spLibrary->AddFiles(2);
        m_files = m_spLibrary->AllFiles();
    }
    void TearDown() override
    {
        SetContextMenuServices(nullptr);
        CMainMenusTest::TearDown();
    }
    // The menu takes ownership of the section. A refused section is only reported, since a
    // function with a result can't use ASSERT.
    VXMenuLevel* Fill(std::unique_ptr<VXCommandHandler> spSection)
    {
        EXPECT_TRUE(m_spMenu->AddSection(CWString(), std::move(spSection)));
        return Root();
    }
    // The items' texts with "(off)" after a disabled one.
    static std::vector<CWString> States(const VXMenuLevel* pLevel)
    {
        // Texts gives one entry for each item, separators included, so an item's index is also the
        // index of its text.
        std::vector<CWString> astrStates = Texts(pLevel);
        for (int i = 0; i < pLevel->GetCount(); ++i)
            if (pLevel->GetItem(i)->flags & kVXMenuDisabled)
                astrStates[static_cast<size_t>(i)] += u" (off)";
        return astrStates;
    }

    CFakeContextServices m_context;
    std::unique_ptr<filelist_test::CFileListTestLibrary> m_spLibrary;
    CMediaInfoArray m_files;
};

TEST_F(ContextMenuSectionsTest, LibraryToolsKeepTheirOrderGreyedWhenReadOnlyAndNameTheServiceByOption)
{
    struct SCase {
        bool bReadOnly;
        bool bGracenote;
        bool bGracenoteService;
        std::vector<CWString> astrExpected;
    };
    // The expected rows while option 100 is off; the other lists are derived from this one, so a
    // change of order is made in one place.
    const std::vector<CWString> aKordex = {u"Rename, Move, & Copy Files...",
                                           u"Fill Properties From Filename...",
                                           u"-",
                                           u"Find and Replace...",
                                           u"Clean File Properties...",
                                           u"Move / Copy Fields...",
                                           u"Fill Track Numbers From List Order",
                                           u"-",
                                           u"Lookup Track Info From Kordex",
                                           u"Submit Track Info To Kordex",
                                           u"-",
                                           u"Update Tags (from library)",
                                           u"Update Library (from tags)",
                                           u"-",
                                           u"Remove Tags",
                                           u"-",
                                           u"Command 23005/0",
                                           u"Command 23004/0"};
    std::vector<CWString> aReadOnly;
    // Only the library tools are greyed. Separators and the two bus commands keep their text:
    // "Remove Tags" becomes "Remove Tags (off)", while "Command 23005/0" stays.
    for (const CWString& strText : aKordex)
        aReadOnly.push_back(strText == u"-" || strText.Left(7) == u"Command" ? strText : strText + u" (off)");
    std::vector<CWString> aGracenote = aKordex;
    // Rows 8 and 9 are the lookup and the submission. The extra item goes in at 10, before the
    // separator, so it ends up in the same group.
    aGracenote[8] = u"Lookup Track Info From Gracenote";
    aGracenote[9] = u"Submit Track Info To Gracenote";
    aGracenote.insert(aGracenote.begin() + 10, u"More Like This Song");
    // With option 100 but no Gracenote service (this version has none) Kordex stays.
    const SCase aCases[] = {{false, false, false, aKordex},
                            {true, false, false, aReadOnly},
                            {false, true, true, aGracenote},
                            {false, true, false, aKordex}};
    for (const SCase& test : aCases) {
        m_context.m_bReadOnly = test.bReadOnly;
        // The set names the options that are off, so the Gracenote cases need it empty.
        m_services.m_setOptionsOff = test.bGracenote ? std::set<int>{} : std::set<int>{100};
        // The service counts as absent when these two tools are missing, whatever option 100 says.
        m_context.m_setMissingTools = test.bGracenoteService
                                          ? std::set<int>{}
                                          : std::set<int>{eToolMoreLikeThis, eToolAddToTrackDatabase};
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pTools = OpenSubmenu(Fill(std::make_unique<CLibraryToolsMenuSection>(m_files)), u"Library Tools");
        ASSERT_NE(pTools, nullptr);
        EXPECT_EQ(States(pTools), test.astrExpected);
    }
    // The chosen tool runs on the files and is remembered in a recording menu.
    m_context.m_bReadOnly = false;
    // Starts again with a new menu, because the recording flag belongs to the menu and the loop's
    // menus did not have it.
    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    m_spMenu->SetRecordRecent(1);
    VXMenuLevel* pTools = OpenSubmenu(Fill(std::make_unique<CLibraryToolsMenuSection>(m_files)), u"Library Tools");
    // The full effect is checked in two places: the tool's number in the fake, and the entry in
    // the bus's recent list.
    EXPECT_EQ(1, Choose(FindItem(pTools, u"Remove Tags")));
    EXPECT_EQ(m_context.m_anTools, std::vector<int>{eToolRemoveTags});
    ASSERT_EQ(m_bus.m_recent.GetItems().size(), 1u);
    EXPECT_EQ(m_bus.m_recent.GetItems()[0]->GetName(), u"Remove Tags");
    // The entry keeps its own type, so it can be run again as a library tool and not as a bus
    // command.
    EXPECT_EQ(m_bus.m_recent.GetItems()[0]->GetType(), eMRULibraryTool);
}

TEST_F(ContextMenuSectionsTest, TheRenameToolTakesTheRenameDialogsTranslatedTitleWithThreeDots)
{
    // The entry has the dialog's title without dots. The menu adds the three dots after
    // translating, so one translation serves both the dialog and the menu item.
    UsePseudoTranslation(R"(<Entry from="Rename, Move, &amp; Copy Files" to="Umbenennen"/>)");
    VXMenuLevel* pTools = OpenSubmenu(Fill(std::make_unique<CLibraryToolsMenuSection>(m_files)), u"Library Tools");
    ASSERT_NE(pTools, nullptr);
    ASSERT_GT(pTools->GetCount(), 0);
    EXPECT_EQ(u"Umbenennen...", pTools->GetItem(0)->text);
}

TEST_F(ContextMenuSectionsTest, CoverArtOfAudioWithoutAnImageGreysOnlyTheFirstFileItems)
{
    m_services.m_setOptionsOff = {100};
    VXMenuLevel* pRoot = Fill(std::make_unique<CCoverArtMenuSection>(m_files));
    // The two "(first file)" items need an image that is already there, so they are off; adding,
    // pasting and removing stay available.
    EXPECT_EQ(States(pRoot),
              (std::vector<CWString>{u"View (first file) (off)", u"-", u"Add From File...",
                                     u"Quick Find In File / Cover Art Directory", u"-", u"Get From Internet...",
                                     u"Submit To Internet...", u"-", u"Get From Scanner...", u"Select Scanner...", u"-",
                                     u"Paste From Clipboard (Image or URL)", u"Copy To Clipboard (first file) (off)",
                                     u"-", u"Save Cover Art To External Location Specified In Options",
                                     u"Remove Cover Art", u"-"}));
    EXPECT_EQ(1, Choose(FindItem(pRoot, u"Remove Cover Art")));
    EXPECT_EQ(m_context.m_anCoverArt, std::vector<int>{eCoverArtRemove});
    // An empty list offers only the notice.
    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    // The empty list is made on the same database, so only the number of files differs from the
    // case above.
    EXPECT_EQ(States(Fill(std::make_unique<CCoverArtMenuSection>(CMediaInfoArray(m_files.GetDatabase())))),
              std::vector<CWString>{u"no files selected (off)"});
}

TEST_F(ContextMenuSectionsTest, RecentCommandsFollowTheCountAndMoveToTheTopOnlyFromARecordingMenu)
{
    int nRuns = 0;
    // Each Add puts its command on top, so adding them in reverse leaves the list as First,
    // Second, Third.
    for (const char16_t* pszName : {u"Third", u"Second", u"First"})
        m_bus.m_recent.Add(std::make_unique<CCountingItem>(pszName, nRuns));
    struct SCase {
        int nCount;
        int nFillResult;
        size_t nItems;
    };
    // A count of 0 adds nothing and Fill says so with 0; 5 is more than there are, so all three
    // show; 2 cuts the list.
    for (const SCase& test : {SCase{0, 0, 0}, SCase{5, 1, 3}, SCase{2, 1, 2}}) {
        m_context.m_mapSettings[43] = test.nCount;
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        // Fill is called on the section itself because its own return value is what is checked.
        EXPECT_EQ(test.nFillResult, CRecentCommandsMenuSection(m_files, false).Fill(Root(), *m_spMenu));
        EXPECT_EQ(Texts(Root()).size(), test.nItems);
    }
    // The menu that does not record comes first, so the second round still starts with First on
    // top.
    for (const int nRecord : {0, 1}) {
        m_context.m_mapSettings[43] = 5;
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        m_spMenu->SetRecordRecent(nRecord);
        // All three items share one counter, so choosing Third gives 1 in the first round and 2 in
        // the second.
        EXPECT_EQ(Choose(FindItem(Fill(std::make_unique<CRecentCommandsMenuSection>(m_files, false)), u"Third")),
                  nRecord + 1);
        // The command runs in both rounds, but only the recording menu moves it to the top.
        EXPECT_EQ(m_bus.m_recent.GetItems()[0]->GetName(), nRecord ? u"Third" : u"First");
    }
}

// A command the menu lists by itself (Properties) is not shown again among the recent ones,
// and the count is of those shown.
TEST_F(ContextMenuSectionsTest, RecentCommandsLeaveOutTheMenusOwnCommands)
{
    constexpr int kProperties = 21012;
    m_bus.m_recent.Add(SHVRecentCommand{u"Analyze Audio", 23005, 0});
    m_bus.m_recent.Add(SHVRecentCommand{u"Library Tools > Rename", 23010, 0});
    // Added last, so it would be the first one shown.
    m_bus.m_recent.Add(SHVRecentCommand{u"Properties", kProperties, -1});
    m_context.m_mapSettings[43] = 2;
    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    // Properties is left out before counting, so two others still fill the count of 2. Cutting to
    // two first and leaving it out afterwards would show only one.
    EXPECT_EQ(Texts(Fill(std::make_unique<CRecentCommandsMenuSection>(m_files, false, std::vector<int>{kProperties}))),
              (std::vector<CWString>{u"Library Tools > Rename", u"Analyze Audio"}));
    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    // With nothing left out, Properties takes one of the two places and the oldest command,
    // Analyze Audio, drops off.
    EXPECT_EQ(Texts(Fill(std::make_unique<CRecentCommandsMenuSection>(m_files, false))),
              (std::vector<CWString>{u"Properties", u"Library Tools > Rename"}));
}

TEST_F(ContextMenuSectionsTest, ALinkRunsByItsIdentityAfterTheFileChanged)
{
    m_context.m_aLinks = {{u"Lyrics", u"https://a.example/[Name]"}, {u"Shop", u"https://b.example/[Album]"}};
    VXMenuLevel* pRoot = Fill(std::make_unique<CLinksMenuSection>(m_files));
    EXPECT_EQ(Texts(pRoot), (std::vector<CWString>{u"Lyrics", u"Shop", u"-", u"Manage Links..."}));
    VXMenuItem* pShop = FindItem(pRoot, u"Shop");
    // The file was edited while the menu was open: the links swapped places, one went.
    m_context.m_aLinks = {{u"Shop", u"https://b.example/[Album]"}, {u"Lyrics", u"https://a.example/[Name]"}};
    // Shop was at position 1 when the menu was filled, where Lyrics is now. Running by position
    // would have opened the wrong link.
    EXPECT_EQ(1, Choose(pShop));
    m_context.m_aLinks = {{u"Lyrics", u"https://a.example/[Name]"}};
    // The link is gone, so nothing more is run, yet choosing the item still returns 1.
    EXPECT_EQ(1, Choose(pShop));
    EXPECT_EQ(m_context.m_astrRunLinks, std::vector<CWString>{u"Shop"});
}

TEST_F(ContextMenuSectionsTest, TheLocateSectionSendsTheFieldIndexOrThePlace)
{
    m_services.m_astrZones = {u"Player"};
    VXMenuLevel* pRoot = Fill(std::make_unique<CLocateFileMenuSection>(m_files, false));
    // The first item is a plain bus command whose parameter -1 stands where the field items carry
    // an index.
    EXPECT_EQ(Texts(pRoot).front(), u"Command 26004/-1");
    ASSERT_NE(FindItem(pRoot, u"Artist"), nullptr);
    ASSERT_NE(OpenSubmenu(pRoot, u"Advanced"), nullptr);
    // Without an active view nothing is located.
    EXPECT_EQ(0, Choose(FindItem(pRoot, u"Artist")));
    EXPECT_TRUE(m_context.m_anLocated.empty());
}

TEST(FormatTranslatedTest, AFormatIsFilledOnlyWithTheArgumentsItAsksFor)
{
    struct SCase {
        const char16_t* pszFormat;
        std::vector<CWString> aArgs;
        CWString strExpected;
    };
    // A doubled percent sign gives one and takes no argument. "Set %s to %s" has two places for
    // one argument, and "%d" does not take text, so both come back unchanged.
    const SCase aCases[] = {
        {u"Edit '%s' Expression Column...", {u"Year"}, u"Edit 'Year' Expression Column..."},
        {u"100%% of %s", {u"x"}, u"100% of x"},
        // A format that asks for more than is given is shown as it stands, never filled.
        {u"Set %s to %s", {u"Name"}, u"Set %s to %s"},
        {u"%d files", {u"3"}, u"%d files"},
    };
    for (const SCase& test : aCases) {
        // All the cases have one argument, so the first form is the one used.
        const CWString strText = test.aArgs.size() == 1 ? FormatTranslated(test.pszFormat, {test.aArgs[0]})
                                                        : FormatTranslated(test.pszFormat, {});
        EXPECT_EQ(strText, test.strExpected) << CWString(test.pszFormat).ToUtf8();
    }
}

TEST_F(ContextMenuSectionsTest, UnderATranslationWithEqualTextsEachMiniPlayerItemDoesItsOwnAction)
{
    CTranslationHelper* pHelper = GetTranslationHelper();
    if (!pHelper)
        GTEST_SKIP() << "no tools module";
    const std::filesystem::path folder = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Languages";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before LoadLanguages reads it. All four texts are given the same translation on purpose.
    std::ofstream(folder / "Pseudo.xml") << R"(<Translation version="1" language="Pseudo">)"
                                            R"(<Entry from="Always on Top" to="Xx"/>)"
                                            R"(<Entry from="Inactive Transparent" to="Xx"/>)"
                                            R"(<Entry from="Exit" to="Xx"/>)"
                                            R"(<Entry from="Return to " to="Xx"/></Translation>)";
    pHelper->LoadLanguages(CWString::FromUtf8(folder.string()).View());
    // The translation helper is shared by the whole process, so the test switches back to English
    // at its end.
    ASSERT_TRUE(pHelper->SwitchLanguage(u"Pseudo"));
    // Setting 4 is always on top and 5 is inactive transparency. They start with different values,
    // so toggling the wrong one would show.
    m_context.m_mapSettings = {{4, 0}, {5, 1}};
    VXMenuLevel* pRoot = Fill(std::make_unique<CMiniPlayerMenuSection>());
    VXMenuLevel* pOptions = OpenSubmenu(pRoot, u"Options");
    ASSERT_NE(pOptions, nullptr);
    // Guards the test itself: if the two texts differed, the checks below would pass even for a
    // menu that finds its action by text.
    ASSERT_EQ(pOptions->GetItem(0)->text, pOptions->GetItem(1)->text) << "the pseudo-translation collides";
    // Item 1 is chosen first because a search by text would stop at item 0 and change setting 4
    // instead.
    EXPECT_EQ(1, Choose(pOptions->GetItem(1)));
    EXPECT_EQ(m_context.m_mapSettings[4], 0) << "always on top stays";
    EXPECT_EQ(m_context.m_mapSettings[5], 0) << "inactive transparency toggles";
    EXPECT_EQ(1, Choose(pOptions->GetItem(0)));
    EXPECT_EQ(m_context.m_mapSettings[4], 1);
    // "Return to ..." and "Exit" are the last two items; the return posts 22000 with 1.
    const int nLast = pRoot->GetCount() - 1;
    // Both items have translated texts that may collide, so they are picked by position from the
    // end.
    EXPECT_EQ(1, Choose(pRoot->GetItem(nLast - 1)));
    EXPECT_EQ(1, Choose(pRoot->GetItem(nLast)));
    ASSERT_EQ(m_bus.m_aPosted.size(), 2u);
    EXPECT_EQ(m_bus.m_aPosted[0].code, 22000);
    EXPECT_EQ(m_bus.m_aPosted[0].param, 1);
    EXPECT_EQ(m_bus.m_aPosted[1].code, HVC_EXIT);
    (void)pHelper->SwitchLanguage(u"English");
}

} // namespace

namespace {

TEST(SplitSchemePathTest, TheTopFollowsTheRootAndTheRestIsJoinedWithAColon)
{
    struct SCase {
        const char16_t* pszPath;
        bool bSplit;
        CWString strTop;
        CWString strRest;
    };
    // The first part, the root, is dropped. In the second case Audio becomes the top, and Artist
    // and Album are joined as "Artist: Album", with the closing backslash adding no empty part. A
    // path with only a root, or none, does not split.
    const SCase aCases[] = {
        {u"Library\\Audio", true, u"Audio", u""},
        {u"Library\\Audio\\Artist\\Album\\", true, u"Audio", u"Artist: Album"},
        {u"Library", false, u"", u""},
        {u"", false, u"", u""},
    };
    for (const SCase& test : aCases) {
        // The outputs start with old content to show that they are emptied even when the split
        // fails.
        CWString strTop = u"stale";
        CWString strRest = u"stale";
        EXPECT_EQ(SplitSchemePath(test.pszPath, strTop, strRest), test.bSplit) << CWString(test.pszPath).ToUtf8();
        EXPECT_EQ(strTop, test.strTop);
        EXPECT_EQ(strRest, test.strRest);
    }
}

} // namespace

namespace {

TEST_F(ContextMenuSectionsTest, TheMiniPlayersSkinsAreItsOwnAndChoosingOneAppliesItToTheMiniPlayer)
{
    ASSERT_TRUE(OpenPreferencesKey());
    // Points the skin search at the test's own folder, so installed skins can't appear in the
    // menu. The root is set back at the end.
    SetSkinsRootForTest(CWString::FromUtf8((HomePath() / "program").string()));
    // Writes a minimal skin and returns its folder with a closing slash, the form in which the
    // current skin's path is compared below.
    const auto skin = [&](const std::string& strFolder, const std::string& strName) {
        const std::filesystem::path folder = HomePath() / "program" / "MiniSkins" / strFolder;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "main.xml") << "<ZNS Version=\"1.0\"><Skin Name=\"" << strName << "\"/></ZNS>";
        return CWString::FromUtf8(folder.string() + "/");
    };
    const CWString strAmber = skin("amber", "Amber");
    const CWString strBasalt = skin("basalt", "Basalt");
    // Makes Amber current before the menu is filled, because the check mark is set during filling.
    SetCurrentSkinPath(eSkinKindMini, strAmber);
    // The argument true asks for the mini player's skins instead of the main window's.
    VXMenuLevel* pRoot = Fill(std::make_unique<CSkinsMenuSection>(true));
    EXPECT_EQ(FindItem(pRoot, u"Skin Effects..."), nullptr) << "the mini player's menu has no effects";
    VXMenuItem* pAmber = FindItem(pRoot, u"Amber");
    VXMenuItem* pBasalt = FindItem(pRoot, u"Basalt");
    ASSERT_NE(pAmber, nullptr);
    ASSERT_NE(pBasalt, nullptr);
    EXPECT_TRUE(pAmber->flags & kVXMenuChecked);
    EXPECT_FALSE(pBasalt->flags & kVXMenuChecked);
    EXPECT_EQ(1, Choose(pBasalt));
    // The new path is already set when the choice returns; the posted command then has the skin
    // applied.
    EXPECT_EQ(GetCurrentSkinPath(eSkinKindMini), strBasalt);
    ASSERT_EQ(m_bus.m_aPosted.size(), 1u);
    EXPECT_EQ(m_bus.m_aPosted[0].code, HVC_APPLY_SKIN);
    EXPECT_EQ(m_bus.m_aPosted[0].param, 1) << "the mini player's skin";
    SetSkinsRootForTest(CWString());
    ClosePreferencesKey();
}

TEST_F(ContextMenuSectionsTest, TheTrayMenuOffersTransportAndPostsExit)
{
    VXMenuLevel* pRoot = Fill(std::make_unique<CTrayMenuSection>());
    // Bus commands appear as code and parameter, so this list fixes the order of the codes without
    // depending on their real names.
    EXPECT_EQ(Texts(pRoot),
              (std::vector<CWString>{u"Command 20000/0", u"Command 20001/0", u"-", u"Quick Play", u"Send To", u"-",
                                     u"Command 10000/0", u"Command 10002/0", u"-", u"Command 10004/0",
                                     u"Command 10003/0", u"-", u"Command 30004/0", u"Command 20007/0"}));
    // The exit item is the last one and is picked by position, since here its text is only a code.
    EXPECT_EQ(1, Choose(pRoot->GetItem(pRoot->GetCount() - 1)));
    ASSERT_EQ(m_bus.m_aPosted.size(), 1u);
    EXPECT_EQ(m_bus.m_aPosted[0].code, HVC_EXIT);
}

} // namespace

namespace {

TEST_F(ContextMenuSectionsTest, TheLanguageListChecksTheCurrentOneAndSwitchesByTheUntranslatedName)
{
    CTranslationHelper* pHelper = GetTranslationHelper();
    if (!pHelper)
        GTEST_SKIP() << "no tools module";
    const std::filesystem::path folder = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Languages";
    std::filesystem::create_directories(folder);
    // The language translates its own name, so the shown text and the real name differ once it is
    // active.
    std::ofstream(folder / "Pseudo.xml") << R"(<Translation version="1" language="Pseudo">)"
                                            R"(<Entry from="Pseudo" to="Pseudish"/></Translation>)";
    pHelper->LoadLanguages(CWString::FromUtf8(folder.string()).View());
    VXMenuLevel* pRoot = Fill(std::make_unique<CLanguageMenuSection>());
    EXPECT_EQ(Texts(pRoot), (std::vector<CWString>{u"English", u"Pseudo"}));
    // English is the current language at the start, so its item carries the check mark.
    EXPECT_TRUE(pRoot->GetItem(0)->flags & kVXMenuChecked);
    EXPECT_EQ(1, Choose(pRoot->GetItem(1)));
    EXPECT_EQ(pHelper->GetLanguageName(), u"Pseudo");
    ASSERT_EQ(m_bus.m_aPosted.size(), 1u);
    // Choosing a language switches it directly and then posts a single command.
    EXPECT_EQ(m_bus.m_aPosted[0].code, 34075);
    // Under the new language the item shows its translation and still carries its own name.
    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    // The menu has to be filled anew, because the texts of the old items were made under English.
    pRoot = Fill(std::make_unique<CLanguageMenuSection>());
    EXPECT_EQ(Texts(pRoot), (std::vector<CWString>{u"English", u"Pseudish"}));
    // The shown text can't identify the language, since it changes with the translation; the
    // untranslated name in the item's data is what a switch needs.
    EXPECT_EQ(pRoot->GetItem(1)->dataText, u"Pseudo");
    (void)pHelper->SwitchLanguage(u"English");
}

} // namespace
