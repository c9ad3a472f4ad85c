// The CD analyser over a simulated CD manager and the libcdio manager over a BIN/CUE image:
// the table of contents and disc id, an audio CD's tracks as "cda" records named by a loopback
// Kordex server once (again only on request), the user's choice among several matched albums,
// an empty drive closed with nothing listed, a subfolder of an audio CD empty, a mixed disc
// classified, the 3 s volume-id wait; and the CD Information dialog: its checks, what OK writes,
// the multi-artist mode.

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/DateTime.h"
#include "disc/DVDFixtures.h"
#include "disc/lookup/CDFileAnalyzer.h"
#include "disc/lookup/CDInformationDlg.h"
#include "disc/lookup/CdManager.h"
#include "disc/lookup/Kordex.h"
#include "disc/lookup/KordexMatchDlg.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/volumes/CdReadSource.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace cd_analyzer_test {

// The one path CFakeCdManager::Open accepts. The same text names the volume in SetUp and begins
// the row paths of an audio CD, such as "/dev/sr7/Track01.cda".
constexpr char16_t kDrive[] = u"/dev/sr7";

// Stands in for the drive. The answers come from the public switches and the toc, which a test
// changes between analyses, while the open and close counts run on across all analyses of one
// test.
class CFakeCdManager final : public ICdManager {
public:
    int Open(const CWString& strDrive) override
    {
        // Failed attempts count too, while Close counts only a drive that was open. Comparing
        // m_nOpens with m_nCloses therefore means something only while every Open has succeeded.
        ++m_nOpens;
        m_bOpen = bDrive && strDrive == kDrive;
        return m_bOpen ? 0 : 1;
    }
    // A default SCdToc has no track starts, so an opened drive with one reads as empty. The audio
    // check and the track count build on this, and both also need the drive to be open.
    bool IsMediaPresent() override { return m_bOpen && !toc.anTrackStart.empty(); }
    bool IsAudioDisc() override { return IsMediaPresent() && bAudio; }
    int GetTrackCount() override { return IsMediaPresent() ? toc.GetTrackCount() : 0; }
    bool GetToc(SCdToc& out) override
    {
        // The table is copied out even when the call then reports failure, so a caller has to go
        // by the returned value and not by what is in out.
        out = toc;
        return IsMediaPresent() && bTocReadable;
    }
    void Close() override
    {
        // A second Close on a closed drive is not counted, so a surplus of opens over closes shows
        // a drive left open and cannot be hidden by closing twice elsewhere.
        if (m_bOpen)
            ++m_nCloses;
        m_bOpen = false;
    }

    // False makes Open return 1, as for a path that is no drive; this differs from an empty drive,
    // where Open succeeds.
    bool bDrive = true;
    // False makes GetToc fail while the disc still counts as present with its tracks, so a disc id
    // cannot be worked out from the table.
    bool bTocReadable = true;
    // The Video CD and DVD tests turn this off and leave the three-track toc in place, so a disc
    // is still present but not an audio one.
    bool bAudio = true;
    SCdToc toc;
    int m_nOpens = 0;
    int m_nCloses = 0;
    bool m_bOpen = false;
};

// Counts opening tags written exactly as "<Track>". The search resumes one character past a hit,
// and a closing "</Track>" does not match because of its slash.
int CountTracks(const std::string& strBody)
{
    int nCount = 0;
    for (size_t nAt = strBody.find("<Track>"); nAt != std::string::npos; nAt = strBody.find("<Track>", nAt + 1))
        ++nCount;
    return nCount;
}

// At 75 sectors a second each track lasts 150 sectors, or 2 s, and the lead-out at 450 ends the
// third. The disc id of this table is 0x0C000603, which the tests use as the volume id as well.
SCdToc ThreeTracks()
{
    SCdToc toc;
    toc.anTrackStart = {0, 150, 300};
    toc.abAudio = {true, true, true};
    toc.nLeadOut = 450;
    return toc;
}

// One "<Matches>" block per track with a single candidate in it, so there is no album to choose
// between. The texts are in lower case on purpose: the tests expect "Song 1" and "The Album", so
// the capitals must be added when the answer is taken in.
std::string KordexAnswer()
{
    std::string strAnswer = "<Kordex version=\"1.0\">";
    for (int i = 1; i <= 3; ++i)
        strAnswer += "<Matches><Track><Title>song " + std::to_string(i) +
                     "</Title><Artist>band</Artist><Album>the album</Album><Genre>Jazz</Genre><Year>1987</Year>"
                     "<Position>" +
                     std::to_string(i) + "</Position></Track></Matches>";
    return strAnswer + "</Kordex>";
}

