// The rip pipeline on a simulated CD ripping control: a drive error's text, an untagged disc
// the user declines, an encoder that refuses the audio, and a cancel during encoding. None of
// them may leave a file behind or a record in the library.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "disc/encode/EncoderPlugin.h"
#include "disc/rip/RipManager.h"
#include "disc/rip/RipOptions.h"
#include "disc/rip/SecureRipReport.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/Button.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "system/window/MessagePump.h"

namespace fs = std::filesystem;

namespace {

// The tests run the real rip manager, encoders and library against a drive that exists only as
// CSimulatedRipper. StartRip fills the rip list and starts the job, during which the ripper writes
// a complete wave to the target it is given. The test then plays the control's part by calling the
// callback kept in m_disc, where EndRipping moves a track on to encoding and import. The outcome
// is read from the manager's state and last error, the files in the music folder and the library's
// records.
constexpr char16_t kDrive[] = u"/dev/simulated-cd";

// The simulated control: writes the disc's wave at once and leaves the reports to the test,
// which delivers them on this thread as the control's posts would be.
struct SSimulatedDisc {
    // Set while a ripper exists and null otherwise, so the tests also use it to tell whether the
    // drive is held.
    IRipControlCallback* pCallback = nullptr;
    // Goes into the wave's format chunk: 1 is PCM, and another value makes a wave of a kind the
    // encoder may refuse.
    uint16_t nFormatTag = 1;
    // What OpenDrive returns; anything but 0 makes the drive fail to open.
    int nOpenError = 0;
    // The file each read was told to write, in order, so its size is the number of reads.
    std::vector<CWString> astrTargets;
};

// Only opening and reading matter to the tests; the other calls do nothing or return a neutral
// value. No report is sent from here, so a rip stays at the reading stage until the test calls the
// callback.
class CSimulatedRipper final : public CDRipper {
public:
    CSimulatedRipper(SSimulatedDisc& disc, IRipControlCallback& callback) : m_disc(disc) { disc.pCallback = &callback; }
    // Clearing the pointer keeps a test from reporting to a callback whose rip has ended.
    ~CSimulatedRipper() override { m_disc.pCallback = nullptr; }
    void SetReadSpeed(int) override {}
    void SetAnalyzeAudio(bool) override {}
    int OpenDrive(const CWString&) override { return m_disc.nOpenError; }
    void Stop() override {}
    void Abort(int) override {}
    int SetReadMode(int) override { return 0; }
    CWString GetAnalysisValue(int) override { return CWString(); }
    void Eject() override {}
    // Each track is a second long.
    int ReadTracks(const CWString& strTracks, const CWString& strTarget, CWString& strLengths) override
    {
        // Wave headers are little-endian, so the bytes are put out lowest first whatever the
        // host's order.
        const auto Le32 = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
        const auto Le16 = [](uint16_t n) { return std::string{char(n), char(n >> 8)}; };
        // The tracks arrive as a comma-separated list, so "1,2,3" has two commas and counts as
        // three.
        const int nTracks = 1 + static_cast<int>(std::count(strTracks.View().begin(), strTracks.View().end(), u','));
        // One second is 44100 frames of two 16-bit samples, 176400 bytes. Filling them with 0x05
        // makes each sample 0x0505, a constant level whose peak is known.
        const std::string strData(static_cast<size_t>(nTracks) * 4 * 44100, '\x05');
        // The RIFF size leaves out its own first 8 bytes, hence 36 bytes of header plus the data.
        // The stream is a temporary and closes at the end of this statement, so the wave is
        // complete on disk before the read returns.
        std::ofstream(strTarget.ToUtf8(), std::ios::binary)
            << "RIFF" + Le32(static_cast<uint32_t>(36 + strData.size())) + "WAVEfmt " + Le32(16) +
                   Le16(m_disc.nFormatTag) + Le16(2) + Le32(44100) + Le32(176400) + Le16(4) + Le16(16) + "data" +
                   Le32(static_cast<uint32_t>(strData.size())) + strData;
        m_disc.astrTargets.push_back(strTarget);
        // Lengths are counted in CD sectors, 75 to the second, with one entry per track: three
        // tracks give "75,75,75".
        strLengths = u"75";
        for (int i = 1; i < nTracks; ++i)
            strLengths += u",75";
        return 0;
    }

private:
    // The fixture's object, so what is recorded here can still be read after the ripper is gone.
    SSimulatedDisc& m_disc;
};

class RipPipelineTest : public CHalvoraTest {
protected:
    // The order matters: the preferences are open before the core is created, the library is
    // loaded before tracks can be made in it, and the ripper factory is set before any rip starts.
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
        CSettingsKey ripping;
        ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
        // FLAC is the default for the tests here; those that want the wave itself as the result
        // store WAV over it.
        ASSERT_TRUE(ripping.WriteString(u"Encoder Name", u"FLAC"));
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(
            preferences.WriteString(u"File Location - Recorded Location", CWString::FromUtf8(Music().string() + "/")));
        ASSERT_TRUE(preferences.WriteInt(u"Ripping - Eject After Ripping", 0));
        ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
        InstallRipManager();
        // The factory holds this fixture, so TearDown has to take it out again.
        SetCdRipperFactory([this](IRipControlCallback& callback) -> std::unique_ptr<CDRipper> {
            return std::make_unique<CSimulatedRipper>(m_disc, callback);
        });
    }
    // The factory and the message box responder go first, as both may refer to this fixture or to
    // a finished test's locals. The core is destroyed while the preferences are still open.
    void TearDown() override
    {
        SetCdRipperFactory(nullptr);
        SetMessageBoxResponder(nullptr);
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    // Puts the disc's tracks into the rip list and starts the rip as the Rip page does.
    void StartRip(const std::vector<std::u16string>& astrNames, const CWString& strArtist)
    {
        HVDB& library = *GetHVDB();
        CMediaInfoArray tracks(&library);
        for (size_t i = 0; i < astrNames.size(); ++i) {
            // The records stand for tracks on the CD, not library files. Track numbers start at 1,
            // so index 0 becomes track 1. The album is left unset, which is why results land under
            // "Unknown Album".
            CMediaFile* pTrack = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedCD);
            ASSERT_NE(pTrack, nullptr);
            (void)pTrack->SetString(u"Filename", MakeAudioCDTrackPath(kDrive, static_cast<int>(i) + 1), false);
            (void)pTrack->SetString(u"File Type", u"cda", false);
            (void)pTrack->SetString(u"Name", CWString(astrNames[i]), false);
            (void)pTrack->SetString(u"Artist", strArtist, false);
            (void)pTrack->SetString(u"Duration", u"1", false);
            (void)pTrack->SetInt64(u"Track #", static_cast<int64_t>(i) + 1, false);
            tracks.Append(pTrack->GetKey());
        }
        ICDRipJobs& rips = *JobServices().pCDRips;
        // Without this a second call in the same test would rip the earlier tracks again.
        rips.ClearRipList();
        GetRipTrackList()->AddTracks(tracks);
        rips.StartRip(false);
    }
    // The cast is unchecked and relies on SetUp having installed the CHVRipManager.
    static CHVRipManager& Manager() { return *static_cast<CHVRipManager*>(GetToolsCore()->GetRipHelper()); }
    // A folder that does not exist counts as empty. SetUp only names the music folder and does not
    // create it, so a failed rip may leave it absent.
    int CountFiles(const fs::path& folder) const
    {
        int nCount = 0;
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                nCount += entry.is_regular_file() ? 1 : 0;
        return nCount;
    }
    fs::path Music() const { return HomePath() / "Music"; }

