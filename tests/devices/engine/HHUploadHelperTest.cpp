// A device's transfer list on a 30-file library and a folder device served by the "Portable
// Drives" plug-in: what the sync settings select less what is already on the device, the sizes
// and the space left, the status line, what the worker is handed, the checks before a
// transfer (files that cannot go, more than fits) and the device files an upload deletes.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/core/Flavor.h"
#include "core/DateTime.h"
#include "devices/engine/DeviceTestPictures.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHPlaylistCacheEntry.h"
#include "devices/engine/HHUploadHelper.h"
#include "devices/engine/TransferStatusChecker.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/commands/HVCommand.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "system/window/MessagePump.h"

namespace fs = std::filesystem;

namespace {

// Of 30 songs 18 are on the device, so a plain sync sends 30 - 18 = 12, numbers 18 to 29. The
// counts of 12 in the tests and in the status text follow from these two.
constexpr int kLibrarySize = 30;
constexpr int kOnDevice = 18;
constexpr int64_t kFortyMB = 40000000;
constexpr int64_t kHundredMB = 100000000;

// How the idle workers say they ended.
bool g_bWorkerFinished = true;
// The flags are global because the worker is handed over to the helper, where a test can't reach
// it; they outlive a fixture, so a test that changes them must put them back.
bool g_bWorkerCancelled = false;

// A worker that has taken its batch and runs until the test ends it.
class CIdleWorker final : public IHHUploadWorker {
public:
    // Nothing is copied and no end is reported, so a transfer stays active until the test calls
    // OnUploadComplete.
    void Start() override {}
    bool HasFinished() const override { return g_bWorkerFinished; }
    bool IsUserCancelled() const override { return g_bWorkerCancelled; }
    void Cancel(bool) override {}
    bool GetStateText(int, CWString&) const override { return false; }
};

// The main window's side: which action pages were asked for.
class CPageRecordingUI final : public IHVFlavorUI {
public:
    int GetLayoutLockCount() override { return 0; }
    void SetLayoutLockCount(int) override {}
    bool IsLayoutPending() override { return false; }
    void UpdateLayout() override {}
    void ShowMainWindow(bool) override {}
    void ShowPlayingNowView() override {}
    int GetViewTabCount() override { return 1; }
    bool ShowStartView(int, bool) override { return false; }
    // Records the page and returns no tool, so callers must cope with a page that did not open.
    CHVTool* ShowActionPage(const CWString& strPage) override
    {
        m_astrPages.push_back(strPage);
        return nullptr;
    }
    bool IsShowingActionPage(const CWString&) override { return false; }