// Gives each test a fresh library, a loopback server as the Kordex host, a fake drive holding
// three audio tracks and a recorder for message boxes. Tests change the drive, the volume or the
// server's answer and then call Analyze.
class CDAnalyzerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const fs::path library = HomePath() / "Library";
        fs::create_directories(library);
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8(library.string() + "/"), false, -1));
        CSettingsKey kordex;
        ASSERT_TRUE(kordex.Open(u"Kordex", kSettingsCreate));
        const std::string strUrl = m_server.Url("/");
        // The setting holds host and port only. Seven characters of scheme are skipped and the
        // closing slash is dropped: a URL of 15 characters gives substr(7, 7), which stops just
        // before the slash.
        ASSERT_TRUE(kordex.WriteString(u"Host", CWString::FromUtf8(strUrl.substr(7, strUrl.size() - 8))));
        m_server.SetAnswer("/cgi-bin/TrackLookup.cgi", KordexAnswer());
        m_cd.toc = ThreeTracks();
        // The id equals the one ThreeTracks gives, so the volume and the table of contents speak
        // of the same disc.
        m_volumes.SetVolume(SVolumeInfo{CWString(), kDrive, CWString(), CWString(), 0x0C000603, true, true});
        // Disc states are kept by disc id outside the fixture, and the tests share one id. Without
        // this, a disc already marked as retrieved by an earlier test could go without the lookup
        // that a test counts.
        ResetDiscStates();
        ASSERT_TRUE(AttachUiThread());
        // Boxes are answered at once with 1 and their text is kept, so no test blocks on one and a
        // test can check that none appeared. The responder holds this, which is why TearDown
        // removes it first.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = 1;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        DetachUiThread();
        ResetDiscStates();
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Runs one analysis with a new analyzer and a new list. Whatever carries over from one call to
    // the next therefore lies in the library, the disc states or the fake drive, not in the
    // analyzer.
    std::vector<std::string> Analyze(const CWString& strPath = CWString(), bool bLookupAgain = false)
    {
        CCDFileAnalyzer analyzer(m_cd);
        analyzer.m_bLookupAgain = bLookupAgain ? 1 : 0;
        analyzer.m_bNotifyViews = 0;
        CMediaInfoArray files(GetHVDB());
        // The result is 1 also for an empty drive, a subfolder and a drive that does not open.
        // Tests tell these cases apart by the rows and by m_nLastType.
        EXPECT_EQ(analyzer.Analyze(kDrive, strPath, files), 1);
        m_nLastType = analyzer.m_DiskType;
        std::vector<std::string> astrRows;
        // A row reads "path name / album / type", for example "/dev/sr7/Track01.cda Song 1 / The
        // Album / cda". An empty album leaves two spaces between the slashes.
        for (int i = 0; i < files.GetCount(); ++i)
            astrRows.push_back(files.GetFieldByNameAt(i, u"Filename").ToUtf8() + " " +
                               files.GetFieldByNameAt(i, u"Name").ToUtf8() + " / " +
                               files.GetFieldByNameAt(i, u"Album").ToUtf8() + " / " +
                               files.GetFieldByNameAt(i, u"File Type").ToUtf8());
        return astrRows;
    }

    CHttpTestServer m_server;
    CFakeCdManager m_cd;
    CSimulatedVolumeProvider m_volumes;
    // Holds the address of m_volumes, so it must be declared after it; members are destroyed in
    // reverse order, and the provider then outlives its registration.
    CScopedVolumeProvider m_scopedVolumes{&m_volumes};
    std::vector<std::string> m_astrBoxes;
    int m_nLastType = -1;
};

