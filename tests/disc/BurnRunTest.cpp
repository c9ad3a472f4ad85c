// A burn on a burner over the simulated writer: discs and copies with the questions between
// them scripted, the progress the pages read, the checks before a burn, errors and cancelling,
// the audio handed over as PCM, the tracks of a burned audio CD entered in the library, a queued
// file's status, the progress of building disc names, cdplayer.ini, the disc check between discs
// and the phase timer.

#include <cstdint>

#include <libisofs/libisofs.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "disc/burn/BurnDialogs.h"
#include "disc/burn/BurnManager.h"
#include "disc/burn/BurnPhaseTimer.h"
#include "disc/burn/BurnTranscoder.h"
#include "disc/burn/CDPlayerIni.h"
#include "disc/burn/CDWriterDriveList.h"
#include "disc/ScriptedCdWriter.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "playback/zones/PlayerCore.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace burn_run_test {

// Shared by the volume, the scripted device and the burner lookup; all three must name the same
// drive.
constexpr char16_t kDrive[] = u"/dev/sr7";

// A disc image read back with libisofs: its files' streams by their paths.
class CImageReadBack {
public:
    // The calls are chained with &&, so each runs only after the one before succeeded; libisofs
    // reports failure with a negative value. After a failure the later pointers stay null and
    // m_bRead is false.
    explicit CImageReadBack(const fs::path& image)
    {
        m_bRead = iso_data_source_new_from_file(image.c_str(), &m_pSource) >= 0 &&
                  iso_read_opts_new(&m_pOpts, 0) >= 0 && iso_image_new("check", &m_pImage) >= 0 &&
                  iso_image_import(m_pImage, m_pSource, m_pOpts, nullptr) >= 0;
    }
    // Releases only what the constructor got, since a chain broken early leaves null pointers
    // behind, and lets go of the image before the source it was read from.
    ~CImageReadBack()
    {
        if (m_pImage)
            iso_image_unref(m_pImage);
        if (m_pOpts)
            iso_read_opts_free(m_pOpts);
        if (m_pSource)
            iso_data_source_unref(m_pSource);
    }
    bool IsRead() const { return m_bRead; }
    // The file's stream; null when the image has no such file.
    IsoStream* Stream(const std::string& strPath) const
    {
        IsoNode* pNode = nullptr;
        // The lookup gives 1 only for a path that exists. The node is cast without a look at its
        // type, so callers must name a file, not a folder. The stream belongs to the image and
        // must not be used after this object is gone.
        return m_bRead && iso_tree_path_to_node(m_pImage, strPath.c_str(), &pNode) == 1
                   ? iso_file_get_stream(reinterpret_cast<IsoFile*>(pNode))
                   : nullptr;
    }

private:
    IsoDataSource* m_pSource = nullptr;
    IsoReadOpts* m_pOpts = nullptr;
    IsoImage* m_pImage = nullptr;
    bool m_bRead = false;
};

// Fixture for whole burns. Tests get a burner with Burner(), fill the queue, fix the disc numbers
// with SetDiscs(), start writing, and then play the writer's part by calling the burner's
// OnProgress, OnFinished and OnError handlers. What the burner asked and wrote is read from
// m_astrEvents, m_astrBoxes and m_pWriter.
class BurnRunTest : public CHalvoraTest {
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
        m_volumes.SetVolume(SVolumeInfo{CWString(), kDrive, CWString(), CWString(), 0, true, false});
        GetHVDB()->GetRMDB()->RescanDrives();
        // The answer is read when the box appears, so a test can change m_nBoxAnswer between two
        // steps.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nBoxAnswer;
            return answer;
        });
        // Takes the scripted answers from the front, one per question, and logs the question. In
        // these tests 1 burns another copy, 0 ends and clears the queue, 2 ends and keeps it, and
        // 3 prints and asks again.
        SetBurnCompleteAsker([this] {
            // Once the script is used up the answer is 2, which ends the burn. An answer that asks
            // again, such as 3, would loop without end here.
            const int nAnswer = m_anCompleteAnswers.empty() ? 2 : m_anCompleteAnswers.front();
            if (!m_anCompleteAnswers.empty())
                m_anCompleteAnswers.erase(m_anCompleteAnswers.begin());
            m_astrEvents.push_back("complete?");
            return nAnswer;
        });
        // Stands in for the wait for a disc between two writes. It logs the label the user would
        // see and returns at once.
        SetBurnDiscWaiter([this](ICdWriter&, bool, const CWString& strLabel, int, int64_t, const CWString&) {
            m_astrEvents.push_back(strLabel.ToUtf8());
            return m_bDiscArrives;
        });
        m_disc.bPresent = true;
        m_disc.bBlank = true;
        m_disc.bWritable = true;
        // 300000 blocks at 75 a second are 4000 s, the figure the remaining time in the queue
        // status is worked out from.
        m_disc.nFreeBlocks = 300000;
        m_disc.nDiscType = 2;
        SScriptedDevice device;
        device.info.strDrive = "/dev/sr7";
        // Ownership passes to the caller; the fixture keeps only a plain pointer to the writer
        // made last.
        SetCdWriterMaker([this, device] {
            auto spWriter = std::make_unique<CScriptedWriter>(std::vector<SScriptedDevice>{device}, true, m_disc);
            m_pWriter = spWriter.get();
            return spWriter;
        });
        ASSERT_EQ(CCDWriterDriveList().DetectWriters(), 1);
        m_spManager = std::make_unique<CHVBurnManager>();
    }
    // The manager goes first, while its writer and the core still exist. Several of the hooks
    // capture this fixture, so they are cleared before it is destroyed.
    void TearDown() override
    {
        m_spManager.reset();
        SetBurnDiscWaiter({});
        SetBurnCompleteAsker({});
        SetBurnFileChecker({});
        SetCdWriterMaker({});
        SetMessageBoxResponder(nullptr);
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Uses the one manager from SetUp, so calling it again within a test keeps the queue.
    // Initialize() comes before the tests look at m_pWriter, and the type is set before the drive
    // settings are applied.
    CCDWriterDlg& Burner(int nType)
    {
        CCDWriterDlg* pBurner = m_spManager->GetBurner(kDrive, true);
        EXPECT_TRUE(pBurner->Initialize());
        pBurner->SetCDType(nType);
        pBurner->ApplyDriveSettings();
        return *pBurner;
    }
    // Unlike the duration, which is only claimed, the size entered is the real length of the
    // content. A numbered folder keeps files of the same name apart.
    CMediaFile* File(const std::string& strName, int64_t nSeconds, const std::string& strContent = "x")
    {
        const fs::path path = HomePath() / "music" / std::to_string(++m_nFiles) / strName;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << strContent;
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        (void)pFile->SetString(u"Filename", CWString::FromUtf8(path.string()), false);
        (void)pFile->SetString(u"Name", CWString::FromUtf8(strName), false);
        (void)pFile->SetInt64(u"File Size", static_cast<int64_t>(strContent.size()), false);
        (void)pFile->SetInt64(u"Duration", nSeconds, false);
        (void)pFile->SetString(u"Media Type", u"Audio", false);
        return pFile;
    }
    // The files queued as they are; each file's disc numbers as given.
    void Queue(const std::vector<CMediaFile*>& apFiles)
    {
        CMediaInfoArray files(GetHVDB());
        for (CMediaFile* pFile : apFiles)
            files.Append(pFile->GetKey());
        CBurnQueue& queue = *m_spManager->GetQueue(kDrive, true);
        (void)queue.AddFiles(files, queue.GetRootFolder(), false, CWString(), nullptr);
    }
    // The burn list with the disc numbers given per entry.
    void SetDiscs(CCDWriterDlg& burner, const std::vector<const char16_t*>& astrDiscs, int nDiscCount)
    {
        CMediaInfoArray files(GetHVDB());
        CBurnQueue& queue = *m_spManager->GetQueue(kDrive, true);
        (void)queue.GetFiles(files, queue.GetRootFolder(), true, true);
        for (int i = 0; i < files.GetCount(); ++i)
            m_spManager->GetBurnQueueDataAt(files, i, true)->strDiscNumbers = astrDiscs[static_cast<size_t>(i)];
        // Goes last, after the disc numbers are in place. A failed assertion here leaves only this
        // helper, not the calling test.
        ASSERT_TRUE(burner.SetBurnList(files, nDiscCount));
    }
    // Writes count from 0 over the writer's whole life, across discs and copies. An index that was
    // not written throws instead of returning an empty list.
    std::vector<std::string> LayoutNames(size_t nWrite) const
    {
        std::vector<std::string> astrNames;
        for (const SCdWriterTrack& track : m_pWriter->m_aWrittenLayouts.at(nWrite))
            astrNames.push_back(track.strDiscPath);
        return astrNames;
    }
    bool QueueIsEmpty() { return m_spManager->GetQueue(kDrive, true)->GetFileCount() == 0; }

    CSimulatedVolumeProvider m_volumes;
    // Points at m_volumes, so it must be declared after it and is destroyed before it.
    CScopedVolumeProvider m_scopedVolumes{&m_volumes};
    SCdWriterDisc m_disc;
    // Not owned, and valid only while the writer made last is alive.
    CScriptedWriter* m_pWriter = nullptr;
    std::unique_ptr<CHVBurnManager> m_spManager;
    std::vector<std::string> m_astrBoxes;
    std::vector<std::string> m_astrEvents;
    std::vector<int> m_anCompleteAnswers;
    int m_nBoxAnswer = IDOK;
    bool m_bDiscArrives = true;
    int m_nFiles = 0;
};