    std::vector<CWString> m_astrPages;
};

class HHUploadHelperTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        (void)CThreadNotificationWindow::EnsureCreated();
        STransferCheckerPauses pauses;
        // With all pauses at zero the checker does not slow the tests. The setting is not part of
        // the fixture, so TearDown restores the defaults.
        pauses.nStartMs = 0;
        pauses.nBetweenFilesMs = 0;
        pauses.nIdleTurns = 0;
        SetTransferCheckerPauses(pauses);
        // The core comes before everything that calls GetHVDB(), which means the record arrays,
        // the playlists and the device map.
        m_spCore = std::make_unique<CHVDBCore>();
        fs::create_directories(HomePath() / "Library");
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(
                                      u"Main", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
        RegisterOwnDevicePlugins();
        // The hook stands in for the real copying: it keeps the batch for the test to look at and
        // returns a worker that does nothing. A later upload overwrites m_received, while
        // m_nWorkers goes on counting.
        SetHHUploadWorkerFactory([this](CHHManager&, SHHUploadBatch batch) {
            m_received = std::move(batch);
            ++m_nWorkers;
            return std::make_unique<CIdleWorker>();
        });
        // No box appears on screen. A yes/no question gets m_nAnswer, other boxes get OK, and each
        // request is kept so that tests can check caption and text.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request);
            SMessageBoxAnswer answer;
            answer.m_nResult = request.m_nButtonSet == MB_YESNO ? m_nAnswer : IDOK;
            return answer;
        });
    }
    void TearDown() override
    {
        // The devices go before the library, because their file lists refer to records of its
        // database.
        m_spMap.reset();
        m_spCore.reset();
        // Both hooks captured this fixture, so they must be removed before it is destroyed.
        SetHHUploadWorkerFactory(nullptr);
        SetMessageBoxResponder(nullptr);
        SetTransferCheckerPauses(STransferCheckerPauses());
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    fs::path Device() const { return HomePath() / "pocket"; }
    // Adding 100 gives each number three digits, song100 to song129, so sorting by name and
    // sorting by number agree.
    static std::string SongName(int i) { return "song" + std::to_string(100 + i) + ".mp3"; }
    // Songs 0..29 in the library; the first kOnDevice also on the device, in its "Music" folder.
    void MakeLibraryAndDevice(int nOnDevice = kOnDevice)
    {
        fs::create_directories(HomePath() / "Music");
        fs::create_directories(Device() / "Music");
        CMediaDatabase* pDatabase = GetHVDB()->GetMFDB();
        CMediaInfoArray added(GetHVDB());
        for (int i = 0; i < kLibrarySize; ++i) {
            const fs::path song = HomePath() / "Music" / SongName(i);
            // The stream is a temporary and closes at the end of this statement, so the file is
            // complete before it is copied and read. Artists repeat in fours: songs 1, 5, 9 and so
            // on are by "Artist 1".
            std::ofstream(song, std::ios::binary)
                << TaggedMp3Bytes("Title " + std::to_string(i), "Artist " + std::to_string(i % 4), "Album");
            // The device gets an exact copy, tags included, which is what lets the two files be
            // recognised as the same song.
            if (i < nOnDevice)
                fs::copy_file(song, Device() / "Music" / SongName(i));
            ASSERT_TRUE(pDatabase->AddFile(CWString::FromUtf8(song.string()), &added, kSavedInLibrary, kListModeAppend,
                                           false, true, kAnalyzeNew, 0, 0, 0, false));
        }
        ASSERT_EQ(kLibrarySize, added.GetCount());
        // Files are added in order, so index i of m_library is song i; the tests rely on that.
        m_library = added;
    }
    // The folder device, connected, its files retrieved.
    CHHManager* ConnectDevice(const std::function<void(CHHManager&)>& fnBefore = nullptr)
    {
        // A second call replaces the map, and pointers to the earlier map's devices are dead from
        // then on.
        m_spMap = std::make_unique<CHHDeviceMap>();
        m_spMap->Init();
        CHHManager* pDevice = m_spMap->CreateManager();
        // The callback runs before the device starts, for settings that must already count at the
        // first retrieval or in the first transfer list.
        if (fnBefore)
            fnBefore(*pDevice);
        CWStringArray astrTypes;
        astrTypes.Add(u"Audio");
        pDevice->SetSyncMediaTypes(astrTypes);
        pDevice->GetDescription().SetDrivePath(CWString::FromUtf8(Device().string()));
        // Saving the path also starts the plug-in: the device is expected to be initialised
        // straight after it.
        pDevice->SaveProxyDevicePath(false);
        EXPECT_TRUE(pDevice->IsInitialized());
        // The device's files arrive through the message queue, so a plain sleep would never see
        // them; the wait has to pump.
        const bool bRetrieved = WaitUntilPumping([&] { return pDevice->HasRetrievedFiles(); });
        EXPECT_TRUE(bRetrieved) << "the plug-in never handed the device's files over";
        return pDevice;
    }
    // Pumps and sleeps by turns, at most 2000 times 5 ms, so about ten seconds or somewhat more.
    // The condition is tested once more at the end, which gives the last round its chance. It must
    // be called on the thread whose messages are awaited.
    template <typename TCondition>
    static bool WaitUntilPumping(TCondition condition)
    {
        for (int i = 0; i < 2000 && !condition(); ++i) {
            PumpWindowMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
    // Keeps the list's order and drops the folders, so a library file and its copy on the device
    // give the same name.
    std::vector<std::string> Names(const CMediaInfoArray& files) const
    {
        std::vector<std::string> aNames;
        for (int i = 0; i < files.GetCount(); ++i)
            aNames.push_back(fs::path(files.GetFieldByNameAt(i, u"Filename").ToUtf8()).filename().string());
        return aNames;
    }
    // The range is half open: SongNames(18, 30) gives song118 to song129, twelve names.
    std::vector<std::string> SongNames(int nFirst, int nEnd) const
    {
        std::vector<std::string> aNames;
        for (int i = nFirst; i < nEnd; ++i)
            aNames.push_back(SongName(i));
        return aNames;
    }

    std::unique_ptr<CHVDBCore> m_spCore;
    std::unique_ptr<CHHDeviceMap> m_spMap;
    CMediaInfoArray m_library;
    SHHUploadBatch m_received;
    int m_nWorkers = 0;
    std::vector<SMessageBoxRequest> m_aBoxes;
    // Yes unless a test says otherwise; it is read when a question comes, so it may be changed
    // between two calls.
    int m_nAnswer = IDYES;
};

// Follows one sync from the list to the worker: the list and its sizes are checked first, then the
// batch the worker received, and last what an addition does while that worker is still running.
TEST_F(HHUploadHelperTest, SyncListsTheLibraryFilesNotOnTheDeviceAndHandsThemToTheWorker)
{
    MakeLibraryAndDevice();
    CHHManager* pDevice = ConnectDevice();
    ASSERT_EQ(kOnDevice, pDevice->GetFilesFromDevice(nullptr, false, false));
    CHHUploadHelper* pHelper = pDevice->GetUploadHelper(true, true);
    ASSERT_NE(nullptr, pHelper);

    EXPECT_EQ(SongNames(kOnDevice, kLibrarySize), Names(pHelper->GetTransferFiles()));
    EXPECT_EQ(0, pHelper->GetDeleteFiles().GetCount()) << "the device deletes nothing unless asked";
    int64_t nBytes = 0;
    // The expected total is added up from the files on disk, independently of the helper's own
    // sizes.
    for (int i = kOnDevice; i < kLibrarySize; ++i)
        nBytes += static_cast<int64_t>(fs::file_size(HomePath() / "Music" / SongName(i)));
    EXPECT_EQ(nBytes, pHelper->GetTotalTransferBytes());
    // The space left is the free space less the twelve files and less the reserve kept for a
    // device of this size.
    EXPECT_EQ(pDevice->GetFreeBytes() - nBytes - ReserveBytesFor(pDevice->GetTotalBytes()),
              pHelper->GetAvailableAfterUpload());
    const std::string strStatus = pHelper->GetStatusText().ToUtf8();
    EXPECT_EQ(0u, strStatus.find("Sync 12 files - ")) << strStatus;
    EXPECT_NE(std::string::npos, strStatus.find(" Available")) << strStatus;

    ASSERT_EQ(1, pDevice->Upload(true, false, false, false));
    ASSERT_EQ(1, m_nWorkers);
    EXPECT_EQ(SongNames(kOnDevice, kLibrarySize), Names(m_received.transferFiles));
    // One entry per file, all 0: the songs go as they are.
    EXPECT_EQ(std::vector<int>(12, 0), m_received.anNeedsConversion);
    // The index 100 lies far past the twelve entries; the sum simply stops at the list's end.
    EXPECT_EQ(nBytes, CHHUploadHelper::SumSizes(m_received.anFileSizes, 100));
    EXPECT_TRUE(pDevice->IsTransferActive()) << "the worker carries the transfer";
    const CMediaInfoArray extra = CMediaInfoArray::ConstructFromFile(m_library.GetFileAt(0));
    // The song is queued and not merged: it shows up as the one pending file, while the running
    // transfer keeps its twelve.
    EXPECT_EQ(0, pHelper->Add(&extra, nullptr, false, false, false, false))
        << "a rebuild waits while the transfer runs";
    EXPECT_EQ(1, pHelper->GetPendingFiles().GetCount());
    EXPECT_EQ(12, pHelper->GetTransferFiles().GetCount());
    EXPECT_TRUE(pHelper->InternalVerifyTransferContinue()) << "every file can go and fits";
    EXPECT_TRUE(m_aBoxes.empty());
}

// A synced playlist's files are read once and again only when the playlist changed, so the
// playlists' hash follows a song added between two syncs.
TEST_F(HHUploadHelperTest, APlaylistsCachedFilesAreReadAgainOnlyWhenThePlaylistChanged)
{
    MakeLibraryAndDevice();
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    const int nPlain = pPlaylists->CreatePlaylistByPath(u"Car", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    ASSERT_GT(nPlain, 0);
    CMediaInfoArray firstTwo(GetHVDB());
    firstTwo.Append(m_library.GetKeyAt(0));
    firstTwo.Append(m_library.GetKeyAt(1));
    pPlaylists->AddFilesToPlaylist(nPlain, firstTwo, false);

    CHHPlaylistCacheEntry entry(GetHVDB(), nPlain);
    // Making an entry reads nothing; there is no list until the first Refresh.
    EXPECT_EQ(nullptr, entry.GetFiles());
    entry.Refresh();
    ASSERT_NE(nullptr, entry.GetFiles());
    EXPECT_EQ(SongNames(0, 2), Names(*entry.GetFiles()));
    // The address is compared, not the contents: the same address after a Refresh is the sign that
    // the list was left in place.
    const CMediaInfoArray* pRead = entry.GetFiles();
    entry.Refresh();
    EXPECT_EQ(pRead, entry.GetFiles()) << "an unchanged playlist is not read again";
    pPlaylists->AddFileToPlaylist(m_library.GetFileAt(2), nPlain, 2, false, false);
    entry.Refresh();
    EXPECT_EQ(SongNames(0, 3), Names(*entry.GetFiles()));
    pPlaylists->DeletePlaylist(nPlain);
    entry.Refresh();
    // The list is empty but not null, so readers need no special case for a playlist that has
    // gone.
    EXPECT_EQ(0, entry.GetFiles()->GetCount()) << "a deleted playlist holds no files";

    const int nSmart = pPlaylists->CreatePlaylistByPath(u"Smart", PLAYLIST_KIND_SMARTLIST, 0, true, false, {}, 0,
                                                        false);
    ASSERT_GT(nSmart, 0);
    // A smartlist stores no songs, only this search, which finds songs 1, 5, 9 and so on.
    pPlaylists->GetPlaylistByID(nSmart)->SetProperty(u"Search", u"[Artist]=[Artist 1]");
    // The hash counts the playlists the transfer list read: the smartlist is synced.
    CHHManager* pDevice = ConnectDevice([nSmart](CHHManager& device) { device.SetSyncPlaylists({nSmart}); });
    // Building the transfer list reads the synced smartlist into the helper's cache, which the
    // hashes below draw on.
    CHHUploadHelper* pHelper = pDevice->GetUploadHelper(true, true);
    ASSERT_NE(nullptr, pHelper);
    const int64_t nBefore = pHelper->GetPlaylistsHash({nSmart});
    EXPECT_EQ(nBefore, pHelper->GetPlaylistsHash({nSmart}));
    EXPECT_NE(nBefore, pHelper->GetPlaylistsHash({nSmart, nPlain})) << "an uncached playlist adds only to the count";
    // Neither id is cached, so each adds the same: one to the count. The id itself does not enter
    // the hash, so 1000 more changes nothing.
    EXPECT_EQ(pHelper->GetPlaylistsHash({nPlain}), pHelper->GetPlaylistsHash({nPlain + 1000}));
    // As the smartlist editor saves: the new search, then the smartlists' results dropped.
    pPlaylists->GetPlaylistByID(nSmart)->SetProperty(u"Search", u"[Artist]=[Artist 2]");
    (void)pPlaylists->InvalidateSmartlists();
    EXPECT_NE(nBefore, pHelper->GetPlaylistsHash({nSmart})) << "a changed search is searched again";
}

TEST_F(HHUploadHelperTest, SyncPlaylistsSkipDuplicatesAndDeletedPlaylistsButKeepThemStored)
{
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    const auto Make = [pPlaylists](const char16_t* pszName) {
        return pPlaylists->CreatePlaylistByPath(pszName, PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    };
    const int nCar = Make(u"Car");
    const int nGone = Make(u"Gone");
    const int nGym = Make(u"Gym");
    // The deleted id lies between two good ones in the stored text, so skipping it must not end
    // the reading.
    pPlaylists->DeletePlaylist(nGone);
    m_spMap = std::make_unique<CHHDeviceMap>();
    m_spMap->Init();
    // The device needs neither plug-in nor connection here; the playlists are read from its
    // settings.
    CHHManager* pDevice = m_spMap->CreateManager();
    // Four ids are stored: Car twice, the deleted one and Gym. The repeat and the deleted one drop
    // out, which leaves two, in the stored order.
    const CWString strStored = CWString::FormatNew(u"%d|%d|%d|%d", nCar, nCar, nGone, nGym);
    pDevice->SetDeviceSetting(u"Sync Playlists", strStored);
    std::vector<int> anIds;
    ASSERT_EQ(2, pDevice->GetSyncPlaylists(anIds));
    EXPECT_EQ((std::vector<int>{nCar, nGym}), anIds);
    // Reading filters a copy; the stored text still has all four ids.
    EXPECT_EQ(strStored, pDevice->GetDeviceSetting(u"Sync Playlists", CWString()));
    // Setting the list replaces the stored text, with the ids joined by a bar.
    pDevice->SetSyncPlaylists({5, 7});
    EXPECT_EQ(CWString(u"5|7"), pDevice->GetDeviceSetting(u"Sync Playlists", CWString()));
}

TEST_F(HHUploadHelperTest, AStackGoesAsOneFileItsTopWhenListed)
{
    MakeLibraryAndDevice();
    // Songs 20-22 stacked under 22; songs 24-25 under song 5, which is on the device already.
    const auto Stack = [this](std::initializer_list<int> anSongs, int nTop) {
        // The members are passed by key, and the top is one of them.
        CMediaInfoArray members(GetHVDB());
        for (int i : anSongs)
            members.Append(m_library.GetKeyAt(i));
        ASSERT_EQ(1, CFileStackHelper(GetHVDB()).StackFiles(members, m_library.GetKeyAt(nTop)));
    };
    Stack({20, 21, 22}, 22);
    // Song 5 is below 18 and so on the device, while 24 and 25 are not; listed singly, those two
    // would be sent.
    Stack({5, 24, 25}, 5);
    CHHManager* pDevice = ConnectDevice();
    CHHUploadHelper* pHelper = pDevice->GetUploadHelper(true, true);
    ASSERT_NE(nullptr, pHelper);
    std::vector<std::string> aExpected = SongNames(kOnDevice, kLibrarySize);
    // Of the twelve songs 18 to 29 this takes out 20, 21, 24 and 25 and leaves eight, with 22
    // standing for the first stack.
    std::erase_if(aExpected, [](const std::string& strName) {
        return strName == SongName(20) || strName == SongName(21) || strName == SongName(24) || strName == SongName(25);
    });
    EXPECT_EQ(aExpected, Names(pHelper->GetTransferFiles()))
        << "the listed top stands for its stack; a stack whose top is on the device sends nothing more";
}

// Walks the folder tree one level at a time, then asks for the files below a path. The folders are
// made before the device connects, because the tree shows what the retrieval found.
TEST_F(HHUploadHelperTest, TheDevicesFoldersAndFilesByDevicePath)
{
    MakeLibraryAndDevice(2);
    fs::create_directories(Device() / "Music" / "b");
    // "a" holds no file of its own, only one in a folder below it, and must still be listed.
    fs::create_directories(Device() / "Music" / "a" / "deep");
    fs::copy_file(Device() / "Music" / SongName(0), Device() / "Music" / "b" / "x.mp3");
    fs::copy_file(Device() / "Music" / SongName(0), Device() / "Music" / "a" / "deep" / "y.mp3");
    fs::create_directories(Device() / "Empty");
    CHHManager* pDevice = ConnectDevice();
    std::vector<CWString> astrItems;
    std::vector<int> anHasChildren;
    ASSERT_EQ(1, pDevice->GetTreeItems(u"Pocket\\", astrItems, anHasChildren));
    EXPECT_EQ((std::vector<CWString>{u"Pocket\\Music\\"}), astrItems) << "only folders that hold files";
    EXPECT_EQ((std::vector<int>{1}), anHasChildren);
    ASSERT_EQ(1, pDevice->GetTreeItems(u"Pocket\\Music\\", astrItems, anHasChildren));
    EXPECT_EQ((std::vector<CWString>{u"Pocket\\Music\\a\\", u"Pocket\\Music\\b\\"}), astrItems) << "sorted";
    // The flags run parallel to the names: "a" has the folder "deep" below it, "b" has only a
    // file.
    EXPECT_EQ((std::vector<int>{1, 0}), anHasChildren);
    // A path that leads upwards is refused with 0, and the names left from the call before are
    // cleared as well.
    EXPECT_EQ(0, pDevice->GetTreeItems(u"Pocket\\..\\", astrItems, anHasChildren)) << "never above the device";
    EXPECT_TRUE(astrItems.empty());
    pDevice->CloseDevice(true);
    EXPECT_EQ(0, pDevice->GetTreeItems(u"Pocket\\", astrItems, anHasChildren)) << "a device gone shows no folders";
    EXPECT_TRUE(astrItems.empty());
    // The closed device is started again on the same path; its files come anew through the
    // messages, so the test has to wait again.
    ASSERT_EQ(1, pDevice->InitializeProxyDevice());
    ASSERT_TRUE(WaitUntilPumping([&] { return pDevice->HasRetrievedFiles(); }));

    CMediaInfoArray files(GetHVDB());
    pDevice->GetFilesFromDevicePath(u"Pocket\\Music\\b\\", files);
    EXPECT_EQ((std::vector<std::string>{"x.mp3"}), Names(files));
    pDevice->GetFilesFromDevicePath(u"Pocket\\Music\\", files);
    // Songs 0 and 1, x.mp3 and y.mp3 make four. The array still held x.mp3 from the call before,
    // so it is refilled and not added to.
    EXPECT_EQ(4, files.GetCount()) << "everything below the folder";
}

TEST_F(HHUploadHelperTest, MoreThanFitsDropsFilesFromTheEndOfTheList)
{
    MakeLibraryAndDevice();
    CHHManager* pDevice = ConnectDevice();
    CHHUploadHelper* pHelper = pDevice->GetUploadHelper(true, true);
    ASSERT_NE(nullptr, pHelper);
    // Three 40 MB videos added by hand after sync files that leave 20 MB: 100 MB too much.
    CMediaInfoArray manual(GetHVDB());
    // Songs 0 to 2 are already on the device, yet they count here: files added by hand are not
    // dropped for being there.
    for (int i = 0; i < 3; ++i) {
        CMediaFile* pFile = m_library.GetFileAt(i);
        ASSERT_TRUE(pFile->SetString(u"Media Type", u"Video", false));
        ASSERT_TRUE(pFile->SetString(u"File Size", CWString::FromUtf8(std::to_string(kFortyMB)), false));
        manual.Append(pFile->GetKey());
    }
    CMediaFile* pBig = pHelper->GetTransferFiles().GetFileAt(0);
    ASSERT_NE(nullptr, pBig);
    // The first file grows by all the space left but 20 MB. If it had 5 MB and 1,000 MB were left,
    // it would become 985 MB and leave 20 MB.
    const int64_t nSize = GetFileNumber(pBig, u"File Size") + pHelper->GetAvailableAfterUpload() - 20000000;
    ASSERT_TRUE(pBig->SetString(u"File Size", CWString::FromUtf8(std::to_string(nSize)), false));
    // Adding works the list and its sizes out again, which also takes in the larger first file. 12
    // + 3 files make 15, and 20 MB less 3 times 40 MB make -100 MB.
    ASSERT_EQ(1, pHelper->Add(&manual, nullptr, false, false, false, false));
    ASSERT_EQ(15, pHelper->GetTransferFiles().GetCount());
    ASSERT_EQ(-kHundredMB, pHelper->GetAvailableAfterUpload());

    // The answer is yes, so files go from the end until the rest fits: -100, -60, -20 and then +20
    // MB after the third. The sync files before them are left alone.
    EXPECT_TRUE(pHelper->InternalVerifyTransferContinue());
    ASSERT_EQ(1u, m_aBoxes.size());
    EXPECT_EQ(u"Over Capacity", m_aBoxes[0].m_strCaption);
    EXPECT_EQ(SongNames(kOnDevice, kLibrarySize), Names(pHelper->GetTransferFiles()))
        << "exactly the three manual files at the end are dropped";
    // Removed files are listed in the order they went, the last of the transfer list first.
    EXPECT_EQ((std::vector<std::string>{SongName(2), SongName(1), SongName(0)}), Names(pHelper->GetRemovedFiles()));

    m_nAnswer = IDNO;
    ASSERT_EQ(1, pHelper->Add(&manual, nullptr, false, false, false, false));
    EXPECT_FALSE(pHelper->InternalVerifyTransferContinue()) << "no to the question stops the transfer";
}

std::vector<std::pair<int, intptr_t>>& PostedCommands()
{
    // The window procedure is a plain function with no way to reach the fixture, so the commands
    // are kept in a static list that the test clears before each measurement.
    static std::vector<std::pair<int, intptr_t>> s_aPosted;
    return s_aPosted;
}

// Stands in for the main frame: notes code and parameter of each command it is sent and carries
// none of them out, so a follow-up upload or eject is seen but never starts.
LRESULT RecordingFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage != WM_HVCOMMAND_RECORD)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    // A posted command's copy belongs to the frame that takes it (lParam 1).
    std::unique_ptr<const HVCommand> spCommand(reinterpret_cast<const HVCommand*>(wParam));
    if (spCommand)
        PostedCommands().emplace_back(spCommand->code, spCommand->param);
    // The pointer was taken into a unique_ptr first. When the command was not posted it still
    // belongs to the sender, so it is let go here and not deleted.
    if (lParam != 1)
        (void)spCommand.release();
    return 0;
}

// Each case runs an upload on the same device, ends it by hand and compares the commands that
// reach the recording window. The window and the open check must be in place before the first
// command is sent.
TEST_F(HHUploadHelperTest, AnEndedUploadSendsTheNextBatchOrEjectsTheDevice)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingFrameProc;
    wc.lpszClassName = u"HH Recording Frame";
    (void)RegisterClassW(&wc);
    // A message-only window is enough, since it has to receive commands and never to be shown.
    const HWND hFrame = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                        nullptr);
    ASSERT_NE(nullptr, hFrame);
    SetCommandFrameWindow(hFrame);
    SetCommandBusOpenCheck([] { return true; });
    MakeLibraryAndDevice();
    CHHManager* pDevice = ConnectDevice();
    CHHUploadHelper* pHelper = pDevice->GetUploadHelper(true, true);
    ASSERT_NE(nullptr, pHelper);
    // Follow-up commands name their device by the low 16 bits of its number, so the expected
    // parameter is cut the same way.
    const intptr_t nDevice = pDevice->GetDeviceNumber() & 0xFFFF;
    struct SCase {
        bool bFinished;
        bool bCancelled;
        bool bPending;
        int nEjectMode;
        std::vector<int> anFollowing; // after the notice that the upload ended
        const char* pszWhy;
    };
    const SCase aCases[] = {
        {true, false, true, 2, {kHVCHandheldUpload}, "a batch added meanwhile goes next"},
        {true, false, false, 2, {kHVCHandheldEject}, "a synced device set to eject is ejected"},
        {true, false, false, 1, {}, "other eject modes leave the device"},
        {false, true, true, 2, {}, "a cancelled upload sends nothing more"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszWhy);
        pDevice->GetDescription().SetInt(u"EjectMode", c.nEjectMode);
        // The worker reads the flags when it is asked, so they can be set before it exists and
        // hold for this case.
        g_bWorkerFinished = c.bFinished;
        g_bWorkerCancelled = c.bCancelled;
        ASSERT_TRUE(pHelper->UploadFiles());
        CMediaInfoArray added(GetHVDB());
        added.Append(m_library.GetKeyAt(0));
        // The file must be added after the upload began; before that it would join the transfer
        // list instead of waiting as the next batch.
        if (c.bPending)
            EXPECT_EQ(0, pHelper->Add(&added, nullptr, false, false, false, false)) << "queued while it runs";
        // Commands from the start of the upload are delivered and thrown away first, so that what
        // is recorded below comes from the end of the upload.
        PumpWindowMessages();
        PostedCommands().clear();
        EXPECT_EQ(1, pHelper->OnUploadComplete());
        EXPECT_EQ(nullptr, pHelper->GetWorker());
        EXPECT_TRUE(WaitUntilPumping([] { return !PostedCommands().empty(); }));
        // The wait above stops at the first command; one more round brings in those posted along
        // with it.
        PumpWindowMessages();
        std::vector<int> anCodes;
        for (const auto& [nCode, nParam] : PostedCommands()) {
            if (nCode != kHVCNotifyUploadFinished && nCode != kHVCHandheldUpload && nCode != kHVCHandheldEject)
                continue; // the list's and the checker's notices
            anCodes.push_back(nCode);
            if (nCode != kHVCNotifyUploadFinished)
                EXPECT_EQ(nDevice, nParam);
        }
        // The notice comes first in each case, also after a cancel; the case's own commands follow
        // it, and the order counts.
        std::vector<int> anExpected{kHVCNotifyUploadFinished};
        anExpected.insert(anExpected.end(), c.anFollowing.begin(), c.anFollowing.end());
        EXPECT_EQ(anExpected, anCodes);
    }
    g_bWorkerFinished = true;
    g_bWorkerCancelled = false;
    // What is still queued is delivered while the window exists. Then the bus is told to forget
    // the window, and only then is it destroyed, so no command goes to a dead handle.
    PumpWindowMessages();
    SetCommandBusOpenCheck(nullptr);
    SetCommandFrameWindow(nullptr);
    DestroyWindow(hFrame);
}

