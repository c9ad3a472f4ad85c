/*
 * Checks how a database of removable discs turns full paths into stored names of the form
 * (0xSERIAL):/path and back, and how it keeps a name for each volume serial. A simulated provider
 * supplies the drives, while the disc's mount point is a real folder below the home path, so
 * checks for existing files reach real files. The database holds a table of drives that lags
 * behind the provider: after changing a drive, a test either rescans or moves the clock past the
 * refresh interval before asking again. Saving and loading are checked down to the bytes with a
 * names file in the library folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "library/databases/RemovableDB.h"
#include "library/support/LibraryTest.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "system/files/FileName.h"
#include "system/folders/ProcessInfo.h"
#include "system/settings/SettingsKey.h"

namespace {

// The tests spell this number out in their literals as (0x1234ABCD):, so a change here has to be
// made in those strings too.
constexpr uint32_t kSerial = 0x1234ABCD;

std::vector<uint8_t> ReadByteVector(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty vector, so a comparison fails instead of
    // throwing.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Lowest byte first, whatever the machine's own byte order: 2 becomes 02 00 00 00.
void AppendInt(std::vector<uint8_t>& aBytes, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        aBytes.push_back(static_cast<uint8_t>(nValue >> (8 * i)));
}

// The length counts UTF-16 units, not bytes, and no terminator follows. "B" becomes 01 00 00 00 42
// 00.
void AppendString(std::vector<uint8_t>& aBytes, std::u16string_view sv)
{
    AppendInt(aBytes, static_cast<uint32_t>(sv.size()));
    for (char16_t ch : sv) {
        aBytes.push_back(static_cast<uint8_t>(ch & 0xFF));
        aBytes.push_back(static_cast<uint8_t>(ch >> 8));
    }
}

} // namespace

class CRemovableDBTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        // The provider members are built with the fixture object, so the simulated drives are
        // already in place when the base class sets up the library.
        CLibraryTest::SetUp();
        std::filesystem::create_directories(HomePath() / "media" / "x" / "a");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a test looks for it.
        std::ofstream(HomePath() / "media" / "x" / "a" / "b.mp3") << "x";
        m_strMount = CWString::FromUtf8((HomePath() / "media" / "x").string());
        // The label is untidy on purpose: its doubled blank, lower case and trailing dash are what
        // VolumeNamesAndTheirDisplay expects to see cleaned up.
        m_provider.SetOpticalDisc(u"/dev/sr0", m_strMount, kSerial, u"my  disc -");
        // The disc went in after the base set-up, so the table is read again to start with the
        // disc known.
        RMDB().RescanDrives();
    }

    CRemovableDB& RMDB() { return *Db().GetRMDB(); }
    CWString NamesFile() const { return LibraryFolder() + u"removable.zrd"; }
    // Lets the drives be read again.
    void PassRefreshInterval() { Clock().Advance(3001); }

    // Must stay declared before m_scoped, which holds its address: members are destroyed in
    // reverse order, so the provider outlives the scope that points to it.
    CSimulatedVolumeProvider m_provider;
    CScopedVolumeProvider m_scoped{&m_provider};
    CWString m_strMount;
};

TEST_F(CRemovableDBTest, PathOnDiscRoundTripsThroughItsVolumeNumber)
{
    const CWString strPath = m_strMount + u"/a/b.mp3";
    // The mount point is exchanged for the serial, and the next line reverses that. The final true
    // demands an existing file, which SetUp created.
    EXPECT_EQ(CWString(u"(0x1234ABCD):/a/b.mp3"), RMDB().ResolvePath(strPath));
    EXPECT_EQ(strPath, RMDB().ResolveFileName(u"(0x1234ABCD):/a/b.mp3", CWString(), true).GetPath());

    // Paths that are not on the disc stay as they are.
    for (const CWString& strOther : {CWString(u"/music/a.mp3"), m_strMount + u"x/a.mp3", m_strMount, CWString()}) {
        // The second case adds "x" without a slash, giving .../media/xx/a.mp3. It begins with the
        // text of the mount point but lies in another folder, so a bare prefix comparison would
        // wrongly take it for the disc. The mount point itself, with nothing after it, is not
        // converted either.
        SCOPED_TRACE(strOther.ToUtf8());
        EXPECT_EQ(strOther, RMDB().ResolvePath(strOther));
    }
}

TEST_F(CRemovableDBTest, DiscMountedElsewhereResolvesThereAndFirstDriveWins)
{
    const CWString strOther = CWString::FromUtf8((HomePath() / "media" / "y").string());
    m_provider.EjectDisc(u"/dev/sr0");
    m_provider.SetOpticalDisc(u"/dev/sr1", strOther, kSerial, u"Disc");
    m_provider.SetOpticalDisc(u"/dev/sr2", m_strMount, kSerial, u"Disc");
    RMDB().RescanDrives();
    // Both sr1 and sr2 carry the serial, and the mount point of sr1 is used. That folder is not
    // created on disk, so the lookup must pass false for the existence check.
    EXPECT_EQ(strOther + u"/a/b.mp3", RMDB().ResolveFileName(u"(0x1234ABCD):/a/b.mp3", CWString(), false).GetPath());
}

TEST_F(CRemovableDBTest, UnmountedVolumeLeavesTheNameOrEmptiesItWhenItMustExist)
{
    m_provider.EjectDisc(u"/dev/sr0");
    // No rescan is asked for here: once the interval is over, the next lookup notices the empty
    // drive by itself.
    PassRefreshInterval();
    const CWString strStored = u"(0x1234ABCD):/a/b.mp3";
    // Without the existence check the caller gets the stored name back unresolved, so a non-empty
    // result does not prove that the disc is in. With the check the result is empty.
    EXPECT_EQ(strStored, RMDB().ResolveFileName(strStored, CWString(), false).GetPath());
    EXPECT_TRUE(RMDB().ResolveFileName(strStored, CWString(), true).GetPath().IsEmpty());
}

TEST_F(CRemovableDBTest, RecordOnDiscIsMissingWhileTheDiscIsOut)
{
    AddCommonFields();
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Filename", u"(0x1234ABCD):/a/b.mp3", false);

    CFileName name;
    // The second argument selects the form of the name: 1 gives the path on the mounted disc, 2
    // gives nothing while the disc is out, and 0 gives the stored text untouched.
    pRecord->GetFileNameObject(name, 1);
    EXPECT_EQ(m_strMount + u"/a/b.mp3", name.GetPath());
    EXPECT_FALSE(pRecord->IsMissing(true, false, nullptr));

    m_provider.EjectDisc(u"/dev/sr0");
    PassRefreshInterval();
    // The record has not been touched since the check above; the answer changes with the drive
    // alone.
    EXPECT_TRUE(pRecord->IsMissing(true, false, nullptr));
    pRecord->GetFileNameObject(name, 2);
    EXPECT_TRUE(name.GetPath().IsEmpty());
    pRecord->GetFileNameObject(name, 0);
    EXPECT_EQ(CWString(u"(0x1234ABCD):/a/b.mp3"), name.GetPath());
}

TEST_F(CRemovableDBTest, MustExistChecksFilesButNotDiscTracks)
{
    // A name without a folder is joined to this one as it stands, so the closing slash is needed.
    const CWString strFolder = m_strMount + u"/a/";
    EXPECT_EQ(strFolder + u"b.mp3", RMDB().ResolveFileName(u"b.mp3", strFolder, true).GetPath());
    EXPECT_TRUE(RMDB().ResolveFileName(u"gone.mp3", strFolder, true).GetPath().IsEmpty());
    // No Track01.cda exists in the folder, yet the name survives the existence check that emptied
    // gone.mp3.
    EXPECT_EQ(strFolder + u"Track01.cda", RMDB().ResolveFileName(u"Track01.cda", strFolder, true).GetPath());
    // Addresses are not files on this machine.
    EXPECT_EQ(CWString(u"http://host/a.mp3"), RMDB().ResolveFileName(u"http://host/a.mp3", CWString(), true).GetPath());
    // A library server's file cannot be reached without its server.
    EXPECT_TRUE(RMDB().ResolveFileName(u"d01o://srv:80//music/a.mp3", CWString(), false).GetPath().IsEmpty());
    // A lookup in the library still works with the name that could not be resolved to a file,
    // because it comes back unchanged.
    EXPECT_EQ(CWString(u"d01o://srv:80//music/a.mp3"), RMDB().GetLookupName(u"d01o://srv:80//music/a.mp3"));
}

// A file of a DVD's video folder is one entry of the library: the DVD's, on its disc.
TEST_F(CRemovableDBTest, DvdFileIsLookedUpAsItsDiscsEntry)
{
    const std::filesystem::path pathVideo = HomePath() / "media" / "x" / "VIDEO_TS";
    std::filesystem::create_directories(pathVideo);
    std::ofstream(pathVideo / "VIDEO_TS.IFO") << "x";
    std::ofstream(pathVideo / "VTS_01_1.VOB") << "x";
    // The result is the name of a library entry, not of a file: the folder holds no VIDEO_TS.dvd.
    // Asking for the .VOB still leads to it.
    EXPECT_EQ(CWString(u"(0x1234ABCD):/VIDEO_TS/VIDEO_TS.dvd;1"),
              RMDB().GetLookupName(m_strMount + u"/VIDEO_TS/VTS_01_1.VOB"));
    // Any other file of the disc keeps its own name.
    EXPECT_EQ(CWString(u"(0x1234ABCD):/a/b.mp3"), RMDB().GetLookupName(m_strMount + u"/a/b.mp3"));
}

// A video site's video plays from the address the web-video resolver finds for its id.
TEST_F(CRemovableDBTest, VideoSiteNameResolvesToItsStream)
{
    CWString strAsked;
    SetWebVideoResolver([&](const CWString& strId, CWString& strUrl, CWString& strFileType) {
        strAsked = strId;
        // Returning false tells the database that the id has no stream; the last lookup below then
        // keeps its name although it asks for an existing file.
        if (strId != u"abc")
            return false;
        strUrl = u"https://video.example/get_video?video_id=abc&fmt=22";
        strFileType = u"mp4";
        return true;
    });
    const CFileName name = RMDB().ResolveFileName(u"youtube://abc", CWString(), true);
    EXPECT_EQ(CWString(u"abc"), strAsked);
    EXPECT_EQ(CWString(u"https://video.example/get_video?video_id=abc&fmt=22"), name.GetPath());
    EXPECT_EQ(CWString(u"mp4"), name.GetItem(u"FileType"));
    // A video the resolver cannot place keeps its name.
    EXPECT_EQ(CWString(u"youtube://gone"), RMDB().ResolveFileName(u"youtube://gone", CWString(), true).GetPath());
    // The resolver refers to the local strAsked, so it must not stay set after this test has
    // ended.
    SetWebVideoResolver({});
}

TEST_F(CRemovableDBTest, RecordItemsAreAddedWithTheRecord)
{
    AddCommonFields();
    AddField(u"Media Type");
    AddField(u"File Type");
    AddField(u"Edit Info");
    AddField(u"Rotation", TypeInteger);
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Filename", m_strMount + u"/a/b.mp3", false);
    pRecord->SetString(u"Media Type", u"Image", false);
    pRecord->SetString(u"File Type", u"jpg", false);
    pRecord->SetString(u"Rotation", u"90", false);

    CFileName name;
    // Form 3 adds the record's items to the name, form 1 does not. The same object is filled
    // twice, so the last check also shows that the earlier items are dropped.
    pRecord->GetFileNameObject(name, 3);
    EXPECT_EQ(CWString(u"Image"), name.GetItem(u"MediaType"));
    EXPECT_EQ(CWString(u"jpg"), name.GetItem(u"FileType"));
    EXPECT_EQ(pRecord->GetKey(), name.GetItemInt(u"DatabaseKey"));
    // The sign is turned round on the way: a field value of 90 arrives as -90.
    EXPECT_EQ(-90, name.GetItemInt(u"Rotation"));
    pRecord->GetFileNameObject(name, 1);
    EXPECT_FALSE(name.HasItems());
}

TEST_F(CRemovableDBTest, VolumeIdsAreFormattedWithEightUpperCaseDigits)
{
    struct SCase {
        uint32_t nSerial;
        const char16_t* szText;
    };
    const SCase kCases[] = {{0, u"(0x00000000):"}, {0xAB, u"(0x000000AB):"}, {0xFFFFFFFF, u"(0xFFFFFFFF):"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nSerial);
        EXPECT_EQ(CWString(c.szText), CRemovableDB::FormatVolumeId(c.nSerial));
        // Parsing has to stop at the colon, so a path is put behind the id.
        EXPECT_EQ(c.nSerial, CRemovableDB::ParseVolumeId(CWString(c.szText) + u"/x"));
    }
    EXPECT_EQ(0x1234ABCDu, CRemovableDB::ParseVolumeId(u"(0x1234abcd):/x"));
    // A path without a volume id gives 0, the same answer as the id (0x00000000):, so a caller
    // cannot tell the two apart by the number.
    EXPECT_EQ(0u, CRemovableDB::ParseVolumeId(u"/media/x/a.mp3"));
}

TEST_F(CRemovableDBTest, VolumeNamesAndTheirDisplay)
{
    EXPECT_EQ(CWString(u"Compact Disc"), RMDB().GetVolumeName(0, true));
    // This and the next check must come before the drive's name is asked for, since that call
    // stores a name for the serial. Until then the path shows a placeholder, while false as the
    // second argument of GetVolumeName gives an empty text.
    EXPECT_EQ(CWString(u"Unnamed Disc"), RMDB().GetVolumeNameOfPath(u"(0x1234ABCD):/a/b.mp3"));
    EXPECT_TRUE(RMDB().GetVolumeName(kSerial, false).IsEmpty());
    // Serial 0 takes no name: the call changes nothing and leaves nothing to save.
    RMDB().SetVolumeName(0, u"Never");
    EXPECT_FALSE(RMDB().IsChanged());

    // A new disc is remembered under its tidied label.
    EXPECT_EQ(CWString(u"My Disc"), RMDB().GetVolumeNameOfDrive(u"/dev/sr0"));
    EXPECT_TRUE(RMDB().IsChanged());
    EXPECT_EQ(CWString(u"My Disc"), RMDB().GetVolumeNameOfPath(u"(0x1234ABCD):/a/b.mp3"));
    EXPECT_EQ(CWString(u"My Disc (/dev/sr0)"), RMDB().GetDriveDisplayName(u"/dev/sr0", true));
    // A drive that is not in the table gets this text instead of an empty one.
    EXPECT_EQ(CWString(u"Invalid Drive"), RMDB().GetDriveDisplayName(u"/dev/sda", false));

    CLibraryField* pFilename = AddField(u"Filename", TypePath);
    CWString strText = u"(0x1234ABCD):/a/b.mp3";
    pFilename->FormatValue(strText, OptionDisplay);
    EXPECT_EQ(CWString(u"My Disc/a/b.mp3"), strText);
}

TEST_F(CRemovableDBTest, NamesPersistByteExact)
{
    // The backslash is stored as a slash, which is why My/Disc is expected in the file and after
    // loading.
    RMDB().SetVolumeName(kSerial, u"My\\Disc");
    RMDB().SetVolumeName(0xABCD, u"B");
    ASSERT_TRUE(RMDB().Save(NamesFile(), false));
    EXPECT_FALSE(RMDB().IsChanged());

    // After the eight signature bytes and two integers come pairs of serial text and name, by
    // ascending serial: 0xABCD was set last but stands first. The whole file takes 16 + 24 + 6 +
    // 24 + 18 = 88 bytes.
    std::vector<uint8_t> aExpected = {'Z', 'N', 'D', '-', '0', '0', '1', '8'};
    AppendInt(aExpected, 0);
    AppendInt(aExpected, 2);
    AppendString(aExpected, u"0x0000ABCD");
    AppendString(aExpected, u"B");
    AppendString(aExpected, u"0x1234ABCD");
    AppendString(aExpected, u"My/Disc");
    EXPECT_EQ(aExpected, ReadByteVector(NamesFile().ToUtf8()));

    // Nothing changed: nothing is written.
    EXPECT_FALSE(RMDB().Save(NamesFile(), false));

    CRemovableDB loaded(&Db());
    EXPECT_EQ(1, loaded.Load(NamesFile()));
    EXPECT_EQ(CWString(u"My/Disc"), loaded.GetVolumeName(kSerial, false));
    EXPECT_EQ(CWString(u"B"), loaded.GetVolumeName(0xABCD, false));
    // Names that come from a file do not count as changes, so loading alone does not cause a save.
    EXPECT_FALSE(loaded.IsChanged());
}

TEST_F(CRemovableDBTest, DamagedFileKeepsTheNamesReadBeforeTheDamage)
{
    RMDB().SetVolumeName(1, u"First");
    RMDB().SetVolumeName(2, u"Second");
    ASSERT_TRUE(RMDB().Save(NamesFile(), false));
    const std::filesystem::path path = NamesFile().ToUtf8();
    // Four bytes are the last two UTF-16 units of "Second", whose entry stands last. Its length
    // still says 6 while four units remain, so the whole name is dropped rather than shortened to
    // "Seco".
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4);

    CRemovableDB loaded(&Db());
    // Load returns 1 for a damaged file, and below for an absent one too, so its result does not
    // tell whether names were read.
    EXPECT_EQ(1, loaded.Load(NamesFile()));
    EXPECT_EQ(CWString(u"First"), loaded.GetVolumeName(1, false));
    EXPECT_TRUE(loaded.GetVolumeName(2, false).IsEmpty());
    EXPECT_TRUE(loaded.IsCDDrive(u"/dev/sr0"));

    CRemovableDB missing(&Db());
    EXPECT_EQ(1, missing.Load(LibraryFolder() + u"none.zrd"));
    EXPECT_EQ(CWString(u"Unnamed Disc"), missing.GetVolumeName(1, true));
}

TEST_F(CRemovableDBTest, FailedSaveReportsFailureAndStaysChanged)
{
    // A plain file stands where the path needs a folder, so the names file cannot be created
    // there.
    std::ofstream(HomePath() / "plain-file") << "x";
    const CWString strBadPath = CWString::FromUtf8((HomePath() / "plain-file" / "removable.zrd").string());
    RMDB().SetVolumeName(kSerial, u"Disc");
    EXPECT_FALSE(RMDB().Save(strBadPath, false));
    // The changed mark has to survive the failure; without it the next Save would find nothing to
    // write.
    EXPECT_TRUE(RMDB().IsChanged());
    EXPECT_TRUE(RMDB().Save(NamesFile(), false));
}

TEST_F(CRemovableDBTest, DrivesAreReadAtMostOnceInThreeSecondsAndNeverWhileBusy)
{
    const int nReads = m_provider.GetReadCount();
    EXPECT_EQ(kSerial, RMDB().GetDriveSerial(u"/dev/sr0"));
    EXPECT_EQ(kSerial, RMDB().GetDriveSerial(u"/dev/sr0"));
    // The two lookups together cost one read: the first refreshes the drives, the second falls
    // within the interval.
    EXPECT_EQ(nReads + 1, m_provider.GetReadCount());

    RMDB().SetDriveBusy(u"/dev/sr0", kDriveBusyRipping, true);
    m_provider.SetOpticalDisc(u"/dev/sr0", m_strMount, 0x5555, u"Other");
    PassRefreshInterval();
    // The disc was swapped and the interval is over, but the busy mark holds the old serial and
    // keeps the change unreported.
    EXPECT_EQ(kSerial, RMDB().GetDriveSerial(u"/dev/sr0"));
    EXPECT_FALSE(RMDB().HasVolumeChanged());

    RMDB().SetDriveBusy(u"/dev/sr0", kDriveBusyRipping, false);
    PassRefreshInterval();
    EXPECT_TRUE(RMDB().HasVolumeChanged());
    EXPECT_EQ(0x5555u, RMDB().GetDriveSerial(u"/dev/sr0"));
    // Runs the eject and the wait just before the query. A known drive without a disc gives the id
    // of serial 0, whereas an unknown drive, below, gives back its own name.
    EXPECT_EQ(CWString(u"(0x00000000):"), [&] {
        m_provider.EjectDisc(u"/dev/sr0");
        PassRefreshInterval();
        return RMDB().GetDriveVolumeId(u"/dev/sr0");
    }());
    EXPECT_EQ(CWString(u"/dev/sda"), RMDB().GetDriveVolumeId(u"/dev/sda"));
}

TEST_F(CRemovableDBTest, DriveListsPutTheLowestDriveFirst)
{
    // Ejecting from a drive the provider does not have yet adds it as an empty one, which yields
    // the three drives counted below. They are added out of order to show that the table's order
    // does not depend on it.
    m_provider.RemoveVolume(u"/dev/sr0");
    for (const char16_t* pszDrive : {u"/dev/sr5", u"/dev/sr3", u"/dev/sr4"})
        m_provider.EjectDisc(pszDrive);
    RMDB().RescanDrives();
    CWStringArray aDrives;
    CWStringArray aNames;
    RMDB().GetDriveLists(aDrives, aNames);
    ASSERT_EQ(3, aDrives.GetCount());
    EXPECT_EQ(CWString(u"/dev/sr3"), aDrives[0]);
    EXPECT_EQ(CWString(u"Compact Disc (/dev/sr3)"), aNames[0]);

    // A drive that went away rescans the table; one that is still known does not need to.
    m_provider.RemoveVolume(u"/dev/sr3");
    RMDB().OnDeviceChange(u"/dev/sr3", true);
    EXPECT_FALSE(RMDB().IsCDDrive(u"/dev/sr3"));
    EXPECT_TRUE(RMDB().IsCDDrive(u"/dev/sr4"));
}

TEST_F(CRemovableDBTest, LocationNamesOfNetworkDiscAndLocalPaths)
{
    RMDB().SetVolumeName(kSerial, u"My Disc");
    const CWString strHome = CWString::FromUtf8(HomePath().string());
    // The mount point of the home folder differs between machines, so the expected value is
    // computed instead of written down.
    const CWString strHomeMount = GetMountPointOfPath(strHome);
    ASSERT_TRUE(strHomeMount.IsNotEmpty());
    struct SCase {
        CWString strPath;
        bool bNetwork;
        CWString strLocation;
        const char* szWhy;
    };
    // The local cases expect the real mount point even for the file below the simulated disc: a
    // volume's name is given for the stored form with its serial, not for the full path.
    const SCase kCases[] = {
        {u"//nas/music/a.mp3", true, u"nas", "a network path names its server"},
        {u"//nas", true, u"nas", "a server alone"},
        {u"smb://nas/music/a.mp3", true, u"nas", "an smb address names its server"},
        {u"SMB://Nas/music", true, u"Nas", "the scheme in any case"},
        {u"(0x1234ABCD):/a/b.mp3", false, u"My Disc", "a disc path names its volume"},
        {u"(0x00000001):/a.mp3", false, u"Unnamed Disc", "a disc without a name"},
        {strHome + u"/media/x/a/b.mp3", false, strHomeMount, "a local file names its mount point"},
        {strHome + u"/nowhere/x.mp3", false, strHomeMount, "a missing file, by its nearest folder"},
        {u"/", false, u"/", "the root"},
        {u"music/a.mp3", false, u"MU", "not a path: its first two characters"},
        {u"/nas/a.mp3", false, u"/", "one slash is a local path"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.bNetwork, CRemovableDB::IsUNCPath(c.strPath));
        EXPECT_EQ(c.strLocation, RMDB().GetLocationName(c.strPath));
    }
}

TEST_F(CRemovableDBTest, WriterDrivesComeFromTheBurningSettings)
{
    // A failed ASSERT in here leaves the lambda alone, not the test, which would go on and fail at
    // a later check.
    const auto addWriter = [](const CWString& strName, const CWString& strDrive) {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"CD Writer\\" + strName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"DriveLetter", strDrive));
    };
    m_provider.EjectDisc(u"/dev/sr1");
    m_provider.EjectDisc(u"/dev/sr2");
    RMDB().RescanDrives();
    CWString strDrive;
    // This first question also marks the writers in the table, before any settings exist, and the
    // marks stay until a rescan.
    EXPECT_FALSE(RMDB().IsWriterDrive(u"/dev/sr2"));

    // The closing slash is there to show that the setting still matches the drive /dev/sr2.
    addWriter(u"/dev/sr2 ACME Burner", u"/dev/sr2/");
    addWriter(u"/dev/sr9 Gone", u"/dev/sr9");
    // The drives were marked already: the new settings count from the next rescan on.
    EXPECT_FALSE(RMDB().IsWriterDrive(u"/dev/sr2"));
    RMDB().RescanDrives();
    // The order matters: the rescan has dropped the marks, and FindWriterDrive just reads them.
    // The IsWriterDrive call that follows sets them again, after which the same search succeeds.
    EXPECT_FALSE(RMDB().FindWriterDrive(strDrive)) << "FindWriterDrive marks nothing itself";
    EXPECT_TRUE(RMDB().IsWriterDrive(u"/dev/sr2"));
    EXPECT_FALSE(RMDB().IsWriterDrive(u"/dev/sr1"));
    EXPECT_FALSE(RMDB().IsWriterDrive(u"/dev/sr9")) << "a writer that is not in the table";
    ASSERT_TRUE(RMDB().FindWriterDrive(strDrive));
    EXPECT_EQ(CWString(u"/dev/sr2"), strDrive);
}
