/*
 * Drives the UI core through SetMode and compares the resulting mode with what the fixture's
 * fakes, the settings and the frame show. Requests 0 to 3 are base codes that resolve to full
 * modes: 0 to -999, 1 to -997 or -998 depending on the stored skin, 2 to -996 or -995, and 3 to
 * -994. Requests -1 to -7 resolve from the current, previous or stored mode. Tests start in the
 * standard mode, so each one sets its skin and earlier modes before the request it checks.
 */
#include <string>
#include <vector>

#include "platform/shell/DragDrop.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkWnd.h"
#include "UICoreTestSupport.h"

namespace {

constexpr char16_t kSlimSkin[] = u"skin:\\Slim\\";
// Stands for the program's own Tessark mini skin beside it.
constexpr char16_t kOtherSkin[] = u"Default";

class CUIModesTest : public CUICoreTest {
protected:
    void SetUp() override
    {
        CUICoreTest::SetUp();
        // The fake refuses to open the skin player by default, which would make -998 unreachable.
        m_windows.m_bSkinOpens = true;
        Core().SetMode(0, nullptr, 0, 1, -1);
    }
    static void SetMiniSkin(const char16_t* pszSkin)
    {
        // kOtherSkin is a marker that becomes a folder below the install folder; another string is
        // stored as given.
        const CWString strSkin = CWString(pszSkin) == kOtherSkin ? GetInstallFolder() + u"MiniSkins/Default/" : pszSkin;
        g_PreferencesKey.WriteString(u"Mini View Skin", strSkin);
    }
};

TEST_F(CUIModesTest, RequestsResolveAsTheModeTableSays)
{
    // A case stores pszMiniSkin, runs anSteps, then optionally changes the skin and maximises the
    // frame, and makes nRequest last. A null pszMiniSkinThen keeps the first skin. Example: steps
    // {1, -997} with the other skin go to the skin player and then the slim view; after the change
    // to the slim skin, request 1 resolves to the current -997, and the toggle leads to -999, not
    // back to -998.
    struct SCase {
        const char* szWhy;
        const char16_t* pszMiniSkin;
        std::vector<int> anSteps;
        const char16_t* pszMiniSkinThen;
        bool bMaximise;
        int nRequest;
        int nToggle;
        int nExpected;
        int nExpectedChanged;
    };
    // Repeated -5 requests trace a cycle: from -999 to -996, then -994, then -999 again. The base
    // step -1 goes from -999 to -997 and wraps from -994 to -999.
    const SCase kCases[] = {
        {"the current mode without toggle changes nothing", kSlimSkin, {}, nullptr, false, 0, 0, -999, 0},
        {"the current standard mode with toggle stays", kSlimSkin, {}, nullptr, false, -999, 1, -999, 0},
        {"a base mini request with the slim skin is the slim view", kSlimSkin, {}, nullptr, false, 1, 0, -997, 1},
        {"a base mini request with another skin is the skin player", kOtherSkin, {}, nullptr, false, 1, 0, -998, 1},
        {"the slim view toggled after the skin player is the standard mode",
         kOtherSkin,
         {1},
         kSlimSkin,
         false,
         1,
         0,
         -997,
         1},
        {"toggling the slim view that followed the skin player returns to standard",
         kOtherSkin,
         {1, -997},
         kSlimSkin,
         false,
         1,
         1,
         -999,
         1},
        {"toggling the skin player returns to the mode before it", kOtherSkin, {2}, nullptr, false, 1, 0, -998, 1},
        {"-1 steps to the next base mode", kSlimSkin, {}, nullptr, false, -1, 0, -997, 1},
        {"-1 from Divanta wraps to standard", kSlimSkin, {3}, nullptr, false, -1, 0, -999, 1},
        {"-2 in the standard mode changes nothing", kSlimSkin, {}, nullptr, false, -2, 0, -999, 0},
        {"-2 in the display view returns to the slim view before it",
         kSlimSkin,
         {1, 2},
         nullptr,
         false,
         -2,
         0,
         -997,
         1},
        {"-2 in the display view returns to Divanta before it", kSlimSkin, {3, 2}, nullptr, false, -2, 0, -994, 1},
        {"-2 in Divanta goes to standard", kSlimSkin, {3}, nullptr, false, -2, 0, -999, 1},
        {"-3 re-applies the current mode", kSlimSkin, {1}, nullptr, false, -3, 0, -997, 0},
        {"-5 from standard opens the display view", kSlimSkin, {}, nullptr, false, -5, 0, -996, 1},
        {"-5 in the display view opens Divanta", kSlimSkin, {-5}, nullptr, false, -5, 0, -994, 1},
        {"-5 a third time returns to standard", kSlimSkin, {-5, -5}, nullptr, false, -5, 0, -999, 1},
        {"-6 leaves the display view for standard", kSlimSkin, {2}, nullptr, false, -6, 0, -999, 1},
        {"-7 in Divanta opens the display view", kSlimSkin, {3}, nullptr, false, -7, 0, -996, 1},
        {"a maximised frame opens the display view full screen", kSlimSkin, {}, nullptr, true, 2, 0, -995, 1},
        {"toggling the display view returns to the previous mode", kSlimSkin, {2}, nullptr, false, 2, 1, -999, 1},
        {"an unknown code passes through", kSlimSkin, {}, nullptr, false, 17, 0, 17, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // An earlier case may leave the frame maximised, which would turn a request of 2 into -995
        // instead of -996.
        ShowWindow(m_hFrame, SW_RESTORE);
        Core().SetMode(0);
        // Stored before the steps, because a step of 1 picks the slim view or the skin player by
        // the skin.
        SetMiniSkin(c.pszMiniSkin);
        for (const int nStep : c.anSteps)
            Core().SetMode(nStep);
        if (c.pszMiniSkinThen)
            SetMiniSkin(c.pszMiniSkinThen);
        // Maximised after the steps, so that it bears on the checked request alone.
        if (c.bMaximise)
            ShowWindow(m_hFrame, SW_MAXIMIZE);
        // -1 is neither expected value, so a flag that SetMode leaves unwritten fails the case.
        int nChanged = -1;
        EXPECT_EQ(1, Core().SetMode(c.nRequest, &nChanged, c.nToggle));
        EXPECT_EQ(c.nExpected, Core().GetMode());
        EXPECT_EQ(c.nExpectedChanged, nChanged);
        EXPECT_EQ(0, m_host.m_nLocks) << "every lock was released";
    }
}

TEST_F(CUIModesTest, TheStoredModeOfTheLastShutdownIsRestored)
{
    // nStored counts when bStored is true; otherwise the value is absent during the restore.
    struct SCase {
        const char* szWhy;
        bool bStored;
        int nStored;
        int nExpected;
    };
    const SCase kCases[] = {
        {"nothing stored gives standard", false, 0, -999},
        {"a stored base display code resolves like a display request", true, 2, -996},
        {"a stored slim view", true, -997, -997},
        {"a stored hidden mode gives standard", true, -1000, -999},
        {"a stored unset mode gives standard", true, -2000, -999},
    };
    SetMiniSkin(kSlimSkin);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Starting in the slim view makes an outcome of -999 or -996 a real switch.
        Core().SetMode(-997);
        // Deleted after the switch, so that neither it nor an earlier case can supply a value to
        // the case that stores none.
        g_PreferencesKey.DeleteValue(u"Last UI Mode");
        if (c.bStored)
            g_PreferencesKey.WriteInt(u"Last UI Mode", c.nStored);
        Core().SetMode(-4);
        EXPECT_EQ(c.nExpected, Core().GetMode());
    }
}

// A program without the full-screen interface says so and stays in the mode it was in.
TEST_F(CUIModesTest, TheaterViewWithoutTheFullScreenInterfaceSaysSoAndStaysWhereItWas)
{
    m_windows.m_bDivantaOffered = false;
    SetMiniSkin(kSlimSkin);
    // The base code and the full mode must both be refused.
    for (const int nRequest : {3, -994}) {
        SCOPED_TRACE(nRequest);
        Core().SetMode(-997);
        // Drops earlier texts, so the count of one below belongs to this request.
        m_host.m_astrStatus.clear();
        Core().SetMode(nRequest);
        EXPECT_EQ(-997, Core().GetMode());
        ASSERT_EQ(1u, m_host.m_astrStatus.size());
        EXPECT_EQ("Theater View is not built yet", m_host.m_astrStatus[0]);
    }
}

TEST_F(CUIModesTest, ANestedReturnToStandardHidesAndShowsTheWindowOnceWithOneLayout)
{
    SetMiniSkin(kOtherSkin);
    Core().SetMode(1);
    ASSERT_EQ(-998, Core().GetMode());
    // SetUp and the switch to the skin player have already moved these counters.
    m_host.m_nHides = m_host.m_nShows = m_host.m_nLayouts = 0;

    // From the skin player the display view passes through the standard mode first.
    Core().SetMode(-996);
    EXPECT_EQ(-996, Core().GetMode());
    EXPECT_EQ(-998, Core().GetPreviousMode()) << "the nested call recorded the skin player";
    // The fake host counts a hide when its lock count leaves 0 and a show when it returns there.
    // Nested locks running 0, 1, 2, 1, 0 therefore give one of each, while two separate locks
    // would give two.
    EXPECT_EQ(1, m_host.m_nHides);
    EXPECT_EQ(1, m_host.m_nShows);
    EXPECT_EQ(1, m_host.m_nLayouts) << "the layouts asked for meanwhile ran once, at the outermost unlock";
    EXPECT_EQ(0, m_host.m_nLocks);
}

TEST_F(CUIModesTest, ASkinPlayerThatCannotOpenLeavesTheStandardModeAndFails)
{
    SetMiniSkin(kOtherSkin);
    m_windows.m_bSkinOpens = false;
    int nChanged = -1;
    // Failure shows in the return value, 0 instead of 1, and the core ends in standard rather than
    // in a half-entered -998.
    EXPECT_EQ(0, Core().SetMode(1, &nChanged));
    EXPECT_EQ(-999, Core().GetMode());
    EXPECT_FALSE(IsIconic(m_hFrame)) << "the frame is restored";
}

TEST_F(CUIModesTest, EnteringTheDisplayViewNotifiesTheModeAndStoresWhetherItIsWindowed)
{
    const HWND hRecorder = MakeRecorder();
    Core().SetMode(-995);
    // The list also takes commands that reach the frame and those sent since SetUp, so a single
    // entry means that the recorder alone was told, and once.
    const auto aNotices = CommandsWithCode(34010);
    ASSERT_EQ(1u, aNotices.size());
    EXPECT_EQ(hRecorder, aNotices[0].hWnd);
    EXPECT_EQ(-995, aNotices[0].nParam);
    // The default is the opposite of the expected value, here and after the next switch, so a
    // missing setting cannot pass.
    EXPECT_EQ(0, g_PreferencesKey.ReadInt(u"UI Core - Display View Windowed", 1));
    ASSERT_EQ(1u, m_windows.m_astrResolutions.size());
    EXPECT_EQ("0x0x0 on 0", m_windows.m_astrResolutions[0]) << "the desktop resolution keeps the mode";

    Core().SetMode(-996);
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(u"UI Core - Display View Windowed", 0));
    EXPECT_EQ(1, m_windows.m_nRestores) << "leaving full screen gives the desktop its mode back";
}

