// The full-screen interface's navigation buttons and player controls: the buttons each level
// offers, the controls toggle that adds and takes away the transport buttons, the playing-now
// button's room for the video, and the nine player controls' names.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/core/HVCore.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "support/HalvoraTest.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/DivantaButtons.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

// The width of 200 matters: the video room's height is worked out from it in the preview test.
const VXRect kButtonsArea(800, 80, 1000, 700);

// Gives each test a theme of its own, bound to the interface state, which is reached through
// global functions and so outlives the theme.
class DivantaButtonsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spTheme = std::make_unique<CDivantaTheme>(nullptr);
        GetDivantaStateHolder().GetCurrent(true);
        GetDivantaState().BindWindow(m_spTheme.get());
        (void)m_spTheme->GetLayout().CreateFonts();
        // The switch is static and shared by all bars. It is cleared before and after each test,
        // or one that left it on would lengthen the next one's button list.
        CDivantaButtonBar::SetControlsShown(0);
    }
    void TearDown() override
    {
        CDivantaButtonBar::SetControlsShown(0);
        m_spTheme.reset();
        GetDivantaState().BindWindow(nullptr);
        GetDivantaStateHolder().GetCurrent(true);
        CHalvoraTest::TearDown();
    }

    // Sets the current item directly, without walking through the menus. The bar is not touched,
    // so the test calls Update afterwards.
    static void GoTo(int nKind, std::vector<CWString> astrPath)
    {
        CWStringArray path;
        for (const CWString& str : astrPath)
            path.Add(str);
        (void)GetDivantaCurrentItem().SetPath(nKind, path);
    }

    // Texts in the bar's order. They go through DisplayText because m_strText can hold a value
    // such as "2" in place of a caption.
    static std::vector<CWString> Names(const CDivantaButtonBar& bar)
    {
        std::vector<CWString> astrNames;
        for (int i = 0; i < bar.GetButtonCount(); ++i)
            astrNames.push_back(CDivantaButtonBar::DisplayText(bar.GetButton(i)));
        return astrNames;
    }

    std::unique_ptr<CDivantaTheme> m_spTheme;
};

TEST_F(DivantaButtonsTest, EachLevelOffersItsButtonsAndHomeShowsTheHomeEntries)
{
    CDivantaButtonBar& bar = m_spTheme->GetButtonBar();
    // The call reports 1 even though nothing is built, so the update count is what tells the two
    // apart.
    ASSERT_EQ(1, bar.Update(VXRect()));
    EXPECT_EQ(0, bar.GetUpdateCount()) << "an empty area before the first build builds nothing";

    ASSERT_EQ(1, bar.Update(kButtonsArea));
    // The expected entries come from the builder of the default root entries with the theme's own
    // plug-in list, so this test need not change when an entry is added.
    std::vector<CDivantaEntry> aHome;
    BuildDefaultRootEntries(aHome, &m_spTheme->GetPluginList());
    ASSERT_EQ(aHome.size(), size_t(bar.GetButtonCount()));
    for (size_t i = 0; i < aHome.size(); ++i)
        EXPECT_EQ(aHome[i].GetText(), CDivantaButtonBar::DisplayText(bar.GetButton(int(i))));

    // Looked up and not spelled out, so that paths and expected captions follow the product's
    // texts.
    const CWString strPlayingNow = GetProductText(kDivantaPlayingNowText);
    const CWString strLibrary = GetProductText(kDivantaLibraryText);
    const CWString strPlaylists = GetProductText(kDivantaPlaylistsText);
    // The item kind alone does not settle the buttons: two rows share eDivantaItemView, and the
    // first name in the path makes the difference. Under Playing Now the button leading there is
    // absent.
    const struct {
        int nKind;
        std::vector<CWString> astrPath;
        std::vector<CWString> astrExpected;
    } kLevels[] = {
        {eDivantaItemView, {strLibrary, u"Audio"}, {u"Back", u"Views", strPlayingNow, u"Show Controls"}},
        {eDivantaItemFiles,
         {strPlaylists, u"Mine"},
         {u"Back", u"Views", u"Delete Playlist", strPlayingNow, u"Show Controls"}},
        {eDivantaItemView,
         {strPlayingNow},
         {u"Back", u"Big Screen", u"Views", u"Clear", u"Save As Playlist", u"Show Controls"}},
        {eDivantaItemWebPage, {u"News"}, {u"Back"}},
    };
    for (const auto& level : kLevels) {
        GoTo(level.nKind, level.astrPath);
        // Clear and Save As Playlist are expected here, so the level is given a file list first;
        // one entry is enough.
        if (level.astrPath.front() == strPlayingNow) {
            CWStringArray path;
            path.Add(strPlayingNow);
            (void)GetDivantaCurrentItem().SetFiles(path, path);
        }
        // One bar is used for all levels, so a button left over from the level before would show
        // up in the comparison.
        ASSERT_EQ(1, bar.Update(kButtonsArea));
        EXPECT_EQ(level.astrExpected, Names(bar)) << level.astrPath.front().ToUtf8();
    }
}

