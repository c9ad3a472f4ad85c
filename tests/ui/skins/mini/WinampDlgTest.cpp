/*
 * Operates the classic skin's face, its shaded bar and the docked equalizer as a user would, with
 * injected mouse and key input, and checks the commands, seeks and values that reach a fake zone.
 * The fixture builds a classic skin in the test home, opens the window on it and remembers its
 * screen position, so that tests can give points in face coordinates. Playback is simulated by
 * setting the zone's members, followed by OnPlayerNotify where the face has to take up the change.
 * Tests of kept settings close the window and open a second one on the same zone.
 */
#include "ui/skins/mini/WinampDlg.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/window/Compositor.h"
#include "platform/window/InputInjector.h"
#include "support/ClassicSkinFixture.h"
#include "system/commands/HVCommand.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/engine/SkinImage.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/WinampEQDlg.h"
#include "ui/skins/selection/SkinSelection.h"

namespace fs = std::filesystem;

namespace {

// Keeps the playback state in public members and records what the face asks for. The equalizer
// answers are constant, since these tests look only at the equalizer's window.
class CClassicZone final : public IMiniPlayerZone {
public:
    void PostZoneCommand(int nCode) override { m_anCommands.push_back(nCode); }
    double GetVolume() override { return m_dVolume; }
    void SetVolume(double dVolume) override { m_dVolume = dVolume; }
    double GetBalance() override { return m_dBalance; }
    void SetBalance(double dBalance) override { m_dBalance = dBalance; }
    int GetEqualizerBand(int /*nBand*/) override { return 0; }
    void SetEqualizerBand(int /*nBand*/, int /*nValue*/) override {}
    bool IsEqualizerOn() override { return false; }
    void SetEqualizerOn(bool /*bOn*/) override {}
    // Seeking depends on the play state alone: 0 refuses it, and the value 2 that the tests use
    // for playing allows it.
    bool CanSeek() override { return m_nPlayState != 0; }
    int GetDurationMs() override { return m_nLengthMs; }
    int GetElapsedMs() override { return m_nPositionMs; }
    void SeekTo(int nPositionMs) override { m_anSeeks.push_back(nPositionMs); }
    bool GetTrackInfo(CTrackInfoRecord& /*track*/) override { return false; }
    int GetPlayState() override { return m_nPlayState; }
    void GetStreamInfo(int& nBitRate, int& nSampleRate, int& nChannels) override
    {
        nBitRate = 1411;
        nSampleRate = 44100;
        nChannels = 2;
    }
    void GetTitleParts(int& nEntry, CWString& strArtist, CWString& strName) override
    {
        nEntry = 1;
        strArtist = m_strArtist;
        strName = m_strName;
    }
    void AppendFiles(const std::vector<CWString>& /*astrPaths*/) override {}
    HWND GetDisplayWindow() override { return m_hDisplay; }
    void AttachDisplayWindow(HWND hWindow) override { m_ahDisplayWindows.push_back(hWindow); }
    void DetachDisplayWindow(HWND hWindow) override { std::erase(m_ahDisplayWindows, hWindow); }
    void ShowNowPlayingProperties() override { ++m_nPropertiesShown; }
    CWString GetStatusText() override { return m_strStatus; }

