/*
 * Drives the skinned mini player from both sides: skin commands go in through ExecuteSkinCommand,
 * and what the player asks of its zone or tells the skin is recorded. A fake zone holds the
 * playback state that the tests set, and a subclass of the player catches slider positions,
 * events, menus and drop targets. The first tests need no skin at all; the later ones open the
 * installed default skin through the global engine and look at real windows. OpenSkin takes its
 * skin from the current skin path, so that is set before each call.
 */
#include "ui/skins/mini/SkinnedPlayerWnd.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkItems.h"
#include "ui/skins/engine/TessarkReader.h"
#include "ui/skins/engine/TessarkWnd.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/MiniViewPlaylistCtrl.h"
#include "ui/skins/selection/SkinSelection.h"

namespace {

// A zone made of plain public members. Tests set the state the player will read; setters overwrite
// it, while commands, seeks and display states are appended, so their number and order can be
// checked.
class CFakeZone final : public IMiniPlayerZone {
public:
    void PostZoneCommand(int nCode) override { m_anCommands.push_back(nCode); }
    double GetVolume() override { return m_dVolume; }
    void SetVolume(double dVolume) override { m_dVolume = dVolume; }
    double GetBalance() override { return m_dBalance; }
    void SetBalance(double dBalance) override { m_dBalance = dBalance; }
    // Indexing the map creates a missing band with the value 0, so bands that a test never set
    // read as flat.
    int GetEqualizerBand(int nBand) override { return m_mapBands[nBand]; }
    void SetEqualizerBand(int nBand, int nValue) override { m_mapBands[nBand] = nValue; }
    bool IsEqualizerOn() override { return m_bEqualizerOn; }
    void SetEqualizerOn(bool bOn) override { m_bEqualizerOn = bOn; }
    bool CanSeek() override { return m_bCanSeek; }
    int GetDurationMs() override { return m_nDurationMs; }
    int GetElapsedMs() override { return m_nElapsedMs; }
    void SeekTo(int nPositionMs) override { m_anSeeks.push_back(nPositionMs); }
    bool GetTrackInfo(CTrackInfoRecord& /*track*/) override { return false; }
    int GetPlayState() override { return m_nPlayState; }
    void GetStreamInfo(int& nBitRate, int& nSampleRate, int& nChannels) override
    {
        nBitRate = m_nBitRate;
        nSampleRate = m_nSampleRate;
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
    // Removes the window wherever it occurs in the list, so an empty list means that each attached
    // window was also detached.
    void DetachDisplayWindow(HWND hWindow) override { std::erase(m_ahDisplayWindows, hWindow); }
    void SetDisplayState(int nState) override { m_anDisplayStates.push_back(nState); }

    std::vector<int> m_anDisplayStates;
    std::vector<HWND> m_ahDisplayWindows;
    std::vector<int> m_anCommands;
    HWND m_hDisplay = nullptr;
    std::vector<int> m_anSeeks;
    std::map<int, int> m_mapBands;
    // The starting values are expected again later: 0.25 arrives unchanged at the Volume slider,
    // and a balance of 0.0 arrives as 0.5.
    double m_dVolume = 0.25;
    double m_dBalance = 0.0;
    bool m_bEqualizerOn = false;
    bool m_bCanSeek = true;
    int m_nDurationMs = 0;
    int m_nElapsedMs = 0;
    int m_nPlayState = 0;
    int m_nBitRate = 0;
    int m_nSampleRate = 0;
    CWString m_strArtist;
    CWString m_strName;
};

// The player without a loaded skin: what it would hand the skin is recorded.
class CWatchedPlayer final : public CSkinnedPlayerWnd {
public:
    using CSkinnedPlayerWnd::CSkinnedPlayerWnd;
    // The map keeps just the last position sent to each slider, while the events keep their order
    // and repeats.
    std::map<std::string, double> m_mapSliders;
    std::vector<std::string> m_aEvents;

protected:
    void SetSkinSlider(const CWString& strName, double dPosition) override
    {
        m_mapSliders[strName.ToUtf8()] = dPosition;
    }
    void PostSkinEvent(const CWString& strEvent) override { m_aEvents.push_back(strEvent.ToUtf8()); }
    void ShowSkinMenu(POINT ptScreen, const CTessarkStyle* pStyle) override
    {
        m_aptMenus.push_back(ptScreen);
        // The style pointer is reduced to a flag, so nothing depends on how long the style lives
        // after the call.
        m_bMenuStyled = pStyle != nullptr;
    }
    void AcceptDrops(HWND hWnd) override { m_hDropWindow = hWnd; }

public:
    HWND m_hDropWindow = nullptr;
    std::vector<POINT> m_aptMenus;
    bool m_bMenuStyled = false;
};

class CSkinnedPlayerWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // Answers message boxes at once, so none can hold up a test, and keeps their texts. The
        // lambda captures the fixture, so TearDown has to remove it before the object goes away.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(request.m_strText);
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // The skin is closed while the zone, the responder and the base fixture are still in
        // place.
        m_player.CloseSkin();
        SetMessageBoxResponder(nullptr);
        kit_test::CKitTest::TearDown();
    }
    // Feeds a button that has nothing but a name into the command path. It lives on the stack for
    // this one call, and no window is passed.
    void Press(const char16_t* pszName)
    {
        CTessarkItem button(eTessarkButton);
        button.m_strName = pszName;
        m_player.ExecuteSkinCommand(0, nullptr, 1, &button);
    }
    void Slide(const char16_t* pszName, double dPosition)
    {
        CTessarkSlider slider;
        slider.m_strName = pszName;
        // The slider gets its track before its position. The expectations on volume and seeks
        // allow a small tolerance around the position asked for.
        slider.m_rect = RECT{0, 0, 101, 10};
        slider.SetPosition(dPosition);
        m_player.ExecuteSkinCommand(2, nullptr, 2, &slider);
    }
    CFakeZone m_zone;
    // Declared after m_zone because it is constructed with it; members are built in this order and
    // destroyed in reverse.
    CWatchedPlayer m_player{m_zone};
    std::vector<std::u16string> m_astrBoxes;
};

