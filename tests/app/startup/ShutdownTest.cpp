/*
 * Runs the program's shutdown inside the test process and checks what it leaves behind. A
 * terminator hook collects exit codes instead of letting the process end, and a fake frame writes
 * each frame step into a list. The larger tests build a running program, call Cleanup, then look
 * at the step order, the settings and the library on reload; others call Cleanup with almost
 * nothing started. Shutdown state lives outside the fixture, so it has to be reset after each
 * test.
 */
#include "app/startup/Shutdown.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "app/startup/AppCommandLineActions.h"
#include "app/startup/IncompleteShutdown.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/StartupFrameSteps.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "support/HalvoraTest.h"
#include "system/caches/CachedFiles.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Records the frame steps the shutdown takes, in order.
class CShutdownFakeFrame final : public CHeadlessFrameSteps {
public:
    void DeleteFrameMembers() override { m_aCalls.emplace_back("DeleteFrameMembers"); }
    void SaveWindowPosition() override { m_aCalls.emplace_back("SaveWindowPosition"); }
    // The entry's text depends on whether the library and the player core still exist, so hiding
    // too late shows up as a wrong string in the compared list.
    void HideFrame() override
    {
        // The user's data is saved after the frame is hidden, so a slow save shows no frozen window.
        m_aCalls.emplace_back(GetHVDB() && GetPlayerCore() ? "HideFrame" : "HideFrame too late");
    }
    void DestroyMainUI() override { m_aCalls.emplace_back("DestroyMainUI"); }
    void StopLoader() override { m_aCalls.emplace_back("StopLoader"); }
    void DestroyFrame() override
    {
        // The global core has to be gone by now. If it is still set, another text is recorded and
        // the exact comparison in the cleanup test fails.
        m_aCalls.emplace_back(g_pCore ? "DestroyFrame before the core went" : "DestroyFrame");
        // The base step still runs, because the cleanup test also checks that the window handle is
        // no longer valid.
        CHeadlessFrameSteps::DestroyFrame();
    }

    std::vector<std::string> m_aCalls;
};

// The shutdown code is given pointers to this fixture's frame and mutex and callbacks that capture
// this, so TearDown has to undo them while the members still live.
class ShutdownTestFixture : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // A failed ASSERT in SetUp skips the test body, but gtest still runs TearDown.
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        // More than one collected code means that the end of the process was reached twice.
        SetShutdownTerminatorForTests([this](int nExitCode) { m_anExitCodes.push_back(nExitCode); });
    }
    void TearDown() override
    {
        // The playlist test runs only part of the shutdown and leaves its core alive, so it is
        // destroyed here while the preferences key and the UI thread are still in place.
        DestroyHVCore();
        SetCommandFrameWindow(nullptr);
        // Without this, the next test in the same process would find the cleanup already done and
        // get 0 from Cleanup.
        ResetShutdownForTests();
        SetShutdownTerminatorForTests({});
        ClosePreferencesKey();
        CloseSettingsRegistry();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // A running program: core, library, zones and a frame.
    void StartRunningProgram()
    {
        // A failed ASSERT in this helper returns from the helper only; the calling test then runs
        // on with a half-started program.
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_TRUE(g_pCore->CreateUI());
        ASSERT_TRUE(g_pCore->CreateTools());
        ASSERT_TRUE(g_pCore->CreatePlayer());
        ASSERT_EQ(LoadDefaultLibrary(false, -1), eLibraryLoaded);
        // The zones are made through the player core, so CreatePlayer has to come earlier.
        ASSERT_TRUE(GetPlayerCore()->CreateZones());
        m_hFrame = m_frame.CreateMainFrame(0, m_host);
        ASSERT_NE(m_hFrame, nullptr);
        SetCommandFrameWindow(m_hFrame);
        CreateInstanceMutex(GetInstanceMutexName(), m_mutex);
        ASSERT_TRUE(m_mutex.IsHeld());
        SShutdownNeighbours neighbours;
        neighbours.pFrameSteps = &m_frame;
        neighbours.pInstanceMutex = &m_mutex;
        // Recorded in the same list as the frame steps, so that its place before
        // DeleteFrameMembers is checked too.
        neighbours.fnDeleteFileCommandReceiver = [this] { m_frame.m_aCalls.emplace_back("DeleteFileCommandReceiver"); };
        SetShutdownNeighbours(std::move(neighbours));
    }
    // Needs a loaded library. Only a record with a file name is made; no such file has to exist on
    // disk.
    static CMediaFile* AddRecord(const char16_t* pszFileName)
    {
        CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(u"Filename", pszFileName, false);
        return pRecord;
    }
    // Closing the registry first makes the read start from a freshly opened key, not from one that
    // was open during the shutdown. The default comes back for a missing key as well as a missing
    // value, so tests pass -1, which they never write.
    static int ReadProperty(const char16_t* pszName, int nDefault)
    {
        CloseSettingsRegistry();
        CSettingsKey key;
        if (!OpenSettingsKey(kPreferencesKeyName, key))
            return nDefault;
        return key.ReadInt(pszName, nDefault);
    }
    static void WriteProperty(const char16_t* pszName, int nValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate));
        key.WriteInt(pszName, nValue);
    }

    class CShutdownNullHost final : public IStartupFrameHost {
    public:
        bool OnFrameMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
    };

    // Declared before m_frame and therefore destroyed after it, as the frame is created with this
    // host.
    CShutdownNullHost m_host;
    CShutdownFakeFrame m_frame;
    CInstanceMutex m_mutex;
    HWND m_hFrame = nullptr;
    std::vector<int> m_anExitCodes;
};

