/*
 * Plays command lines through CCommandLinePlayer on a real library database and two player zones,
 * with fake engines in place of audio output. The fixture builds the core, the fields and the
 * zones, and installs zone services that record jumps and swallow commands. A typical test adds
 * library records, calls Play, pumps the message queue and then reads the zone's playlist and what
 * its engine was told to play. Work outside the zones, such as reading a disc, importing or
 * exporting, goes through callbacks that a test hands to the player and uses to record the calls.
 */
#include "app/startup/CommandLinePlay.h"
#include "app/startup/CommandLine.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/core/HVCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/zones/FakePlaybackEngine.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "support/HalvoraTest.h"
#include "support/WavFixture.h"
#include "system/files/FileName.h"
#include "system/settings/Preferences.h"

// Parses the packed name with CFileName and keeps nothing but its path.
CZonesFakeEngine::CFileNameProbe::CFileNameProbe(const CWString& strPacked)
{
    CFileName name;
    name.ParsePackedName(strPacked);
    m_strPath = name.GetPath();
}

namespace {

// One call of fnJumpOnPlay. The defaulted comparison lets a test check zone and jump type
// together.
struct SCommandLinePlayJump {
    int nZone;
    int nJumpType;
    bool operator==(const SCommandLinePlayJump&) const = default;
};

class CommandLinePlayTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        // The order matters: the fields below are added to the database, and the zones are created
        // through the player, so the core comes first, then the database, then the player.
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_TRUE(g_pCore->CreatePlayer());
        for (const char16_t* pszField : {u"Name", u"Media Type", u"File Type", u"Album Artist (auto)", u"Album"}) {
            auto* pField = new CLibraryField(GetHVDB());
            pField->m_strName = pszField;
            pField->m_strDisplayName = pszField;
            GetHVDB()->GetFieldArray()->AddField(pField, MergeNone);
        }
        // Kept out of the loop above because its data type has to be set to a path. The other
        // fields keep the type their constructor gives them.
        auto* pFilename = new CLibraryField(GetHVDB());
        pFilename->m_strName = u"Filename";
        pFilename->m_strDisplayName = u"Filename";
        pFilename->m_nDataType = TypePath;
        GetHVDB()->GetFieldArray()->AddField(pFilename, MergeNone);

        SPlayerZoneServices services;
        // Supplies the zones' engines. Engine() casts to CZonesFakeEngine without a check and
        // depends on this callback making no other type.
        services.fnCreateEngine = [this](HWND, VXPlaybackEngineSink*) {
            auto spEngine = std::make_unique<CZonesFakeEngine>();
            m_apEngines.push_back(spEngine.get());
            return std::unique_ptr<VXPlaybackEngine>(std::move(spEngine));
        };
        // Posted and sent commands end here: they report success or 0 and reach no window.
        services.fnPostCommand = [](int, intptr_t) { return TRUE; };
        services.fnSendCommand = [](int, intptr_t, int) { return LRESULT(0); };
        services.fnShowMessage = [](const CWString&, const CWString&) {};
        // Captures the fixture, so the services must be reset before the fixture goes away, which
        // TearDown does.
        services.fnJumpOnPlay = [this](CPlayerZone* pZone, const CMediaInfoArray*, int nJumpType, int) {
            m_aJumps.push_back({pZone->GetZoneIndex(), nJumpType});
        };
        InstallPlayerZoneServices(std::move(services));

