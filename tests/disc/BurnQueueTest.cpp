// The burn manager, a writer's burner and its queue over a scripted writer control: capacities
// of the inserted disc, the disc assignment (sectors, audio split with 5 s overlaps, a capacity
// too small to split refused), list-order prefixes, the overflow question asked once, burn data
// ids never reused, and folder schemes written, read back, re-based and refused.

#include <filesystem>
#include <fstream>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "disc/burn/BurnManager.h"
#include "disc/burn/CDWriterDriveList.h"
#include "disc/ScriptedCdWriter.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace burn_queue_test {

// Has to be the same string as the scripted device's drive and the volume set in SetUp, because
// GetBurner and GetQueue look both up under it.
constexpr char16_t kDrive[] = u"/dev/sr7";

// Fixture with a real core and library but a scripted writer. A test sets m_disc, calls Burner()
// for a manager that sees that disc, fills Queue() with entries made by File(), and reads the
// outcome back with Rows().
class BurnQueueTest : public CHalvoraTest {
protected:
    // The order matters: preferences open before the core is created, the library is loaded before
    // GetHVDB() is used, and the volume is set before the drives are rescanned. The writer maker
    // must be in place before DetectWriters(), which has to find exactly the one scripted device.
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
        // Keeps each box's text for the tests and answers at once with a default answer, so no box
        // waits for a user.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            return SMessageBoxAnswer{};
        });
        SetDisc(40000);
        SScriptedDevice device;
        device.info.strDrive = "/dev/sr7";
        device.nMaxSpeed = 16;
        CCDWriterDriveList drives;
        UseWriter(device);
        ASSERT_EQ(drives.DetectWriters(), 1);
    }
    // The manager goes first, while the core and library still exist; left to the fixture's
    // destructor it would outlive them. The writer maker and message box responder capture this
    // fixture, so both are taken out before it is destroyed.
    void TearDown() override
    {
        m_spManager.reset();
        SetDiscOverflowAsker({});
        SetCdWriterMaker({});
        SetMessageBoxResponder(nullptr);
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Changes only m_disc. The maker hands m_disc to a writer at the moment it makes one, so call
    // this before Burner().
    void SetDisc(int nFreeBlocks, bool bBlank = true)
    {
        m_disc.bPresent = true;
        m_disc.bBlank = bBlank;
        m_disc.bWritable = true;
        m_disc.nFreeBlocks = nFreeBlocks;
        m_disc.nDiscType = 2;
    }
    void UseWriter(const SScriptedDevice& device)
    {
        // The device is captured by value because SetUp's local is gone when the maker runs later,
        // while m_disc is reached through this, so each new writer gets the disc as last set.
        SetCdWriterMaker([this, device] {
            return std::make_unique<CScriptedWriter>(std::vector<SScriptedDevice>{device}, true, m_disc);
        });
    }
    // The drive's burner, made for the disc set now, with its disc type.
    CCDWriterDlg& Burner(int nType)
    {
        // Replacing the manager also drops its queues and earlier answers, so each call starts
        // from an empty queue. References from an earlier Burner() or Queue() call are invalid
        // afterwards.
        m_spManager = std::make_unique<CHVBurnManager>();
        CCDWriterDlg* pBurner = m_spManager->GetBurner(kDrive, true);
        EXPECT_NE(pBurner, nullptr);
        pBurner->SetCDType(nType);
        return *pBurner;
    }
    // The file on disk holds one byte; size in bytes and duration in seconds are only entered in
    // the library, so a test can claim 10000 s of audio without writing it. The file must exist,
    // since an update drops queue entries whose file is gone.
    CMediaFile* File(const char* pszName, int64_t nBytes, int64_t nSeconds)
    {
        // A numbered folder per file lets several files share a name, such as ten times song.mp3,
        // and still have different paths.
        const fs::path path = HomePath() / "music" / std::to_string(++m_nFiles) / pszName;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        (void)pFile->SetString(u"Filename", CWString::FromUtf8(path.string()), false);
        (void)pFile->SetInt64(u"File Size", nBytes, false);
        (void)pFile->SetInt64(u"Duration", nSeconds, false);
        (void)pFile->SetString(u"Media Type", u"Audio", false);
        return pFile;
    }
    // Fetched anew on every call, because Burner() may have replaced the manager in between.
    CBurnQueue& Queue() { return *m_spManager->GetQueue(kDrive, true); }
    // "<discs>|<ranges>|<name>" of every queued file.
    std::vector<std::string> Rows()
    {
        // Rows follow the order in which GetFiles returns the queue, root folder first, so tests
        // can compare positions. An entry without burn data shows as "none" instead of being
        // skipped.
        CMediaInfoArray files(GetHVDB());
        (void)Queue().GetFiles(files, Queue().GetRootFolder(), true, true);
        std::vector<std::string> astrRows;
        for (int i = 0; i < files.GetCount(); ++i) {
            const CBurnQueueData* pData = m_spManager->GetBurnQueueDataAt(files, i, false);
            astrRows.push_back(
                pData ? (pData->strDiscNumbers + u"|" + pData->strSplitRanges + u"|" + pData->strDiscName).ToUtf8()
                      : std::string("none"));
        }
        return astrRows;
    }

    CSimulatedVolumeProvider m_volumes;
    // Holds a pointer to m_volumes, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    CScopedVolumeProvider m_scopedVolumes{&m_volumes};
    SCdWriterDisc m_disc;
    std::unique_ptr<CHVBurnManager> m_spManager;
    std::vector<std::string> m_astrBoxes;
    int m_nFiles = 0;
};

