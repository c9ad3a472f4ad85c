// The navigation roller's rollers of entries and views: the play choices (the slideshow pair on
// pictures, each kind's last choice remembered), the options, the player controls (none while
// nothing plays), the home roller (empty off home, Exit forgets the choice), the view roller
// (focusing a view reopens the level), and the navigation roller's entries for them.

#include "ui/fullscreen/DivantaItemRollers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DivantaLibraryFixture.h"
#include "system/settings/SettingsKey.h"
#include "ui/fullscreen/DivantaButtons.h"
#include "ui/fullscreen/DivantaCustomizePanel.h"
#include "ui/fullscreen/DivantaEntryArray.h"
#include "ui/fullscreen/DivantaNavigationRoller.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

// Collects the captions in roller order, so a test can compare a whole roller at once and a
// failure prints both lists. An empty roller gives an empty vector. The navigation roller is a
// CDivantaRoller too and can be passed as it is.
std::vector<std::string> RollerCaptions(const CDivantaRoller& roller)
{
    std::vector<std::string> astrCaptions;
    for (int i = 0; i < roller.GetEntryCount(); ++i)
        astrCaptions.push_back(roller.GetEntry(i)->m_strCaption.ToUtf8());
    return astrCaptions;
}

const VXRect kItemRollerStrip(0, 0, 1600, 40);

// The library holds two songs that differ in artist and album, so the Album and Artist views each
// list two entries, and two pictures that share the keyword Sea, so one level holds both. The
// tests set the current level in the shared Divanta state, lay out the menu list, update a roller
// and compare its captions. The theme is bound to that state in SetUp but gets no parent window.
class DivantaItemRollersTest : public CDivantaLibraryTest {
protected:
    void SetUp() override
    {
        CDivantaLibraryTest::SetUp();
        AddMedia(u"Song 1", u"Ann", u"First");
        AddMedia(u"Song 2", u"Bob", u"Second");
        AddMedia(u"Beach.jpg", u"", u"", u"Image", u"Sea");
        AddMedia(u"Cliff.jpg", u"", u"", u"Image", u"Sea");
        (void)GetDivantaState().BindWindow(&m_theme);
    }
    // Opens the level and fills the menu list as the window does.
    void Open(const CWStringArray& astrPath, const CWStringArray& astrTreePath)
    {
        (void)GetDivantaState().GetCurrent().SetView(astrPath, astrTreePath);
        // Setting the view does not refill the list here, so whatever reads its entries needs this
        // Layout after each change of level.
        ASSERT_EQ(1, m_theme.GetMenuList().Layout(VXRect(0, 0, 400, 600)));
    }

    CDivantaTheme m_theme{nullptr};
};

