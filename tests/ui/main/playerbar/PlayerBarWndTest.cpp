/*
 * Drives a real player bar window with injected mouse input and a clock the test moves, and checks
 * the commands it sends, the seeks and volume it gives the engine, its texts, its menus and the
 * areas it repaints. The bar under test has a fixed layout and records its commands instead of
 * running them, so a click never changes the playing state by itself; tests set that state through
 * PlayFile and Engine. Time passes only through Wait, which matters wherever holds, double clicks
 * or timed messages are involved.
 */
#include "ui/main/playerbar/PlayerBarWnd.h"

#include <memory>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/storage/MediaFile.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/InputInjector.h"
#include "platform/window/InputLayer.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WindowManager.h"
#include "playback/zones/NowPlayingState.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "PlayerBarTestSupport.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSection.h"
#include "ui/main/menus/MenuSectionMakers.h"

namespace {

// The defaulted comparison lets a whole vector of commands be checked at once, order and
// parameters included.
struct SBarCommand {
    int nCode;
    intptr_t nParam;
    bool operator==(const SBarCommand&) const = default;
};

// A bar with a fixed row: the buttons at 20 px steps from the left, then the position slider,
// the volume slider, and the display text under the sliders.
class CTestPlayerBar final : public CPlayerBarWnd {
public:
    // Fixed rectangles make the literal points in the tests meaningful: (400, 10) is on the
    // position slider and (560, 10) on the volume slider. Changing a number here means changing
    // those points and the expected update rectangles too.
    void Layout() override
    {
        // Buttons are 20 pixels wide and start 24 apart: item 2 spans x 52 to 72, so its centre is
        // (62, 14).
        for (int i = 0; i < c_nItemCount; ++i)
            GetItem(EItem(i))->SetRect(VXRect(4 + 24 * i, 4, 24 + 24 * i, 24));
        m_rcPositionSlider = VXRect(300, 4, 500, 20);
        m_rcVolumeSlider = VXRect(520, 4, 600, 20);
        m_rcDisplayBackground = VXRect(300, 28, 600, 60);
        m_rcDisplayText = VXRect(304, 30, 596, 58);
        // Both pictures share one rectangle, so the pixel a test reads is the same whether the
        // zone plays or not.
        m_rcPlayingPicture = m_rcStoppedPicture = VXRect(608, 4, 636, 60);
    }
    // Sent and posted commands go into one list, so their order relative to each other can be
    // checked too. The nonzero result stands for a handled command.
    LRESULT SendBarCommand(int nCode, intptr_t nParam) override
    {
        m_aCommands.push_back({nCode, nParam});
        return 1;
    }
    BOOL PostBarCommand(int nCode, intptr_t nParam) override
    {
        m_aCommands.push_back({nCode, nParam});
        return TRUE;
    }
    // The point is relative to the bar's client area. It also serves as a mouse position because
    // the host and the bar both sit at 0, 0.
    VXPoint ItemCentre(EItem eItem) const { return GetItem(eItem)->GetRect().CenterPoint(); }
    using CPlayerBarWnd::UpdateButtonStates;

