// An import of many new files makes each record whole in one call: the records hold what a
// record made field by field from the same information holds, and the stores keep the values
// in memory until the save instead of writing themselves out part way.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "core/ScopedLock.h"
#include "library/databases/RemovableDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/storage/AddFileBatch.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/PreparedFile.h"
#include "library/storage/ValueHandlers.h"
#include "library/support/LibraryTest.h"
#include "support/TagFixtures.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

namespace fs = std::filesystem;

// Enough files that their comments (random letters, which pack poorly) pass the bytes after
// which a store set value by value writes itself out to drop replaced values.
constexpr int kBulkImportFiles = 130;
constexpr size_t kBulkImportCommentUnits = 4000;

class CBulkImportTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        ASSERT_TRUE(Db().Load());
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Date", TypeDate);
        AddField(u"Duration", TypeDuration);
        AddField(u"File Size", TypeFileSize);
        AddField(u"Date Imported", TypeTimestamp);
        AddField(u"Date Modified", TypeTimestamp);
        CClock::Install(&m_clock);
    }
    void TearDown() override
    {
        CClock::Install(nullptr);
        CLibraryTest::TearDown();
    }

    CWString WriteBulkImportFile(int nFile, std::mt19937& random)
    {
        std::string strComment(kBulkImportCommentUnits, ' ');
        for (char& ch : strComment)
            ch = char('a' + random() % 26);
        std::vector<std::string> aComments = {
            "TITLE=Song " + std::to_string(nFile),
            "ARTIST=Artist " + std::to_string(nFile % 7),
            "ALBUM=Album " + std::to_string(nFile % 11),
            "TRACKNUMBER=" + std::to_string(nFile % 12 + 1),
            "GENRE=" + std::string(nFile % 2 ? "Rock" : "Jazz"),
            "DATE=" + std::to_string(1990 + nFile % 20),
            "COMMENT=" + strComment,
        };
        // Some files have no title: their name comes from the file name.
        if (nFile % 5 == 0)
            aComments.erase(aComments.begin());
        const fs::path path = HomePath() / "import" / ("track " + std::to_string(nFile) + ".flac");
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            << "fLaC" + FlacBlock(0, false, FlacStreamInfo(48000, 96000)) + FlacBlock(4, true, FlacComments(aComments));
        return CWString::FromUtf8(path.string());
    }

    // Every field's value of a record made field by field, as an import made them before
    // records could be made whole: the file name first, then the information.
    std::map<CWString, CWString> BulkImportReferenceValues(const CWString& strPath)
    {
        CAnalyzerHelper analyzer(strPath);
        EXPECT_TRUE(analyzer.Create());
        analyzer.Configure(false, true, 0, false);
        EXPECT_TRUE(analyzer.Open());
        const std::unique_ptr<CAnalyzerInfo> pInfo = analyzer.GetAnalyzer()->GetInfo(0);
        CScopedLock lock(Db().GetLock());
        CMediaFile* pRecord = FileMap().CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(u"Filename", strPath, false);
        pRecord->UpdateFromFileInfo(pInfo.get(), false, false, true);
        pRecord->RefreshFileInfo();
        std::map<CWString, CWString> mapValues = BulkImportValuesOf(pRecord);
        pRecord->SetString(u"Filename", CWString(), false);
        FileMap().RemoveFile(pRecord, true);
        return mapValues;
    }

    std::map<CWString, CWString> BulkImportValuesOf(CMediaFile* pRecord)
    {
        std::map<CWString, CWString> mapValues;
        CFieldArray* pFields = Db().GetFieldArray();
        for (int i = 0; i < pFields->GetCount(); ++i)
            mapValues[pFields->GetAt(i)->m_strName] = pRecord->GetString(pFields->GetAt(i)->m_strName);
        return mapValues;
    }

    CManualClock m_clock{1000000, 1700000123LL * 1000000};
};

