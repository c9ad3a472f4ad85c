// The full-screen interface's navigation buttons and player controls: the buttons each level
// offers, the controls toggle that adds and takes away the transport buttons, and the nine
// player controls' names.

#include <gtest/gtest.h>

#include <vector>

#include "support/HalvoraTest.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/DivantaButtons.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

const VXRect kButtonsArea(800, 80, 1000, 700);

class DivantaButtonsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spTheme = std::make_unique<CDivantaTheme>(nullptr);
        GetDivantaStateHolder().GetCurrent(true);
        GetDivantaState().BindWindow(m_spTheme.get());
        (void)m_spTheme->GetLayout().CreateFonts();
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

    static void GoTo(int nKind, std::vector<CWString> astrPath)
    {
        CWStringArray path;
        for (const CWString& str : astrPath)
            path.Add(str);
        (void)GetDivantaCurrentItem().SetPath(nKind, path);
    }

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
    ASSERT_EQ(1, bar.Update(VXRect()));
    EXPECT_EQ(0, bar.GetUpdateCount()) << "an empty area before the first build builds nothing";

    ASSERT_EQ(1, bar.Update(kButtonsArea));
    std::vector<CDivantaEntry> aHome;
    BuildDefaultRootEntries(aHome, &m_spTheme->GetPluginList());
    ASSERT_EQ(aHome.size(), size_t(bar.GetButtonCount()));
    for (size_t i = 0; i < aHome.size(); ++i)
        EXPECT_EQ(aHome[i].GetText(), CDivantaButtonBar::DisplayText(bar.GetButton(int(i))));

    const CWString strPlayingNow = GetProductText(kDivantaPlayingNowText);
    const CWString strLibrary = GetProductText(kDivantaLibraryText);
    const CWString strPlaylists = GetProductText(kDivantaPlaylistsText);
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
        if (level.astrPath.front() == strPlayingNow) {
            CWStringArray path;
            path.Add(strPlayingNow);
            (void)GetDivantaCurrentItem().SetFiles(path, path);
        }
        ASSERT_EQ(1, bar.Update(kButtonsArea));
        EXPECT_EQ(level.astrExpected, Names(bar)) << level.astrPath.front().ToUtf8();
    }
}

TEST_F(DivantaButtonsTest, TheControlsToggleAddsTheTransportButtonsTillToggledAgain)
{
    GoTo(eDivantaItemView, {GetProductText(kDivantaLibraryText), u"Audio"});
    CDivantaButtonBar& bar = m_spTheme->GetButtonBar();
    ASSERT_EQ(1, bar.Update(kButtonsArea));
    const std::vector<CWString> astrBefore = Names(bar);
    ASSERT_EQ(CWString(u"Show Controls"), astrBefore.back());

    EXPECT_EQ(1, bar.HandleAction(kDivantaActionToggleControls, 0));
    std::vector<CWString> astrShown = Names(bar);
    ASSERT_GT(astrShown.size(), astrBefore.size());
    EXPECT_EQ(CWString(u"Hide Controls"), astrShown[astrBefore.size() - 1]);
    EXPECT_EQ(CWString(u"Advanced..."), astrShown.back());
    const struct {
        int nCode;
        const char16_t* pszValue;
    } kTransport[] = {{10000, u""},  {10002, u""},  {10004, u""}, {10003, u""},
                      {10005, u"2"}, {10018, u"5"}, {10019, u"5"}};
    for (size_t i = 0; i < std::size(kTransport); ++i) {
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
    GoTo(eDivantaItemView, {GetProductText(kDivantaLibraryText), u"Audio"});
    CDivantaButtonBar& bar = m_spTheme->GetButtonBar();
    ASSERT_EQ(1, bar.Update(kButtonsArea));
    ASSERT_GE(bar.GetButtonCount(), 3);
    for (int i = 1; i < bar.GetButtonCount(); ++i) {
        EXPECT_GT(bar.GetButtonRect(i).top, bar.GetButtonRect(i - 1).bottom - 1) << i;
        EXPECT_EQ(kButtonsArea.left, bar.GetButtonRect(i).left);
    }
    EXPECT_EQ(0, bar.GetSelectedIndex());
    EXPECT_EQ(0, bar.HandleAction(3, 0)) << "Up from the first button leaves the bar";
    EXPECT_EQ(1, bar.HandleAction(4, 0));
    EXPECT_EQ(CWString(u"Views"), bar.GetCurrentName());
    ASSERT_EQ(1, bar.Update(kButtonsArea));
    EXPECT_EQ(CWString(u"Views"), bar.GetCurrentName()) << "a rebuild keeps the focused button";

    // A column too short for every button shows those that fit.
    ASSERT_EQ(1, bar.Update(VXRect(800, 80, 1000, 80 + bar.GetButtonRect(0).Height() + 1)));
    EXPECT_FALSE(bar.GetButtonRect(0).IsRectEmpty());
    EXPECT_TRUE(bar.GetButtonRect(1).IsRectEmpty());
}

TEST_F(DivantaButtonsTest, ThePlayerControlsLieInARowAndNameTheFocusedButton)
{
    CDivantaPlayerControls& controls = m_spTheme->GetPlayerControls();
    ASSERT_EQ(1, controls.Update(VXRect(100, 600, 700, 680)));
    for (int i = 1; i < kDivantaPlayerControlCount; ++i) {
        EXPECT_EQ(controls.GetButtonRect(i - 1).right, controls.GetButtonRect(i).left);
        EXPECT_EQ(680, controls.GetButtonRect(i).bottom);
    }
    const char16_t* const apszNamed[] = {u"Back", u"Home", u"Big Screen"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, controls.SetSelection(i));
        EXPECT_EQ(CWString(apszNamed[i]), controls.GetCaption());
    }
    EXPECT_EQ(0, controls.SetSelection(kDivantaPlayerControlCount));
    EXPECT_EQ(1, controls.HandleAction(1, 0));
    EXPECT_EQ(1, controls.GetSelectedIndex());
    EXPECT_EQ(0, controls.HandleAction(3, 0)) << "Up leaves the row";
}

} // namespace