    std::vector<SBarCommand> m_aCommands;
};

class CBarHostWnd final : public VXWnd {};

class CPlayerBarWndTest : public CPlayerBarTest {
protected:
    // The input hooks are in place before the windows exist, and the injector starts with no state
    // left by an earlier test. The closing pump handles the messages from creating and sizing the
    // bar, so a test begins with an empty queue.
    void SetUp() override
    {
        CPlayerBarTest::SetUp();
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora Player Bar Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr,
                                  true, true, VXRect(0, 0, 640, 64), VXWndRef()));
        ASSERT_TRUE(m_bar.Create(VXWndRef::FromHwnd(m_host.GetHwnd())));
        SetWindowPos(m_bar.GetHwnd(), nullptr, 0, 0, 640, 64, SWP_NOZORDER);
        Pump();
        m_pFile = AddFile(u"/music/blue.flac", u"Blue", u"Ann", u"Sky");
    }
    // The windows are destroyed by hand because the members themselves live until the fixture is
    // deleted, which is after the base TearDown has taken down the core the bar works with.
    void TearDown() override
    {
        m_bar.Destroy();
        m_host.Destroy();
        Pump();
        CInputInjector::Reset();
        CWindowManager::Get().SetInputHooks(nullptr);
        CPlayerBarTest::TearDown();
    }
    // Moves the clock in steps of 10 ms and pumps after each, so that a repeating timer gets its
    // message handled before the next one is due. The time is rounded up to a multiple of 10:
    // Wait(25) advances 30 ms.
    void Wait(int nMs)
    {
        for (int n = 0; n < nMs; n += 10) {
            Clock().Advance(10);
            Pump();
        }
    }
    // Picks out one command code, keeping the order of arrival; for checks where other commands in
    // the list don't matter.
    std::vector<SBarCommand> Commands(int nCode) const
    {
        std::vector<SBarCommand> aOut;
        for (const auto& command : m_bar.m_aCommands) {
            if (command.nCode == nCode)
                aOut.push_back(command);
        }
        return aOut;
    }
    // Leaves the button down, so the test can let time pass or move the mouse before it calls
    // Release.
    void Press(VXPoint pt)
    {
        CInputInjector::MoveMouse(pt.x, pt.y);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        Pump();
    }
    void Release(VXPoint pt)
    {
        CInputInjector::MoveMouse(pt.x, pt.y);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        Pump();
    }
    // The clock does not move here. Two clicks on the same spot without a Wait between them
    // therefore count as simultaneous, and tests that want separate clicks wait 600 ms first.
    void Click(VXPoint pt, EMouseButton eButton = EMouseButton::Left)
    {
        CInputInjector::Click(pt.x, pt.y, eButton);
        Pump();
    }

    CBarHostWnd m_host;
    CTestPlayerBar m_bar;
    CMediaFile* m_pFile = nullptr;
};

} // namespace

TEST(PlayerBarRules, ZoneParameterMaximiseAndHoldSteps)
{
    // The zone travels in the bits from 24 up as index plus one, which leaves 0 to mean no
    // particular zone: -1 gives 0, and index 2 gives 3 << 24.
    EXPECT_EQ(0, PlayerBarZoneParam(-1));
    EXPECT_EQ(intptr_t(1) << 24, PlayerBarZoneParam(0));
    EXPECT_EQ(intptr_t(3) << 24, PlayerBarZoneParam(2));

    EXPECT_TRUE(CanMaximizeInMode(-996, true));
    EXPECT_TRUE(CanMaximizeInMode(-997, true));
    EXPECT_FALSE(CanMaximizeInMode(-995, false));
    // For mode -1000 the second argument alone decides the answer.
    EXPECT_TRUE(CanMaximizeInMode(-1000, false));
    EXPECT_FALSE(CanMaximizeInMode(-1000, true));

    // The pairs sit on either side of a change of step: 999 ms held still gives 1 and 1000 gives
    // 2, 1500 gives 2 and 1600 gives 3.
    EXPECT_EQ(1, HoldSeekStep(600));
    EXPECT_EQ(1, HoldSeekStep(999));
    EXPECT_EQ(2, HoldSeekStep(1000));
    EXPECT_EQ(2, HoldSeekStep(1500));
    EXPECT_EQ(3, HoldSeekStep(1600));
    EXPECT_EQ(20, HoldSeekStep(60000));
}

TEST_F(CPlayerBarWndTest, APlayClickWhilePlayingPausesAfter100MsAndADoubleClickStopsWithoutPausing)
{
    PlayFile(m_pFile);
    Click(m_bar.ItemCentre(CPlayerBarWnd::Play));
    Wait(50);
    EXPECT_TRUE(Commands(HVC_PLAY_PAUSE).empty()) << "waits for a second click";
    // The second wait brings the total to 110 ms, just past the 100 ms delay.
    Wait(60);
    EXPECT_EQ((std::vector<SBarCommand>{{HVC_PLAY_PAUSE, 0x00FFFFFF}}), Commands(HVC_PLAY_PAUSE));

    m_bar.m_aCommands.clear();
    // Long enough that the next click is not paired with the one before it.
    Wait(600);
    Click(m_bar.ItemCentre(CPlayerBarWnd::Play));
    Wait(40);
    Click(m_bar.ItemCentre(CPlayerBarWnd::Play));
    // The clicks were 40 ms apart, inside the pause delay. Waiting 300 ms more gives a pause that
    // was still pending time to show up, and comparing the whole list proves that none did.
    Wait(300);
    EXPECT_EQ((std::vector<SBarCommand>{{HVC_PLAYER_STOP, 0}}), m_bar.m_aCommands);
}