// The one test here that leaves the fake drive aside and reads through CCdioCdManager.
TEST_F(CDAnalyzerTest, TheImagesTableOfContentsAndDiscIdComeThroughLibcdio)
{
    // Three tracks of 150 raw sectors of 2352 bytes, 1,058,400 bytes in all. The cue sheet gives
    // only the starts, where 00:02:00 is 2 s or sector 150, so the lead-out of 450 has to come
    // from the size of this file.
    std::string strImage(3 * 150 * 2352, '\0');
    std::ofstream(HomePath() / "disc.bin", std::ios::binary) << strImage;
    std::ofstream(HomePath() / "disc.cue")
        << "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
           "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:04:00\r\n";
    SetCdImageForDevice(u"/dev/image-test", CWString::FromUtf8((HomePath() / "disc.cue").string()));
    CCdioCdManager cd;
    ASSERT_EQ(cd.Open(u"/dev/image-test"), 0);
    EXPECT_TRUE(cd.IsMediaPresent());
    EXPECT_TRUE(cd.IsAudioDisc());
    EXPECT_EQ(cd.GetTrackCount(), 3);
    SCdToc toc;
    ASSERT_TRUE(cd.GetToc(toc));
    EXPECT_EQ(toc.anTrackStart, (std::vector<int>{0, 150, 300}));
    EXPECT_EQ(toc.nLeadOut, 450);
    // Tracks are numbered from 1. The last one has no following start, so its length runs to the
    // lead-out: 450 - 300 = 150.
    EXPECT_EQ(toc.GetTrackSectors(3), 150);
    // Digit sums of 2, 4 and 6 s; 6 s playing; 3 tracks.
    EXPECT_EQ(ComputeCdDiscId(toc), 0x0C000603u);
    cd.Close();
    // Takes the image away from the device name again, so the next Open has to go to the device
    // itself and no later test finds the image there.
    SetCdImageForDevice(u"/dev/image-test", CWString());
    EXPECT_NE(cd.Open(u"/dev/image-test"), 0) << "the device itself is no drive here";
}

// The server's request count is what tells a lookup from names already stored: the rows are the
// same after both, so equal rows alone would prove nothing.
TEST_F(CDAnalyzerTest, AnAudioCDIsListedNamedByKordexAndLookedUpOnceUnlessAskedAgain)
{
    const std::vector<std::string> astrFirst = Analyze();
    ASSERT_EQ(astrFirst.size(), 3u);
    EXPECT_EQ(astrFirst[0], "/dev/sr7/Track01.cda Song 1 / The Album / cda");
    EXPECT_EQ(astrFirst[2], "/dev/sr7/Track03.cda Song 3 / The Album / cda");
    EXPECT_EQ(m_nLastType, kDiskTypeAudio);
    EXPECT_EQ(m_server.GetRequestCount(), 1);
    EXPECT_EQ(CountTracks(m_server.GetLastRequest().strBody), 3);
    EXPECT_EQ(GetDiscAnalyzeState(0x0C000603), kDiscInfoRetrieved);
    EXPECT_EQ(GetHVDB()->GetRMDB()->GetVolumeName(0x0C000603, false), u"The Album");
    // The new list gets the same names without a second request, so they were kept after the first
    // analysis.
    EXPECT_EQ(Analyze(), astrFirst);
    EXPECT_EQ(m_server.GetRequestCount(), 1) << "no second lookup of a disc with its information";
    (void)Analyze(CWString(), true);
    EXPECT_EQ(m_server.GetRequestCount(), 2) << "a lookup asked for runs once";
    (void)Analyze();
    EXPECT_EQ(m_server.GetRequestCount(), 2);
    EXPECT_EQ(m_cd.m_nOpens, m_cd.m_nCloses) << "the drive is closed after each analysis";
}

// The steps build on one another. No step before the last may list or name the tracks, because the
// last one expects the default "Track 2" and "Unknown Album".
TEST_F(CDAnalyzerTest, EmptyDrivesSubfoldersAndUnreadableAnswersListNothingNew)
{
    // The drive still opens but holds no tracks, so the type is empty and the open must be matched
    // by a close.
    m_cd.toc = SCdToc();
    EXPECT_TRUE(Analyze().empty());
    EXPECT_EQ(m_nLastType, kDiskTypeEmpty);
    EXPECT_EQ(m_cd.m_nOpens, m_cd.m_nCloses);
    m_cd.toc = ThreeTracks();
    EXPECT_TRUE(Analyze(u"Sub/").empty()) << "an audio CD has no folders";
    // From here Open fails, which raises m_nOpens without a close to match; the two counts are no
    // longer comparable in this test.
    m_cd.bDrive = false;
    EXPECT_TRUE(Analyze().empty());
    EXPECT_EQ(m_nLastType, kDiskTypeOther);
    // An answer with a wrong version names nothing: the tracks keep their own names.
    m_cd.bDrive = true;
    m_server.SetAnswer("/cgi-bin/TrackLookup.cgi", "<Kordex version=\"2.0\"/>");
    const std::vector<std::string> astrTracks = Analyze();
    ASSERT_EQ(astrTracks.size(), 3u);
    EXPECT_EQ(astrTracks[1], "/dev/sr7/Track02.cda Track 2 / Unknown Album / cda");
}