    std::vector<HWND> m_ahDisplayWindows;
    HWND m_hDisplay = nullptr;
    int m_nPropertiesShown = 0;
    std::vector<int> m_anCommands;
    std::vector<int> m_anSeeks;
    double m_dVolume = 0.8;
    double m_dBalance = 0.0;
    int m_nPlayState = 0;
    int m_nLengthMs = 0;
    int m_nPositionMs = 0;
    CWString m_strArtist;
    CWString m_strName;
    CWString m_strStatus;
};

class CWinampDlgTest : public kit_test::CKitTest {
protected:
    // A failed ASSERT in here makes GoogleTest skip the test body but still run TearDown.
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        const fs::path folder = HomePath() / "Harbor";
        ASSERT_TRUE(MakeClassicSkin(folder));
        SetCurrentSkinPath(eSkinKindMini, CWString::FromUtf8(folder.string()));
        ASSERT_TRUE(m_dlg.Open());
        m_dlg.Show(true);
        Pump();
        RECT rc{};
        GetWindowRect(m_dlg.GetSafeHwnd(), &rc);
        // Read after the window is shown and the messages are pumped, so it is the final position.
        // Tests that move the window by other means cannot go on using it.
        m_ptOrigin = POINT{rc.left, rc.top};
    }
    void TearDown() override
    {
        m_dlg.DestroyWindow();
        Pump();
        kit_test::CKitTest::TearDown();
    }
    // Only moves the pointer, to a point given relative to the face. The button itself goes down
    // and up in Button, which also pumps the messages; this method does not.
    void Press(POINT pt) { CInputInjector::MoveMouse(m_ptOrigin.x + pt.x, m_ptOrigin.y + pt.y); }
    void Button(EKeyAction eAction)
    {
        CInputInjector::MouseButton(EMouseButton::Left, eAction);
        Pump();
    }
    void Click(POINT pt)
    {
        Press(pt);
        Button(EKeyAction::Press);
        Button(EKeyAction::Release);
    }

    CClassicZone m_zone;
    // Constructed with m_zone, so it has to stay declared after it.
    CWinampDlg m_dlg{m_zone};
    POINT m_ptOrigin{};
};

TEST_F(CWinampDlgTest, TheFaceShowsTheSkinWhereTheLayoutPutsIt)
{
    const fs::path shot = HomePath() / "classic-face.png";
    // Forces a full repaint, so the picture shows the face as it is now.
    m_dlg.Invalidate(FALSE);
    m_dlg.UpdateWindow();
    Pump();
    ASSERT_TRUE(CCompositor::Get().SaveWindowPng(m_dlg.GetSafeHwnd(), shot.string()));
    // Keeps a copy of the picture for a person to look at when the variable names a folder; the
    // test's result does not depend on it.
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SCREENSHOTS"))
        fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing);
    CTessarkImage face;
    ASSERT_TRUE(face.Load(CWString::FromUtf8(shot.string())));
    CTessarkImage main;
    ASSERT_TRUE(main.Load(CWString::FromUtf8((HomePath() / "Harbor" / "Main.bmp").string())));
    CTessarkImage buttons;
    ASSERT_TRUE(buttons.Load(CWString::FromUtf8((HomePath() / "Harbor" / "CButtons.bmp").string())));
    // Asserted rather than expected: the pixel lookup below checks no bounds, and a smaller
    // picture would be read past its end.
    ASSERT_EQ(kWinampWidth, face.GetWidth());
    ASSERT_EQ(kWinampHeight, face.GetHeight());
    const auto At = [](const CTessarkImage& image, int x, int y) {
        // Pixels lie row by row. The mask drops the top byte, so only the 24 colour bits are
        // compared and a differing alpha does not count.
        return image.GetPixels()[static_cast<size_t>(y) * image.GetWidth() + x] & 0xFFFFFF;
    };
    // The time display of the background, and the play button from its picture's cell.
    EXPECT_EQ(At(main, 30, 50), At(face, 30, 50));
    // The play button is the second cell of 23 x 18 pixels, so its picture starts at x 23, and it
    // is drawn at 39, 88 on the face. The ASSERT stops at the first wrong pixel instead of
    // reporting up to 414 of them.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 23; ++x)
            ASSERT_EQ(At(buttons, 23 + x, y), At(face, 39 + x, 88 + y)) << x << "," << y;
}