TEST_F(CSkinnedPlayerWndTest, ButtonsPostZoneCommandsWhateverTheCase)
{
    for (const char16_t* psz : {u"play", u"PLAY", u"Pause", u"stop", u"Next", u"previous", u"Unknown"})
        Press(psz);
    // Seven presses give six commands: play and pause both post HVC_PLAY_PAUSE, and the unknown
    // name posts nothing.
    const std::vector<int> anExpected = {HVC_PLAY_PAUSE,  HVC_PLAY_PAUSE, HVC_PLAY_PAUSE,
                                         HVC_PLAYER_STOP, HVC_NEXT,       HVC_PREVIOUS};
    EXPECT_EQ(anExpected, m_zone.m_anCommands);
    // The equalizer buttons act on the zone's switch: the toggle turns the initial false into
    // true, and "eqoff" then clears it.
    Press(u"EQToggle");
    EXPECT_TRUE(m_zone.m_bEqualizerOn);
    Press(u"eqoff");
    EXPECT_FALSE(m_zone.m_bEqualizerOn);
}

TEST_F(CSkinnedPlayerWndTest, SlidersSetTheMixerAndSeek)
{
    struct SCase {
        const char16_t* pszName;
        int nBand;
    };
    // A band number is read with or without a leading zero, the bass and treble names stand for
    // fixed bands, and -1 means that the slider belongs to no band.
    const SCase kBands[] = {
        {u"EqSlider07", 7}, {u"eqslider3", 3}, {u"BassSliderX", 2}, {u"TrebleSlider", 9}, {u"Volume", -1},
    };
    for (const auto& c : kBands) {
        SCOPED_TRACE(CWString(c.pszName).ToUtf8());
        EXPECT_EQ(c.nBand, EqualizerBandOfSlider(c.pszName));
    }
    // The three values fit position * 2.00003 - 1, so the middle and the right end lie a hair
    // above 0 and 1. That is why they are compared with a tolerance.
    EXPECT_DOUBLE_EQ(-1.0, BalanceOfSliderPosition(0.0));
    EXPECT_NEAR(0.000015, BalanceOfSliderPosition(0.5), 1e-6);
    EXPECT_NEAR(1.00003, BalanceOfSliderPosition(1.0), 1e-5);

    Slide(u"volume", 0.5);
    EXPECT_NEAR(0.5, m_zone.m_dVolume, 0.02);
    // A position of 1.0 is the top of the band's range, 100.
    Slide(u"EqSlider07", 1.0);
    EXPECT_EQ(100, m_zone.m_mapBands[7]);
    EXPECT_TRUE(m_zone.m_bEqualizerOn) << "a band switches the equalizer on";

    // The 90500 ms count as 90 whole seconds, and half of that is 45 seconds, or 45000 ms. The
    // second slide comes after m_bCanSeek is cleared and must not add a seek.
    m_zone.m_nDurationMs = 90500;
    Slide(u"Position", 0.5);
    m_zone.m_bCanSeek = false;
    Slide(u"Position", 0.25);
    ASSERT_EQ(1u, m_zone.m_anSeeks.size()) << "no seek while nothing plays";
    EXPECT_NEAR(45000, m_zone.m_anSeeks[0], 1000) << "whole seconds of the duration";
}

