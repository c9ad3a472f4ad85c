/*
 * Reads the track texts and the equalizer through the mini player's view of the current zone. The
 * fixture adds the library fields that the texts need to the test database; the tests then store
 * values in a media file, put the fake engine into a state and compare the record field by field.
 * File and engine are given different bit rates and lengths, so each expectation shows which of
 * the two was asked. The equalizer test uses two player objects to show that the settings live
 * outside both.
 */
#include "ui/skins/mini/MiniPlayerZone.h"

#include <gtest/gtest.h>

#include "../../main/playerbar/PlayerBarTestSupport.h"
#include "core/TextFormat.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/EqualizerSettings.h"
#include "playback/zones/PlayerZone.h"
#include "system/tools/ProductInfo.h"

namespace {

class MiniPlayerZoneTest : public CPlayerBarTest {
protected:
    void SetUp() override
    {
        CPlayerBarTest::SetUp();
        // The file values are stored under these names later, so the fields have to be in the
        // database before a test adds its file.
        for (const char16_t* pszField : {u"Track #", u"Genre", u"Date", u"Comment", u"Copyright", u"Bitrate"}) {
            auto* pField = new CLibraryField(&Db());
            pField->m_strName = pszField;
            pField->m_strDisplayName = pszField;
            Db().GetFieldArray()->AddField(pField, MergeNone);
        }
    }
    // Fetches a fresh record and checks the return value on the way; pass false where no track is
    // expected.
    CTrackInfoRecord Track(bool bExpected = true)
    {
        CTrackInfoRecord track;
        EXPECT_EQ(bExpected, m_player.GetTrackInfo(track));
        return track;
    }
    static std::string Field(const CTrackInfoRecord& track, int nIndex) { return track.m_astrFields[nIndex].ToUtf8(); }

    CCurrentZoneMiniPlayer m_player;
};

TEST_F(MiniPlayerZoneTest, TheTrackTextsComeFromTheFileAndFromTheEngineWhileItPlays)
{
    CMediaFile* pFile = AddFile(u"/music/a.mp3", u"Song", u"Band", u"Record");
    for (const auto& [pszField, pszValue] : {std::pair{u"Track #", u"7"},
                                             {u"Genre", u"Jazz"},
                                             {u"Date", u"1999"},
                                             {u"Comment", u"late"},
                                             {u"Copyright", u"(c) Band"},
                                             {u"Bitrate", u"256"}})
        pFile->SetString(pszField, pszValue, false);
    pFile->SetInt64(u"Duration", 200, false);
    // The file is in the library by now, but nothing has been played, so there is no track to
    // report.
    Track(false);

    PlayFile(pFile, eEnginePlaying, 30500, 90000);
    // Set after PlayFile and different from the file's 256, so the "320" below can only come from
    // the engine.
    Engine().m_nBitrate = 320;
    Engine().m_nSampleRate = 44100;
    CTrackInfoRecord track = Track();
    // The order is that of m_astrFields. The times are in whole seconds: 30500 ms of 90000 ms give
    // 30 elapsed, 60 remaining and 90 in total, and the file's own 200 is ignored while the engine
    // plays. The 44100 Hz appear as "44.1".
    const std::string astrPlaying[kTrackInfoFields] = {"Band",
                                                       "Record",
                                                       "Song",
                                                       "7",
                                                       "Jazz",
                                                       "1999",
                                                       "late",
                                                       FormatDuration2(30, 1).ToUtf8(),
                                                       FormatDuration2(60, 1).ToUtf8(),
                                                       FormatDuration2(90, 1).ToUtf8(),
                                                       "320",
                                                       "44.1",
                                                       "0",
                                                       "1",
                                                       "1",
                                                       "(c) Band"};
    for (int i = 0; i < kTrackInfoFields; ++i)
        EXPECT_EQ(astrPlaying[i], Field(track, i)) << "field " << i;

    // Stopped: the file's own bit rate and length, nothing elapsed.
    PlayFile(pFile, eEngineStopped, 0, 0);
    track = Track();
    // Fields 7, 8 and 9 are elapsed, remaining and total. The remaining time is zero too, not the
    // full 200 seconds.
    EXPECT_EQ(FormatDuration2(0, 1).ToUtf8(), Field(track, 7));
    EXPECT_EQ(FormatDuration2(0, 1).ToUtf8(), Field(track, 8));
    EXPECT_EQ(FormatDuration2(200, 1).ToUtf8(), Field(track, 9));
    EXPECT_EQ("256", Field(track, 10));
    EXPECT_EQ("0", Field(track, 11));

    // Playing a stream of no known length.
    PlayFile(pFile, eEnginePlaying, 5000, 0);
    track = Track();
    // With an engine length of 0 the remaining and total times give way to a product text, and the
    // file's 200 seconds are not used instead.
    EXPECT_EQ(GetProductText(52).ToUtf8(), Field(track, 8));
    EXPECT_EQ(GetProductText(52).ToUtf8(), Field(track, 9));
}

TEST_F(MiniPlayerZoneTest, TheEqualizerIsTheMixersWhichEveryPlayerShares)
{
    // Written through one player and read back through another. The -250 is cut to -100, and band
    // 11 lies one past the last valid index, 10, so the write is dropped and the read gives 0.
    m_player.SetEqualizerBand(7, 100);
    m_player.SetEqualizerBand(2, -250);
    m_player.SetEqualizerBand(11, 50);
    m_player.SetEqualizerOn(true);
    CCurrentZoneMiniPlayer other;
    EXPECT_TRUE(other.IsEqualizerOn());
    EXPECT_EQ(100, other.GetEqualizerBand(7));
    EXPECT_EQ(-100, other.GetEqualizerBand(2)) << "values are clamped";
    EXPECT_EQ(0, other.GetEqualizerBand(11)) << "there are eleven bands";
    EXPECT_EQ(100, GetEqualizerBand(7)) << "the mixer's own settings";
    other.SetEqualizerOn(false);
    EXPECT_FALSE(m_player.IsEqualizerOn());
}

} // namespace