    SSimulatedDisc m_disc;
    CSimulatedVolumeProvider m_volumes;
    // Declared after m_volumes, whose address it holds, and so destroyed before it.
    CScopedVolumeProvider m_scope{&m_volumes};
};

TEST_F(RipPipelineTest, AnEjectedDiscShowsItsTextAndImportsNothing)
{
    StartRip({u"One", u"Two"}, u"Band");
    ASSERT_NE(m_disc.pCallback, nullptr);
    m_disc.pCallback->Error(kCDCopyEjected, u"CD was unexpectedly ejected.");
    EXPECT_TRUE(Manager().IsIdle());
    // The message comes from the error code: it differs from the text passed with the report.
    EXPECT_EQ(Manager().GetLastError(), u"The CD was ejected unexpectedly.");
    // The failed track let go of the control, and an ejected disc is not read on.
    EXPECT_EQ(m_disc.pCallback, nullptr);
    // Two tracks were listed but only the first was ever read.
    EXPECT_EQ(m_disc.astrTargets.size(), 1u);
    EXPECT_EQ(CountFiles(Music()), 0);
}

TEST_F(RipPipelineTest, TracksThatCannotStartFailAndTheRipStillEnds)
{
    // The open fails for both tracks, so no read takes place and the whole rip is over by the time
    // StartRip returns, with no report from the test.
    m_disc.nOpenError = kCDCopyNoDisc;
    StartRip({u"One", u"Two"}, u"Band");
    EXPECT_TRUE(Manager().IsIdle());
    EXPECT_TRUE(Manager().IsQueueIdle()) << "a track was left pending";
    EXPECT_NE(Manager().GetLastError().Find(u"Open drive failed"), -1) << Manager().GetLastError().ToUtf8();
    EXPECT_EQ(CountFiles(Music()), 0);
}

