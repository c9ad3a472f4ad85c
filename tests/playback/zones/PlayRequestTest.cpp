/*
 * Checks what happens between a request to play and the file that reaches an engine. A request
 * holds files, a start file and an insert mode; the zone may fill it from the view, narrow it to
 * one media kind, hand it to another zone or pass a file to an outside program. The tests replace
 * these choices through the zone services and look at the playlist, the zone count and the
 * engine's list of played paths. Callbacks capture local variables by reference, so a test can
 * change its surroundings without installing the services again.
 */
#include <gtest/gtest.h>

#include "library/databases/CurPlaylistDB.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "playback/zones/ZoneServices.h"
#include "ZonesTestSupport.h"

namespace {

class PlayRequestTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        MakeZones(1);
    }

    CMediaInfoArray Files(const std::vector<const char16_t*>& aTypes, int nCurrent)
    {
        // Paths are numbered from 0 in each call, so the start file can be recognised as /m/0,
        // /m/1 and so on. With nCurrent -1 the list has no current file.
        CMediaInfoArray files(&Db());
        int n = 0;
        for (const char16_t* pszType : aTypes)
            files.Append(AddAudio(CWString::FormatNew(u"/m/%d", n++).GetString(), pszType)->GetKey());
        files.SetCurrent(nCurrent);
        return files;
    }
};