TEST_F(DivantaButtonsTest, TheControlsToggleAddsTheTransportButtonsTillToggledAgain)
{
    GoTo(eDivantaItemView, {GetProductText(kDivantaLibraryText), u"Audio"});
    CDivantaButtonBar& bar = m_spTheme->GetButtonBar();
    ASSERT_EQ(1, bar.Update(kButtonsArea));
    // The list without transport buttons, used below both as the measure for where they start and
    // as the state to return to.
    const std::vector<CWString> astrBefore = Names(bar);
    ASSERT_EQ(CWString(u"Show Controls"), astrBefore.back());

    EXPECT_EQ(1, bar.HandleAction(kDivantaActionToggleControls, 0));
    // Read without an Update in between: the toggle action has to rebuild the bar itself.
    std::vector<CWString> astrShown = Names(bar);
    ASSERT_GT(astrShown.size(), astrBefore.size());
    // The toggle keeps its place and changes its caption. With Back, Views, Playing Now and the
    // toggle it stays at index 3, and the transport buttons start at 4.
    EXPECT_EQ(CWString(u"Hide Controls"), astrShown[astrBefore.size() - 1]);
    EXPECT_EQ(CWString(u"Advanced..."), astrShown.back());
    // The first transport buttons in bar order, each with its command code and the value it
    // carries in m_strText. The "Advanced..." button checked above comes after them.
    const struct {
        int nCode;
        const char16_t* pszValue;
    } kTransport[] = {{10000, u""},  {10002, u""},  {10004, u""}, {10003, u""},
                      {10005, u"2"}, {10018, u"5"}, {10019, u"5"}};
    for (size_t i = 0; i < std::size(kTransport); ++i) {
        // With four buttons before, the table's seven rows fall on the indexes 4 to 10.
        const int nIndex = int(astrBefore.size() + i);
        EXPECT_EQ(1, bar.IsControlButton(nIndex));
        EXPECT_EQ(kTransport[i].nCode, bar.GetButton(nIndex).m_nValue) << i;
        EXPECT_EQ(CWString(kTransport[i].pszValue), bar.GetButton(nIndex).m_strText) << i;
    }

    // A rebuild keeps them while they are shown; the second toggle leaves the bar as it was.
    ASSERT_EQ(1, bar.Update(kButtonsArea));
    EXPECT_EQ(astrShown, Names(bar));
    EXPECT_EQ(1, bar.HandleAction(kDivantaActionToggleControls, 0));
    EXPECT_EQ(astrBefore, Names(bar));
    EXPECT_EQ(0, CDivantaButtonBar::AreControlsShown());
}