TEST_F(HHUploadHelperTest, FilesThatCannotGoAreListedFifteenAtMost)
{
    MakeLibraryAndDevice(0);
    CHHManager* pDevice = ConnectDevice();
    CHHUploadHelper* pHelper = pDevice->GetUploadHelper(true, true);
    ASSERT_NE(nullptr, pHelper);
    CWStringArray astrNames;
    for (int i = 0; i < 20; ++i)
        astrNames.Add(CWString::FromUtf8("Song " + std::to_string(i) + " - File missing"));
    // 20 of 30 files can't go, so something is left to send and the user is asked. Names 0 to 14
    // are shown, fifteen in all, and one line stands for the rest.
    EXPECT_TRUE(pHelper->ConfirmRemoveUntransferable(astrNames, 30, u"Why."));
    ASSERT_EQ(1u, m_aBoxes.size());
    const CWString strText(m_aBoxes[0].m_strText);
    EXPECT_EQ(0, strText.Find(u"The following 20 files cannot be transferred.  Why.\r\n\r\n"));
    EXPECT_TRUE(strText.View().ends_with(u"Song 14 - File missing\r\n<too many items to display>"));
    EXPECT_LT(strText.Find(u"Song 15"), 0) << "fifteen names at most";

    m_aBoxes.clear();
    // 20 of 20 leaves nothing to send: the box only informs, and the result is false although
    // m_nAnswer is yes.
    EXPECT_FALSE(pHelper->ConfirmRemoveUntransferable(astrNames, 20, u"Why."));
    ASSERT_EQ(1u, m_aBoxes.size());
    EXPECT_EQ(u"Information", m_aBoxes[0].m_strCaption);
    EXPECT_EQ(u"None of the tracks can be transferred.\r\nWhy.", m_aBoxes[0].m_strText);

    // A file gone from the disk is refused when the transfer is checked.
    fs::remove(HomePath() / "Music" / SongName(29));
    m_aBoxes.clear();
    m_nAnswer = IDYES;
    // The list was built while the file was still there; its absence is noticed by this check, not
    // when the list is made.
    EXPECT_TRUE(pHelper->InternalVerifyTransferContinue());
    ASSERT_FALSE(m_aBoxes.empty());
    EXPECT_EQ(u"Confirm Action", m_aBoxes[0].m_strCaption);
    EXPECT_NE(std::u16string::npos, m_aBoxes[0].m_strText.find(u"Title 29 - File missing"));
    EXPECT_EQ(29, pHelper->GetTransferFiles().GetCount()) << "the missing file left the transfer";
}

