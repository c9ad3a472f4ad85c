// The full-screen plug-ins: the libraries registered for Divanta are loaded, their objects
// listed under unique names, and their entries stand before Exit at home.

#include <gtest/gtest.h>

#include <fstream>

#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaNavigationRoller.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

// Libraries have to be registered before the theme is built, because the plug-in list under test
// is taken from the finished theme.
class DivantaPluginsTest : public CHalvoraTest {
protected:
    // Adds one subkey per library with its file in Path. An assertion failing in here ends this
    // helper, not the calling test.
    static void Register(const char16_t* pszName, const std::string& strPath)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(CWString(u"Plugins\\Divanta\\") + pszName, key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Path", CWString::FromUtf8(strPath)));
    }
};

TEST_F(DivantaPluginsTest, RegisteredLibrariesGiveTheirPluginsUniqueNamesAndOnlyUsefulLibrariesStay)
{
    // This file exists but cannot be loaded as a library, a different failure from the path
    // registered below that has no file at all.
    const std::string strText = (HomePath() / "NotALibrary.so").string();
    std::ofstream(strText) << "text";
    Register(u"A Names", HALVORA_TEST_DIVANTA_NAMES);
    Register(u"B Type 25", HALVORA_TEST_DIVANTA_TYPE25);
    Register(u"C None", HALVORA_TEST_DIVANTA_NONE);
    Register(u"D No Export", HALVORA_TEST_INTERFACE_PLUGIN);
    Register(u"E Missing", (HomePath() / "Missing.so").string());
    Register(u"F Text", strText);
    Register(u"G One", HALVORA_TEST_DIVANTA_ONE);

    CDivantaTheme theme(nullptr);
    const CDivantaPluginList& plugins = theme.GetPluginList();
    // Names clash when they differ only in case, yet each keeps its own spelling: the second
    // becomes "weather (2)" and the last library's Weather becomes "Weather (3)".
    const char16_t* const kNames[] = {u"Weather", u"weather (2)", u"Unnamed Plugin", u"Unnamed Plugin (2)",
                                      u"Weather (3)"};
    ASSERT_EQ(int(std::size(kNames)), plugins.GetCount());
    for (int i = 0; i < plugins.GetCount(); ++i)
        EXPECT_EQ(CWString(kNames[i]), plugins.GetName(i)) << i;
    // Seven libraries are registered; the one without plug-ins, the one without the export, the
    // missing one and the text file are dropped.
    EXPECT_EQ(3, plugins.GetModuleCount()) << "the names library, the type-25 one (it gave an object) and the one";
    EXPECT_EQ(0, plugins.FindByName(u"Weather"));
    EXPECT_EQ(-1, plugins.FindByName(u"Weather (2)")) << "names are found by their exact case";
    EXPECT_EQ(1, plugins.FindByName(u"weather (2)"));
    // The property is the plug-in's own name, without the number the list added to keep names
    // unique.
    EXPECT_EQ(CWString(u"Weather"), plugins.GetProperty(4, u"Name", CWString()));
    EXPECT_EQ(1, plugins.DoCommand(4, u"Location", u""));

    // At home they stand after Playlists, before Exit, each with its index.
    std::vector<CDivantaEntry> aEntries;
    BuildDefaultRootEntries(aEntries, &plugins);
    ASSERT_GE(aEntries.size(), 6U);
    // Exit is last and the five plug-ins stand right before it: with nine entries the first is at
    // 9 - 1 - 5 = 3. The size check above keeps this unsigned subtraction from wrapping.
    const size_t nFirst = aEntries.size() - 1 - std::size(kNames);
    for (size_t i = 0; i < std::size(kNames); ++i) {
        EXPECT_EQ(eDivantaEntryPlugin, aEntries[nFirst + i].m_nKind);
        EXPECT_EQ(int(i), aEntries[nFirst + i].m_nValue);
        EXPECT_EQ(CWString(kNames[i]), aEntries[nFirst + i].m_strText);
    }
    EXPECT_EQ(CWString(kDivantaExitValue), aEntries.back().m_strText);
}

TEST_F(DivantaPluginsTest, APluginsScreenOffersItsButtonsInTheNavigationRoller)
{
    Register(u"Weather", HALVORA_TEST_DIVANTA_ONE);
    // The state is shared between tests, so it is started afresh here and again at the end.
    GetDivantaStateHolder().GetCurrent(true);
    CDivantaTheme theme(nullptr);
    GetDivantaState().BindWindow(&theme);
    (void)theme.GetLayout().CreateFonts();
    ASSERT_EQ(1, theme.GetPluginList().GetCount());
    CWStringArray astrPath;
    astrPath.Add(u"Weather");
    (void)GetDivantaState().PushLevel();
    (void)GetDivantaState().GetCurrent().SetPath(eDivantaItemPlugin, astrPath);
    // The level needs both the path with the plug-in's name and its index in the list before the
    // roller is placed, as the roller builds its entries from the current level.
    GetDivantaState().GetCurrent().SetPluginIndex(0);

    CDivantaNavigationRoller& roller = theme.GetNavigationRoller();
    (void)roller.PlaceIn(VXRect(0, 700, 1280, 780), 1, 1, 1);
    ASSERT_EQ(eDivantaNavPluginButtons, roller.GetCurrentEntry()->m_nKind) << "the location opens the buttons";
    CDivantaRoller* pButtons = roller.SubRollerById(eDivantaNavPluginButtons);
    // Two entries mean that this sub-roller has no Back or blank in front, so index 0 is already a
    // button.
    ASSERT_EQ(2, pButtons->GetEntryCount());
    EXPECT_EQ(CWString(u"Radar"), pButtons->GetCurrentCaption()) << "the plug-in selected its second button";
    EXPECT_EQ(CWString(u"Forecast"), pButtons->GetEntry(0)->m_strCaption);
    // The theme is a local of this test, so the shared state must let go of it before it is
    // destroyed.
    GetDivantaState().BindWindow(nullptr);
    GetDivantaStateHolder().GetCurrent(true);
}

} // namespace