TEST_F(DivantaButtonsTest, ButtonsStackDownTheColumnAndTheArrowsMoveTheFocus)
{
    // This level has Back, Views, the playing-now button and the toggle, enough to step and scroll
    // through.
    GoTo(eDivantaItemView, {GetProductText(kDivantaLibraryText), u"Audio"});
    CDivantaButtonBar& bar = m_spTheme->GetButtonBar();
    ASSERT_EQ(1, bar.Update(kButtonsArea));
    ASSERT_GE(bar.GetButtonCount(), 3);
    for (int i = 1; i < bar.GetButtonCount(); ++i) {
        // Greater than bottom - 1 means at or below the bottom: buttons may touch but not overlap.
        EXPECT_GT(bar.GetButtonRect(i).top, bar.GetButtonRect(i - 1).bottom - 1) << i;
        EXPECT_EQ(kButtonsArea.left, bar.GetButtonRect(i).left);
    }
    EXPECT_EQ(0, bar.GetSelectedIndex());
    // Action 3 is Up and 4 is Down. A result of 0 says that the bar did not use the key, and the
    // focus stays where it was, as the step to Views below shows.
    EXPECT_EQ(0, bar.HandleAction(3, 0)) << "Up from the first button leaves the bar";
    EXPECT_EQ(1, bar.HandleAction(4, 0));
    EXPECT_EQ(CWString(u"Views"), bar.GetCurrentName());
    ASSERT_EQ(1, bar.Update(kButtonsArea));
    EXPECT_EQ(CWString(u"Views"), bar.GetCurrentName()) << "a rebuild keeps the focused button";

    // A column too short for every button shows the focused one at its top, and the arrows
    // scroll the others in, down to the last.
    const VXRect rcShort(800, 80, 1000, 80 + bar.GetButtonRect(0).Height() + 1);
    // The area is one button and one pixel high, so just one button fits. Those outside get an
    // empty rectangle and are not cut off.
    ASSERT_EQ(1, bar.Update(rcShort));
    EXPECT_TRUE(bar.GetButtonRect(0).IsRectEmpty());
    EXPECT_EQ(rcShort.top, bar.GetButtonRect(1).top) << "Views keeps the focus and shows";
    // Moving the focus scrolls at once; the rectangles are read again without an Update.
    EXPECT_EQ(1, bar.HandleAction(3, 0));
    EXPECT_EQ(rcShort.top, bar.GetButtonRect(0).top);
    EXPECT_TRUE(bar.GetButtonRect(1).IsRectEmpty());
    // The assertion also ends the loop: if Down were refused before the last button, the index
    // would stand still and the loop would not finish.
    while (bar.GetSelectedIndex() + 1 < bar.GetButtonCount())
        ASSERT_EQ(1, bar.HandleAction(4, 0)) << bar.GetSelectedIndex();
    EXPECT_EQ(rcShort.top, bar.GetButtonRect(bar.GetButtonCount() - 1).top);
    EXPECT_EQ(0, bar.HandleAction(4, 0)) << "Down from the last button leaves the bar";
}

// An engine that says only whether it shows pictures and how it stands.
class CButtonPreviewEngine final : public VXPlaybackEngine {
public:
    HWND GetWindow(int) override { return nullptr; }
    void ShowWindow(int, int) override {}
    void SetInfo(int, const CWString&) override {}
    // Information comes as text, "1" or "0"; a code other than the video one gets "0" whatever
    // m_bVideo says.
    CWString GetInfo(int nCode) override { return nCode == eEngineInfoShowsVideo && m_bVideo ? u"1" : u"0"; }
    int GetValue(int nCode) override { return nCode == eEngineValueState ? m_nState : 0; }
    void PlayPause() override {}
    int PreviousChapter() override { return 0; }
    int NextChapter() override { return 0; }
    void Stop(int) override {}
    int Play(const CWString&, const CWString&) override { return 1; }
    void SetColor(int, COLORREF) override {}
    void FastForward(int) override {}
    void Rewind(int) override {}
    double GetFloat(int) override { return 0.0; }
    void SetFloat(int, double) override {}
    void SetImages(IDispatch*) override {}
    void Initialize(IDispatch*, int, HWND) override {}
    int ExecuteCommand(int, intptr_t) override { return 0; }

    // The tests change these two fields while the zone holds the engine, to act out video starting
    // or playback pausing.
    bool m_bVideo = false;
    int m_nState = eEngineStopped;
};

