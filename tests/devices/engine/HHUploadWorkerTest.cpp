// The transfer worker on a library of 20 files (16 MP3 songs, 4 WAV recordings) and a folder
// device that plays only MP3 files, served by the "Portable Drives" plug-in: a sync sends every
// file (the recordings converted), the playlists and the device's end; cancelling stops at once
// and tells the device only once it was sent files; the progress weights and notices; the
// playlists' names and a device that takes none; stage threads that cannot start; picture, video
// and cue-track conversion.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "devices/engine/DeviceTestPictures.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHDeviceServices.h"
#include "devices/engine/HHImageConversion.h"
#include "devices/engine/HHUploadHelper.h"
#include "devices/engine/HHUploadWorkerThreads.h"
#include "devices/engine/HHVideoConversion.h"
#include "devices/engine/TransferStatusChecker.h"
#include "library/media/FileImageHelper.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/GeneratedTags.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/MediaTestVideo.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "support/WavFixture.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "system/window/MessagePump.h"
#include "tools/convert/VideoConversionQueue.h"

namespace fs = std::filesystem;

namespace {

// Together these make 20 files, which the two playlists of the full sync test split evenly into 10
// entries apiece; changing either count changes the number that test expects in the playlist
// files.
constexpr int kWorkerSongCount = 16;
constexpr int kWorkerRecordingCount = 4;

// Drives the real transfer worker end to end, with the folder "pocket" under the test's home
// standing in as the device's drive. MakeLibrary or the test itself creates that folder first,
// ConnectDevice then opens it, and Upload starts a worker that advances only while the test pumps
// messages and moves the clock. What the device was told is judged from the debug log, what it
// received from the files in its folder.
class HHUploadWorkerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        (void)CThreadNotificationWindow::EnsureCreated();
        // With the checker's pauses at zero, the status checks that come before a transfer cost no
        // clock time. The setting is global, so TearDown puts the default values back.
        STransferCheckerPauses pauses;
        pauses.nStartMs = 0;
        pauses.nBetweenFilesMs = 0;
        pauses.nIdleTurns = 0;
        SetTransferCheckerPauses(pauses);
        m_spCore = std::make_unique<CHVDBCore>();
        fs::create_directories(HomePath() / "Library");
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(
                                      u"Main", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
        // The plug-ins are registered before any test builds its device map, because ConnectDevice
        // initialises the map and expects a manager that comes up ready.
        RegisterOwnDevicePlugins();
        // The plug-in commands the device got are read back from the log.
        ASSERT_TRUE(CDebugLog::Instance().Start());
        // Message boxes are answered with Yes at once, since nobody is there to close one and a
        // waiting box would hold the test up.
        SetMessageBoxResponder([](const SMessageBoxRequest&) {
            SMessageBoxAnswer answer;
            answer.m_nResult = IDYES;
            return answer;
        });
    }
    void TearDown() override
    {
        // The device map is dropped before the library core, the reverse of the order they were
        // built in, because the devices work on the library's files and records.
        m_spMap.reset();
        m_spCore.reset();
        CDebugLog::Instance().Stop();
        SetMessageBoxResponder(nullptr);
        SetTransferCheckerPauses(STransferCheckerPauses());
        // The values below are global settings that single tests change. The refused-file test
        // relies on this 3000 ms pause without setting it, so a 600000 left behind by another test
        // would make it run out of turns.
        SetHHUploadRetryPauseMs(3000);
        // Clears the starter that the stage-thread test installs; it refers to a case of that
        // test's table, which is gone by now.
        SetHHStageThreadStarter(nullptr);
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    fs::path Device() const { return HomePath() / "pocket"; }
    fs::path Music() const { return HomePath() / "Music"; }
    // Puts songs first and recordings after them into the library, so m_library holds the songs at
    // 0 to nSongs - 1 and the recordings behind them. An ASSERT that fails in here only leaves
    // this helper; the calling test carries on with m_library still unfilled.
    void MakeLibrary(int nSongs, int nRecordings)
    {
        fs::create_directories(Music());
        fs::create_directories(Device());
        CMediaDatabase* pDatabase = GetHVDB()->GetMFDB();
        CMediaInfoArray added(GetHVDB());
        std::vector<fs::path> aFiles;
        for (int i = 0; i < nSongs; ++i) {
            // Counting from 100 keeps the names equally long for up to 900 songs, so name order is
            // number order: 190 songs run from song100 to song289. The artists repeat every three
            // songs, which is why "Artist 0" to "Artist 2" are the folders that tests block.
            aFiles.push_back(Music() / ("song" + std::to_string(100 + i) + ".mp3"));
            std::ofstream(aFiles.back(), std::ios::binary)
                << TaggedMp3Bytes("Title " + std::to_string(i), "Artist " + std::to_string(i % 3), "Album");
        }
        for (int i = 0; i < nRecordings; ++i) {
            // The recordings are WAV files without tags. ConnectDevice allows the device mp3 only,
            // so these are the files that have to pass through a conversion.
            aFiles.push_back(Music() / ("take" + std::to_string(i) + ".wav"));
            WriteTestWav(aFiles.back(), kTestWavSampleRate / 10);
        }
        for (const fs::path& file : aFiles)
            ASSERT_TRUE(pDatabase->AddFile(CWString::FromUtf8(file.string()), &added, kSavedInLibrary, kListModeAppend,
                                           false, true, kAnalyzeNew, 0, 0, 0, false));
        m_library = added;
    }
    // Builds a fresh map with one device on the pocket folder and returns once the device's own
    // file list is in. No test deletes the returned pointer; it is used until TearDown drops the
    // map. The checks are EXPECT, as ASSERT cannot be used in a function that returns a value.
    CHHManager* ConnectDevice()
    {
        m_spMap = std::make_unique<CHHDeviceMap>();
        m_spMap->Init();
        CHHManager* pDevice = m_spMap->CreateManager();
        CWStringArray astrTypes;
        astrTypes.Add(u"Audio");
        pDevice->SetSyncMediaTypes(astrTypes);
        // Forcing the list of playable types to mp3 is what makes a WAV file need conversion; the
        // encoder named next then decides that its copy ends in .mp3.
        pDevice->SetDeviceSetting(u"Forced Setting - Supported File Types", u"mp3");
        pDevice->SetConversionEncoderName(u"MP3 Encoder");
        pDevice->GetDescription().SetDrivePath(CWString::FromUtf8(Device().string()));
        pDevice->SaveProxyDevicePath(false);
        EXPECT_TRUE(pDevice->IsInitialized());
        // The file list arrives through the message loop, so the wait has to pump. An upload begun
        // earlier would be planned without knowing what is already on the device.
        EXPECT_TRUE(WaitUntilPumping([&] { return pDevice->HasRetrievedFiles(); }));
        return pDevice;
    }
    // The stages poll on the installed clock: the manual clock moves as the test waits, or a
    // stage that looked a moment before its condition came true would wait for ever.
    template <typename TCondition>
    bool WaitUntilPumping(TCondition condition, int nTurns = 15000)
    {
        // A turn sleeps 2 ms and moves the manual clock by the same 2 ms, so the default 15000
        // turns give a stage 30 s of clock time. A 3 s retry pause therefore passes within 1500
        // turns, while a pause of 600000 ms cannot run out in one wait.
        for (int i = 0; i < nTurns && !condition(); ++i) {
            PumpWindowMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Clock().Advance(2);
        }
        // The condition is evaluated once more here, so one that comes true during the last turn
        // still counts. It may run thousands of times and must not change anything.
        return condition();
    }
    // One message at a time, so a stage that the next notice would end is caught while it runs.
    template <typename TCondition>
    bool WaitDispatchingOneByOne(TCondition condition, int nTurns = 15000)
    {
        for (int i = 0; i < nTurns && !condition(); ++i) {
            MSG msg;
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchOneMessage(msg);
                // The condition is looked at again straight after a single message, before another
                // can move the worker on. A delivered message uses up a turn but neither sleeps
                // nor moves the clock.
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Clock().Advance(2);
        }
        return condition();
    }
    // Waits for a stage thread's own doing without delivering any notice.
    template <typename TCondition>
    static bool WaitWithoutDispatching(TCondition condition)
    {
        // Neither messages nor the manual clock move here, only real time, for up to 30 s. A stage
        // can thus finish its work while the notice of its end stays in the queue and the worker
        // remains in that stage.
        for (int i = 0; i < 15000 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return condition();
    }
    // Gives the worker of the running upload, or null when the device has no upload helper. After
    // OnUploadComplete the worker is gone, so tests copy what they still need from it before that
    // call and ask again after the next Upload.
    static CHHUploadWorker* WorkerOf(CHHManager* pDevice)
    {
        CHHUploadHelper* pHelper = pDevice->GetUploadHelper(false, false);
        return pHelper ? dynamic_cast<CHHUploadWorker*>(pHelper->GetWorker()) : nullptr;
    }
    // Counts plain substring matches in the whole log, so the number keeps growing during a test.
    // Tests with several rounds take the count before a round and compare the difference. The
    // tests look for "Command = 1025" when a file is sent, 1026 for a playlist and 1028 for the
    // end of the transfer.
    static size_t CountInLog(const std::string& strText)
    {
        const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
        size_t nCount = 0;
        for (size_t nAt = strLog.find(strText); nAt != std::string::npos; nAt = strLog.find(strText, nAt + 1))
            ++nCount;
        return nCount;
    }
    // Files where the device's folders of these artists go: sending there fails.
    void BlockFolders(const std::vector<std::string>& aNames) const
    {
        // A regular file that already has the folder's name keeps the folder from being created.
        // It makes sending fail for that artist alone, and the blocking file itself then shows up
        // in DeviceFiles.
        for (const std::string& strName : aNames)
            std::ofstream(Device() / strName) << "not a folder";
    }
    // Searches all subfolders but keys the result by bare file name, so two files of one name in
    // different folders would show as one entry. The device folder has to exist, because the
    // directory iterator throws on a missing path.
    std::map<std::string, fs::path> DeviceFiles() const
    {
        std::map<std::string, fs::path> mapFiles;
        for (const auto& entry : fs::recursive_directory_iterator(Device()))
            if (entry.is_regular_file())
                mapFiles[entry.path().filename().string()] = entry.path();
        return mapFiles;
    }

    std::unique_ptr<CHVDBCore> m_spCore;
    std::unique_ptr<CHHDeviceMap> m_spMap;
    // The files MakeLibrary added, in its order. It stays empty in tests that add their own files.
    CMediaInfoArray m_library;
};

// The whole path in one run: analysis, conversion, sending, playlists, the device's end and the
// clean-up. The tests after it take single parts and make them fail or stop.
TEST_F(HHUploadWorkerTest, ASyncSendsEveryFileConvertingWhatTheDeviceCannotPlayAndThePlaylists)
{
    MakeLibrary(kWorkerSongCount, kWorkerRecordingCount);
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    std::vector<int> anPlaylists;
    // Both playlists are called "Mix", which cannot be the file name of both on the device. Their
    // groups tell them apart, so "Mix (Rock).m3u" and "Mix (Jazz).m3u" are expected below.
    for (const char16_t* pszPath : {u"Rock\\Mix", u"Jazz\\Mix"}) {
        const int nID = pPlaylists->CreatePlaylistByPath(pszPath, PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
        ASSERT_GT(nID, 0);
        CMediaInfoArray files(GetHVDB());
        // The first playlist takes the even positions and the second the odd ones: 0, 2 to 18 and
        // 1, 3 to 19, ten files each. Recordings lie at positions 16 to 19, so both lists also
        // hold two files that were converted.
        for (int i = anPlaylists.empty() ? 0 : 1; i < m_library.GetCount(); i += 2)
            files.Append(m_library.GetKeyAt(i));
        pPlaylists->SetPlaylistFiles(nID, files, false);
        anPlaylists.push_back(nID);
    }
    CHHManager* pDevice = ConnectDevice();
    pDevice->SetSyncPlaylists(anPlaylists);
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    CHHUploadWorker* pWorker = WorkerOf(pDevice);
    ASSERT_NE(nullptr, pWorker);
    // The worker is still there once it has finished; it goes only with OnUploadComplete, so its
    // results can be read in between.
    ASSERT_TRUE(WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }));

    EXPECT_EQ(1, pWorker->GetResult());
    ASSERT_EQ(kWorkerSongCount + kWorkerRecordingCount, pWorker->GetFileCount());
    for (int i = 0; i < pWorker->GetFileCount(); ++i)
        EXPECT_EQ(eHHFileComplete, pWorker->GetFileState(i)) << i;
    float fDone = 0.0f;
    float fTotal = 0.0f;
    pWorker->GetProgressParts(fDone, fTotal);
    EXPECT_FLOAT_EQ(fTotal - 2.0f, fDone) << "all but the closing reserve is done";
    const CMediaInfoArray transferred = pWorker->GetTransferredFiles();
    ASSERT_EQ(kWorkerSongCount + kWorkerRecordingCount, transferred.GetCount());
    for (int i = 0; i < transferred.GetCount(); ++i)
        EXPECT_EQ(kSavedDevice, transferred.GetFileAt(i)->GetSavedFlags());
    EXPECT_EQ(1u, CountInLog("Command = 1028")) << "the device hears the end once";

    const std::map<std::string, fs::path> mapOnDevice = DeviceFiles();
    for (int i = 0; i < kWorkerSongCount; ++i)
        EXPECT_TRUE(mapOnDevice.contains("song" + std::to_string(100 + i) + ".mp3")) << i;
    for (int i = 0; i < kWorkerRecordingCount; ++i) {
        EXPECT_TRUE(mapOnDevice.contains("take" + std::to_string(i) + ".mp3")) << i;
        EXPECT_FALSE(mapOnDevice.contains("take" + std::to_string(i) + ".wav")) << i;
    }
    for (const char* pszName : {"Mix (Rock).m3u", "Mix (Jazz).m3u"}) {
        ASSERT_TRUE(mapOnDevice.contains(pszName)) << pszName;
        const std::string strList = ReadTextFile(mapOnDevice.at(pszName).string());
        EXPECT_EQ(0u, strList.find("#EXTM3U"));
        // The list starts with its #EXTM3U line and has one line for each track: 11 line ends,
        // less the header's, leave 10. An extra line per track or a missing converted file would
        // change the count.
        EXPECT_EQ(10, std::count(strList.begin(), strList.end(), '\n') - 1) << strList;
    }

    // The upload's end: the worker goes, its temporary records and folder with it.
    const CMediaInfoArray records = pWorker->GetTransferRecords();
    // The records were copied just before, because pWorker points to nothing valid after this
    // call.
    pDevice->OnUploadComplete();
    EXPECT_EQ(nullptr, WorkerOf(pDevice));
    EXPECT_FALSE(fs::exists(fs::path(GetTempFolder().ToUtf8()) / "HHUpload"));
    for (int i = 0; i < records.GetCount(); ++i)
        EXPECT_NE(nullptr, GetHVDB()->GetFileMap()->GetFile(records.GetKeyAt(i)))
            << "sent records stay as device files";
}

// Runs two uploads on one device, one cancelled before a file was begun and one while the first
// file waits for its second try. The difference shows in command 1028, which tells the device the
// end only in the second run.
TEST_F(HHUploadWorkerTest, CancellingStopsAtOnceAndTellsTheDeviceOnlyAfterFilesWereSent)
{
    MakeLibrary(3, 0);
    CHHManager* pDevice = ConnectDevice();
    // Before the files: cancelled while the analysis runs, the device never heard of it.
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    CHHUploadWorker* pWorker = WorkerOf(pDevice);
    ASSERT_NE(nullptr, pWorker);
    pWorker->Cancel(true);
    // No message is pumped between Cancel and this check, so Cancel itself has to bring the worker
    // to its final stage instead of leaving that to a later notice.
    EXPECT_EQ(eHHStageFinished, pWorker->GetStage());
    EXPECT_TRUE(pWorker->IsUserCancelled());
    EXPECT_EQ(0, pWorker->GetResult());
    EXPECT_EQ(0u, CountInLog("Command = 1028"));
    pDevice->OnUploadComplete();

    // While a file waits to be sent again: the device is told the end once, the rest is cancelled.
    SetHHUploadRetryPauseMs(600000);
    // With all three artists blocked the first song is refused, and the worker then waits 600000
    // ms before trying again. A wait in this test moves the clock by 30 s at most, so the second
    // try cannot come by itself.
    BlockFolders({"Artist 0", "Artist 1", "Artist 2"});
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    pWorker = WorkerOf(pDevice);
    ASSERT_NE(nullptr, pWorker);
    ASSERT_TRUE(WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFiles; }));
    // The stage changes before the device has been asked for anything, so the log is awaited too.
    // Cancelling between the two would test a transfer in which no file was tried.
    ASSERT_TRUE(WaitUntilPumping([&] { return CountInLog("Command = 1025") >= 1; }));
    pWorker->Cancel(true);
    EXPECT_EQ(1u, CountInLog("Command = 1025")) << "no second try after the cancel";
    EXPECT_EQ(1u, CountInLog("Command = 1028"));
    // The first file keeps the state it had when it was interrupted. Only files that were not yet
    // begun are turned into cancelled ones.
    EXPECT_EQ(eHHFileUploading, pWorker->GetFileState(0));
    EXPECT_EQ(eHHFileCancelled, pWorker->GetFileState(1));
    EXPECT_EQ(eHHFileCancelled, pWorker->GetFileState(2));
    const CMediaInfoArray records = pWorker->GetTransferRecords();
    pDevice->OnUploadComplete();
    for (int i = 0; i < records.GetCount(); ++i)
        EXPECT_EQ(nullptr, GetHVDB()->GetFileMap()->GetFile(records.GetKeyAt(i)))
            << "no record of a file not sent stays";
    EXPECT_FALSE(fs::exists(fs::path(GetTempFolder().ToUtf8()) / "HHUpload"));
    // The three blocking files are still in the device folder, so the test cannot ask for an empty
    // folder and looks for mp3 names instead.
    for (const auto& [strName, path] : DeviceFiles())
        EXPECT_EQ(std::string::npos, strName.find(".mp3")) << strName;
}

