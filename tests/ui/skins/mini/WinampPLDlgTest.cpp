/*
 * Checks the classic playlist window: its layout arithmetic, its list, files dropped on it and the
 * title of its shade bar. The fixture fills the zone's playlist with 30 songs, opens the main
 * window on a fake zone and takes the playlist window from it. Mouse input is injected at points
 * relative to that window, and the results are read from the list control, the zone's playlist or
 * the window's size. The list loads in the background, so tests that depend on its rows call
 * LoadedRows first. Playback state and titles come from the fake zone's fields, which the shade
 * bar test changes between calls.
 */
#include "ui/skins/mini/WinampPLDlg.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/Compositor.h"
#include "platform/window/InputInjector.h"
#include "support/ClassicSkinFixture.h"
#include "support/WavFixture.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/drop/DropTargetHost.h"
#include "ui/main/transfer/DragSource.h"
#include "ui/skins/mini/ClassicWindowGroup.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/MiniViewPlaylistCtrl.h"
#include "ui/skins/mini/WinampDlg.h"
#include "ui/skins/selection/SkinSelection.h"

namespace fs = std::filesystem;

namespace {

// Plain functions of numbers, checked without opening a window.
TEST(WinampPLLayout, GripSizesBottomPiecesAndThumb)
{
    struct SGrip {
        POINT pt;
        SIZE size;
    };
    // The window grows from 275 x 116 in steps of 25 by 29 and goes to the nearest step. 286 is 11
    // past 275 and stays, 287 is 12 past and becomes 300; likewise 129 stays at 116 and 130
    // becomes 145. A grip inside the smallest size gives the smallest size.
    const SGrip kGrips[] = {
        {{299, 140}, {300, 145}}, {{100, 50}, {275, 116}}, {{286, 129}, {275, 116}}, {{287, 130}, {300, 145}}};
    for (const auto& c : kGrips) {
        const SIZE size = PlaylistSizeFromGrip(c.pt);
        EXPECT_EQ(c.size.cx, size.cx) << c.pt.x;
        EXPECT_EQ(c.size.cy, size.cy) << c.pt.y;
    }
    struct SPieces {
        int w;
        std::vector<std::vector<int>> aanPieces; // x, width, source x
    };
    // The ends of the bottom bar take 125 pixels on the left and 150 on the right, so the pieces
    // must fill w - 275 from x = 125 on. At 375 that is 100 pixels, one piece of 75 and one of 25.
    // The order counts too: the wide piece is listed first although it lies to the right.
    const SPieces kWidths[] = {
        {275, {}},
        {325, {{125, 25, 179}, {150, 25, 179}}},
        {350, {{125, 75, 205}}},
        {375, {{150, 75, 205}, {125, 25, 179}}},
    };
    for (const auto& c : kWidths) {
        std::vector<std::vector<int>> aanPieces;
        for (const SPlaylistPiece& piece : PlaylistBottomPieces(c.w))
            aanPieces.push_back({piece.x, piece.nWidth, piece.xSource});
        EXPECT_EQ(c.aanPieces, aanPieces) << c.w;
    }
    // Fewer rows than a page: the thumb stays at the top.
    EXPECT_EQ(20, PlaylistThumbTop(3, 10, 0, 116));
    // Top row 10 of the 30 - 10 = 20 possible ones is 50 percent of the way, so the thumb is at 20
    // + 3400 / 100 = 54.
    EXPECT_EQ(20 + 50 * (145 - 77) / 100, PlaylistThumbTop(30, 10, 10, 145));
}

// A stopped zone, or one playing the given title.
class CPlaylistZone final : public IMiniPlayerZone {
public:
    void PostZoneCommand(int nCode) override { m_anCommands.push_back(nCode); }
    double GetVolume() override { return 0.5; }
    void SetVolume(double /*dVolume*/) override {}
    double GetBalance() override { return 0.0; }
    void SetBalance(double /*dBalance*/) override {}
    int GetEqualizerBand(int /*nBand*/) override { return 0; }
    void SetEqualizerBand(int /*nBand*/, int /*nValue*/) override {}
    bool IsEqualizerOn() override { return false; }
    void SetEqualizerOn(bool /*bOn*/) override {}
    bool CanSeek() override { return false; }
    int GetDurationMs() override { return m_nLengthMs; }
    int GetElapsedMs() override { return 0; }
    void SeekTo(int /*nPositionMs*/) override {}
    bool GetTrackInfo(CTrackInfoRecord& /*track*/) override { return false; }
    int GetPlayState() override { return m_nPlayState; }
    void GetStreamInfo(int& nBitRate, int& nSampleRate, int& nChannels) override
    {
        nBitRate = nSampleRate = nChannels = 0;
    }
    void GetTitleParts(int& nEntry, CWString& strArtist, CWString& strName) override
    {
        // The entry number opens the shade title, as in "7. SONG".
        nEntry = 7;
        strArtist = m_strArtist;
        strName = m_strName;
    }
    void AppendFiles(const std::vector<CWString>& /*astrPaths*/) override {}

