// The library check of an import run on a real folder tree: which records are missing or
// changed, the repair of moved files, and the removals with their guard.

#include "tools/library/LibraryCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "tools/library/PathDrives.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the program side of a check. The number of item texts received serves as its
// clock, so a stop falls at an exact item without threads or timing.
class CRecordingHost final : public ILibraryCheckHost {
public:
    // A negative limit means no stop at all. With a limit of 2 the answer turns true as soon as
    // two items have been announced and stays true.
    bool IsStopRequested() const override { return m_nStopAfterItems >= 0 && m_nItems >= m_nStopAfterItems; }
    void SetProgressItemText(const CWString&) override { ++m_nItems; }
    bool IsBeingDownloaded(int nKey) override { return nKey == m_nDownloadingKey; }

    int m_nStopAfterItems = -1;
    int m_nItems = 0;
    int m_nDownloadingKey = -2;
};

// Gives each test an empty library inside the test home, with just the fields the records here use
// and a path rule in place of the machine's real drives.
class LibraryCheckTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below already build on HomePath().
        CHalvoraTest::SetUp();
        fs::create_directories(HomePath() / "Library");
        m_spDatabase = std::make_unique<HVDB>(u"Test", Text(HomePath() / "Library") + u"/");
        m_spDatabase->SetMergeBuiltInFields(false);
        const std::map<const char16_t*, int> mapFields = {
            {u"Filename", TypePath},           {u"File Size", TypeFileSize}, {u"File Type", TypeString},
            {u"Artist", TypeString},           {u"Album", TypeString},       {u"Name", TypeString},
            {u"Media Type", TypeString},       {u"Play Count", TypeInteger}, {u"Playback Range", TypeString},
            {u"Date Modified", TypeTimestamp},
        };
        // The map is keyed by pointer, so it runs in order of address, not of text. The fields are
        // therefore added in no fixed order, and no test may depend on their positions.
        for (const auto& [pszName, nType] : mapFields) {
            // The fixture keeps no pointer to the field and never deletes it; from AddField on it
            // belongs to the library's field array.
            auto* pField = new CLibraryField(m_spDatabase.get());
            pField->m_strName = pField->m_strDisplayName = pszName;
            pField->m_nDataType = nType;
            m_spDatabase->GetFieldArray()->AddField(pField, MergeNone);
        }
        // The home folder stands for a fixed disk, /media/usb for an unplugged stick.
        InstallPathDriveProvider([](const CWString& strPath) {
            // The answer depends on the text of the path alone. Anything outside /media/, a stream
            // address included, counts as being on a fixed disk.
            return strPath.View().starts_with(u"/media/") ? EPathDrive::Absent : EPathDrive::Fixed;
        });
    }
    void TearDown() override
    {
        // The provider is global to the process, so it has to be taken out here or later tests
        // would see these made-up drives.
        InstallPathDriveProvider(nullptr);
        // The library's folder lies in the test home, so the library goes before the base class
        // ends the test.
        m_spDatabase.reset();
        CHalvoraTest::TearDown();
    }

    static CWString Text(const fs::path& path) { return CWString::FromUtf8(path.string()); }
    fs::path Music(const std::string& strName) const { return HomePath() / "music" / strName; }

    // A record of the path with tags; the file is written when bOnDisk.
    CMediaFile* Record(const fs::path& path, bool bOnDisk, const CWString& strName = u"Song", int64_t nSize = 100,
                       uint32_t nFlags = kSavedInLibrary)
    {
        // The file gets exactly nSize bytes, so the size on disk agrees with the File Size stored
        // below. Records of several gigabytes have to pass false here, or the bytes would really
        // be written.
        if (bOnDisk) {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << std::string(size_t(nSize), 'x');
        }
        // The record is created inside the library's file map. The returned pointer is for use in
        // the test and is not to be deleted.
        CMediaFile* pRecord = m_spDatabase->GetFileMap()->CreateFile(kSourceLibrary, nFlags);
        pRecord->SetString(u"Filename", Text(path), false);
        pRecord->SetInt64(u"File Size", nSize, false);
        pRecord->SetString(u"File Type", u"mp3", false);
        pRecord->SetString(u"Artist", u"Band", false);
        pRecord->SetString(u"Album", u"Record", false);
        pRecord->SetString(u"Name", strName, false);
        struct stat st {};
        // Takes the time from the file just written, in whole seconds, so that a fresh record
        // counts as unchanged. Without a file the field stays unset.
        if (bOnDisk && ::stat(path.c_str(), &st) == 0)
            pRecord->SetInt64(u"Date Modified", st.st_mtim.tv_sec, false);
        return pRecord;
    }

    // The keys of a list.
    static std::vector<int> Keys(const CMediaInfoArray& list)
    {
        // Keeps the order of the list, which the pairing test compares; tests that don't care
        // about order sort the result themselves.
        std::vector<int> aKeys;
        for (int i = 0; i < list.GetCount(); ++i)
            aKeys.push_back(list.GetKeyAt(i));
        return aKeys;
    }

    // Does a whole check with fresh lists of missing and changed records, which are dropped at the
    // end. What a test can look at afterwards is the result, the library and the imported list,
    // which the check may shorten.
    SLibraryCheckResult Run(const SLibraryCheckSettings& settings, CMediaInfoArray& imported,
                            const std::unordered_set<int>& seen = {})
    {
        CMediaInfoArray missing(m_spDatabase.get());
        CMediaInfoArray changed(m_spDatabase.get());
        CLibraryCheck check(m_spDatabase.get(), settings, m_host);
        return check.Run(imported, missing, changed, seen);
    }

    bool InLibrary(int nKey) { return m_spDatabase->GetFileMap()->GetFile(nKey) != nullptr; }

    std::unique_ptr<HVDB> m_spDatabase;
    // Lives as long as the test object, so its item count and settings carry over from one check
    // to the next within a test. They even survive a test calling TearDown and SetUp itself, while
    // the library above is replaced.
    CRecordingHost m_host;
};