TEST_F(CPlayerBarWndTest, APlayClickWhileStoppedPlaysAtOnceAndTheOtherButtonsSendTheirCommands)
{
    m_bar.SetZoneIndex(0);
    const intptr_t nZone = intptr_t(1) << 24;
    Click(m_bar.ItemCentre(CPlayerBarWnd::Play));
    // There is no Wait before this check: with nothing playing, the command must be there as soon
    // as the click is handled.
    EXPECT_EQ((std::vector<SBarCommand>{{HVC_PLAY_PAUSE, nZone}}), m_bar.m_aCommands);

    m_bar.m_aCommands.clear();
    for (auto eItem : {CPlayerBarWnd::Stop, CPlayerBarWnd::Next, CPlayerBarWnd::Previous, CPlayerBarWnd::Shuffle,
                       CPlayerBarWnd::Continuous, CPlayerBarWnd::Close}) {
        // Keeps clicks on neighbouring buttons from being taken together as a double click.
        Wait(600);
        Click(m_bar.ItemCentre(eItem));
    }
    // The commands for the player carry the bar's zone, while the exit command carries 0.
    EXPECT_EQ((std::vector<SBarCommand>{{HVC_PLAYER_STOP, nZone},
                                        {HVC_NEXT, nZone},
                                        {HVC_PREVIOUS, nZone},
                                        {HVC_SHUFFLE_MODE, nZone},
                                        {HVC_CONTINUOUS_MODE, nZone},
                                        {HVC_EXIT, 0}}),
              m_bar.m_aCommands);
}

TEST_F(CPlayerBarWndTest, HoldingNextMovesTheDragValueAndSeeksOnlyOnRelease)
{
    PlayFile(m_pFile, eEnginePlaying, 10000, 180000);
    const VXPoint ptNext = m_bar.ItemCentre(CPlayerBarWnd::Next);
    Press(ptNext);
    // Repeats at 600, 700, ... 2000 ms: 4 x 1 s, 6 x 2 s, 4 x 3 s, then 4 s.
    Wait(2000);
    // The lookup uses find because operator[] would itself create the entry whose absence is being
    // checked.
    EXPECT_TRUE(Engine().m_mapInfo.find(eEngineInfoPosition) == Engine().m_mapInfo.end()) << "no seek while held";
    ASSERT_TRUE(m_bar.GetPositionSlider()->IsTracking());
    // The slider counts in seconds. The repeats add 4 + 12 + 12 + 4 = 32 to the 10 seconds at the
    // start.
    EXPECT_EQ(10 + 32, m_bar.GetPositionSlider()->GetTrackingValue());
    Release(ptNext);
    // The seek reaches the engine as text in milliseconds: 42 seconds become 42000.
    EXPECT_EQ(u"42000", Engine().m_mapInfo[eEngineInfoPosition]);
    EXPECT_TRUE(Commands(HVC_NEXT).empty()) << "the release after a hold is no click";
}

TEST_F(CPlayerBarWndTest, HoldingNextStopsAtTheEndOfTheTrack)
{
    PlayFile(m_pFile, eEnginePlaying, 175000, 180000);
    const VXPoint ptNext = m_bar.ItemCentre(CPlayerBarWnd::Next);
    Press(ptNext);
    Wait(2000);
    Release(ptNext);
    // From 175 seconds the same hold would add 32 and reach 207, so the value has to be held at
    // the track's length of 180.
    EXPECT_EQ(u"180000", Engine().m_mapInfo[eEngineInfoPosition]);
}