TEST_F(BurnRunTest, ThreeDiscsThenASecondCopyThenQuitClearingTheQueue)
{
    CCDWriterDlg& burner = Burner(1);
    Queue({File("a.mp3", 10), File("b.mp3", 10), File("c.mp3", 10)});
    SetDiscs(burner, {u"1", u"2", u"3"}, 3);
    ASSERT_TRUE(burner.StartWriting());
    EXPECT_TRUE(burner.IsBurning());
    EXPECT_EQ(LayoutNames(0), (std::vector<std::string>{"a.mp3", "Playlist.m3u"}));
    m_anCompleteAnswers = {1, 0};
    // The start wrote disc 1. Finishes 1 and 2 bring discs 2 and 3; finish 3 asks and the answer 1
    // starts a second copy at disc 1; finishes 4 and 5 bring its discs 2 and 3; finish 6 asks
    // again and the answer 0 ends the burn. That makes six writes in all.
    for (int nDisc = 0; nDisc < 6; ++nDisc)
        burner.OnFinishedCdwriterctrl(0);
    EXPECT_EQ(m_astrEvents, (std::vector<std::string>{"Disc number 2", "Disc number 3", "complete?", "Copy number 2",
                                                      "Disc number 2", "Disc number 3", "complete?"}));
    ASSERT_EQ(m_pWriter->m_nWrites, 6);
    // Layout 2 is the third disc of the first copy, and layout 3 is disc 1 again for the second
    // copy. Each data disc gets its own playlist after its files.
    EXPECT_EQ(LayoutNames(2), (std::vector<std::string>{"c.mp3", "Playlist.m3u"}));
    EXPECT_EQ(LayoutNames(3), (std::vector<std::string>{"a.mp3", "Playlist.m3u"}));
    EXPECT_FALSE(burner.IsBurning());
    EXPECT_TRUE(QueueIsEmpty());
    // The copy number goes back to 1 at the end, so the next burn does not begin as a second copy.
    EXPECT_EQ(burner.GetCopyNumber(), 1);
}

TEST_F(BurnRunTest, PrintAsksAgainQuitKeepsTheQueueAndATestWriteAsksNothing)
{
    CCDWriterDlg& burner = Burner(0);
    Queue({File("a.wav", 100)});
    SetDiscs(burner, {u"1"}, 1);
    ASSERT_TRUE(burner.StartWriting());
    // The 3 prints and leads back to the same question; the 2 then ends the burn with the queue
    // kept. One finished disc therefore logs two questions.
    m_anCompleteAnswers = {3, 2};
    burner.OnFinishedCdwriterctrl(0);
    EXPECT_EQ(m_astrEvents, (std::vector<std::string>{"complete?", "complete?"}));
    EXPECT_FALSE(QueueIsEmpty());

    g_PreferencesKey.WriteInt(u"Burning - Test Mode", 1);
    // The preference was written after the burner had taken its settings, so they are applied
    // again before the next start.
    burner.ApplyDriveSettings();
    m_astrEvents.clear();
    ASSERT_TRUE(burner.StartWriting());
    burner.OnFinishedCdwriterctrl(0);
    EXPECT_TRUE(m_astrEvents.empty());
    EXPECT_EQ(burner.GetStatusText(), u"Test Burn Completed Ok");
}

TEST_F(BurnRunTest, ErrorsAndRefusalsEndTheBurnWithTheReasonAndKeepTheQueue)
{
    CCDWriterDlg& burner = Burner(1);
    // Cancelling an idle burner only ends the absent burn.
    EXPECT_TRUE(burner.CancelBurn());
    EXPECT_EQ(m_pWriter->m_nAborts, 0);
    Queue({File("a.mp3", 10)});
    SetDiscs(burner, {u"1"}, 1);
    // The scripted writer turns down the start with this text. The burner has to pass it on in a
    // box and must not count as burning afterwards.
    m_pWriter->m_strRefusal = "The disc is not writable.";
    EXPECT_FALSE(burner.StartWriting());
    EXPECT_FALSE(burner.IsBurning());
    EXPECT_EQ(m_astrBoxes.back(), "The disc is not writable.");
    m_pWriter->m_strRefusal.clear();

    ASSERT_TRUE(burner.StartWriting());
    burner.OnErrorCdwriterctrl(u"Write error at sector 12");
    EXPECT_FALSE(burner.IsBurning());
    // An error during the burn is not shown in a box but left with the manager as text to be
    // picked up.
    EXPECT_EQ(m_spManager->TakeText(1), u"Write error at sector 12");
    EXPECT_TRUE(m_astrEvents.empty()) << "an error is never reported as complete";
    EXPECT_FALSE(QueueIsEmpty());

    // A cancel the writer refuses leaves the burn running, with the reason.
    ASSERT_TRUE(burner.StartWriting());
    m_pWriter->m_bAbortable = false;
    // CancelBurn() returns true even though the writer refused to stop, so its result does not
    // tell whether the burn ended; IsBurning() does.
    EXPECT_TRUE(burner.CancelBurn());
    EXPECT_TRUE(burner.IsBurning());
    EXPECT_EQ(m_astrBoxes.back(), "The current CDR operation cannot be cancelled. Please wait.");
    m_pWriter->m_bAbortable = true;
    EXPECT_TRUE(burner.CancelBurn());
    EXPECT_FALSE(burner.IsBurning());

    // An erase error is shown and touches nothing else.
    m_nBoxAnswer = IDYES;
    ASSERT_TRUE(burner.EraseDisc());
    burner.OnErrorCdwriterctrl(u"no medium");
    EXPECT_EQ(m_astrBoxes.back(), "An error occurred during the erase process: \nno medium");
    EXPECT_FALSE(burner.IsBurning());
    EXPECT_FALSE(QueueIsEmpty());
}