TEST_F(CUIModesTest, AFullScreenResolutionNeedsExactlyThreeParts)
{
    struct SCase {
        const char16_t* pszResolution;
        const char* szExpected;
    };
    // Two or four parts are not used in part: the whole text is dropped and the size falls back to
    // zeros.
    const SCase kCases[] = {
        {u"1280x720x32", "1280x720x32 on 0 windowed"},
        {u"1280x720", "0x0x0 on 0 windowed"},
        {u"1280x720x32x1", "0x0x0 on 0 windowed"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szExpected);
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine\\Display Options", key, kSettingsCreate));
        key.WriteString(u"Full Screen Resolution", c.pszResolution);
        // Closed before the mode change, which is what reads the resolution.
        key.Close();
        m_windows.m_astrResolutions.clear();
        Core().SetMode(-994);
        ASSERT_FALSE(m_windows.m_astrResolutions.empty());
        // The last entry is compared, so earlier switches within the same change do not matter.
        EXPECT_EQ(c.szExpected, m_windows.m_astrResolutions.back());
        // Back to standard, so that the next case enters -994 anew.
        Core().SetMode(-999);
    }
}

TEST_F(CUIModesTest, TheScreenSaverWaitsAMinuteAfterAModeChangeAndNeverRunsInTheFullScreenDisplay)
{
    Core().SetMode(-997);
    EXPECT_FALSE(Core().AllowScreenSaver(true)) << "right after the change";
    EXPECT_TRUE(Core().AllowScreenSaver(false)) << "without the recent-change rule";
    // The limit is exclusive: at 60000 ms the change still counts as recent, at 61000 ms it no
    // longer does.
    Clock().Advance(60000);
    EXPECT_FALSE(Core().AllowScreenSaver(true)) << "one minute is still recent";
    Clock().Advance(1000);
    EXPECT_TRUE(Core().AllowScreenSaver(true));

    Core().SetMode(-995);
    // Two minutes rule out the recent change as the cause, so the refusals below come from the
    // full-screen mode itself.
    Clock().Advance(120000);
    EXPECT_FALSE(Core().AllowScreenSaver(true));
    EXPECT_FALSE(Core().AllowScreenSaver(false));
}