// Runs three settings over the same four records. Under the drive rule a file on the absent stick
// is not held missing, unless its record carries kSavedRemoved; with the repair on, the drive
// makes no difference; with it off, nothing is listed.
TEST_F(LibraryCheckTest, TheDriveRuleKeepsFilesOfUnreachableDrivesAndFindsFilesGoneFromReachableFolders)
{
    CMediaFile* pPresent = Record(Music("here.mp3"), true);
    CMediaFile* pGoneFromFixed = Record(Music("gone.mp3"), false);
    CMediaFile* pOnStick = Record("/media/usb/music/song.mp3", false);
    CMediaFile* pRemovedOnStick = Record("/media/usb/music/old.mp3", false, u"Old", 100, kSavedRemoved);

    struct {
        int nFixBrokenLinks;
        std::vector<int> aMissing;
    } kCases[] = {
        {kFixBrokenLinksDriveRule, {pGoneFromFixed->GetKey(), pRemovedOnStick->GetKey()}},
        {kFixBrokenLinksOn, {pGoneFromFixed->GetKey(), pOnStick->GetKey(), pRemovedOnStick->GetKey()}},
        {kFixBrokenLinksOff, {}},
    };
    // The cases share one library. This works because GetMissingAndUpdateFiles fills the lists and
    // leaves the records in place; a removal here would starve the later cases.
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.nFixBrokenLinks);
        CMediaInfoArray missing(m_spDatabase.get());
        CMediaInfoArray changed(m_spDatabase.get());
        SLibraryCheckSettings settings;
        settings.nFixBrokenLinks = test.nFixBrokenLinks;
        CLibraryCheck check(m_spDatabase.get(), settings, m_host);
        ASSERT_TRUE(check.GetMissingAndUpdateFiles(missing, changed, {}));
        std::vector<int> aMissing = Keys(missing);
        // The order in which missing records are found is not part of this test, so both sides are
        // sorted before they are compared.
        std::sort(aMissing.begin(), aMissing.end());
        std::vector<int> aExpected = test.aMissing;
        std::sort(aExpected.begin(), aExpected.end());
        EXPECT_EQ(aExpected, aMissing);
        EXPECT_TRUE(Keys(changed).empty());
    }
    (void)pPresent;
}

// The old record survives with its key and play count and takes over the new path, while the
// record made by the import is dropped. Keeping the new one instead would lose the 7 plays.
TEST_F(LibraryCheckTest, AMovedFileRepointsTheOldRecordWhichKeepsItsPlayCount)
{
    CMediaFile* pOld = Record(Music("old folder/song.mp3"), false);
    pOld->SetInt64(u"Play Count", 7, false);
    // Has the same title, size of 100 bytes and type as the old record, by the defaults of Record.
    // That agreement is what makes the two a pair; the folders differ.
    CMediaFile* pNew = Record(Music("new folder/song.mp3"), true);
    const int nOldKey = pOld->GetKey();
    const int nNewKey = pNew->GetKey();
    CMediaInfoArray imported(m_spDatabase.get());
    imported.Append(nNewKey);

    const SLibraryCheckResult result = Run({}, imported, {nNewKey});

    EXPECT_EQ(1, result.nFixed);
    EXPECT_EQ(0, result.astrRemoved.GetCount());
    // Only the record goes. The file it described must stay, as the repaired record now points to
    // it, which the last line of the test checks.
    EXPECT_FALSE(InLibrary(nNewKey));
    ASSERT_TRUE(InLibrary(nOldKey));
    // Looked up again by key, so the checks see what the library holds now and do not lean on the
    // pointer from before the run.
    CMediaFile* pRepaired = m_spDatabase->GetFileMap()->GetFile(nOldKey);
    EXPECT_EQ(Text(Music("new folder/song.mp3")), pRepaired->GetString(u"Filename"));
    EXPECT_EQ(7, pRepaired->GetInt(u"Play Count"));
    // The key of the dropped record must leave the list too, or the caller would go on with a key
    // that leads to no record.
    EXPECT_EQ(0, imported.GetCount());
    EXPECT_TRUE(fs::exists(Music("new folder/song.mp3")));
}