TEST_F(CSkinnedPlayerWndTest, TheChosenTessarkSkinOpensAndFollowsThePlayer)
{
    m_player.UpdateSkinState(0x40);
    EXPECT_TRUE(m_player.m_aEvents.empty()) << "nothing is open yet";

    SetCurrentSkinPath(eSkinKindMini, GetInstallFolder() + u"MiniSkins/Default/");
    ASSERT_EQ(1, m_player.OpenSkin());
    ASSERT_TRUE(m_player.IsTessarkSkinOpen());
    ASSERT_NE(nullptr, g_TessarkEngine.m_pMainWnd);
    EXPECT_TRUE(g_TessarkEngine.m_pMainWnd->IsWindowVisible());

    // Opening the skin may already have recorded something; clearing both leaves only what the
    // next update sends.
    m_player.m_aEvents.clear();
    m_player.m_mapSliders.clear();
    m_zone.m_nDurationMs = 90000;
    m_zone.m_nElapsedMs = 30000;
    m_zone.m_mapBands[4] = 50;
    m_player.UpdateSkinState(0x40);
    const std::vector<std::string> aExpected = {"OnMixerChanged", "OnEqualizerChanged", "OnPlayStateChanged"};
    EXPECT_EQ(aExpected, m_player.m_aEvents) << "a track change updates everything";
    // Each value is scaled to 0..1 for its slider: 30000 of 90000 ms is 0.3333, a balance of 0.0
    // is the middle, and band 4 at 50 in a range of -100 to 100 is 150 / 200 = 0.75.
    EXPECT_NEAR(0.3333, m_player.m_mapSliders["Position"], 1e-4);
    EXPECT_DOUBLE_EQ(0.25, m_player.m_mapSliders["Volume"]);
    EXPECT_DOUBLE_EQ(0.5, m_player.m_mapSliders["Balance"]);
    EXPECT_DOUBLE_EQ(0.75, m_player.m_mapSliders["EqSlider04"]);
    // Only the presence is checked: band 10 is the last of the eleven and takes part in the update
    // although the test never set it.
    EXPECT_EQ(1u, m_player.m_mapSliders.count("EqSlider10"));

    m_zone.m_nDurationMs = 0;
    m_player.UpdateSkinState(0x04);
    EXPECT_DOUBLE_EQ(0.0, m_player.m_mapSliders["Position"]) << "no duration, no division";

    // A skin that cannot load gives the previous one another try.
    const CWString strBroken = CWString::FromUtf8((HomePath() / "Broken").string());
    std::filesystem::create_directories(HomePath() / "Broken");
    std::ofstream(HomePath() / "Broken" / "main.xml") << R"(<ZNS Version="1.0"><Window Name="W"/></ZNS>)";
    m_player.CloseSkin();
    SetCurrentSkinPath(eSkinKindMini, strBroken);
    // The 0 reports that the chosen skin failed. It does not mean that nothing is open: the
    // current path has been set back and the previous skin opened again.
    EXPECT_EQ(0, m_player.OpenSkin());
    EXPECT_EQ(GetInstallFolder() + u"MiniSkins/Default/", GetCurrentSkinPath(eSkinKindMini));
    EXPECT_TRUE(m_player.IsTessarkSkinOpen()) << "the previous skin is back";
    EXPECT_FALSE(m_astrBoxes.empty()) << "the failing skin said why";
}