TEST_F(BurnQueueTest, DiscCapacitiesFollowTheFreeBlocksOfTheInsertedDisc)
{
    // Blocks are cut to whole seconds of 75. For data (type 1), 40000 blocks give 533 s, or 39975
    // blocks of 2048 bytes, less 3 MiB: 81,868,800 - 3,145,728 = 78,723,072. At 1500 blocks the
    // reserve exceeds the space and the result is 0, not negative. For audio (type 0), 825 blocks
    // are 11 s: 11 * 176,400 = 1,940,400 bytes, but 10 s are held back, leaving 1.
    const struct {
        int nType;
        int nBlocks;
        int64_t nBytes;
        int nSeconds;
    } kCases[] = {
        {1, 40000, 78723072, 533}, {1, 1500, 0, 20}, {1, 1575, 79872, 21}, {0, 750, 1764000, 0}, {0, 825, 1940400, 1}};
    for (const auto& entry : kCases) {
        SetDisc(entry.nBlocks);
        CCDWriterDlg& burner = Burner(entry.nType);
        int64_t nBytes = 0;
        int nSeconds = 0;
        burner.GetDiscCapacity(nBytes, nSeconds, true);
        EXPECT_EQ(nBytes, entry.nBytes) << entry.nBlocks;
        EXPECT_EQ(nSeconds, entry.nSeconds) << entry.nBlocks;
    }
    // An audio burn needs a blank disc; without a disc nothing is known.
    SetDisc(40000, false);
    int64_t nBytes = 0;
    int nSeconds = 0;
    Burner(0).GetDiscCapacity(nBytes, nSeconds, true);
    EXPECT_EQ(nSeconds, -1);
    // A default disc is one that is not present; -1 then means unknown, as distinct from the 0 of
    // a disc that is too small.
    m_disc = SCdWriterDisc();
    Burner(1).GetDiscCapacity(nBytes, nSeconds, true);
    EXPECT_EQ(nBytes, -1);
    CCDWriterDlg& named = Burner(1);
    // The placeholder text counts as no name and gives the default. The 17 letters set next are
    // cut to 15.
    named.SetDiscName(u"<disc name>");
    EXPECT_EQ(named.GetDiscName(), u"My CD");
    named.SetDiscName(u"ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(named.GetDiscName(), u"ABCDEFGHIJKLMNO");
}

TEST_F(BurnQueueTest, DiscsAreAssignedBySectorsAndLongAudioIsSplitWithOverlaps)
{
    Burner(1);
    CMediaInfoArray files(GetHVDB());
    // 2049 bytes take two sectors of 2048 and the other file takes one. A capacity of 4096 is
    // filled by the first alone; 6144 holds exactly three sectors, so both share a disc.
    files.Append(File("a.mp3", 2049, 1)->GetKey());
    files.Append(File("b.mp3", 2048, 1)->GetKey());
    (void)Queue().AddFiles(files, Queue().GetRootFolder(), false, CWString(), nullptr);
    CMediaInfoArray queued(GetHVDB());
    (void)Queue().GetFiles(queued, Queue().GetRootFolder(), true, true);
    // A capacity of -1 leaves that measure out: data is assigned by bytes here, the audio below by
    // seconds.
    EXPECT_EQ(Queue().AssignDiscs(queued, 4096, -1), 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1||a.mp3", "2||b.mp3"}));
    EXPECT_EQ(Queue().AssignDiscs(queued, 6144, -1), 1);

    Burner(0);
    CMediaInfoArray audio(GetHVDB());
    audio.Append(File("long.wav", 1, 10000)->GetKey());
    audio.Append(File("next.wav", 1, 60)->GetKey());
    (void)Queue().AddFiles(audio, Queue().GetRootFolder(), false, CWString(), nullptr);
    CMediaInfoArray split(GetHVDB());
    (void)Queue().GetFiles(split, Queue().GetRootFolder(), true, true);
    // Each part after the first starts 5 s before the previous end: 0-4800, 4795-9595, 9590-10000.
    // The last part uses only 410 s of disc 3, yet next.wav goes to disc 4, because a split file
    // does not share its last disc.
    EXPECT_EQ(Queue().AssignDiscs(split, -1, 4800), 4);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1-3|0-4800 4795-9595 9590-10000|long.wav", "4||next.wav"}));
    // A capacity that a split could never advance through is refused, not looped on.
    EXPECT_EQ(Queue().AssignDiscs(split, -1, 5), 0);
    // With a capacity of 5 s and an overlap of 5 s the next part would start at 0 again. The
    // refusal also clears the numbers and ranges of the assignment before it.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"||long.wav", "||next.wav"}));
}

TEST_F(BurnQueueTest, CustomDataNamesTakeListOrderPrefixesOfTheCountsWidth)
{
    g_PreferencesKey.WriteInt(u"Burning - Prefix List Order", 1);
    CSettingsKey writer;
    ASSERT_TRUE(writer.Open(kCDWriterKey, kSettingsCreate));
    ASSERT_TRUE(writer.WriteString(u"Filename Template", u"$CUSTOM_FILENAME$"));
    // Nine files need one digit and ten need two, so these counts sit on either side of the change
    // in width.
    for (const int nCount : {9, 10}) {
        Burner(1);
        CMediaInfoArray files(GetHVDB());
        for (int i = 0; i < nCount; ++i)
            files.Append(File(i == 6 ? "07-seven.mp3" : "song.mp3", 1000, 1)->GetKey());
        (void)Queue().AddFiles(files, Queue().GetRootFolder(), false, CWString(), nullptr);
        const std::vector<std::string> astrRows = Rows();
        ASSERT_EQ(astrRows.size(), static_cast<size_t>(nCount));
        EXPECT_EQ(astrRows.front(), nCount == 9 ? "1||1-song.mp3" : "1||01-song.mp3");
        // The seventh file already carries a number in its name. That number is replaced, not
        // preceded by a second one, so the result is 7-seven.mp3 and not 7-07-seven.mp3.
        EXPECT_EQ(astrRows[6], nCount == 9 ? "1||7-seven.mp3" : "1||07-seven.mp3");
        EXPECT_EQ(astrRows.back(), nCount == 9 ? "1||9-song.mp3" : "1||10-song.mp3");
    }
}

TEST_F(BurnQueueTest, TwoDiscsAreAskedAboutOnceAndRemovingFilesDropsTheLastUntilTheyFit)
{
    // Both variables are captured by reference, so a later assignment to nAnswer changes what the
    // asker returns.
    int nAsked = 0;
    int nAnswer = kOverflowSpan;
    SetDiscOverflowAsker([&] {
        ++nAsked;
        return nAnswer;
    });
    SetDisc(75 * 30); // 30 s: 4,608,000 - 3 MiB = 1,462,272 bytes
    Burner(1);
    CMediaInfoArray files(GetHVDB());
    // Each file takes 293 sectors, or 600,064 bytes. Two need 1,200,128 and fit in 1,462,272;
    // three need 1,800,192 and do not.
    for (int i = 0; i < 3; ++i)
        files.Append(File("part.bin", 600000, 1)->GetKey());
    (void)Queue().AddFiles(files, Queue().GetRootFolder(), false, CWString(), nullptr);
    EXPECT_EQ(Queue().GetDiscsNeeded(), 2);
    // Assigns the discs again, but the answer already given still holds and the count stays at 1.
    Queue().Update(false, 0);
    EXPECT_EQ(nAsked, 1);

    Burner(1);
    nAnswer = kOverflowRemoveFiles;
    nAsked = 0;
    (void)Queue().AddFiles(files, Queue().GetRootFolder(), false, CWString(), nullptr);
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(Queue().GetDiscsNeeded(), 1);
    EXPECT_EQ(Queue().GetFileCount(), 2);

    Burner(1);
    // Overburning puts all three files on disc 1 although they exceed its capacity, and none
    // leaves the queue.
    nAnswer = kOverflowOverburn;
    (void)Queue().AddFiles(files, Queue().GetRootFolder(), false, CWString(), nullptr);
    EXPECT_EQ(Queue().GetDiscsNeeded(), 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1||part.bin", "1||part.bin", "1||part.bin"}));
}

TEST_F(BurnQueueTest, AFileGoneFromTheDiskLeavesTheQueueWithItsNameShown)
{
    Burner(1);
    CMediaInfoArray files(GetHVDB());
    CMediaFile* pGone = File("gone.mp3", 1, 1);
    files.Append(File("kept.mp3", 1, 1)->GetKey());
    files.Append(pGone->GetKey());
    (void)Queue().AddFiles(files, Queue().GetRootFolder(), false, CWString(), nullptr);
    // Only the file on disk goes; its library entry stays, so the queue has to look at the disk to
    // notice.
    fs::remove(pGone->GetString(u"Filename").ToUtf8());
    m_astrBoxes.clear();
    Queue().Update(false, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1||kept.mp3"}));
    ASSERT_EQ(m_astrBoxes.size(), 1u);
    EXPECT_NE(m_astrBoxes[0].find("gone.mp3"), std::string::npos);
}

TEST_F(BurnQueueTest, BurnDataIdsAreNeverReusedAfterPruning)
{
    Burner(1);
    CMediaInfoArray one(GetHVDB());
    one.Append(File("a.mp3", 1, 1)->GetKey());
    (void)Queue().AddFiles(one, Queue().GetRootFolder(), false, CWString(), nullptr);
    EXPECT_NE(m_spManager->FindBurnQueueData(1), nullptr);
    // Removing the root folder prunes the data with id 1. Adding the same file again must give id
    // 2, so that an id kept from before finds nothing instead of newer data.
    Queue().RemoveFolder(kDrive, true);
    EXPECT_EQ(m_spManager->FindBurnQueueData(1), nullptr);
    (void)Queue().AddFiles(one, Queue().GetRootFolder(), false, CWString(), nullptr);
    EXPECT_EQ(m_spManager->FindBurnQueueData(1), nullptr);
    EXPECT_NE(m_spManager->FindBurnQueueData(2), nullptr);
}

TEST_F(BurnQueueTest, AFolderSchemeIsWrittenReadBackRebasedAndARefusedOneEmptiesTheQueue)
{
    Burner(1);
    CMediaFile* pFirst = File("a.mp3", 1, 1);
    CMediaFile* pSecond = File("b.mp3", 1, 1);
    (void)Queue().AddFile(CWString(kDrive) + u"\\Live\\", pFirst, false, u"first.mp3", nullptr);
    (void)Queue().AddFile(Queue().GetRootFolder(), pSecond, false, CWString(), nullptr);
    const CWString strScheme = CWString::FromUtf8((HomePath() / "queue.znf").string());
    ASSERT_TRUE(Queue().SaveFolderSchemeTo(strScheme));
    {
        // The layout is the marker MFIA, three integers, then key, folder and name for each file.
        // The root's file comes first although it was queued second, and it is stored under its
        // own name because none was given.
        CMediaFileIOLoad stream;
        stream.Load(strScheme);
        EXPECT_EQ(stream.ReadString(), u"MFIA");
        EXPECT_EQ(stream.ReadInt(), 2);
        EXPECT_EQ(stream.ReadInt(), 2);
        (void)stream.ReadInt();
        EXPECT_EQ(stream.ReadInt(), pSecond->GetKey());
        EXPECT_EQ(stream.ReadString(), u"/dev/sr7\\");
        EXPECT_EQ(stream.ReadString(), u"b.mp3");
        EXPECT_EQ(stream.ReadInt(), pFirst->GetKey());
        EXPECT_EQ(stream.ReadString(), u"/dev/sr7\\Live\\");
        EXPECT_EQ(stream.ReadString(), u"first.mp3");
    }
    // Emptied first, so that the rows checked next can only come from the saved scheme.
    Queue().RemoveFolder(kDrive, true);
    ASSERT_TRUE(Queue().LoadFolderSchemeFrom(strScheme));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1||b.mp3", "1||first.mp3"}));
    EXPECT_TRUE(Queue().HasFolder(CWString(kDrive) + u"\\Live\\"));

    // Saved on another drive: its folders land on this one; a ".." folder is not taken.
    {
        // Written field by field in the layout read above. The second entry's folder climbs out
        // with "..", so only that entry is left out and the load still succeeds.
        CMediaFileIOSave stream;
        stream.Load(strScheme);
        stream.WriteString(u"MFIA");
        stream.WriteInt(2);
        stream.WriteInt(2);
        stream.WriteInt(0);
        stream.WriteInt(pFirst->GetKey());
        stream.WriteString(u"/dev/sr0\\Old\\");
        stream.WriteString(u"kept.mp3");
        stream.WriteInt(pSecond->GetKey());
        stream.WriteString(u"/dev/sr0\\..\\..\\etc\\");
        stream.WriteString(u"escaped.mp3");
        ASSERT_TRUE(stream.Commit());
    }
    ASSERT_TRUE(Queue().LoadFolderSchemeFrom(strScheme));
    // Loading replaces the queue: b.mp3 and first.mp3 from the previous load are gone.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1||kept.mp3"}));
    EXPECT_TRUE(Queue().HasFolder(CWString(kDrive) + u"\\Old\\"));

    // A file that is not a scheme empties the queue and says so.
    {
        CMediaFileIOSave stream;
        stream.Load(strScheme);
        stream.WriteString(u"MFIX");
        stream.WriteInt(2);
        ASSERT_TRUE(stream.Commit());
    }
    // Earlier boxes are dropped so that the count below covers this load alone.
    m_astrBoxes.clear();
    EXPECT_FALSE(Queue().LoadFolderSchemeFrom(strScheme));
    EXPECT_TRUE(Rows().empty());
    ASSERT_EQ(m_astrBoxes.size(), 1u);
    EXPECT_NE(m_astrBoxes[0].find("not a folder scheme"), std::string::npos);
}

} // namespace burn_queue_test