        // Written before CreateZones so that the tests have zones 0 and 1 to work with. The cases
        // that use Zone=1 and Zone=7 rely on there being exactly two.
        g_PreferencesKey.WriteInt(kZoneCountSetting, 2);
        ASSERT_TRUE(GetPlayerCore()->CreateZones());
    }
    void TearDown() override
    {
        // The core goes first, while the services its zones were created with are still installed.
        // Messages left over are drained before the preferences close and the thread is detached.
        DestroyHVCore();
        ResetPlayerZoneServices();
        Pump();
        ClosePreferencesKey();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    static void Pump()
    {
        MSG msg;
        // The limit of 1000 keeps a handler that posts a new message each time from hanging the
        // test.
        for (int nGuard = 0; nGuard < 1000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++nGuard)
            ::DispatchMessageW(&msg);
    }
    // The text with "/m/" moved into this test's home, where the media files are.
    CWString M(const char16_t* pszText) const
    {
        CWString strText = pszText;
        // Replaces every "/m/" in the text, so a line with several files is moved as a whole. A
        // bare "/m" without the closing slash stays as it is.
        strText.Replace(u"/m/", CWString::FromUtf8((HomePath() / "m").string()) + u"/");
        return strText;
    }
    std::u16string M16(const char16_t* pszText) const { return std::u16string(M(pszText).View()); }
    // A library record of an audio file; one in the media folder is made on disk too.
    CMediaFile* AddAudio(const char16_t* pszFileName) const
    {
        const CWString strFileName = M(pszFileName);
        // The text differs only if it held "/m/", so tracks such as /media/cdrom/Track01.cda get a
        // record but no file on disk.
        if (strFileName != pszFileName) {
            const std::filesystem::path path(strFileName.ToUtf8());
            std::filesystem::create_directories(path.parent_path());
            // One byte is enough to make the file exist. It is no real audio; what the tests need
            // to know about it stands in the record below.
            std::ofstream(path).put('x');
        }
        CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(u"Filename", strFileName, false);
        pRecord->SetString(u"Media Type", u"Audio", false);
        pRecord->SetString(u"Name", strFileName, false);
        return pRecord;
    }
    // The zone is dereferenced without a check, so the index has to be 0 or 1.
    static CPlayerZone& Zone(int nIndex) { return *GetPlayerCore()->GetZone(nIndex); }
    // Returns copies of the Filename fields in playlist order, so a result stays valid after the
    // playlist changes.
    static std::vector<std::u16string> PlaylistFiles(int nZone)
    {
        std::vector<std::u16string> astrFiles;
        const CMediaInfoArray& list = Zone(nZone).GetCPLDB()->GetList();
        for (int n = 0; n < list.GetCount(); ++n)
            astrFiles.emplace_back(list.GetFileAt(n)->GetString(u"Filename").GetString());
        return astrFiles;
    }
    static CZonesFakeEngine& Engine(int nZone)
    {
        // The cast holds because fnCreateEngine in SetUp makes nothing but this type.
        return *static_cast<CZonesFakeEngine*>(Zone(nZone).GetPlaybackEngine(true));
    }

    std::vector<CZonesFakeEngine*> m_apEngines;
    // Filled by fnJumpOnPlay in call order. Cases that share a fixture clear it first.
    std::vector<SCommandLinePlayJump> m_aJumps;
};