TEST_F(BurnRunTest, ADiscThatHoldsDataIsWrittenOverOnlyWhenTheUserSaysSo)
{
    // Set before Burner(), because the disc is handed to the writer when it is made.
    m_disc.bHoldsData = true;
    CCDWriterDlg& burner = Burner(1);
    Queue({File("a.mp3", 10)});
    SetDiscs(burner, {u"1"}, 1);
    m_nBoxAnswer = IDNO;
    EXPECT_FALSE(burner.StartWriting());
    EXPECT_FALSE(burner.IsBurning());
    ASSERT_FALSE(m_astrBoxes.empty());
    EXPECT_EQ(m_astrBoxes.back(), "Are you sure you want to erase the contents of your re-writable disc?");
    // The refusal has to come before anything reaches the writer: no layout was handed over, not
    // even one cut short.
    EXPECT_TRUE(m_pWriter->m_aWrittenLayouts.empty());
    EXPECT_FALSE(QueueIsEmpty());

    m_nBoxAnswer = IDYES;
    ASSERT_TRUE(burner.StartWriting());
    EXPECT_TRUE(burner.IsBurning());
}

// libburn calls a stdio: file blank whatever it holds: one that holds an image is the same.
TEST_F(BurnRunTest, AStdioWriterHoldingAnImageIsWrittenOverOnlyWhenTheUserSaysSo)
{
    const fs::path disc = HomePath() / "writer.iso";
    const fs::path old = HomePath() / "old.txt";
    std::ofstream(old) << "an earlier disc";
    {
        // Makes the earlier disc with the real libburn writer. The block ends that writer before
        // the burner opens the same image through its own.
        std::unique_ptr<ICdWriter> spWriter = CreateLibburnCdWriter({disc.string()});
        SCdWriterDeviceInfo info;
        std::string strError;
        ASSERT_TRUE(spWriter->InitializeWriter(0) && spWriter->GetDeviceInfo(0, info) &&
                    spWriter->SelectDevice(info.nAdapter, info.nTarget, info.nLun));
        ASSERT_TRUE(spWriter->WriteDataDisc({{old.string(), "old.txt"}}, "OLD", strError)) << strError;
    }
    // Reads the whole image, so that comparing before and after the refused burn shows a change in
    // even a single byte.
    auto fnRead = [&] {
        std::ifstream in(disc, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string strBefore = fnRead();
    // From here on writers come from libburn, with the image file acting as the drive. Its path is
    // therefore also the volume and the name the burner is looked up by, and the drives are
    // scanned and detected again.
    SetCdWriterMaker([&] { return CreateLibburnCdWriter({disc.string()}); });
    const CWString strDrive = CWString::FromUtf8(disc.string());
    m_volumes.SetVolume(SVolumeInfo{CWString(), strDrive, CWString(), CWString(), 0, true, false});
    GetHVDB()->GetRMDB()->RescanDrives();
    ASSERT_EQ(CCDWriterDriveList().DetectWriters(), 1);
    // A new manager, so that the burner is made after the maker was exchanged.
    m_spManager = std::make_unique<CHVBurnManager>();
    CCDWriterDlg* pBurner = m_spManager->GetBurner(strDrive, true);
    ASSERT_NE(pBurner, nullptr);
    CCDWriterDlg& burner = *pBurner;
    ASSERT_TRUE(burner.Initialize());
    burner.SetCDType(1);
    burner.ApplyDriveSettings();
    CMediaInfoArray files(GetHVDB());
    files.Append(File("new.mp3", 10, "the new disc")->GetKey());
    CBurnQueue& queue = *m_spManager->GetQueue(strDrive, true);
    (void)queue.AddFiles(files, queue.GetRootFolder(), false, CWString(), nullptr);
    CMediaInfoArray queued(GetHVDB());
    (void)queue.GetFiles(queued, queue.GetRootFolder(), true, true);
    ASSERT_TRUE(burner.SetBurnList(queued, 1));

    m_nBoxAnswer = IDNO;
    EXPECT_FALSE(burner.StartWriting());
    EXPECT_EQ(m_astrBoxes.back(), "Are you sure you want to erase the contents of your re-writable disc?");
    EXPECT_EQ(fnRead(), strBefore) << "written over without the answer";

    m_nBoxAnswer = IDYES;
    // The writer reports to the burner through the UI thread.
    ASSERT_TRUE(AttachUiThread());
    // Detaches the UI thread when the test is left, also when one of the assertions below returns
    // early.
    struct SDetach {
        ~SDetach() { DetachUiThread(); }
    } detach;
    ASSERT_TRUE(burner.StartWriting());
    // A writer that does not report back within 20 s makes the test fail instead of hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The writer's reports wait as messages for this thread. Unless they are dispatched here, the
    // burner does not hear of the end and IsBurning() stays true.
    while (burner.IsBurning() && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(burner.IsBurning());
    const CImageReadBack image(disc);
    ASSERT_TRUE(image.IsRead());
    // The new image replaces the old one instead of being added to it, so the earlier file can no
    // longer be found.
    EXPECT_EQ(image.Stream("/old.txt"), nullptr) << "the earlier disc is still there";
}

TEST_F(BurnRunTest, ProgressReportsBecomeTrackAndTotalPercentsAndTexts)
{
    CCDWriterDlg& burner = Burner(0);
    std::vector<CMediaFile*> apFiles;
    std::vector<const char16_t*> astrDiscs;
    // Files 0 to 3 go on disc 2 and files 4 to 11 on disc 1, which is written first. Its eight
    // tracks therefore start at list index 4, and the writer's track 1 is t4.wav.
    for (int i = 0; i < 12; ++i) {
        apFiles.push_back(File("t" + std::to_string(i) + ".wav", 60));
        astrDiscs.push_back(i < 4 ? u"2" : u"1");
    }
    Queue(apFiles);
    SetDiscs(burner, astrDiscs, 2);
    ASSERT_TRUE(burner.StartWriting());
    ASSERT_EQ(m_pWriter->m_aLayout.size(), 8U);
    // The first number is the writer's track from 1, its sign ignored: -2 is its second track,
    // index 5, and 50 of 200 gives 25. A track of 0 keeps the current one and takes the total from
    // the last number. The total otherwise comes from the fourth and fifth, 5 of 10 being 50, or
    // from the track itself when they are 0. Percents are rounded: 2 of 3 gives 67.
    const struct {
        int anReport[6];
        int nCurrent;
        int nTrackPercent;
        int nTotal;
    } kReports[] = {
        {{-2, 50, 200, 0, 0, 0}, 5, 25, 25}, {{0, 0, 0, 0, 0, 40}, 5, 25, 40},    {{1, 1, 3, 0, 0, 0}, 4, 33, 33},
        {{1, 2, 3, 0, 0, 0}, 4, 67, 67},     {{2, 97, 100, 5, 10, 0}, 5, 97, 50},
    };
    for (const auto& report : kReports) {
        const int* p = report.anReport;
        burner.OnProgressCdwriterctrl(p[0], p[1], p[2], p[3], p[4], p[5]);
        EXPECT_EQ(burner.GetCurrentTrack(), report.nCurrent) << p[0] << "," << p[1];
        EXPECT_EQ(burner.GetTrackPercent(report.nCurrent), report.nTrackPercent) << p[0] << "," << p[1];
        EXPECT_EQ(burner.GetTotalPercent(), report.nTotal) << p[0] << "," << p[1];
    }
    EXPECT_EQ(burner.GetStatusText(), u"Writing: t5.wav");
    // The next track closes the one before at 100 %.
    burner.OnProgressCdwriterctrl(3, 0, 100, 4, 10, 0);
    // Track 5 stood at 97 and had no last report of its own; the report for the writer's track 3,
    // index 6, completes it. Index 7 has not begun and stays at 0.
    EXPECT_EQ(burner.GetTrackPercent(5), 100);
    EXPECT_EQ(burner.GetTrackPercent(7), 0);
    burner.OnProgressCdwriterctrl(0, 0, 0, 0, 0, 40);
    // The track is counted over the whole burn list, not the disc: index 6 is shown as track 7 of
    // 12.
    EXPECT_EQ(burner.GetProgressText(), u"Track 7 of 12  40%  Disc 1 of 2");
    EXPECT_EQ(burner.GetTrackStatusText(4), u"Complete-> Disc 1");
    // The track being written gives markup for a progress bar, a finished one names its disc, and
    // one not yet begun is waiting.
    EXPECT_EQ(burner.GetTrackStatusText(6), u"<Text>0%</Text><ProgressPercentage>0</ProgressPercentage>");
    EXPECT_EQ(burner.GetTrackStatusText(8), u"Waiting");
}

TEST_F(BurnRunTest, TrackTimesOnADiscFollowTheDiscNumbersAndSplitRanges)
{
    CCDWriterDlg& burner = Burner(0);
    Queue({File("long.wav", 2400), File("short.wav", 0)});
    SetDiscs(burner, {u"2-3", u"1"}, 3);
    CMediaInfoArray list = burner.GetBurnList();
    // Entered by hand, one range for each disc of "2-3" in the same order, with the second
    // starting 5 s before the first ends.
    m_spManager->GetBurnQueueDataAt(list, 0, false)->strSplitRanges = u"0-1800 1795-2400";
    // The result is the length of the range plus 3 s: 1800 + 3 = 1803 on disc 2 and 2400 - 1795 +
    // 3 = 608 on disc 3. A file that is not on the disc gives 0, while a file of unknown length
    // that is on it gives 1, so the two can be told apart.
    const struct {
        int nDisc;
        int nIndex;
        int nResult;
        int nStart;
        int nEnd;
    } kCases[] = {{2, 0, 1803, 0, 1800}, {3, 0, 608, 1795, 2400}, {1, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {2, 1, 0, 0, 0}};
    for (const auto& entry : kCases) {
        // Each finish moves the burner on by one disc, so the cases must list discs in rising
        // order until the burn is ended.
        while (burner.GetDiscNumber() < entry.nDisc) {
            ASSERT_TRUE(burner.StartWriting());
            burner.OnFinishedCdwriterctrl(0);
        }
        int nStart = -1;
        int nEnd = -1;
        EXPECT_EQ(burner.GetTrackTimeOnDisc(entry.nIndex, nStart, nEnd), entry.nResult) << entry.nDisc;
        EXPECT_EQ(nStart, entry.nStart) << entry.nDisc;
        EXPECT_EQ(nEnd, entry.nEnd) << entry.nDisc;
        // Ending the burn sets the disc number back to 1, which the cases for discs 1 and 2 after
        // it depend on.
        if (entry.nDisc == 3)
            burner.EndBurn(false);
    }
    // A portion from 0 carries its own end.
    ASSERT_EQ(m_pWriter->m_aWrittenLayouts.at(1).size(), 1U);
    // The second write is disc 2, with only long.wav on it. The range is handed over in
    // milliseconds, so 1800 s become 1800000.
    EXPECT_EQ(m_pWriter->m_aWrittenLayouts.at(1)[0].strRange, "0,1800000");
}

TEST_F(BurnRunTest, QueueStatusTextsAndChecksBeforeABurn)
{
    CCDWriterDlg& audio = Burner(0);
    Queue({File("one.wav", 61)});
    SBurnQueueStatus status;
    ASSERT_TRUE(m_spManager->GetQueueStatus(kDrive, status, true));
    // 61 s are rounded up to 2 minutes. The disc's 4000 s less the 10 s held back for audio leave
    // 3990, and 3990 - 61 = 3929 s is 1:05:29.
    EXPECT_EQ(status.strText, u"1 file - 2 min - 1:05:29 remaining");
    // A DVD for an audio burn is explained; for data it is fine.
    bool bDvd = false;
    SBurnQueueStatus dvd;
    dvd.bAudio = true;
    dvd.nDiscType = 6;
    // Both capacities are above zero, so that only the disc type can make the disc unusable.
    dvd.nCapacityBytes = 1;
    dvd.nCapacitySeconds = 1;
    EXPECT_FALSE(HasUsableDisc(dvd, bDvd));
    EXPECT_TRUE(bDvd);
    dvd.bAudio = false;
    EXPECT_TRUE(HasUsableDisc(dvd, bDvd));
    EXPECT_EQ(FormatQueueSummary(2, true, 0, 1), u"2 files - 1 MB");

    // Sixteen files that cannot be burned: fifteen lines and the too-many line; all: the other text.
    std::vector<CMediaFile*> apFiles;
    // With one.wav already queued first, the bad files take places 2 to 17 in the queue.
    for (int i = 0; i < 16; ++i)
        apFiles.push_back(File("bad" + std::to_string(i) + ".wav", 10));
    Queue(apFiles);
    // Replaces the real check: it refuses just the names beginning with "bad", so one.wav still
    // passes and the list of single files is shown, not the text for a queue that fails entirely.
    SetBurnFileChecker([](CMediaFile* pFile, int, CWString& strReason) {
        strReason = u"refused";
        return pFile->GetString(u"Name").Left(3) != u"bad";
    });
    bool bFailed = false;
    EXPECT_FALSE(m_spManager->CheckQueueBeforeBurn(kDrive, bFailed));
    EXPECT_TRUE(bFailed);
    const std::string& strList = m_astrBoxes.back();
    EXPECT_NE(strList.find("The following 16 items cannot be burned."), std::string::npos) << strList;
    // Lines carry the place in the queue, not a count of their own: bad14.wav stands 16th and is
    // the fifteenth line. bad15.wav, in place 17, gives way to the line about too many items,
    // though the heading still counts it.
    EXPECT_NE(strList.find("   16.  - bad14.wav"), std::string::npos) << strList;
    EXPECT_EQ(strList.find("   17. "), std::string::npos) << strList;
    EXPECT_NE(strList.find("<too many items to display>"), std::string::npos) << strList;
    // Now one.wav fails as well, and with no track left to burn the list is replaced by a single
    // general text.
    SetBurnFileChecker([](CMediaFile*, int, CWString&) { return false; });
    EXPECT_FALSE(m_spManager->CheckUnburnableTracks(kDrive));
    EXPECT_EQ(
        m_astrBoxes.back(),
        "None of the tracks can be burned.\r\nCommon errors include insufficient rights or unsupported file types.");
    EXPECT_FALSE(audio.IsBurning());
}

TEST_F(BurnRunTest, AQueuedFileIsInQueueOrSaysWhyItCannotBeBurned)
{
    (void)Burner(0);
    CMediaFile* pQueued = File("one.wav", 61);
    CMediaFile* pGone = File("two.wav", 61);
    CMediaFile* pOther = File("three.wav", 61);
    Queue({pQueued, pGone});
    // Deleted only after it was queued, and with no update since, so the queue still holds the
    // entry and has to report it as refused.
    fs::remove(CWString(pGone->GetString(u"Filename")).ToUtf8());
    const CBurnQueue& queue = *m_spManager->GetQueue(kDrive, true);
    CWString strText;
    EXPECT_EQ(queue.GetFileStatus(pQueued, strText), kBurnFileReady);
    EXPECT_EQ(strText, u"In Queue");
    EXPECT_EQ(queue.GetFileStatus(pGone, strText), kBurnFileRefused);
    EXPECT_EQ(strText, u"File missing");
    EXPECT_EQ(queue.GetFileStatus(pOther, strText), kBurnFileNotQueued);
    // The text is cleared for a file that is not queued; otherwise "File missing" from the call
    // before would still stand in it.
    EXPECT_TRUE(strText.IsEmpty());
}

TEST_F(BurnRunTest, AnAudioCDWithADiscIdLeavesItsTracksInTheLibraryAsTheDrivesCDTracks)
{
    CCDWriterDlg& burner = Burner(0);
    CMediaFile* pFirst = File("first.wav", 100);
    CMediaFile* pSecond = File("second.wav", 120);
    (void)pFirst->SetString(u"Artist", u"One", false);
    (void)pSecond->SetString(u"Artist", u"Two", false);
    Queue({pFirst, pSecond});
    SetDiscs(burner, {u"1", u"1"}, 1);
    // Looks a track up by the path made from drive and number and among the CD entries, so the
    // source files in the library cannot be taken for it.
    auto Track = [&](int nTrack) {
        return GetHVDB()->GetMFDB()->FindFile(MakeAudioCDTrackPath(kDrive, nTrack), kSavedCD);
    };
    // A disc the writer gave no id enters nothing.
    m_anCompleteAnswers = {2, 2};
    ASSERT_TRUE(burner.StartWriting());
    burner.OnFinishedCdwriterctrl(0);
    EXPECT_EQ(Track(1), nullptr);
    ASSERT_TRUE(burner.StartWriting());
    // The finish carries the disc id. The same burn ended with 0 above and entered nothing; any
    // tracks found below therefore come from this second finish.
    burner.OnFinishedCdwriterctrl(0x0b12ab02);
    for (int nTrack = 1; nTrack <= 2; ++nTrack) {
        CMediaFile* pTrack = Track(nTrack);
        ASSERT_NE(pTrack, nullptr) << nTrack;
        // Each track takes its artist, name and length from its source entry in burn order, while
        // the file type and track number describe the CD.
        EXPECT_EQ(pTrack->GetString(u"Artist"), nTrack == 1 ? u"One" : u"Two");
        EXPECT_EQ(pTrack->GetString(u"Name"), nTrack == 1 ? u"first.wav" : u"second.wav");
        EXPECT_EQ(pTrack->GetString(u"File Type"), u"cda");
        EXPECT_EQ(pTrack->GetString(u"Media Type"), u"Audio");
        EXPECT_EQ(pTrack->GetInt64(u"Bitrate"), 1440);
        EXPECT_EQ(pTrack->GetInt64(u"Track #"), nTrack);
        EXPECT_EQ(pTrack->GetInt64(u"Duration"), nTrack == 1 ? 100 : 120);
    }
    EXPECT_EQ(Track(3), nullptr);
    EXPECT_NE(pFirst->GetString(u"Filename"), Track(1)->GetString(u"Filename")) << "the source keeps its file";
}

TEST_F(BurnRunTest, AnAudioBurnHandsOverThePcmOfItsTracks)
{
    // Two CD-format WAV files: the PCM handed over equals their samples.
    auto Wave = [](int nFrames, int nSeed) {
        std::string strPcm;
        for (int i = 0; i < nFrames * 2; ++i) {
            const int16_t nSample = static_cast<int16_t>((i * 37 + nSeed) % 20000 - 10000);
            strPcm.append(reinterpret_cast<const char*>(&nSample), 2);
        }
        // Writes the low byte first, as WAV headers require, whatever the byte order of the
        // machine.
        auto Le = [](uint32_t n, int nBytes) {
            std::string s;
            for (int i = 0; i < nBytes; ++i)
                s += static_cast<char>((n >> (8 * i)) & 0xff);
            return s;
        };
        // The plain 44-byte header: the RIFF size is the data plus 36, and the format is PCM, 2
        // channels, 44100 Hz, 176400 bytes a second, 4 bytes a frame and 16 bits.
        const std::string strHeader = "RIFF" + Le(36 + static_cast<uint32_t>(strPcm.size()), 4) + "WAVEfmt " +
                                      Le(16, 4) + Le(1, 2) + Le(2, 2) + Le(44100, 4) + Le(176400, 4) + Le(4, 2) +
                                      Le(16, 2) + "data" + Le(static_cast<uint32_t>(strPcm.size()), 4);
        return std::make_pair(strHeader + strPcm, strPcm);
    };
    const auto first = Wave(44100, 1);
    // Half a second, or 88,200 bytes, while its entry claims 1 s. What is handed over must follow
    // the samples in the file, not the claimed length.
    const auto second = Wave(22050, 7);
    CCDWriterDlg& burner = Burner(0);
    CMediaFile* pFirst = File("first.wav", 1, first.first);
    CMediaFile* pSecond = File("second.wav", 1, second.first);
    // One album but two artists: the CD text can then take the album as its title, but needs
    // "Various" for the artist.
    for (CMediaFile* pFile : {pFirst, pSecond}) {
        (void)pFile->SetString(u"Album", u"Same", false);
        (void)pFile->SetString(u"Artist", pFile == pFirst ? u"One" : u"Two", false);
    }
    Queue({pFirst, pSecond});
    SetDiscs(burner, {u"1", u"1"}, 1);
    g_PreferencesKey.WriteInt(u"Burning - Write CD Text", 1);
    // Must be set before the start, because the scripted writer collects the PCM while the layout
    // is handed to it.
    m_pWriter->m_bDecode = true;
    ASSERT_TRUE(burner.StartWriting());
    ASSERT_EQ(m_pWriter->m_astrPcm.size(), 2U);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not 176,400 bytes of
    // samples.
    EXPECT_TRUE(m_pWriter->m_astrPcm[0] == first.second) << m_pWriter->m_astrPcm[0].size();
    EXPECT_TRUE(m_pWriter->m_astrPcm[1] == second.second) << m_pWriter->m_astrPcm[1].size();
    EXPECT_EQ(m_pWriter->m_strCDTextTitle, "Same");
    EXPECT_EQ(m_pWriter->m_strCDTextArtist, "Various");
}

TEST_F(BurnRunTest, AnAudioBurnWithThePlaybackSettingsCarriesTheirReplayGain)
{
    // Gains (track, album) and peaks of three tracks; the third has no track gain of its own.
    struct SCase {
        int nPlaybackMode;
        std::vector<int> anGains;
        int nHeadroom;
    };
    const SCase kCases[] = {
        // Replay gain off in playback: track gains, the average (-4.875 dB) for the third, whose
        // unanalysed peak counts as 1 and leaves the least headroom.
        {0, {-3500, -6250, -4875}, 4875},
        // Album gains; the second track's peak of 0.9 (0.915 dB) leaves the least headroom.
        {2, {-2000, -2000, -2000}, 2915},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nPlaybackMode);
        CSettingsKey playback;
        ASSERT_TRUE(playback.Open(kPlaybackEngineKeyName, kSettingsCreate));
        ASSERT_TRUE(playback.WriteInt(u"Replay Gain Mode", c.nPlaybackMode));
        g_PreferencesKey.WriteInt(u"Burning - Use Playback Settings", 1);
        CCDWriterDlg& burner = Burner(0);
        std::vector<CMediaFile*> apFiles = {File("a.wav", 10), File("b.wav", 10), File("c.wav", 10)};
        // A gain of 0.0 stands for none. The average of the other two, (-3.5 - 6.25) / 2 = -4.875
        // dB, is what the third track gets when track gains are used.
        const double afTrack[] = {-3.5, -6.25, 0.0};
        // Headroom is the cut made by the gain plus the distance of the peak from full scale. With
        // track gains the second track has 6.25 + 0.915 = 7.165 dB, so it is the third, at 4.875,
        // that decides.
        const double afPeak[] = {0.5, 0.9, 0.0};
        for (size_t i = 0; i < apFiles.size(); ++i) {
            (void)apFiles[i]->SetNumber(u"Replay Gain", afTrack[i], 4, false);
            (void)apFiles[i]->SetNumber(u"Album Gain", c.nPlaybackMode == 2 ? -2.0 : 0.0, 4, false);
            (void)apFiles[i]->SetNumber(u"Peak Level", afPeak[i], 5, false);
        }
        // With album gains, the third track was analysed for its tempo only: nothing asks for an
        // analysis.
        if (c.nPlaybackMode == 2)
            (void)apFiles[2]->SetNumber(u"BPM", 120, 0, false);
        Queue(apFiles);
        // Starts from the queue as a user would, without a burn list from SetDiscs(), because the
        // gains are worked out on this way.
        ASSERT_TRUE(burner.StartBurn());
        std::vector<int> anGains;
        for (const SCdWriterTrack& track : m_pWriter->m_aLayout)
            anGains.push_back(track.nGainMilliDb);
        EXPECT_EQ(anGains, c.anGains);
        EXPECT_EQ(m_pWriter->m_nHeadroomMilliDb, c.nHeadroom);
        // Ends the burn before the next case. The unscripted answer keeps the queue, so the files
        // are removed by hand; otherwise the next case would burn six tracks.
        burner.OnFinishedCdwriterctrl(0);
        CBurnQueue& queue = *m_spManager->GetQueue(kDrive, true);
        queue.RemoveFolder(queue.GetRootFolder(), true);
    }
}

TEST_F(BurnRunTest, DiscNamesFollowTheTemplatesAndRenamingMovesFilesBetweenFolders)
{
    CCDWriterDlg& burner = Burner(1);
    CMediaFile* pFile = File("b.mp3", 10);
    (void)pFile->SetString(u"Album", u"Blue", false);
    (void)pFile->SetString(u"Name", u"Song", false);
    // The source folder without its leading slash, so that it can be placed below the drive. Queue
    // folders are separated by backslashes, hence the replacement that follows.
    const CWString strOwnFolder = CWString::FromUtf8(
        fs::path(pFile->GetString(u"Filename").ToUtf8()).parent_path().relative_path().string());
    CWString strOwnQueueFolder = strOwnFolder;
    strOwnQueueFolder.Replace(u"/", u"\\");
    // Without a folder template the given folder Live is kept; the other two templates replace it,
    // one by the source folder and one by the album. A name built from fields gets the source's
    // extension added.
    const struct {
        const char16_t* pszFolders;
        const char16_t* pszFiles;
        CWString strFolder;
        const char16_t* pszName;
    } kCases[] = {
        {u"$NO_FOLDERS$", u"$ORIGINAL_FILENAME$", u"/dev/sr7\\Live\\", u"b.mp3"},
        {u"$ORIGINAL_FOLDERNAME$", u"$ORIGINAL_FILENAME$", u"/dev/sr7\\" + strOwnQueueFolder + u"\\", u"b.mp3"},
        {u"[Album]", u"[Album] - [Name]", u"/dev/sr7\\Blue\\", u"Blue - Song.mp3"},
    };
    for (const auto& entry : kCases) {
        burner.SetFolderTemplate(entry.pszFolders);
        burner.SetFileTemplate(entry.pszFiles);
        CWString strFolder;
        CWString strName;
        burner.GetDiscPath(pFile, strFolder, strName, u"Live");
        EXPECT_EQ(strFolder, entry.strFolder) << CWString(entry.pszFolders).ToUtf8();
        EXPECT_EQ(strName, entry.pszName) << CWString(entry.pszFolders).ToUtf8();
    }
    // Renaming the queue moves the file to its new folder.
    Queue({pFile});
    // The burner still has the templates of the last case, so the file queued in the root moves to
    // Blue and is renamed after album and name.
    ASSERT_TRUE(burner.RenameDiscFiles(false, false));
    CMediaInfoArray moved(GetHVDB());
    CBurnQueue& queue = *m_spManager->GetQueue(kDrive, true);
    EXPECT_EQ(queue.GetFiles(moved, u"/dev/sr7\\Blue\\", false, true), 1);
    EXPECT_EQ(m_spManager->GetBurnQueueDataAt(moved, 0, false)->strDiscName, u"Blue - Song.mp3");
}

// A busy display that keeps the texts it was given.
class CTextRecordingBusy final : public CBusyDisplay {
public:
    // Keeps the texts in order, repeats included, so that a test can tell how often the display
    // was updated as well as what it said.
    void SetText(std::u16string_view svText) override { m_astrTexts.push_back(CWString(svText).ToUtf8()); }
    void SetSubText(std::u16string_view) override {}
    void SetPercent(int) override {}
    // Reports no cancel at any time, so the names are built for the whole list.
    bool IsCancelled() const override { return false; }
    void Destroy(int) override {}
    std::u16string GetText() const override { return {}; }
    std::u16string GetSubText() const override { return {}; }
    int GetPercent() const override { return 0; }
    int GetDelayMs() const override { return 0; }
    bool IsOpen() const override { return true; }
    bool HasCancelButton() const override { return false; }
    bool PressCancel() override { return false; }

    std::vector<std::string> m_astrTexts;
};

TEST_F(BurnRunTest, BuildingDiscNamesShowsItsProgressEveryFifthFileAndAtTheLast)
{
    CCDWriterDlg& burner = Burner(1);
    CMediaInfoArray files(GetHVDB());
    for (int i = 0; i < 12; ++i)
        files.Append(File("f" + std::to_string(i) + ".mp3", 10)->GetKey());
    CTextRecordingBusy progress;
    burner.BuildDiscFileNames(files, &progress, CWString());
    // The number shown is the index of the file about to be named: 0, 5 and 10 are the fifth
    // steps, and the last file is shown as 11 of 12, not 12 of 12.
    EXPECT_EQ(progress.m_astrTexts,
              (std::vector<std::string>{"Building CD filenames... (0 of 12)", "Building CD filenames... (5 of 12)",
                                        "Building CD filenames... (10 of 12)", "Building CD filenames... (11 of 12)"}));
}

TEST_F(BurnRunTest, TranscodingDecidesByFormatTypeAndBitrate)
{
    CSettingsKey writer;
    ASSERT_TRUE(writer.Open(kCDWriterKey, kSettingsCreate));
    // Format 0 leaves even FLAC alone. Format 3 keeps MP3 and WMA, whatever the case of the
    // extension, and converts the rest; format 1 converts WMA, which format 2 keeps. With reduced
    // bitrates forced, an MP3 at 192 is converted under format 1 although its type already fits.
    const struct {
        int nFormat;
        int nForce;
        const char16_t* pszFile;
        const char16_t* pszBitrate;
        bool bTranscode;
    } kCases[] = {
        {0, 0, u"a.flac", u"900", false}, {3, 0, u"a.mp3", u"320", false}, {3, 0, u"a.WMA", u"320", false},
        {3, 0, u"a.flac", u"900", true},  {1, 0, u"a.wma", u"128", true},  {2, 0, u"a.wma", u"128", false},
        {1, 1, u"a.mp3", u"192", true},   {1, 1, u"a.mp3", u"", true},
    };
    for (const auto& entry : kCases) {
        ASSERT_TRUE(writer.WriteInt(u"Transcoding - Audio Format", entry.nFormat));
        ASSERT_TRUE(writer.WriteInt(u"Transcoding - Force Reduced Bitrates", entry.nForce));
        // Made anew for each case, after both settings were written, so that it cannot carry over
        // those of the case before.
        const CBurnTranscoder transcoder;
        EXPECT_EQ(transcoder.NeedsTranscoding(entry.pszFile, entry.pszBitrate), entry.bTranscode)
            << entry.nFormat << " " << CWString(entry.pszFile).ToUtf8();
    }
}

TEST_F(BurnRunTest, AConvertedTrackReachesTheDataDiscInTheTargetType)
{
    // One second of CD audio, 176,400 bytes, which the size check at the end is measured against.
    std::string strPcm(44100 * 4, '\0');
    for (size_t i = 0; i < strPcm.size(); ++i)
        strPcm[i] = static_cast<char>((i * 7) & 0x7f);
    auto Le = [](uint32_t n, int nBytes) {
        std::string s;
        for (int i = 0; i < nBytes; ++i)
            s += static_cast<char>((n >> (8 * i)) & 0xff);
        return s;
    };
    const fs::path wave = HomePath() / "song.wav";
    std::ofstream(wave, std::ios::binary) << "RIFF" + Le(36 + static_cast<uint32_t>(strPcm.size()), 4) + "WAVEfmt " +
                                                 Le(16, 4) + Le(1, 2) + Le(2, 2) + Le(44100, 4) + Le(176400, 4) +
                                                 Le(4, 2) + Le(16, 2) + "data" +
                                                 Le(static_cast<uint32_t>(strPcm.size()), 4) + strPcm;
    const fs::path disc = HomePath() / "disc.iso";
    std::unique_ptr<ICdWriter> spWriter = CreateLibburnCdWriter({disc.string()});
    SCdWriterDeviceInfo info;
    ASSERT_TRUE(spWriter->InitializeWriter(0) && spWriter->GetDeviceInfo(0, info) &&
                spWriter->SelectDevice(info.nAdapter, info.nTarget, info.nLun));
    // Turns the end of the write into a value the test can wait for. A promise takes only one
    // value, so the writer has to report either the finish or an error, and just once.
    struct CEnd final : ICdWriterEvents {
        void OnProgress(int, int, int, int, int, int) override {}
        void OnStatus(const std::string&) override {}
        void OnFinished(int) override { promise.set_value("finished"); }
        void OnError(const std::string& strText) override { promise.set_value(strText); }
        std::promise<std::string> promise;
    } events;
    spWriter->SetEventSink(&events);
    spWriter->SetDataMode(1);
    spWriter->SetTempFolder(HomePath().string());
    spWriter->SetTrackTranscoder(CreateBurnTrackTranscoder(u"mp3", 128));
    SCdWriterTrack track;
    track.strSource = wave.string();
    track.strDiscPath = "Music/song.mp3";
    track.bTranscode = true;
    spWriter->AddTrack(track);
    std::string strError;
    ASSERT_TRUE(spWriter->StartWrite(strError)) << strError;
    // Blocks until the writer has ended. After an error the failure shows the writer's own text in
    // place of "finished".
    EXPECT_EQ(events.promise.get_future().get(), "finished");
    // The writer holds a pointer to events, which was declared later and would be destroyed first,
    // so it must go before the test ends. It also has to be done with the image before that is
    // read back.
    spWriter.reset();
    const CImageReadBack image(disc);
    ASSERT_TRUE(image.IsRead());
    IsoStream* pStream = image.Stream("/Music/song.mp3");
    ASSERT_NE(pStream, nullptr);
    unsigned char header[4] = {};
    ASSERT_GE(iso_stream_open(pStream), 0);
    EXPECT_EQ(iso_stream_read(pStream, header, sizeof(header)), 4);
    (void)iso_stream_close(pStream);
    // An MPEG audio frame (or the ID3 tag before one), far smaller than the PCM.
    EXPECT_TRUE((header[0] == 0xff && (header[1] & 0xe0) == 0xe0) || (header[0] == 'I' && header[1] == 'D'));
    // At 128 kbit/s one second is about 16,000 bytes, well below the limit of 44,100. Raw samples
    // under an MP3 name would exceed it.
    EXPECT_LT(iso_stream_get_size(pStream), static_cast<off_t>(strPcm.size() / 4));
    // The temporary folder was set to HomePath(), so a leftover conversion would show up here. A
    // match at position 0 means the name starts with the prefix.
    for (const auto& entry : fs::directory_iterator(HomePath()))
        EXPECT_EQ(entry.path().filename().string().rfind("halvora-convert-", 0), std::string::npos)
            << "the converted file was left behind";
}

TEST_F(BurnRunTest, ADataLayoutOfSeveralMegabytesIsReadBackByteForByte)
{
    // Files larger than the writer's takes from the layout, one of them not whole sectors.
    std::vector<SDataDiscFile> aFiles;
    std::vector<std::string> astrBytes;
    for (const size_t nSize : {size_t(3 << 20) + 1, size_t(5000)}) {
        std::string strBytes(nSize, '\0');
        // The pattern repeats every 251 bytes, which does not divide a sector of 2048, so
        // neighbouring sectors differ and a lost or repeated one changes the content.
        for (size_t i = 0; i < nSize; ++i)
            strBytes[i] = static_cast<char>((i * 131 + nSize) % 251);
        const fs::path file = HomePath() / ("part" + std::to_string(astrBytes.size()) + ".bin");
        std::ofstream(file, std::ios::binary) << strBytes;
        // The count of astrBytes names the file and is raised only afterwards, so part0 and part1
        // keep the same index in both lists.
        aFiles.push_back(SDataDiscFile{file.string(), "Data/part" + std::to_string(astrBytes.size()) + ".bin"});
        astrBytes.push_back(strBytes);
    }
    const fs::path disc = HomePath() / "layout.iso";
    std::unique_ptr<ICdWriter> spWriter = CreateLibburnCdWriter({disc.string()});
    SCdWriterDeviceInfo info;
    std::string strError;
    ASSERT_TRUE(spWriter->InitializeWriter(0) && spWriter->GetDeviceInfo(0, info) &&
                spWriter->SelectDevice(info.nAdapter, info.nTarget, info.nLun));
    ASSERT_TRUE(spWriter->WriteDataDisc(aFiles, "LAYOUT", strError)) << strError;
    // The writer is let go before the image is opened for reading.
    spWriter.reset();
    const CImageReadBack image(disc);
    ASSERT_TRUE(image.IsRead());
    for (size_t n = 0; n < aFiles.size(); ++n) {
        IsoStream* pStream = image.Stream("/" + aFiles[n].strDiscPath);
        ASSERT_NE(pStream, nullptr) << aFiles[n].strDiscPath;
        ASSERT_GE(iso_stream_open(pStream), 0);
        // One byte more than expected, so that a stream that is too long yields a longer string
        // and fails the comparison instead of being cut to fit.
        std::string strRead(astrBytes[n].size() + 1, '\0');
        size_t nDone = 0;
        int nRead = 0;
        // A read may return less than was asked for, so the parts are gathered until 0 marks the
        // end or a negative value an error.
        while ((nRead = iso_stream_read(pStream, strRead.data() + nDone, strRead.size() - nDone)) > 0)
            nDone += static_cast<size_t>(nRead);
        (void)iso_stream_close(pStream);
        strRead.resize(nDone);
        EXPECT_TRUE(strRead == astrBytes[n]) << aFiles[n].strDiscPath;
    }
}

TEST(BurnParts, CDPlayerIniSectionsAreReplacedWholeAndGrowWithoutLimit)
{
    SCDPlayerIniSection section;
    // The section is named by the id in lower-case hexadecimal: 12345678 is bc614e.
    section.nDiscId = 12345678;
    section.strTitle = u"Mix";
    section.strArtist = u"Various";
    section.strGenre = u"Rock";
    section.astrNames.Add(u"First");
    section.astrNames.Add(u"Second");
    EXPECT_EQ(CDPlayerIniLines(section).Join(u"|"),
              u"title=Mix|artist=Various|genre=Rock|numtracks=2|0=First|1=Second");
    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const fs::path file = fs::temp_directory_path() / ("cdplayer-" + std::to_string(getpid()) + ".ini");
    // The old section holds an entry 9 that the new one lacks. It must be gone afterwards: merging
    // the entries one by one would leave it behind.
    std::ofstream(file) << "[1]\r\ntitle=Other\r\n[bc614e]\r\ntitle=Old\r\n9=gone\r\n";
    ASSERT_TRUE(WriteCDPlayerIniSection(CWString::FromUtf8(file.c_str()), section));
    EXPECT_EQ(ReadTextFile(file), "[1]\r\ntitle=Other\r\n[bc614e]\r\ntitle=Mix\r\nartist=Various\r\ngenre=Rock\r\n"
                                  "numtracks=2\r\n0=First\r\n1=Second\r\n");
    for (int i = 0; i < 2000; ++i)
        section.astrNames.Add(CWString::FormatNew(u"A rather long track name number %d", i));
    // Two names were there already, so the last of the 2000 added ones, number 1999, becomes entry
    // 2001. Finding it shows that the end of the long section was written too.
    ASSERT_TRUE(WriteCDPlayerIniSection(CWString::FromUtf8(file.c_str()), section));
    EXPECT_GT(fs::file_size(file), 32767U);
    EXPECT_NE(ReadTextFile(file).find("2001=A rather long track name number 1999\r\n"), std::string::npos);
    fs::remove(file);
}

// A file another player wrote: LF line ends, blanks at line ends, a comment, the disc's section
// in capitals and a last line without its line break. Only the disc's section changes, and a
// name with a line break stays one entry of it.
TEST(BurnParts, CDPlayerIniKeepsOtherSectionsByteForByteAndANameOnItsLine)
{
    const std::string strTheirs = "; written by another player  \n[1]\ntitle=Other   \n0=Track \t\n\n"
                                  "[BC614E]\ntitle=Old\n[2]\ntitle=Last  ";
    SCDPlayerIniSection section;
    section.nDiscId = 12345678;
    section.strTitle = u"Mix\nTape";
    section.strArtist = u"Various";
    // Written as it is, this name would open a section [1] of its own. Each of the two line break
    // characters becomes a space, which is why two spaces stand in the expected line.
    section.astrNames.Add(u"First\r\n[1]\r\ntitle=Forged");
    const fs::path file = fs::temp_directory_path() / ("cdplayer-theirs-" + std::to_string(getpid()) + ".ini");
    // Opened as binary so that the line ends reach the disk exactly as given.
    std::ofstream(file, std::ios::binary) << strTheirs;
    ASSERT_TRUE(WriteCDPlayerIniSection(CWString::FromUtf8(file.c_str()), section));
    const std::string strOurs = "[bc614e]\r\ntitle=Mix Tape\r\nartist=Various\r\nnumtracks=1\r\n"
                                "0=First  [1]  title=Forged\r\n";
    // The section is found despite its capitals and stays in its place before [2], now with CR LF
    // ends and a lower-case heading. No genre was set, so it has no genre line.
    EXPECT_EQ(ReadTextFile(file),
              "; written by another player  \n[1]\ntitle=Other   \n0=Track \t\n\n" + strOurs + "[2]\ntitle=Last  ");
    // A disc the file does not hold yet goes after its last line.
    section.nDiscId = 0xabc;
    ASSERT_TRUE(WriteCDPlayerIniSection(CWString::FromUtf8(file.c_str()), section));
    // The file ended without a line break, so one is added before the new heading; otherwise [abc]
    // would join the last title. The substr takes the earlier section without its heading, since
    // only the id differs.
    EXPECT_EQ(ReadTextFile(file), "; written by another player  \n[1]\ntitle=Other   \n0=Track \t\n\n" + strOurs +
                                      "[2]\ntitle=Last  \r\n[abc]" + strOurs.substr(strOurs.find("\r\n")));
    fs::remove(file);
}

TEST(BurnParts, ErasedVolumesMatchWholePathComponents)
{
    // Backup2 begins with the same letters as Backup but is another folder, so a bare prefix
    // comparison would be wrong. A volume may end in a colon and be followed by a slash, yet a
    // drive letter alone matches nothing.
    const struct {
        const char16_t* pszPath;
        const char16_t* pszVolume;
        bool bOn;
    } kCases[] = {{u"E:\\Backup\\a.mp3", u"E:\\Backup", true},
                  {u"E:\\Backup2\\a.mp3", u"E:\\Backup", false},
                  {u"(0x0000abcd):/a.mp3", u"(0x0000abcd):", true},
                  {u"E:\\Other\\a.mp3", u"E:\\Backup", false},
                  {u"E:\\a.mp3", u"E:", false}};
    for (const auto& entry : kCases)
        EXPECT_EQ(IsPathOnVolume(entry.pszPath, entry.pszVolume), entry.bOn) << CWString(entry.pszPath).ToUtf8();
}

TEST(BurnParts, TheNextDiscMustHoldWhatTheFirstDid)
{
    // Audio needs whole seconds: 299999 blocks are 3999 s and fall short of 4000. Data needs whole
    // sectors: 700,000,000 bytes take 341,797, and one less holds 699,998,208. Only audio insists
    // on a blank disc, and nothing is held back here as it is in the capacity of a queue.
    const struct {
        bool bAudio;
        bool bBlank;
        int nBlocks;
        bool bAccepted;
        const char* pszMessageEnd;
    } kCases[] = {
        {true, true, 300000, true, ""},
        {true, true, 299999, false, "Required: 4000 seconds, disc inserted: 3999 seconds"},
        {true, false, 300000, false, "It must be empty for audio mode burning."},
        {false, false, 341797, true, ""},
        {false, true, 341796, false, "Required: 700000000 bytes, disc inserted: 699998208 bytes"},
    };
    for (const auto& entry : kCases) {
        SCdWriterDisc disc;
        disc.bPresent = true;
        disc.bWritable = true;
        disc.bBlank = entry.bBlank;
        disc.nFreeBlocks = entry.nBlocks;
        CScriptedWriter writer({}, true, disc);
        CWString strMessage;
        EXPECT_EQ(CheckBurnDisc(writer, entry.bAudio, 4000, 700000000, strMessage), entry.bAccepted) << entry.nBlocks;
        const std::string strText = strMessage.ToUtf8();
        const std::string strEnd = entry.pszMessageEnd;
        // Compares only the end of the message, which carries the figures. An empty expected end
        // fits any text, so for the accepted discs just the result is checked.
        EXPECT_TRUE(strText.size() >= strEnd.size() &&
                    strText.compare(strText.size() - strEnd.size(), strEnd.size(), strEnd) == 0)
            << strText;
    }
    CScriptedWriter empty({}, true, SCdWriterDisc());
    CWString strMessage;
    EXPECT_FALSE(CheckBurnDisc(empty, true, 0, 0, strMessage));
    EXPECT_TRUE(strMessage.IsEmpty()) << "no disc: wait without a message";
}

TEST(BurnParts, PhaseAveragesKeepTheLastTenBurns)
{
    CBurnPhase phase;
    phase.nPercent = 100;
    phase.nElapsed = 50;
    phase.nSamples = 10;
    phase.nSecondsSum = 600;
    // The ten burns average 60 s. One average is taken out and the new 50 s put in: 600 - 60 + 50
    // = 590, and the count stays at 10, so older burns fade out bit by bit.
    phase.UpdateAverage();
    EXPECT_EQ(phase.nSecondsSum, 590);
    EXPECT_EQ(phase.nSamples, 10);
    // In the stored text, field 2 is the number of samples and field 3 the sum of seconds, which
    // is all the average needs after reading back.
    EXPECT_EQ(phase.StoredText(), u"(2:10)(1:0)(3:590)(4:0.00)");
    CBurnPhase read;
    ASSERT_TRUE(read.ReadStoredText(phase.StoredText()));
    EXPECT_EQ(read.nSecondsSum, 590);
    // A field number that the format does not have makes the whole text invalid instead of being
    // passed over.
    EXPECT_FALSE(read.ReadStoredText(u"(9:10)"));
}

} // namespace burn_run_test