// Sizes are worked out from the records alone, without converting anything, so the videos' paths
// need not exist. The picture does exist, with known dimensions.
TEST_F(HHUploadHelperTest, SizesCountWhatTheConversionsWillWrite)
{
    MakeLibraryAndDevice(0);
    const fs::path picture = HomePath() / "Music" / "photo.bmp";
    WriteBmp(picture, 1600, 1200);
    CHHManager* pDevice = ConnectDevice();
    CHHUploadHelper* pHelper = pDevice->GetUploadHelper(true, true);
    ASSERT_NE(nullptr, pHelper);
    CMediaInfoArray list(GetHVDB());
    const auto Add = [&](const char16_t* pszMediaType, const std::string& strFile, const char16_t* pszDuration) {
        // The record is made directly in the file map, so its fields are exactly those set here
        // and nothing is read from the file.
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        ASSERT_NE(nullptr, pFile);
        (void)pFile->SetString(u"Filename", CWString::FromUtf8(strFile), false);
        (void)pFile->SetString(u"Media Type", pszMediaType, false);
        (void)pFile->SetString(u"Duration", pszDuration, false);
        (void)pFile->SetString(u"File Size", u"1000", false);
        list.Append(pFile->GetKey());
    };
    Add(u"Image", picture.string(), u"0");
    Add(u"Video", "/videos/clip.avi", u"0");
    Add(u"Video", "/videos/film.dvd", u"0");
    Add(u"Video", "/videos/minute.avi", u"60");
    struct SCase {
        int nImageMode;
        int nVideoMode;
        std::vector<int> anConvert;
        std::vector<int64_t> anSizes;
    };
    // Mode 0 converts nothing and keeps the recorded 1000 bytes. In mode 1 the picture counts 1600
    // * 1200 / 5 = 384000 bytes. 850 kbit/s is 106250 bytes a second: 60 s give 6375000, the 600 s
    // taken for an unknown length give 63750000, and a DVD's 5400 s give 573750000. The last row
    // changes the picture mode alone, and the videos stay as recorded.
    const SCase kCases[] = {
        {0, 0, {0, 0, 0, 0}, {1000, 1000, 1000, 1000}},
        // The picture at its own size; videos at 850 kbit/s, 600 s or a DVD's 5,400 s unknown.
        {1, 1, {1, 1, 1, 1}, {384000, 63750000, 573750000, 6375000}},
        {3, 0, {1, 0, 0, 0}, {15360, 1000, 1000, 1000}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nImageMode);
        // The modes change while the helper lives, so AnalyzeSizes has to read the settings on
        // each call and keep none from the case before.
        pDevice->SetDeviceSettingInt(u"Conversion - Image Conversion Mode", c.nImageMode);
        pDevice->SetDeviceSettingInt(u"Conversion - Video Conversion Mode", c.nVideoMode);
        ASSERT_EQ(1, pHelper->AnalyzeSizes(list, 0));
        EXPECT_EQ(c.anConvert, pHelper->GetNeedsConversion());
        EXPECT_EQ(c.anSizes, pHelper->GetFileSizes());
    }
}