// Three songs have three different artists, so blocking "Artist 1" hits the middle file alone, and
// the files before and after it show whether the transfer goes on.
TEST_F(HHUploadWorkerTest, AFileTheDeviceRefusesTwiceEndsInErrorAndTheOthersGoOn)
{
    MakeLibrary(3, 0);
    BlockFolders({"Artist 1"});
    CHHManager* pDevice = ConnectDevice();
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    CHHUploadWorker* pWorker = WorkerOf(pDevice);
    ASSERT_NE(nullptr, pWorker);
    // The second send command is the first try of the blocked file, as the song before it takes
    // one command. The clock is read here, so the time up to the end includes the pause before the
    // second try.
    ASSERT_TRUE(WaitUntilPumping([&] { return CountInLog("Command = 1025") == 2; }));
    const uint64_t nFirstTry = Clock().GetTickCount64();
    ASSERT_TRUE(WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }));
    EXPECT_GE(Clock().GetTickCount64() - nFirstTry, 3000u) << "the second try waits 3 s";
    // One command for each of the two good songs and two for the refused one: 1 + 2 + 1 = 4.
    EXPECT_EQ(4u, CountInLog("Command = 1025")) << "one more try for the refused file";
    EXPECT_EQ(eHHFileComplete, pWorker->GetFileState(0));
    EXPECT_EQ(eHHFileError, pWorker->GetFileState(1));
    EXPECT_EQ(eHHFileComplete, pWorker->GetFileState(2));
    EXPECT_EQ(1, pWorker->GetResult()) << "the transfer still reached its end";
    pDevice->OnUploadComplete();
}