TEST_F(CDAnalyzerTest, AMountedDataSessionMakesTheDiscMixed)
{
    fs::create_directories(HomePath() / "mount" / "Data");
    // The mounted folder carries the same id as the audio tracks. Its Data folder changes the
    // disc's type but adds no row: the list still has the three tracks.
    m_volumes.SetOpticalDisc(kDrive, CWString::FromUtf8((HomePath() / "mount").string()), 0x0C000603, u"MIXED");
    EXPECT_EQ(Analyze().size(), 3u);
    EXPECT_EQ(m_nLastType, kDiskTypeMixed);
}

TEST_F(CDAnalyzerTest, AVideoCDIsListedByItsTitlesInTrackOrder)
{
    // The toc keeps its three tracks, so the drive is not empty; the mounted MPEGAV folder is what
    // sets this disc apart from the one in the DVD test.
    m_cd.bAudio = false;
    const fs::path mount = HomePath() / "vcd";
    const fs::path tracks = mount / "MPEGAV";
    fs::create_directories(tracks);
    // Whole raw sectors after the RIFF header: 3 and 2 seconds; a lower-case name is found too.
    std::ofstream(tracks / "avseq02.dat", std::ios::binary) << std::string(44 + 2352 * 75 * 2, 'v');
    // 44 + 2352 * 75 * 3 = 529,244 bytes; without the header that is 529,200, and at 176,400 bytes
    // a second 3 s. Track 1 is written after track 2, so the expected order follows the numbers in
    // the names and not the order of creation.
    std::ofstream(tracks / "AVSEQ01.DAT", std::ios::binary) << std::string(44 + 2352 * 75 * 3, 'v');
    std::ofstream(tracks / "NOTES.TXT") << "not a track";
    m_volumes.SetOpticalDisc(kDrive, CWString::FromUtf8(mount.string()), 0x0C000603, u"HOLIDAY");
    // A title's path is the mount folder, the volume's label with ".vcd;" and the title number.
    // The file names in MPEGAV do not appear in it.
    const std::string strRoot = mount.string() + "/HOLIDAY.vcd;";
    const std::vector<std::string> astrExpected = {strRoot + "1 Title 1 / HOLIDAY / vcd",
                                                   strRoot + "2 Title 2 / HOLIDAY / vcd"};
    EXPECT_EQ(Analyze(), astrExpected);
    EXPECT_EQ(m_nLastType, kDiskTypeVideoCD);
    EXPECT_EQ(Analyze(), astrExpected) << "the titles are made once";
    for (const auto& [nTitle, strSeconds] : {std::pair{1, "3"}, std::pair{2, "2"}}) {
        CMediaFile* pTitle = GetHVDB()->GetMFDB()->FindFile(CWString::FromUtf8(strRoot + std::to_string(nTitle)),
                                                            kSavedCD);
        ASSERT_NE(pTitle, nullptr);
        EXPECT_EQ(pTitle->GetString(u"Duration").ToUtf8(), strSeconds);
        EXPECT_EQ(pTitle->GetString(u"Media Type").ToUtf8(), "Video");
    }
    // Checked before the tracks are removed, so the single box counted below can only come from
    // the analysis of the trackless disc.
    EXPECT_TRUE(m_astrBoxes.empty());
    // A Video CD without tracks lists nothing and says so.
    fs::remove_all(tracks);
    // An empty folder in lower case takes the place of the full one. The disc is still treated as
    // a Video CD, or there would be no message about it.
    fs::create_directories(mount / "mpegav");
    EXPECT_TRUE(Analyze().empty());
    ASSERT_EQ(m_astrBoxes.size(), 1u);
    // rfind with position 0 tests only for the beginning, so the rest of the message may vary.
    EXPECT_EQ(m_astrBoxes[0].rfind("The Video CD cannot be accessed.", 0), 0u) << m_astrBoxes[0];
}

