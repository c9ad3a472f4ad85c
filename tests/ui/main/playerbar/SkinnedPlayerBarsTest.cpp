// The skinned player bar and its two family variants laid out on a test skin: what appears at
// which bar width, the lines of the family bar, and the panel bar's column and its display
// choice.

#include <algorithm>
#include <vector>

#include "../../framework/SkinItemTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/NowPlayingState.h"
#include "playback/zones/PlayerZone.h"
#include "PlayerBarTestSupport.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/mainbar/HVToolbarWnd.h"
#include "ui/main/playerbar/FamilyPlayerBarWnd.h"
#include "ui/main/playerbar/PanelPlayerBarWnd.h"
#include "ui/main/playerbar/PlayerBarFamilies.h"
#include "ui/main/playerbar/PlayerBarTemplates.h"
#include "ui/main/playerbar/StandardPlayerBarWnd.h"
#include "ui/main/uicore/UIModes.h"

namespace {

using skin_item_test::CTestSkinning;

// A bare parent: it adds no behaviour of its own and exists to give the bars under test a window
// to be children of.
class CSkinnedBarHostWnd final : public VXWnd {};

// A search box that records the keys it is sent.
class CRecordingSearchBox final : public VXWnd {
public:
    // The height of 22 is what the family bar test later measures on the hosted box, so changing
    // it here means changing that expectation too.
    VXSize GetIdealSize() override { return VXSize(-1, 22); }
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        // The key is noted and still handed to the base class, so recording does not alter how the
        // window handles it.
        if (nMessage == WM_KEYDOWN)
            aKeys.push_back(wParam);
        return VXWnd::WindowProc(nMessage, wParam, lParam);
    }
    std::vector<WPARAM> aKeys;
};

// A menu bar of ten titles, wider than any bar of the tests.
class CWideMenuBar final : public VXToolbarWnd {
public:
    CWideMenuBar() : VXToolbarWnd(BarKindTop) {}
    void FillDefaultItems(VXToolbarItemList& list, int /*nKind*/) override
    {
        // The list is emptied first, so filling it a second time gives ten titles again and not
        // twenty.
        list.RemoveAll();
        for (int i = 1; i <= 10; ++i)
            list.Add(VXToolbarItem(ItemMenu, i, CWString(), -1, u"Menu title", CWString(), 0));
    }
};

// A zone display that answers its state and counts the notices that it is shown alone.
class CRecordingDisplayWnd final : public VXWnd {
public:
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        // The sender passes the address of an int32_t array in wParam. The state goes into its
        // first element, and returning 1 here keeps the message from the base class.
        if (nMessage == WM_USER + 5) {
            reinterpret_cast<int32_t*>(wParam)[0] = nState;
            return 1;
        }
        // Counted and then passed on, unlike the state query above. The count grows until a test
        // resets it.
        if (nMessage == WM_USER + 6)
            ++nAloneNotices;
        return VXWnd::WindowProc(nMessage, wParam, lParam);
    }
    // Starts at 1, the state in which a click in the windowed display view sends the notice. The
    // focus test also tries 2, which sends none.
    int nState = 1;
    int nAloneNotices = 0;
};