    std::vector<int> m_anCommands;
    // The shade bar test uses 0 for stopped, 1 for paused and 2 for playing.
    int m_nPlayState = 0;
    // In milliseconds. While playing, 0 makes the shade title end in LIVE instead of a time.
    int m_nLengthMs = 0;
    CWString m_strArtist;
    CWString m_strName;
};

class CWinampPLDlgTest : public speciallists_test::CSpecialListsFixture {
protected:
    void SetUp() override
    {
        speciallists_test::CSpecialListsFixture::SetUp();
        const fs::path folder = HomePath() / "Harbor";
        ASSERT_TRUE(MakeClassicSkin(folder));
        SetCurrentSkinPath(eSkinKindMini, CWString::FromUtf8(folder.string()));
        // The playlist is filled before the window opens, so the list has its 30 songs to load
        // from the start.
        ZoneList().SetFiles(FilesOf(AddSongs(30)));
        m_spDlg = std::make_unique<CWinampDlg>(m_zone);
        ASSERT_TRUE(m_spDlg->Open());
        m_spDlg->Show(true);
        Pump();
        m_pPlaylist = m_spDlg->GetPlaylistWindow();
        ASSERT_TRUE(m_pPlaylist && ::IsWindowVisible(m_pPlaylist->GetSafeHwnd()));
        ASSERT_NE(nullptr, m_pPlaylist->GetList());
        RECT rc{};
        GetWindowRect(m_pPlaylist->GetSafeHwnd(), &rc);
        m_ptOrigin = POINT{rc.left, rc.top};
    }
    void TearDown() override
    {
        // The window goes first, then the dialog object, and Pump handles what is still queued
        // before the base fixture is taken down.
        m_spDlg->DestroyWindow();
        m_spDlg.reset();
        Pump();
        speciallists_test::CSpecialListsFixture::TearDown();
    }
    void MoveTo(POINT pt) { CInputInjector::MoveMouse(m_ptOrigin.x + pt.x, m_ptOrigin.y + pt.y); }
    void Button(EKeyAction eAction)
    {
        CInputInjector::MouseButton(EMouseButton::Left, eAction);
        Pump();
    }
    void Click(POINT pt)
    {
        MoveTo(pt);
        Button(EKeyAction::Press);
        Button(EKeyAction::Release);
    }
    // Waits for the list's background load.
    int LoadedRows()
    {
        // Gives up after 200 rounds of 10 ms sleep, about two seconds, and returns the count
        // reached, so the caller has to compare it. Pump is called in each round to keep messages
        // moving while the rows arrive.
        for (int i = 0; i < 200 && m_pPlaylist->GetList()->GetRowCount() < ZoneList().GetList().GetCount(); ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_pPlaylist->GetList()->GetRowCount();
    }

    // Declared before m_spDlg, so that it is destroyed after the dialog that refers to it.
    CPlaylistZone m_zone;
    // Held by pointer because the drop test replaces the dialog with a second one.
    std::unique_ptr<CWinampDlg> m_spDlg;
    CWinampPLDlg* m_pPlaylist = nullptr;
    POINT m_ptOrigin{};
};

TEST_F(CWinampPLDlgTest, ShowsTheZonePlaylistUnderTheEqualizerAndResizesInSteps)
{
    RECT rcMain{};
    GetWindowRect(m_spDlg->GetSafeHwnd(), &rcMain);
    EXPECT_EQ(rcMain.left, m_ptOrigin.x);
    // 116 is the height of the equalizer, which is docked between the main window and this one.
    EXPECT_EQ(rcMain.bottom + 116, m_ptOrigin.y) << "below the equalizer";
    EXPECT_EQ(30, LoadedRows());

    const fs::path shot = HomePath() / "classic-playlist.png";
    m_pPlaylist->UpdateWindow();
    Pump();
    ASSERT_TRUE(CCompositor::Get().SaveWindowPng(m_pPlaylist->GetSafeHwnd(), shot.string()));
    // When the variable names an existing folder, the picture is copied there as well; a copy from
    // an earlier run is replaced.
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SCREENSHOTS"))
        fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing);