// A DVD in the drive is listed by its entry, read from the disc; a submission sends its name,
// artist, year and genre to Kordex as a video "<Track>", and only the DVD entries of a list go.
TEST_F(CDAnalyzerTest, ADVDIsListedByItsEntryAndSubmittedOnRequest)
{
    m_cd.bAudio = false;
    ASSERT_TRUE(OpenPreferencesKey());
    ASSERT_TRUE(g_PreferencesKey.WriteInt(u"Ripping - Get Cover Art After Ripping", 0));
    const fs::path mount = HomePath() / "dvd";
    ASSERT_TRUE(dvdtest::WriteDVDFolder(mount, {{8}, {4}}));
    m_volumes.SetOpticalDisc(kDrive, CWString::FromUtf8(mount.string()), 0x0C000603, u"HOLIDAY");
    m_server.SetAnswer("/cgi-bin/TrackAdd.cgi", "<Kordex version=\"1.0\"/>");
    // The whole DVD gives one row, named after the volume's label. It has no album, hence the two
    // spaces between the slashes.
    const std::vector<std::string> astrEntry = {mount.string() + "/VIDEO_TS.dvd;1 HOLIDAY /  / dvd"};
    EXPECT_EQ(Analyze(), astrEntry);
    EXPECT_EQ(m_nLastType, kDiskTypeDVD);
    EXPECT_EQ(m_server.GetRequestCount(), 0) << "listing a DVD sends nothing";
    CMediaFile* pEntry = GetHVDB()->GetMFDB()->FindFile(CWString::FromUtf8(mount.string() + "/VIDEO_TS.dvd;1"),
                                                        kSavedCD);
    ASSERT_NE(pEntry, nullptr);
    // The ampersand is there to test escaping: the request body must carry it as "&amp;".
    ASSERT_TRUE(pEntry->SetString(u"Artist", u"Crew & Cast", false));
    ASSERT_TRUE(pEntry->SetString(u"Genre", u"Travel", false));
    CCDFileAnalyzer analyzer(m_cd);
    // With this set, Analyze itself sends the entry after listing it. The count was 0 before, so
    // exactly one request must follow.
    analyzer.m_bSubmit = 1;
    analyzer.m_bNotifyViews = 0;
    CMediaInfoArray files(GetHVDB());
    ASSERT_EQ(analyzer.Analyze(kDrive, CWString(), files), 1);
    ASSERT_EQ(m_server.GetRequestCount(), 1);
    const CHttpTestServer::SRequest request = m_server.GetLastRequest();
    EXPECT_EQ(request.strPath, "/cgi-bin/TrackAdd.cgi");
    EXPECT_EQ(CountTracks(request.strBody), 1);
    EXPECT_NE(request.strBody.find("<Artist>Crew &amp; Cast</Artist><Album></Album><Title>HOLIDAY</Title>"
                                   "<Genre>Travel</Genre>"),
              std::string::npos)
        << request.strBody;
    EXPECT_TRUE(m_astrBoxes.empty());
    // A list without a DVD entry sends nothing; a refused submission is no success.
    CMediaInfoArray tracks(GetHVDB());
    // The same drive now holds the audio CD again, and SetVolume puts the plain volume back in
    // place of the mounted DVD folder.
    m_cd.bAudio = true;
    m_volumes.SetVolume(SVolumeInfo{CWString(), kDrive, CWString(), CWString(), 0x0C000603, true, true});
    CCDFileAnalyzer cd(m_cd);
    cd.m_bNotifyViews = 0;
    ASSERT_EQ(cd.Analyze(kDrive, CWString(), tracks), 1);
    ASSERT_EQ(tracks.GetCount(), 3);
    // Taken after the analysis above, which may have sent a lookup of its own; only requests made
    // by the submission count from here.
    const int nBefore = m_server.GetRequestCount();
    EXPECT_FALSE(CCDFileAnalyzer::SubmitDVDInformation(tracks));
    EXPECT_EQ(m_server.GetRequestCount(), nBefore);
    // The list now mixes three audio tracks with one DVD entry. One "<Track>" in the next request
    // shows that the audio rows are left out.
    tracks.Append(pEntry->GetKey());
    EXPECT_TRUE(CCDFileAnalyzer::SubmitDVDInformation(tracks));
    EXPECT_EQ(CountTracks(m_server.GetLastRequest().strBody), 1);
    // A second server with no answer set for the submission. Its own count starts at zero, and
    // changing the Host setting is enough to send the next request to it.
    CHttpTestServer refusing;
    CSettingsKey kordex;
    ASSERT_TRUE(kordex.Open(u"Kordex", kSettingsCreate));
    const std::string strUrl = refusing.Url("/");
    ASSERT_TRUE(kordex.WriteString(u"Host", CWString::FromUtf8(strUrl.substr(7, strUrl.size() - 8))));
    EXPECT_FALSE(CCDFileAnalyzer::SubmitDVDInformation(tracks)) << "a refused submission is no success";
    // The request did arrive, so the failure above comes from the server's reply and not from an
    // entry that was left unsent.
    EXPECT_EQ(refusing.GetRequestCount(), 1);
}

