#include "ui/skins/mini/SkinnedPlayerWnd.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "app/core/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkItems.h"
#include "ui/skins/engine/TessarkWnd.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/selection/SkinSelection.h"

namespace {

class CFakeZone final : public IMiniPlayerZone {
public:
    void PostZoneCommand(int nCode) override { m_anCommands.push_back(nCode); }
    double GetVolume() override { return m_dVolume; }
    void SetVolume(double dVolume) override { m_dVolume = dVolume; }
    double GetBalance() override { return m_dBalance; }
    void SetBalance(double dBalance) override { m_dBalance = dBalance; }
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

    std::vector<int> m_anCommands;
    std::vector<int> m_anSeeks;
    std::map<int, int> m_mapBands;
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
    std::map<std::string, double> m_mapSliders;
    std::vector<std::string> m_aEvents;

protected:
    void SetSkinSlider(const CWString& strName, double dPosition) override
    {
        m_mapSliders[strName.ToUtf8()] = dPosition;
    }
    void PostSkinEvent(const CWString& strEvent) override { m_aEvents.push_back(strEvent.ToUtf8()); }
};

class CSkinnedPlayerWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(request.m_strText);
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        m_player.CloseSkin();
        SetMessageBoxResponder(nullptr);
        kit_test::CKitTest::TearDown();
    }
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
        slider.m_rect = RECT{0, 0, 101, 10};
        slider.SetPosition(dPosition);
        m_player.ExecuteSkinCommand(2, nullptr, 2, &slider);
    }
    CFakeZone m_zone;
    CWatchedPlayer m_player{m_zone};
    std::vector<std::u16string> m_astrBoxes;
};

TEST_F(CSkinnedPlayerWndTest, ButtonsPostZoneCommandsWhateverTheCase)
{
    for (const char16_t* psz : {u"play", u"PLAY", u"Pause", u"stop", u"Next", u"previous", u"Unknown"})
        Press(psz);
    const std::vector<int> anExpected = {HVC_PLAY_PAUSE,  HVC_PLAY_PAUSE, HVC_PLAY_PAUSE,
                                         HVC_PLAYER_STOP, HVC_NEXT,       HVC_PREVIOUS};
    EXPECT_EQ(anExpected, m_zone.m_anCommands);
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
    const SCase kBands[] = {
        {u"EqSlider07", 7}, {u"eqslider3", 3}, {u"BassSliderX", 2}, {u"TrebleSlider", 9}, {u"Volume", -1},
    };
    for (const auto& c : kBands) {
        SCOPED_TRACE(CWString(c.pszName).ToUtf8());
        EXPECT_EQ(c.nBand, EqualizerBandOfSlider(c.pszName));
    }
    EXPECT_DOUBLE_EQ(-1.0, BalanceOfSliderPosition(0.0));
    EXPECT_NEAR(0.000015, BalanceOfSliderPosition(0.5), 1e-6);
    EXPECT_NEAR(1.00003, BalanceOfSliderPosition(1.0), 1e-5);

    Slide(u"volume", 0.5);
    EXPECT_NEAR(0.5, m_zone.m_dVolume, 0.02);
    Slide(u"EqSlider07", 1.0);
    EXPECT_EQ(100, m_zone.m_mapBands[7]);
    EXPECT_TRUE(m_zone.m_bEqualizerOn) << "a band switches the equalizer on";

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

    m_player.m_aEvents.clear();
    m_player.m_mapSliders.clear();
    m_zone.m_nDurationMs = 90000;
    m_zone.m_nElapsedMs = 30000;
    m_zone.m_mapBands[4] = 50;
    m_player.UpdateSkinState(0x40);
    const std::vector<std::string> aExpected = {"OnMixerChanged", "OnEqualizerChanged", "OnPlayStateChanged"};
    EXPECT_EQ(aExpected, m_player.m_aEvents) << "a track change updates everything";
    EXPECT_NEAR(0.3333, m_player.m_mapSliders["Position"], 1e-4);
    EXPECT_DOUBLE_EQ(0.25, m_player.m_mapSliders["Volume"]);
    EXPECT_DOUBLE_EQ(0.5, m_player.m_mapSliders["Balance"]);
    EXPECT_DOUBLE_EQ(0.75, m_player.m_mapSliders["EqSlider04"]);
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
    EXPECT_EQ(0, m_player.OpenSkin());
    EXPECT_EQ(GetInstallFolder() + u"MiniSkins/Default/", GetCurrentSkinPath(eSkinKindMini));
    EXPECT_TRUE(m_player.IsTessarkSkinOpen()) << "the previous skin is back";
    EXPECT_FALSE(m_astrBoxes.empty()) << "the failing skin said why";
}

} // namespace