// A plain test without the fixture, as splitting text needs no library and no files; "/m/" is
// taken literally here.
TEST(CommandLinePlayItemsTest, ItemsSplitAtBarsAndQuotedBlanksWithPackedNamesWhole)
{
    struct SCase {
        const char16_t* pszLine;
        std::vector<std::u16string> astrItems;
        const char* szWhy;
    };
    // In " | |/m/a.mp3| " the bars give four items, three of them blank, so one is left. The bar
    // in "a|b" does not split, because it lies inside the packed name that ends at </XMLFN>.
    const SCase kCases[] = {
        {u"/m/a.mp3|/m/b.mp3", {u"/m/a.mp3", u"/m/b.mp3"}, "bars"},
        {u"\"/m/a b.mp3\" \"/m/c.mp3\"", {u"/m/a b.mp3", u"/m/c.mp3"}, "quote, blank, quote"},
        {u"/home/x/Display/a.mp3|/home/x/Play it/Mini.mp3",
         {u"/home/x/Display/a.mp3", u"/home/x/Play it/Mini.mp3"},
         "Linux paths holding switch names stay files"},
        {u" | |/m/a.mp3| ", {u"/m/a.mp3"}, "empty items are dropped"},
        {u"<XMLFN version=\"1\"><Name>a|b</Name></XMLFN>|/m/c.mp3",
         {u"<XMLFN version=\"1\"><Name>a|b</Name></XMLFN>", u"/m/c.mp3"},
         "a packed name is one item"},
        {u"", {}, "nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::vector<std::u16string> astrItems;
        for (const CWString& strItem : SplitCommandLineItems(c.pszLine))
            astrItems.emplace_back(strItem.GetString());
        EXPECT_EQ(astrItems, c.astrItems);
    }
}

TEST_F(CommandLinePlayTest, ZoneAndJumpModeItemsChooseTheZoneAndTheJumpAndAreNotFiles)
{
    struct SCase {
        const char16_t* pszLine;
        int nZone;
        int nJumpType;
        const char* szWhy;
    };
    // The folder is itself called "Zone=9", which shows that an option counts only as an item of
    // its own and not inside a path. In the third case "zone=1" comes before "Zone=0" and wins,
    // lower case and all.
    const SCase kCases[] = {
        {u"/Play /m/Zone=9/a.mp3|Zone=1|JumpMode=1", 1, 1, "options after the file"},
        {u"Zone=1|JumpMode=1|/m/Zone=9/a.mp3", 1, 1, "a line without a switch that starts with a path"},
        {u"/Play zone=1|Zone=0|/m/Zone=9/a.mp3", 1, 0, "the first of two options wins; no jump item gives 0"},
        {u"/Play /m/Zone=9/a.mp3", 0, 0, "the current zone"},
    };
    AddAudio(u"/m/Zone=9/a.mp3");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_aJumps.clear();
        // The cases share both zones. A line without a switch can append to a zone that still
        // plays, so files left from an earlier case would spoil the comparison.
        for (int nZone : {0, 1}) {
            Zone(nZone).GetCPLDB()->GetList().Clear();
            Engine(nZone).m_aPlayed.clear();
        }
        CCommandLinePlayer player({});
        EXPECT_TRUE(player.Play(M(c.pszLine)));
        Pump();
        EXPECT_EQ(PlaylistFiles(c.nZone), std::vector<std::u16string>{M16(u"/m/Zone=9/a.mp3")});
        // 1 - nZone is the other zone: 0 gives 1 and 1 gives 0.
        EXPECT_TRUE(PlaylistFiles(1 - c.nZone).empty());
        EXPECT_EQ(Engine(c.nZone).m_aPlayed, std::vector<CWString>{M(u"/m/Zone=9/a.mp3")});
        // Has to stop the test here, since front() on an empty vector is undefined.
        ASSERT_FALSE(m_aJumps.empty());
        EXPECT_EQ(m_aJumps.front(), (SCommandLinePlayJump{c.nZone, c.nJumpType}));
    }
}

TEST_F(CommandLinePlayTest, AnAppendLineAddsToTheListAndAPlayLineReplacesIt)
{
    for (const char16_t* pszFile : {u"/m/a.mp3", u"/m/b.mp3", u"/m/c.mp3"})
        AddAudio(pszFile);
    CCommandLinePlayer player({});
    const auto Run = [&](const CWString& strLine) {
        EXPECT_TRUE(player.Play(strLine));
        Pump();
        // Stopped again, so only the switch decides whether the next line appends.
        Engine(0).m_nState = eEngineStopped;
    };
    // The list goes from a, to a and b, to c alone. One player serves all three lines, so the last
    // one also shows that an earlier append has no lasting effect.
    Run(M(u"/Play /m/a.mp3"));
    EXPECT_EQ(PlaylistFiles(0), std::vector<std::u16string>{M16(u"/m/a.mp3")});
    Run(M(u"/Append /m/b.mp3"));
    EXPECT_EQ(PlaylistFiles(0), (std::vector<std::u16string>{M16(u"/m/a.mp3"), M16(u"/m/b.mp3")}));
    Run(M(u"/Play /m/c.mp3"));
    EXPECT_EQ(PlaylistFiles(0), std::vector<std::u16string>{M16(u"/m/c.mp3")});
}

TEST_F(CommandLinePlayTest, APlainListAppendsWhileTheZonePlaysAndReplacesWhenStopped)
{
    for (const char16_t* pszFile : {u"/m/a.mp3", u"/m/b.mp3", u"/m/c.mp3"})
        AddAudio(pszFile);
    CCommandLinePlayer player({});
    EXPECT_TRUE(player.Play(M(u"/m/a.mp3")));
    Pump();
    // Appending depends on the zone playing, so without this state the next step would prove
    // nothing.
    ASSERT_EQ(Engine(0).m_nState, eEnginePlaying);
    EXPECT_TRUE(player.Play(M(u"/m/b.mp3")));
    Pump();
    EXPECT_EQ(PlaylistFiles(0), (std::vector<std::u16string>{M16(u"/m/a.mp3"), M16(u"/m/b.mp3")}));

    // The test does not stop the engine before this line, so it is the switch that makes it
    // replace the list: a and b go and c is left.
    EXPECT_TRUE(player.Play(M(u"/PlayReplace /m/c.mp3")));
    Pump();
    EXPECT_EQ(PlaylistFiles(0), std::vector<std::u16string>{M16(u"/m/c.mp3")});
}