TEST_F(CBulkImportTest, ManyNewFilesComeInWholeWithTheValuesOfTheOrdinaryPath)
{
    AddField(u"Comment");
    std::mt19937 random(7);
    std::vector<CWString> astrPaths;
    for (int nFile = 0; nFile < kBulkImportFiles; ++nFile)
        astrPaths.push_back(WriteBulkImportFile(nFile, random));
    std::map<CWString, std::map<CWString, CWString>> mapExpected;
    for (int nFile = 0; nFile < kBulkImportFiles; nFile += 13)
        mapExpected[astrPaths[size_t(nFile)]] = BulkImportReferenceValues(astrPaths[size_t(nFile)]);

    {
        CAddFileBatch batch(&Db());
        for (const CWString& strPath : astrPaths)
            ASSERT_TRUE(MFDB().AddFile(strPath, nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0,
                                       0, 0, false));
        // A file added again finds its record.
        ASSERT_TRUE(MFDB().AddFile(astrPaths[0], nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0,
                                   0, 0, false));
    }
    EXPECT_EQ(MFDB().CountFiles(kSavedInLibrary), kBulkImportFiles);
    for (const auto& [strPath, mapValues] : mapExpected) {
        SCOPED_TRACE(strPath.ToUtf8());
        CMediaFile* pRecord = MFDB().FindFile(strPath, kSavedInLibrary);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(BulkImportValuesOf(pRecord), mapValues);
        EXPECT_EQ(pRecord->GetString(u"Comment").GetLength(), int(kBulkImportCommentUnits));
    }
    // No store wrote itself out during the import; the save writes them and a reload reads
    // every value back.
    CDataHolder* pComments = Db().GetFieldArray()->FindField(u"Comment")->GetDataHolder();
    EXPECT_FALSE(fs::exists(pComments->GetFilePath().ToUtf8()));
    std::map<CWString, std::map<CWString, CWString>> mapImported;
    for (const CWString& strPath : astrPaths)
        mapImported[strPath] = BulkImportValuesOf(MFDB().FindFile(strPath, kSavedInLibrary));
    ASSERT_TRUE(Db().Save(false, true));
    Reopen();
    ASSERT_TRUE(Db().Load());
    for (const CWString& strPath : astrPaths) {
        CMediaFile* pRecord = MFDB().FindFile(strPath, kSavedInLibrary);
        ASSERT_NE(pRecord, nullptr) << strPath.ToUtf8();
        EXPECT_EQ(BulkImportValuesOf(pRecord), mapImported[strPath]) << strPath.ToUtf8();
    }
}

// An import prepares its files on reader threads (tags, reachability, picture look-up, size
// and time) and adds them in order on its own: the records are those the ordinary add makes,
// pictures beside the files and in the cover-art folder included.
TEST_F(CBulkImportTest, FilesPreparedOnOtherThreadsGiveTheRecordsOfTheOrdinaryAdd)
{
    AddField(u"Image File", TypeImageFile);
    std::mt19937 random(5);
    std::vector<CWString> astrPaths;
    for (int nFile = 0; nFile < 40; ++nFile)
        astrPaths.push_back(WriteBulkImportFile(nFile, random));
    const fs::path folder = HomePath() / "import";
    std::ofstream(folder / "track 12.jpg") << "picture named after one file";
    fs::create_directories(fs::path(LibraryFolder().ToUtf8()) / "Cover Art");
    std::ofstream(fs::path(LibraryFolder().ToUtf8()) / "Cover Art" / "Artist 3 - Album 3.jpg") << "album picture";
    // Without tags it is a data file, taken as such.
    const fs::path untagged = folder / "broken.flac";
    std::ofstream(untagged) << "no tags here";
    astrPaths.push_back(CWString::FromUtf8(untagged.string()));
    std::ofstream(folder / "folder.jpg") << "the folder's picture";

    const auto addAll = [&](const std::function<bool(const CWString&)>& add) {
        std::map<CWString, std::map<CWString, CWString>> mapRecords;
        CAddFileBatch batch(&Db());
        for (const CWString& strPath : astrPaths) {
            EXPECT_TRUE(add(strPath)) << strPath.ToUtf8();
            if (CMediaFile* pRecord = MFDB().FindFile(strPath, kSavedInLibrary))
                mapRecords[strPath] = BulkImportValuesOf(pRecord);
        }
        return mapRecords;
    };
    const auto mapOrdinary = addAll([&](const CWString& strPath) {
        return MFDB().AddFile(strPath, nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0, 0, 0,
                              false);
    });
    for (const auto& entry : mapOrdinary) {
        CMediaFile* pRecord = MFDB().FindFile(entry.first, kSavedInLibrary);
        pRecord->SetString(u"Filename", CWString(), false);
        FileMap().RemoveFile(pRecord, true);
    }

    // Each reader thread prepares every third file in an add batch of its own.
    std::vector<std::unique_ptr<SPreparedFile>> aPrepared(astrPaths.size());
    CRemovableDB* pRemovable = Db().GetRMDB();
    {
        std::vector<std::jthread> aReaders;
        for (size_t nReader = 0; nReader < 3; ++nReader)
            aReaders.emplace_back([&, nReader] {
                CAddFileBatch batch(&Db());
                for (size_t i = nReader; i < astrPaths.size(); i += 3)
                    aPrepared[i] = MFDB().PrepareFile(*pRemovable, astrPaths[i], true, 0);
            });
    }
    size_t nNext = 0;
    const auto mapPrepared = addAll([&](const CWString& strPath) {
        return MFDB().AddOpenedFile(strPath, *aPrepared[nNext++], nullptr, kSavedInLibrary, kListModeAppend, true, 0);
    });

    EXPECT_EQ(mapPrepared, mapOrdinary);
    ASSERT_EQ(mapOrdinary.size(), astrPaths.size());
    const auto imageOf = [&](int nFile) { return mapOrdinary.at(astrPaths[size_t(nFile)]).at(u"Image File"); };
    EXPECT_EQ(imageOf(12), u"track 12.jpg");
    EXPECT_EQ(imageOf(3), CWString::FromUtf8((fs::path(LibraryFolder().ToUtf8()) / "Cover Art").string()) +
                              u"/Artist 3 - Album 3.jpg");
    EXPECT_EQ(imageOf(1), u"folder.jpg");
}