// Fixture for bars laid out on a made-up skin. A test adds its further skin items and settings
// first and then calls MakeBar, because creating and sizing the bar is what lays it out; anything
// changed later needs a new layout or update call before it can be checked.
class SkinnedPlayerBarsTest : public CPlayerBarTest {
protected:
    void SetUp() override
    {
        CPlayerBarTest::SetUp();
        // The transport and mute buttons are 28 pixels square and the mode buttons below 20, sizes
        // from which the layouts under test derive their rectangles.
        for (const char16_t* pszItem : {u"PlayButton", u"PauseButton", u"StopButton", u"PreviousButton", u"NextButton",
                                        u"MuteButton", u"MuteOffButton"})
            m_skin.AddItem(u"PlayerBar", pszItem, SIZE{28, 28}, 4);
        for (const char16_t* pszItem : {u"ContinuousOffButton", u"ShuffleOffButton", u"DSPButton"})
            m_skin.AddItem(u"PlayerBar", pszItem, SIZE{20, 20}, 4);
        m_skin.AddItem(u"PlayerBar", u"Display", SIZE{16, 56}, 1);
        m_skin.AddItem(u"PlayerBar", u"PositionSlider", SIZE{16, 6}, 1);
        m_skin.AddItem(u"PlayerBar", u"VolumeSlider", SIZE{16, 6}, 1);
        // The host is 1200 pixels wide, more than the widest bar made here (900), and a borderless
        // popup at the screen's origin, so a child placed at 0,0 has the same client and screen
        // coordinates.
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora Skinned Bar Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr,
                                  true, true, VXRect(0, 0, 1200, 300), VXWndRef()));
    }
    void TearDown() override
    {
        // Bars go before the host: they are its child windows, and destroying the parent first
        // would take their handles away underneath them. Pumping afterwards lets messages still
        // queued run before the base class tears down what they may use.
        for (auto& spBar : m_aBars)
            spBar->Destroy();
        m_aBars.clear();
        m_host.Destroy();
        Pump();
        CPlayerBarTest::TearDown();
    }
    // Creates a bar of the given type as a child of the host and sizes it, then pumps so that
    // queued messages have run before a test reads rectangles. The fixture keeps ownership. The
    // returned reference stays valid when more bars are added, as the vector moves the owning
    // pointers and not the bars. Bars made in a loop live side by side until TearDown.
    template <typename T>
    T& MakeBar(int nWidth, int nHeight)
    {
        auto spBar = MakeVXWnd<T>();
        T& bar = *spBar;
        EXPECT_TRUE(bar.Create(VXWndRef::FromHwnd(m_host.GetHwnd())));
        SetWindowPos(bar.GetHwnd(), nullptr, 0, 0, nWidth, nHeight, SWP_NOZORDER);
        Pump();
        m_aBars.push_back(std::move(spBar));
        return bar;
    }
    // The layout leaves an item out by giving it an empty rectangle, so this reads the geometry
    // and says nothing about the item's Visible value.
    static bool Placed(const CPlayerBarWnd& bar, CPlayerBarWnd::EItem eItem)
    {
        return !bar.GetItem(eItem)->GetRect().IsRectEmpty();
    }

    // Declared before the host and the bars, so it is destroyed after them and the skin outlasts
    // the windows laid out with it.
    CTestSkinning m_skin;
    CSkinnedBarHostWnd m_host;
    std::vector<VXWndPtr<CPlayerBarWnd>> m_aBars;
};

} // namespace

TEST_F(SkinnedPlayerBarsTest, TheSkinnedBarShowsItsPartsOnlyWhereTheWidthAllows)
{
    // The widths stand on both sides of two limits: 150 and 151 for the display with its slider,
    // 400 and 401 for the transport buttons. So both limits are exclusive: at exactly 400 there is
    // a display but no play button yet. The analysers are checked well inside their range, at 900.
    const struct {
        int nWidth;
        bool bTransport;
        bool bDisplay;
        bool bAnalysers;
    } aCases[] = {{150, false, false, false},
                  {151, false, true, false},
                  {400, false, true, false},
                  {401, true, true, false},
                  {900, true, true, true}};
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.nWidth);
        auto& bar = MakeBar<CSkinnedPlayerBarWnd>(test.nWidth, 90);
        EXPECT_EQ(test.bTransport, Placed(bar, CPlayerBarWnd::Play));
        EXPECT_EQ(test.bDisplay, !bar.GetDisplayTextRect().IsRectEmpty());
        EXPECT_EQ(test.bDisplay, !bar.GetPositionSliderRect().IsRectEmpty());
        EXPECT_EQ(test.bAnalysers, !bar.GetLeftAnalyserRect().IsRectEmpty());
        // The text starts 85 pixels after the left analyser's left edge: 80 for an analyser as
        // wide as the right one, plus a gap of 5.
        if (test.bAnalysers) {
            EXPECT_EQ(80, bar.GetRightAnalyserRect().Width());
            EXPECT_EQ(bar.GetLeftAnalyserRect().left + 85, bar.GetDisplayTextRect().left);
        }
        if (test.bDisplay) {
            // The mode buttons end the position slider 5 pixels before the continuous button.
            EXPECT_EQ(bar.GetItem(CPlayerBarWnd::Continuous)->GetRect().left - 5, bar.GetPositionSliderRect().right);
            EXPECT_EQ(bar.GetTitleItem()->GetRect().top, bar.GetDisplayTextRect().top);
        }
    }
}

TEST_F(SkinnedPlayerBarsTest, WithoutTheStopButtonNextFollowsPlayAndTheVolumeEndsUnderNext)
{
    // Written before the bar is made, so that its first layout already sees the setting.
    g_PreferencesKey.WriteInt(u"General - Show Stop Button", 0);
    auto& bar = MakeBar<CSkinnedPlayerBarWnd>(900, 90);
    EXPECT_FALSE(Placed(bar, CPlayerBarWnd::Stop));
    // A rectangle's right edge is exclusive, so equal values mean that the two buttons touch with
    // no gap where stop would stand.
    EXPECT_EQ(bar.GetItem(CPlayerBarWnd::Play)->GetRect().right, bar.GetItem(CPlayerBarWnd::Next)->GetRect().left);
    EXPECT_EQ(bar.GetItem(CPlayerBarWnd::Next)->GetRect().right, bar.GetVolumeSliderRect().right);
    // Puts the setting back for whatever runs next. The checks above are EXPECTs, which do not
    // leave the test on failure, so this line is still reached.
    g_PreferencesKey.WriteInt(u"General - Show Stop Button", 1);
}

