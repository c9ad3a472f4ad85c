/*
 * Checks the classic equalizer window from its position arithmetic up to its mouse and wheel
 * handling. The fixture writes a skin into the test's home folder, opens the main window on a fake
 * zone and takes the equalizer window from it. Injected input then runs through the real windows,
 * and the results are read back from the slider positions, the main window's title, a screenshot
 * or the zone's fields. Slider positions run from 0 at the top to 63 at the bottom, while the zone
 * holds 100 to -100, with the preamp in slot 0 and band n in slot n + 1. Injected mouse input
 * needs a Pump before its effect can be checked.
 */
#include "ui/skins/mini/WinampEQDlg.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/window/Compositor.h"
#include "platform/window/InputInjector.h"
#include "support/ClassicSkinFixture.h"
#include "ui/skins/engine/SkinImage.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/WinampDlg.h"
#include "ui/skins/selection/SkinSelection.h"

namespace fs = std::filesystem;

namespace {

// A zone whose mixer keeps what it is given, limited as the player's mixer limits it.
class CEqualizerZone final : public IMiniPlayerZone {
public:
    void PostZoneCommand(int nCode) override { m_anCommands.push_back(nCode); }
    double GetVolume() override { return m_dVolume; }
    void SetVolume(double dVolume) override { m_dVolume = dVolume; }
    double GetBalance() override { return m_dBalance; }
    void SetBalance(double dBalance) override { m_dBalance = dBalance; }
    int GetEqualizerBand(int nBand) override { return m_anBands[nBand]; }
    // The limit matters at the bottom of a slider: position 63 asks for -103 and -100 is stored.
    // The index is not checked, so nBand must stay within 0 to 10.
    void SetEqualizerBand(int nBand, int nValue) override { m_anBands[nBand] = std::clamp(nValue, -100, 100); }
    bool IsEqualizerOn() override { return m_bOn; }
    void SetEqualizerOn(bool bOn) override { m_bOn = bOn; }
    bool CanSeek() override { return false; }
    int GetDurationMs() override { return 0; }
    int GetElapsedMs() override { return 0; }
    void SeekTo(int /*nPositionMs*/) override {}
    bool GetTrackInfo(CTrackInfoRecord& /*track*/) override { return false; }
    int GetPlayState() override { return 0; }
    void GetStreamInfo(int& nBitRate, int& nSampleRate, int& nChannels) override
    {
        nBitRate = nSampleRate = nChannels = 0;
    }
    void GetTitleParts(int& nEntry, CWString& strArtist, CWString& strName) override
    {
        nEntry = 0;
        strArtist.Empty();
        strName.Empty();
    }
    void AppendFiles(const std::vector<CWString>& /*astrPaths*/) override {}