// Pins down the progress arithmetic by holding the only file in its upload, where nothing but the
// test's own report moves it.
TEST_F(HHUploadWorkerTest, ProgressWeighsTheStagesAndTheFileBeingSent)
{
    // One file of 10 MB: 1 (analysis) + 1 (its upload) + 10 (device finish) + 2 (reserve).
    fs::create_directories(Music());
    fs::create_directories(Device());
    const fs::path big = Music() / "big.mp3";
    {
        std::ofstream out(big, std::ios::binary);
        out << TaggedMp3Bytes("Big", "Artist", "Album");
        // The zero bytes only give the file its size, which is what its weight is worked out from;
        // the tag in front still makes it a song with an artist for the library.
        out << std::string(10'000'000, '\0');
    }
    CMediaInfoArray added(GetHVDB());
    ASSERT_TRUE(GetHVDB()->GetMFDB()->AddFile(CWString::FromUtf8(big.string()), &added, kSavedInLibrary,
                                              kListModeAppend, false, true, kAnalyzeNew, 0, 0, 0, false));
    CHHManager* pDevice = ConnectDevice();
    SetHHUploadRetryPauseMs(600000);
    // The blocked folder and the long retry pause keep the file in the uploading state for the
    // whole test.
    BlockFolders({"Artist"});
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    CHHUploadWorker* pWorker = WorkerOf(pDevice);
    ASSERT_NE(nullptr, pWorker);
    ASSERT_TRUE(WaitUntilPumping([&] { return pWorker->GetFileState(0) == eHHFileUploading; }));
    EXPECT_TRUE(pWorker->ReportUploadProgress(50));
    float fDone = 0.0f;
    float fTotal = 0.0f;
    pWorker->GetProgressParts(fDone, fTotal);
    EXPECT_FLOAT_EQ(14.0f, fTotal);
    // The analysis is done and counts 1, and the upload has weight 1 at 50%, so 1 + 0.5 = 1.5 of
    // 14. The device services must give the same figure as a fraction, 1.5 / 14 or about 0.107.
    EXPECT_FLOAT_EQ(1.5f, fDone);
    CWString strStatus;
    ASSERT_TRUE(pWorker->GetFileStatusText(added.GetKeyAt(0), strStatus));
    EXPECT_NE(-1, strStatus.Find(u"Uploading: 50%")) << strStatus.ToUtf8();
    // A key that is not part of the transfer gives no status text, and the call says so by
    // returning false.
    EXPECT_FALSE(pWorker->GetFileStatusText(-5, strStatus));
    EXPECT_GE(pWorker->GetRemainingTime(pWorker->GetProgress()), 0);
    // What the action window's transfer page shows.
    CHHDeviceServices services(*m_spMap);
    SDeviceTransfer transfer;
    ASSERT_TRUE(services.GetTransfer(pDevice->GetDeviceUID(), transfer));
    EXPECT_NEAR(1.5 / 14.0, transfer.dFraction, 1e-6);
    EXPECT_GE(transfer.nRemainingMs, 0);
    // A negative speed stands for "not known yet", which callers have to tell apart from a speed
    // of zero.
    EXPECT_LT(transfer.dBytesPerSecond, 0.0) << "no file was sent yet";
    pWorker->Cancel(true);
    EXPECT_FALSE(pWorker->ReportUploadProgress(60)) << "a cancelled transfer asks the device to stop";
    pDevice->OnUploadComplete();
}

// With no file in the batch only the fixed weights are left: 1 + 10 + 2 = 13, of which the reserve
// of 2 stays open after the end, giving 11.
TEST_F(HHUploadWorkerTest, AnEmptyTransferMovesOnlyThroughTheFixedWeights)
{
    fs::create_directories(Device());
    CHHManager* pDevice = ConnectDevice();
    // The worker is built directly on an empty batch instead of through Upload. It refers to the
    // device, so it has to go before the device does; as a local it ends with the test body, ahead
    // of TearDown.
    CHHUploadWorker worker(*pDevice, SHHUploadBatch());
    worker.Start();
    ASSERT_TRUE(WaitUntilPumping([&] { return worker.GetStage() == eHHStageFinished; }));
    EXPECT_EQ(1, worker.GetResult());
    float fDone = 0.0f;
    float fTotal = 0.0f;
    worker.GetProgressParts(fDone, fTotal);
    EXPECT_FLOAT_EQ(13.0f, fTotal) << "the analysis, the device finish and the reserve";
    EXPECT_FLOAT_EQ(11.0f, fDone);
}

// A batch large enough for files to overtake one another: 190 songs can be sent as they are while
// 10 recordings pass through two conversion threads. No file may be lost or left unfinished on the
// way.
TEST_F(HHUploadWorkerTest, TwoHundredFilesGoThroughTwoConversionThreads)
{
    constexpr int kSongs = 190;
    constexpr int kRecordings = 10;
    MakeLibrary(kSongs, kRecordings);
    CHHManager* pDevice = ConnectDevice();
    pDevice->SetDeviceSettingInt(u"Conversion - Convert Threads", 2);
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    CHHUploadWorker* pWorker = WorkerOf(pDevice);
    ASSERT_NE(nullptr, pWorker);
    // Two hundred files need more turns than the default; 120000 turns of 2 ms are 240 s of clock
    // time.
    ASSERT_TRUE(WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }, 120000));
    EXPECT_EQ(1, pWorker->GetResult());
    ASSERT_EQ(kSongs + kRecordings, pWorker->GetFileCount());
    for (int i = 0; i < pWorker->GetFileCount(); ++i)
        EXPECT_EQ(eHHFileComplete, pWorker->GetFileState(i)) << i;
    EXPECT_EQ(kSongs + kRecordings, pWorker->GetTransferredFiles().GetCount());
    EXPECT_GT(pWorker->GetTransferRate(), -2);
    pDevice->OnUploadComplete();
    const std::map<std::string, fs::path> mapOnDevice = DeviceFiles();
    // The count works because the 200 names are all different, from song100 to song289 and from
    // take0 to take9. DeviceFiles would merge equal names.
    EXPECT_EQ(static_cast<size_t>(kSongs + kRecordings), mapOnDevice.size());
    for (int i = 0; i < kRecordings; ++i)
        EXPECT_TRUE(mapOnDevice.contains("take" + std::to_string(i) + ".mp3")) << i;
}

TEST_F(HHUploadWorkerTest, NoConversionThreadsSetStillConvertsAndTwoLikeNamedSourcesGiveTwoFiles)
{
    // Two recordings of one file name in two folders, titled apart in the library.
    CMediaInfoArray added(GetHVDB());
    // Both recordings are called take.wav, so their converted copies start from the same name.
    // Their titles "a" and "b" differ, which keeps them two separate songs in the library.
    for (const char* pszFolder : {"a", "b"}) {
        fs::create_directories(Music() / pszFolder);
        const fs::path take = Music() / pszFolder / "take.wav";
        WriteTestWav(take, kTestWavSampleRate / 10);
        ASSERT_TRUE(GetHVDB()->GetMFDB()->AddFile(CWString::FromUtf8(take.string()), &added, kSavedInLibrary,
                                                  kListModeAppend, false, true, kAnalyzeNew, 0, 0, 0, false));
        // AddFile appends to the same array in both rounds, so the file just added is the last
        // one.
        ASSERT_TRUE(added.GetFileAt(added.GetCount() - 1)->SetString(u"Name", CWString::FromUtf8(pszFolder), false));
    }
    fs::create_directories(Device());
    CHHManager* pDevice = ConnectDevice();
    pDevice->SetDeviceSettingInt(u"Conversion - Convert Threads", 0);
    // The second argument is the fallback for a setting that is not there. Getting 0 back shows
    // that the 0 was stored, so the upload below really runs with no conversion threads set.
    ASSERT_EQ(0, pDevice->GetDeviceSettingInt(u"Conversion - Convert Threads", 2)) << "a 0 is kept, not the default";
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    CHHUploadWorker* pWorker = WorkerOf(pDevice);
    ASSERT_NE(nullptr, pWorker);
    ASSERT_TRUE(WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }));
    EXPECT_EQ(eHHFileComplete, pWorker->GetFileState(0));
    EXPECT_EQ(eHHFileComplete, pWorker->GetFileState(1));
    pDevice->OnUploadComplete();
    std::vector<std::string> aNames;
    // The map is keyed by file name, so two entries prove two different names, not just two
    // folders. The size check rules out an empty file standing in for a copy.
    for (const auto& [strName, path] : DeviceFiles()) {
        aNames.push_back(strName);
        EXPECT_EQ(".mp3", path.extension().string()) << strName;
        EXPECT_GT(fs::file_size(path), 0u) << strName;
    }
    EXPECT_EQ(2u, aNames.size()) << "one did not take the other's place";
}

