// Records and the files on disk: disk facts, the missing state, the file-changed test and
// values taken from a file's information.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/DateTime.h"
#include "library/fields/FieldArray.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

namespace fs = std::filesystem;

// Replaces real tag reading with values held in a map, and checks what a record takes from the
// disk and from a file's information. CFakeMapInfo answers values by field name, and
// CFakeMapAnalyzer hands out such an info for its one entry. Some tests pass an info straight to
// UpdateFromFileInfo; others install the analyzer through SetTagAnalyzerFactory and let
// UpdateFromFile decide whether to open the file. An installed factory stays in force until it is
// replaced, so TearDown clears it.
class CFakeMapInfo final : public CAnalyzerInfo {
public:
    CFakeMapInfo(std::map<std::u16string, std::u16string> mapValues, fs::path pathPicture)
        : m_mapValues(std::move(mapValues)), m_pathPicture(std::move(pathPicture))
    {
    }
    CWString GetFileName() const override { return CWString(); }
    CWString GetInfoString(const CWString& strName) const override
    {
        // A name that is not in the map reads as an empty text, so a test lists only the values it
        // is about.
        const auto it = m_mapValues.find(std::u16string(strName.View()));
        return it == m_mapValues.end() ? CWString() : CWString(it->second);
    }
    void SetInfoString(const CWString& strName, const CWString& strValue) override
    {
        m_mapValues[std::u16string(strName.View())] = std::u16string(strValue.View());
    }
    // Writes the picture file at the moment it is asked for and leaves it to the caller, which
    // lets a test see whether the caller deletes it.
    CWString ExtractPictureToFile() override
    {
        if (m_pathPicture.empty())
            return CWString();
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(m_pathPicture) << "jpeg";
        return CWString::FromUtf8(m_pathPicture.string());
    }

private:
    std::map<std::u16string, std::u16string> m_mapValues;
    // Where the picture is written; an empty path stands for a file without a picture.
    fs::path m_pathPicture;
};

// Plays a media file with a single entry. Each GetInfo call copies the map into a new info, so a
// value set in one info does not reach the next.
class CFakeMapAnalyzer final : public CTagAnalyzer {
public:
    explicit CFakeMapAnalyzer(std::map<std::u16string, std::u16string> mapValues) : m_mapValues(std::move(mapValues)) {}
    // Must agree with GetInfo, which gives an info for entry 0 and null for another index.
    int GetEntryCount() const override { return 1; }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        return nEntry == 0 ? std::make_unique<CFakeMapInfo>(m_mapValues, fs::path()) : nullptr;
    }
    bool SaveInfo(CAnalyzerInfo&) override { return false; }

private:
    std::map<std::u16string, std::u16string> m_mapValues;
};

// Adds the fields that disk facts and tag values go into. Their types matter, because the type
// decides how a text from the file is stored.
class CMediaFileDiskTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Image File", TypeImageFile);
        AddField(u"Date", TypeDate);
        AddField(u"Date Modified", TypeTimestamp);
        AddField(u"Date Created", TypeTimestamp);
        AddField(u"File Size", TypeFileSize);
        AddField(u"Playback Range");
        AddField(u"Protection Type");
        AddField(u"Rating", TypeDecimal);
        AddField(u"Mood");
        AddField(u"Tempo");
        AddField(u"Custom 1");
    }
    void TearDown() override
    {
        // The factories set by the tests hold references to local counters, so they must be gone
        // before another test could call them.
        SetTagAnalyzerFactory({});
        CLibraryTest::TearDown();
    }

    // A file of nBytes bytes whose last-write time is nSeconds since 1970.
    CWString MakeFile(const char* szName, size_t nBytes, int64_t nSeconds)
    {
        const fs::path path = HomePath() / szName;
        // Opening the stream truncates an existing file, so a second call with the same name gives
        // that file a new size.
        std::ofstream(path) << std::string(nBytes, 'x');
        // This comes after the write, which would itself move the time to now. from_sys converts
        // to the file clock, whose starting point may differ from that of the system clock.
        fs::last_write_time(path, fs::file_time_type::clock::from_sys(
                                      std::chrono::system_clock::time_point(std::chrono::seconds(nSeconds))));
        return CWString::FromUtf8(path.string());
    }

    // The path need not exist: some tests name a file that comes later or never.
    CMediaFile* AddFileRecord(const CWString& strPath)
    {
        CMediaFile* pRecord = AddRecord();
        pRecord->SetString(u"Filename", strPath, false);
        return pRecord;
    }
};