TEST_F(SkinnedPlayerBarsTest, InTheDisplayViewTheSearchColumnHoldsTheDisplaysControls)
{
    // The UI core has to exist before the next line stores a mode in it.
    ASSERT_TRUE(g_pCore->CreateUI());
    GetUICore()->StoreMode(kUIModeDisplayWindowed);
    m_skin.AddItem(u"PlayerBar", u"PreviousDisplayButton", SIZE{14, 14}, 4);
    m_skin.AddItem(u"PlayerBar", u"NextDisplayButton", SIZE{14, 14}, 4);
    CMediaFile* pFile = AddFile(u"/music/blue.flac", u"Blue", u"Ann", u"Sky");
    PlayFile(pFile);
    // The fake engine's entries drive the controls: 29 decides whether they show, 24 is the name
    // drawn, and 25, read further down, receives the step that a click asks for.
    Engine().m_mapInfo[29] = u"1";
    Engine().m_mapInfo[24] = u"Waves";
    auto& bar = MakeBar<CSkinnedPlayerBarWnd>(900, 90);
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(900, 90));
    // Sets the items' texts, visibility and places directly, without waiting for a paint. The
    // context is as large as the bar.
    bar.UpdateDisplayItems(dc, VXRect(0, 0, 900, 90));
    EXPECT_EQ(u"Waves", bar.GetDisplayNameItem()->GetString(u"Text"));
    EXPECT_EQ(1, bar.GetNextDisplayItem()->GetInt(u"Visible"));
    const VXRect rcPrevious = bar.GetPreviousDisplayItem()->GetRect();
    const VXRect rcNext = bar.GetNextDisplayItem()->GetRect();
    // Item rectangles come out one pixel larger than the 14 by 14 image in both directions. That
    // is why the next checks subtract 1 from a right edge: a previous button at 760 to 775 puts
    // the next one at 775 - 1 + 4 = 778.
    EXPECT_EQ(VXSize(15, 15), VXSize(rcPrevious.Width(), rcPrevious.Height()));
    EXPECT_EQ(rcPrevious.right - 1 + 4, rcNext.left);
    EXPECT_EQ(rcNext.right - 1, bar.GetDisplayNameItem()->GetRect().left);
    // The column begins no further left than 900 - 125 - 30 = 745.
    EXPECT_GT(rcPrevious.left, 900 - 125 - 30);
    // Calling the handler directly skips hit testing. Next must write 1 and previous -1 into entry
    // 25, so the second check also proves that the first value was replaced.
    bar.OnItemClicked(0, bar.GetNextDisplayItem());
    EXPECT_EQ(u"1", Engine().m_mapInfo[25]);
    bar.OnItemClicked(0, bar.GetPreviousDisplayItem());
    EXPECT_EQ(u"-1", Engine().m_mapInfo[25]);
    // Without displays to step through, the controls go.
    Engine().m_mapInfo[29] = u"0";
    // The changed entry reaches the items through this update; without it the check below would
    // still read the earlier state.
    bar.UpdateDisplayItems(dc, VXRect(0, 0, 900, 90));
    EXPECT_EQ(0, bar.GetDisplayNameItem()->GetInt(u"Visible"));
}