// Five playlists and then three are sent to a device that refuses them all. Three failures end
// both runs, but only the first has playlists left, and that decides whether the worker gives up
// or has simply reached the end.
TEST_F(HHUploadWorkerTest, PlaylistsStopAfterThreeFailuresInARowWithMoreLeft)
{
    MakeLibrary(2, 0);
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    std::vector<int> anPlaylists;
    for (int i = 0; i < 5; ++i) {
        const int nID = pPlaylists->CreatePlaylistByPath(CWString::FromUtf8("List " + std::to_string(i)),
                                                         PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
        ASSERT_GT(nID, 0);
        pPlaylists->SetPlaylistFiles(nID, m_library, false);
        anPlaylists.push_back(nID);
    }
    // The playlists' folder is a file: the device takes no playlist.
    fs::create_directories(Device());
    // Blocks playlists in the same way BlockFolders blocks songs: a file sits where their folder
    // should be. The songs still go through.
    std::ofstream(Device() / "Playlists") << "not a folder";
    CHHManager* pDevice = ConnectDevice();
    const auto Sync = [&](std::vector<int> anIDs) {
        pDevice->SetSyncPlaylists(anIDs);
        (void)pDevice->ResetUploadQueues();
        EXPECT_EQ(1, pDevice->Upload(true, false, false, true));
        CHHUploadWorker* pWorker = WorkerOf(pDevice);
        // A missing worker fails this check instead of being dereferenced, since && stops before
        // the wait.
        EXPECT_TRUE(pWorker && WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }));
        pDevice->OnUploadComplete();
    };
    Sync(anPlaylists);
    EXPECT_EQ(3u, CountInLog("Command = 1026")) << "the fourth is not tried";
    EXPECT_EQ(1u, CountInLog("bailing out on 3 consecutive errors"));
    // A hash of 0 means that no playlist state is on record, so the next sync cannot take the
    // playlists for already sent.
    EXPECT_EQ(0, pDevice->GetLastPlaylistsHash()) << "what the device has is not known";

    // With three playlists the third failure is also the last item, so nothing is left to skip.
    // The commands rise from 3 to 6, the give-up message stays at one, and the hash is stored
    // although all three failed.
    anPlaylists.resize(3);
    Sync(anPlaylists);
    EXPECT_EQ(6u, CountInLog("Command = 1026"));
    EXPECT_EQ(1u, CountInLog("bailing out on 3 consecutive errors")) << "the last three failing end the loop";
    EXPECT_NE(0, pDevice->GetLastPlaylistsHash());
}

// Two syncs with the stack switched on. The first converts and keeps the copies, the second has to
// send those copies and start no conversion at all.
TEST_F(HHUploadWorkerTest, ConversionsAreKeptInTheirStackAndSentAgainWithoutConverting)
{
    MakeLibrary(0, 2);
    CHHManager* pDevice = ConnectDevice();
    const fs::path cache = HomePath() / "Kept";
    fs::create_directories(cache);
    pDevice->SetUseStackFile(1);
    pDevice->SetConversionStackLocation(CWString::FromUtf8(cache.string()));
    auto Sync = [&] {
        EXPECT_EQ(1, pDevice->Upload(true, false, false, false));
        CHHUploadWorker* pWorker = WorkerOf(pDevice);
        EXPECT_TRUE(pWorker && WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }));
        pDevice->OnUploadComplete();
    };
    Sync();
    // The kept copies: in the stack folder, tagged, in their sources' stacks.
    std::map<std::string, CMediaFile*> mapKept;
    // The kept files are found by trying the low keys, where a library this small has its records;
    // unused keys give null and are passed over. A test with many more files would need a higher
    // bound, or its kept copies would be missed.
    for (int nKey = 1; nKey < 64; ++nKey) {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->GetFile(nKey);
        const std::string strPath = pFile ? pFile->GetString(u"Filename").ToUtf8() : std::string();
        // A reverse search limited to position 0 succeeds only if the path starts with the stack
        // folder, so the recordings themselves and the temporary records are left out.
        if (strPath.rfind(cache.string(), 0) == 0)
            mapKept[fs::path(strPath).filename().string()] = pFile;
    }
    ASSERT_EQ(2u, mapKept.size());
    for (const auto& [strName, pKept] : mapKept) {
        EXPECT_TRUE(strName == "take0.mp3" || strName == "take1.mp3") << strName;
        EXPECT_TRUE(fs::exists(pKept->GetString(u"Filename").ToUtf8())) << strName;
        EXPECT_EQ(u"HH Conversion", pKept->GetString(u"Stack Tag"));
    }
    EXPECT_EQ(2u, DeviceFiles().size());

    // The device loses the files: the next sync sends the kept copies as they are.
    fs::remove_all(Device());
    fs::create_directories(Device());
    pDevice->RefreshFilesFromDevice(true);
    // The queue is built anew after the device's list was read again; the files now missing on the
    // device are what puts something into it.
    ASSERT_EQ(1, pDevice->ResetUploadQueues());
    Sync();
    EXPECT_EQ(2u, CountInLog("has a kept conversion"));
    // The log covers both syncs. Two recordings gave two thread starts in the first, so a count of
    // still 2 means that the second added none.
    EXPECT_EQ(2u, CountInLog("CHHUploadWorkerConversionThread::Thread\tStart")) << "only the first sync converted";
    EXPECT_EQ(2u, DeviceFiles().size());
    for (const auto& [strName, pKept] : mapKept)
        EXPECT_TRUE(fs::exists(pKept->GetString(u"Filename").ToUtf8())) << "a kept copy stays after it was sent";
}

// Follows one recording through conversion and checks the sent file, the transfer record and the
// kept copy separately, as each of them gets its tags or its description in its own right.
TEST_F(HHUploadWorkerTest, AConvertedCopyCarriesTheLibrarysTagsAndDescribesItself)
{
    MakeLibrary(0, 2);
    // The recordings' files have no tags: what the copies carry comes from the library.
    CMediaFile* pTake = m_library.GetFileAt(0);
    (void)pTake->SetString(u"Name", u"Morning Take", false);
    (void)pTake->SetString(u"Artist", u"Kiri Tane", false);
    (void)pTake->SetString(u"Album", u"Field Notes", false);
    // Its cover lies beside the recording, named relative to it.
    WriteBmp(Music() / "cover.bmp", 8, 8);
    (void)pTake->SetString(u"Image File", u"cover.bmp", false);
    // Checks the starting point: the relative name resolves beside the recording. Without this, a
    // failure further down could not be blamed on the conversion.
    ASSERT_EQ(CWString::FromUtf8((Music() / "cover.bmp").string()),
              CFileImageHelper(GetHVDB()).GetImageFile(pTake, eImageFileResolved));
    const CWString strModified = pTake->GetString(u"Date Modified");
    CHHManager* pDevice = ConnectDevice();
    const fs::path cache = HomePath() / "Kept";
    fs::create_directories(cache);
    pDevice->SetUseStackFile(1);
    pDevice->SetConversionStackLocation(CWString::FromUtf8(cache.string()));
    // The copies are made in the temporary-files location the user chose.
    const fs::path scratch = HomePath() / "Scratch";
    // The setting is written before Upload so that the working folder is made under it. The check
    // for "HHUpload" inside this folder shows that the worker did not fall back to the default
    // location.
    ASSERT_TRUE(g_PreferencesKey.WriteString(u"File Location - Temp Location", CWString::FromUtf8(scratch.string())));
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    CHHUploadWorker* pWorker = WorkerOf(pDevice);
    ASSERT_NE(nullptr, pWorker);
    ASSERT_TRUE(WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }));
    EXPECT_TRUE(fs::is_directory(scratch / "HHUpload"));

    const std::map<std::string, fs::path> mapOnDevice = DeviceFiles();
    ASSERT_TRUE(mapOnDevice.contains("take0.mp3"));
    const fs::path sent = mapOnDevice.at("take0.mp3");
    EXPECT_EQ(std::vector<std::string>{"Morning Take"}, ReadTagLibValues(sent, "TITLE"));
    EXPECT_EQ(std::vector<std::string>{"Kiri Tane"}, ReadTagLibValues(sent, "ARTIST"));
    EXPECT_EQ(std::vector<std::string>{"Field Notes"}, ReadTagLibValues(sent, "ALBUM"));
    int nIndex = -1;
    // The record is looked up by title, so the test does not depend on the order in which the
    // worker lists its files. An index of -1 would mean that the title did not reach the record.
    for (int i = 0; i < pWorker->GetFileCount(); ++i)
        if (pWorker->GetTransferRecords().GetFileAt(i)->GetString(u"Name") == u"Morning Take")
            nIndex = i;
    ASSERT_NE(-1, nIndex);
    CMediaFile* pRecord = pWorker->GetTransferRecords().GetFileAt(nIndex);
    EXPECT_EQ(std::to_string(fs::file_size(sent)), pRecord->GetString(u"File Size").ToUtf8())
        << "the record describes the converted file, not the recording";
    EXPECT_EQ(strModified, pRecord->GetString(u"Date Modified"));
    // A bare "cover.bmp" would now be looked for beside the temporary copy, where there is none.
    // The record must therefore lead to the full path of the original cover.
    EXPECT_EQ(CWString::FromUtf8((Music() / "cover.bmp").string()),
              CFileImageHelper(GetHVDB()).GetImageFile(pRecord, eImageFileResolved))
        << "the copy in the temporary folder still finds its source's cover";
    // The kept copy in the stack carries them too.
    bool bKept = false;
    for (int nKey = 1; nKey < 64; ++nKey) {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->GetFile(nKey);
        const std::string strPath = pFile ? pFile->GetString(u"Filename").ToUtf8() : std::string();
        // Only the kept copy of the first recording matters, so other records are skipped. The
        // flag set below makes the test fail if the loop passes over everything without checking a
        // single file.
        if (strPath.rfind(cache.string(), 0) != 0 || fs::path(strPath).filename() != "take0.mp3")
            continue;
        bKept = true;
        EXPECT_EQ(std::vector<std::string>{"Kiri Tane"}, ReadTagLibValues(strPath, "ARTIST"));
    }
    EXPECT_TRUE(bKept);
    pDevice->OnUploadComplete();
    EXPECT_FALSE(fs::exists(scratch / "HHUpload"));
}