TEST_F(CWinampDlgTest, TitlesScrollOnlyPastThirtyCharacters)
{
    m_zone.m_nPlayState = 2;
    // A length of 0 while playing is what puts "(LIVE)" in the title in place of a time.
    m_zone.m_nLengthMs = 0;
    struct SCase {
        const char16_t* pszName;
        bool bScrolls;
    };
    // "1. " and " (LIVE)" take ten characters of the title.
    const SCase kCases[] = {{u"TWENTY CHARACTERS 20", false}, {u"TWENTYONE CHARACTERS1", true}};
    for (const auto& c : kCases) {
        m_zone.m_strName = c.pszName;
        const CWString strTitle = m_dlg.BuildTitle();
        SCOPED_TRACE(strTitle.ToUtf8());
        // The first call takes up the new title, and only the second can show whether it moves. A
        // scrolling title is rotated, so its length stays that of the title plus the five
        // characters of the separator.
        m_dlg.ScrollTitle();
        const CWString strFirst = m_dlg.GetDisplayedTitle();
        m_dlg.ScrollTitle();
        EXPECT_EQ(c.bScrolls, strFirst != m_dlg.GetDisplayedTitle());
        if (c.bScrolls)
            EXPECT_EQ(strTitle.GetLength() + 5, m_dlg.GetDisplayedTitle().GetLength()) << "followed by \" *** \"";
    }
    m_zone.m_strArtist = u"band";
    m_zone.m_strName = u"song";
    m_zone.m_nLengthMs = 125000;
    // Artist and name are put in upper case, and 125000 ms are 125 seconds, shown as 2:05.
    EXPECT_EQ(CWString(u"1. BAND - SONG (2:05)"), m_dlg.BuildTitle());
}

TEST_F(CWinampDlgTest, ADraggedTitleRestsBeforeScrollingOnAndAWaitingZoneShowsItsStatus)
{
    m_zone.m_nPlayState = 2;
    m_zone.m_strName = u"A TITLE FAR TOO LONG FOR THE TITLE DISPLAY";
    // Puts the long title on the display first, so that the drag has something to move.
    m_dlg.ScrollTitle();
    const POINT ptTitle{150, 29};
    Press(ptTitle);
    Button(EKeyAction::Press);
    Press(POINT{ptTitle.x - 30, ptTitle.y});
    Pump();
    const CWString strDragged = m_dlg.GetDisplayedTitle();
    Button(EKeyAction::Release);
    m_dlg.ScrollTitle();
    EXPECT_EQ(strDragged, m_dlg.GetDisplayedTitle()) << "the title rests where the drag left it";
    // The test clock is moved by hand: 1499 ms is still inside the rest, and one more millisecond
    // makes the full 1500.
    Clock().Advance(1499);
    m_dlg.ScrollTitle();
    EXPECT_EQ(strDragged, m_dlg.GetDisplayedTitle());
    Clock().Advance(1);
    m_dlg.ScrollTitle();
    EXPECT_NE(strDragged, m_dlg.GetDisplayedTitle()) << "1.5 s after the release it scrolls on";

    // In state 3 the zone's status text, in upper case, replaces the whole title, although the
    // name is still set.
    m_zone.m_nPlayState = 3;
    m_zone.m_strStatus = u"Buffering...";
    EXPECT_EQ(CWString(u"BUFFERING..."), m_dlg.BuildTitle());
}