    // Codes are kept in the order they arrive, so a test can check both which commands were sent
    // and that no others were.
    std::vector<int> m_anCommands;
    int m_anBands[11] = {};
    bool m_bOn = false;
    double m_dVolume = 0.5;
    double m_dBalance = 0.0;
};

TEST(WinampEQMapping, PositionsValuesAndLevelTexts)
{
    struct SCase {
        int nPosition;
        int nValue;
    };
    // The bottom asks for -103, which the mixer limits.
    const SCase kCases[] = {{0, 100}, {31, 0}, {32, -3}, {16, 48}, {63, -103}};
    for (const auto& c : kCases) {
        EXPECT_EQ(c.nValue, EqualizerValueOfPosition(c.nPosition)) << c.nPosition;
        // -103 lies outside the mixer's range, so it is left out of the way back; the limited
        // value -100 is checked on its own below.
        if (c.nValue >= -100)
            EXPECT_EQ(c.nPosition, EqualizerPositionOfValue(c.nValue)) << c.nValue;
    }
    EXPECT_EQ(62, EqualizerPositionOfValue(-100)) << "the limited bottom reads back one step up";
    // Five units of value make one dB, so -3 reads -0.6. Position 63 reads -20.0 and not -20.6,
    // because the text uses the limited value.
    EXPECT_EQ(CWString(u"EQ: 60HZ: -0.6 DB"), EqualizerLevelText(1, 32));
    EXPECT_EQ(CWString(u"EQ: PREAMP: +20.0 DB"), EqualizerLevelText(0, 0));
    EXPECT_EQ(CWString(u"EQ: 16KHZ: -20.0 DB"), EqualizerLevelText(10, 63));
    EXPECT_EQ(CWString(u"EQ: 1KHZ: +0.0 DB"), EqualizerLevelText(5, 31));
    EXPECT_EQ(0, EqualizerPositionFromY(0));
    EXPECT_EQ(63, EqualizerPositionFromY(500));
    // The track starts at y = 43 and its 52 pixels cover 64 positions: 17 * 64 / 52 gives 20.
    // Points above or below the track stop at 0 and 63, as the two checks before this show.
    EXPECT_EQ((60 - 43) * 64 / 52, EqualizerPositionFromY(60));
}

class CWinampEQDlgTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // The skin has to exist and be selected before Open, so that the windows come up with it.
        const fs::path folder = HomePath() / "Harbor";
        ASSERT_TRUE(MakeClassicSkin(folder));
        SetCurrentSkinPath(eSkinKindMini, CWString::FromUtf8(folder.string()));
        ASSERT_TRUE(m_dlg.Open());
        m_dlg.Show(true);
        Pump();
        m_pEqualizer = m_dlg.GetEqualizerWindow();
        ASSERT_TRUE(m_pEqualizer && ::IsWindowVisible(m_pEqualizer->GetSafeHwnd()));
        RECT rc{};
        GetWindowRect(m_pEqualizer->GetSafeHwnd(), &rc);
        // Mouse points in the tests are relative to this corner. It is read once, so the tests
        // count on the equalizer's top left corner staying where it is.
        m_ptOrigin = POINT{rc.left, rc.top};
    }
    void TearDown() override
    {
        m_dlg.DestroyWindow();
        Pump();
        kit_test::CKitTest::TearDown();
    }
    // Only moves the pointer. A test that checks the effect of a drag step calls Pump itself;
    // Click leaves that to Button.
    void MoveTo(POINT pt) { CInputInjector::MoveMouse(m_ptOrigin.x + pt.x, m_ptOrigin.y + pt.y); }
    void Button(EKeyAction eAction, EMouseButton eButton = EMouseButton::Left)
    {
        CInputInjector::MouseButton(eButton, eAction);
        Pump();
    }
    void Click(POINT pt, EMouseButton eButton = EMouseButton::Left)
    {
        MoveTo(pt);
        Button(EKeyAction::Press, eButton);
        Button(EKeyAction::Release, eButton);
    }

    // Declared before m_dlg, which refers to it: members are built in this order and destroyed in
    // reverse, so the zone outlives the dialog.
    CEqualizerZone m_zone;
    CWinampDlg m_dlg{m_zone};
    // Belongs to m_dlg and is never deleted here.
    CWinampEQDlg* m_pEqualizer = nullptr;
    POINT m_ptOrigin{};
};