    // The grip dragged to (299, 140): 300 x 145; the list follows.
    MoveTo(POINT{270, 110});
    Button(EKeyAction::Press);
    MoveTo(POINT{299, 140});
    Pump();
    Button(EKeyAction::Release);
    RECT rc{};
    GetWindowRect(m_pPlaylist->GetSafeHwnd(), &rc);
    EXPECT_EQ(300, rc.right - rc.left);
    EXPECT_EQ(145, rc.bottom - rc.top);
    RECT rcList{};
    GetWindowRect(m_pPlaylist->GetList()->GetHwnd(), &rcList);
    // The frame takes 32 pixels of the width and 58 of the height, which leaves the list 268 x 87.
    EXPECT_EQ(300 - 32, rcList.right - rcList.left);
    EXPECT_EQ(145 - 58, rcList.bottom - rcList.top);

    // A click low on the scroll track moves the thumb and scrolls the list.
    Click(POINT{300 - 11, 145 - 45});
    EXPECT_GT(m_pPlaylist->GetList()->GetTopRow(), 0);

    // SEL then REM empties the zone's playlist.
    Click(POINT{14 + 2 * 29 + 5, 145 - 20});
    Click(POINT{14 + 29 + 5, 145 - 20});
    EXPECT_EQ(0, ZoneList().GetList().GetCount());
}

TEST_F(CWinampPLDlgTest, TheWheelPagesTheListAndItsMenuActsOnTheSelection)
{
    ASSERT_EQ(30, LoadedRows());
    CMiniViewPlaylistCtrl& list = *m_pPlaylist->GetList();
    // The expected step in pixels, worked out from the list's present height with the fraction
    // dropped.
    const int nPage = 7 * list.GetClientRect().Height() / 8;
    ASSERT_GT(nPage, 0);
    // The pointer is put over the list before the wheel turns.
    MoveTo(POINT{100, 50});
    Pump();
    CInputInjector::Wheel(-120);
    Pump();
    EXPECT_EQ(nPage, list.GetScrollY()) << "one notch down, seven eighths of the list";
    CInputInjector::Wheel(120);
    Pump();
    EXPECT_EQ(0, list.GetScrollY());

    // 1003 selects all 30 rows and 1004 clears the selection again, so that 1002 then runs with
    // nothing selected.
    list.RunMenuChoice(1003);
    EXPECT_EQ(30u, list.GetSelectedRows().size());
    list.RunMenuChoice(1004);
    EXPECT_TRUE(list.GetSelectedRows().empty());
    list.RunMenuChoice(1002);
    EXPECT_EQ(30, ZoneList().GetList().GetCount()) << "nothing selected, nothing removed";
}

// On the playlist window and on the main face alike.
TEST_F(CWinampPLDlgTest, FilesDroppedOnTheWindowJoinTheZonesPlaylist)
{
    ASSERT_EQ(30, LoadedRows());
    ASSERT_TRUE(g_pCore->CreateTools());
    InstallTransferTools();
    // The program's main UI takes the classic windows' drops as the player bar takes its own.
    std::map<HWND, std::unique_ptr<CMediaDropTargetHost>> mapDrops;
    SetClassicDropHandler([&mapDrops](HWND hWnd, bool bAccept) {
        // The first call for a window creates its drop target; later calls for the same window
        // reuse it, with accepting switched on or off.
        auto& spDrop = mapDrops[hWnd];
        if (!spDrop)
            spDrop = std::make_unique<CMediaDropTargetHost>();
        (void)spDrop->EnableDrop(hWnd, bAccept, nullptr);
    });
    // The dialog from SetUp was opened before the handler was set, so a new one is opened with the
    // handler in place. m_pPlaylist still points into the old dialog; from here on the playlist
    // window is taken from the new one.
    m_spDlg->DestroyWindow();
    m_spDlg = std::make_unique<CWinampDlg>(m_zone);
    ASSERT_TRUE(m_spDlg->Open());
    m_spDlg->Show(true);
    Pump();
    RECT rcPlaylist{};
    GetWindowRect(m_spDlg->GetPlaylistWindow()->GetSafeHwnd(), &rcPlaylist);
    m_ptOrigin = POINT{rcPlaylist.left, rcPlaylist.top};
    RECT rcMain{};
    GetWindowRect(m_spDlg->GetSafeHwnd(), &rcMain);
    // Screen points, one on the playlist window and one on the main window.
    const POINT aptDrops[] = {{m_ptOrigin.x + 100, m_ptOrigin.y + 10}, {rcMain.left + 150, rcMain.top + 60}};
    for (int i = 0; i < int(std::size(aptDrops)); ++i) {
        const fs::path song = HomePath() / ("dropped " + std::to_string(i) + ".wav");
        WriteTestWav(song);
        SDesktopDrop drop;
        drop.ptScreen = aptDrops[i];
        drop.aFiles = {CWString::FromUtf8(song.string())};
        // The drop asks what to do: Play, Add or Import; Add appends.
        PostToUiThread([] {
            VXMenu* pMenu = VXMenu::GetCurrentMenu();
            ASSERT_NE(pMenu, nullptr) << "no menu asked";
            pMenu->Choose(pMenu->GetRoot()->GetItem(1));
        });
        DropFromDesktop(drop);
        Pump();
        const CMediaInfoArray& list = ZoneList().GetList();
        // The songs add up over the loop: 31 after the first drop and 32 after the second, with
        // the new one last, at index 30 + i.
        ASSERT_EQ(31 + i, list.GetCount()) << "drop " << i;
        EXPECT_EQ(CWString::FromUtf8(song.string()), list.GetFileAt(30 + i)->GetString(u"Filename"));
    }
    m_spDlg->DestroyWindow();
    // The handler refers to mapDrops, a local of this test, so it is removed before the map goes
    // out of scope.
    SetClassicDropHandler({});
}

TEST_F(CWinampPLDlgTest, ShadeBarTitles)
{
    const CWString strStopped = m_pPlaylist->BuildShadeTitle();
    CWString strUpper = strStopped;
    strUpper.MakeUpper();
    EXPECT_FALSE(strStopped.IsEmpty());
    EXPECT_EQ(strUpper, strStopped) << "the product name, upper-cased";
    m_zone.m_nPlayState = 1;
    EXPECT_EQ(strStopped, m_pPlaylist->BuildShadeTitle()) << "paused shows the product name too";

    // "7. " and 48 more characters: 41 characters, the ellipsis cell, a space and LIVE.
    m_zone.m_nPlayState = 2;
    m_zone.m_strArtist = u"abcdefghijklmnopqrstuvw";
    m_zone.m_strName = u"abcdefghijklmnopqrstuv";
    const CWString strLong = m_pPlaylist->BuildShadeTitle();
    // The title has 47 cells and its right part starts at cell 43. "7. " with 23 letters, " - "
    // and 12 letters makes 41, then come the ellipsis, a space and the four of LIVE.
    EXPECT_EQ(CWString(u"7. ABCDEFGHIJKLMNOPQRSTUVW - ABCDEFGHIJKL") + CWString(u"\x85") + u" LIVE", strLong);
    m_zone.m_strArtist.Empty();
    m_zone.m_strName = u"song";
    m_zone.m_nLengthMs = 125000;
    // With no artist the dash is dropped as well. "7. SONG" takes 7 cells, so 36 spaces bring the
    // time to cell 43; 125000 ms is 2 minutes and 5 seconds.
    EXPECT_EQ(CWString(u"7. SONG") + CWString(std::u16string(43 - 7, u' ').c_str()) + u"2:05",
              m_pPlaylist->BuildShadeTitle());

    // A double click on the title bar shades the window to 14 pixels, and again restores it.
    MoveTo(POINT{100, 5});
    Button(EKeyAction::Press);
    Button(EKeyAction::Release);
    Button(EKeyAction::Press);
    Button(EKeyAction::Release);
    ASSERT_TRUE(m_pPlaylist->IsShaded());
    RECT rc{};
    GetWindowRect(m_pPlaylist->GetSafeHwnd(), &rc);
    EXPECT_EQ(kPlaylistShadeHeight, rc.bottom - rc.top);
    // This way back goes through SetShade and not through the mouse; the window must return to its
    // full height of 116.
    m_pPlaylist->SetShade(false);
    GetWindowRect(m_pPlaylist->GetSafeHwnd(), &rc);
    EXPECT_EQ(116, rc.bottom - rc.top);
}

} // namespace