TEST_F(CWinampDlgTest, SliderTextsAndButtons)
{
    EXPECT_EQ(CWString(u"VOLUME: 50%"), ClassicVolumeText(0.5));
    EXPECT_EQ(CWString(u"BALANCE: CENTER"), ClassicBalanceText(0.0));
    EXPECT_EQ(CWString(u"BALANCE: 40% LEFT"), ClassicBalanceText(-0.4));
    EXPECT_EQ(CWString(u"BALANCE: 20% RIGHT"), ClassicBalanceText(0.2));

    // Dragging the volume to the middle shows its text until the release.
    const RECT& rc = kWinampVolumeSlider;
    // Half of the track after an inset of 7 pixels. The press starts near the left end, so the
    // volume of 50 % has to come from the drag; a tolerance covers the rounding to pixels.
    const POINT ptMiddle{rc.left + 7 + (rc.right - rc.left - 13) / 2, rc.top + 5};
    Press(POINT{rc.left + 2, rc.top + 5});
    Button(EKeyAction::Press);
    Press(ptMiddle);
    Pump();
    EXPECT_EQ(CWString(u"VOLUME: 50%"), m_dlg.GetDisplayedTitle());
    Button(EKeyAction::Release);
    EXPECT_NEAR(0.5, m_zone.m_dVolume, 0.02);
    m_dlg.ScrollTitle();
    EXPECT_EQ(m_dlg.BuildTitle(), m_dlg.GetDisplayedTitle()) << "the title is back";

    // A balance click at 45 % of its width snaps to the centre.
    m_dlg.SetBalanceAt(kWinampBalanceSlider.left + 7 +
                       (kWinampBalanceSlider.right - kWinampBalanceSlider.left - 14) * 45 / 100);
    // Without the snap, 45 % of the way would give 0.45 * 2 - 1 = -0.1. The comparison is exact
    // because the snap yields 0.0 itself.
    EXPECT_EQ(0.0, m_zone.m_dBalance);

    // Play, pause and stop; a press released outside leaves nothing pressed.
    Click(POINT{16 + 23 + 5, 95});
    // The buttons are 23 pixels wide and start at x 16, so the offsets 23, 46 and 69 pick play,
    // pause and stop, and the 5 moves the pointer inside the button.
    Click(POINT{16 + 46 + 5, 95});
    Press(POINT{16 + 69 + 5, 95});
    Button(EKeyAction::Press);
    Press(POINT{200, 30});
    Button(EKeyAction::Release);
    // Only two entries: play and pause count, while the stop button was released away from where
    // it was pressed.
    const std::vector<int> anExpected = {10001, HVC_PLAY_PAUSE};
    EXPECT_EQ(anExpected, m_zone.m_anCommands);

    // A seek click while stopped does nothing; while playing it seeks at the release.
    Click(POINT{140, 77});
    EXPECT_TRUE(m_zone.m_anSeeks.empty());
    m_zone.m_nPlayState = 2;
    m_zone.m_nLengthMs = 200000;
    // The zone was changed behind the face's back, so the face has to be told before the next
    // press.
    m_dlg.OnPlayerNotify(0x04);
    // Away from the first click, so this press is no double click.
    Press(POINT{180, 77});
    Button(EKeyAction::Press);
    EXPECT_TRUE(m_zone.m_anSeeks.empty()) << "not at the press";
    Button(EKeyAction::Release);
    ASSERT_EQ(1u, m_zone.m_anSeeks.size());
    // Traced with integers: 180 - 16 - 15 = 149 along a travel of 218, and 149 * 200 / 218 = 136,
    // which gives 136000 ms. Dividing before the factor 1000 keeps the seek on whole seconds.
    EXPECT_EQ((180 - 16 - 15) * 200 / (248 - 30) * 1000, m_zone.m_anSeeks[0]);
}

} // namespace