TEST_F(SkinnedPlayerBarsTest, TheCaptionButtonsFollowTheUIModeAndTheDisplayNameLinkNamesIt)
{
    ASSERT_TRUE(g_pCore->CreateUI());
    // The restore image is needed as well, because the full-screen case expects the maximize
    // button to switch to it.
    for (const char16_t* pszItem : {u"MinimizeButton", u"MaximizeButton", u"RestoreButton", u"CloseButton"})
        m_skin.AddItem(u"MainFrame", pszItem, SIZE{20, 18}, 4);
    CMediaFile* pFile = AddFile(u"/music/blue.flac", u"Blue", u"Ann", u"Sky");
    PlayFile(pFile);
    Engine().m_mapInfo[29] = u"1";
    Engine().m_mapInfo[24] = u"Waves";
    const struct {
        int nMode;
        const char16_t* pszMaximize;
        bool bMaximizeShown;
        bool bMinimizePlaced;
    } aCases[] = {{kUIModeStandard, u"MaximizeButton", true, true},
                  {kUIModeDisplayWindowed, u"MaximizeButton", true, true},
                  {kUIModeDisplayFullScreen, u"RestoreButton", true, false},
                  {kUIModeSlimView, u"MaximizeButton", false, true}};
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.nMode);
        // Stored before the bar is made, so each case checks a new bar laid out under its own
        // mode, not one that was switched over.
        GetUICore()->StoreMode(test.nMode);
        auto& bar = MakeBar<CSkinnedPlayerBarWnd>(900, 90);
        const CSkinButtonItem* pMaximize = bar.GetItem(CPlayerBarWnd::Maximize);
        const CSkinButtonItem* pMinimize = bar.GetItem(CPlayerBarWnd::Minimize);
        // The item name tells which skin image the button draws, so the change from maximize to
        // restore can be read here without comparing pixels.
        EXPECT_EQ(test.pszMaximize, pMaximize->GetString(u"Tessark Item Name"));
        // An unset Visible value counts as shown, hence the default of 1; only an explicit 0 means
        // hidden.
        EXPECT_EQ(test.bMaximizeShown, pMaximize->GetInt(u"Visible", 1) != 0);
        EXPECT_EQ(test.bMinimizePlaced, !pMinimize->GetRect().IsRectEmpty());
        // The slim view cannot be maximized: minimize takes the maximize button's place.
        if (!test.bMaximizeShown)
            EXPECT_EQ(pMaximize->GetRect(), pMinimize->GetRect());
        VXDrawContext dc;
        ASSERT_TRUE(dc.Prepare(900, 90));
        bar.UpdateDisplayItems(dc, VXRect(0, 0, 900, 90));
        // A mode that normalizes to 2 shows the engine's entry 24, here Waves; other modes show
        // their own name.
        const CWString strName = NormalizeUIMode(test.nMode) == 2 ? CWString(u"Waves") : GetUIModeName(test.nMode);
        EXPECT_EQ(strName, bar.GetDisplayNameItem()->GetString(u"Text"));
    }
    // The mode belongs to the UI core and not to the bar, so it would outlast the bars made here.
    GetUICore()->StoreMode(kUIModeStandard);
}

TEST_F(SkinnedPlayerBarsTest, InTheDisplayViewAClickLeavesTheFocusWithADisplayShownAlone)
{
    ASSERT_TRUE(g_pCore->CreateUI());
    CMediaFile* pFile = AddFile(u"/music/blue.flac", u"Blue", u"Ann", u"Sky");
    PlayFile(pFile);
    CRecordingDisplayWnd display;
    ASSERT_TRUE(VXWnd::Create(&display, 0, u"Halvora Zone Display Test", u"display", WS_POPUP | WS_VISIBLE, 0, nullptr,
                              true, true, VXRect(0, 0, 50, 50), VXWndRef()));
    // The bar finds the display through the engine's window handle, so this must be set before the
    // clicks.
    Engine().m_hWindow = display.GetHwnd();
    auto& bar = MakeBar<CSkinnedPlayerBarWnd>(900, 90);
    const VXRect& rcDisplay = bar.GetDisplayTextRect();
    // Two pixels in from the corner keeps the point inside the text rectangle. The coordinates are
    // relative to the bar, as mouse messages expect.
    const LPARAM nPoint = MAKELPARAM(rcDisplay.left + 2, rcDisplay.top + 2);
    // Both conditions are needed: the display view and a display answering state 1. Changing
    // either one leaves the focus with the bar and sends no notice.
    const struct {
        int nMode;
        int nDisplayState;
        bool bBarFocused;
        int nAloneNotices;
    } aCases[] = {
        {kUIModeDisplayWindowed, 1, false, 1}, {kUIModeDisplayWindowed, 2, true, 0}, {kUIModeStandard, 1, true, 0}};
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.nMode);
        SCOPED_TRACE(test.nDisplayState);
        // One bar serves the three cases, so the mode changes under a living bar and has to take
        // effect at the click.
        GetUICore()->StoreMode(test.nMode);
        display.nState = test.nDisplayState;
        // The display is shared between the cases, so its count starts again from zero for each.
        display.nAloneNotices = 0;
        ::SetFocus(display.GetHwnd());
        ::SendMessageW(bar.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, nPoint);
        ::SendMessageW(bar.GetHwnd(), WM_LBUTTONUP, 0, nPoint);
        // The focus was put on the display before the click, so finding it on the bar proves that
        // the click moved it there.
        EXPECT_EQ(test.bBarFocused, ::GetFocus() == bar.GetHwnd());
        EXPECT_EQ(test.nAloneNotices, display.nAloneNotices);
    }
    // The engine lets go of the handle before the window is destroyed, so nothing can send to a
    // dead window through it.
    Engine().m_hWindow = nullptr;
    display.Destroy();
    GetUICore()->StoreMode(kUIModeStandard);
}