// Two albums for the disc: the user picks one and each track takes its own candidate of it; a
// cancelled choice names nothing and tells nothing.
TEST_F(CDAnalyzerTest, SeveralMatchedAlbumsAreTheUsersToChooseFrom)
{
    std::string strAnswer = "<Kordex version=\"1.0\">";
    // Both albums appear in the same order in the block of each track, so one album choice can be
    // carried over to all three tracks.
    for (int i = 1; i <= 3; ++i) {
        strAnswer += "<Matches>";
        for (const char* pszAlbum : {"first pick", "second pick"})
            strAnswer += "<Track><Title>" + std::string(pszAlbum) + " " + std::to_string(i) +
                         "</Title><Artist>band</Artist><Album>" + pszAlbum + "</Album><Year>2001</Year><Position>" +
                         std::to_string(i) + "</Position></Track>";
        strAnswer += "</Matches>";
    }
    m_server.SetAnswer("/cgi-bin/TrackLookup.cgi", strAnswer + "</Kordex>");
    std::vector<std::string> astrOffered;
    // An index from 0 into the offered albums, so 1 is "second pick". The chooser captures it by
    // reference, which lets the test change the answer later.
    int nAnswer = 1;
    SetKordexMatchChooser([&](const std::vector<KordexTrackInfo>& aAlbums) {
        for (const KordexTrackInfo& album : aAlbums)
            astrOffered.push_back(FormatKordexAlbumChoice(album).ToUtf8());
        return nAnswer;
    });
    const std::vector<std::string> astrTracks = Analyze();
    // The chooser gets one entry per album and not one per candidate: two texts, though the answer
    // holds six tracks.
    EXPECT_EQ(astrOffered, (std::vector<std::string>{"Band - First Pick (2001)", "Band - Second Pick (2001)"}));
    ASSERT_EQ(astrTracks.size(), 3u);
    EXPECT_EQ(astrTracks[2], "/dev/sr7/Track03.cda Second Pick 3 / Second Pick / cda");
    nAnswer = -1;
    EXPECT_EQ(Analyze(CWString(), true), astrTracks) << "a cancelled choice keeps the names";
    // Two more texts were added to the first two, so the second lookup did ask the user again and
    // the unchanged names are due to the cancel.
    EXPECT_EQ(astrOffered.size(), 4u);
    EXPECT_TRUE(m_astrBoxes.empty());
    // The chooser refers to locals of this test and must be gone before they are.
    SetKordexMatchChooser({});
}

// A lookup that brings nothing is told to the user when the user asked for it (look up again),
// not when the disc was only inserted.
TEST_F(CDAnalyzerTest, AFailedLookupIsToldOnlyWhenTheUserAskedForIt)
{
    // The answer is no XML, so both lookups fail. The tracks are listed all the same, and only the
    // second analysis, which asks for the lookup, may bring up a box.
    m_server.SetAnswer("/cgi-bin/TrackLookup.cgi", "not a document");
    EXPECT_EQ(Analyze().size(), 3u);
    EXPECT_EQ(m_server.GetRequestCount(), 1);
    EXPECT_TRUE(m_astrBoxes.empty());
    EXPECT_EQ(Analyze(CWString(), true).size(), 3u);
    EXPECT_EQ(m_server.GetRequestCount(), 2);
    EXPECT_EQ(m_astrBoxes, std::vector<std::string>{"Invalid data returned by Kordex server."});
}