// Files whose values the readers converted with a copy of the library's fields are made
// together; each record holds what a lone add of the same bytes gives: the tagging and custom
// fields the library gets on the way, a name taken from the file name, the defaults of a data
// file, the file's size and time.
TEST_F(CBulkImportTest, FilesMadeTogetherFromConvertedValuesHoldWhatALoneAddGives)
{
    const fs::file_time_type kFileTime = std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(1600000000)));
    struct SFile {
        const char* szName;
        std::vector<std::string> aComments;
    };
    const std::vector<std::string> aTags = {"ARTIST=Artist", "ALBUM=Album", "TRACKNUMBER=3", "DATE=1999"};
    const auto with = [&](std::vector<std::string> aMore) {
        aMore.insert(aMore.end(), aTags.begin(), aTags.end());
        return aMore;
    };
    const SFile kFiles[] = {
        {"titled.flac", with({"TITLE=Song"})},
        {"untitled.flac", aTags},
        {"tagging.flac", with({"TITLE=Calm Song", "MOOD=Calm", "TEMPO=Slow"})},
        {"custom.flac", with({"CUSTOM 2=Second", "CUSTOM 3=Third"})},
        {"03 Artist - Album - Song.flac", with({"TITLE=Song", "GENRE=Rock"})},
    };
    const auto write = [&](const char* szFolder, const SFile& file) {
        const fs::path path = HomePath() / szFolder / file.szName;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            << "fLaC" + FlacBlock(0, false, FlacStreamInfo()) + FlacBlock(4, true, FlacComments(file.aComments));
        fs::last_write_time(path, kFileTime);
        return CWString::FromUtf8(path.string());
    };
    std::vector<CWString> astrTogether;
    std::vector<CWString> astrAlone;
    for (const SFile& file : kFiles) {
        astrTogether.push_back(write("together", file));
        astrAlone.push_back(write("alone", file));
    }
    // Without tags it is a data file, taken as such.
    for (std::vector<CWString>* pPaths : {&astrTogether, &astrAlone}) {
        const fs::path path = fs::path(pPaths->front().ToUtf8()).parent_path() / "data.flac";
        std::ofstream(path) << "no tags here";
        fs::last_write_time(path, kFileTime);
        pPaths->push_back(CWString::FromUtf8(path.string()));
    }

    const std::shared_ptr<const SInfoFields> spFields = MFDB().CopyInfoFields();
    std::vector<std::unique_ptr<SPreparedFile>> aspPrepared;
    std::vector<const SPreparedFile*> apPrepared;
    for (const CWString& strPath : astrTogether) {
        aspPrepared.push_back(MFDB().PrepareFile(*Db().GetRMDB(), strPath, true, 0, spFields.get()));
        ASSERT_TRUE(aspPrepared.back()->m_oValues) << strPath.ToUtf8();
        apPrepared.push_back(aspPrepared.back().get());
    }
    size_t nAdded = 0;
    MFDB().AddPreparedFiles(astrTogether, apPrepared, nullptr, kSavedInLibrary, kListModeAppend, true, 0,
                            [&](size_t, int, int, bool bAdded) { nAdded += bAdded; });
    EXPECT_EQ(nAdded, astrTogether.size());
    for (const CWString& strPath : astrAlone)
        ASSERT_TRUE(MFDB().AddFile(strPath, nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0, 0,
                                   0, false));

    for (size_t i = 0; i < astrTogether.size(); ++i) {
        SCOPED_TRACE(astrTogether[i].ToUtf8());
        CMediaFile* pTogether = MFDB().FindFile(astrTogether[i], kSavedInLibrary);
        CMediaFile* pAlone = MFDB().FindFile(astrAlone[i], kSavedInLibrary);
        ASSERT_NE(pTogether, nullptr);
        ASSERT_NE(pAlone, nullptr);
        std::map<CWString, CWString> mapTogether = BulkImportValuesOf(pTogether);
        std::map<CWString, CWString> mapAlone = BulkImportValuesOf(pAlone);
        mapTogether.erase(u"Filename");
        mapAlone.erase(u"Filename");
        EXPECT_EQ(mapTogether, mapAlone);
    }
    const auto valueOf = [&](size_t nFile, const char16_t* pszField) {
        return MFDB().FindFile(astrTogether[nFile], kSavedInLibrary)->GetString(pszField);
    };
    EXPECT_EQ(valueOf(1, u"Name"), u"untitled");
    EXPECT_EQ(valueOf(2, u"Mood"), u"Calm");
    EXPECT_EQ(valueOf(3, u"Custom 3"), u"Third");
    EXPECT_EQ(valueOf(0, u"Date Modified"), u"1600000000");
    EXPECT_NE(valueOf(0, u"File Size"), u"");

    // The audio files' names are stored as a save stores them: encoded again from their text by
    // a save, they are the same bytes.
    CDataHolder* pNames = Db().GetFieldArray()->FindField(u"Filename")->GetDataHolder();
    std::vector<std::vector<uint8_t>> aBlobs;
    const size_t nAudio = std::size(kFiles);
    for (size_t i = 0; i < nAudio; ++i) {
        CMediaFile* pRecord = MFDB().FindFile(astrTogether[i], kSavedInLibrary);
        EXPECT_EQ(pRecord->GetString(u"Filename"), astrTogether[i]);
        const uint8_t* pBlob = pNames->GetBlob(pRecord);
        ASSERT_EQ(GetBlobHandler(pBlob), eHandlerFilename) << i;
        aBlobs.emplace_back(pBlob, pBlob + GetBlobSize(pBlob));
        pNames->ConvertFilenameToText(pRecord);
    }
    ASSERT_TRUE(Db().Save(false, true));
    for (size_t i = 0; i < nAudio; ++i) {
        const uint8_t* pBlob = pNames->GetBlob(MFDB().FindFile(astrTogether[i], kSavedInLibrary));
        EXPECT_EQ(std::vector<uint8_t>(pBlob, pBlob + GetBlobSize(pBlob)), aBlobs[i]) << i;
    }
    EXPECT_EQ(valueOf(4, u"Filename"), astrTogether[4]);
}

