#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/frame/DeviceWatcher.h"
#include "app/frame/TitleText.h"
#include "app/startup/AppCommandLineActions.h"
#include "app/startup/MainFrameSteps.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "MainFrameTestSupport.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/settings/SettingsHelper.h"

namespace {

constexpr int kMainFrameTestTraySetting = 3; // "General - Minimize To System Tray"

TEST_F(CMainFrameTest, CloseHidesWhileTheServerModeOrAutomationKeepsTheProgram)
{
    struct SCloseCase {
        int nAutomationObjects;
        bool bServerMode;
        bool bStopTools;
        bool bEnds;
        bool bHidden;
        const char* szWhy;
    };
    // The first two rows have a reason to keep the program running, so Close hides the frame and
    // returns false. The last two have none: Close asks to stop the tools, and the answer decides
    // between a shutdown and no change at all.
    const SCloseCase kCases[] = {
        {0, true, true, false, true, "server mode hides"},
        {2, false, true, false, true, "automation clients hide"},
        {0, false, true, true, false, "a plain close ends the program"},
        {0, false, false, false, false, "a declined stop of the tools cancels"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // A row may leave the frame hidden and in the hidden mode, so both are set back before the
        // next one.
        ShowWindow(m_hFrame, SW_SHOW);
        GetUICore()->SetMode(0);
        m_aShutdowns.clear();
        // The recorder's list grows over the whole test, so a row compares with the count from
        // before its own Close.
        const size_t nHiddenBefore = CommandsWithCode(HVC_MAIN_WINDOW_HIDDEN).size();
        m_services.m_nAutomationObjects = c.nAutomationObjects;
        m_services.m_bServerMode = c.bServerMode;
        m_services.m_bStopTools = c.bStopTools;
        m_services.m_abStopToolsAsking.clear();
        EXPECT_EQ(c.bEnds, GetMainFrame()->Close(true));
        // The vector holds the asking flag of each call to stop the tools. Hiding must leave it
        // empty: tools stopped for a program that runs on would be gone for its clients. The
        // declined row still has one entry, as the question came before the refusal.
        EXPECT_EQ(c.bHidden ? std::vector<bool>{} : std::vector<bool>{true}, m_services.m_abStopToolsAsking)
            << "a close that ends the program asks before it stops the tools";
        EXPECT_EQ(c.bHidden, !IsWindowVisible(m_hFrame));
        EXPECT_EQ(c.bHidden ? kUIModeHidden : 0, GetUICore()->GetMode());
        EXPECT_EQ(c.bHidden ? nHiddenBefore + 1 : nHiddenBefore, CommandsWithCode(HVC_MAIN_WINDOW_HIDDEN).size());
        // This has to be an ASSERT, since the lines below index the first entry.
        ASSERT_EQ(c.bEnds ? 1u : 0u, m_aShutdowns.size());
        if (c.bEnds) {
            EXPECT_EQ("CMainFrame - Close(...)", m_aShutdowns[0].strReason);
            EXPECT_FALSE(m_aShutdowns[0].bEndSession);
        }
    }
}

TEST_F(CMainFrameTest, WmCloseInServerModeOnlyHides)
{
    ShowWindow(m_hFrame, SW_SHOW);
    m_services.m_bServerMode = true;
    // The default handling of WM_CLOSE destroys the window, so the frame must handle the message
    // itself; IsWindow below proves that it did.
    SendMessageW(m_hFrame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(m_hFrame));
    EXPECT_FALSE(IsWindowVisible(m_hFrame));
    EXPECT_EQ(1u, CommandsWithCode(HVC_MAIN_WINDOW_HIDDEN).size());
    EXPECT_TRUE(m_aShutdowns.empty());
}

TEST_F(CMainFrameTest, TheEndOfTheSessionAlwaysAnswersYesAndShutsDown)
{
    // The query itself already shuts down, with bEndSession false, because the tools agreed to
    // stop. The later WM_ENDSESSION adds a second request with the flag true, but only when its
    // wParam says that the session really ends.
    EXPECT_EQ(1, SendMessageW(m_hFrame, WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(std::vector<bool>{false}, m_services.m_abStopToolsAsking)
        << "the end of a session stops the tools without a question no one would answer";
    SendMessageW(m_hFrame, WM_ENDSESSION, FALSE, 0);
    SendMessageW(m_hFrame, WM_ENDSESSION, TRUE, 0);
    ASSERT_EQ(2u, m_aShutdowns.size()) << "an ending that did not happen shuts nothing down";
    EXPECT_EQ("CMainFrame - OnQueryEndSession(...)", m_aShutdowns[0].strReason);
    EXPECT_FALSE(m_aShutdowns[0].bEndSession);
    EXPECT_EQ("CMainFrame - OnEndSession(...)", m_aShutdowns[1].strReason);
    EXPECT_TRUE(m_aShutdowns[1].bEndSession);
    // With the tools refusing, the answer to the system is still 1 but no shutdown follows, so the
    // count stays at 2.
    m_services.m_bStopTools = false;
    EXPECT_EQ(1, SendMessageW(m_hFrame, WM_QUERYENDSESSION, 0, 0)) << "still yes when the tools stay";
    EXPECT_EQ(2u, m_aShutdowns.size());
}

TEST_F(CMainFrameTest, DestroyingTheWindowShutsDownButTheFramesOwnShutdownDoesNot)
{
    // The window goes without DestroyMainFrame, as if something else had closed it, and that must
    // count as a request to shut down.
    DestroyWindow(m_hFrame);
    ASSERT_EQ(1u, m_aShutdowns.size());
    EXPECT_EQ("CMainFrame - WM_DESTROY", m_aShutdowns[0].strReason);
    EXPECT_EQ(nullptr, GetCommandFrameWindow()) << "commands no longer go to a gone frame";
    // The window is gone but the frame object still has to be cleared before a new frame is made.
    // The second DestroyMainFrame below takes down a live window and must add no request, or a
    // shutdown would ask for another one. TearDown then calls it a third time, with no frame left.
    DestroyMainFrame();
    m_hFrame = CreateMainFrame(0);
    ASSERT_NE(nullptr, m_hFrame);
    DestroyMainFrame();
    EXPECT_EQ(1u, m_aShutdowns.size()) << "the shutdown's own destruction of the frame";
    EXPECT_EQ(nullptr, GetMainFrame());
}

TEST_F(CMainFrameTest, StandbySetsTheWakeTimerOnlyForARecordingAhead)
{
    // The time to the recording is handed to the wake timer unchanged: 5400000 ms is 90 minutes.
    // Neither 0 nor a negative time sets a timer.
    const struct {
        int64_t nMsToRecording;
        size_t nTimers;
    } kCases[] = {{5400000, 1}, {-1, 0}, {0, 0}};
    for (const auto& c : kCases) {
        // The list is emptied for each row, or the timer of the first would be counted in the
        // other two.
        m_services.m_anWakeTimers.clear();
        m_services.m_nMsToRecording = c.nMsToRecording;
        EXPECT_EQ(1, SendMessageW(m_hFrame, WM_POWERBROADCAST, 4, 0));
        ASSERT_EQ(c.nTimers, m_services.m_anWakeTimers.size());
        if (c.nTimers) {
            EXPECT_EQ(5400000, m_services.m_anWakeTimers[0]);
        }
    }
}

TEST_F(CMainFrameTest, VolumesComingAndGoingPostTheDrivesChangedRecord)
{
    CSimulatedVolumeProvider volumes;
    // The simulated volumes replace the real ones for this scope, so drives on the test machine
    // cannot add changes. It is declared after the provider and so is destroyed before it.
    CScopedVolumeProvider scoped(&volumes);
    SVolumeInfo usb;
    usb.m_strDevice = u"/dev/sdb1";
    usb.m_strMountPoint = u"/media/usb";
    usb.m_bReady = true;
    volumes.SetVolume(usb);
    CDeviceWatcher* pWatcher = GetMainFrame()->GetDeviceWatcher();
    ASSERT_NE(nullptr, pWatcher);
    pWatcher->CheckNow(); // learns what is there
    // The disc is the one difference from the first check. The USB volume was already there then
    // and must not be reported.
    volumes.SetOpticalDisc(u"/dev/sr0", u"/media/cdrom", 0x1234, u"DISC");
    pWatcher->CheckNow();
    MainFrameTestPump();
    MainFrameTestPump();
    auto aChanges = CommandsWithCode(kFrameDrivesChangedCommand);
    ASSERT_EQ(1u, aChanges.size()) << "only the new volume";
    // Two volumes go before a single check, and each gets its own record: 1 + 2 = 3 in all.
    volumes.EjectDisc(u"/dev/sr0");
    volumes.RemoveVolume(u"/dev/sdb1");
    pWatcher->CheckNow();
    MainFrameTestPump();
    MainFrameTestPump();
    aChanges = CommandsWithCode(kFrameDrivesChangedCommand);
    EXPECT_EQ(3u, aChanges.size()) << "both volumes went";
}

TEST_F(CMainFrameTest, TheDrivesChangedRecordCopiesTheVolumeHeader)
{
    // The record's six words are checked before the recorder frees it.
    SDrivesChangedRecord seen{};
    const HWND hRecorder = m_hRecorder;
    DEV_BROADCAST_VOLUME header{};
    header.dbcv_size = sizeof(header);
    header.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    header.dbcv_unitmask = 0x4;
    header.dbcv_flags = DBTF_MEDIA;
    // The header lives on this stack, while the command is handled later from the queue. The frame
    // therefore has to copy the fields into a record of its own.
    EXPECT_EQ(1, SendMessageW(m_hFrame, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&header)));
    MSG msg;
    // The test runs its own loop here instead of MainFrameTestPump because it must read the record
    // before DispatchMessageW. Dispatching brings the command to the recorder, which deletes the
    // record.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_HVCOMMAND_RECORD) {
            const auto* pCommand = reinterpret_cast<const HVCommand*>(msg.wParam);
            if (pCommand->code == kFrameDrivesChangedCommand)
                seen = *reinterpret_cast<const SDrivesChangedRecord*>(pCommand->param);
        }
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(sizeof(DEV_BROADCAST_VOLUME), seen.nSize);
    EXPECT_EQ(DBT_DEVTYP_VOLUME, seen.nDeviceType);
    EXPECT_EQ(0x4u, seen.nUnitMask);
    EXPECT_EQ(DBTF_MEDIA, seen.nFlags);
    EXPECT_EQ(DBT_DEVICEARRIVAL, seen.nEvent);
    EXPECT_EQ(1u, CommandsWithCode(kFrameDrivesChangedCommand).size());
    // With a device type other than a volume, the same event must post nothing, so the count stays
    // at 1.
    header.dbcv_devicetype = 5;
    SendMessageW(m_hFrame, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&header));
    MainFrameTestPump();
    EXPECT_EQ(1u, CommandsWithCode(kFrameDrivesChangedCommand).size()) << "other device types are not drives";
    static_cast<void>(hRecorder);
}

TEST_F(CMainFrameTest, SystemCommandsFollowTheUIMode)
{
    GetUICore()->SetMode(1);
    EXPECT_EQ(0, SendMessageW(m_hFrame, WM_SYSCOMMAND, SC_MAXIMIZE, 0));
    EXPECT_EQ(0, GetUICore()->GetMode()) << "maximising the mini view goes to the standard view";

    // The exit command is posted, hence the pump. The recorder takes it and does nothing more, so
    // the window is still there afterwards.
    EXPECT_EQ(0, SendMessageW(m_hFrame, WM_SYSCOMMAND, SC_CLOSE, 0));
    MainFrameTestPump();
    EXPECT_EQ(1u, CommandsWithCode(kFrameExitCommand).size()) << "closing is the exit command";
    EXPECT_TRUE(IsWindow(m_hFrame));

    m_services.m_bScreenSaverAllowed = false;
    // The 0 shows that the frame kept the message for itself: the screen saver is held off while
    // the services do not allow it.
    EXPECT_EQ(0, SendMessageW(m_hFrame, WM_SYSCOMMAND, SC_SCREENSAVE, 0));

    // No pump is needed here: the command has to reach the recorder before SendMessageW returns.
    SendMessageW(m_hFrame, WM_SYSCOMMAND, 22020, 0);
    EXPECT_EQ(1u, CommandsWithCode(22020).size()) << "a program code from a menu runs as a command";
}

// This one only has to exist. The rest of the interface has default bodies, and the names of the
// skin commands are read from m_services.
class CMainFrameTestMiniPlayer final : public IHVSkinMiniPlayer {
public:
    void OnPlayerNotify(intptr_t) override {}
};

TEST_F(CMainFrameTest, SkinCommandsGoToTheSkinMiniPlayer)
{
    CMainFrameTestMiniPlayer miniPlayer;
    // While a skin player is set, these codes are turned into names and given to the services:
    // 10014 becomes Minimize, 10028 Restore and 10027 Megaview. They must not also go out as
    // commands, which the check on 10014 proves.
    GetUICore()->SetSkinMiniPlayer(&miniPlayer);
    SendMessageW(m_hFrame, WM_SYSCOMMAND, 10014, 0);
    SendMessageW(m_hFrame, WM_SYSCOMMAND, 10028, 0);
    SendMessageW(m_hFrame, WM_SYSCOMMAND, 10027, 0);
    EXPECT_EQ((std::vector<std::string>{"Minimize", "Restore", "Megaview"}), m_services.m_astrSkinCommands);
    EXPECT_TRUE(CommandsWithCode(10014).empty());
    // The player is a local, so the core must drop its pointer before this function returns.
    GetUICore()->SetSkinMiniPlayer(nullptr);
}

// The program's own services: a skin menu's command reaches the skin player, and the title
// names the loaded library.
TEST_F(CMainFrameTest, TheShippedServicesReachTheSkinPlayerAndTheLibrary)
{
    // Both calls write to one list, so the test sees their order as well as their number.
    class CRecordingMiniPlayer final : public IHVSkinMiniPlayer {
    public:
        void OnPlayerNotify(intptr_t) override {}
        void LeaveSkinMode() override { m_astrCommands.push_back("leave"); }
        void ExecuteSkinCommand(const CWString& strCommand) override { m_astrCommands.push_back(strCommand.ToUtf8()); }
        std::vector<std::string> m_astrCommands;
    } miniPlayer;
    SetMainFrameServices(nullptr);
    GetUICore()->SetSkinMiniPlayer(&miniPlayer);
    SendMessageW(m_hFrame, WM_SYSCOMMAND, 10014, 0);
    // In the skin player's mode SC_RESTORE means leaving that mode. It arrives as LeaveSkinMode
    // and not as a command named Restore, hence the second entry "leave".
    GetUICore()->SetMode(kUIModeSkinPlayer);
    SendMessageW(m_hFrame, WM_SYSCOMMAND, SC_RESTORE, 0);
    GetUICore()->SetSkinMiniPlayer(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Minimize", "leave"}), miniPlayer.m_astrCommands);

    // The test core creates only the user interface and the router, so a test that needs a library
    // has to create the database first.
    ASSERT_TRUE(g_pCore->CreateDB());
    const std::filesystem::path folder = HomePath() / "Work Library";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(eLibraryLoaded, GetDBCore()->LoadLibrary(u"Work", CWString::FromUtf8(folder.string()), false, -1));
    GetMainFrame()->UpdateTitle();
    WCHAR szTitle[128] = {};
    GetWindowTextW(m_hFrame, szTitle, 128);
    // " - Work" is seven characters long. Only the end of the title is compared, as the product's
    // own name stands before it.
    EXPECT_EQ(CWString(szTitle).Right(7), CWString(u" - Work")) << CWString(szTitle).ToUtf8();
    (void)GetHVDB()->Unload(false);
}

TEST_F(CMainFrameTest, TheShippedTrayTipNamesThePlayingFileAndItsStatus)
{
    SetMainFrameServices(nullptr);
    // The order matters to what follows: the library is loaded into the database, and the zones
    // come from the player core.
    ASSERT_TRUE(g_pCore->CreateDB());
    ASSERT_TRUE(g_pCore->CreatePlayer());
    ASSERT_EQ(LoadDefaultLibrary(false, -1), eLibraryLoaded);
    ASSERT_TRUE(GetPlayerCore()->CreateZones());
    IMainFrameServices& services = GetMainFrameServices();
    CWString strTip;
    // With an empty playlist the call returns false and the caller has to use some other text for
    // the tip.
    EXPECT_FALSE(services.GetNowPlayingTip(strTip)) << "nothing in the zone's playlist";

    CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    pRecord->SetString(u"Filename", u"/music/song.mp3", false);
    pRecord->SetString(u"Artist", u"Simon & Garfunkel", false);
    pRecord->SetString(u"Album", u"Bookends", false);
    pRecord->SetString(u"Name", u"America", false);
    CCurPlaylistDB* pPlaylist = GetHVDB()->GetCPLDB(0);
    ASSERT_TRUE(pPlaylist->AddFile(-1, pRecord));
    // Adding a file is followed by this call so that the playlist has a current entry, which is
    // the one the tip describes.
    pPlaylist->EnsureCurrent();
    // Nothing really plays here, so the status is set by hand. It becomes the last of the four
    // parts joined with " - ".
    GetPlayerCore()->GetZone(0)->GetNowPlaying().SetStatusText(u"Paused");
    ASSERT_TRUE(services.GetNowPlayingTip(strTip));
    EXPECT_EQ(strTip, CWString(u"Simon & Garfunkel - Bookends - America - Paused"));
    EXPECT_EQ(EscapeTrayTip(strTip), CWString(u"Simon &&& Garfunkel - Bookends - America - Paused"));
    GetPlayerCore()->ClearZones();
    (void)GetHVDB()->Unload(false);
}

TEST_F(CMainFrameTest, HotKeysSplitBetweenTheHelperAndTheShortcuts)
{
    // 7 goes to the helper as it is. 1003 lies in the shortcuts' range, which starts at 1000, so
    // it arrives as shortcut 3. 2000 belongs to neither and must be dropped.
    SendMessageW(m_hFrame, WM_HOTKEY, 7, 0);
    SendMessageW(m_hFrame, WM_HOTKEY, 1003, 0);
    SendMessageW(m_hFrame, WM_HOTKEY, 2000, 0);
    EXPECT_EQ(std::vector<int>{7}, m_services.m_anHotKeys);
    EXPECT_EQ(std::vector<int>{3}, m_services.m_anShortcuts);
}

TEST_F(CMainFrameTest, SideButtonsGoBackAndForward)
{
    MSG msg{};
    msg.hwnd = m_hFrame;
    msg.message = WM_XBUTTONUP;
    // The button's number is in the high word of wParam: 1 goes back and 2 goes forward. One
    // message goes to the frame's method and one to the free function, and both return true to say
    // that it is used up.
    msg.wParam = MAKEWPARAM(0, 1);
    EXPECT_TRUE(GetMainFrame()->PreTranslateMessage(&msg));
    msg.wParam = MAKEWPARAM(0, 2);
    EXPECT_TRUE(MainFramePreTranslate(&msg));
    EXPECT_EQ(1u, CommandsWithCode(kFrameBackCommand).size());
    EXPECT_EQ(1u, CommandsWithCode(kFrameForwardCommand).size());
}

TEST_F(CMainFrameTest, TabCyclesTheVisiblePanesAndWraps)
{
    ShowWindow(m_hFrame, SW_SHOW);
    const HWND hMainUI = GetMainFrame()->GetMainUIWindow();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Main Frame Test Pane";
    ASSERT_TRUE(RegisterClassW(&wc));
    std::vector<HWND> ahPanes;
    for (int i = 0; i < 4; ++i)
        ahPanes.push_back(CreateWindowExW(0, u"Main Frame Test Pane", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hMainUI,
                                          nullptr, nullptr, nullptr));
    ShowWindow(ahPanes[3], SW_HIDE);
    // The panes answer 34015 by adding themselves; the hidden one is dropped by the frame.
    const HWND hCollector = CreateWindowExW(0, u"Main Frame Test Pane", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 10,
                                            10, nullptr, nullptr, nullptr, nullptr);
    struct SCollector {
        static LRESULT CALLBACK Proc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
        {
            // wParam is the command and lParam the frame's own vector, which the receiver fills in
            // place during the send. The null added at the end is one more entry that the frame
            // has to leave out.
            if (nMessage == WM_HVCOMMAND && wParam == kFrameCollectPanesCommand) {
                auto* pPanes = reinterpret_cast<std::vector<HWND>*>(lParam);
                auto* pMine = reinterpret_cast<std::vector<HWND>*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
                pPanes->insert(pPanes->end(), pMine->begin(), pMine->end());
                pPanes->push_back(nullptr);
                return 0;
            }
            return DefWindowProcW(hWnd, nMessage, wParam, lParam);
        }
    };
    // The pointer is stored before the procedure is swapped and the window registered, since Proc
    // uses it without a check.
    SetWindowLongPtrW(hCollector, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ahPanes));
    SetWindowLongPtrW(hCollector, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SCollector::Proc));
    g_pCore->GetRouter()->RegisterWindow(hCollector);