TEST_F(HHUploadHelperTest, ATrackInsideALargerFileIsConvertedEvenWhereTheDevicePlaysItsType)
{
    MakeLibraryAndDevice(0);
    CHHManager* pDevice = ConnectDevice();
    pDevice->SetAudioConversionMode(2);
    pDevice->GetDescription().SetString(u"SupportedFileTypes", u"mp3");
    CHHUploadHelper* pHelper = pDevice->GetUploadHelper(true, true);
    ASSERT_NE(nullptr, pHelper);
    CMediaInfoArray list(GetHVDB());
    // The two records differ in the range only. The second is the minute from 60000 to 120000 of
    // the same file, which can't be sent by copying the whole file.
    for (const char16_t* pszRange : {u"", u"60000-120000"}) {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        ASSERT_NE(nullptr, pFile);
        (void)pFile->SetString(u"Filename", u"/music/album.mp3", false);
        (void)pFile->SetString(u"Media Type", u"Audio", false);
        (void)pFile->SetString(u"File Type", u"mp3", false);
        (void)pFile->SetString(u"Duration", u"60", false);
        (void)pFile->SetString(u"File Size", u"9000000", false);
        (void)pFile->SetString(u"Playback Range", pszRange, false);
        list.Append(pFile->GetKey());
    }
    ASSERT_EQ(1, pHelper->AnalyzeSizes(list, 0));
    EXPECT_EQ((std::vector<int>{0, 1}), pHelper->GetNeedsConversion());
    // The file that is not converted keeps its recorded size.
    EXPECT_EQ(9000000, pHelper->GetFileSizes()[0]);
}

TEST_F(HHUploadHelperTest, TheDeviceRefusesFilesItCannotTakeAndACancelWithoutATransferAsksNothing)
{
    MakeLibraryAndDevice(0);
    CHHManager* pDevice = ConnectDevice();
    pDevice->SetAudioConversionMode(0);
    struct SCase {
        const char16_t* pszSupported;
        const char16_t* pszFilename;
        const char16_t* pszFileType;
        bool bSupported;
        const char16_t* pszReason;
    };
    // "*" takes any type but still not a CD track, which has a reason of its own. Types are
    // compared without regard to case: "MP3" is found in "mp3;wma".
    const SCase kCases[] = {
        {u"*", u"/cd/Track 01.CDA", u"cda", false, u"CDA not supported"},
        {u"mp3;wma", u"/music/a.mp3", u"MP3", true, u""},
        {u"mp3;wma", u"/music/b.ogg", u"ogg", false, u"File not supported"},
        {u"*", u"/music/b.ogg", u"ogg", true, u""},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszFilename).ToUtf8());
        pDevice->GetDescription().SetString(u"SupportedFileTypes", c.pszSupported);
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        ASSERT_NE(nullptr, pFile);
        (void)pFile->SetString(u"Filename", c.pszFilename, false);
        (void)pFile->SetString(u"File Type", c.pszFileType, false);
        (void)pFile->SetString(u"Media Type", u"Audio", false);
        // The reason is new for each case, so an accepted file must leave it empty by itself and
        // no earlier text can be mistaken for it.
        CWString strReason;
        EXPECT_EQ(c.bSupported, pDevice->IsFileSupported(pFile, strReason));
        EXPECT_EQ(CWString(c.pszReason), strReason);
    }
    EXPECT_EQ(1, pDevice->ConfirmCancel());
    EXPECT_TRUE(m_aBoxes.empty()) << "nothing runs, nothing to ask";
}

TEST_F(HHUploadHelperTest, DeletesOnlyDeviceFilesOfSyncedTypesInsideTheirBaseFolder)
{
    MakeLibraryAndDevice(2);
    fs::create_directories(Device() / "Other");
    // The tags match no library song, so the file is surplus on the device. The one written to
    // "Other" is surplus too, but lies outside the base folder.
    std::ofstream(Device() / "Music" / "old.mp3", std::ios::binary) << TaggedMp3Bytes("Old", "Gone", "Past");
    std::ofstream(Device() / "Other" / "kept.mp3", std::ios::binary) << TaggedMp3Bytes("Kept", "Here", "Now");
    CHHManager* pDevice = ConnectDevice();
    pDevice->GetDescription().SetInt(u"DeleteFilesNotInSync", 1);

    pDevice->GetDescription().SetString(u"AudioBasePath", CWString());
    CHHUploadHelper* pHelper = pDevice->GetUploadHelper(true, true);
    ASSERT_NE(nullptr, pHelper);
    EXPECT_EQ(0, pHelper->GetDeleteFiles().GetCount()) << "the device's root alone is no base folder";

    pDevice->GetDescription().SetString(u"AudioBasePath", u"Music\\");
    // A changed setting does not touch a list already built; the helper has to be refreshed to
    // apply it.
    ASSERT_EQ(1, pHelper->Refresh(false, true));
    // Songs 0 and 1 lie in the same folder and stay, because the library still has them.
    EXPECT_EQ(std::vector<std::string>{"old.mp3"}, Names(pHelper->GetDeleteFiles()));
    EXPECT_EQ(SongNames(2, kLibrarySize), Names(pHelper->GetTransferFiles()));
    EXPECT_EQ(CWString(u"Delete On Sync"), pHelper->GetFileStateText(pHelper->GetDeleteFiles().GetKeyAt(0)));
}

