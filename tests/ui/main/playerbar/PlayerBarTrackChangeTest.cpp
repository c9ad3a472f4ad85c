// The player bar over a zone that plays through the player module, paced as a sound card plays
// but into no output: whenever the bar shows a file's title, the bit rate and sample rate it
// shows are that file's own, also while the next file is joined to the end of the current one
// and when the user starts another file while one plays.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "library/databases/CurPlaylistDB.h"
#include "library/storage/MediaFile.h"
#include "playback/engine/EngineWavTestSupport.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "PlayerBarTestSupport.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/playerbar/PlayerBarWnd.h"

namespace {

// Only the display's texts are read: no window, no layout.
class CDisplayTextsBar final : public CPlayerBarWnd {
public:
    void Layout() override {}
};

struct SShown {
    CWString strTitle;
    CWString strBitrate;
    CWString strSampleRate;
};

class PlayerBarTrackChangeTest : public CPlayerBarTest {
protected:
    void SetUp() override
    {
        CPlayerBarTest::SetUp();
        ASSERT_EQ(nullptr, Zone().GetPlaybackEngine(false));
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPlaybackEngineKeyName, kSettingsCreate));
        key.WriteString(u"Audio Output", u"fakesink");
        // The program's engine maker: the player module.
        SPlayerZoneServices services;
        services.fnPostCommand = [](int, intptr_t) { return TRUE; };
        services.fnSendCommand = [](int, intptr_t, int) { return LRESULT(0); };
        InstallPlayerZoneServices(std::move(services));
    }

    std::filesystem::path Path(const char* pszName) const { return HomePath() / pszName; }

    SShown Shown()
    {
        SShown shown;
        m_bar.ExpandTemplate(nullptr, u"[Name]", shown.strTitle);
        m_bar.ExpandTemplate(nullptr, u"[Bitrate]", shown.strBitrate);
        m_bar.ExpandTemplate(nullptr, u"[Sample Rate]", shown.strSampleRate);
        return shown;
    }

    // Pumps the UI thread with the program's clock following the real one, so that the zone's
    // timer and its count-down of the audible file run as they would; fnEachTurn runs after
    // every turn.
    bool PumpUntil(const std::function<bool()>& fnDone, const std::function<void()>& fnEachTurn)
    {
        auto last = std::chrono::steady_clock::now();
        return PumpEngineReportsUntil(fnDone, std::chrono::seconds(30), [&] {
            const auto now = std::chrono::steady_clock::now();
            const auto nMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            if (nMs > 0) {
                Clock().Advance(static_cast<uint64_t>(nMs));
                last += std::chrono::milliseconds(nMs);
            }
            fnEachTurn();
        });
    }

    CDisplayTextsBar m_bar;
};

TEST_F(PlayerBarTrackChangeTest, TheBarShowsThePlayingFilesOwnValuesAtEveryTrackChange)
{
    // The first file: 44.1 kHz stereo PCM, 1411 kbps. Opus decodes at 48 kHz and reports no bit
    // rate at all; the mono WAV file has its own. The engine reads about a second ahead of what
    // is heard and the zone refreshes its values every half second: three seconds each are shown
    // well before the engine asks for the next file (the tone's stereo samples make a mono file
    // twice as long).
    WriteEngineWav(Path("first.wav"), EngineTone(3 * kEngineRate, 440));
    WriteEngineWav(Path("mono.wav"), EngineTone(36000, 660), 24000, 1);
    WriteEngineWav(Path("opus-source.wav"), EngineTone(3 * kEngineRate, 660));
    const std::string strEncode = "gst-launch-1.0 -q filesrc location='" + Path("opus-source.wav").string() +
                                  "' ! wavparse ! audioconvert ! audioresample ! opusenc ! oggmux ! filesink "
                                  "location='" +
                                  Path("second.opus").string() + "'";
    ASSERT_EQ(0, std::system(strEncode.c_str()));

    struct SCase {
        const char* pszSecond;
        const char16_t* pszBitrate;
        const char16_t* pszSampleRate;
        bool bStartedByUser;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {"second.opus", u"", u"48.0", false, "joined to the end of the first: its own values, none known"},
        {"second.opus", u"", u"48.0", true, "played by the user while the first plays"},
        {"mono.wav", u"384", u"24.0", false, "joined to the end of the first: its own values"},
    };
    const SShown first{u"First", u"1411", u"44.1"};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const SShown second{u"Second", c.pszBitrate, c.pszSampleRate};
        CMediaFile* pFirst = AddFile(CWString::FromUtf8(Path("first.wav").string()).GetString(), u"First", u"", u"");
        CMediaFile* pSecond = AddFile(CWString::FromUtf8(Path(c.pszSecond).string()).GetString(), u"Second", u"", u"");
        CMediaInfoArray& list = Zone().GetCPLDB()->GetList();
        list.Clear();
        list.Append(pFirst->GetKey());
        list.Append(pSecond->GetKey());
        list.SetCurrent(0);
        Zone().GetCPLDB()->SetContinuousMode(kContinuousOff);

        bool bUserPlayed = false;
        bool bFirstSettled = false;
        bool bSecondSettled = false;
        SShown lastSecond;
        std::string strWrong;
        const auto check = [&] {
            const SShown shown = Shown();
            const SShown* pOwn = shown.strTitle == first.strTitle    ? &first
                                 : shown.strTitle == second.strTitle ? &second
                                                                     : nullptr;
            if (!pOwn)
                return;
            // Nothing known yet is empty (0 for the rate); anything shown is the file's own.
            const bool bOwn = (shown.strBitrate.IsEmpty() || shown.strBitrate == pOwn->strBitrate) &&
                              (shown.strSampleRate == u"0.0" || shown.strSampleRate == pOwn->strSampleRate);
            if (!bOwn && strWrong.empty())
                strWrong = shown.strTitle.ToUtf8() + " with " + shown.strBitrate.ToUtf8() + " kbps at " +
                           shown.strSampleRate.ToUtf8() + " kHz";
            if (pOwn == &first && shown.strBitrate == first.strBitrate && shown.strSampleRate == first.strSampleRate)
                bFirstSettled = true;
            if (c.bStartedByUser && !bUserPlayed && bFirstSettled) {
                bUserPlayed = true;
                ASSERT_EQ(1, Zone().PlayIndex(1));
            }
            if (pOwn == &second && shown.strSampleRate == second.strSampleRate) {
                bSecondSettled = true;
                lastSecond = shown;
            }
        };
        ASSERT_EQ(1, Zone().PlayIndex(0));
        ASSERT_NE(nullptr, Zone().GetPlaybackEngine(false)) << "the player module loads";
        // Once the second file shows its rate, the zone's timer (every half second) refreshes
        // its values at least once more before the test looks at them.
        std::optional<std::chrono::steady_clock::time_point> settledAt;
        EXPECT_TRUE(PumpUntil(
            [&] {
                if (bSecondSettled && !settledAt)
                    settledAt = std::chrono::steady_clock::now();
                return (settledAt && std::chrono::steady_clock::now() > *settledAt + std::chrono::milliseconds(700)) ||
                       !Zone().IsActive();
            },
            check));
        EXPECT_EQ("", strWrong) << "a title shown with values not its own";
        EXPECT_TRUE(bFirstSettled) << "the first file was shown with its values";
        ASSERT_TRUE(bSecondSettled) << "the second file was shown with its sample rate";
        EXPECT_EQ(second.strBitrate, lastSecond.strBitrate) << "the second file's own bit rate, after the change";
        Zone().Stop(1);
        PumpEngineReports();
    }
}

} // namespace