TEST_F(CPlayerBarWndTest, WheelSeeksOverThePositionSliderAndChangesTheVolumeElsewhere)
{
    CInputInjector::MoveMouse(400, 10);
    CInputInjector::Wheel(120);
    Pump();
    // This point is on neither slider and left of the display, so the wheel falls back to the
    // volume.
    CInputInjector::MoveMouse(250, 40);
    CInputInjector::Wheel(-120);
    Pump();
    EXPECT_EQ((std::vector<SBarCommand>{{HVC_FAST_FORWARD, 0}, {HVC_VOLUME_DOWN, 1}}), m_bar.m_aCommands);
}

TEST_F(CPlayerBarWndTest, ARightClickOnThePositionSliderTogglesPauseOnlyWhilePlayingOrPaused)
{
    Click(VXPoint(400, 10), EMouseButton::Right);
    // Nothing has been played yet, so the engine is stopped and the click must send no command.
    EXPECT_TRUE(m_bar.m_aCommands.empty());
    PlayFile(m_pFile, eEnginePaused);
    Wait(600);
    Click(VXPoint(400, 10), EMouseButton::Right);
    // No wait is needed before this one: it lands on the volume slider, too far from the last
    // click to pair with it, and mutes.
    Click(VXPoint(560, 10), EMouseButton::Right);
    EXPECT_EQ((std::vector<SBarCommand>{{HVC_PLAY_PAUSE, 0}, {HVC_MUTE, 0}}), m_bar.m_aCommands);
}

TEST_F(CPlayerBarWndTest, ThePeriodicNoticeRepaintsOnlyTheDisplayAndTheSlider)
{
    const HWND hBar = m_bar.GetHwnd();
    RECT rcUpdate{};
    // Clears what is already waiting to be painted, so that the update rectangle holds only what
    // the notice adds. Nothing is pumped before the rectangle is read, since a paint would empty
    // it again.
    ValidateRect(hBar, nullptr);
    SendMessageW(hBar, WM_HVCOMMAND, HVC_NOTIFY_PLAYER, kNotifyEngineValues);
    ASSERT_TRUE(GetUpdateRect(hBar, &rcUpdate, FALSE));
    // The rectangle bounds two areas: the slider grown by 6, which is 294 to 506 across and -2 to
    // 26 down, and the display text, 304 to 596 and 30 to 58. Cut off at the top of the window
    // they span 294, 0 to 596, 58.
    EXPECT_EQ(294, rcUpdate.left) << "the slider grown by 6 pixels";
    EXPECT_EQ(0, rcUpdate.top);
    EXPECT_EQ(596, rcUpdate.right);
    EXPECT_EQ(58, rcUpdate.bottom);

    ValidateRect(hBar, nullptr);
    SendMessageW(hBar, WM_HVCOMMAND, HVC_NOTIFY_PLAYER, kNotifyPosition);
    ASSERT_TRUE(GetUpdateRect(hBar, &rcUpdate, FALSE));
    // A position notice, unlike the periodic one, repaints the entire bar.
    EXPECT_EQ(VXRect(0, 0, 640, 64), VXRect(rcUpdate));
}

TEST_F(CPlayerBarWndTest, TooltipsFollowTheZoneState)
{
    // While stopped the texts lack the hints about double-clicking and holding, which appear once
    // the file plays.
    EXPECT_EQ(u"Play", m_bar.GetToolTipText(m_bar.ItemCentre(CPlayerBarWnd::Play)));
    EXPECT_EQ(u"Next^^Track^^", m_bar.GetToolTipText(m_bar.ItemCentre(CPlayerBarWnd::Next)));
    PlayFile(m_pFile);
    EXPECT_EQ(u"Pause\r\n(double-click to Stop)", m_bar.GetToolTipText(m_bar.ItemCentre(CPlayerBarWnd::Play)));
    EXPECT_EQ(u"Next^^Track^^\r\n(hold to fast forward)", m_bar.GetToolTipText(m_bar.ItemCentre(CPlayerBarWnd::Next)));
    // The volume is changed on the engine behind the bar's back. The paint that follows lets the
    // bar take in the new value before the tooltip is asked for.
    Engine().SetFloat(eEngineFloatVolume, 0.5);
    SendMessageW(m_bar.GetHwnd(), WM_PAINT, 0, 0);
    EXPECT_EQ(u"Volume: 50%\r\n(right-click to toggle mute)", m_bar.GetToolTipText(VXPoint(560, 10)));
}