// The library entry has a web address as its file name. The worker has to fetch it into its
// temporary folder, send that copy, delete it and leave the entry unchanged.
TEST_F(HHUploadWorkerTest, ARemoteFileIsDownloadedFirstAndItsCopyDeletedAfterItWasSent)
{
    CHttpTestServer server;
    const std::string strSong = TaggedMp3Bytes("Remote", "Far", "Away");
    server.AddFile("remote.mp3", strSong);
    fs::create_directories(Device());
    CHHManager* pDevice = ConnectDevice();
    CMediaFile* pRemote = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    ASSERT_NE(nullptr, pRemote);
    (void)pRemote->SetString(u"Filename", CWString::FromUtf8(server.Url("/files/remote.mp3")), false);
    (void)pRemote->SetString(u"Media Type", u"Audio", false);
    (void)pRemote->SetString(u"Artist", u"Far", false);
    // The batch is put together by hand, and its arrays belong together by position: the first
    // size and the first conversion flag describe the first file. An array of another length would
    // no longer match the files.
    SHHUploadBatch batch;
    batch.transferFiles = CMediaInfoArray(GetHVDB());
    batch.transferFiles.Append(pRemote->GetKey());
    batch.anFileSizes = {static_cast<int64_t>(strSong.size())};
    batch.anNeedsConversion = {0};
    CHHUploadWorker worker(*pDevice, batch);
    worker.Start();
    ASSERT_TRUE(WaitUntilPumping([&] { return worker.GetStage() == eHHStageFinished; }));
    EXPECT_EQ(eHHFileComplete, worker.GetFileState(0));
    EXPECT_EQ(1, server.GetRequestCount());
    const std::map<std::string, fs::path> mapOnDevice = DeviceFiles();
    ASSERT_TRUE(mapOnDevice.contains("remote.mp3"));
    // Equal bytes show that the file went through as it was, neither converted nor given new tags
    // on the way.
    EXPECT_EQ(strSong, ReadTextFile(mapOnDevice.at("remote.mp3").string()));
    const fs::path temp = fs::path(GetTempFolder().ToUtf8()) / "HHUpload";
    // The worker is still in scope, so its folder is still there to be examined. The check is for
    // an empty folder, not for a missing one, on which is_empty would throw.
    EXPECT_TRUE(fs::is_empty(temp)) << "the downloaded copy goes once it was sent";
    EXPECT_EQ(server.Url("/files/remote.mp3"), pRemote->GetString(u"Filename").ToUtf8())
        << "the library keeps its link";
}

TEST(HHPlaylistNamesTest, SharedNamesTakeTheirGroupAndStillTakenOnesANumber)
{
    // Each pair is a playlist's name and its full path with groups; the expected names follow the
    // order of the input.
    struct SCase {
        std::vector<std::pair<CWString, CWString>> aPlaylists;
        std::vector<std::string> aExpected;
    };
    // A name used once stays plain. A shared name takes the nearest group, so A\Rock\Mix and
    // B\Rock\Mix both become "Mix (Rock)" and the second gets a number on top. A shared name
    // outside any group has nothing to add and goes straight to "Mix (2)".
    const SCase kCases[] = {
        {{{u"Mix", u"Rock\\Mix"}, {u"Mix", u"Jazz\\Mix"}}, {"Mix (Rock)", "Mix (Jazz)"}},
        {{{u"Mix", u"A\\Rock\\Mix"}, {u"Mix", u"B\\Rock\\Mix"}}, {"Mix (Rock)", "Mix (Rock) (2)"}},
        {{{u"Mix", u"Mix"}, {u"Mix", u"Rock\\Mix"}}, {"Mix (2)", "Mix (Rock)"}},
        {{{u"Solo", u"Solo"}, {u"Other", u"Rock\\Other"}}, {"Solo", "Other"}},
    };
    for (const SCase& c : kCases) {
        const CWStringArray astrNames = MakePlaylistDisplayNames(c.aPlaylists);
        ASSERT_EQ(static_cast<int>(c.aExpected.size()), astrNames.GetCount());
        for (int i = 0; i < astrNames.GetCount(); ++i)
            EXPECT_EQ(c.aExpected[static_cast<size_t>(i)], astrNames[i].ToUtf8());
    }
}

// Checks three things in turn: which pictures need converting and the size estimated for them,
// what a conversion writes, and when a conversion is refused.
TEST_F(HHUploadWorkerTest, PicturesBecomeJpegFilesOfTheDevicesSize)
{
    const fs::path picture = HomePath() / "photo.bmp";
    WriteBmp(picture, 1600, 1200);
    const fs::path jpeg = HomePath() / "photo.jpeg";
    struct SCase {
        int nSetting;
        const fs::path* pSource;
        bool bConvert;
        int64_t nEstimate;
    };
    // The estimate is one byte for five pixels of the result. Setting 1 keeps the picture's size:
    // 1600 x 1200 / 5 = 384000. Setting 2 gives 61440, as 640 x 480 does, and setting 4 uses the
    // size passed in: 800 x 600 / 5 = 96000. Where nothing is converted the estimate is -1.
    const SCase kCases[] = {
        {0, &picture, false, -1}, {1, &picture, true, 384000}, {1, &jpeg, false, -1},
        {2, &jpeg, true, 61440},  {4, &jpeg, true, 96000},
    };
    // photo.jpeg does not exist yet while these cases run, so the answers for it can rest only on
    // its name and the settings, not on its content.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nSetting);
        const auto settings = CHHImageConversionSettings::FromSetting(c.nSetting, 800, 600);
        bool bConvert = false;
        int64_t nEstimate = 0;
        EXPECT_EQ(1, settings.NeedsConversion(CWString::FromUtf8(c.pSource->string()), bConvert, nEstimate));
        EXPECT_EQ(c.bConvert, bConvert);
        EXPECT_EQ(c.nEstimate, nEstimate);
    }

    const fs::path small = HomePath() / "small.jpg";
    ASSERT_TRUE(CHHImageConversionSettings::FromSetting(3, 0, 0).Convert(CWString::FromUtf8(picture.string()),
                                                                         CWString::FromUtf8(small.string())));
    // A reverse search limited to position 0 tests the start of the file; FF D8 is the marker that
    // opens a JPEG file.
    EXPECT_EQ(0u, ReadTextFile(small.string()).rfind("\xFF\xD8", 0)) << "a JPEG file";
    // Read back under another name: a 320 x 240 picture.
    const fs::path copy = HomePath() / "small.data";
    // Under setting 1 a file with a JPEG name would be left alone, so the copy gets an ending that
    // is none. The picture is then read for its size, and 320 x 240 / 5 = 15360 proves what
    // setting 3 wrote.
    fs::copy_file(small, copy);
    bool bConvert = false;
    int64_t nEstimate = 0;
    (void)CHHImageConversionSettings::FromSetting(1, 0, 0).NeedsConversion(CWString::FromUtf8(copy.string()), bConvert,
                                                                           nEstimate);
    EXPECT_TRUE(bConvert);
    EXPECT_EQ(320 * 240 / 5, nEstimate);
    ASSERT_TRUE(CHHImageConversionSettings::FromSetting(1, 0, 0).Convert(CWString::FromUtf8(small.string()),
                                                                         CWString::FromUtf8(jpeg.string())));
    // photo.jpeg was written by the conversion just before, so the refusal comes from source and
    // target being the same path and not from a missing source.
    EXPECT_FALSE(CHHImageConversionSettings::FromSetting(1, 0, 0).Convert(CWString::FromUtf8(jpeg.string()),
                                                                          CWString::FromUtf8(jpeg.string())))
        << "a conversion never writes over its source";
    EXPECT_FALSE(CHHImageConversionSettings::FromSetting(1, 0, 0).Convert(
        CWString::FromUtf8((HomePath() / "none.png").string()),
        CWString::FromUtf8((HomePath() / "none.jpg").string())));
}