TEST_F(RipPipelineTest, AnUntaggedDiscThatTheUserDeclinesIsNotRipped)
{
    std::vector<std::u16string> astrQuestions;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrQuestions.push_back(request.m_strText);
        SMessageBoxAnswer answer;
        answer.m_nResult = IDNO;
        return answer;
    });
    // Names of the form "Track 1" with no artist count as untagged, which is what brings up the
    // question.
    StartRip({u"Track 1", u"Track 2"}, CWString());
    // One question for the disc, not one per track.
    ASSERT_EQ(astrQuestions.size(), 1u);
    EXPECT_NE(astrQuestions[0].find(u"No tag information for the CD in drive /dev/simulated-cd"), std::u16string::npos);
    EXPECT_EQ(m_disc.pCallback, nullptr) << "the drive was read";
    EXPECT_TRUE(Manager().IsIdle());
    EXPECT_EQ(Manager().GetLastError(), u"Ripping error.");
    EXPECT_EQ(CountFiles(Music()), 0);
}

TEST_F(RipPipelineTest, AudioTheEncoderRefusesFailsTheTrackWithoutAFile)
{
    // Format 3 is floating-point audio in a wave header. The read itself succeeds, so the failure
    // comes only when encoding starts, after EndRipping.
    m_disc.nFormatTag = 3;
    StartRip({u"One"}, u"Band");
    ASSERT_NE(m_disc.pCallback, nullptr);
    m_disc.pCallback->EndRipping();
    EXPECT_TRUE(Manager().IsIdle());
    EXPECT_EQ(Manager().GetLastError(), u"Error -1 starting encoder plug-in.");
    EXPECT_EQ(CountFiles(Music()), 0);
}

// WAV output: read into the temporary wave, which is then moved to its place; or, encoding on
// the fly, read straight into the final wave.
TEST_F(RipPipelineTest, WithUncompressedWavOutputTheWaveGoesIntoTheLibrary)
{
    for (const bool bOnTheFly : {false, true}) {
        CSettingsKey ripping;
        ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
        ASSERT_TRUE(ripping.WriteString(u"Encoder Name", u"WAV"));
        ASSERT_TRUE(ripping.WriteInt(u"Rip And Encode Simultaneous", bOnTheFly ? 1 : 0));
        // The list outlasts a pass, and each pass expects exactly one read.
        m_disc.astrTargets.clear();
        // The second pass uses another name so that the first pass's file cannot satisfy its
        // checks.
        StartRip({bOnTheFly ? u"Two" : u"One"}, u"Band");
        ASSERT_NE(m_disc.pCallback, nullptr);
        m_disc.pCallback->EndRipping();
        EXPECT_TRUE(Manager().IsIdle());
        EXPECT_EQ(Manager().GetLastError(), CWString());
        const fs::path wave = Music() / "Band" / "Unknown Album" / (bOnTheFly ? "Band - Two.wav" : "Band - One.wav");
        const CWString strWave = CWString::FromUtf8(wave.string());
        EXPECT_TRUE(fs::exists(wave)) << "files in the music folder: " << CountFiles(Music());
        ASSERT_EQ(m_disc.astrTargets.size(), 1u);
        // On the fly the read's target is the final path; otherwise it is some other, temporary
        // file.
        EXPECT_EQ(m_disc.astrTargets[0] == strWave, bOnTheFly);
        // The temporary wave must be gone after the move, while the on-the-fly target is the
        // result itself and must remain.
        EXPECT_TRUE(fs::exists(m_disc.astrTargets[0].ToUtf8()) == bOnTheFly);
        CMediaFile* pRecord = GetHVDB()->GetMFDB()->FindFile(strWave, kSavedInLibrary);
        ASSERT_NE(pRecord, nullptr);
        // The ripped track is listed among the acquired files the rip's page shows.
        EXPECT_TRUE(GetHVDB()->GetPLDB()->PlaylistContainsFile(kPlaylistRecentlyAcquired, pRecord, nullptr));
        EXPECT_EQ(JobServices().pCDRips->GetTrackStatus(GetRipTrackList()->GetTracks().GetKeyAt(0)), u"Complete");
    }
}