// Adds a program core with one player zone to the theme, so that the bar and the player controls
// find an engine whose state a test can set.
class DivantaButtonPreviewTest : public DivantaButtonsTest {
protected:
    void SetUp() override
    {
        DivantaButtonsTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_TRUE(g_pCore->CreatePlayer());
        SPlayerZoneServices services;
        // Must be installed before CreateZones, so that the zone gets the test's engine and not a
        // real one.
        services.fnCreateEngine = [](HWND, VXPlaybackEngineSink*) {
            return std::unique_ptr<VXPlaybackEngine>(std::make_unique<CButtonPreviewEngine>());
        };
        // Posted commands are reported as accepted and sent ones as 0, and neither goes anywhere.
        services.fnPostCommand = [](int, intptr_t) { return TRUE; };
        services.fnSendCommand = [](int, intptr_t, int) { return LRESULT(0); };
        InstallPlayerZoneServices(std::move(services));
        g_PreferencesKey.WriteInt(kZoneCountSetting, 1);
        ASSERT_TRUE(GetPlayerCore()->CreateZones());
        CPlayerZone* pZone = GetPlayerCore()->GetZone(GetPlayerCore()->GetCurrentZone());
        ASSERT_NE(nullptr, pZone);
        // The zone's engine comes from the factory above as a unique_ptr, so this pointer is only
        // borrowed and ends with the core. The cast gives null if the zone runs another engine,
        // which stops SetUp.
        m_pEngine = dynamic_cast<CButtonPreviewEngine*>(pZone->GetPlaybackEngine(true));
        ASSERT_NE(nullptr, m_pEngine);
    }
    void TearDown() override
    {
        // The core goes first, while the services its zones were created with are still installed;
        // the theme goes last, in the base class.
        DestroyHVCore();
        ResetPlayerZoneServices();
        ClosePreferencesKey();
        DetachUiThread();
        DivantaButtonsTest::TearDown();
    }
    static int PlayingNowIndex(const CDivantaButtonBar& bar)
    {
        // Found by its action number, because the caption is a product text that may differ; -1 if
        // the bar has no such button.
        for (int i = 0; i < bar.GetButtonCount(); ++i)
            if (bar.GetButton(i).m_nKind == eDivantaEntryAction && bar.GetButton(i).m_nValue == 29)
                return i;
        return -1;
    }

    CButtonPreviewEngine* m_pEngine = nullptr;
};

TEST_F(DivantaButtonPreviewTest, ThePlayingNowButtonGrowsA16By9RoomBelowItsCaptionWhileVideoShows)
{
    GoTo(eDivantaItemView, {GetProductText(kDivantaLibraryText), u"Audio"});
    CDivantaButtonBar& bar = m_spTheme->GetButtonBar();
    ASSERT_EQ(1, bar.Update(kButtonsArea));
    const int nButton = PlayingNowIndex(bar);
    ASSERT_GE(nButton, 0);
    ASSERT_LT(nButton + 1, bar.GetButtonCount()) << "the controls toggle follows";
    // Measured before any video shows; both the growth and the return are compared with it.
    const int nPlain = bar.GetButtonRect(nButton).Height();
    const int nTextHeight = m_spTheme->GetLayout().GetTextHeight(kDivantaMediumFont);
    bar.OnFrame();
    EXPECT_TRUE(bar.GetButtonObject(nButton).GetVideoRect().IsRectEmpty()) << "no room without video";

    // 200 wide without margins: 200 / (16 / 9) = 112.5, rounded away from zero.
    m_pEngine->m_bVideo = true;
    // The engine is looked at once per frame, so the room appears here without an Update.
    bar.OnFrame();
    const VXRect rcButton = bar.GetButtonRect(nButton);
    EXPECT_EQ(nPlain + 113, rcButton.Height());
    // A negative spacing in the skin counts as 0.
    EXPECT_EQ(rcButton.bottom + std::max(0, m_spTheme->GetSkin().GetButtons().nVerticalSpacing),
              bar.GetButtonRect(nButton + 1).top)
        << "the next button moved down";
    // The room takes the button's full width, starts 6 pixels below the caption's text height and
    // ends at the button's bottom.
    EXPECT_EQ(VXRect(rcButton.left, rcButton.top + nTextHeight + 6, rcButton.right, rcButton.bottom),
              bar.GetButtonObject(nButton).GetVideoRect());
    // A button that does not fit wholly has no room.
    ASSERT_EQ(1, bar.Update(VXRect(kButtonsArea.left, kButtonsArea.top, kButtonsArea.right, rcButton.bottom - 1)));
    // The area ends one pixel above the grown button's bottom. The plain button would still fit,
    // the grown one does not, so it is left out whole together with its room.
    bar.OnFrame();
    EXPECT_TRUE(bar.GetButtonRect(nButton).IsRectEmpty());
    EXPECT_TRUE(bar.GetButtonObject(nButton).GetVideoRect().IsRectEmpty());

    ASSERT_EQ(1, bar.Update(kButtonsArea));
    // Turned off only after the full area is back, so that the shrinking below is the work of
    // OnFrame alone.
    m_pEngine->m_bVideo = false;
    bar.OnFrame();
    EXPECT_EQ(nPlain, bar.GetButtonRect(nButton).Height()) << "the room goes with the video";
    EXPECT_TRUE(bar.GetButtonObject(nButton).GetVideoRect().IsRectEmpty());
}