TEST_F(CMediaFileDiskTest, RefreshFileInfoReadsTimeAndSize)
{
    // 4102444800 is more than a signed 32-bit number holds (2147483647), so a time cut to 32 bits
    // would show.
    CMediaFile* pRecord = AddFileRecord(MakeFile("a.mp3", 1234, 4102444800LL));
    EXPECT_TRUE(pRecord->RefreshFileInfo());
    EXPECT_EQ(4102444800LL, pRecord->GetInt64(u"Date Modified"));
    EXPECT_EQ(1234, pRecord->GetInt64(u"File Size"));
}

TEST_F(CMediaFileDiskTest, RefreshFileInfoKeepsTheSizeOfARange)
{
    CMediaFile* pRecord = AddFileRecord(MakeFile("a.mp3", 1234, 1000000));
    pRecord->SetString(u"Playback Range", u"1000-2000", false);
    // 77 differs from the 1234 bytes on disk, so an overwritten size would show. A record with a
    // playback range stands for a part of the file, and only its time is refreshed.
    pRecord->SetString(u"File Size", u"77", false);
    EXPECT_TRUE(pRecord->RefreshFileInfo());
    EXPECT_EQ(1000000, pRecord->GetInt64(u"Date Modified"));
    EXPECT_EQ(77, pRecord->GetInt64(u"File Size"));
}

TEST_F(CMediaFileDiskTest, IsMissingCachesItsAnswer)
{
    const CWString strPath = CWString::FromUtf8((HomePath() / "later.mp3").string());
    CMediaFile* pRecord = AddFileRecord(strPath);
    // Starts as true, so the false below must come from the call.
    bool bChecked = true;
    // The first argument asks for a fresh look and the second limits the answer to the cache. A
    // record never checked counts as present then.
    EXPECT_FALSE(pRecord->IsMissing(false, true, &bChecked)) << "cached only: the disk is not asked";
    EXPECT_FALSE(bChecked);
    // One bit says that the disk was asked, the other that the file was not there, so "not known"
    // and "present" stay apart.
    const uint32_t kMissingBits = kStateMissingChecked | kStateMissing;
    EXPECT_EQ(0u, pRecord->GetStateFlags() & kMissingBits);

    EXPECT_TRUE(pRecord->IsMissing(false, false));
    EXPECT_EQ(kMissingBits, pRecord->GetStateFlags() & kMissingBits);
    MakeFile("later.mp3", 1, 1000000);
    EXPECT_TRUE(pRecord->IsMissing(false, false)) << "checked before: the cached answer";
    // Only the forced call notices the file made above. It clears kStateMissing and leaves the
    // checked bit set.
    EXPECT_FALSE(pRecord->IsMissing(true, false, &bChecked));
    EXPECT_TRUE(bChecked);
    EXPECT_EQ(kStateMissingChecked, pRecord->GetStateFlags() & kMissingBits);
}

TEST_F(CMediaFileDiskTest, AddressesAreNeverMissing)
{
    CMediaFile* pRecord = AddFileRecord(u"http://host/stream.mp3");
    // A forced check with the disk allowed still answers false, since a stream address names no
    // file to look for.
    EXPECT_FALSE(pRecord->IsMissing(true, false));
}

TEST_F(CMediaFileDiskTest, HasFileChangedForgivesTimeZoneShifts)
{
    CMediaFile* pRecord = AddRecord();
    pRecord->SetInt64(u"Date Modified", 4102444800LL, false);
    pRecord->SetInt64(u"File Size", 5000, false);
    struct SCase {
        // Seconds added to the record's stored time to give the time of the file.
        int64_t nTimeDelta;
        int64_t nSize;
        bool bChanged;
        const char* szWhy;
    };
    // With an unchanged size, a shift of 7 * 3600 = 25200 seconds still passes as the same file,
    // while 28800 does not. Only whole hours forward are forgiven: 1800 and -3600 count as
    // changes. Another size counts as a change even together with a forgivable shift.
    const SCase kCases[] = {
        {0, 5000, false, "same time and size"},
        {0, 5001, true, "another size"},
        {3600, 5000, false, "one hour later"},
        {7 * 3600, 5000, false, "seven hours later"},
        {8 * 3600, 5000, true, "eight hours is no zone shift"},
        {-3600, 5000, true, "an earlier time"},
        {1800, 5000, true, "half an hour"},
        {3600, 4000, true, "an hour later with another size"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.bChanged, HasFileChanged(pRecord, 4102444800LL + c.nTimeDelta, c.nSize));
    }
}