TEST_F(CPlayerBarWndTest, ContinuousModeTwoWithoutASongButtonShowsTheContinuousButton)
{
    Zone().GetCPLDB()->SetContinuousMode(2);
    // Called by hand so that the button follows the mode just set on the playlist, without relying
    // on a notice.
    m_bar.UpdateButtonStates();
    EXPECT_EQ(u"ContinuousButton", m_bar.GetItem(CPlayerBarWnd::Continuous)->GetString(u"Tessark Item Name"));
}

TEST_F(CPlayerBarWndTest, DisplayTextsFollowTheStateAndTheAlternateSetting)
{
    CWString strTitle;
    CWString strStatus;
    int bShown = 0;
    PlayFile(m_pFile, eEnginePlaying, 42000, 180000);
    m_bar.GetDisplayTexts(strTitle, strStatus, bShown);
    EXPECT_EQ(u"Blue (Sky)", strTitle);
    // Only the start is compared, since more may follow the times: 42000 ms reads 0:42 and 180000
    // ms reads 3:00.
    EXPECT_TRUE(strStatus.StartsWith(u"0:42 / 3:00", ECase::Sensitive)) << strStatus.ToUtf8();
    EXPECT_EQ(1, bShown);

    m_bar.SetAlternateDisplay(true);
    // The switch goes straight into the preferences as well as into the bar.
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(kAlternateDisplaySetting, 0));
    m_bar.GetDisplayTexts(strTitle, strStatus, bShown);
    EXPECT_EQ(u"Blue (Ann - Sky)", strTitle);

    // Stopped, the stopped templates apply whatever the alternate setting says.
    Engine().m_nState = eEngineStopped;
    // The earlier calls left this at 1, so it is cleared to show that the stopped state does not
    // set it.
    bShown = 0;
    m_bar.GetDisplayTexts(strTitle, strStatus, bShown);
    EXPECT_EQ(0, bShown);
    // The template itself is compared, not the text it expands to.
    EXPECT_EQ(m_bar.GetTemplates().GetTitle(ePlayerTemplateStopped), u"[App Name]");

    // Waiting on an audio file: the title template and the play state as status.
    Engine().m_nState = eEngineWaiting;
    Zone().GetNowPlaying().SetStatusText(u"Opening");
    m_bar.GetDisplayTexts(strTitle, strStatus, bShown);
    // The alternate setting is still on from above, so the artist stays in the title while
    // waiting.
    EXPECT_EQ(u"Blue (Ann - Sky)", strTitle);
    EXPECT_EQ(u"Opening", strStatus);
}

TEST_F(CPlayerBarWndTest, AVolumeChangeShowsInTheStatusFor750Ms)
{
    PlayFile(m_pFile);
    Zone().SetVolume(0.5);
    CWString strTitle;
    CWString strStatus;
    int bShown = 0;
    m_bar.GetDisplayTexts(strTitle, strStatus, bShown);
    EXPECT_EQ(u"Volume: 50%", strStatus);
    Wait(500);
    m_bar.GetDisplayTexts(strTitle, strStatus, bShown);
    EXPECT_EQ(u"Volume: 50%", strStatus);
    // 500 + 300 = 800 ms after the change, past the 750 ms for which the volume is shown.
    Wait(300);
    m_bar.GetDisplayTexts(strTitle, strStatus, bShown);
    EXPECT_NE(u"Volume: 50%", strStatus);
}

TEST_F(CPlayerBarWndTest, TheDisplayMenuSwitchesTheAlternateDisplay)
{
    CHVPlayerAppFactory factory;
    std::unique_ptr<CHVMenuSection> spSection = factory.CreateDisplayMenu(&m_bar);
    ASSERT_NE(spSection, nullptr);
    // Item 1001 turns the alternate display on and 1000 turns it off. The section is called
    // directly, with no menu on the screen.
    EXPECT_EQ(1, spSection->ExecuteItem(1001));
    EXPECT_EQ(1, m_bar.GetAlternateDisplay());
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(kAlternateDisplaySetting, 0));
    EXPECT_EQ(1, spSection->ExecuteItem(1000));
    EXPECT_EQ(0, m_bar.GetAlternateDisplay());
    // The checked item again writes its value again, over a setting changed meanwhile.
    g_PreferencesKey.WriteInt(kAlternateDisplaySetting, 1);
    EXPECT_EQ(1, spSection->ExecuteItem(1000));
    EXPECT_EQ(0, g_PreferencesKey.ReadInt(kAlternateDisplaySetting, 1));
}