// The device's count is compared with the one it last showed: a higher count adds the difference,
// an equal one nothing, and a lower one counts in full. The order of the steps matters, since each
// builds on the count remembered from the step before.
TEST_F(HHUploadHelperTest, PlayCountsMergeWhatTheDeviceAddedSinceItWasLastSeen)
{
    MakeLibraryAndDevice(1);
    CHHManager* pDevice = ConnectDevice();
    CMediaFile* pLibrary = m_library.GetFileAt(0);
    ASSERT_TRUE(pLibrary->SetString(u"Number Plays", u"5", false));
    // Sets the count on the device's record. pDevice is captured by reference, so after the map is
    // replaced below the lambda works on the new device.
    const auto DevicePlays = [&](const char16_t* pszPlays) {
        CMediaInfoArray files = pDevice->GetDeviceFiles();
        ASSERT_EQ(1, files.GetCount());
        ASSERT_TRUE(files.GetFileAt(0)->SetString(u"Number Plays", pszPlays, false));
    };
    ASSERT_EQ(pDevice->FindDeviceFile(pLibrary), pDevice->GetDeviceFiles().GetFileAt(0));

    DevicePlays(u"3");
    // Nothing was remembered yet, so all three count: 5 + 3 = 8. The device's record then goes
    // back to 0.
    EXPECT_EQ(1, pDevice->MergePlayStatsFromDevice());
    EXPECT_EQ(8, GetFileNumber(pLibrary, u"Number Plays"));
    EXPECT_EQ(0, GetFileNumber(pDevice->GetDeviceFiles().GetFileAt(0), u"Number Plays"));

    DevicePlays(u"3");
    EXPECT_EQ(0, pDevice->MergePlayStatsFromDevice()) << "a device that keeps counting adds nothing twice";
    EXPECT_EQ(8, GetFileNumber(pLibrary, u"Number Plays"));
    // 4 against the remembered 3 adds one: 8 + 1 = 9.
    DevicePlays(u"4");
    EXPECT_EQ(1, pDevice->MergePlayStatsFromDevice());
    EXPECT_EQ(9, GetFileNumber(pLibrary, u"Number Plays"));
    // 2 is less than the remembered 4, so the device began anew and both plays count: 9 + 2 = 11.
    DevicePlays(u"2");
    EXPECT_EQ(1, pDevice->MergePlayStatsFromDevice()) << "a device that started counting again";
    EXPECT_EQ(11, GetFileNumber(pLibrary, u"Number Plays"));

    // The next run remembers what the device showed.
    const CWString strUID = pDevice->GetDeviceUID();
    // The assignment destroys the old map before Init runs on the new one, so the new map can only
    // know what was stored. The UID was copied before, as the old device is gone; the library
    // record lives on.
    m_spMap = std::make_unique<CHHDeviceMap>();
    m_spMap->Init();
    (void)m_spMap->EnumDevices();
    pDevice = m_spMap->FindManager(strUID);
    ASSERT_NE(nullptr, pDevice);
    ASSERT_TRUE(WaitUntilPumping([&] { return pDevice->HasRetrievedFiles(); }));
    // 2 is what the device showed last, so nothing is added even though another map and another
    // manager read it.
    DevicePlays(u"2");
    EXPECT_EQ(0, pDevice->MergePlayStatsFromDevice());
    EXPECT_EQ(11, GetFileNumber(pLibrary, u"Number Plays"));
}

TEST_F(HHUploadHelperTest, ARatingChangedSinceTheLastSyncStaysAndTheLaterOfTwoLikeFilesIsKept)
{
    MakeLibraryAndDevice(1);
    CHHManager* pDevice = ConnectDevice();
    CMediaFile* pLibrary = m_library.GetFileAt(0);
    ASSERT_TRUE(pDevice->GetDeviceFiles().GetFileAt(0)->SetString(u"Rating", u"4", false));
    ASSERT_TRUE(pLibrary->SetString(u"Rating", u"2", false));
    ASSERT_TRUE(pLibrary->SetString(u"Date Modified", u"1700000000", false));
    // The last sync lies a minute before the library record's change, so the library's rating is
    // the newer one and the device's 4 is ignored.
    pDevice->SetLastSyncTimestamp(CDateTime::FromUnixTime(1700000000 - 60).GetValue());
    (void)pDevice->MergePlayStatsFromDevice();
    EXPECT_EQ(2, GetFileNumber(pLibrary, u"Rating")) << "rated here after the last sync";
    // Now the sync is a minute later than the change, and the same merge takes the device's
    // rating.
    pDevice->SetLastSyncTimestamp(CDateTime::FromUnixTime(1700000000 + 60).GetValue());
    EXPECT_EQ(1, pDevice->MergePlayStatsFromDevice());
    EXPECT_EQ(4, GetFileNumber(pLibrary, u"Rating"));

    // Song 1 made to look like song 0 to the device: the later one in the list stays.
    ASSERT_TRUE(m_library.GetFileAt(1)->SetString(u"Name", pLibrary->GetString(u"Name"), false));
    ASSERT_TRUE(m_library.GetFileAt(1)->SetString(u"Artist", pLibrary->GetString(u"Artist"), false));
    CMediaInfoArray list(GetHVDB());
    for (int i = 0; i < 3; ++i)
        list.Append(m_library.GetKeyAt(i));
    CHHKeyMap map(4);
    std::vector<int> anDuplicates;
    // The list itself is shortened: of songs 0, 1 and 2, song 0 goes because song 1 has the same
    // key and comes later. Its key is handed back among the duplicates.
    pDevice->BuildKeyMap(list, map, &anDuplicates);
    EXPECT_EQ((std::vector<std::string>{SongName(1), SongName(2)}), Names(list));
    EXPECT_EQ(std::vector<int>{m_library.GetKeyAt(0)}, anDuplicates);
}

