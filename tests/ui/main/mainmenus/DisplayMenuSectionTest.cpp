/*
 * Checks the player bar's display menu by building it from the base factory, reading its root
 * items as text and executing chosen ones. The fixture installs a recording command bus and fake
 * menu services, then adds one library file that the tests can play. A test first sets up the
 * state of playback, settings and bar, and only then opens a menu, because a new menu is built for
 * each look or choice. Results are read back from the bar, the stored preferences or the recorded
 * commands. One test cancels the dialog a choice opens, and another checks which displays get a
 * section at all.
 */
#include "ui/main/mainmenus/DisplayMenuSection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/core/Factory.h"
#include "library/storage/MediaFile.h"
#include "MainMenusTestSupport.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/menus/MenuSectionAdapter.h"
#include "ui/main/playerbar/PlayerBarTemplates.h"
#include "ui/main/playerbar/PlayerBarTestSupport.h"
#include "ui/main/playerbar/PlayerBarWnd.h"

namespace {

using mainmenus_test::CFakeMainMenuServices;

// The base bar keeps no ratings switch; this one does, as the skinned bars do.
class CDisplayTestBar final : public CPlayerBarWnd {
public:
    void Layout() override {}
    int GetShowRatings() override { return m_bRatings; }
    void SetShowRatings(bool bOn) override { m_bRatings = bOn ? 1 : 0; }

    int m_bRatings = 0;
};

// Records the properties commands with the keys of the list each one carried.
class CPropertiesBus final : public IHVMenuServices {
public:
    bool IsCommandOffered(int, intptr_t) override { return true; }
    LRESULT SendCommand(const HVCommand& command) override
    {
        if (command.code == HVC_PROPERTIES) {
            // The command's parameter carries a pointer to the file list. The keys are copied out
            // during the call, so the record does not depend on the list afterwards.
            const auto* pFiles = reinterpret_cast<const CMediaInfoArray*>(command.param);
            std::vector<int> anKeys;
            for (int i = 0; i < pFiles->GetCount(); ++i)
                anKeys.push_back(pFiles->GetKeyAt(i));
            m_aanProperties.push_back(anKeys);
        }
        return 1;
    }
    BOOL PostCommand(const HVCommand&) override { return TRUE; }
    CWString GetCommandText(int, intptr_t, bool) override { return {}; }
    CMRUCommandHelper* GetRecentCommands() override { return nullptr; }

    std::vector<std::vector<int>> m_aanProperties;
};

// Shares one bar, one bus and one file within a test. State set by one step carries over to the
// next, which the paired toggles rely on.
class DisplayMenuSectionTest : public CPlayerBarTest {
protected:
    void SetUp() override
    {
        CPlayerBarTest::SetUp();
        SetMenuServices(&m_bus);
        SetMainMenuServices(&m_services);
        InstallDisplayMenu();
        m_pFile = AddFile(u"/music/blue.flac", u"Blue", u"Ann", u"Sky");
    }
    void TearDown() override
    {
        // The menu and the section it owns go first, while both service pointers are still set.
        // The pointers are then cleared because the objects behind them are members that die with
        // the fixture.
        m_spMenu.reset();
        ResetFactoryMakers();
        SetMainMenuServices(nullptr);
        SetMenuServices(nullptr);
        CPlayerBarTest::TearDown();
    }

    // A new menu with the base factory's display section for the bar, as it shows.
    void OpenMenu()
    {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        CHVFactory factory;
        std::unique_ptr<VXCommandHandler> spSection = MakeMenuHandler(factory.CreateDisplayMenu(&m_bar));
        // ASSERT macros return without a value, so this helper has to be void.
        ASSERT_NE(nullptr, spSection);
        ASSERT_EQ(1, m_spMenu->AddSection(CWString(), std::move(spSection)));
        m_spMenu->GetRootPopup()->TrimSeparators();
    }
    // The root's items, separators as "-", checked ones marked.
    std::vector<CWString> Items() const
    {
        std::vector<CWString> astrItems;
        const VXMenuLevel* pRoot = m_spMenu->GetRootPopup();
        for (int i = 0; i < pRoot->GetCount(); ++i) {
            const VXMenuItem* pItem = pRoot->GetItem(i);
            // Separators are tested first, so their text and checked flag never reach the list.
            if (pItem->flags & kVXMenuSeparator)
                astrItems.emplace_back(u"-");
            else
                astrItems.push_back(pItem->text + ((pItem->flags & kVXMenuChecked) ? u" [x]" : u""));
        }
        return astrItems;
    }
    // Opens a fresh menu, so a second call meets the state the first one left. Only root items are
    // searched, not submenus. The section is found through the stamp in the chosen record, and its
    // Execute result is returned; an absent id records a failure and gives 0.
    int Choose(int nId)
    {
        OpenMenu();
        const VXMenuLevel* pRoot = m_spMenu->GetRootPopup();
        for (int i = 0; i < pRoot->GetCount(); ++i) {
            VXMenuItem* pItem = pRoot->GetItem(i);
            if (pItem->id == nId) {
                VXMenuResult record = mainmenus_test::ChosenRecord(pItem);
                return m_spMenu->GetSection(record.m_nStamp)->Execute(record, *m_spMenu);
            }
        }
        ADD_FAILURE() << "no item " << nId;
        return 0;
    }