TEST_F(CommandLinePlayTest, AnAudioCdTrackPlaysTheWholeDiscFromThatTrackReplacingThePlaylist)
{
    AddAudio(u"/m/a.mp3");
    // These records have no files on disk, since their paths lie outside the test's home.
    std::vector<CMediaFile*> apTracks;
    for (const char16_t* pszTrack :
         {u"/media/cdrom/Track01.cda", u"/media/cdrom/Track02.cda", u"/media/cdrom/Track03.cda"})
        apTracks.push_back(AddAudio(pszTrack));
    std::vector<CWString> astrDrives;
    SCommandLinePlayServices services;
    // Adds the three tracks whatever it is asked for, and notes the request. The player passes the
    // path of the track itself, not that of a drive.
    services.fnFillFromDisc = [&](CMediaInfoArray& files, const CWString& strDrive) {
        astrDrives.push_back(strDrive);
        for (CMediaFile* pTrack : apTracks)
            files.Append(pTrack->GetKey());
    };
    CCommandLinePlayer player(std::move(services));
    // Something has to be playing first; the missing a.mp3 in the final list then shows that the
    // disc replaced the playlist and was not appended.
    EXPECT_TRUE(player.Play(M(u"/Play /m/a.mp3")));
    Pump();
    ASSERT_EQ(Engine(0).m_nState, eEnginePlaying);

    EXPECT_TRUE(player.Play(u"/Play /media/cdrom/Track02.cda"));
    Pump();
    EXPECT_EQ(astrDrives, std::vector<CWString>{u"/media/cdrom/Track02.cda"});
    EXPECT_EQ(PlaylistFiles(0), (std::vector<std::u16string>{u"/media/cdrom/Track01.cda", u"/media/cdrom/Track02.cda",
                                                             u"/media/cdrom/Track03.cda"}));
    // The list holds the disc from track 1, but playing starts at the track named on the line.
    // back() is used because a.mp3 was played before it.
    EXPECT_EQ(Engine(0).m_aPlayed.back(), CWString(u"/media/cdrom/Track02.cda"));
}

TEST_F(CommandLinePlayTest, ATreePathOrDeviceAloneNamesTheFilesAndIsAFileNameOtherwise)
{
    CMediaFile* pFound = AddAudio(u"/m/found.mp3");
    // Both callbacks write to this one list with a prefix, so it shows which was called, with what
    // and in which order.
    std::vector<std::u16string> astrCalls;
    SCommandLinePlayServices services;
    services.fnFillFromTreePath = [&](CMediaInfoArray& files, const CWString& strPath) {
        astrCalls.push_back(u"tree " + std::u16string(strPath.GetString()));
        files.Append(pFound->GetKey());
    };
    services.fnFillFromDisc = [&](CMediaInfoArray& files, const CWString& strDrive) {
        astrCalls.push_back(u"disc " + std::u16string(strDrive.GetString()));
        files.Append(pFound->GetKey());
    };
    CCommandLinePlayer player(std::move(services));
    // Zone=1 is an option and does not count as a second item, so the tree path still names the
    // files, and they go to zone 1.
    EXPECT_TRUE(player.Play(u"/Play TreePath=Audio\\Album|Zone=1"));
    EXPECT_TRUE(player.Play(u"/Play Device=/dev/sr0"));
    Pump();
    EXPECT_EQ(astrCalls, (std::vector<std::u16string>{u"tree Audio\\Album", u"disc /dev/sr0"}));
    EXPECT_EQ(PlaylistFiles(1), std::vector<std::u16string>{M16(u"/m/found.mp3")});

    // With a second item both are file names, and neither names a file.
    astrCalls.clear();
    EXPECT_TRUE(player.Play(u"/Play TreePath=Audio|Device=/dev/sr0"));
    EXPECT_TRUE(astrCalls.empty());
}