// With normalization on, the wave's peak is brought to the level before it goes on.
TEST_F(RipPipelineTest, ANormalizedRipRaisesThePeakToTheLevel)
{
    CSettingsKey ripping;
    ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
    ASSERT_TRUE(ripping.WriteString(u"Encoder Name", u"WAV"));
    ASSERT_TRUE(ripping.WriteInt(u"Encoder Enable Normalization", 1));
    ASSERT_TRUE(ripping.WriteInt(u"Encoder Normalization Level", 50));
    // Normalizing needs the whole wave before encoding.
    ASSERT_TRUE(ripping.WriteInt(u"Rip And Encode Simultaneous", 0));
    StartRip({u"One"}, u"Band");
    ASSERT_NE(m_disc.pCallback, nullptr);
    m_disc.pCallback->EndRipping();
    // EndRipping returns with normalization still under way, unlike the plain WAV rip. Only the
    // first 11 characters are compared, the length of the word itself.
    EXPECT_EQ(JobServices().pCDRips->GetTrackStatus(GetRipTrackList()->GetTracks().GetKeyAt(0)).Left(11),
              u"Normalizing");
    // The work reports back through this thread's messages, so they have to be pumped for the
    // manager to become idle. WaitMessage sleeps until one arrives instead of spinning.
    while (!Manager().IsIdle()) {
        (void)WaitMessage();
        PumpWindowMessages();
    }
    EXPECT_EQ(Manager().GetLastError(), CWString());
    const std::string strWave = ReadTextFile(Music() / "Band" / "Unknown Album" / "Band - One.wav");
    // 44 bytes of header and 176400 of data; checked first so that both reads below lie within the
    // file.
    ASSERT_GE(strWave.size(), 44u + 4 * 44100);
    // Every sample was 0x0505; half of full scale is 0x4000 (the tags follow the data).
    EXPECT_EQ(strWave.substr(44, 4), std::string("\x00\x40\x00\x40", 4));
    // The last frame of the data: it ends at 44 + 176400, so it starts 4 bytes earlier, at 40 +
    // 176400. The explicit length of 4 is needed because the expected bytes contain zeros, which
    // would end a plain literal.
    EXPECT_EQ(strWave.substr(40 + 4 * 44100, 4), std::string("\x00\x40\x00\x40", 4));
}