    CPropertiesBus m_bus;
    CFakeMainMenuServices m_services;
    CDisplayTestBar m_bar;
    std::unique_ptr<CHVMenu> m_spMenu;
    // Set by AddFile in SetUp and not deleted here.
    CMediaFile* m_pFile = nullptr;
};

TEST_F(DisplayMenuSectionTest, ThePlayingFilesMenusComeOnlyWhileTheZonePlays)
{
    struct SCase {
        const char* szName;
        int nState; // -1: nothing queued
        bool bVisualizations;
        bool bRatings;
        bool bAlternate;
        std::vector<CWString> astrItems;
    };
    // The case with nothing queued has to come first: -1 only skips PlayFile and does not stop a
    // file that an earlier case started.
    const std::vector<SCase> kCases = {
        {"stopped, nothing queued",
         -1,
         true,
         false,
         false,
         {u"Show Spectrum Analyzer [x]", u"Show Ratings", u"Show Alternate Display Text", u"Customize Display..."}},
        {"playing",
         eEnginePlaying,
         false,
         true,
         true,
         {u"Tag", u"Send To", u"Locate", u"-", u"Show Spectrum Analyzer", u"Show Ratings [x]",
          u"Show Alternate Display Text [x]", u"Customize Display..."}},
        {"paused",
         eEnginePaused,
         true,
         false,
         false,
         {u"Tag", u"Send To", u"Locate", u"-", u"Show Spectrum Analyzer [x]", u"Show Ratings",
          u"Show Alternate Display Text", u"Customize Display..."}},
    };
    for (const SCase& test : kCases) {
        SCOPED_TRACE(test.szName);
        if (test.nState >= 0)
            PlayFile(m_pFile, test.nState);
        // Each case writes all three switches before opening the menu, so no value is left from
        // the case before. In "playing", for example, 0, 1 and true give an unmarked spectrum item
        // and "[x]" on the other two.
        g_PreferencesKey.WriteInt(kShowVisualizationsSetting, test.bVisualizations ? 1 : 0);
        m_bar.m_bRatings = test.bRatings ? 1 : 0;
        m_bar.SetAlternateDisplay(test.bAlternate);
        OpenMenu();
        EXPECT_EQ(test.astrItems, Items());
        if (test.nState >= 0) {
            // Both submenus work on the playing file.
            const VXMenuLevel* pLocate = mainmenus_test::OpenSubmenu(m_spMenu->GetRootPopup(), u"Locate");
            ASSERT_NE(nullptr, pLocate);
            EXPECT_GT(pLocate->GetCount(), 0);
            const VXMenuLevel* pSendTo = mainmenus_test::OpenSubmenu(m_spMenu->GetRootPopup(), u"Send To");
            ASSERT_NE(nullptr, pSendTo);
            EXPECT_GT(pSendTo->GetCount(), 0);
        }
    }
}

TEST_F(DisplayMenuSectionTest, TheSwitchesToggleAndTagShowsThePlayingFile)
{
    EXPECT_EQ(1, Choose(eDisplayMenuSpectrum));
    // The fallback is the opposite of the expected value, here and in the reads below, so a
    // setting that was never written fails the check. Getting 0 after one choice also shows that
    // the spectrum counts as on at the start.
    EXPECT_EQ(0, g_PreferencesKey.ReadInt(kShowVisualizationsSetting, 1));
    EXPECT_EQ(1, Choose(eDisplayMenuSpectrum));
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(kShowVisualizationsSetting, 0));

    EXPECT_EQ(1, Choose(eDisplayMenuRatings));
    EXPECT_EQ(1, m_bar.GetShowRatings());
    EXPECT_EQ(1, Choose(eDisplayMenuRatings));
    EXPECT_EQ(0, m_bar.GetShowRatings());

    EXPECT_EQ(1, Choose(eDisplayMenuAlternateText));
    EXPECT_EQ(1, m_bar.GetAlternateDisplay());
    // The alternate text is checked twice, on the bar and in the preferences, since the choice has
    // to reach both.
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(kAlternateDisplaySetting, 0));
    EXPECT_EQ(1, Choose(eDisplayMenuAlternateText));
    EXPECT_EQ(0, m_bar.GetAlternateDisplay());

    // The Tag item is in the menu only with a playing file; without this call Choose would find no
    // such id.
    PlayFile(m_pFile);
    EXPECT_EQ(1, Choose(eDisplayMenuTag));
    // One list with one key means that Tag sent a single properties command for the playing file,
    // and that the six toggles before it sent none.
    EXPECT_EQ((std::vector<std::vector<int>>{{m_pFile->GetKey()}}), m_bus.m_aanProperties);
}

TEST_F(DisplayMenuSectionTest, CustomizeDisplayRunsTheTemplateDialog)
{
    bool bShown = false;
    // Posted before the choice, because the dialog has to be closed while Choose is still running.
    // The function finds the dialog by its title and clicks Cancel; if there is none, bShown stays
    // false.
    ASSERT_TRUE(PostToUiThread([&bShown] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Customize Display");
        bShown = hDialog != nullptr;
        if (hDialog)
            ::SendMessageW(::GetDlgItem(hDialog, IDCANCEL), BM_CLICK, 0, 0);
    }));
    // The command reports 1 even though the dialog was cancelled.
    EXPECT_EQ(1, Choose(eDisplayMenuCustomize));
    EXPECT_TRUE(bShown);
}

TEST_F(DisplayMenuSectionTest, OnlyAPlayerBarGetsTheBaseDisplayMenu)
{
    // Implements the display interface without being a player bar, so the factory has to tell the
    // two apart and return null instead of a section. A null display gets the same answer.
    struct CPlainDisplay final : IHVClassicalModeDisplay {
        int GetClassicalMode() const override { return 0; }
        void SetClassicalMode(int) override {}
    } display;
    CHVFactory factory;
    EXPECT_EQ(nullptr, factory.CreateDisplayMenu(&display));
    EXPECT_EQ(nullptr, factory.CreateDisplayMenu(nullptr));
}

} // namespace