// A name taken from the file name that the field does not accept is not stored: the file name,
// stored ahead of the save, must not stand for it either.
TEST_F(CBulkImportTest, AFileNameReadsBackWhenTheNameFieldRefusesTheNameMadeOfIt)
{
    Db().GetFieldArray()->FindField(u"Name")->m_strAcceptableValues = u"Song";
    std::mt19937 random(3);
    // The first file has no title.
    const CWString strPath = WriteBulkImportFile(0, random);
    const std::shared_ptr<const SInfoFields> spFields = MFDB().CopyInfoFields();
    const std::unique_ptr<SPreparedFile> spPrepared = MFDB().PrepareFile(*Db().GetRMDB(), strPath, true, 0,
                                                                         spFields.get());
    ASSERT_TRUE(spPrepared->m_oValues);
    const SPreparedFile* const apPrepared[] = {spPrepared.get()};
    MFDB().AddPreparedFiles(std::span(&strPath, 1), apPrepared, nullptr, kSavedInLibrary, kListModeAppend, true, 0,
                            [](size_t, int, int, bool) {});
    CMediaFile* pRecord = MFDB().FindFile(strPath, kSavedInLibrary);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetString(u"Name"), u"");
    EXPECT_EQ(pRecord->GetString(u"Filename"), strPath);
}

// A file whose information has a value for a calculated field comes in field by field: the
// expression writes the value where it leads.
TEST_F(CBulkImportTest, AValueForACalculatedFieldGoesThroughItsExpression)
{
    AddField(u"Composer");
    AddCalculatedField(u"Comment", u"[Composer]");
    std::mt19937 random(11);
    const CWString strPath = WriteBulkImportFile(3, random);
    ASSERT_TRUE(
        MFDB().AddFile(strPath, nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0, 0, 0, false));
    CMediaFile* pRecord = MFDB().FindFile(strPath, kSavedInLibrary);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetString(u"Name"), u"Song 3");
    EXPECT_EQ(pRecord->GetString(u"Composer").GetLength(), int(kBulkImportCommentUnits));
    EXPECT_EQ(pRecord->GetInt64(u"Date Imported"), 1700000123);
}

} // namespace