// Only a play of one media file on disk is opened ahead, and only in a zone that plays nothing;
// what its Play did not start is closed after it.
TEST_F(CommandLinePlayTest, OnlyAPlayLineOfOneFileOnDiskPrerollsItInTheCurrentZone)
{
    // Both files have a record and exist on disk, so the line with two files is refused for their
    // number and not because one is missing.
    AddAudio(u"/m/a.mp3");
    AddAudio(u"/m/b.mp3");
    const struct {
        const char16_t* m_pszLine;
        bool m_bPrerolled;
    } kCases[] = {
        {u"/Play /m/a.mp3", true},
        {u"/play /m/a.mp3", true},
        {u"/Append /m/a.mp3", false},
        {u"/PlayReplace /m/a.mp3", false},
        {u"/m/a.mp3", false},
        {u"/Play /m/a.mp3|/m/b.mp3", false},
        {u"/Play Zone=1|/m/a.mp3", false},
        {u"/Play /m/missing.mp3", false},
        {u"/Play /m", false},
        {u"/Play Search=[Name]=a", false},
        {u"/Play ", false},
    };
    CCommandLinePlayer player({});
    for (const auto& c : kCases) {
        SCOPED_TRACE(M(c.m_pszLine).ToUtf8());
        // The cases share one engine, so a file opened by an earlier case must not count for the
        // next.
        Engine(0).m_aPrerolled.clear();
        // The result and the engine's own list must agree: true comes with exactly one opened
        // file, false with none.
        EXPECT_EQ(player.Preroll(M(c.m_pszLine)), c.m_bPrerolled);
        EXPECT_EQ(Engine(0).m_aPrerolled,
                  c.m_bPrerolled ? std::vector<CWString>{M(u"/m/a.mp3")} : std::vector<CWString>{});
    }
    // A file its Play did not start is closed; one that plays is left as it is.
    const int nStops = Engine(0).m_nStopCalls;
    // The file opened by the "/play" case is still waiting, since the lines after it opened
    // nothing. Dropping it therefore costs exactly one stop.
    player.DropUnplayedPreroll();
    EXPECT_EQ(Engine(0).m_nStopCalls, nStops + 1);
    ASSERT_TRUE(player.Preroll(M(u"/Play /m/a.mp3")));
    ASSERT_TRUE(player.Play(M(u"/Play /m/a.mp3")));
    player.DropUnplayedPreroll();
    // The count has not moved since the first drop, because Play took the opened file over and
    // there was nothing left to close.
    EXPECT_EQ(Engine(0).m_nStopCalls, nStops + 1);
    EXPECT_EQ(Engine(0).m_nState, eEnginePlaying);
    EXPECT_FALSE(player.Preroll(M(u"/Play /m/a.mp3"))) << "the zone plays already";
    // The line with Zone=1 opened nothing ahead in that zone either.
    EXPECT_TRUE(Engine(1).m_aPrerolled.empty());
}

TEST_F(CommandLinePlayTest, LinesWithoutItemsOrFilesPlayNothing)
{
    CCommandLinePlayer player({});
    // Nothing follows the switch, so there is no item and Play returns false. The lines below
    // return true although they play nothing: the result tells whether there were items, not
    // whether anything started.
    EXPECT_FALSE(player.Play(u"/Play "));
    // An option is an item: the list is parsed, and ends empty.
    EXPECT_TRUE(player.Play(u"Zone=1"));
    EXPECT_TRUE(player.Play(M(u"/Play /m/missing.mp3|Zone=1")));
    AddAudio(u"/m/a.mp3");
    // The file exists and has a record, but with two zones there is no zone 7, so neither playlist
    // gets it.
    EXPECT_TRUE(player.Play(M(u"/Play /m/a.mp3|Zone=7")));
    Pump();
    EXPECT_TRUE(PlaylistFiles(0).empty());
    EXPECT_TRUE(PlaylistFiles(1).empty());
}