namespace {

TEST_F(CWinampDlgTest, KeysPlayAndThePlacementSurvivesAReopen)
{
    m_zone.m_nPlayState = 2;
    // Sent straight to the window procedure, so neither the keyboard focus nor a message pump is
    // involved. The same key X posts HVC_PLAY_PAUSE in state 1 but 10001 in state 0.
    SendMessageW(m_dlg.GetSafeHwnd(), WM_KEYDOWN, 'C', 0);
    m_zone.m_nPlayState = 1;
    SendMessageW(m_dlg.GetSafeHwnd(), WM_KEYDOWN, 'X', 0);
    m_zone.m_nPlayState = 0;
    SendMessageW(m_dlg.GetSafeHwnd(), WM_KEYDOWN, 'X', 0);
    const std::vector<int> anExpected = {HVC_PLAY_PAUSE, HVC_PLAY_PAUSE, 10001};
    EXPECT_EQ(anExpected, m_zone.m_anCommands);

    // SWP_NOSIZE makes the two zeros for the size irrelevant; only the position changes.
    m_dlg.SetWindowPos(nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_dlg.DestroyWindow();
    Pump();
    // A new object knows nothing of the first one, so the position it opens at must have been
    // stored outside both.
    CWinampDlg again(m_zone);
    ASSERT_TRUE(again.Open());
    RECT rc{};
    GetWindowRect(again.GetSafeHwnd(), &rc);
    EXPECT_EQ(40, rc.left);
    EXPECT_EQ(60, rc.top);
    EXPECT_EQ(kWinampWidth, rc.right - rc.left);
    again.DestroyWindow();
}

} // namespace

namespace {

TEST_F(CWinampDlgTest, ShadingShrinksToTheBarMovesTheDockedWindowsAndABarDoubleClickOpensItAgain)
{
    const HWND hMain = m_dlg.GetSafeHwnd();
    const HWND hEqualizer = m_dlg.GetEqualizerWindow()->GetSafeHwnd();
    // Asks for the rectangle anew at each use, because the windows move between the checks.
    const auto RectOf = [](HWND hWnd) {
        RECT rc{};
        GetWindowRect(hWnd, &rc);
        return rc;
    };
    ASSERT_EQ(m_ptOrigin.y + kWinampHeight, RectOf(hEqualizer).top) << "docked below the face";

    Click(POINT{258, 7});
    ASSERT_TRUE(m_dlg.IsShaded());
    EXPECT_EQ(kWinampShadeHeight, RectOf(hMain).bottom - RectOf(hMain).top);
    // The equalizer has to move up by the height the main window lost, so that the two still
    // touch.
    EXPECT_EQ(m_ptOrigin.y + kWinampShadeHeight, RectOf(hEqualizer).top) << "the docked equalizer follows";

    // The bar's play button, and a seek on its position bar at the release.
    Click(POINT{168 + 9 + 4, 7});
    // The bar has a play button of its own, in the second of its 9 pixel wide cells, and it posts
    // the same command as the one on the face.
    EXPECT_EQ((std::vector<int>{10001}), m_zone.m_anCommands);
    m_zone.m_nPlayState = 2;
    m_zone.m_nLengthMs = 140000;
    m_dlg.OnPlayerNotify(0x04);
    Click(POINT{234, 7});
    ASSERT_EQ(1u, m_zone.m_anSeeks.size());
    // The pointer is 234 - 226 - 1 = 7 pixels along a travel of 17 - 3 = 14, so half of the 140
    // seconds: 70000 ms.
    EXPECT_EQ((234 - 226 - 1) * 140 / (17 - 3) * 1000, m_zone.m_anSeeks[0]);

    // A double click right of the display leaves the bar; left of it the face opens.
    Click(POINT{100, 7});
    Click(POINT{100, 7});
    EXPECT_TRUE(m_dlg.IsShaded());
    // Two clicks at one point count as a double click. This pair lies 50 pixels away from the last
    // one, so its first click is not joined to the one before.
    Click(POINT{50, 7});
    Click(POINT{50, 7});
    EXPECT_FALSE(m_dlg.IsShaded());
    EXPECT_EQ(kWinampHeight, RectOf(hMain).bottom - RectOf(hMain).top);
    EXPECT_EQ(m_ptOrigin.y + kWinampHeight, RectOf(hEqualizer).top);

    // The shade flag is kept for the next opening.
    m_dlg.SetShade(true);
    m_dlg.DestroyWindow();
    Pump();
    CWinampDlg again(m_zone);
    // Opens straight into the bar without a call to SetShade on the new object.
    ASSERT_TRUE(again.Open());
    EXPECT_TRUE(again.IsShaded());
    EXPECT_EQ(kWinampShadeHeight, RectOf(again.GetSafeHwnd()).bottom - RectOf(again.GetSafeHwnd()).top);
    again.DestroyWindow();
}

TEST_F(CWinampDlgTest, TheOptionsMenuTogglesTheGroupsWindowsAndStaysOnTop)
{
    ASSERT_TRUE(m_dlg.IsEqualizerShown());
    m_dlg.RunMenuItem(eWinampMenuEqualizer);
    EXPECT_FALSE(m_dlg.IsEqualizerShown());
    // The equalizer window is hidden, not destroyed: its handle is still used here.
    EXPECT_FALSE(IsWindowVisible(m_dlg.GetEqualizerWindow()->GetSafeHwnd()));
    m_dlg.RunMenuItem(eWinampMenuPlaylist);
    EXPECT_FALSE(m_dlg.IsPlaylistShown());

    // The expectations are relative to the starting value, so the test holds whatever the default
    // is. The toggle has to show in three places: the dialog's own flag, the window style and the
    // stored setting.
    const bool bOnTop = m_dlg.IsAlwaysOnTop();
    m_dlg.RunMenuItem(eWinampMenuAlwaysOnTop);
    EXPECT_NE(bOnTop, m_dlg.IsAlwaysOnTop());
    EXPECT_EQ(!bOnTop, (GetWindowLongW(m_dlg.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    EXPECT_EQ(!bOnTop, CSettingsHelper().GetInt(kAlwaysOnTopSetting) != 0) << "stored";
}

TEST_F(CWinampDlgTest, TheFaceHoldsTheDisplayAndATitleDoubleClickShowsThePlayingFilesProperties)
{
    const HWND hMain = m_dlg.GetSafeHwnd();
    // SetUp has already opened the face, and opening it attached its window to the zone.
    EXPECT_EQ(std::vector<HWND>{hMain}, m_zone.m_ahDisplayWindows) << "a display window of the main window";

    // Stopped: nothing plays, so there is nothing to show; playing: the properties of its file.
    const POINT ptTitle{kWinampTitleText.left + 20, kWinampTitleText.top + 3};
    // Called directly while stopped, where it must do nothing. The playing case goes through real
    // clicks, which also shows that a double click of the mouse ends up here.
    m_dlg.OnDoubleClick(ptTitle);
    EXPECT_EQ(0, m_zone.m_nPropertiesShown);
    m_zone.m_nPlayState = 2;
    Click(ptTitle);
    Click(ptTitle);
    EXPECT_EQ(1, m_zone.m_nPropertiesShown) << "a double click of the title text";
    EXPECT_TRUE(IsWindowVisible(hMain)) << "the face stays the interface";

    // The engine's display shows in the face's display area, the shaded bar's too.
    WNDCLASSW wc{};
    // A lambda without captures converts to a plain window procedure. It answers 1 to WM_USER + 3
    // and leaves the rest to the default.
    wc.lpfnWndProc = [](HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) -> LRESULT {
        return nMessage == WM_USER + 3 ? 1 : DefWindowProcW(hWnd, nMessage, wParam, lParam);
    };
    wc.lpszClassName = u"Halvora Classic Test Display";
    RegisterClassW(&wc);
    m_zone.m_hDisplay = CreateWindowExW(0, wc.lpszClassName, u"", WS_CHILD, 0, 0, 5, 5, hMain, nullptr, nullptr,
                                        nullptr);
    // The display handle has to be in the zone before this call, because shading is what lays the
    // window out again and places the display in the bar.
    m_dlg.SetShade(true);
    RECT rc{};
    GetWindowRect(m_zone.m_hDisplay, &rc);
    const RECT& rcBar = kWinampShadeLayout.rcDisplay;
    // The layout rectangle is relative to the window and GetWindowRect gives screen positions, so
    // the origin is added.
    EXPECT_EQ(m_ptOrigin.x + rcBar.left, rc.left);
    EXPECT_EQ(m_ptOrigin.y + rcBar.top, rc.top);
    EXPECT_EQ(rcBar.right - rcBar.left, rc.right - rc.left);
    EXPECT_EQ(rcBar.bottom - rcBar.top, rc.bottom - rc.top);
    EXPECT_TRUE(IsWindowVisible(m_zone.m_hDisplay));
    // The display shows only while the program is the active one.
    SendMessageW(hMain, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(m_zone.m_hDisplay)) << "another program became active";
    SendMessageW(hMain, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(m_zone.m_hDisplay));

    m_dlg.DestroyWindow();
    Pump();
    EXPECT_TRUE(m_zone.m_ahDisplayWindows.empty()) << "a closed face leaves the display windows";
    // The display was created as a child of the face, and child windows are destroyed with their
    // parent, so only the handle is cleared before the class is unregistered.
    m_zone.m_hDisplay = nullptr;
    UnregisterClassW(wc.lpszClassName, nullptr);
}

} // namespace