// The keys of a whole list, made in one pass (on several threads for a long one), are the keys
// each file has on its own, for records that test the expression: empty fields, case, articles,
// paths with "..", long names, pictures and a missing record.
TEST_F(HHUploadHelperTest, TheKeysOfAListMadeOnSeveralThreadsAreTheKeysOfEachOfItsFiles)
{
    fs::create_directories(Device());
    CHHManager* pDevice = ConnectDevice();
    struct SRecord {
        const char16_t* pszName;
        const char16_t* pszArtist;
        const char16_t* pszAlbum;
        const char16_t* pszTrack;
        const char16_t* pszMediaType;
        const char16_t* pszRating;
        const char16_t* pszFilename;
        const char16_t* pszKey; // the match key, when pinned here
    };
    // The table below holds bare pointers into this string, so it must live as long as the table.
    const CWString strLong(std::u16string(3000, u'x'));
    // A pinned key is the fields in order, each closed by character 1; "The Band" enters as
    // "Band", and a picture has only its name and size. The literals are split after \x0001
    // because a hex escape swallows all hex digits that follow: the "Ba" of "Band" would become
    // part of the character.
    const SRecord aRecords[] = {
        {u"Song", u"The Band", u"Album", u"7", u"Audio", u"4", u"/music/song.mp3",
         u"Song\x0001"
         u"Band\x0001"
         u"Album\x0001"
         u"Rock\x0001"
         u"7\x0001"
         u"Audio\x0001"},
        {u"", u"", u"", u"", u"Audio", u"", u"/music/empty.mp3", nullptr},
        {u"\u00C4rger", u"\u00C9DITH", u"\u00E9t\u00E9", u"0", u"Audio", u"2", u"/music/../music/a.mp3", nullptr},
        {u"Picture", u"", u"", u"", u"Image", u"", u"/pictures/../pictures/p.jpg",
         u"Picture\x0001"
         u"1234\x0001"},
        {u"Two  Blanks", u"a band, the", u"..", u"12", u"Video", u"5", u"/video/../../v.mkv", nullptr},
        {strLong.GetString(), strLong.GetString(), strLong.GetString(), u"99", u"Audio", u"1", u"/music/long.mp3",
         nullptr},
    };
    CMediaFileMap* pMap = GetHVDB()->GetFileMap();
    CMediaInfoArray files(GetHVDB());
    for (const SRecord& record : aRecords) {
        CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
        ASSERT_TRUE(pFile->SetString(u"Filename", record.pszFilename, false));
        (void)pFile->SetString(u"Name", record.pszName, false);
        (void)pFile->SetString(u"Artist", record.pszArtist, false);
        (void)pFile->SetString(u"Album", record.pszAlbum, false);
        (void)pFile->SetString(u"Genre", u"Rock", false);
        (void)pFile->SetString(u"Track #", record.pszTrack, false);
        (void)pFile->SetString(u"Media Type", record.pszMediaType, false);
        (void)pFile->SetString(u"Rating", record.pszRating, false);
        (void)pFile->SetString(u"File Size", u"1234", false);
        files.Append(pFile->GetKey());
    }
    // A record that went after the list was made.
    CMediaFile* pGone = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
    // The key is read before the removal, as the record must not be touched after it.
    const int nGone = pGone->GetKey();
    ASSERT_TRUE(pMap->RemoveFile(pGone, true));
    // Long enough to be shared out among threads.
    CMediaInfoArray list(GetHVDB());
    // The missing record takes place 0, so record i stands at 1 + i and then at each sixth place
    // after it.
    list.Append(nGone);
    for (int i = 0; list.GetCount() < 20000; ++i)
        list.Append(files.GetKeyAt(i % files.GetCount()));

    // Both lists of keys run parallel to the files, with an empty entry for a missing record so
    // that the places do not shift.
    const std::vector<CWString> astrMatch = pDevice->GetMatchKeys(list);
    const std::vector<CWString> astrChange = pDevice->GetChangeKeys(list);
    ASSERT_EQ(static_cast<size_t>(list.GetCount()), astrMatch.size());
    ASSERT_EQ(static_cast<size_t>(list.GetCount()), astrChange.size());
    EXPECT_EQ(CWString(), astrMatch[0]) << "a missing record has no key";
    EXPECT_EQ(CWString(), astrChange[0]);
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        const CWString strMatch = pDevice->GetMatchKey(pFile);
        const CWString strChange = pDevice->GetChangeKey(pFile);
        if (aRecords[i].pszKey)
            EXPECT_EQ(CWString(aRecords[i].pszKey), strMatch);
        // The six records are repeated to the end of the list, so each is compared at thousands of
        // places and a key put in the wrong place by a thread would show.
        for (int j = 1 + i; j < list.GetCount(); j += files.GetCount()) {
            ASSERT_EQ(strMatch, astrMatch[static_cast<size_t>(j)]) << "record " << i << " at " << j;
            ASSERT_EQ(strChange, astrChange[static_cast<size_t>(j)]) << "record " << i << " at " << j;
        }
    }
    EXPECT_NE(astrMatch[1], astrMatch[4]) << "a picture's key is its own";
    // Three names of 3000 characters, and 17 more: six separators, "Rock", "99" and "Audio", 6 + 4
    // + 2 + 5.
    EXPECT_EQ(strLong.GetLength() * 3 + 17, astrMatch[6].GetLength()) << "a long name is kept whole";
}

TEST_F(HHUploadHelperTest, OnlyTheFirstRetrievalOfAConnectionStartsASyncOnConnect)
{
    MakeLibraryAndDevice(2);
    // Logging starts before the device connects, because the line looked for is written during the
    // first retrieval.
    ASSERT_TRUE(CDebugLog::Instance().Start());
    CHHManager* pDevice = ConnectDevice(
        [](CHHManager& device) { device.SetDeviceSetting(CWString(kHHUserSettingPrefix) + u"SyncOnConnect", u"1"); });
    // Reads the log afresh on each call and counts the places where the text occurs, so it can be
    // used as a condition to wait for.
    const auto Count = [](const std::string& strText) {
        const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
        size_t nCount = 0;
        for (size_t nAt = strLog.find(strText); nAt != std::string::npos; nAt = strLog.find(strText, nAt + 1))
            ++nCount;
        return nCount;
    };
    EXPECT_EQ(1u, Count("CHHManager::NotifyStoreFileInfoFinished\tStarting upload"));
    (void)pDevice->GetFilesFromDevice(nullptr, true, false);
    // The first of the two lines comes from ConnectDevice, the second from the retrieval just
    // asked for. Only when that has ended does the next check mean anything.
    EXPECT_TRUE(WaitUntilPumping([&] { return Count("CHHManager::NotifyStoreFileInfoFinished\t2 files") == 2; }));
    EXPECT_EQ(1u, Count("CHHManager::NotifyStoreFileInfoFinished\tStarting upload")) << "not again while connected";
    CDebugLog::Instance().Stop();
}

TEST_F(HHUploadHelperTest, AFileDeletedFromTheDeviceIsNoLongerFoundThere)
{
    MakeLibraryAndDevice(2);
    CHHManager* pDevice = ConnectDevice();
    CMediaFile* pSong = m_library.GetFileAt(0);
    // The device's own record is looked up from the library song, since the delete takes keys of
    // device files.
    CMediaFile* pOnDevice = pDevice->FindDeviceFile(pSong);
    ASSERT_NE(nullptr, pOnDevice);
    ASSERT_NE(nullptr, pDevice->GetUploadHelper(true, false));
    CMediaInfoArray doomed(GetHVDB());
    doomed.Append(pOnDevice->GetKey());
    EXPECT_EQ(1, pDevice->DeleteFilesFromDevice(doomed, false));
    EXPECT_FALSE(fs::exists(Device() / "Music" / SongName(0)));
    // The lookup gives nothing right after the delete; the test neither waits nor asks for another
    // retrieval.
    EXPECT_EQ(nullptr, pDevice->FindDeviceFile(pSong));
    EXPECT_NE(nullptr, pDevice->FindDeviceFile(m_library.GetFileAt(1)));
}