TEST_F(RipPipelineTest, ASecureRipWritesItsLogBesideTheFiles)
{
    m_volumes.SetOpticalDisc(kDrive, CWString(), 0x1234, u"CD");
    CSettingsKey readers;
    ASSERT_TRUE(readers.Open(kCDReaderKey, kSettingsCreate));
    // The second field, 1, selects the secure copy mode for this drive, the one that keeps a
    // record of re-reads.
    ASSERT_TRUE(readers.WriteString(CWString(u"LastCDROMType-") + kDrive, u"2,1,Simulated,0,-1,0"));
    CSettingsKey preferences;
    ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
    ASSERT_TRUE(preferences.WriteInt(u"Ripping - Auto Create Secure Mode Log File", 1));
    // The wave itself is the result: the track is in the library once reading ends.
    CSettingsKey ripping;
    ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
    ASSERT_TRUE(ripping.WriteString(u"Encoder Name", u"WAV"));
    StartRip({u"One"}, u"Band");
    ASSERT_NE(m_disc.pCallback, nullptr);
    // Reported before EndRipping, which completes the track and writes the log. At 75 sectors to
    // the second, 750 is ten seconds, the 00:00:10 in the log, and 3 is the number of re-reads.
    m_disc.pCallback->SecureRipRecord(1, 3, 0, 750, 30);
    m_disc.pCallback->EndRipping();
    const fs::path log = Music() / "Band" / "Unknown Album" / "VXSecureRip.log";
    const std::string strLog = ReadTextFile(log);
    EXPECT_NE(strLog.find("/dev/simulated-cd: Unknown Album - Band\r\n"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("\t\t00:00:10  3 re-reads required to get good data\r\n"), std::string::npos) << strLog;

    // Cancel shows the report: the disc, its track and the stretch; the track is deleted from it.
    const CWString strFile = CWString::FromUtf8((Music() / "Band" / "Unknown Album" / "Band - One.wav").string());
    // Shows that the record exists now, so that its absence after the dialog means it was deleted.
    ASSERT_NE(GetHVDB()->GetMFDB()->FindFile(strFile, kSavedInLibrary), nullptr);
    // Answers yes to any question, so that deleting the track from the report goes ahead.
    SetMessageBoxResponder([](const SMessageBoxRequest&) {
        SMessageBoxAnswer answer;
        answer.m_nResult = IDYES;
        return answer;
    });
    ASSERT_TRUE(AttachUiThread());
    UINT nItems = 0;
    BOOL bPlayEnabled = TRUE;
    UINT nItemsAfter = 0;
    // Queued before CancelRip, which shows the report and returns only after it is closed.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Secure Rip Report");
        ASSERT_NE(hDialog, nullptr);
        const HWND hTree = ::GetDlgItem(hDialog, kSecureRipTreeId);
        nItems = static_cast<UINT>(::SendMessageW(hTree, TVM_GETCOUNT, 0, 0));
        const LPARAM hDisc = ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
        const LPARAM hTrack = ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, hDisc);
        ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, hTrack);
        // Read after the track has been selected, since the button depends on the kind of item
        // selected.
        bPlayEnabled = ::IsWindowEnabled(::GetDlgItem(hDialog, kSecureRipPlaySectionId));
        ::SendMessageW(::GetDlgItem(hDialog, kSecureRipDeleteTrackId), BM_CLICK, 0, 0);
        nItemsAfter = static_cast<UINT>(::SendMessageW(hTree, TVM_GETCOUNT, 0, 0));
        ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    Manager().CancelRip();
    EXPECT_EQ(nItems, 3u);
    EXPECT_FALSE(bPlayEnabled) << "a track item plays no stretch";
    // Deleting the only track takes its stretch and the emptied disc item out of the tree as well.
    EXPECT_EQ(nItemsAfter, 0u);
    EXPECT_EQ(GetHVDB()->GetMFDB()->FindFile(strFile, kSavedInLibrary), nullptr);
    EXPECT_FALSE(fs::exists(strFile.ToUtf8()));
}