TEST_F(SkinnedPlayerBarsTest, TheMenuBarLeavesTheCaptionButtonsAndTheRightBorderFree)
{
    for (const char16_t* pszItem : {u"MinimizeButton", u"MaximizeButton", u"CloseButton"})
        m_skin.AddItem(u"MainFrame", pszItem, SIZE{20, 18}, 4);
    m_skin.AddItem(u"MainFrame", u"LeftBorder", SIZE{6, 4}, 1);
    m_skin.AddItem(u"MainFrame", u"RightBorder", SIZE{7, 4}, 1);
    // 900 leaves the menu bar ample space, while 200 forces the clamp to the remaining room.
    for (const int nWidth : {900, 200}) {
        SCOPED_TRACE(nWidth);
        auto& bar = MakeBar<CSkinnedPlayerBarWnd>(nWidth, 90);
        auto spMenuBar = MakeVXWnd<CHVToolbarWnd>(BarKindTop);
        ASSERT_EQ(1, spMenuBar->Create(VXWndRef::FromHwnd(bar.GetHwnd()), &bar, nullptr));
        // Hosting comes first, then the layout that places the hosted bar, then the pump, so that
        // the window has moved before it is measured.
        bar.HostMenuBar(spMenuBar.get());
        bar.RecalcLayout(true);
        Pump();
        RECT rcMenu{};
        ::GetWindowRect(spMenuBar->GetHwnd(), &rcMenu);
        // The caption buttons' rectangles are in the bar's coordinates, so the menu bar's screen
        // position is converted before the two are compared.
        POINT ptMenu{rcMenu.left, rcMenu.top};
        ::ScreenToClient(bar.GetHwnd(), &ptMenu);
        // Without a place in the skin it starts after the left border, at the top.
        EXPECT_EQ(6, ptMenu.x);
        EXPECT_EQ(0, ptMenu.y);
        const int nCaptionLeft = bar.GetItem(CPlayerBarWnd::Minimize)->GetRect().left;
        // The room ends 15 pixels before the minimize button and also gives up the right border
        // (7) and the left one (6). With minimize at 140 that leaves 140 - 28 = 112.
        const int nRoom = nCaptionLeft - 15 - 7 - 6;
        const int nIdeal = spMenuBar->GetIdealSize().cx;
        // The menu bar takes its ideal width if that fits and the room otherwise; where the room
        // is negative the width is 0.
        EXPECT_EQ(std::max(0, std::min(nIdeal, nRoom)), rcMenu.right - rcMenu.left);
        // Makes sure the narrow case really is too narrow. If the ideal width fitted, the check
        // above would never test the clamp.
        if (nWidth == 200)
            EXPECT_LT(nRoom, nIdeal);
        // The bar was given a plain pointer, so it is cleared before the menu bar it points to
        // goes away.
        bar.HostMenuBar(nullptr);
        spMenuBar->Destroy();
    }
}

TEST_F(SkinnedPlayerBarsTest, TheAnalysersRunTheVisualizationThreadWhilePlayingUntilALayoutLeavesNoRoom)
{
    auto& bar = MakeBar<CSkinnedPlayerBarWnd>(900, 90);
    CMediaFile* pFile = AddFile(u"/music/blue.flac", u"Blue", u"Ann", u"Sky");
    PlayFile(pFile);
    Engine().m_mapInfo[eEngineInfoKind] = u"0";
    // Invalidating and updating paints at once, and that paint is what starts the thread.
    InvalidateRect(bar.GetHwnd(), nullptr, false);
    UpdateWindow(bar.GetHwnd());
    ASSERT_NE(nullptr, bar.GetVisualizationThread());
    // A hidden main window stops it; the next paint starts it again.
    SendMessageW(bar.GetHwnd(), WM_HVCOMMAND, HVC_MAIN_WINDOW_HIDDEN, 0);
    EXPECT_EQ(nullptr, bar.GetVisualizationThread());
    InvalidateRect(bar.GetHwnd(), nullptr, false);
    UpdateWindow(bar.GetHwnd());
    EXPECT_NE(nullptr, bar.GetVisualizationThread());
    // Too narrow for analysers: the layout ends the thread and painting starts none.
    SetWindowPos(bar.GetHwnd(), nullptr, 0, 0, 400, 90, SWP_NOZORDER);
    Pump();
    // Any outstanding paint runs before the check, so a null thread shows that painting at this
    // width did not start it again.
    UpdateWindow(bar.GetHwnd());
    EXPECT_EQ(nullptr, bar.GetVisualizationThread());
}