TEST_F(CWinampEQDlgTest, OpensDockedUnderTheMainWindowAndDrawsItsSliders)
{
    RECT rcMain{};
    GetWindowRect(m_dlg.GetSafeHwnd(), &rcMain);
    EXPECT_EQ(rcMain.left, m_ptOrigin.x);
    EXPECT_EQ(rcMain.bottom, m_ptOrigin.y);

    m_zone.m_anBands[3] = 100; // band 2 at the top
    // Writing to the zone's array tells the window nothing; this notification makes it take over
    // the new value.
    m_dlg.OnPlayerNotify(0x10);
    EXPECT_EQ(0, m_pEqualizer->GetBandPosition(2));
    const fs::path shot = HomePath() / "classic-equalizer.png";
    m_pEqualizer->UpdateWindow();
    Pump();
    ASSERT_TRUE(CCompositor::Get().SaveWindowPng(m_pEqualizer->GetSafeHwnd(), shot.string()));
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SCREENSHOTS"))
        fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing);
    CTessarkImage face;
    ASSERT_TRUE(face.Load(CWString::FromUtf8(shot.string())));
    CTessarkImage bitmap;
    ASSERT_TRUE(bitmap.Load(CWString::FromUtf8((HomePath() / "Harbor" / "EQMain.bmp").string())));
    const auto At = [](const CTessarkImage& image, int x, int y) {
        // The mask drops the top byte, so that only the colour is compared. Nothing checks x and y
        // against the image, which is why the face's size is asserted before the first use.
        return image.GetPixels()[static_cast<size_t>(y) * image.GetWidth() + x] & 0xFFFFFF;
    };
    ASSERT_EQ(275, face.GetWidth());
    ASSERT_EQ(116, face.GetHeight());
    // Band 2's thumb at the top, band 3's in the middle (from the thumb's cell at (0, 164)).
    const RECT rcBand2 = EqualizerBandRect(2);
    const RECT rcBand3 = EqualizerBandRect(3);
    // The sample lies 5 pixels right and 5 down in the thumb's cell, and the thumb is drawn one
    // pixel right of the band's rectangle, hence 6 on the face. Band 3 is at value 0, position 31,
    // so its thumb sits 31 * 52 / 64 = 25 pixels lower.
    EXPECT_EQ(At(bitmap, 5, 169), At(face, rcBand2.left + 6, rcBand2.top + 5));
    EXPECT_EQ(At(bitmap, 5, 169), At(face, rcBand3.left + 6, rcBand3.top + 31 * 52 / 64 + 5));
    // Band 3's own top must look different, otherwise the two checks above could pass on a plain
    // background.
    EXPECT_NE(At(bitmap, 5, 169), At(face, rcBand3.left + 6, rcBand3.top + 5));
    // The equalizer is off: the ON button's cell at x = 10.
    EXPECT_EQ(At(bitmap, 10 + 12, 119 + 6), At(face, 14 + 12, 18 + 6));
}

TEST_F(CWinampEQDlgTest, DraggingClickingAndRightClickingTheSliders)
{
    // The preamp dragged to the top: +20 dB in the main window's title, the equalizer on.
    MoveTo(POINT{28, 80});
    Button(EKeyAction::Press);
    // y = 35 is above the track's start at 43, so the position stops at 0, which is value 100.
    MoveTo(POINT{28, 35});
    Pump();
    EXPECT_EQ(CWString(u"EQ: PREAMP: +20.0 DB"), m_dlg.GetDisplayedTitle());
    EXPECT_TRUE(m_zone.m_bOn);
    Button(EKeyAction::Release);
    EXPECT_EQ(100, m_zone.m_anBands[0]);
    EXPECT_NE(CWString(u"EQ: PREAMP: +20.0 DB"), m_dlg.GetDisplayedTitle()) << "cleared at the release";

    // Pressed on band 3 and dragged sideways over band 4: band 4 moves, band 3 stays.
    const RECT rcBand3 = EqualizerBandRect(3);
    const RECT rcBand4 = EqualizerBandRect(4);
    MoveTo(POINT{rcBand3.left + 5, 70});
    Button(EKeyAction::Press);
    // Read after the press, because the press itself already moves band 3 to the pointer.
    const int nBand3 = m_pEqualizer->GetBandPosition(3);
    MoveTo(POINT{rcBand4.left + 5, 45});
    Pump();
    // (45 - 43) * 64 / 52 gives position 2.
    EXPECT_EQ(EqualizerPositionFromY(45), m_pEqualizer->GetBandPosition(4));
    EXPECT_EQ(nBand3, m_pEqualizer->GetBandPosition(3));
    Button(EKeyAction::Release);

    // A right click sets a band to 0 dB; the lower label moves every band to the bottom and
    // leaves the preamp alone.
    Click(POINT{rcBand4.left + 5, 60}, EMouseButton::Right);
    // A left press at y = 60 would give position 20, so 31 shows that the right button ignores the
    // pointer's height.
    EXPECT_EQ(31, m_pEqualizer->GetBandPosition(4));
    EXPECT_EQ(0, m_zone.m_anBands[5]);
    Click(POINT{50, 100});
    for (int i = 0; i < kClassicEqualizerBands; ++i) {
        // The window keeps the position it was given: -100 converted back from the zone would read
        // 62.
        EXPECT_EQ(63, m_pEqualizer->GetBandPosition(i)) << i;
        EXPECT_EQ(-100, m_zone.m_anBands[i + 1]) << i;
    }
    EXPECT_EQ(0, m_pEqualizer->GetPreampPosition());

    // The ON button flips the equalizer; PRESETS asks for the DSP window.
    Click(POINT{20, 24});
    // The preamp drag at the start switched the equalizer on, so a single click switches it off.
    EXPECT_FALSE(m_zone.m_bOn);
    Click(POINT{230, 24});
    // The whole list is compared, so this also shows that no slider or label in this test sent a
    // command.
    EXPECT_EQ(std::vector<int>{10016}, m_zone.m_anCommands);
}