// With cue files a disc is one image and its sheet; the library takes one record per track,
// its range of the image, with the CD track's tags.
TEST_F(RipPipelineTest, AWholeDiscRipImportsARecordPerTrackOfItsImage)
{
    CSettingsKey ripping;
    ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
    ASSERT_TRUE(ripping.WriteString(u"Encoder Name", u"WAV"));
    CSettingsKey preferences;
    ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
    // This setting turns the three tracks into a single job for the disc.
    ASSERT_TRUE(preferences.WriteInt(u"Ripping - Cue File Support", 1));
    StartRip({u"One", u"Two", u"Three"}, u"Band");
    ASSERT_NE(m_disc.pCallback, nullptr);
    m_disc.pCallback->EndRipping();
    EXPECT_TRUE(Manager().IsIdle());
    EXPECT_EQ(Manager().GetLastError(), CWString());
    // The three track numbers went to one ReadTracks call, which wrote three seconds into one
    // wave.
    ASSERT_EQ(m_disc.astrTargets.size(), 1u) << "one read for the whole disc";
    int nSheets = 0;
    int nImages = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Music())) {
        nSheets += entry.path().extension() == ".cue" ? 1 : 0;
        nImages += entry.path().extension() == ".wav" ? 1 : 0;
    }
    EXPECT_EQ(nSheets, 1);
    EXPECT_EQ(nImages, 1);
    const CMediaInfoArray& tracks = GetRipTrackList()->GetTracks();
    // Milliseconds into the image: each track is 75 sectors, or 1000 ms. The last range has no end
    // and runs to the end of the image.
    const char16_t* const kRanges[] = {u"0-1000", u"1000-2000", u"2000-"};
    const char16_t* const kNames[] = {u"One", u"Two", u"Three"};
    int nFound = 0;
    CDynArray<CMediaFile*> apRecords;
    GetHVDB()->GetFileMap()->GetAllFiles(apRecords, kSavedInLibrary);
    for (CMediaFile* pRecord : apRecords) {
        const CWString strName = pRecord->GetString(u"Filename");
        // A track's record is named after the image with a semicolon and more behind it, so this
        // skips records that are not a range of a wave.
        if (strName.Find(u".wav;") < 0)
            continue;
        // The records may come in any order, so the track number and not the loop position picks
        // the expected values. It is checked before it is used as an index.
        const int nTrack = static_cast<int>(pRecord->GetInt64(u"Track #"));
        ASSERT_TRUE(nTrack >= 1 && nTrack <= 3) << strName.ToUtf8();
        ++nFound;
        EXPECT_EQ(pRecord->GetString(u"Name"), kNames[nTrack - 1]);
        EXPECT_EQ(pRecord->GetString(u"Artist"), u"Band");
        EXPECT_EQ(pRecord->GetString(u"Playback Range"), kRanges[nTrack - 1]);
        // The rip list's own tracks are given the same ranges as the library records.
        EXPECT_EQ(tracks.GetFileAt(nTrack - 1)->GetString(u"Playback Range"), kRanges[nTrack - 1]);
        EXPECT_EQ(JobServices().pCDRips->GetTrackStatus(tracks.GetKeyAt(nTrack - 1)), u"Complete");
    }
    // Without this count the loop would pass even if no record had been imported.
    EXPECT_EQ(nFound, 3);
}

TEST_F(RipPipelineTest, CancelDuringEncodingDeletesTheOutputAndTheWave)
{
    StartRip({u"One"}, u"Band");
    ASSERT_NE(m_disc.pCallback, nullptr);
    m_disc.pCallback->Progress(50);
    // The reported percentage shows in the track's status while reading is still going on.
    EXPECT_EQ(JobServices().pCDRips->GetTrackStatus(GetRipTrackList()->GetTracks().GetKeyAt(0)), u"Ripping 50%");
    // Reading is done and encoding to FLAC starts; the cancel below arrives before the manager has
    // handled its end.
    m_disc.pCallback->EndRipping();
    ASSERT_EQ(m_disc.astrTargets.size(), 1u);
    // Makes sure there is an output to delete, or the count of 0 at the end would prove nothing.
    EXPECT_GT(CountFiles(Music()), 0) << "the encoder made no output";
    Manager().CancelRip();
    // Handles what is still waiting in this thread's message queue before the result is checked.
    PumpWindowMessages();
    EXPECT_TRUE(Manager().IsCancelled());
    EXPECT_EQ(Manager().GetLastError(), u"Rip cancelled.");
    EXPECT_EQ(CountFiles(Music()), 0);
    // The temporary wave lies outside the music folder's count, so it is checked by its own path.
    EXPECT_FALSE(fs::exists(m_disc.astrTargets[0].ToUtf8()));
}

} // namespace

namespace {

TEST_F(RipPipelineTest, NoTracksAskToInsertACDAndRetryRipsTheRefilledList)
{
    std::vector<std::u16string> astrButtons;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrButtons = request.m_astrButtons;
        SMessageBoxAnswer answer;
        // The custom buttons are answered by their label, not by a result number as with yes and
        // no.
        answer.m_strButton = u"Retry";
        return answer;
    });
    JobServices().pCDRips->ClearRipList();
    JobServices().pCDRips->StartRip(false);
    EXPECT_EQ(astrButtons, (std::vector<std::u16string>{u"Insert CD", u"Retry", u"Cancel"}));
    // Retry is noted as a request; no rip starts within the call, so no ripper exists when it
    // returns.
    EXPECT_EQ(JobServices().pCDRips->GetRetryRequest(), 1);
    EXPECT_EQ(m_disc.pCallback, nullptr);
}

} // namespace