    SetFocus(ahPanes[0]);
    ASSERT_EQ(ahPanes[0], GetFocus());
    // Panes 0, 1 and 2 take part. Forwards goes from 0 to 1, backwards from 0 to 2, and forwards
    // again from 2 to 0. Had the hidden pane 3 been kept, backwards from 0 would have landed on
    // it.
    EXPECT_TRUE(GetMainFrame()->CyclePaneFocus(false));
    EXPECT_EQ(ahPanes[1], GetFocus());
    SetFocus(ahPanes[0]);
    EXPECT_TRUE(GetMainFrame()->CyclePaneFocus(true));
    EXPECT_EQ(ahPanes[2], GetFocus()) << "backwards from the first wraps to the last visible pane";
    EXPECT_TRUE(GetMainFrame()->CyclePaneFocus(false));
    EXPECT_EQ(ahPanes[0], GetFocus()) << "forwards from the last wraps to the first";

    MSG msg{};
    msg.hwnd = ahPanes[0];
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    // Tab moves the focus but is not used up: the false lets the message loop deliver it as usual.
    EXPECT_FALSE(MainFramePreTranslate(&msg)) << "the key goes on";
    EXPECT_EQ(ahPanes[1], GetFocus());
    SetFocus(m_hRecorder);
    EXPECT_FALSE(GetMainFrame()->CyclePaneFocus(false)) << "the focus is in no pane";