// The zone's periodic notice repaints only what changed since the last paint: the status line and
// the slider as the time moves on, the title line when its text changes, nothing when nothing did.
TEST_F(SkinnedPlayerBarsTest, TheStandardBarsPeriodicNoticeRepaintsOnlyTheLinesAndTheSliderThatChanged)
{
    auto& bar = MakeBar<CStandardPlayerBarWnd>(900, kStandardPlayerBarHeight);
    CMediaFile* pFile = AddFile(u"/music/blue.flac", u"Blue", u"Ann", u"Sky");
    PlayFile(pFile, eEnginePlaying, 1000, 180000);
    Zone().GetNowPlaying().entries.front().positionMs = 1000;
    const HWND hBar = bar.GetHwnd();
    // What the notice asked to repaint; the repaint follows, as the message loop would run it.
    const auto repaintedAfterNotice = [&] {
        // Sends the notice and reads what it invalidated. The update rectangle is the bounding box
        // of all invalid parts, so two changed lines come back as one rectangle. UpdateWindow then
        // paints and clears it, which lets the next call start from nothing.
        SendMessageW(hBar, WM_HVCOMMAND, HVC_NOTIFY_PLAYER, kNotifyEngineValues);
        RECT rc{};
        GetUpdateRect(hBar, &rc, FALSE);
        UpdateWindow(hBar);
        return VXRect(rc);
    };
    // The first paint finds the now-playing file new and asks for the whole bar again.
    InvalidateRect(hBar, nullptr, false);
    UpdateWindow(hBar);
    UpdateWindow(hBar);
    ASSERT_EQ(u"Blue (Sky)", bar.GetTitleItem()->GetString(u"Text"));
    EXPECT_TRUE(repaintedAfterNotice().IsRectEmpty()) << "nothing changed";

    // Moves the time by one second without touching the file, so the title line must stay out of
    // the repaint.
    Zone().GetNowPlaying().entries.front().positionMs = 2000;
    const VXRect rcStatus = bar.GetStatusItem()->GetRect();
    const VXRect& rcSlider = bar.GetPositionSliderRect();
    // The expected box runs from the top of the status line to 6 pixels below the slider, and 6
    // beyond it on both sides: a slider from x 100 to 500 gives 94 to 506.
    EXPECT_EQ(VXRect(rcSlider.left - 6, rcStatus.top, rcSlider.right + 6, rcSlider.bottom + 6), repaintedAfterNotice())
        << "the status line and the slider grown by its thumb's reach";
    EXPECT_TRUE(bar.GetStatusItem()->GetString(u"Text").StartsWith(u"0:02", ECase::Sensitive))
        << bar.GetStatusItem()->GetString(u"Text").ToUtf8();
    EXPECT_TRUE(repaintedAfterNotice().IsRectEmpty()) << "painted: nothing changed since";

    pFile->SetString(u"Name", u"Green", false);
    EXPECT_EQ(bar.GetTitleItem()->GetRect(), repaintedAfterNotice()) << "the title line alone";
    EXPECT_EQ(u"Green (Sky)", bar.GetTitleItem()->GetString(u"Text"));

    // A paint of part of a line leaves what it shows unknown: the next notice repaints the line.
    const VXRect rcTitle = bar.GetTitleItem()->GetRect();
    // Invalidates the left half of the title, from its left edge to its centre, while the text
    // itself stays the same.
    const RECT rcTitleHalf = VXRect(rcTitle.left, rcTitle.top, rcTitle.CenterPoint().x, rcTitle.bottom).ToRECT();
    InvalidateRect(hBar, &rcTitleHalf, false);
    UpdateWindow(hBar);
    EXPECT_EQ(rcTitle, repaintedAfterNotice());
}

TEST(FamilyLineStartWidthTest, TheStartShrinksToWhatTheSeparatorAndTheEndLeave)
{
    // Start and end fit in the first case (100 + 10 + 100 = 210 of 300), so the start keeps its
    // 100. In 110 pixels the separator leaves 100, and without a kept end the start gets half, 50.
    // A kept end of 60 leaves 110 - 10 - 60 = 40. The last two cases have less space than the
    // fixed parts need and give 0, not a negative width.
    const struct {
        int nWidth, nStart, nSeparator, nEnd;
        bool bKeepEnd;
        int nExpected;
    } aCases[] = {{300, 100, 10, 100, false, 100},
                  {110, 100, 10, 100, false, 50},
                  {110, 100, 10, 60, true, 40},
                  {50, 100, 10, 60, true, 0},
                  {5, 0, 10, 0, false, 0}};
    for (const auto& test : aCases)
        EXPECT_EQ(test.nExpected,
                  FamilyLineStartWidth(test.nWidth, test.nStart, test.nSeparator, test.nEnd, test.bKeepEnd));
}