// Calls the repair step alone, with both lists filled by hand, so that their order is known. Two
// equal songs are missing and two are imported, and the outcome shows which goes with which.
TEST_F(LibraryCheckTest, RepairsPairTheLaterImportWithTheLaterMissingAndNeedTitleSizeAndType)
{
    const int nMissingFirst = Record(Music("a/1.mp3"), false)->GetKey();
    const int nMissingSecond = Record(Music("a/2.mp3"), false)->GetKey();
    // Differs from its counterpart b/3.mp3 by a single byte, 3,000,000,000 against 3,000,000,001.
    // Sizes cut down to the largest 32-bit value, 2,147,483,647, would look equal and lead to a
    // wrong repair.
    const int nOtherSize = Record(Music("a/3.mp3"), false, u"Other", 3'000'000'000)->GetKey();
    // Agrees with b/4.mp3 in size and type and has the same empty name, yet must not be paired: an
    // empty title is no evidence of the same song.
    const int nUntitled = Record(Music("a/4.mp3"), false, u"")->GetKey();
    const int nImportedFirst = Record(Music("b/1.mp3"), true)->GetKey();
    const int nImportedSecond = Record(Music("b/2.mp3"), true)->GetKey();
    // Above 2 GiB the sizes differ: no repair of a file that is not the same.
    CMediaFile* pBig = Record(Music("b/3.mp3"), false, u"Other", 3'000'000'001);
    const int nUntitledImport = Record(Music("b/4.mp3"), true, u"")->GetKey();
    CMediaInfoArray imported(m_spDatabase.get());
    // The order counts: of the two equal songs, b/2.mp3 comes after b/1.mp3 here, just as a/2.mp3
    // comes after a/1.mp3 in the missing list.
    for (int nKey : {nImportedFirst, nImportedSecond, pBig->GetKey(), nUntitledImport})
        imported.Append(nKey);
    CMediaInfoArray missing(m_spDatabase.get());
    for (int nKey : {nMissingFirst, nMissingSecond, nOtherSize, nUntitled})
        missing.Append(nKey);
    CMediaInfoArray changed(m_spDatabase.get());
    int nFixed = 0;
    CLibraryCheck check(m_spDatabase.get(), {}, m_host);

    ASSERT_TRUE(check.FixBrokenLinks(imported, missing, changed, nFixed));

    EXPECT_EQ(2, nFixed);
    EXPECT_EQ(Text(Music("b/2.mp3")), m_spDatabase->GetFileMap()->GetFile(nMissingSecond)->GetString(u"Filename"));
    EXPECT_EQ(Text(Music("b/1.mp3")), m_spDatabase->GetFileMap()->GetFile(nMissingFirst)->GetString(u"Filename"));
    // Repaired keys have left both lists, and the ones left over keep their order. The caller can
    // treat what remains as truly missing and truly new.
    EXPECT_EQ((std::vector<int>{nOtherSize, nUntitled}), Keys(missing));
    EXPECT_EQ((std::vector<int>{pBig->GetKey(), nUntitledImport}), Keys(imported));
    // The repaired records are listed under their old keys in the order of repair: the later pair,
    // a/2 with b/2, comes before a/1 with b/1.
    EXPECT_EQ((std::vector<int>{nMissingSecond, nMissingFirst}), Keys(changed));
}

// With 100 records the limit lies at 10 broken ones: 10 in the background remove nothing, 9 are
// removed, and the same 10 go when the check runs in the foreground. This keeps an unattended run
// from emptying a library whose folder is merely out of reach.
TEST_F(LibraryCheckTest, ABackgroundRemovalStopsWhenATenthOfTheLibraryIsBroken)
{
    struct {
        int nBroken;
        bool bBackground;
        int nRemoved;
    } kCases[] = {{10, true, 0}, {9, true, 9}, {10, false, 10}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.nBroken << (test.bBackground ? " background" : " foreground"));
        // Each case needs a full library of 100 again, so the fixture is rebuilt by hand. The
        // calls stay balanced, because the framework's own TearDown at the end closes the last
        // SetUp.
        TearDown();
        SetUp();
        // Records below nBroken get no file, so the first 9 or 10 are the missing ones and the
        // rest exist on disk.
        for (int i = 0; i < 100; ++i)
            Record(Music(std::to_string(i) + ".mp3"), i >= test.nBroken);
        SLibraryCheckSettings settings;
        settings.bBackground = test.bBackground;
        CMediaInfoArray imported(m_spDatabase.get());
        const SLibraryCheckResult result = Run(settings, imported);
        // The count of missing records is reported even when the guard holds the removal back, so
        // a caller can still tell the user about them.
        EXPECT_EQ(test.nBroken, result.nMissing);
        EXPECT_EQ(test.nRemoved, result.astrRemoved.GetCount());
    }
}

// None of the four files exists, so a full run would find all of them missing. The stop after two
// leaves a half-made list, and acting on it would be wrong.
TEST_F(LibraryCheckTest, AStoppedCheckRemovesAndRepairsNothing)
{
    for (int i = 0; i < 4; ++i)
        Record(Music(std::to_string(i) + ".mp3"), false);
    m_host.m_nStopAfterItems = 2;
    CMediaInfoArray imported(m_spDatabase.get());

    const SLibraryCheckResult result = Run({}, imported);

    EXPECT_TRUE(result.bStopped);
    // The two records handled before the stop are still counted, but the library keeps all four.
    EXPECT_EQ(2, result.nMissing);
    EXPECT_EQ(0, result.astrRemoved.GetCount());
    EXPECT_EQ(4, m_spDatabase->GetFileMap()->GetCount());
}

TEST_F(LibraryCheckTest, ChangedFilesAndTheRecordsTheCheckLeavesAlone)
{
    CMediaFile* pChanged = Record(Music("changed.mp3"), true);
    // The file holds 100 bytes, so a stored size of 5 makes this record differ from the disk. The
    // same trick is used on the two further records below that must nevertheless be left alone.
    pChanged->SetInt64(u"File Size", 5, false);
    CMediaFile* pSame = Record(Music("same.mp3"), true);
    CMediaFile* pRange = Record(Music("cue.flac"), true);
    // With the suffix the text names no file on disk. The record must still not be listed as
    // missing, nor as changed despite its wrong size, even under a forced update.
    pRange->SetString(u"Filename", Text(Music("cue.flac")) + u";1", false);
    pRange->SetString(u"Playback Range", u"0-100", false);
    pRange->SetInt64(u"File Size", 5, false);
    CMediaFile* pDownloading = Record(Music("downloading.mp3"), false);
    // The file is absent, so nothing but the host's answer keeps this record off the missing list.
    m_host.m_nDownloadingKey = pDownloading->GetKey();
    // A stream address has no file behind it, and the path rule of the fixture calls its drive
    // fixed. It is still expected to be left out of both lists.
    CMediaFile* pUrl = Record("http://host/stream.mp3", false);
    // Edited, its tags not yet written: the file's tags are older than the library's values.
    CMediaFile* pEdited = Record(Music("edited.mp3"), true);
    pEdited->SetInt64(u"File Size", 5, false);
    pEdited->MarkPendingTagWrite(CWString(), kTagChangeOther, u"Album");
    (void)pSame;
    (void)pUrl;

    // A forced update works without the update flag and also takes same.mp3, whose size and date
    // agree with the disk. The range, download, stream and edited records stay out in each case.
    struct {
        bool bUpdate;
        bool bForce;
        std::vector<int> aChanged;
    } kCases[] = {
        {true, false, {pChanged->GetKey()}},
        {false, false, {}},
        {false, true, {pChanged->GetKey(), pSame->GetKey()}},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.bUpdate << test.bForce);
        SLibraryCheckSettings settings;
        settings.bUpdateForExternalChanges = test.bUpdate;
        settings.bForceUpdate = test.bForce;
        CMediaInfoArray missing(m_spDatabase.get());
        CMediaInfoArray changed(m_spDatabase.get());
        CLibraryCheck check(m_spDatabase.get(), settings, m_host);
        ASSERT_TRUE(check.GetMissingAndUpdateFiles(missing, changed, {}));
        std::vector<int> aChanged = Keys(changed);
        std::sort(aChanged.begin(), aChanged.end());
        // The expected keys are not sorted here. They stand in the order of creation, so the
        // comparison counts on changed.mp3 having a lower key than same.mp3.
        EXPECT_EQ(test.aChanged, aChanged);
        EXPECT_TRUE(Keys(missing).empty());
    }
}

} // namespace