// Runs the converter directly, without a device or worker, to show that each tested mode's profile
// gives a real file of the container its extension promises.
TEST_F(HHUploadWorkerTest, EachVideoModeWritesItsOwnContainer)
{
    const fs::path source = HomePath() / "clip.ogv";
    ASSERT_TRUE(WriteMediaTestVideo(source, 176, 144, 10));
    EXPECT_EQ(nullptr, FindHHVideoConversion(0)) << "mode 0 converts nothing";
    // Several mode numbers can share one conversion, and comparing the pointers shows that they
    // lead to the same table entry. The loop below therefore tests only one mode of such a pair.
    EXPECT_EQ(FindHHVideoConversion(1), FindHHVideoConversion(3));
    EXPECT_EQ(FindHHVideoConversion(8), FindHHVideoConversion(10));
    struct SCase {
        int nMode;
        const char* pszExtension;
        std::string strMagic;
        size_t nOffset;
    };
    // The offset is where a container names itself. MP4 and 3GP files start with a 4-byte box
    // size, so "ftyp" is at 4, and the "3g" after it tells 3GP from MP4. AVI has "RIFF" and a size
    // in front, so its name is at 8.
    const SCase kCases[] = {
        {1, "wmv", "\x30\x26\xB2\x75", 0},
        {2, "3gp", "ftyp3g", 4},
        {7, "flv", "FLV", 0},
        {8, "avi", "AVI ", 8},
        {9, "mp4", "ftyp", 4},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nMode);
        const SHHVideoConversion* pConversion = FindHHVideoConversion(c.nMode);
        ASSERT_NE(nullptr, pConversion);
        EXPECT_EQ(CWString::FromUtf8(c.pszExtension), CWString(pConversion->pszExtension));
        // Asked before converting, so that a machine without the needed encoders fails here and
        // not later with a conversion that did not succeed.
        EXPECT_TRUE(FindMissingHHVideoElements(*pConversion).IsEmpty()) << "the test machine writes every mode";
        std::unique_ptr<IVideoConverter> spConverter = CreateVideoConverter();
        ASSERT_TRUE(spConverter);
        const fs::path output = HomePath() / (std::string("clip.") + c.pszExtension);
        ASSERT_TRUE(spConverter->Start(CWString::FromUtf8(source.string()), CWString::FromUtf8(output.string()),
                                       CWString::FromUtf8(pConversion->pszProfile)));
        // Waits in real time, up to 3000 x 10 ms = 30 s. A converter that is still running after
        // that is caught by the success check that follows.
        for (int i = 0; i < 3000 && !spConverter->IsComplete(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(spConverter->Succeeded());
        EXPECT_EQ(c.strMagic, ReadTextFile(output.string()).substr(c.nOffset, c.strMagic.size()));
    }
    // A profile nothing here can write names each part it lacks.
    const SHHVideoConversion unknown{u"xyz",
                                     "video/x-halvora-none:video/x-halvora-none2:audio/mpeg,mpegversion=1,layer=3"};
    // The profile has three parts divided by colons: container, video and audio. The MP3 audio can
    // be written, so only the two made-up parts appear in the text.
    EXPECT_EQ(CWString(u"muxer for video/x-halvora-none; video encoder for video/x-halvora-none2"),
              FindMissingHHVideoElements(unknown));
}

// Two syncs of one video with the stack switched on. Between them the kept file is deleted while
// its library record stays, so the record alone must not count as a kept conversion.
TEST_F(HHUploadWorkerTest, VideosAreConvertedForTheDeviceAndAKeptCopyCountsOnlyWhileItsFileIsThere)
{
    fs::create_directories(Music());
    const fs::path source = Music() / "clip.ogv";
    ASSERT_TRUE(WriteMediaTestVideo(source, 176, 144, 10));
    CMediaInfoArray added(GetHVDB());
    ASSERT_TRUE(GetHVDB()->GetMFDB()->AddFile(CWString::FromUtf8(source.string()), &added, kSavedInLibrary,
                                              kListModeAppend, false, true, kAnalyzeNew, 0, 0, 0, false));
    ASSERT_EQ(u"Video", added.GetFileAt(0)->GetString(u"Media Type"));
    fs::create_directories(Device());
    CHHManager* pDevice = ConnectDevice();
    CWStringArray astrTypes;
    astrTypes.Add(u"Video");
    // Replaces the "Audio" that ConnectDevice set; without this the sync would not pick the video.
    pDevice->SetSyncMediaTypes(astrTypes);
    // Mode 9 is the one that writes mp4 files, hence the clip.mp4 expected on the device.
    pDevice->SetDeviceSettingInt(u"Conversion - Video Conversion Mode", 9);
    const fs::path cache = HomePath() / "Kept";
    fs::create_directories(cache);
    pDevice->SetUseStackFile(1);
    pDevice->SetConversionStackLocation(CWString::FromUtf8(cache.string()));
    auto Sync = [&] {
        EXPECT_EQ(1, pDevice->Upload(true, false, false, false));
        CHHUploadWorker* pWorker = WorkerOf(pDevice);
        EXPECT_TRUE(pWorker && WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }));
        pDevice->OnUploadComplete();
    };
    Sync();
    ASSERT_EQ(1u, DeviceFiles().count("clip.mp4"));
    // The bytes after the 4-byte box size show that the file is a real MP4 and not the source
    // under a new ending.
    EXPECT_EQ("ftyp", ReadTextFile(DeviceFiles()["clip.mp4"].string()).substr(4, 4));
    // The kept copy: in the stack folder (under the stack rule's folders), tagged.
    CMediaFile* pKept = nullptr;
    for (int nKey = 1; nKey < 64 && !pKept; ++nKey) {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->GetFile(nKey);
        if (pFile && pFile->GetString(u"Filename").ToUtf8().rfind(cache.string(), 0) == 0)
            pKept = pFile;
    }
    ASSERT_NE(nullptr, pKept) << "the conversion is kept in the source's stack";
    EXPECT_EQ(u"HH Conversion", pKept->GetString(u"Stack Tag"));
    const fs::path kept = pKept->GetString(u"Filename").ToUtf8();
    ASSERT_TRUE(fs::exists(kept));

    // The kept file is gone: the video is converted again rather than its copy trusted.
    fs::remove(kept);
    fs::remove_all(Device());
    fs::create_directories(Device());
    pDevice->RefreshFilesFromDevice(true);
    ASSERT_EQ(1, pDevice->ResetUploadQueues());
    Sync();
    EXPECT_EQ(0u, CountInLog("has a kept conversion"));
    // One start for each sync. If the record of the deleted file had been accepted, the second
    // sync would have added none.
    EXPECT_EQ(2u, CountInLog("CHHUploadWorkerConversionThread::Thread\tStart"));
    EXPECT_EQ(1u, DeviceFiles().count("clip.mp4"));
}

// Catches the worker in three later stages and cancels it there. The hard part is to hold a stage
// long enough, because the notice of a stage's end moves the worker on as soon as it is delivered.
TEST_F(HHUploadWorkerTest, CancellingInTheLaterStagesTellsTheDeviceTheEndOnce)
{
    MakeLibrary(2, 0);
    CHHManager* pDevice = ConnectDevice();
    struct SCase {
        int nStage;
        size_t nEnds;
        int nResult;
    };
    // 3: the device's files being deleted, nothing sent; 5: the playlists; 6: the device's
    // finish, which told the device itself.
    const SCase kCases[] = {{eHHStagePrepared, 0, 0}, {eHHStagePlaylists, 1, 0}, {eHHStageDeviceFinish, 1, 1}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nStage);
        // Each round starts from an empty device, so both songs have to be sent again; files left
        // from the round before would leave the upload nothing to do.
        fs::remove_all(Device());
        fs::create_directories(Device());
        pDevice->RefreshFilesFromDevice(true);
        (void)pDevice->ResetUploadQueues();
        const size_t nEndsBefore = CountInLog("Command = 1028");
        ASSERT_EQ(1, pDevice->Upload(true, false, false, true));
        CHHUploadWorker* pWorker = WorkerOf(pDevice);
        ASSERT_NE(nullptr, pWorker);
        // The start thread sets this stage itself, without a message. Messages are therefore
        // delivered only until the start stage is reached and then no more; delivering on would
        // hand over the thread's end notice and begin the files.
        if (c.nStage == eHHStagePrepared) {
            // The start thread moves there; its end notice stays undelivered until the cancel.
            ASSERT_TRUE(WaitDispatchingOneByOne([&] { return pWorker->GetStage() >= eHHStageStarting; }));
            ASSERT_TRUE(WaitWithoutDispatching([&] { return pWorker->GetStage() == eHHStagePrepared; }));
        } else {
            ASSERT_TRUE(WaitDispatchingOneByOne([&] { return pWorker->GetStage() == c.nStage; }));
        }
        // The finish thread sends command 1028 on its own. Waiting for it in the log settles the
        // order, so the count after the cancel shows that Cancel did not send it again.
        if (c.nStage == eHHStageDeviceFinish)
            ASSERT_TRUE(WaitWithoutDispatching([&] { return CountInLog("Command = 1028") == nEndsBefore + 1; }));
        pWorker->Cancel(true);
        EXPECT_EQ(eHHStageFinished, pWorker->GetStage());
        EXPECT_EQ(c.nResult, pWorker->GetResult());
        pDevice->OnUploadComplete();
        EXPECT_EQ(nEndsBefore + c.nEnds, CountInLog("Command = 1028"));
    }
}