    // The collector points at ahPanes, so it leaves the router before the panes are destroyed. The
    // class comes last because Windows refuses to unregister one that still has windows.
    g_pCore->GetRouter()->UnregisterWindow(hCollector);
    DestroyWindow(hCollector);
    for (HWND hPane : ahPanes)
        DestroyWindow(hPane);
    UnregisterClassW(u"Main Frame Test Pane", nullptr);
}

TEST_F(CMainFrameTest, MinimisingToTheTrayHidesAndAClickRestores)
{
    ASSERT_TRUE(GetSettingsHelper().Set(kMainFrameTestTraySetting, 1));
    ShowWindow(m_hFrame, SW_SHOW);
    // A changed setting does nothing by itself: the icon comes and goes when UpdateTrayIcon reads
    // it, here and again below.
    GetMainFrame()->UpdateTrayIcon();
    EXPECT_TRUE(GetMainFrame()->HasTrayIcon());
    // The message is sent by hand, so the test does not depend on a window manager to minimise the
    // frame.
    SendMessageW(m_hFrame, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(IsWindowVisible(m_hFrame));
    EXPECT_EQ(1u, CommandsWithCode(HVC_MAIN_WINDOW_HIDDEN).size());
    ASSERT_NE(nullptr, m_services.m_pTrayIcon);
    EXPECT_FALSE(m_services.m_pTrayIcon->m_strTip.IsEmpty()) << "the product name without a playing file";
    // The click does not show the window itself. It sends the restore command with parameter 1,
    // which the recorder takes, so the frame stays hidden.
    m_services.m_pTrayIcon->Click(0);
    const auto aRestores = CommandsWithCode(kFrameRestoreWindowCommand);
    ASSERT_EQ(1u, aRestores.size());
    EXPECT_EQ(1, aRestores[0].nParam);
    ASSERT_TRUE(GetSettingsHelper().Set(kMainFrameTestTraySetting, 0));
    GetMainFrame()->UpdateTrayIcon();
    EXPECT_FALSE(GetMainFrame()->HasTrayIcon());
    EXPECT_EQ(nullptr, m_services.m_pTrayIcon) << "the icon object is gone";

    // The shutdown takes the icon away first of all.
    ASSERT_TRUE(GetSettingsHelper().Set(kMainFrameTestTraySetting, 1));
    GetMainFrame()->UpdateTrayIcon();
    ASSERT_TRUE(GetMainFrame()->HasTrayIcon());
    // Only this one step of the shutdown runs. The frame outlives it and can still be asked about
    // its icon.
    CMainFrameSteps(CWString()).DeleteFrameMembers();
    EXPECT_FALSE(GetMainFrame()->HasTrayIcon());
    ASSERT_TRUE(GetSettingsHelper().Set(kMainFrameTestTraySetting, 0));
}

TEST(MainFrameTitleTest, TitleAndTrayTipTexts)
{
    struct STitleCase {
        int nZones;
        bool bShowZone;
        const char16_t* szZone;
        const char16_t* szServer;
        bool bParty;
        const char16_t* szLibrary;
        const char16_t* szTitle;
    };
    // The zone's name needs more than one zone, the option switched on and a name that is not
    // empty. After it comes at most one suffix: the server wins over party mode, and party mode
    // over the library. In the fifth row all three are set and only "Server" shows. A library
    // called "Default" adds nothing.
    const STitleCase kCases[] = {
        {1, true, u"Kitchen", u"", false, u"Default", u"Halvora"},
        {2, true, u"Kitchen", u"", false, u"", u"Halvora (Kitchen)"},
        {2, false, u"Kitchen", u"", false, u"", u"Halvora"},
        {2, true, u"", u"", false, u"", u"Halvora"},
        {1, false, u"", u"Server", true, u"Music", u"Halvora - Server"},
        {1, false, u"", u"", true, u"Music", u"Halvora - Party Mode"},
        {1, false, u"", u"", false, u"Music", u"Halvora - Music"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szTitle).ToUtf8());
        SMainFrameTitleParts parts;
        parts.strProductTitle = u"Halvora";
        parts.nZoneCount = c.nZones;
        parts.bShowZoneName = c.bShowZone;
        parts.strZoneName = c.szZone;
        parts.strLibraryServer = c.szServer;
        parts.bPartyMode = c.bParty;
        parts.strLibraryName = c.szLibrary;
        EXPECT_EQ(CWString(c.szTitle), BuildMainFrameTitle(parts));
    }
    // One ampersand becomes three and the rest of the text is unchanged.
    EXPECT_EQ(CWString(u"Simon &&& Garfunkel"), EscapeTrayTip(u"Simon & Garfunkel"));
}

} // namespace