TEST_F(SkinnedPlayerBarsTest, TheFamilyBarShowsNothingBeforeAFilePlaysAndTheLinesAfterwards)
{
    m_skin.AddItem(u"PlayerBar", u"Display", SIZE{16, 80}, 1);
    // The skin does supply both images, so the checks that these items stay hidden cannot pass
    // merely because there is nothing to draw.
    m_skin.AddItem(u"PlayerBar", u"BuyButton", SIZE{40, 16}, 1);
    m_skin.AddItem(u"PlayerBar", u"DownloadButton", SIZE{40, 16}, 1);
    auto& bar = MakeBar<CFamilyPlayerBarWnd>(900, 130);
    CMediaFile* pFile = AddFile(u"/music/blue.flac", u"Blue", u"Ann", u"Sky");
    PlayFile(pFile, eEnginePlaying, 1000, 180000);
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(900, 130));
    // Updating the items alone is not enough: although a file is already playing, the lines stay
    // empty until RefreshDisplay has run.
    bar.UpdateDisplayItems(dc, VXRect(0, 0, 900, 130));
    EXPECT_EQ(u"", bar.GetLineItem(eFirstStart)->GetString(u"Text"));
    // The refresh takes up the playing file, and the update after it carries the texts into the
    // line items, so both calls are needed in this order.
    bar.RefreshDisplay();
    bar.UpdateDisplayItems(dc, VXRect(0, 0, 900, 130));
    EXPECT_EQ(u"Blue", bar.GetLineItem(eFirstStart)->GetString(u"Text"));
    EXPECT_EQ(u"Ann", bar.GetLineItem(eFirstEnd)->GetString(u"Text"));
    EXPECT_EQ(u"Sky", bar.GetLineItem(eSecondStart)->GetString(u"Text"));
    // No file links here: the artist and album parts are no links; buy and download never show.
    EXPECT_EQ(0, bar.GetLineItem(eFirstEnd)->GetInt(u"Enabled"));
    EXPECT_EQ(0, bar.GetBuyItem()->GetInt(u"Visible"));
    EXPECT_EQ(0, bar.GetDownloadItem()->GetInt(u"Visible"));
    // Three lines of a third of the text height each.
    const int nLine = bar.GetLineItem(eThird)->GetRect().Height();
    EXPECT_EQ(nLine, bar.GetLineItem(eFirstStart)->GetRect().Height());
    EXPECT_EQ(-nLine, bar.GetLineItem(eThird)->GetInt(u"Text Size Scale"));
    // At 900 pixels the plain skinned bar has analysers, but this bar leaves them out at the same
    // width.
    EXPECT_TRUE(bar.GetLeftAnalyserRect().IsRectEmpty());
}

TEST_F(SkinnedPlayerBarsTest, TheFamilyBarsMenuBarStopsShortOfTheCaptionButtonsAndTheBorders)
{
    m_skin.AddItem(u"MainFrame", u"LeftBorder", SIZE{6, 16}, 1);
    m_skin.AddItem(u"MainFrame", u"RightBorder", SIZE{7, 16}, 1);
    for (const char16_t* pszItem : {u"MinimizeButton", u"MaximizeButton", u"CloseButton"})
        m_skin.AddItem(u"MainFrame", pszItem, SIZE{20, 18}, 4);
    // The offset of 9 differs from the borders' 6 and 7 and from the spare 15, so leaving any one
    // of them out changes the width by an amount that tells which.
    m_skin.SetInt(u"Toolbars::TopBar", u"OffsetX", 9);
    auto& bar = MakeBar<CFamilyPlayerBarWnd>(500, 130);
    auto spMenuBar = MakeVXWnd<CWideMenuBar>();
    ASSERT_TRUE(spMenuBar->Create(&bar, VXWndRef::FromHwnd(bar.GetHwnd())));
    // The menu must want more than the whole bar; otherwise its width would come from its own
    // titles and not from the room left.
    ASSERT_GT(spMenuBar->GetIdealSize().cx, 500);
    bar.HostMenuBar(spMenuBar.get());
    bar.RecalcLayout(false);
    Pump();
    int nCaptionLeft = 500;
    for (const auto eItem : {CPlayerBarWnd::Minimize, CPlayerBarWnd::Maximize, CPlayerBarWnd::Close}) {
        ASSERT_FALSE(bar.GetItem(eItem)->GetRect().IsRectEmpty());
        nCaptionLeft = std::min(nCaptionLeft, int(bar.GetItem(eItem)->GetRect().right));
    }
    EXPECT_EQ(u"MaximizeButton", bar.GetItem(CPlayerBarWnd::Maximize)->GetString(u"Tessark Item Name"));
    // Without a skin place the bar starts after the left border; its width leaves both
    // borders, the skin's offset and the caption buttons with 15 pixels to spare.
    RECT rcMenu{};
    GetWindowRect(spMenuBar->GetHwnd(), &rcMenu);
    POINT ptMenu{rcMenu.left, rcMenu.top};
    ScreenToClient(bar.GetHwnd(), &ptMenu);
    EXPECT_EQ(6, ptMenu.x);
    EXPECT_EQ(500 - 6 - 7 - (500 - nCaptionLeft + 15) - 9, rcMenu.right - rcMenu.left);
    bar.HostMenuBar(nullptr);
    spMenuBar->Destroy();
}