TEST_F(CommandLinePlayTest, AFolderPlaysItsMediaFilesAndWhatCannotBePlayedIsToldByName)
{
    const std::filesystem::path in = HomePath() / "in";
    std::filesystem::create_directories(in / "album" / "sub");
    std::filesystem::create_directories(in / "empty");
    // Real audio is needed here, as these files have no library record to vouch for them.
    WriteTestWav(in / "album" / "b.wav");
    WriteTestWav(in / "album" / "a.wav");
    WriteTestWav(in / "album" / "sub" / "c.wav");
    std::ofstream(in / "album" / "notes.txt") << "not media";
    std::ofstream(in / "broken.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    // A link to itself exists but cannot be followed, so opening it fails in another way than for
    // a missing file and gives the "cannot be read" text.
    std::filesystem::create_symlink(in / "loop", in / "loop");
    const auto In = [&](const char* pszName) { return CWString::FromUtf8((in / pszName).string()); };

    struct SCase {
        CWString strLine;
        std::vector<CWString> astrPlayed;
        CWString strTold; // the start of the line told on standard error; empty: none
        const char* szWhy;
    };
    // Expected texts stop where the rest may vary: the one for the loop ends at the open bracket.
    // The notes.txt inside the album folder is passed over without a word, so that case expects no
    // output.
    const SCase kCases[] = {
        {u"/Play " + In("album"),
         {In("album/a.wav"), In("album/b.wav"), In("album/sub/c.wav")},
         {},
         "a folder is its playable files, sub-folders included, in order"},
        {u"/Play " + In("missing.wav"), {}, In("missing.wav") + u": there is no such file", "a missing file"},
        {u"/Play " + In("broken.wav"),
         {},
         In("broken.wav") + u": not a media file that can be played",
         "a damaged file"},
        {u"/Play " + In("empty"), {}, In("empty") + u": the folder holds no media files", "a folder without media"},
        {u"/Play " + In("loop"), {}, In("loop") + u": cannot be read (", "a file that cannot be opened"},
        {u"/Play tone.wav", {}, u"tone.wav: a name without its folder", "a relative name means nothing here"},
        {u"/Play " + In("missing.wav") + u"|" + In("album/a.wav"),
         {In("album/a.wav")},
         In("missing.wav") + u": there is no such file",
         "the rest still plays"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        Zone(0).GetCPLDB()->GetList().Clear();
        // Stopped by hand, so a file left playing by one case cannot influence the next.
        Engine(0).m_nState = eEngineStopped;
        // A new player for each case, so that HasPlayedNothing speaks of this line alone.
        CCommandLinePlayer player({});
        testing::internal::CaptureStderr();
        EXPECT_TRUE(player.Play(c.strLine));
        // Ends the capture before anything else runs; the test library allows one capture of
        // standard error at a time, so the next case could not begin its own otherwise.
        const std::string strTold = testing::internal::GetCapturedStderr();
        Pump();
        std::vector<CWString> astrPlayed;
        for (const std::u16string& strFile : PlaylistFiles(0))
            astrPlayed.emplace_back(strFile);
        EXPECT_EQ(astrPlayed, c.astrPlayed);
        // A line that fails in part still counts as played: with missing.wav and album/a.wav the
        // answer is false.
        EXPECT_EQ(player.HasPlayedNothing(), c.astrPlayed.empty());
        // Where nothing should be told, the output has to be empty to the last character.
        // Otherwise the expected start need only occur somewhere in it.
        if (c.strTold.IsEmpty())
            EXPECT_EQ(strTold, "");
        else
            EXPECT_NE(strTold.find("halvora: " + c.strTold.ToUtf8()), std::string::npos) << strTold;
    }
    // Neither the damaged file nor the notes went into the library.
    for (const char* pszName : {"broken.wav", "album/notes.txt"}) {
        const CMediaFile* pRecord = GetHVDB()->GetFileMap()->FindFileByFilename(In(pszName), kSavedInLibrary);
        EXPECT_EQ(pRecord, nullptr) << pszName;
    }
}

TEST_F(CommandLinePlayTest, StartupMediaIsClearedThenPlayedOnce)
{
    AddAudio(u"/m/free 1.mp3");
    AddAudio(u"/m/free 2.mp3");
    // The setting holds its files in one string split at bars, like the items of a command line.
    // The blanks in "free 1.mp3" do not split it.
    g_PreferencesKey.WriteString(kStartupMediaSetting, M(u"/m/free 1.mp3|/m/free 2.mp3"));
    std::vector<std::pair<CWString, int>> aPlaylists;
    SCommandLinePlayServices services;
    services.fnCreatePlaylist = [&](const CWString& strName, const CMediaInfoArray& files) {
        // Checked inside the callback because the order matters: the setting is already empty when
        // the playlist is made, so a start cut short at this point would not play the same files
        // again.
        EXPECT_TRUE(g_PreferencesKey.ReadString(kStartupMediaSetting).IsEmpty());
        aPlaylists.emplace_back(strName, files.GetCount());
    };
    CCommandLinePlayer player(std::move(services));
    EXPECT_TRUE(player.PlayStartupMedia());
    Pump();
    EXPECT_EQ(aPlaylists, (std::vector<std::pair<CWString, int>>{{u"Free Media!", 2}}));
    EXPECT_EQ(PlaylistFiles(0), (std::vector<std::u16string>{M16(u"/m/free 1.mp3"), M16(u"/m/free 2.mp3")}));
    // The list holds two files, but the engine has been given only the first so far.
    EXPECT_EQ(Engine(0).m_aPlayed, std::vector<CWString>{M(u"/m/free 1.mp3")});

    // The setting is empty now. The call still returns true, but no second playlist is made.
    EXPECT_TRUE(player.PlayStartupMedia());
    EXPECT_EQ(aPlaylists.size(), 1U);
}

TEST_F(CommandLinePlayTest, ImportAndExportTakeTheirArgumentsAndLoadTheDefaultLibraryWhenNeeded)
{
    AddAudio(u"/m/a.mp3");
    int nLoads = 0;
    std::vector<CWString> astrImported;
    std::vector<bool> abFlags;
    std::vector<std::pair<CWString, int>> aExports;
    SCommandLinePlayServices services;
    // Counts the loads, so the export lines below can show which of them needed the library.
    services.fnLoadDefaultLibrary = [&] {
        ++nLoads;
        return true;
    };
    services.fnQueueImport = [&](const std::vector<CWString>& astrItems, bool bSilent, bool bPlay, bool bThird) {
        astrImported = astrItems;
        abFlags = {bSilent, bPlay, bThird};
    };
    services.fnExportLibraryXml = [&](HVDB& database, const CWString& strPath) {
        // Fills a list from the database it was handed, so the count of 1 in the expected exports
        // is the record added at the top.
        CMediaInfoArray files(&database);
        CMediaInfoArray::FillFromFileMap(files, database.GetFileMap(), kSavedInLibrary);
        aExports.emplace_back(strPath, files.GetCount());
        return true;
    };
    CCommandLinePlayer player(std::move(services));

    // Quotes and outer blanks are trimmed and the blank item between the bars is dropped, which
    // leaves two paths. The three flags arrive in the order given.
    EXPECT_TRUE(player.ImportFromCommandLine(u" \"/m/Import/x.mp3\" | |/m/y.mp3 ", true, true, false));
    EXPECT_EQ(astrImported, (std::vector<CWString>{u"/m/Import/x.mp3", u"/m/y.mp3"}));
    EXPECT_EQ(abFlags, (std::vector<bool>{true, true, false}));
    // Both items are empty once trimmed, so nothing is queued and astrImported keeps the two paths
    // of the call before.
    EXPECT_TRUE(player.ImportFromCommandLine(u"\"\" | ", false, false, false));
    EXPECT_EQ(astrImported.size(), 2U);

    // Taken after the imports, so loads they may have caused do not count against the exports.
    const int nLoadsBefore = nLoads;
    // Without a path the export fails before it loads a library: after the next two calls and the
    // good one, the count has gone up by one.
    EXPECT_FALSE(player.ExportLibraryToXml(u"/ExportToXML", false));
    EXPECT_FALSE(player.ExportLibraryToXml(u"", false));
    // The doubled blank, the quotes and the blank at the end are removed, while the blank inside
    // "out dir" stays.
    EXPECT_TRUE(player.ExportLibraryToXml(u"/ExportToXML  \"/tmp/out dir/lib.xml\" ", false));
    EXPECT_EQ(nLoads, nLoadsBefore + 1);
    // With true as the second argument the default library is not loaded, so the count stays where
    // it was.
    EXPECT_TRUE(player.ExportLibraryToXml(u"/ExportToXML /tmp/lib.xml", true));
    EXPECT_EQ(nLoads, nLoadsBefore + 1);
    EXPECT_EQ(aExports, (std::vector<std::pair<CWString, int>>{{u"/tmp/out dir/lib.xml", 1}, {u"/tmp/lib.xml", 1}}));
}

} // namespace