TEST_F(CSkinnedPlayerWndTest, MinimizeAndRestoreHideTheSkinTellTheEngineAndDropsGoToTheMainWindow)
{
    SetCurrentSkinPath(eSkinKindMini, GetInstallFolder() + u"MiniSkins/Default/");
    ASSERT_EQ(1, m_player.OpenSkin());
    CTessarkWnd* pMain = g_TessarkEngine.m_pMainWnd;
    ASSERT_NE(nullptr, pMain);
    EXPECT_EQ(pMain->GetSafeHwnd(), m_player.m_hDropWindow) << "files dropped on the skin reach the player";

    Press(u"minimize");
    EXPECT_FALSE(pMain->IsWindowVisible());
    Press(u"Restore");
    EXPECT_TRUE(pMain->IsWindowVisible());
    m_player.ShowOrHide(true);
    EXPECT_FALSE(pMain->IsWindowVisible());
    m_player.ShowOrHide(false);
    EXPECT_TRUE(pMain->IsWindowVisible());
    // Four calls changed the visibility, but only three states arrive: 2 for the minimize, 3 for
    // the restore and a single further 3 from the pair of ShowOrHide calls.
    EXPECT_EQ((std::vector<int>{2, 3, 3}), m_zone.m_anDisplayStates);

    m_player.CloseSkin();
    EXPECT_EQ(nullptr, m_player.m_hDropWindow);
}

} // namespace