TEST_F(ShutdownTestFixture, CleanupRunsOnceInOrderSavesTheLibraryAndEndsWithExitCodeZero)
{
    StartRunningProgram();
    WriteProperty(kRunningCounterSetting, 1);
    // The raw and base values of this mode differ (-998 and 1), so saving the wrong one would be
    // noticed.
    GetUICore()->SetMode(-998);
    AddRecord(u"/music/kept.flac");

    EXPECT_EQ(CHVShutdownHelper::Cleanup(kShutdownSourceClose, false, kNoPowerAction), 1);

    EXPECT_EQ(m_anExitCodes, std::vector<int>{0});
    const std::vector<std::string> aExpected{"DeleteFileCommandReceiver",
                                             "DeleteFrameMembers",
                                             "SaveWindowPosition",
                                             "HideFrame",
                                             "DestroyMainUI",
                                             "StopLoader",
                                             "DestroyFrame"};
    EXPECT_EQ(m_frame.m_aCalls, aExpected);
    EXPECT_FALSE(g_pCore);
    EXPECT_FALSE(IsWindow(m_hFrame));
    EXPECT_FALSE(m_mutex.IsHeld());
    EXPECT_TRUE(CHVShutdownHelper::IsShuttingDown());
    // No core or frame is left to carry out a command, so posting has to report failure.
    EXPECT_FALSE(PostHVCommandArgs(34007));
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 0);
    // The raw mode -998 is saved as its base mode.
    EXPECT_EQ(ReadProperty(kLastUIModeSetting, -1), 1);

    // The library in memory went with the core. Loading it again from its folder shows that the
    // added record was really saved.
    HVDB library(kDefaultLibraryName, GetDefaultLibraryFolder());
    ASSERT_TRUE(library.Load());
    EXPECT_NE(library.GetFileMap()->FindFileByFilename(u"/music/kept.flac", 0xFFFFFFFF), nullptr);

    // Every later way out finds the cleanup done.
    EXPECT_EQ(CHVShutdownHelper::Cleanup(kShutdownSourceExitInstance, false, kNoPowerAction), 0);
    EXPECT_EQ(m_anExitCodes.size(), 1u);
}

// The RAW pictures converted in the run leave the cache no larger than its limit.
TEST_F(ShutdownTestFixture, TheRawImageCacheIsPrunedToItsLimit)
{
    StartRunningProgram();
    CRawImageCacheHelper cache;
    cache.AskDeleteOldCache(eCacheTemp, true);
    ASSERT_TRUE(cache.SetMaxSize(1));
    const fs::path folder = cache.GetCacheFilesFolder().ToUtf8();
    fs::create_directories(folder);
    // Two cache pictures of 700 KB are over the limit together, while one alone fits, so exactly
    // one has to go.
    const std::string strPicture(700 * 1024, 'x');
    std::ofstream(folder / "old.hvcache.jpg", std::ios::binary) << strPicture;
    std::ofstream(folder / "new.hvcache.jpg", std::ios::binary) << strPicture;
    std::ofstream(folder / "mine.jpg", std::ios::binary) << strPicture;
    // Sets the file's time back an hour, so the order of age is clear even if the writes above got
    // equal time stamps.
    fs::last_write_time(folder / "old.hvcache.jpg", fs::file_time_type::clock::now() - std::chrono::hours(1));

    EXPECT_EQ(CHVShutdownHelper::Cleanup(kShutdownSourceClose, false, kNoPowerAction), 1);

    EXPECT_FALSE(fs::exists(folder / "old.hvcache.jpg"));
    EXPECT_TRUE(fs::exists(folder / "new.hvcache.jpg"));
    EXPECT_TRUE(fs::exists(folder / "mine.jpg")) << "not the cache's file";
}