TEST_F(SkinnedPlayerBarsTest, ThePanelBarShowsThePopularDisplayAndNeverStoresItsOwnChoice)
{
    // Stands for the user's stored choice. It is deliberately the opposite of the 0 the panel bar
    // reports, so that a write by the bar would show.
    g_PreferencesKey.WriteInt(kAlternateDisplaySetting, 1);
    auto& bar = MakeBar<CPanelPlayerBarWnd>(168, 400);
    EXPECT_EQ(VXSize(kPanelBarWidth, kPanelBarHeight), bar.GetIdealSize());
    EXPECT_EQ(0, bar.GetAlternateDisplay());
    // Asking for the classical mode is the direct way to change the choice; here it must alter
    // neither the bar's answer nor the stored value.
    bar.SetClassicalMode(1);
    EXPECT_EQ(0, bar.GetAlternateDisplay());
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(kAlternateDisplaySetting, -1));
    // No tooltip anywhere while nothing plays.
    EXPECT_EQ(u"", bar.GetToolTipText(bar.GetItem(CPlayerBarWnd::Play)->GetRect().CenterPoint()));
    // The controls stand in the 250-pixel block; the volume slider ends under next.
    EXPECT_EQ(VXRect(0, 0, 158, 250), bar.GetPlayerControlsRect());
    EXPECT_EQ(bar.GetItem(CPlayerBarWnd::Next)->GetRect().right, bar.GetVolumeSliderRect().right);
    EXPECT_LT(bar.GetItem(CPlayerBarWnd::Play)->GetRect().bottom, 250);
    EXPECT_EQ(0, bar.GetBuyItem()->GetInt(u"Visible"));
    // The setting is read once more after the window has gone, which covers a write made while
    // closing. TearDown destroys this bar again, so Destroy has to cope with a second call.
    bar.Destroy();
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(kAlternateDisplaySetting, -1));
}

TEST_F(SkinnedPlayerBarsTest, TheFamilyBarsSearchButtonSearchesAtOnceInTheHostedBox)
{
    m_skin.AddItem(u"PlayerBar", u"SearchGoButton", SIZE{22, 22}, 4);
    CRecordingSearchBox box;
    // The box starts with an empty rectangle, so the size and place measured below come from the
    // bar that hosts it.
    ASSERT_TRUE(VXWnd::Create(&box, 0, u"Halvora Skinned Bar Test", u"box", WS_CHILD | WS_VISIBLE, 0, nullptr, true,
                              true, VXRect(), VXWndRef::FromHwnd(m_host.GetHwnd())));
    auto& bar = MakeBar<CFamilyPlayerBarWnd>(900, 130);
    bar.HostSearchBox(&box);
    Pump();
    RECT rcBox{};
    // These are screen coordinates, compared directly with bar widths. That works because the host
    // and the bar both stand at 0,0; moving either would call for a conversion.
    GetWindowRect(box.GetHwnd(), &rcBox);
    EXPECT_EQ(22, rcBox.bottom - rcBox.top);
    EXPECT_LE(rcBox.right, 900);
    // The box starts no further left than 900 - 175 = 725.
    EXPECT_GE(rcBox.left, 900 - 175);
    bar.OnItemClicked(0, bar.GetSearchGoItem());
    // Comparing the whole list demands exactly one key press, Enter, and no other key before or
    // after it.
    EXPECT_EQ(std::vector<WPARAM>{VK_RETURN}, box.aKeys);
    // The box is a local object, so the bar must drop its pointer before the box is destroyed and
    // goes out of scope.
    bar.HostSearchBox(nullptr);
    box.Destroy();
}

TEST(PlayerBarFamiliesTest, TheSkinFamilyPicksTheBar)
{
    // The match is case-sensitive: Orvelle - Family gets the family bar, while Orvelle - family
    // falls back to the plain skinned bar, as Slate does.
    const struct {
        const char16_t* pszFamily;
        const char* pszBar;
    } aCases[] = {{u"Orvelle - Family", "CFamilyPlayerBarWnd"},    {u"Orvelle - Tembry", "CPanelPlayerBarWnd"},
                  {u"Orvelle - family", "CSkinnedPlayerBarWnd"},   {u"Orvelle - Slate", "CSkinnedPlayerBarWnd"},
                  {u"Halvora - Default", "CStandardPlayerBarWnd"}, {u"", "CStandardPlayerBarWnd"}};
    // The type name identifies the bar without creating a window. The returned pointer is a
    // temporary that lives until the comparison is done.
    for (const auto& test : aCases)
        EXPECT_STREQ(test.pszBar, MakePlayerBarForSkinFamily(test.pszFamily)->GetTypeName());
}