TEST_F(CUIModesTest, ThePlacementOfEachModeIsSavedUnderItsNameAndRestoredWhenItReturns)
{
    SetMiniSkin(kSlimSkin);
    // -1 leaves the width free; the height is held at 120.
    m_host.m_fixedSlimSize = SIZE{-1, 120};
    SetWindowPos(m_hFrame, nullptr, 40, 50, 700, 500, SWP_NOZORDER);
    Core().SetMode(-997);
    WINDOWPLACEMENT placement{};
    // Leaving a mode stores its placement. ReadBinary returns the bytes read, and 44 is the full
    // size of a WINDOWPLACEMENT.
    ASSERT_EQ(44, g_PreferencesKey.ReadBinary(u"Placement (Standard)", &placement, sizeof(placement)));
    EXPECT_EQ(700, placement.rcNormalPosition.right - placement.rcNormalPosition.left);
    RECT rc{};
    GetClientRect(m_hFrame, &rc);
    // A client rectangle starts at 0, so its bottom is the height.
    EXPECT_EQ(120, rc.bottom) << "the slim view fixes the height";

    // The display view shares the standard placement: leaving the fixed size restores it.
    Core().SetMode(-996);
    ASSERT_EQ(44, g_PreferencesKey.ReadBinary(u"Placement (Slim View)", &placement, sizeof(placement)));
    // The slim view kept the width of 700, since just its height was fixed.
    EXPECT_EQ(700, placement.rcNormalPosition.right - placement.rcNormalPosition.left);
    // The window rectangle includes the borders, matching the 700 by 500 given to SetWindowPos.
    GetWindowRect(m_hFrame, &rc);
    EXPECT_EQ(700, rc.right - rc.left);
    EXPECT_EQ(500, rc.bottom - rc.top);

    // So does leaving the full-screen display view.
    Core().SetMode(-995);
    Core().SetMode(-999);
    GetWindowRect(m_hFrame, &rc);
    EXPECT_EQ(700, rc.right - rc.left);
    EXPECT_EQ(500, rc.bottom - rc.top);
}