// A section of one item with the given text.
class COneItemSection final : public VXCommandHandler {
public:
    // Keeps the pointer, not a copy, so the text must outlive the section; the tests pass
    // literals.
    explicit COneItemSection(const char16_t* pszText) : m_pszText(pszText) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/) override
    {
        pPopup->AddItem(1, m_pszText);
        return 1;
    }

private:
    const char16_t* m_pszText;
};

TEST_F(CPlayerBarWndTest, MuteOpensTheVolumeMenuAndARightClickOnTheDisplayOpensTheDisplayMenu)
{
    SMenuSectionMakers makers;
    // With this maker in place the volume menu has one known line, so its content can be compared
    // exactly.
    makers.fnVolume = [] { return std::make_unique<COneItemSection>(u"Volume section"); };
    InstallMenuSectionMakers(std::move(makers));
    // What each menu that came up listed; shared with the task, which may outlive a failing test.
    auto spMenus = std::make_shared<std::vector<std::u16string>>();
    // A click sent straight to the bar: its menu opens inside the send, and the task posted before
    // it runs in the menu's loop, reads its items and closes it.
    const auto clickAndReadMenu = [this, spMenus](VXPoint pt, UINT nDown, UINT nUp) {
        PostToUiThread([spMenus] {
            VXMenu* pMenu = VXMenu::GetCurrentMenu();
            // When no menu came up nothing is recorded, and the caller sees the missing entry in
            // the count instead of a crash here.
            if (!pMenu)
                return;
            std::u16string strItems;
            for (int i = 0; i < pMenu->GetRoot()->GetCount(); ++i)
                strItems += pMenu->GetRoot()->GetItem(i)->text.GetString() + std::u16string(u";");
            spMenus->push_back(strItems);
            // The send that opened the menu does not return until the menu is closed, so without
            // this the test would hang.
            pMenu->Dismiss(false);
        });
        const LPARAM nPoint = MAKELPARAM(pt.x, pt.y);
        SendMessageW(m_bar.GetHwnd(), nDown, 0, nPoint);
        SendMessageW(m_bar.GetHwnd(), nUp, 0, nPoint);
        // Separates this click from the next one, and also runs the posted task if no menu opened
        // to run it.
        Wait(600);
    };
    clickAndReadMenu(m_bar.ItemCentre(CPlayerBarWnd::Mute), WM_LBUTTONDOWN, WM_LBUTTONUP);
    clickAndReadMenu(m_bar.ItemCentre(CPlayerBarWnd::Mute), WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ((std::vector<std::u16string>{u"Volume section;", u"Volume section;"}), *spMenus);
    EXPECT_TRUE(Commands(HVC_MUTE).empty()) << "the button opens the menu rather than muting";

    // The display's menu is the application factory's: the alternate display's choices.
    if (!GetFactory())
        ASSERT_TRUE(g_pCore->CreateFactory());
    spMenus->clear();
    clickAndReadMenu(m_bar.GetDisplayTextRect().CenterPoint(), WM_RBUTTONDOWN, WM_RBUTTONUP);
    ASSERT_EQ(1U, spMenus->size()) << "no display menu opened";
    EXPECT_NE(std::u16string::npos, spMenus->front().find(u"Classical"));
    // The makers are shared by the whole program; empty ones are put back so that later tests
    // don't get this test's section.
    InstallMenuSectionMakers({});
}

TEST_F(CPlayerBarWndTest, ThePictureShowsTheZonesCoverAndNothingOnceItIsGoneWithoutALogo)
{
    PlayFile(m_pFile);
    std::unique_ptr<CVXImage> spCover = CreateVXImage();
    ASSERT_NE(nullptr, spCover) << "the tools module draws pictures";
    ASSERT_TRUE(spCover->CreateBlank(8, 8, RGB(250, 10, 10), 255));
    // The cover is handed over without a notice to the bar, hence the explicit invalidation.
    // UpdateWindow paints at once, before the pixel is read.
    Zone().GetNowPlaying().coverImage = std::move(spCover);
    InvalidateRect(m_bar.GetHwnd(), nullptr, FALSE);
    UpdateWindow(m_bar.GetHwnd());
    HDC hDC = GetDC(m_bar.GetHwnd());
    // The point is inside the picture's rectangle, 608 to 636 across and 4 to 60 down, at the
    // middle of its width.
    EXPECT_EQ(RGB(250, 10, 10), GetPixel(hDC, 622, 30));
    ReleaseDC(m_bar.GetHwnd(), hDC);

    Zone().GetNowPlaying().coverImage.reset();
    InvalidateRect(m_bar.GetHwnd(), nullptr, FALSE);
    UpdateWindow(m_bar.GetHwnd());
    hDC = GetDC(m_bar.GetHwnd());
    // Only the cover's colour is ruled out, so the test does not depend on what the skin draws
    // there instead.
    EXPECT_NE(RGB(250, 10, 10), GetPixel(hDC, 622, 30));
    ReleaseDC(m_bar.GetHwnd(), hDC);
}

TEST_F(CPlayerBarWndTest, TheBarTakesDropsItselfWithThePlayAddAndImportActions)
{
    CDropTargetHost& host = m_bar.GetDropHost();
    EXPECT_TRUE(host.IsDropEnabled());
    EXPECT_EQ(m_bar.GetHwnd(), host.GetDropWindow());
    EXPECT_TRUE(FindDropTarget(m_bar.GetHwnd())) << "a drop on the bar stops at the bar";
    CTransferData transfer;
    host.FillTransferChoices(transfer);
    std::vector<std::u16string> astrActions;
    for (const STransferAction& action : transfer.GetActions())
        astrActions.emplace_back(action.strText.GetString());
    // The order counts too, because the list is compared as it was filled.
    EXPECT_EQ((std::vector<std::u16string>{u"Play", u"Add", u"Import"}), astrActions);
    // The handle is kept because the bar no longer has one to give after Destroy.
    const HWND hBar = m_bar.GetHwnd();
    m_bar.Destroy();
    Pump();
    EXPECT_FALSE(FindDropTarget(hBar)) << "the registration goes with the window";
    EXPECT_FALSE(host.IsDropEnabled());
}

// A new play request is a new source: the display starts again even when the request plays the
// file that already played; looking again with nothing new repaints nothing.
TEST_F(CPlayerBarWndTest, ANewPlayRequestOfTheSameFileRefreshesTheDisplay)
{
    PlayFile(m_pFile);
    // The first check takes note of the file set by PlayFile, so that the second one has nothing
    // new to find.
    m_bar.CheckNowPlayingChanged(false);
    Pump();
    RECT rcUpdate{};
    ValidateRect(m_bar.GetHwnd(), nullptr);
    m_bar.CheckNowPlayingChanged(false);
    EXPECT_FALSE(GetUpdateRect(m_bar.GetHwnd(), &rcUpdate, FALSE)) << "nothing changed";

    CMediaInfoArray files(&Db());
    files.Append(m_pFile->GetKey());
    CPlayRequest request(files, kInsertReplace);
    Zone().PlayFiles(request);
    Pump();
    // Drops repaints caused by the request itself, so that what is found below comes from the
    // check alone.
    ValidateRect(m_bar.GetHwnd(), nullptr);
    ASSERT_EQ(m_pFile, m_bar.GetNowPlayingFile(false)) << "the same file plays";
    m_bar.CheckNowPlayingChanged(false);
    EXPECT_TRUE(GetUpdateRect(m_bar.GetHwnd(), &rcUpdate, FALSE)) << "the new request repaints the display";
}

TEST_F(CPlayerBarWndTest, TheBarHearsTheRoutersNoticesWhileItLives)
{
    // The fixture's bar was created before there was a router, so a second bar is made here to
    // register with it.
    ASSERT_TRUE(g_pCore->CreateRouter());
    CTestPlayerBar bar;
    ASSERT_TRUE(bar.Create(VXWndRef::FromHwnd(m_host.GetHwnd())));
    SetWindowPos(bar.GetHwnd(), nullptr, 0, 0, 640, 64, SWP_NOZORDER);
    Pump();
    const HWND hBar = bar.GetHwnd();
    // Looks for the window handle among the router's entries, skipping empty ones.
    const auto IsRegistered = [hBar] {
        for (const auto& spEntry : GetRouter()->GetEntries()) {
            if (spEntry && spEntry->window == hBar)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(IsRegistered());
    ValidateRect(hBar, nullptr);
    GetRouter()->ExecuteCommand(HVC_NOTIFY_PLAYER, kNotifyPosition, -1, nullptr, 0, 0, nullptr, 1);
    RECT rcUpdate{};
    EXPECT_TRUE(GetUpdateRect(hBar, &rcUpdate, FALSE));
    bar.Destroy();
    // An entry left behind would have the router send notices to a window that is gone.
    EXPECT_FALSE(IsRegistered());
}

TEST_F(CPlayerBarWndTest, TheSlidersSetTheVolumeAtOnceAndSeekOnRelease)
{
    PlayFile(m_pFile, eEnginePlaying, 10000, 180000);
    Click(VXPoint(560, 10));
    // 560 is the middle of the slider, which runs from 520 to 600. One pixel is worth about
    // 0.0125, so the tolerance allows for a pixel of rounding.
    EXPECT_NEAR(0.5, Engine().GetFloat(eEngineFloatVolume), 0.02) << "a click on the volume slider sets it";

    Wait(600);
    Press(VXPoint(350, 10));
    // The drag ends at 400, halfway along the slider from 300 to 500, which is 90 of the 180
    // seconds.
    CInputInjector::MoveMouse(400, 10);
    Wait(60);
    EXPECT_TRUE(Engine().m_mapInfo.find(eEngineInfoPosition) == Engine().m_mapInfo.end()) << "no seek while dragging";
    Release(VXPoint(400, 10));
    EXPECT_EQ(u"90000", Engine().m_mapInfo[eEngineInfoPosition]) << "the middle of a three-minute track";
}

TEST_F(CPlayerBarWndTest, ATemplateFirstUsedWhileStoppedShowsTheStreamsTitleOncePlaying)
{
    CMediaFile* pStream = AddFile(u"http://radio.example/live", u"Radio One", u"", u"");
    CWString strText;
    // Expanding the template while stopped is the point of this step: the later call with the same
    // text must not be tied to the source chosen now.
    m_bar.ExpandTemplate(pStream, u"[Name]", strText);
    EXPECT_EQ(u"Radio One", strText) << "stopped: the record's name";

    // Written straight into the map, from which the fake engine's GetInfo answers for this code.
    Engine().m_mapInfo[eEngineInfoStreamTitle] = u"Evening Song";
    PlayFile(pStream);
    m_bar.ExpandTemplate(pStream, u"[Name]", strText);
    EXPECT_EQ(u"Evening Song", strText) << "playing: the stream's title, with the template compiled before";
}

TEST_F(CPlayerBarWndTest, TheDisplayTestTakesTheLeftAndTopEdgesButNotTheRightAndBottom)
{
    // This bar is never given a window, so its display rectangle has not been set.
    CTestPlayerBar unlaid;
    EXPECT_FALSE(unlaid.IsPointOnDisplay(0, 0)) << "nothing is on the display before the first layout";
    EXPECT_FALSE(unlaid.IsPointOnDisplay(300, 40));

    // The display text covers 304 to 596 and 30 to 58, so (595, 57) is the last point inside. The
    // outside points miss by one pixel on one side each, apart from the last, which is off the bar
    // altogether.
    const struct {
        int x;
        int y;
        bool bOn;
    } kCases[] = {{304, 30, true},  {595, 57, true},  {596, 40, false}, {400, 58, false},
                  {303, 40, false}, {400, 29, false}, {-5, -5, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(c.bOn, m_bar.IsPointOnDisplay(c.x, c.y));
    }
}