// Sends one playlist under different playlist folders in the device's description. Some of them
// mean that the device takes no playlists, and then none may be sent although the transfer
// succeeds.
TEST_F(HHUploadWorkerTest, ADeviceThatTakesNoPlaylistsIsSentNone)
{
    MakeLibrary(2, 0);
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    const int nID = pPlaylists->CreatePlaylistByPath(u"Road", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    ASSERT_GT(nID, 0);
    pPlaylists->SetPlaylistFiles(nID, m_library, false);
    CHHManager* pDevice = ConnectDevice();
    pDevice->SetSyncPlaylists({nID});
    struct SCase {
        const char16_t* pszBase;
        bool bSent;
    };
    // As the device's description holds them (one trailing "\").
    const SCase kCases[] = {
        {u"NO_PLAYLISTS", false},
        {u"NO_PLAYLISTS_OLD\\", false},
        {u"", false},
        {u"Lists\\NO_PLAYLISTS\\", true},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszBase).ToUtf8());
        pDevice->GetDescription().SetString(u"PlaylistBasePath", c.pszBase);
        // Starts the round with no stored state. The check at its end could otherwise see a hash
        // left by an earlier round and take it for one stored in this round.
        pDevice->SetLastPlaylistsHash(0);
        const size_t nSentBefore = CountInLog("Command = 1026");
        (void)pDevice->ResetUploadQueues();
        ASSERT_EQ(1, pDevice->Upload(true, false, false, true));
        CHHUploadWorker* pWorker = WorkerOf(pDevice);
        ASSERT_TRUE(pWorker && WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }));
        EXPECT_EQ(1, pWorker->GetResult());
        pDevice->OnUploadComplete();
        EXPECT_EQ(nSentBefore + (c.bSent ? 1u : 0u), CountInLog("Command = 1026"));
        EXPECT_EQ(c.bSent, pDevice->GetLastPlaylistsHash() != 0) << "the hash is stored only for what was sent";
    }
}

// A window procedure is a plain function without access to the test object, so the keys it sees
// are collected in this shared list. The test empties it before each step.
std::vector<intptr_t>& NoticedKeys()
{
    static std::vector<intptr_t> s_anKeys;
    return s_anKeys;
}

// The frame command posts travel to: it keeps the keys of the file notices.
LRESULT NoticeFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage != WM_HVCOMMAND_RECORD)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    // The message carries a pointer to the command record in wParam. The key is taken from it
    // before the record is handed on to be run.
    if (const auto* pCommand = reinterpret_cast<const HVCommand*>(wParam);
        pCommand && pCommand->code == kHVCNotifyFileStatusChanged)
        NoticedKeys().push_back(pCommand->param);
    // The command is still carried out; the frame only listens in and must not swallow it.
    return RunHVCommandRecord(wParam, lParam);
}

// Builds the application core and a frame window of its own, because the notices are commands
// posted to that frame. It then reports made-up percentages at chosen times and counts the notices
// that arrive.
TEST_F(HHUploadWorkerTest, AFilesProgressIsNoticedAtMostOncePer500Ms)
{
    g_pCore.Reset(new CHVCore);
    ASSERT_TRUE(g_pCore->CreateUI());
    WNDCLASSW wc{};
    wc.lpfnWndProc = NoticeFrameProc;
    wc.lpszClassName = u"HH Notice Frame";
    (void)RegisterClassW(&wc);
    // A message-only window is never shown but still has a queue that posted messages reach.
    const HWND hFrame = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                        nullptr);
    ASSERT_NE(nullptr, hFrame);
    SetCommandFrameWindow(hFrame);

    // The file's upload waits to be tried again: only the test reports its progress.
    MakeLibrary(1, 0);
    CHHManager* pDevice = ConnectDevice();
    SetHHUploadRetryPauseMs(600000);
    // The blocked folder and the long retry pause leave the file in its uploading state without
    // reports of its own, so a counted notice comes from the test's report.
    BlockFolders({"Artist 0"});
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    CHHUploadWorker* pWorker = WorkerOf(pDevice);
    ASSERT_NE(nullptr, pWorker);
    ASSERT_TRUE(WaitUntilPumping([&] { return pWorker->GetFileState(0) == eHHFileUploading; }));
    const intptr_t nKey = m_library.GetKeyAt(0);
    struct SStep {
        int nAdvanceMs;
        int nPercent;
        int nNotices;
    };
    // The time runs from the last notice, not from the last report. The 55% after 200 ms gives
    // none and does not restart the time, so 301 ms later 501 ms have passed and 56% is noticed.
    // The values 0 and 100 pass at any time and do restart it.
    const SStep kSteps[] = {
        {0, 0, 1},    // 0 always
        {501, 50, 1}, // over 500 ms after the last notice
        {0, 50, 0},   // the same percent
        {200, 55, 0}, // within 500 ms: kept without a notice
        {301, 56, 1}, // 501 ms after the last notice
        {0, 100, 1},  // 100 always
        {0, 100, 1},  // and again
        {0, 0, 1},    // and 0
        {100, 20, 0}, // within 500 ms of that
    };
    int nStep = 0;
    for (const SStep& step : kSteps) {
        SCOPED_TRACE(nStep++);
        NoticedKeys().clear();
        Clock().Advance(static_cast<uint64_t>(step.nAdvanceMs));
        EXPECT_TRUE(pWorker->ReportUploadProgress(step.nPercent));
        // Notices are posted, not sent, so they reach the frame only when the queue is pumped.
        PumpWindowMessages();
        // Only this file's key is counted, so notices about other files would not disturb the
        // result.
        EXPECT_EQ(step.nNotices, std::count(NoticedKeys().begin(), NoticedKeys().end(), nKey));
        EXPECT_EQ(step.nPercent, pWorker->GetFileProgress(0)) << "the percent is kept either way";
    }
    pWorker->Cancel(true);
    pDevice->OnUploadComplete();
    PumpWindowMessages(); // the frame takes what the end posted
    // The frame is taken out of use before its window is destroyed, so that later commands are not
    // posted to a window that is gone.
    SetCommandFrameWindow(nullptr);
    DestroyWindow(hFrame);
    DestroyHVCore();
}

template <typename TThread>
bool IsStage(CHHUploadStageThread& thread)
{
    // Tells the stages apart by their real class. Each instance of the template is a plain
    // function, so the table of cases can hold it as a function pointer.
    return dynamic_cast<TThread*>(&thread) != nullptr;
}