TEST_F(CUIModesTest, TheHiddenModeHidesTheFrameAndStopsPlayback)
{
    Core().SetMode(-1000);
    EXPECT_EQ(-1000, Core().GetMode());
    EXPECT_FALSE(IsWindowVisible(m_hFrame));
    // The command arrives by way of the router and the fixture's services; comparing the whole
    // list also rules out a second one.
    EXPECT_EQ(std::vector<std::string>{"10039 0"}, m_astrZoneCommands);
    EXPECT_EQ(-999, Core().GetLastLayoutMode()) << "the hidden mode is no layout to return to";
}

TEST_F(CUIModesTest, TheProgramsSkinPlayerTakesDropsOnItsSkinWindow)
{
    SetMiniSkin(kOtherSkin);
    // The base class itself, not the recorder in m_windows, so a real skin window opens from the
    // stored skin.
    IUIModeWindows programWindows;
    ASSERT_TRUE(programWindows.OpenSkinPlayer());
    ASSERT_NE(nullptr, g_TessarkEngine.m_pMainWnd);
    // Taken while the player is open, as closing it clears m_pMainWnd.
    const HWND hSkin = g_TessarkEngine.m_pMainWnd->GetSafeHwnd();
    EXPECT_NE(nullptr, FindDropTarget(hSkin).Get());
    programWindows.CloseSkinPlayer();
    EXPECT_EQ(nullptr, g_TessarkEngine.m_pMainWnd);
}

} // namespace