TEST_F(HHUploadHelperTest, TheFirstFileNewerByAnHourIsADaylightSavingShift)
{
    MakeLibraryAndDevice(0);
    CHHManager* pDevice = ConnectDevice();
    CMediaFile* pFirst = m_library.GetFileAt(0);
    CMediaFile* pSecond = m_library.GetFileAt(1);
    struct SCase {
        int nResync;
        int64_t nDifference;
        int nExpected;
        const char* szWhy;
    };
    // The difference is the first file's time less the second's. At 3600 and 3601 s the files
    // count as equal, at 3598 s the first is newer, and an older first file is a change even at
    // exactly an hour. The result's sign therefore depends on the order of the arguments.
    const SCase kCases[] = {
        {0, 10000, 0, "dates are not compared unless asked"},
        {1, 0, 0, "the same second"},
        {1, 3600, 0, "an hour newer"},
        {1, -3600, -1, "an hour older is a change"},
        {1, 3598, 1, "two seconds short of an hour"},
        {1, 3601, 0, "a second past the hour"},
        {1, -3700, -1, "older by more than an hour"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        pDevice->GetDescription().SetInt(u"ResyncIfDateModified", c.nResync);
        ASSERT_TRUE(
            pFirst->SetString(u"Date Modified", CWString::FromUtf8(std::to_string(1700000000 + c.nDifference)), false));
        ASSERT_TRUE(pSecond->SetString(u"Date Modified", u"1700000000", false));
        EXPECT_EQ(c.nExpected, pDevice->CompareDateModified(pFirst, pSecond));
    }
}

TEST_F(HHUploadHelperTest, FilesDroppedOnADeviceJoinItsTransferListAndShowItsPage)
{
    MakeLibraryAndDevice(0);
    CPageRecordingUI ui;
    // The object lives on the stack of this test, so the pointer must be withdrawn before the test
    // ends.
    SetFlavorUI(&ui);
    CHHManager* pDevice = ConnectDevice();
    // This device is made but never started, for the refusal below.
    CHHManager* pAsleep = m_spMap->CreateManager();
    // No media types to sync and emptied queues leave a list with nothing in it, so what appears
    // later can only come from the drop.
    pDevice->SetSyncMediaTypes(CWStringArray());
    pDevice->GetUploadHelper(true, true)->ResetQueues(false, true);
    ASSERT_EQ(0, pDevice->GetUploadHelper(false, false)->GetTransferFiles().GetCount());
    m_spMap->SetCurrentDeviceKey(CWString());

    CMediaInfoArray dropped(GetHVDB());
    dropped.Append(m_library.GetKeyAt(3));
    dropped.Append(m_library.GetKeyAt(7));
    // The refusal must leave no trace: no helper is made, and the current device stays unset.
    EXPECT_EQ(0, pAsleep->HandleDrop(&dropped, -1)) << "a device whose plug-in is not running takes nothing";
    EXPECT_EQ(nullptr, pAsleep->GetUploadHelper(false, false));
    EXPECT_EQ(CWString(), m_spMap->GetCurrentDeviceKey());
    EXPECT_EQ(0, pDevice->HandleDrop(nullptr, -1));

    EXPECT_EQ(1, pDevice->HandleDrop(&dropped, -1));
    EXPECT_EQ((std::vector<std::string>{SongName(3), SongName(7)}),
              Names(pDevice->GetUploadHelper(false, false)->GetTransferFiles()));
    EXPECT_EQ(pDevice->GetDeviceUID(), m_spMap->GetCurrentDeviceKey());
    // One page in all, so the refused drops asked for none.
    EXPECT_EQ(std::vector<CWString>{u"Handheld\\" + pDevice->GetDeviceUID()}, ui.m_astrPages);
    SetFlavorUI(nullptr);
}

TEST_F(HHUploadHelperTest, APluginMenuCommandThatChangedTheDeviceEmptiesTheQueueAndReadsTheDeviceAgain)
{
    MakeLibraryAndDevice(2);
    CHHManager* pDevice = ConnectDevice();
    // With nothing to sync, the dropped file alone makes up the list, and a rebuild can't fill it
    // again.
    pDevice->SetSyncMediaTypes(CWStringArray());
    CMediaInfoArray dropped(GetHVDB());
    dropped.Append(m_library.GetKeyAt(5));
    ASSERT_EQ(1, pDevice->HandleDrop(&dropped, -1));
    ASSERT_EQ(1, pDevice->GetUploadHelper(false, false)->GetTransferFiles().GetCount());

    // A menu command that reported no change leaves the list as it is; the end of the call alone
    // is no reason to read the device again.
    pDevice->OnPluginCallFinished(EHHPluginFunction::Menu);
    EXPECT_EQ(1, pDevice->GetUploadHelper(false, false)->GetTransferFiles().GetCount()) << "nothing changed";
    // The mark only notes the change. The queue is emptied when the menu call ends.
    pDevice->MarkContentChanged();
    pDevice->OnPluginCallFinished(EHHPluginFunction::Menu);
    EXPECT_EQ(0, pDevice->GetUploadHelper(false, false)->GetTransferFiles().GetCount());
    EXPECT_TRUE(WaitUntilPumping([&] { return pDevice->GetFilesFromDevice(nullptr, false, false) == 2; }))
        << "the device's files were read again";
}

TEST_F(HHUploadHelperTest, ADeviceConnectedAfterStartUpShowsItsPageAfterItsFirstRetrievalOnly)
{
    MakeLibraryAndDevice(2);
    CPageRecordingUI ui;
    SetFlavorUI(&ui);
    CHHManager* pDevice = ConnectDevice();
    EXPECT_TRUE(ui.m_astrPages.empty()) << "a device that was there at start-up is not shown";
    pDevice->CloseDevice(false);
    // The device is closed and started again with true, the case of one plugged in while the
    // program runs; the start made by ConnectDevice showed no page.
    ASSERT_TRUE(pDevice->Initialize(true));
    // Both must hold, because the page comes with the retrieval and not with the start.
    EXPECT_TRUE(WaitUntilPumping([&] { return pDevice->HasRetrievedFiles() && !ui.m_astrPages.empty(); }));
    (void)pDevice->GetFilesFromDevice(nullptr, true, true);
    // Messages still waiting are delivered, so a second page that was wrongly asked for would be
    // recorded before the count is checked.
    PumpWindowMessages();
    EXPECT_EQ(std::vector<CWString>{u"Handheld\\" + pDevice->GetDeviceUID()}, ui.m_astrPages);
    SetFlavorUI(nullptr);
}

TEST(HHUploadSizesTest, BaseFoldersReservesAndSums)
{
    struct SCase {
        const char16_t* szDrive;
        const char16_t* szMediaType;
        const char16_t* szKey;
        const char16_t* szValue;
        const char16_t* szExpected;
    };
    // The base folder is the drive, a backslash, the configured folder and a closing backslash. A
    // leading "ROOT\" is dropped, and the path ends before the first part in brackets, which
    // differs from file to file. Doubled backslashes become one, except the pair that opens a
    // server path. "NO_PLAYLISTS" gives no folder at all, and a drive letter is cut off:
    // "F:\Files" becomes "\Files\".
    const SCase kCases[] = {
        {u"/media/pocket", u"Audio", u"AudioBasePath", u"Music\\", u"/media/pocket\\Music\\"},
        {u"/media/pocket", u"Video", u"VideoBasePath", u"ROOT\\Video\\[Artist]\\", u"/media/pocket\\Video\\"},
        {u"", u"Audio", u"AudioBasePath", u"\\\\server\\\\share\\Music", u"\\\\server\\share\\Music\\"},
        {u"", u"Playlist", u"PlaylistBasePath", u"NO_PLAYLISTS", u""},
        {u"", u"Data", u"Data", u"F:\\Files", u"\\Files\\"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.szValue).ToUtf8());
        CHHDeviceDescription description;
        description.SetDrivePath(c.szDrive);
        description.SetString(c.szKey, c.szValue);
        EXPECT_EQ(CWString(c.szExpected), GetMediaBasePath(description, c.szMediaType));
    }
    // The file's slashes match the base folder's backslashes, and the next line shows that case
    // does not count either.
    EXPECT_TRUE(IsInBasePath(u"/media/pocket/Music/a.mp3", u"/media/pocket\\Music\\"));
    EXPECT_TRUE(IsInBasePath(u"/media/pocket/music/Sub/a.mp3", u"/media/pocket\\Music\\"));
    EXPECT_FALSE(IsInBasePath(u"/media/pocket/Other/Music/a.mp3", u"\\Music\\")) << "anchored at the root";
    EXPECT_FALSE(IsInBasePath(u"/media/pocket/Musical/a.mp3", u"/media/pocket\\Music\\")) << "whole components";
    EXPECT_FALSE(IsInBasePath(u"/media/pocket/a.mp3", u"\\")) << "no base folder takes nothing";

    EXPECT_EQ(1073741824, ReserveBytesFor(2000000000000LL)) << "a 2 TB device keeps 1 GiB";
    EXPECT_EQ(8388608, ReserveBytesFor(1000000000)) << "a 1 GB device keeps 8 MiB";
    // Between the limits the reserve is a 400th of the size: 10,000,000,000 / 400 = 25,000,000.
    // For 1 GB that would be 2,500,000, so the lower limit holds; for 2 TB it would be
    // 5,000,000,000, so the upper one does.
    EXPECT_EQ(25000000, ReserveBytesFor(10000000000LL));
    const std::vector<int64_t> anSizes = {432000000, 63750000, 573750000};
    // The index is included in the sum: up to 1 gives 432000000 + 63750000 = 495750000. An index
    // past the end takes the whole list, and -1 takes nothing.
    EXPECT_EQ(1069500000, CHHUploadHelper::SumSizes(anSizes, 7));
    EXPECT_EQ(495750000, CHHUploadHelper::SumSizes(anSizes, 1));
    EXPECT_EQ(0, CHHUploadHelper::SumSizes(anSizes, -1));
}

} // namespace