namespace {

// A playback display that agrees to show in any window.
LRESULT DisplayProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Only this message gets an answer of its own; the rest, window creation included, needs the
    // default procedure.
    if (nMessage == WM_USER + 3)
        return 1;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// One long scenario, since later steps depend on earlier ones: the second placeholder is refused
// because the first holds the display, and hiding and showing act on the display attached before.
TEST_F(CSkinnedPlayerWndTest, PlaceholdersGetTheTracklistAndTheDisplayAndARightClickAsksForTheMenu)
{
    SetCurrentSkinPath(eSkinKindMini, GetInstallFolder() + u"MiniSkins/Default/");
    ASSERT_EQ(1, m_player.OpenSkin());
    CTessarkWnd* pWnd = g_TessarkEngine.m_pMainWnd;
    ASSERT_NE(nullptr, pWnd);

    WNDCLASSW wc{};
    wc.lpfnWndProc = DisplayProc;
    wc.lpszClassName = u"Halvora Test Display";
    RegisterClassW(&wc);
    // Created small and without WS_VISIBLE, so the size and the visibility checked below have to
    // come from the player.
    m_zone.m_hDisplay = CreateWindowExW(0, wc.lpszClassName, u"", WS_CHILD, 0, 0, 10, 10, pWnd->GetSafeHwnd(), nullptr,
                                        nullptr, nullptr);
    CTessarkPlaceholder visualization;
    visualization.m_clsid = TessarkVisualizationClsid();
    visualization.m_rect = RECT{20, 10, 120, 60};
    // Command 6 answers with the display's handle before anything is attached; command 0 then does
    // the attaching.
    EXPECT_EQ(reinterpret_cast<intptr_t>(m_zone.m_hDisplay), m_player.ExecuteSkinCommand(1, pWnd, 6, &visualization));
    m_player.ExecuteSkinCommand(1, pWnd, 0, &visualization);
    EXPECT_EQ(pWnd->GetSafeHwnd(), m_player.GetAttachedDisplay());
    EXPECT_EQ(std::vector<HWND>{pWnd->GetSafeHwnd()}, m_zone.m_ahDisplayWindows) << "a main window's display";
    RECT rc{};
    GetWindowRect(m_zone.m_hDisplay, &rc);
    // The placeholder spans 20 to 120 by 10 to 60, so the display has to grow from 10 x 10 to 100
    // x 50.
    EXPECT_EQ(100, rc.right - rc.left);
    EXPECT_EQ(50, rc.bottom - rc.top);
    EXPECT_TRUE(IsWindowVisible(m_zone.m_hDisplay));
    // A second one finds the display taken.
    CTessarkPlaceholder second;
    second.m_clsid = TessarkVisualizationClsid();
    second.m_rect = RECT{0, 0, 30, 30};
    m_player.ExecuteSkinCommand(1, pWnd, 0, &second);
    GetWindowRect(m_zone.m_hDisplay, &rc);
    EXPECT_EQ(100, rc.right - rc.left) << "the first placeholder keeps it";
    // Translucent skins hide the display, opaque ones show it again.
    m_player.ExecuteSkinCommand(-1, nullptr, 5, reinterpret_cast<CTessarkItem*>(1));
    EXPECT_FALSE(IsWindowVisible(m_zone.m_hDisplay));
    // The item pointer serves as a flag in command 5: the value 1 above is no address and hides
    // the display, null shows it.
    m_player.ExecuteSkinCommand(-1, nullptr, 5, nullptr);
    EXPECT_TRUE(IsWindowVisible(m_zone.m_hDisplay));

    CTessarkPlaceholder tracklist;
    tracklist.m_clsid = TessarkTracklistClsid();
    tracklist.m_rect = RECT{10, 70, 210, 150};
    // The colours are set before the command, because the list created by it takes them over.
    tracklist.m_style.m_anColors[eTessarkText] = RGB(1, 2, 3);
    tracklist.m_style.m_anColors[eTessarkBackground] = RGB(4, 5, 6);
    m_player.ExecuteSkinCommand(1, pWnd, 0, &tracklist);
    CMiniViewPlaylistCtrl* pList = m_player.GetTracklist();
    ASSERT_NE(nullptr, pList);
    // The player writes the handle of the new list back into the placeholder.
    EXPECT_EQ(tracklist.m_hControl, pList->GetHwnd());
    EXPECT_EQ(pWnd->GetSafeHwnd(), GetParent(pList->GetHwnd()));
    EXPECT_TRUE(IsWindowVisible(pList->GetHwnd()));
    EXPECT_EQ(RGB(1, 2, 3), pList->colours.text);
    EXPECT_EQ(RGB(4, 5, 6), pList->colours.back);
    EXPECT_EQ(RGB(4, 5, 6), pList->colours.alternateRow);
    // An empty list publishes the whole range as the top.
    m_player.PublishTracklistPosition();
    EXPECT_DOUBLE_EQ(1.0, m_player.m_mapSliders["TracklistPosition"]);
    // A thumb as tall as its track moves nothing.
    CTessarkSlider slider;
    slider.m_strName = u"TracklistPosition";
    slider.m_rect = RECT{0, 0, 10, 40};
    // Track and thumb are both 40 high, which leaves a travel of 40 - 40 = 0 to divide by. Nothing
    // is compared afterwards; the call just has to get through.
    slider.m_thumb.m_rect = RECT{0, 0, 10, 40};
    m_player.ExecuteSkinCommand(2, pWnd, 2, &slider);

    CTessarkItem menuAt(eTessarkButton);
    // An empty rectangle stands for a point: its left and top become the menu's screen position.
    menuAt.m_rect = RECT{300, 200, 300, 200};
    m_player.ExecuteSkinCommand(-1, nullptr, 3, &menuAt);
    ASSERT_EQ(1u, m_player.m_aptMenus.size());
    EXPECT_EQ(300, m_player.m_aptMenus[0].x);
    EXPECT_EQ(200, m_player.m_aptMenus[0].y);
    EXPECT_TRUE(m_player.m_bMenuStyled) << "in the skin's menu style";

    m_player.CloseSkin();
    EXPECT_EQ(nullptr, m_player.GetTracklist());
    EXPECT_EQ(nullptr, m_player.GetAttachedDisplay());
    EXPECT_TRUE(m_zone.m_ahDisplayWindows.empty());
    // The display belongs to the test, so it is destroyed here, after the player has let go of it
    // and before its window class is unregistered.
    DestroyWindow(m_zone.m_hDisplay);
    UnregisterClassW(wc.lpszClassName, nullptr);
}

} // namespace