TEST_F(CDAnalyzerTest, TheVolumeIdWaitGivesUpAfterThreeSeconds)
{
    // An id of 0 replaces the one from SetUp, and the next line makes the table unreadable, so
    // neither the volume nor the toc can supply an id.
    m_volumes.SetVolume(SVolumeInfo{CWString(), kDrive, CWString(), CWString(), 0, true, true});
    m_cd.bTocReadable = false;
    CCDFileAnalyzer analyzer(m_cd);
    int nWaited = 0;
    // Stands in for a real sleep: it adds up the time asked for and moves the test clock on by the
    // same amount, so the three seconds pass at once.
    analyzer.m_fnWait = [&](int nMs) {
        nWaited += nMs;
        Clock().Advance(nMs);
    };
    // GetVolumeID is called directly here, without Analyze around it, so the test has to open and
    // close the drive itself.
    ASSERT_EQ(m_cd.Open(kDrive), 0);
    // Starts at a value other than 0, so that the 0 found afterwards shows the failed call has
    // written it.
    uint32_t nId = 1;
    EXPECT_EQ(analyzer.GetVolumeID(nId, kDrive, 3), -1);
    EXPECT_EQ(nId, 0u);
    EXPECT_EQ(nWaited, 3000);
    EXPECT_EQ(analyzer.GetVolumeID(nId, kDrive, 0), 1) << "no tracks: nothing to wait for";
    m_cd.Close();
}

TEST_F(CDAnalyzerTest, CDInformationChecksItsTextsAndWritesTheTags)
{
    (void)Analyze();
    CMediaInfoArray files(GetHVDB());
    CCDFileAnalyzer analyzer(m_cd);
    analyzer.m_bNotifyViews = 0;
    (void)analyzer.Analyze(kDrive, CWString(), files);
    ASSERT_EQ(files.GetCount(), 3);
    // Each row is a track name and an artist, in the order of the files. Only the second has an
    // artist of its own, which tells the two multi-artist cases apart.
    const std::vector<SCDTrackRow> aRows = {{u"a", u""}, {u"b", u"Guest"}, {u"c", u""}};
    struct SCase {
        std::vector<SCDTrackRow> aRows;
        const char16_t* szArtist;
        const char16_t* szAlbum;
        const char16_t* szGenre;
        const char* szError;
    };
    // Each case breaks a single rule and leaves the rest valid, so the message shows which check
    // fired. The pipe is tried in a track name and in a track's artist.
    const SCase kCases[] = {
        {aRows, u"", u"Al", u"Ge", "'Artist' can not be blank."},
        {aRows, u"Ar", u"", u"Ge", "'Album' can not be blank."},
        {aRows, u"Ar", u"Al", u"", "'Genre' can not be blank."},
        {{{u"a", u""}, {u"", u""}, {u"c", u""}}, u"Ar", u"Al", u"Ge", "There is at least one blank track name."},
        {{{u"a", u""}, {u"b|c", u""}, {u"c", u""}}, u"Ar", u"Al", u"Ge", "Pipes are not allowed."},
        {{{u"a", u""}, {u"b", u"x|y"}, {u"c", u""}}, u"Ar", u"Al", u"Ge", "Pipes are not allowed."},
    };
    // All cases run on the same list, so a refused call must leave it as it was; the successful
    // call further down also starts from these files.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szError);
        CWString strError;
        EXPECT_FALSE(CCDTrackListCtrl::ApplyCDInformation(files, c.aRows, true, c.szArtist, c.szAlbum, c.szGenre,
                                                          u"1987", strError));
        EXPECT_EQ(strError.ToUtf8().rfind(c.szError, 0), 0u) << strError.ToUtf8();
        EXPECT_EQ(files.GetFieldByNameAt(0, u"Album"), u"The Album") << "nothing is written";
    }
    // Multi-artist mode: a row without an artist keeps its file's own; the year of the date
    // already there keeps the full date.
    CDateTime date;
    // June is used so that the month can show whether the date was kept: the text "1987" passed
    // below says nothing about a month.
    ASSERT_TRUE(date.SetParts(1987, 6, 5));
    (void)files.GetFileAt(0)->SetString(u"Date", date.ToLibraryText(), false);
    CWString strError;
    // The placeholder text passes the check for a blank artist but must not end up in a file: the
    // first one still has "Band" afterwards.
    ASSERT_TRUE(CCDTrackListCtrl::ApplyCDInformation(files, aRows, true, kMultipleArtistsText, u"New Album", u"Blues",
                                                     u"1987", strError));
    EXPECT_EQ(files.GetFieldByNameAt(0, u"Artist"), u"Band");
    EXPECT_EQ(files.GetFieldByNameAt(1, u"Artist"), u"Guest");
    EXPECT_EQ(files.GetFieldByNameAt(1, u"Name"), u"b");
    EXPECT_EQ(files.GetFieldByNameAt(2, u"Album"), u"New Album");
    EXPECT_EQ(files.GetFieldByNameAt(2, u"Genre"), u"Blues");
    EXPECT_EQ(CDateTime(files.GetFileAt(0)->GetDateTime(u"Date")).GetMonth(), 6);
}