TEST_F(DivantaButtonPreviewTest, PlayPauseNamesWhatItDoesAsTheZoneStands)
{
    GoTo(eDivantaItemView, {GetProductText(kDivantaLibraryText), u"Audio"});
    CDivantaPlayerControls& controls = m_spTheme->GetPlayerControls();
    // Control 4 of the row is the one whose caption follows the playback state; the bar's first
    // transport button is compared with it.
    ASSERT_EQ(1, controls.SetSelection(4));
    CDivantaButtonBar& bar = m_spTheme->GetButtonBar();
    // Sets the switch directly, without the toggle action, so the Update below is needed to bring
    // the transport buttons in.
    CDivantaButtonBar::SetControlsShown(1);
    ASSERT_EQ(1, bar.Update(kButtonsArea));
    // Stops at the first control button and stays at -1 if the bar has none.
    int nTransport = -1;
    for (int i = 0; i < bar.GetButtonCount() && nTransport < 0; ++i)
        nTransport = bar.IsControlButton(i) ? i : -1;
    ASSERT_GE(nTransport, 0) << "the controls show no transport buttons";
    const struct {
        int nState;
        const char16_t* pszName;
    } kStates[] = {{eEngineStopped, u"Play"}, {eEnginePlaying, u"Pause"}, {eEnginePaused, u"Resume"}};
    for (const auto& state : kStates) {
        // Nothing is rebuilt between the change and the two checks, so both captions must be
        // worked out from the zone when they are asked for.
        m_pEngine->m_nState = state.nState;
        EXPECT_EQ(CWString(state.pszName), controls.GetCaption()) << state.nState;
        EXPECT_EQ(CWString(state.pszName), CDivantaButtonBar::DisplayText(bar.GetButton(nTransport))) << state.nState;
    }
    CDivantaButtonBar::SetControlsShown(0);
}

TEST_F(DivantaButtonsTest, ThePlayerControlsLieInARowAndNameTheFocusedButton)
{
    CDivantaPlayerControls& controls = m_spTheme->GetPlayerControls();
    ASSERT_EQ(1, controls.Update(VXRect(100, 600, 700, 680)));
    for (int i = 1; i < kDivantaPlayerControlCount; ++i) {
        // Each control starts where the one before ends, with neither gap nor overlap, and each
        // reaches down to the area's bottom at 680.
        EXPECT_EQ(controls.GetButtonRect(i - 1).right, controls.GetButtonRect(i).left);
        EXPECT_EQ(680, controls.GetButtonRect(i).bottom);
    }
    const char16_t* const apszNamed[] = {u"Back", u"Home", u"Big Screen"};
    for (int i = 0; i < 3; ++i) {
        // Selecting does not need an Update; the caption follows the selection at once.
        ASSERT_EQ(1, controls.SetSelection(i));
        EXPECT_EQ(CWString(apszNamed[i]), controls.GetCaption());
    }
    // Valid indexes end at the count minus one. The refused call leaves the selection at 2.
    EXPECT_EQ(0, controls.SetSelection(kDivantaPlayerControlCount));
    // Action 1 steps left, from 2 to 1, which also proves that the refused selection changed
    // nothing.
    EXPECT_EQ(1, controls.HandleAction(1, 0));
    EXPECT_EQ(1, controls.GetSelectedIndex());
    EXPECT_EQ(0, controls.HandleAction(3, 0)) << "Up leaves the row";
}

} // namespace