TEST_F(ShutdownTestFixture, EndOfSessionAfterACleanupOnlyClearsTheRunningFlagAgain)
{
    EXPECT_EQ(CHVShutdownHelper::Cleanup(kShutdownSourceClose, false, kNoPowerAction), 1);
    ASSERT_TRUE(OpenPreferencesKey());

    // After a finished cleanup, an exit-instance call leaves the 3 alone, while an end-of-session
    // call sets it to 0. Both return 0 and add no exit code.
    WriteProperty(kRunningCounterSetting, 3);
    EXPECT_EQ(CHVShutdownHelper::Cleanup(kShutdownSourceExitInstance, false, kNoPowerAction), 0);
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 3);

    EXPECT_EQ(CHVShutdownHelper::Cleanup(kShutdownSourceEndSession, true, kNoPowerAction), 0);
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 0);
    EXPECT_EQ(m_anExitCodes.size(), 1u);
}

TEST_F(ShutdownTestFixture, AStartupThatEndedEarlyShutsDownWithWhatExists)
{
    WriteProperty(kRunningCounterSetting, 1);
    // No core, library, frame or neighbours exist here, so the cleanup has to do without them and
    // still clear the counter.
    EXPECT_EQ(CHVShutdownHelper::Cleanup(kShutdownSourceExitInstance, false, kNoPowerAction), 1);
    EXPECT_EQ(m_anExitCodes, std::vector<int>{0});
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 0);
    // Without a UI core there is no mode to remember.
    EXPECT_EQ(ReadProperty(kLastUIModeSetting, -1), -1);
}

TEST_F(ShutdownTestFixture, TheExitCodeThatStartUpSetEndsTheProcessAfterTheWholeCleanup)
{
    // Nothing of the command line could be played: the run still ends in order.
    SetShutdownExitCode(1);
    WriteProperty(kRunningCounterSetting, 1);
    EXPECT_EQ(CHVShutdownHelper::Cleanup(kShutdownSourceEndSession, true, kNoPowerAction), 1);
    EXPECT_EQ(m_anExitCodes, std::vector<int>{1});
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 0);
}

TEST_F(ShutdownTestFixture, AStartThatDidNotCountItselfLeavesTheRunningCountAlone)
{
    // A second start hands over before it counts; the running instance's count is not its own.
    SShutdownNeighbours neighbours;
    neighbours.bRunCounted = false;
    SetShutdownNeighbours(std::move(neighbours));
    WriteProperty(kRunningCounterSetting, 1);
    // The cleanup does run and returns 1; only the counter keeps its value. In the other tests
    // bRunCounted stays at its default and the counter drops to 0.
    EXPECT_EQ(CHVShutdownHelper::Cleanup(kShutdownSourceEndSession, true, kNoPowerAction), 1);
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 1);
}

TEST_F(ShutdownTestFixture, ClearPlayingNowOnExitEmptiesEveryZonesPlaylistOnlyWhenSet)
{
    struct SCase {
        int nClearPlayingNow;
        int nExpectedCount;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {1, 0, "set: the playlists are emptied"},
        {0, 1, "not set: the playlists are kept"},
    };
    StartRunningProgram();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        GetSettingsHelper().Set(kClearPlayingNowOnExitSetting, c.nClearPlayingNow);
        for (int nZone = 0; nZone < GetPlayerCore()->GetZoneCount(); ++nZone)
            GetHVDB()->GetCPLDB(nZone)->AddFile(0, AddRecord(u"/music/a.flac"));
        // Runs the settings part alone, so that both cases can use the same running program.
        CHVShutdownHelper::RunShutdownSettings();
        for (int nZone = 0; nZone < GetPlayerCore()->GetZoneCount(); ++nZone)
            EXPECT_EQ(GetHVDB()->GetCPLDB(nZone)->GetList().GetCount(), c.nExpectedCount) << "zone " << nZone;
        // Empties the playlists between cases, as a file that one case keeps would add to the
        // count of the next.
        for (int nZone = 0; nZone < GetPlayerCore()->GetZoneCount(); ++nZone)
            GetHVDB()->GetCPLDB(nZone)->SetFiles(CMediaInfoArray(GetHVDB()));
    }
}

} // namespace