TEST_F(DivantaItemRollersTest, PlayChoicesOfferTheSlideshowOnPicturesAndRememberEachKindsLastChoice)
{
    CDivantaPlayChoiceRoller roller(&m_theme, nullptr);
    // The first path leaves out the view, while the tree path names it: Library\Images\Sea is
    // reached through Library\Images\Keywords\Sea.
    Open(LevelPath({u"Library", u"Images", u"Sea"}), LevelPath({u"Library", u"Images", u"Keywords", u"Sea"}));
    ASSERT_EQ(eDivantaItemFiles, GetDivantaCurrentItem().GetKind());
    // Update rebuilds the entries from the current level, so it is called again after every Open.
    ASSERT_EQ(1, roller.Update(kItemRollerStrip, 1, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Slideshow", "Shuffled Slideshow"}), RollerCaptions(roller));
    EXPECT_EQ(0, roller.GetSelectedIndex());
    ASSERT_EQ(1, roller.SetSelection(1));
    (void)roller.ActivateCurrent();
    EXPECT_EQ(1, CDivantaPlayChoiceRoller::LastSlideshowChoice());
    // Update would otherwise start at index 0 again; the activated index 1 has to come back from
    // the remembered choice.
    ASSERT_EQ(1, roller.Update(kItemRollerStrip, 1, 1, 1));
    EXPECT_EQ(1, roller.GetSelectedIndex()) << "the next slideshow starts on the last choice";

    Open(LevelPath({u"Library", u"Audio", u"First"}), LevelPath({u"Library", u"Audio", u"Album", u"First"}));
    ASSERT_EQ(1, roller.Update(kItemRollerStrip, 1, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Play All", "Add All", "Shuffle All"}), RollerCaptions(roller));
    // Only the slideshow choice has changed so far, and its index 1 must not carry over to the
    // music choices.
    EXPECT_EQ(CDivantaPlayChoiceRoller::LastPlayChoice(), roller.GetSelectedIndex());
    ASSERT_EQ(1, roller.SetSelection(2));
    (void)roller.ActivateCurrent();
    EXPECT_EQ(2, CDivantaPlayChoiceRoller::LastPlayChoice());
    EXPECT_EQ(1, CDivantaPlayChoiceRoller::LastSlideshowChoice()) << "a music choice leaves the slideshow's";
    // The remembered choices are static and outlive this roller, so they go back to 0 for tests
    // that run later in the same process.
    CDivantaPlayChoiceRoller::LastPlayChoice() = 0;
    CDivantaPlayChoiceRoller::LastSlideshowChoice() = 0;

    Open(LevelPath({u"Library", u"Audio"}), LevelPath({u"Library", u"Audio"}));
    ASSERT_EQ(1, roller.Update(kItemRollerStrip, 1, 1, 1));
    // Update still returned 1, so its result reports success and not the number of entries.
    EXPECT_EQ(0, roller.GetEntryCount()) << "a level of albums holds no files to play";
}

TEST_F(DivantaItemRollersTest, OptionsAndTheHomeRollerFollowTheLevelAndNothingPlayingOffersNoControls)
{
    CDivantaOptionsRoller options(&m_theme, nullptr);
    CDivantaRootRoller root(&m_theme);
    (void)GetDivantaState().GetCurrent().Reset();
    // Both rollers are compared with the menu list below, so the list must first be laid out for
    // home.
    ASSERT_EQ(1, m_theme.GetMenuList().Layout(VXRect(0, 0, 400, 600)));
    ASSERT_EQ(1, options.Update(kItemRollerStrip, 1, 1, 1));
    ASSERT_EQ(1, root.Update(kItemRollerStrip, 1, 1, 1));
    EXPECT_EQ(EntryNames(m_theme.GetMenuList()), RollerCaptions(options)) << "at home: the home entries";
    EXPECT_EQ(RollerCaptions(options), RollerCaptions(root));
    EXPECT_EQ("Exit", RollerCaptions(root).back());

    // The home choice is remembered as a caption and not as an index, so it can be found again
    // when the entries around it change.
    CDivantaRootRoller::LastChoice() = u"search";
    ASSERT_EQ(1, root.Update(kItemRollerStrip, 1, 1, 1));
    EXPECT_EQ("Search", root.GetCurrentCaption().ToUtf8()) << "the last home choice, in any case";
    // Exit is the last entry, as checked above, so its index is the count less one. Activating it
    // also leaves the static choice empty for later tests.
    ASSERT_EQ(1, root.SetSelection(root.GetEntryCount() - 1));
    (void)root.ActivateCurrent();
    EXPECT_TRUE(CDivantaRootRoller::LastChoice().IsEmpty()) << "Exit forgets the home choice";

    Open(LevelPath({u"Library", u"Audio", u"First"}), LevelPath({u"Library", u"Audio", u"Album", u"First"}));
    ASSERT_EQ(1, options.Update(kItemRollerStrip, 1, 1, 1));
    ASSERT_EQ(1, root.Update(kItemRollerStrip, 1, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Toggle List Style"}), RollerCaptions(options))
        << "with nothing playing and one zone: no transport and no zones";
    EXPECT_EQ(0, root.GetEntryCount()) << "the home roller is empty off home";
    std::vector<CDivantaEntry> aControls;
    // As with Update, 1 means success: with nothing playing the call succeeds and adds no entry.
    EXPECT_EQ(1, DivantaBuildPlayerControlEntries(aControls));
    EXPECT_TRUE(aControls.empty());
}

TEST_F(DivantaItemRollersTest, TheHomeRollersAndButtonsOfferTheCustomisedHomeList)
{
    // A home list with a web page added: the home roller, the options and the buttons at home
    // offer what the home list shows, not the stock entries.
    CDivantaCustomizePanel& panel = m_theme.GetOptions().GetCustomizePanel();
    panel.SelectRow(-1);
    ASSERT_GE(panel.AddByCommand(eDivantaAddWebPage, -1), 0);
    // The added page has to be saved before the home level is laid out, because the home list is
    // compared with the customised entries.
    panel.Save();
    // With the stock entries still in place, the comparisons below would prove nothing about
    // customising.
    ASSERT_FALSE(panel.HasDefaultEntries());
    (void)GetDivantaState().GetCurrent().Reset();
    ASSERT_EQ(1, m_theme.GetMenuList().Layout(VXRect(0, 0, 400, 600)));
    const std::vector<std::string> astrHome = EntryNames(m_theme.GetMenuList());
    // Makes sure the new page reached the home list; otherwise the rollers could agree with a list
    // that lacks it.
    ASSERT_NE(astrHome.end(), std::find(astrHome.begin(), astrHome.end(), "New Webpage"));
    CDivantaOptionsRoller options(&m_theme, nullptr);
    CDivantaRootRoller root(&m_theme);
    ASSERT_EQ(1, options.Update(kItemRollerStrip, 1, 1, 1));
    ASSERT_EQ(1, root.Update(kItemRollerStrip, 1, 1, 1));
    EXPECT_EQ(astrHome, RollerCaptions(root));
    EXPECT_EQ(astrHome, RollerCaptions(options));
    CDivantaButtonBar& buttons = m_theme.GetButtonBar();
    ASSERT_EQ(1, buttons.Update(VXRect(1200, 0, 1600, 600)));
    EXPECT_EQ(int(astrHome.size()), buttons.GetButtonCount()) << "one button per home entry";
}

TEST_F(DivantaItemRollersTest, TheNavigationRollerShowsTheViewRollerAtALibraryViewAndFocusingAViewReopensTheLevel)
{
    Open(LevelPath({u"Library", u"Audio"}), LevelPath({u"Library", u"Audio"}));
    CDivantaNavigationRoller& navigation = m_theme.GetNavigationRoller();
    // PlaceIn gives the strip its place and fills its entries for the current level, so it is
    // repeated after the level changes further down.
    ASSERT_EQ(1, navigation.PlaceIn(VXRect(0, 600, 1600, 700), 1, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Back", "Album", "Toggle List Style", "Playing Now"}),
              RollerCaptions(navigation))
        << "the view entry names the view shown; albums hold no files to play";
    // The strip starts on the view entry, not on Back, so the view roller is the one opened next.
    EXPECT_EQ(eDivantaNavView, navigation.GetCurrentEntry()->m_nKind);

    CDivantaRoller* pViews = navigation.SubRollerById(eDivantaNavView);
    ASSERT_NE(nullptr, pViews);
    ASSERT_EQ(1, navigation.OpenSubRoller(0));
    EXPECT_EQ((std::vector<std::string>{"Album", "Artist", "Genre", "Showroom"}), RollerCaptions(*pViews));
    // Selecting is enough here: no ActivateCurrent follows, yet index 1, Artist, changes the tree
    // path from Library\Audio to Library\Audio\Artist.
    ASSERT_EQ(1, pViews->SetSelection(1));
    EXPECT_EQ("Library\\Audio\\Artist", GetDivantaCurrentItem().GetTreePath().Join(u"\\").ToUtf8());
    // The window lays the level out again; here the test does.
    ASSERT_EQ(1, m_theme.GetMenuList().Layout(VXRect(0, 0, 400, 600)));
    // Ann and Bob are the artists of the two songs; before the change the level listed their
    // albums.
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bob"}), EntryNames(m_theme.GetMenuList()))
        << "the list shows the artists without Enter";

    Open(LevelPath({u"Library", u"Audio", u"First"}), LevelPath({u"Library", u"Audio", u"Album", u"First"}));
    ASSERT_EQ(1, navigation.PlaceIn(VXRect(0, 600, 1600, 700), 1, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Back", "First", "Play All", "Toggle List Style", "Playing Now"}),
              RollerCaptions(navigation))
        << "a level of files: its location, the play choice and its one option";
}

TEST_F(DivantaItemRollersTest, ALibraryRootLevelOpensOnItsViewsAndUpLeavesTheStripForTheRowAbove)
{
    Open(LevelPath({u"Library", u"Audio"}), LevelPath({u"Library", u"Audio"}));
    CDivantaScreenStack& stack = m_theme.GetScreens();
    // Called before PlaceIn, while the navigation roller has no rectangle, so focus falls back to
    // the menu list. The same call is repeated once the strip has its place, and then opens the
    // views.
    ASSERT_EQ(1, m_theme.ShowMainScreen());
    EXPECT_EQ(&m_theme.GetMenuList(), stack.GetActive()) << "a skin without the roller's place opens on the list";
    CDivantaNavigationRoller& navigation = m_theme.GetNavigationRoller();
    ASSERT_EQ(1, navigation.PlaceIn(VXRect(0, 600, 1600, 700), 1, 1, 1));
    CDivantaRoller* pViews = navigation.SubRollerById(eDivantaNavView);
    ASSERT_NE(nullptr, pViews);
    // A plain screen serves as the row above: it ends at 560 and the strip begins at 600, so it is
    // the target for a move up.
    CDivantaScreen above(&m_theme);
    (void)above.SetRect(VXRect(0, 400, 1600, 560));

    ASSERT_EQ(1, m_theme.ShowMainScreen());
    EXPECT_TRUE(pViews->IsShown()) << "a library root level opens on its views";
    EXPECT_EQ("Album", pViews->GetCurrentCaption().ToUtf8());
    EXPECT_EQ(0, pViews->GetSelectedIndex()) << "without Back and the blank";
    // Up leaves from above the focused entry, as a list's arrow does: from either roller of the
    // strip to the row above, never to the strip's other roller.
    for (CDivantaRoller* pFrom : {pViews, static_cast<CDivantaRoller*>(&navigation)}) {
        // The previous pass left the focus on the screen above, so each roller is made active
        // again before moving.
        ASSERT_EQ(1, pFrom->ActivateScreen());
        const POINT pt = pFrom->GetLeavingPoint(0, -1);
        // The point lies one pixel above the focused entry: for an entry whose top is 640, y would
        // be 639.
        EXPECT_EQ(pFrom->GetCurrentEntry()->m_rect.top - 1, pt.y);
        EXPECT_EQ(1, stack.ActivateInDirection(0, -1, pt));
        EXPECT_EQ(&above, stack.GetActive()) << pFrom->GetCurrentCaption().ToUtf8();
    }

    // An album opened from the list is a level below the root: it opens on its list.
    ASSERT_EQ((std::vector<std::string>{"First", "Second"}), EntryNames(m_theme.GetMenuList()));
    (void)m_theme.GetMenuList().ActivateEntry(0);
    // Entry 0 is the album First, so opening it adds that name to the path, and focus goes to the
    // list instead of the views.
    EXPECT_EQ("Library\\Audio\\First", GetDivantaCurrentItem().GetPath().Join(u"\\").ToUtf8());
    EXPECT_EQ(&m_theme.GetMenuList(), stack.GetActive());
}

} // namespace
