/*
 * Checks how one zone turns user commands, play requests and engine reports into playback,
 * playlist moves, status text and messages. A test fills the zone's list, starts it with PlayIndex
 * or PlayFiles, then plays the engine's part by setting the fake engine's fields and calling the
 * zone's callbacks. Follow-up work such as starting the next file is queued, so Pump must run
 * before the result is read. Timers run on a fake clock: advance it first, then pump. What the
 * zone did is read from the engine's m_aPlayed list and the recorded commands and messages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "library/databases/CurPlaylistDB.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/files/DVDPaths.h"
#include "ZonesTestSupport.h"

namespace {

class PlayerZoneTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        MakeZones(1);
    }

    // The engine finished the playing file by itself.
    void EndOfStream(int nZone = 0)
    {
        // The state is set before the report so that the zone finds a stopped engine when it is
        // called. Pump then runs what the zone queued in reply, for instance the start of the next
        // file.
        Engine(nZone).m_nState = eEngineStopped;
        int nCanPlayNext = -1;
        Zone(nZone).OnEnginePlaybackComplete(&Engine(nZone), &nCanPlayNext);
        Pump();
    }

    // The playing position as the now-playing state last saw it.
    void PlayedFor(int nMs, int nZone = 0)
    {
        Engine(nZone).m_nPositionMs = nMs;
        // Changing the fake engine alone is not enough: Previous decides by the position the
        // now-playing state holds, and this update carries it there.
        Zone(nZone).GetNowPlaying().Update(false, false, false);
    }

    int CurrentIndex(int nZone = 0) { return Playlist(nZone).GetList().GetCurrent(); }
};

TEST_F(PlayerZoneTest, ARequestReplacesTheListAndPlaysItsStartFile)
{
    CMediaInfoArray files(&Db());
    for (const char16_t* pszName : {u"/m/one.wav", u"/m/two.wav", u"/m/three.wav"})
        files.Append(AddAudio(pszName)->GetKey());
    // The current entry of the request's list is the file to start with, so the second file plays
    // although three are added.
    files.SetCurrent(1);
    CPlayRequest request(files, kInsertReplace);
    Zone().PlayFiles(request);
    EXPECT_EQ(3, Playlist().GetList().GetCount());
    EXPECT_EQ(1, CurrentIndex());
    ASSERT_EQ(1u, Engine().m_aPlayed.size());
    EXPECT_EQ(CWString(u"/m/two.wav"), Engine().m_aPlayed[0]);
    EXPECT_EQ(1, Zone().GetNowPlaying().GetAudibleFileKey(false) == files.GetKeyAt(1));
}

TEST_F(PlayerZoneTest, AppendingNeverStartsPlaybackWhilePlaying)
{
    SetPlaylist({u"/m/a.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    CMediaInfoArray files(&Db());
    files.Append(AddAudio(u"/m/b.wav")->GetKey());
    // The appended file joins the list, but neither the engine nor the current entry moves: one
    // file played, index 0.
    CPlayRequest request(files, kInsertAppend);
    Zone().PlayFiles(request);
    EXPECT_EQ(2, Playlist().GetList().GetCount());
    EXPECT_EQ(1u, Engine().m_aPlayed.size());
    EXPECT_EQ(0, CurrentIndex());
}

// In the full-screen interface, asking for the file that plays shows the display instead of
// starting it again; a request for another list plays it, though the list's new current entry is
// the one asked for.
TEST_F(PlayerZoneTest, InTheFullScreenInterfaceOnlyTheFileThatPlaysShowsTheDisplay)
{
    SPlayerZoneServices services = RecordingServices();
    services.fnCreateEngine = FakeEngineServices().fnCreateEngine;
    services.fnGetUIMode = [] { return kFullScreenUIMode; };
    InstallPlayerZoneServices(std::move(services));
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));

    CMediaInfoArray files(&Db());
    for (const char16_t* pszName : {u"/m/c.wav", u"/m/d.wav"})
        files.Append(AddAudio(pszName)->GetKey());
    // The start file of this request is /m/d.wav while /m/a.wav plays. After the list is replaced
    // its current entry is already /m/d.wav, so comparing with the list's current entry would
    // wrongly find the file playing.
    files.SetCurrent(1);
    CPlayRequest other(files, kInsertReplace);
    Zone().PlayFiles(other);
    EXPECT_EQ((std::vector<CWString>{u"/m/a.wav", u"/m/d.wav"}), Engine().m_aPlayed);
    EXPECT_TRUE(Commands(22009).empty()) << "another list showed the display instead of playing";

    // The same request again now names the file that plays: the engine gets no third file, and one
    // command 22009 is sent instead.
    CPlayRequest same(files, kInsertReplace);
    Zone().PlayFiles(same);
    EXPECT_EQ(2u, Engine().m_aPlayed.size()) << "the file that plays started again";
    const std::vector<SZonesCommand> aShown = Commands(22009);
    ASSERT_EQ(1u, aShown.size());
    EXPECT_EQ(-995, aShown[0].nParam);
}

TEST_F(PlayerZoneTest, UnknownMediaTypesStopWithTheUnsupportedText)
{
    CMediaInfoArray files(&Db());
    files.Append(AddAudio(u"/m/x.bin", u"Unknown")->GetKey());
    CPlayRequest request(files, kInsertReplace);
    Zone().PlayFiles(request);
    // The replace does not leave the refused file in the list, and the message names its media
    // type in brackets.
    EXPECT_EQ(0, Playlist().GetList().GetCount());
    ASSERT_EQ(1u, m_aMessages.size());
    EXPECT_EQ(CWString(u"The media types of the selected files are not supported for playback. (Unknown)"),
              m_aMessages[0]);
}

TEST_F(PlayerZoneTest, EndOfStreamAdvancesToTheNextEntry)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"});
    // With repeat off the end of the list is a real end, so the second end of stream stops the
    // zone instead of going back to /m/a.wav.
    Playlist().SetContinuousMode(kContinuousOff);
    ASSERT_EQ(1, Zone().PlayIndex(0));
    EndOfStream();
    ASSERT_EQ(2u, Engine().m_aPlayed.size());
    EXPECT_EQ(CWString(u"/m/b.wav"), Engine().m_aPlayed[1]);
    EXPECT_EQ(1, CurrentIndex());
    // The last entry ends: without repeat the zone stops.
    EndOfStream();
    EXPECT_EQ(2u, Engine().m_aPlayed.size());
    EXPECT_FALSE(Zone().IsActive());
    EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(PlayerZoneTest, PreviousRestartsFromOneAndAHalfSeconds)
{
    struct SCase {
        int nPositionMs;
        int nExpectedIndex;
        bool bRestarted;
        const char* szWhy;
    };
    // The limit itself belongs to the restart: 1400 ms goes to entry 0 and plays a new file, while
    // 1500 ms stays on entry 1.
    const SCase kCases[] = {
        {1400, 0, false, "at 1.4 s Previous goes back"},
        {1500, 1, true, "at 1.5 s Previous restarts the track"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SetPlaylist({u"/m/a.wav", u"/m/b.wav"}, 1);
        ASSERT_EQ(1, Zone().PlayIndex(1));
        PlayedFor(c.nPositionMs);
        // Starting the file may send the engine information too; clearing it makes the first item
        // found below the one Previous sent.
        Engine().m_aSetInfo.clear();
        const size_t nPlayedBefore = Engine().m_aPlayed.size();
        EXPECT_EQ(1, Zone().Previous());
        EXPECT_EQ(c.nExpectedIndex, CurrentIndex());
        // A restart shows as item 0 set to "0" on the running engine, not as another played file,
        // which is why the played count must stay the same in that case.
        const bool bSeekToStart = !Engine().m_aSetInfo.empty() && Engine().m_aSetInfo.front().first == 0 &&
                                  Engine().m_aSetInfo.front().second == u"0";
        EXPECT_EQ(c.bRestarted, bSeekToStart);
        EXPECT_EQ(c.bRestarted ? nPlayedBefore : nPlayedBefore + 1, Engine().m_aPlayed.size());
        Zone().Stop(0);
    }
}

TEST_F(PlayerZoneTest, RepeatingTheFileReplaysOnEndButNextMovesOn)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav", u"/m/c.wav"});
    Playlist().SetContinuousMode(kContinuousEntry);
    ASSERT_EQ(1, Zone().PlayIndex(0));
    EndOfStream();
    ASSERT_EQ(2u, Engine().m_aPlayed.size());
    EXPECT_EQ(CWString(u"/m/a.wav"), Engine().m_aPlayed[1]) << "the end replays the file";
    // This command is the user's Next. It ignores the repeat of the single file, which applies
    // when the file ends by itself.
    Zone().OnCommand(10003, 0);
    ASSERT_EQ(3u, Engine().m_aPlayed.size());
    EXPECT_EQ(CWString(u"/m/b.wav"), Engine().m_aPlayed[2]) << "the user's Next moves on";
    EXPECT_EQ(1, CurrentIndex());
}

TEST_F(PlayerZoneTest, UserNextOnTheLastEntryWithoutRepeatDoesNothing)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"}, 1);
    Playlist().SetContinuousMode(kContinuousOff);
    ASSERT_EQ(1, Zone().PlayIndex(1));
    EXPECT_EQ(1, Zone().OnCommand(10003, 0));
    EXPECT_EQ(1u, Engine().m_aPlayed.size());
    EXPECT_TRUE(Zone().IsActive()) << "playback goes on";
    // The negative code asks about the state of the command instead of running it; 2 is the answer
    // for a disabled one.
    EXPECT_EQ(2, Zone().OnCommand(-10003, 0)) << "Next is disabled";
}

TEST_F(PlayerZoneTest, StopAfterCurrentStopsAtTheEndButNotTheUser)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav", u"/m/c.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    Zone().OnCommand(10036, 1);
    Zone().OnCommand(10003, 0);
    EXPECT_EQ(2u, Engine().m_aPlayed.size()) << "a user Next still plays";
    // The request to stop is made again for the file now playing, so the test does not depend on
    // whether the first one outlived the user's Next.
    Zone().OnCommand(10036, 1);
    EndOfStream();
    EXPECT_EQ(2u, Engine().m_aPlayed.size());
    EXPECT_FALSE(Zone().IsActive());
}

TEST_F(PlayerZoneTest, ThreeFailingFilesStopTheZoneWithOneMessage)
{
    // Five entries in a repeating list leave the limit of three failures as the one thing that can
    // end the tries; a list of three could not tell the limit from the end of the list.
    SetPlaylist({u"/m/1.wav", u"/m/2.wav", u"/m/3.wav", u"/m/4.wav", u"/m/5.wav"});
    Playlist().SetContinuousMode(kContinuousList);
    ASSERT_TRUE(PlayerCore().GetZone(-1) == &Zone());
    // The fake engine still records the files it refuses, so m_aPlayed counts tries here, not
    // successful starts.
    Engine().m_bAccept = false;
    Zone().PlayIndex(0);
    Pump();
    EXPECT_EQ(3u, Engine().m_aPlayed.size()) << "three tries, no more";
    EXPECT_FALSE(Zone().IsActive());
    EXPECT_EQ(1u, m_aMessages.size());
    // Nothing is left queued: the zone does not try again by itself.
    Pump();
    EXPECT_EQ(3u, Engine().m_aPlayed.size());
    EXPECT_EQ(1u, m_aMessages.size());
}

TEST_F(PlayerZoneTest, AnEngineErrorTextReachesTheMessage)
{
    SetPlaylist({u"/m/1.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    // The pointer is taken before the entry is removed, since the list cannot give it afterwards.
    // The error mark must reach the record of the file that plays, not whatever the list holds
    // now.
    CMediaFile* pPlaying = Playlist().GetList().GetFileAt(0);
    // The file is marked even when the user took it out of Playing Now meanwhile.
    Playlist().GetList().RemoveAt(0);
    // The error report comes first and the end of the stream second; the zone keeps the text in
    // between and shows it when playback ends.
    Zone().VXPlaybackEngine_PlaybackError(&Engine(), 0, u"could not decode");
    EXPECT_EQ(1, static_cast<CPropertyObject&>(*pPlaying).GetInt(kPlaybackErrorProperty));
    EndOfStream();
    ASSERT_EQ(1u, m_aMessages.size());
    EXPECT_NE(-1, m_aMessages[0].Find(u"Error details:\r\n\r\ncould not decode"));
    EXPECT_FALSE(Zone().IsActive());
}

TEST_F(PlayerZoneTest, ASuppressedErrorSkipsOnSilently)
{
    SetPlaylist({u"/m/1.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    // This exact text is a marker, not something to show. The file still counts as ended, and as
    // the list has no other entry the zone stops without a message.
    Zone().VXPlaybackEngine_PlaybackError(&Engine(), 0, u"<Suppress Error Message>");
    EndOfStream();
    EXPECT_TRUE(m_aMessages.empty());
    EXPECT_FALSE(Zone().IsActive());
}

TEST_F(PlayerZoneTest, UnresolvableEntriesStopAtTheEndOfAListThatDoesNotRepeat)
{
    // Two unplayable entries in a row stay below the limit of three failures, so the search gets
    // as far as the fourth entry.
    SetPlaylist({u"/m/a.wav", u"", u"", u"/m/d.wav"});
    Playlist().SetContinuousMode(kContinuousOff);
    ASSERT_EQ(1, Zone().PlayIndex(0));
    EndOfStream();
    // The empty entries in between are skipped; the fourth plays.
    ASSERT_EQ(2u, Engine().m_aPlayed.size());
    EXPECT_EQ(CWString(u"/m/d.wav"), Engine().m_aPlayed[1]);
    EXPECT_TRUE(m_aMessages.empty());

    SetPlaylist({u"", u"", u""});
    // The list repeats and no entry can be resolved, so without the failure limit the zone would
    // go round for ever.
    Playlist().SetContinuousMode(kContinuousList);
    Zone().PlayIndex(0);
    Pump();
    EXPECT_EQ(1u, m_aMessages.size()) << "three failures in a list of three: one message";
}

TEST_F(PlayerZoneTest, AFileOfADiscNotInItsDriveAsksForTheDisc)
{
    std::vector<CWString> aQuestions;
    std::vector<CWString> aCaptions;
    std::vector<int> anAnswers;
    SPlayerZoneServices services;
    services.fnAskQuestion = [&](const CWString& strText, const CWString& strCaption, int, int) {
        aQuestions.push_back(strText);
        aCaptions.push_back(strCaption);
        // Answers are used up in order, so anAnswers must hold one for each question the zone will
        // ask; front() on an empty vector is undefined.
        const int nAnswer = anAnswers.front();
        anAnswers.erase(anAnswers.begin());
        return nAnswer;
    };
    // This adds the question service to the ones already in place. The struct holds nothing else,
    // yet the fake engines still work afterwards.
    AddPlayerZoneServices(std::move(services));
    Db().GetRMDB()->SetVolumeName(0x1234ABCD, u"Road & Trip");
    // The number in brackets is the volume the file lies on. It matches the one named just above,
    // which is where the label in the question comes from.
    SetPlaylist({u"(0x1234ABCD):/music/a.wav", u"/m/b.wav"});
    Playlist().GetList().GetFileAt(0)->SetString(u"Name", u"Song A", false);

    // Yes asks again while the disc is still missing; Cancel gives up without a word.
    anAnswers = {IDYES, IDCANCEL};
    EXPECT_EQ(0, Zone().PlayIndex(0));
    Pump();
    ASSERT_EQ(2u, aQuestions.size());
    EXPECT_EQ(CWString(u"The track named 'Song A' cannot be played because the volume labeled 'Road & Trip' was "
                       u"not found.\r\n\r\nWould you like to try again?"),
              aQuestions[0]);
    // The ampersand of the volume label is doubled in the caption but stays single in the question
    // text.
    EXPECT_EQ(CWString(u"'Road && Trip' Not Found"), aCaptions[0]);
    EXPECT_TRUE(m_apEngines.empty() || Engine().m_aPlayed.empty());
    EXPECT_TRUE(m_aMessages.empty());

    // No skips this entry: in a list that repeats, the next one plays.
    Playlist().SetContinuousMode(kContinuousList);
    aQuestions.clear();
    // One answer is enough, because the next entry is an ordinary file that needs no disc.
    anAnswers = {IDNO};
    Zone().PlayIndex(0);
    Pump();
    EXPECT_EQ(1u, aQuestions.size());
    ASSERT_FALSE(Engine().m_aPlayed.empty());
    EXPECT_EQ(CWString(u"/m/b.wav"), Engine().m_aPlayed.back());
}

TEST_F(PlayerZoneTest, TheLibrarysAccessRestrictionKeepsHiddenFilesFromPlaying)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"});
    Playlist().GetList().GetFileAt(0)->SetString(u"Name", u"Rock", false);
    Playlist().GetList().GetFileAt(1)->SetString(u"Name", u"Jazz", false);
    Playlist().SetContinuousMode(kContinuousList);
    Db().SetGlobalFilter(true, u"[Name]=Jazz");
    // The result tells about the entry asked for, which is hidden, so it is 0 even though the zone
    // moves on and plays the other file during Pump.
    EXPECT_EQ(0, Zone().PlayIndex(0));
    Pump();
    // The hidden file is passed over as one that cannot play; the allowed one plays.
    ASSERT_FALSE(Engine().m_aPlayed.empty());
    EXPECT_EQ(CWString(u"/m/b.wav"), Engine().m_aPlayed.back());
    EXPECT_EQ(1u, Engine().m_aPlayed.size());
    Db().SetGlobalFilter(false, CWString());
}

TEST_F(PlayerZoneTest, NextAndPreviousStepThroughTheFavouriteChannels)
{
    SetPlaylist({u"/tv/1.tvlb", u"/tv/2.tvlb", u"/tv/3.tvlb", u"/tv/4.tvlb"});
    CMediaInfoArray& list = Playlist().GetList();
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetFileAt(i)->SetString(u"File Type", u"tvlb", false);
    // Favourites are held by file key, not by position; here they are channels 1 and 3.
    const std::set<int> anFavourites{list.GetKeyAt(0), list.GetKeyAt(2)};
    SPlayerZoneServices services;
    services.fnIsFavoriteTVChannel = [&](int nKey) { return anFavourites.count(nKey) != 0; };
    AddPlayerZoneServices(std::move(services));

    ASSERT_EQ(1, Zone().PlayIndex(0));
    Zone().OnCommand(10003, 0);
    EXPECT_EQ(CWString(u"/tv/3.tvlb"), Engine().m_aPlayed.back()) << "the second channel is no favourite";
    Zone().OnCommand(10004, 0);
    EXPECT_EQ(CWString(u"/tv/1.tvlb"), Engine().m_aPlayed.back()) << "back past it";
    // The steps so far were 1, 3 and back to 1. These two lead to 3 and then, past channel 4,
    // round the end to 1, which makes five starts with the first.
    Zone().OnCommand(10003, 0);
    Zone().OnCommand(10003, 0);
    EXPECT_EQ(CWString(u"/tv/1.tvlb"), Engine().m_aPlayed.back()) << "round the end to the first";
    EXPECT_EQ(5u, Engine().m_aPlayed.size());
}

TEST_F(PlayerZoneTest, AChannelTheTunerCannotSwitchToIsRefusedWhilePlaying)
{
    SetPlaylist({u"/tv/1.tvlb", u"/tv/2.tvlb", u"/tv/3.tvlb"});
    CMediaInfoArray& list = Playlist().GetList();
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetFileAt(i)->SetString(u"File Type", u"tvlb", false);
    list.GetFileAt(0)->SetString(u"TV Channel", u"DTV 5 (5-1)", false);
    list.GetFileAt(1)->SetString(u"TV Channel", u"DTV 7 (7-1)", false);
    list.GetFileAt(2)->SetString(u"TV Channel", u"12", false);
    SPlayerZoneServices services;
    // The tuner's last channel is reported with a closing bar, while the file's own TV Channel
    // text has none; the two must still count as the same channel.
    services.fnGetLastPlayedTVChannel = [] { return CWString(u"DTV 5 (5-1)|"); };
    AddPlayerZoneServices(std::move(services));
    ASSERT_EQ(1, Zone().PlayIndex(0));
    // Set after playback has begun, so the first start is not affected. With item 40 at "1" the
    // other digital channel is refused; the analog channel stays available until item 41 is set as
    // well.
    Engine().m_mapInfo[40] = u"1";

    EXPECT_EQ(0, Zone().Play(1, 1)) << "no digital channel can be tuned";
    EXPECT_EQ(1, Zone().Play(0, 1)) << "the channel the tuner plays can always be had";
    EXPECT_EQ(1, Zone().Play(2, 1)) << "an analog channel asks its own test";
    Engine().m_mapInfo[41] = u"1";
    EXPECT_EQ(0, Zone().Play(2, 1));
}

TEST_F(PlayerZoneTest, ADVDsEntryPlaysFromItsIfoFile)
{
    const std::filesystem::path videoTS = HomePath() / "movie" / "VIDEO_TS";
    std::filesystem::create_directories(videoTS);
    std::ofstream(videoTS / "VIDEO_TS.IFO") << "DVDVIDEO-VMG";
    // The closing slash belongs to the folder text, because the expected path is made by adding
    // the file name straight to it.
    const CWString strFolder = CWString::FromUtf8(videoTS.string() + "/");
    // The list holds this library name for the DVD, whereas the engine has to be given the path of
    // the real IFO file in the folder.
    const CWString strEntry = MakeDVDLibraryFilename(strFolder);
    SetPlaylist({strEntry.GetString()});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    EXPECT_EQ(strFolder + u"VIDEO_TS.IFO", Engine().m_aPlayed.back());
}

TEST_F(PlayerZoneTest, PlayAndStopRefuseOtherThreads)
{
    SetPlaylist({u"/m/a.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    // Both start at -1, so the 0 checked later can only have been written by the worker.
    int nPlay = -1;
    int nStop = -1;
    // The zone is looked up on this thread, so the worker calls nothing but Play and Stop.
    CPlayerZone* pZone = &Zone();
    std::thread worker([&] {
        nPlay = pZone->Play(0, 1);
        nStop = pZone->Stop(1);
    });
    // Joining before the results are read avoids a race on nPlay and nStop.
    worker.join();
    EXPECT_EQ(0, nPlay);
    EXPECT_EQ(0, nStop);
    EXPECT_TRUE(Zone().IsActive());
    EXPECT_EQ(1u, Engine().m_aPlayed.size());
}

TEST_F(PlayerZoneTest, StopOnAStoppedZoneClearsTheBookmark)
{
    SetPlaylist({u"/m/a.wav"});
    CMediaFile* pRecord = Playlist().GetList().GetFileAt(0);
    pRecord->SetString(u"Bookmark", u"5000", false);
    ASSERT_EQ(1, Zone().PlayIndex(0));
    // The zone is still playing here, so this ends playback and the bookmark survives. The stop
    // command two lines on finds a stopped zone, and that clears it.
    Zone().Stop(1);
    EXPECT_EQ(CWString(u"5000"), pRecord->GetString(u"Bookmark")) << "stopping playback keeps it";
    Zone().OnCommand(10002, 0);
    EXPECT_TRUE(pRecord->GetString(u"Bookmark").IsEmpty());
}

TEST_F(PlayerZoneTest, ThePlayedFileCarriesItsItems)
{
    SetPlaylist({u"/m/a.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    CZonesFakeEngine& engine = Engine();
    ASSERT_EQ(1u, engine.m_aPlayed.size());
    EXPECT_EQ(CWString(u"0"), engine.m_mapInfo[26]) << "PlayIndex hands the engine list play 0";
    EXPECT_EQ(CWString(u"Opening..."), Zone().GetNowPlaying().statusText);
    // PlayIndex leaves the status at "Opening..."; it takes the engine's own report to turn it
    // into "Playing".
    Zone().OnEngineStateChange(&engine, eEnginePlaying);
    EXPECT_EQ(CWString(u"Playing"), Zone().GetNowPlaying().statusText);
    ASSERT_FALSE(Commands(kNotifyPlayerCommand).empty());
    // The notice carries the zone as its index plus one from bit 24 up, so zone 0 appears as 1,
    // with the value 1 in the low bits.
    EXPECT_EQ((1 << 24) | 1, Commands(kNotifyPlayerCommand).back().nParam);
}

TEST_F(PlayerZoneTest, EngineReportsBecomeTheStatusText)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    CZonesFakeEngine& engine = Engine();
    CNowPlayingState& state = Zone().GetNowPlaying();
    // At 0 percent the text has dots and no number; 40 percent is written out.
    Zone().OnEngineBuffering(&engine, 0);
    EXPECT_EQ(CWString(u"Buffering..."), state.statusText);
    Zone().OnEngineBuffering(&engine, 40);
    EXPECT_EQ(CWString(u"Buffering 40%"), state.statusText);

    // Cleared so that an empty list below proves the reports sent the engine nothing.
    engine.m_aSetInfo.clear();
    Zone().OnEngineTVChannelChange(&engine, u"PlaybackEng: TV Channel Changed: -1");
    EXPECT_TRUE(engine.m_aSetInfo.empty()) << "index -1 changes nothing";
    EXPECT_EQ(0, CurrentIndex());
    Zone().OnEngineTVChannelChange(&engine, u"LiveTV Program: News");
    EXPECT_EQ(CWString(u"News"), state.statusText);
    Zone().OnEngineTVChannelChange(&engine, u"");
    EXPECT_TRUE(state.statusText.IsEmpty());
    EXPECT_TRUE(engine.m_aSetInfo.empty()) << "an empty text sends the engine no state";
    // The number after the colon is an index counted from 0: 1 makes the second entry current, and
    // the engine receives "2" as item 6.
    Zone().OnEngineTVChannelChange(&engine, u"PlaybackEng: TV Channel Changed: 1");
    EXPECT_EQ(1, CurrentIndex());
    EXPECT_EQ(CWString(u"2"), engine.m_mapInfo[6]);

    // The text is already empty at this point, so a zone that took the report in spite of the
    // stopped engine would show a buffering text.
    engine.m_nState = eEngineStopped;
    Zone().OnEngineBuffering(&engine, 10);
    EXPECT_TRUE(state.statusText.IsEmpty()) << "a stopped zone ignores buffering";
}

TEST_F(PlayerZoneTest, TheUpdateTimerFollowsTheAudibleFile)
{
    SetPlaylist({u"/m/a.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    // The engine works in milliseconds and the usage record in whole seconds: 200000 becomes 200,
    // and 61000 becomes 61.
    Engine().m_nDurationMs = 200000;
    Engine().m_nPositionMs = 61000;
    Engine().m_mapInfo[20] = u"61000";
    // Starting the file has already sent notices; they are dropped so that the search below finds
    // those sent after the timer ran.
    m_aCommands.clear();
    Clock().Advance(kZoneUpdateTimerMs);
    Pump();
    EXPECT_EQ(61, Zone().GetUsage().nSecondsPlayed);
    EXPECT_EQ(200, Zone().GetUsage().nDurationSeconds);
    EXPECT_EQ(CWString(u"61000"), Playlist().GetList().GetFileAt(0)->GetString(u"Bookmark"));
    // The cover loader may report in between: look for the timer's notice among them.
    bool bValuesNotice = false;
    for (const auto& command : Commands(kNotifyPlayerCommand))
        bValuesNotice = bValuesNotice || command.nParam == kNotifyEngineValues;
    EXPECT_TRUE(bValuesNotice) << "values changed: 4, no zone bits";
}

TEST_F(PlayerZoneTest, AStoppedZonesUpdateTimerSleepsUntilTheThreadTakesAMessage)
{
    SetPlaylist({u"/m/a.wav"});
    Engine();
    const HWND hZone = Zone().GetWindow();
    MSG msg;
    auto fnTimerDue = [&] {
        // Moving the clock one interval makes the timer due if it runs. PM_NOREMOVE leaves the
        // message in the queue, so this is a test alone and the next Pump handles the tick.
        Clock().Advance(kZoneUpdateTimerMs);
        return PeekMessageW(&msg, hZone, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
    };
    // Ticks until nothing is left to tell: then the timer sleeps.
    for (int i = 0; i < 10 && fnTimerDue(); ++i)
        Pump();
    ASSERT_FALSE(fnTimerDue()) << "a stopped, settled zone has nothing to look at";
    m_aCommands.clear();

    // An edit comes with a message (a command, a task): the timer wakes with it and tells.
    PostToUiThread([this] { Playlist().GetList().Append(AddAudio(u"/m/b.wav")->GetKey()); });
    Pump();
    ASSERT_TRUE(fnTimerDue());
    Pump();
    // The cover loader may report in between: look for the timer's notice among them.
    bool bPlaylistNotice = false;
    for (const auto& command : Commands(kNotifyPlayerCommand))
        bPlaylistNotice = bPlaylistNotice || (command.nParam & kNotifyPlaylist) != 0;
    EXPECT_TRUE(bPlaylistNotice);

    ASSERT_EQ(1, Zone().PlayIndex(0));
    EXPECT_TRUE(fnTimerDue()) << "playing, the timer runs";
}

TEST_F(PlayerZoneTest, ADoubleClickOnTheDisplayNeverShowsTheCoverAction)
{
    int nCoverActions = 0;
    SPlayerZoneServices services = FakeEngineServices();
    // The lambdas keep references to local variables, so the services may be called only while
    // this test runs.
    services.fnOnCoverArtShown = [&](CPlayerZone*) { ++nCoverActions; };
    std::vector<int> anModes;
    services.fnSetUIMode = [&](int nMode, int) { anModes.push_back(nMode); };
    InstallPlayerZoneServices(std::move(services));
    Engine().m_mapInfo[24] = u"Cover Art";

    Clock().Advance(1000);
    Zone().OnDisplayClick();
    Clock().Advance(200);
    Zone().OnDisplayDoubleClick();
    // A double click ends with a second button release, which arrives as one more click. It must
    // not start the wait for the cover action again.
    Zone().OnDisplayClick();
    // 1000 ms is longer than the 750 ms wait, so an action left pending by either click would have
    // run by the time the count is checked.
    Clock().Advance(1000);
    Pump();
    EXPECT_EQ(0, nCoverActions);
    EXPECT_EQ(std::vector<int>{-7}, anModes);

    Zone().OnDisplayClick();
    // With no double click following, the same click leads to the cover action once the wait is
    // over.
    Clock().Advance(kZoneClickTimerMs);
    Pump();
    EXPECT_EQ(1, nCoverActions) << "a single click acts after 750 ms";
}

} // namespace