TEST_F(CMediaFileDiskTest, InformationValuesAreStoredByDataType)
{
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Protection Type", u"DRM", false);
    // Artist loses the spaces around it, Track # is cut to 7 and not rounded to 8, Rating keeps
    // six significant digits, and the file size needs more than 32 bits. Protection Type is
    // absent, so it reads as empty.
    CFakeMapInfo info(
        {{u"Artist", u"  Abba "}, {u"Track #", u"7.9"}, {u"Rating", u"1.2345678"}, {u"File Size", u"5000000000"}},
        fs::path());
    EXPECT_TRUE(pRecord->UpdateFromFileInfo(&info, false, false, false));
    EXPECT_EQ(CWString(u"Abba"), pRecord->GetString(u"Artist"));
    EXPECT_EQ(CWString(u"7"), pRecord->GetString(u"Track #"));
    EXPECT_EQ(CWString(u"1.23457"), pRecord->GetString(u"Rating"));
    EXPECT_EQ(5000000000LL, pRecord->GetInt64(u"File Size"));
    EXPECT_TRUE(pRecord->IsFieldEmpty(u"Protection Type")) << "an empty protection type clears it";
    EXPECT_EQ(nullptr, pRecord->GetPendingTagWrite()) << "taken without notification";
    // Without an info and without the last argument, which fills defaults, there is nothing to
    // take.
    EXPECT_FALSE(pRecord->UpdateFromFileInfo(nullptr, false, false, false));
}