TEST_F(CDAnalyzerTest, TheDialogShowsTheDiscAndOKWritesWhatWasTyped)
{
    (void)Analyze();
    CMediaInfoArray files(GetHVDB());
    CCDFileAnalyzer analyzer(m_cd);
    analyzer.m_bNotifyViews = 0;
    (void)analyzer.Analyze(kDrive, CWString(), files);
    (void)files.GetFileAt(1)->SetString(u"Artist", u"Guest", false);
    std::string strShown;
    // EditDiscInformation does not return until the dialog closes, so the steps that work the
    // dialog are posted beforehand and run from its message loop. The last step clicks OK, which
    // lets the call below return.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"CD Information");
        ASSERT_NE(hDialog, nullptr);
        // The typed object is needed because the cells are edited through the dialog's own
        // methods; plain window messages do for the rest.
        auto* pDialog = dynamic_cast<CCDInformationDlg*>(CWnd::FromHandlePermanent(hDialog));
        ASSERT_NE(pDialog, nullptr);
        // Two artists: multi-artist mode, the edit showing "(Multiple Artists)"; off again
        // brings the first file's artist back.
        char16_t szText[256] = {};
        (void)::GetDlgItemTextW(hDialog, kCDInfoArtistId, szText, 256);
        // Row 1, column 2 is the second track's artist; rows count from 0 and column 1 is the
        // track name. The three texts gathered in strShown are compared once the dialog has
        // closed.
        strShown = CWString(szText).ToUtf8() + " " + pDialog->GetTrackList().GetCellText(1, 2).ToUtf8();
        ::SendMessageW(::GetDlgItem(hDialog, kCDInfoMultiArtistId), BM_CLICK, 0, 0);
        (void)::GetDlgItemTextW(hDialog, kCDInfoArtistId, szText, 256);
        strShown += " " + CWString(szText).ToUtf8();
        ::SetDlgItemTextW(hDialog, kCDInfoAlbumId, u"Typed Album");
        // EditCell puts the focus into the cell's edit box, so the text is set through GetFocus.
        // EndCellEdit(false) then accepts it, as the name "Typed Name" found after OK shows.
        pDialog->EditCell(1, 1);
        ::SetWindowTextW(::GetFocus(), u"Typed Name");
        pDialog->EndCellEdit(false);
        // The same steps with an empty text. The old name stays, so OK does not run into the check
        // for blank track names.
        pDialog->EditCell(2, 1);
        ::SetWindowTextW(::GetFocus(), u"");
        pDialog->EndCellEdit(false);
        ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    EXPECT_EQ(analyzer.EditDiscInformation(files, false), 1);
    EXPECT_EQ(strShown, "(Multiple Artists) Guest Band");
    // The mark is kept by disc id, apart from the tags, and is set once OK has written them.
    EXPECT_TRUE(IsDiscEdited(0x0C000603));
    EXPECT_EQ(files.GetFieldByNameAt(0, u"Album"), u"Typed Album");
    EXPECT_EQ(files.GetFieldByNameAt(1, u"Name"), u"Typed Name");
    EXPECT_EQ(files.GetFieldByNameAt(2, u"Name"), u"Song 3") << "an emptied cell keeps its text";
    EXPECT_EQ(files.GetFieldByNameAt(1, u"Artist"), u"Band") << "one artist for all once multi-artist is off";
}

} // namespace cd_analyzer_test