TEST_F(PlayRequestTest, ListPlay)
{
    struct SCase {
        std::vector<const char16_t*> aTypes;
        int nCurrent;
        int nExpected;
        const char* szWhy;
    };
    // List play needs more than one file and no start file of another kind than audio. Two audio
    // files without a current one give 1; a video at index 1 among three files gives 0.
    const SCase kCases[] = {
        {{u"Audio"}, 0, 0, "one file"},
        {{u"Audio", u"Audio"}, -1, 1, "several files without a current one"},
        {{u"Audio", u"Audio"}, 1, 1, "several audio files"},
        {{u"Audio", u"Video", u"Audio"}, 1, 0, "a video start file"},
        {{u"Image", u"Image"}, 0, 0, "an image start file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CPlayRequest request(Files(c.aTypes, c.nCurrent), kInsertReplace);
        EXPECT_EQ(c.nExpected, request.GetListPlay());
    }
}

TEST_F(PlayRequestTest, AStartKeyPicksTheStartFile)
{
    CMediaInfoArray files = Files({u"Audio", u"Audio", u"Audio"}, 0);
    // The list's own current entry is 0, so /m/2 shows that the start key takes precedence.
    PlayFilesInZone(&Zone(), files, kInsertReplace, true, true, true, files.GetKeyAt(2));
    EXPECT_EQ(CWString(u"/m/2"), Engine().m_aPlayed.back());
    // A key the list lacks leaves no current entry: the first file starts.
    PlayFilesInZone(&Zone(), files, kInsertReplace, true, true, true, 99999);
    EXPECT_EQ(CWString(u"/m/0"), Engine().m_aPlayed.back());
}

TEST_F(PlayRequestTest, AnEmptyRequestTakesTheViewOrPlaysTheList)
{
    SetPlaylist({u"/m/list.wav"});
    // Read at each call through the reference, so setting it to 1 later makes the view hold a
    // file.
    int nViewFiles = 0;
    CMediaFile* pViewFile = AddAudio(u"/m/view.wav");
    SPlayerZoneServices services = FakeEngineServices();
    services.fnGetViewFileCount = [&] { return nViewFiles; };
    services.fnGetCurrentFileList = [&](CMediaInfoArray& out) { out.Append(pViewFile->GetKey()); };
    services.fnShowMessage = [this](const CWString& strText, const CWString&) { m_aMessages.push_back(strText); };
    InstallPlayerZoneServices(std::move(services));

    PlayFile(&Zone(), CWString(), false, true);
    // With no path given and no file in the view, the request falls back to the list that is
    // already there.
    EXPECT_EQ(CWString(u"/m/list.wav"), Engine().m_aPlayed.back()) << "an empty view plays the current playlist";

    nViewFiles = 1;
    PlayFile(&Zone(), CWString(), false, true);
    EXPECT_EQ(CWString(u"/m/view.wav"), Engine().m_aPlayed.back()) << "one file in the view replaces the list";
    EXPECT_EQ(1, Playlist().GetList().GetCount());

    CPlayRequest request(Files({}, -1), kInsertReplace);
    // The view still offers one file, but this switch keeps the request from using it. Nothing is
    // left to play, and the user gets a message.
    request.UseViewWhenEmpty = 0;
    Zone().PlayFiles(request);
    ASSERT_EQ(1u, m_aMessages.size());
    EXPECT_EQ(CWString(u"There is nothing to play."), m_aMessages[0]);
}

TEST_F(PlayRequestTest, PlayInAMediaModeViewKeepsTheStartFilesKind)
{
    // Two videos with an audio file between them, so the filter has to skip an entry in the
    // middle.
    const int anKeys[] = {AddAudio(u"/m/v.mkv", u"Video")->GetKey(), AddAudio(u"/m/a.wav")->GetKey(),
                          AddAudio(u"/m/w.mkv", u"Video")->GetKey()};
    bool bMediaModeView = true;
    SPlayerZoneServices services = FakeEngineServices();
    services.fnGetViewFileCount = [] { return 3; };
    services.fnIsMediaModeView = [&] { return bMediaModeView; };
    services.fnGetCurrentFileList = [&](CMediaInfoArray& out) {
        for (int nKey : anKeys)
            out.Append(nKey);
        out.SetCurrent(0);
    };
    InstallPlayerZoneServices(std::move(services));

    // Play (10001) takes the view's files; in a media-mode view only the start file's kind.
    Zone().OnCommand(10001, 0);
    // The start file is a video, so the audio file is dropped and 2 of 3 remain.
    EXPECT_EQ(2, Playlist().GetList().GetCount());
    EXPECT_EQ(CWString(u"/m/v.mkv"), Engine().m_aPlayed.back());
    Zone().OnCommand(10002, 0);
    bMediaModeView = false;
    Zone().OnCommand(10001, 0);
    EXPECT_EQ(3, Playlist().GetList().GetCount()) << "any other view mixes the kinds";
}

TEST_F(PlayRequestTest, ImagesWhileAudioPlaysOpenAnImageZone)
{
    SetPlaylist({u"/m/song.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    // Pictures do not replace the song: they get a zone of their own, which becomes the current
    // one.
    CPlayRequest request(Files({u"Image", u"Image"}, 0), kInsertReplace);
    Zone().PlayFiles(request);
    ASSERT_EQ(2, PlayerCore().GetZoneCount());
    CPlayerZone& images = Zone(1);
    // Index -1 means the current zone.
    EXPECT_EQ(&images, PlayerCore().GetZone(-1));
    EXPECT_EQ(CWString(u"Images"), images.GetZoneName(false));
    EXPECT_EQ(kZoneModeImages, images.GetZoneMode());
    EXPECT_EQ(0, images.GetZoneModeData());
    EXPECT_TRUE(Zone(0).IsActive()) << "the audio goes on";
    EXPECT_EQ(2, Playlist(1).GetList().GetCount());

    // A request in the image zone goes back to the zone before, and the image zone goes.
    CPlayRequest next(Files({u"Audio"}, 0), kInsertReplace);
    images.PlayFiles(next);
    // Lets queued work run before the zones are counted, so a removal put off until after the
    // zone's own call has taken effect. The reference to the image zone must not be used from here
    // on.
    Pump();
    EXPECT_EQ(1, PlayerCore().GetZoneCount());
    EXPECT_EQ(0, PlayerCore().GetCurrentZone());
    EXPECT_EQ(CWString(u"/m/0"), Engine(0).m_aPlayed.back());
}

TEST_F(PlayRequestTest, AnImageZoneGoesWhenTheViewShowsNoPictures)
{
    SetPlaylist({u"/m/song.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    std::vector<const char16_t*> aViewTypes{u"Image", u"Audio"};
    // Holds one callback and is added to the installed services instead of replacing them, so the
    // fake engines stay in use for the zone created below.
    SPlayerZoneServices services;
    services.fnGetViewFiles = [&](CMediaInfoArray& out) { out.Append(Files(aViewTypes, -1)); };
    AddPlayerZoneServices(std::move(services));
    CPlayRequest request(Files({u"Image", u"Image"}, 0), kInsertReplace);
    Zone().PlayFiles(request);
    ASSERT_EQ(2, PlayerCore().GetZoneCount());

    // The view changed (34001): a picture among its files keeps the zone; none ends it.
    (void)PlayerCore().GetZone(1)->OnCommand(34001, 0);
    // Pumped even though the zone should stay, so that a removal still waiting in the queue would
    // show up in the count.
    Pump();
    EXPECT_EQ(2, PlayerCore().GetZoneCount());
    // The callback reads the changed list at the next 34001; without an image in it, the picture
    // zone ends.
    aViewTypes = {u"Audio", u"Video"};
    (void)PlayerCore().GetZone(1)->OnCommand(34001, 0);
    Pump();
    EXPECT_EQ(1, PlayerCore().GetZoneCount());
    EXPECT_TRUE(Zone(0).IsActive()) << "the audio goes on";
}

TEST_F(PlayRequestTest, OutsideProgramsGetTheFileNotAShell)
{
    // A file whose type settings name an outside program goes to the program as it is; the
    // engine never sees it and nothing runs through a shell.
    std::vector<CWString> aRun;
    SPlayerZoneServices services = FakeEngineServices();
    services.fnIsExternalProgramFile = [](const CFileName& name) { return name.GetPath().Find(u".exe") >= 0; };
    services.fnRunExternalProgram = [&](CMediaFile*, const CFileName& name) {
        aRun.push_back(name.GetPath());
        return true;
    };
    InstallPlayerZoneServices(std::move(services));
    CMediaInfoArray files(&Db());
    // The name is full of shell syntax, so a shell on the way would change it or act on it. It has
    // to arrive unit for unit.
    files.Append(AddAudio(u"/m/$(rm -rf x); a.exe")->GetKey());
    files.Append(AddAudio(u"/m/b.wav")->GetKey());
    // Starts with the sound file, which shows that an outside program is not run just because its
    // file is in the list.
    files.SetCurrent(1);
    CPlayRequest request(files, kInsertReplace);
    Zone().PlayFiles(request);
    EXPECT_TRUE(aRun.empty());
    EXPECT_EQ(CWString(u"/m/b.wav"), Engine().m_aPlayed.back());
    // Moves the zone from entry 1 to entry 0, where the file goes to the program instead of the
    // engine.
    Zone().OnCommand(10004, 0);
    ASSERT_EQ(1u, aRun.size());
    EXPECT_EQ(CWString(u"/m/$(rm -rf x); a.exe"), aRun[0]);
    // Still just b.wav: the engine was not asked to play the other file.
    EXPECT_EQ(1u, Engine().m_aPlayed.size());
}

TEST_F(PlayRequestTest, ReplacingTheListKeepsItInThePlayingNowHistory)
{
    m_anOptions.insert(71);
    SetPlaylist({u"/m/old1.wav", u"/m/old2.wav"});
    CWStringArray aBefore;
    CDynArray<int> anBefore;
    // Taken after the first list is set, so the difference below comes from the replacement alone.
    Db().GetPLDB()->GetPlaylistPaths(aBefore, true, false, false, anBefore);
    CPlayRequest request(Files({u"Audio"}, 0), kInsertReplace);
    Zone().PlayFiles(request);
    CWStringArray aAfter;
    CDynArray<int> anAfter;
    Db().GetPLDB()->GetPlaylistPaths(aAfter, true, false, false, anAfter);
    ASSERT_EQ(aBefore.GetCount() + 1, aAfter.GetCount());
    CMediaInfoArray saved(&Db());
    // The newest history entry is the last one. It holds the two old files, not the single new
    // one.
    Db().GetPLDB()->GetPlaylistFiles(anAfter[anAfter.GetCount() - 1], saved);
    EXPECT_EQ(2, saved.GetCount());
    EXPECT_EQ(-1, aAfter.GetAt(aAfter.GetCount() - 1).Find(u"/")) << "the date never splits the path";
}

} // namespace