TEST_F(CWinampEQDlgTest, ShadeBarMovesItsNeighboursAndTakesTheWheel)
{
    // The wheel changes the volume only while the window is shaded.
    SendMessageW(m_pEqualizer->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_TRUE(m_zone.m_anCommands.empty());

    // The main window docked under the equalizer follows it up by 102 pixels.
    RECT rcMain{};
    GetWindowRect(m_dlg.GetSafeHwnd(), &rcMain);
    // 116 is the equalizer's full height, so the main window's top edge now touches the
    // equalizer's bottom edge.
    m_dlg.SetWindowPos(nullptr, m_ptOrigin.x, m_ptOrigin.y + 116, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    MoveTo(POINT{100, 5});
    Button(EKeyAction::Press);
    Button(EKeyAction::Release);
    // The second press at the same spot makes this a double click, which shades the window.
    Button(EKeyAction::Press);
    Button(EKeyAction::Release);
    ASSERT_TRUE(m_pEqualizer->IsShaded());
    RECT rc{};
    GetWindowRect(m_pEqualizer->GetSafeHwnd(), &rc);
    EXPECT_EQ(kEqualizerShadeHeight, rc.bottom - rc.top);
    GetWindowRect(m_dlg.GetSafeHwnd(), &rcMain);
    // 116 - 102 = 14, the height of the shaded bar, so the two windows still touch.
    EXPECT_EQ(m_ptOrigin.y + 14, rcMain.top);

    SendMessageW(m_pEqualizer->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    // The cast to WORD keeps the sign bits of -120 within the high word, where the window reads
    // them as a signed distance.
    SendMessageW(m_pEqualizer->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ((std::vector<int>{10018, 10019}), m_zone.m_anCommands);

    // The shade bar's volume slider: its text shows while dragged.
    MoveTo(POINT{62, 7});
    Button(EKeyAction::Press);
    MoveTo(POINT{62 + 47, 7});
    Pump();
    EXPECT_EQ(CWString(u"VOLUME: 50%"), m_dlg.GetDisplayedTitle());
    Button(EKeyAction::Release);
    // The slider moves in whole pixels, so the volume need not be exactly one half.
    EXPECT_NEAR(0.5, m_zone.m_dVolume, 0.01);

    m_pEqualizer->SetShade(false);
    GetWindowRect(m_dlg.GetSafeHwnd(), &rcMain);
    EXPECT_EQ(m_ptOrigin.y + 116, rcMain.top);
}

} // namespace