// Lets one kind of stage thread fail to start in each round and checks that the worker still
// reaches its end. A stage whose thread does not run sends no end notice, so the worker has to
// handle the failed start itself.
TEST_F(HHUploadWorkerTest, AStageThreadThatCannotStartEndsItsStageWithAnError)
{
    MakeLibrary(2, 1);
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    const int nID = pPlaylists->CreatePlaylistByPath(u"Road", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    ASSERT_GT(nID, 0);
    pPlaylists->SetPlaylistFiles(nID, m_library, false);
    CHHManager* pDevice = ConnectDevice();
    pDevice->SetSyncPlaylists({nID});
    struct SCase {
        const char* pszStage;
        bool (*pfnFails)(CHHUploadStageThread&);
        int nSongState;
        int nRecordingState;
        int nResult;
        size_t nEnds;
        size_t nPlaylistsSent;
    };
    // A stage of the whole transfer ends it (the device hears the end once files were begun);
    // a file's stage ends that file in error and the others go on.
    const SCase kCases[] = {
        {"status", IsStage<CHHUploadWorkerWaitForStatusThread>, eHHFileNotPrepared, eHHFileNotPrepared, 0, 0, 0},
        {"start", IsStage<CHHUploadWorkerStartThread>, eHHFileNotPrepared, eHHFileNotPrepared, 0, 0, 0},
        {"conversion", IsStage<CHHUploadWorkerConversionThread>, eHHFileComplete, eHHFileError, 1, 1, 1},
        {"upload", IsStage<CHHUploadWorkerUploadThread>, eHHFileError, eHHFileError, 1, 1, 0},
        {"playlists", IsStage<CHHUploadWorkerUploadPlaylistsThread>, eHHFileComplete, eHHFileComplete, 0, 1, 0},
        {"device finish", IsStage<CHHUploadWorkerDeviceFinishThread>, eHHFileComplete, eHHFileComplete, 1, 1, 1},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszStage);
        fs::remove_all(Device());
        fs::create_directories(Device());
        pDevice->RefreshFilesFromDevice(true);
        (void)pDevice->ResetUploadQueues();
        // Returning false stands for a failed start, and the other stages are started as usual.
        // The lambda refers to the current case, so each round installs its own.
        SetHHStageThreadStarter([&c](CHHUploadStageThread& thread) {
            return !c.pfnFails(thread) && thread.Start(THREAD_PRIORITY_BELOW_NORMAL) != FALSE;
        });
        const size_t nEndsBefore = CountInLog("Command = 1028");
        const size_t nSentBefore = CountInLog("Command = 1026");
        ASSERT_EQ(1, pDevice->Upload(true, false, false, true));
        CHHUploadWorker* pWorker = WorkerOf(pDevice);
        ASSERT_NE(nullptr, pWorker);
        ASSERT_TRUE(WaitUntilPumping([&] { return pWorker->GetStage() == eHHStageFinished; }));
        EXPECT_EQ(c.nResult, pWorker->GetResult());
        ASSERT_EQ(3, pWorker->GetFileCount());
        for (int i = 0; i < pWorker->GetFileCount(); ++i) {
            CMediaFile* pRecord = pWorker->GetTransferRecords().GetFileAt(i);
            // The songs carry "Title" names from their tags and the recordings "take" names, so
            // the name tells the two kinds apart whatever order the worker lists them in.
            const bool bRecording = pRecord && pRecord->GetString(u"Name").ToUtf8().rfind("take", 0) == 0;
            EXPECT_EQ(bRecording ? c.nRecordingState : c.nSongState, pWorker->GetFileState(i)) << i;
        }
        pDevice->OnUploadComplete();
        EXPECT_EQ(nEndsBefore + c.nEnds, CountInLog("Command = 1028"));
        EXPECT_EQ(nSentBefore + c.nPlaylistsSent, CountInLog("Command = 1026"));
    }
}

// Frame f of the generated file: the frame's number in both channels (negated in the right one).
int16_t CountingSample(int nFrame, int nChannel)
{
    // The value runs from -15000 to 14999 and repeats after 30000 frames, so it fits 16 bits even
    // when negated. Frame 0 gives -15000 on the left and 15000 on the right; a shift by one frame
    // or swapped channels would be noticed.
    const int nValue = nFrame % 30000 - 15000;
    return static_cast<int16_t>(nChannel == 0 ? nValue : -nValue);
}

// Converts a track that is only a part of a larger file and compares samples, so the cut has to be
// exact at both ends.
TEST_F(HHUploadWorkerTest, ATrackInsideALargerFileIsConvertedAsItsRangeAlone)
{
    fs::create_directories(Music());
    fs::create_directories(Device());
    const fs::path image = Music() / "long.wav";
    constexpr int kFrames = 3 * kTestWavSampleRate;
    {
        std::ofstream out(image, std::ios::binary);
        WriteTestWavHeader(out, kFrames);
        for (int f = 0; f < kFrames; ++f)
            for (int c = 0; c < kTestWavChannels; ++c)
                PutTestWavValue(out, static_cast<uint16_t>(CountingSample(f, c)), 2);
    }
    // The second track of the file's cue sheet: 1.0 s to 2.5 s.
    CMediaFile* pTrack = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    // The ";2" after the path marks the second track inside the file. No file of that name exists
    // on disk; the worker has to find long.wav behind it.
    ASSERT_NE(nullptr, pTrack);
    (void)pTrack->SetString(u"Filename", CWString::FromUtf8(image.string() + ";2"), false);
    (void)pTrack->SetString(u"File Type", u"wav", false);
    (void)pTrack->SetString(u"Media Type", u"Audio", false);
    (void)pTrack->SetString(u"Name", u"Second", false);
    (void)pTrack->SetString(u"Artist", u"Artist", false);
    (void)pTrack->SetString(u"Playback Range", u"1000-2500", false);
    CHHManager* pDevice = ConnectDevice();
    // Wave output keeps the samples unchanged, which an MP3 encoder would not, so they can be
    // compared one by one below.
    pDevice->SetConversionEncoderName(u"Wave Encoder");
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    ASSERT_NE(nullptr, WorkerOf(pDevice));
    CHHUploadWorker& worker = *WorkerOf(pDevice);
    ASSERT_TRUE(WaitUntilPumping([&] { return worker.GetStage() == eHHStageFinished; }));
    ASSERT_EQ(eHHFileComplete, worker.GetFileState(0)) << "the track is there when its file is";
    // The range 1000-2500 described the large file. Left on the record, it would be applied a
    // second time to a file that is only 1.5 s long.
    EXPECT_EQ(u"", worker.GetTransferRecords().GetFileAt(0)->GetString(u"Playback Range"))
        << "the device's file is the track alone";
    const std::map<std::string, fs::path> mapOnDevice = DeviceFiles();
    ASSERT_EQ(1u, mapOnDevice.count("long (2 - Second).wav")) << "named for the track";
    const std::string strWav = ReadTextFile(mapOnDevice.at("long (2 - Second).wav").string());
    std::string strSamples;
    // Walks the chunks of the WAV file up to "data" instead of assuming a fixed header length, as
    // an encoder may write other chunks first. The walk starts after the 12 bytes of the RIFF
    // header, and a chunk has an 8-byte head of name and size.
    for (size_t nAt = 12; nAt + 8 <= strWav.size();) {
        uint32_t nSize = 0;
        std::memcpy(&nSize, strWav.data() + nAt + 4, 4);
        if (strWav.compare(nAt, 4, "data") == 0) {
            strSamples = strWav.substr(nAt + 8, nSize);
            break;
        }
        // A chunk of odd length is followed by a padding byte that its size does not count: size 5
        // means a step of 8 + 5 + 1 = 14 bytes.
        nAt += 8 + nSize + (nSize & 1);
    }
    const auto SampleAt = [&](size_t nFrame, int nChannel) {
        int16_t nValue = 0;
        // Samples of the channels alternate at 2 bytes each. With two channels, frame 3 of the
        // right one is sample 3 x 2 + 1 = 7 and starts at byte 14.
        std::memcpy(&nValue, strSamples.data() + (nFrame * kTestWavChannels + static_cast<size_t>(nChannel)) * 2, 2);
        return nValue;
    };
    // From 1000 ms to 2500 ms is 1.5 s, which is three halves of the sample rate in frames.
    constexpr size_t kTrackFrames = kTestWavSampleRate * 3 / 2;
    ASSERT_EQ(kTrackFrames * kTestWavChannels * 2, strSamples.size()) << "1.5 s to the frame";
    // The first two frames and the last show that the cut is right at both ends, the middle one
    // that nothing was dropped in between. Track frame 0 is frame kTestWavSampleRate of the large
    // file, one second in.
    for (size_t nFrame : {size_t{0}, size_t{1}, kTrackFrames / 2, kTrackFrames - 1})
        for (int c = 0; c < kTestWavChannels; ++c)
            EXPECT_EQ(CountingSample(kTestWavSampleRate + static_cast<int>(nFrame), c), SampleAt(nFrame, c))
                << nFrame << " " << c;
}

// The file lasts half a second and the track begins at one second, so the conversion has nothing
// to write. That has to end in an error for the file, not in an empty file on the device.
TEST_F(HHUploadWorkerTest, ATrackWhoseRangeLiesPastTheEndOfItsFileIsThatFilesError)
{
    fs::create_directories(Music());
    fs::create_directories(Device());
    const fs::path image = Music() / "short.wav";
    {
        std::ofstream out(image, std::ios::binary);
        WriteTestWavHeader(out, kTestWavSampleRate / 2);
        // Writes one 16-bit zero for each channel of each frame, so the data matches the length
        // given in the header and the file itself is valid.
        for (int f = 0; f < kTestWavSampleRate / 2 * kTestWavChannels; ++f)
            PutTestWavValue(out, 0, 2);
    }
    CMediaFile* pTrack = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    ASSERT_NE(nullptr, pTrack);
    (void)pTrack->SetString(u"Filename", CWString::FromUtf8(image.string() + ";2"), false);
    (void)pTrack->SetString(u"File Type", u"wav", false);
    (void)pTrack->SetString(u"Media Type", u"Audio", false);
    (void)pTrack->SetString(u"Name", u"Second", false);
    (void)pTrack->SetString(u"Playback Range", u"1000-2000", false);
    CHHManager* pDevice = ConnectDevice();
    pDevice->SetConversionEncoderName(u"Wave Encoder");
    // The upload still starts with 1, because the bad range comes to light only when the file is
    // converted.
    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    ASSERT_NE(nullptr, WorkerOf(pDevice));
    CHHUploadWorker& worker = *WorkerOf(pDevice);
    ASSERT_TRUE(WaitUntilPumping([&] { return worker.GetStage() == eHHStageFinished; }));
    EXPECT_EQ(eHHFileError, worker.GetFileState(0));
    EXPECT_TRUE(DeviceFiles().empty()) << "no empty file stands for the track";
}

} // namespace