TEST_F(CMediaFileDiskTest, TagDatesAreReadAsDateTexts)
{
    CDateTime year;
    ASSERT_TRUE(year.SetParts(2004, 1, 1));
    CDateTime day;
    ASSERT_TRUE(day.SetParts(2005, 9, 5));
    struct SCase {
        const char16_t* pszTag;
        // The expected day count; a CDateTime converts to it, and 0 stands for no date.
        double dDate;
        const char* pszWhy;
    };
    // 2004 would also be a valid day count, so a lone year has to be told apart from a number such
    // as 38597.5, which must stay as it is.
    const SCase kCases[] = {
        {u"2004", year, "a year alone is its first day, not day 2004"},
        {u"2005-09-05", day, "a date text"},
        {u"38597.5", 38597.5, "the library's own day count, as its tag writer leaves it"},
        {u"sometime", 0.0, "no date"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // A new record for each case, so a text that is no date reads as 0 and not as the date of
        // the case before.
        CMediaFile* pRecord = AddRecord();
        CFakeMapInfo info({{u"Date", c.pszTag}}, fs::path());
        pRecord->UpdateFromFileInfo(&info, false, false, false);
        EXPECT_DOUBLE_EQ(c.dDate, pRecord->GetNumber(u"Date"));
    }
}

TEST_F(CMediaFileDiskTest, OnlyEmptyStillTakesMediaTypeImageFileAndCustomFields)
{
    CMediaFile* pRecord = AddRecord();
    for (const char16_t* pszField : {u"Artist", u"Media Type", u"Image File", u"Custom 1"})
        pRecord->SetString(pszField, u"old", false);
    // A picture that exists: one that does not resolve is cleared after the values are taken.
    const fs::path picture = HomePath() / "c.jpg";
    std::ofstream(picture) << "picture";
    const CWString strPicture = CWString::FromUtf8(picture.string());
    CFakeMapInfo info({{u"Artist", u"Abba"},
                       {u"Media Type", u"Audio"},
                       {u"Image File", strPicture.GetString()},
                       {u"Custom 1", u"new"},
                       {u"Album", u"Gold"}},
                      fs::path());
    // The second argument limits the update to empty fields. Artist has a value and keeps it,
    // Album is empty and is filled, and the other three are replaced although they hold "old".
    pRecord->UpdateFromFileInfo(&info, true, false, false);
    EXPECT_EQ(CWString(u"old"), pRecord->GetString(u"Artist"));
    EXPECT_EQ(CWString(u"Gold"), pRecord->GetString(u"Album"));
    EXPECT_EQ(CWString(u"Audio"), pRecord->GetString(u"Media Type"));
    EXPECT_EQ(strPicture, pRecord->GetString(u"Image File"));
    EXPECT_EQ(CWString(u"new"), pRecord->GetString(u"Custom 1"));
}

TEST_F(CMediaFileDiskTest, TaggingFieldsComeAsASet)
{
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Tempo", u"Fast", false);
    // The info has a Mood but no Tempo. Tempo is taken along with it all the same, so the old
    // "Fast" is cleared and does not stay beside a Mood from another source.
    CFakeMapInfo info({{u"Mood", u"Happy"}}, fs::path());
    pRecord->UpdateFromFileInfo(&info, false, false, false);
    EXPECT_EQ(CWString(u"Happy"), pRecord->GetString(u"Mood"));
    EXPECT_TRUE(pRecord->IsFieldEmpty(u"Tempo"));
}

TEST_F(CMediaFileDiskTest, AnEmbeddedPictureStaysInTheFile)
{
    CMediaFile* pRecord = AddRecord();
    const fs::path pathPicture = HomePath() / "picture.tmp";
    CFakeMapInfo info({}, pathPicture);
    pRecord->UpdateFromFileInfo(&info, false, false, false);
    // The record notes that the picture is inside the media file and does not keep the path of the
    // temporary copy, which is about to go.
    EXPECT_EQ(CWString(u"INTERNAL"), pRecord->GetString(u"Image File"));
    EXPECT_FALSE(fs::exists(pathPicture)) << "the temporary picture is deleted";
}

TEST_F(CMediaFileDiskTest, FillDefaultsDatesAlbumsAndNames)
{
    // No file is needed at this path: the defaults come from the record's own fields and from the
    // text of the path.
    CMediaFile* pImage = AddFileRecord(u"/photos/Beach Day.jpg");
    pImage->SetString(u"Media Type", u"Image", false);
    pImage->SetInt64(u"Date Created", 1700000000, false);
    // A null info with the last argument true fills in what is missing: Date from Date Created,
    // Album from that date in the locale's form, and Name from the file name without its
    // extension.
    pImage->UpdateFromFileInfo(nullptr, false, false, true);
    const CDateTime date = CDateTime::FromUnixTime(1700000000);
    EXPECT_DOUBLE_EQ(date.GetValue(), pImage->GetNumber(u"Date"));
    CWString strLocaleDate;
    date.FormatLocale(strLocaleDate);
    EXPECT_EQ(strLocaleDate, pImage->GetString(u"Album"));
    EXPECT_EQ(CWString(u"Beach Day"), pImage->GetString(u"Name"));

    CMediaFile* pAudio = AddFileRecord(u"/music/Song.mp3");
    pAudio->SetString(u"Media Type", u"Audio", false);
    // A date from the disk is at hand here too, yet for audio neither Date nor Album is made from
    // it.
    pAudio->SetInt64(u"Date Modified", 1700000000, false);
    pAudio->UpdateFromFileInfo(nullptr, false, false, true);
    EXPECT_TRUE(pAudio->IsFieldEmpty(u"Date")) << "audio files keep their own dates";
    EXPECT_TRUE(pAudio->IsFieldEmpty(u"Album"));
    EXPECT_EQ(CWString(u"Song"), pAudio->GetString(u"Name"));
}

TEST_F(CMediaFileDiskTest, UpdateFromFileReadsOnlyChangedFilesUnlessForced)
{
    int nOpened = 0;
    // The count tells a real read from a skipped one, which the record's values alone would not
    // show.
    SetTagAnalyzerFactory([&nOpened](const CWString&, bool) -> std::unique_ptr<CTagAnalyzer> {
        ++nOpened;
        return std::make_unique<CFakeMapAnalyzer>(std::map<std::u16string, std::u16string>{{u"Artist", u"Abba"}});
    });
    CMediaFile* pRecord = AddFileRecord(MakeFile("a.mp3", 10, 1000000));
    // Brings the stored time and size in line with the file, so the next call sees no difference
    // and opens nothing.
    pRecord->RefreshFileInfo();
    EXPECT_FALSE(pRecord->UpdateFromFile(false, false, false)) << "unchanged since last read";
    EXPECT_EQ(0, nOpened);

    // Sets the checked bit, so the test can see that reading the file drops the cached missing
    // state.
    pRecord->IsMissing(true, false);
    EXPECT_TRUE(pRecord->UpdateFromFile(true, false, false));
    EXPECT_EQ(1, nOpened);
    EXPECT_EQ(CWString(u"Abba"), pRecord->GetString(u"Artist"));
    EXPECT_EQ(0u, pRecord->GetStateFlags() & (kStateMissingChecked | kStateMissing));

    // The time stays at 1000000, so the step from 10 to 20 bytes alone makes the file count as
    // changed.
    MakeFile("a.mp3", 20, 1000000);
    EXPECT_TRUE(pRecord->UpdateFromFile(false, false, false)) << "the size changed";
    EXPECT_EQ(20, pRecord->GetInt64(u"File Size"));
}

TEST_F(CMediaFileDiskTest, UpdateFromFileOfAMissingFileReadsNothing)
{
    int nOpened = 0;
    SetTagAnalyzerFactory([&nOpened](const CWString&, bool) -> std::unique_ptr<CTagAnalyzer> {
        ++nOpened;
        return nullptr;
    });
    CMediaFile* pRecord = AddFileRecord(CWString::FromUtf8((HomePath() / "gone.mp3").string()));
    // Even a forced update stops before an analyzer is asked for when the file is not there.
    EXPECT_FALSE(pRecord->UpdateFromFile(true, false, false));
    EXPECT_EQ(0, nOpened);
}

} // namespace
