// Loading a 100,000-entry "AlbumTable.mg" through the album table's thread against reading the
// same file and inserting its pairs into a std::unordered_map, in the same run (goal: at most
// 1.3 times); rebuilding it from 100,000 store-database records against reading their album id
// through the record accessor and writing the same bytes (goal: at most 1.5 times); the floor
// row reads each record's picture address as well, which the rebuild cannot skip.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/giants/MGAlbumRecords.h"
#include "store/giants/MGAlbumTable.h"
#include "support/BenchSupport.h"

namespace {

// Times the album table's load and rebuild next to plain loops that do comparable file and record
// work. One fixture writes a table file of key and album id pairs for the load pair; the other
// fills a store database for the three rebuild rows. Both fixtures are built once, on first use
// and ahead of the timed loops. They give entry i the same album id, 1000000 + i * 7, so the id
// 1000007 looked up by the table benchmarks is the second entry in either.
constexpr int kAlbumTableBenchEntries = 100000;

// A folder holding a table file and no column file, so every load reads the file.
class CAlbumTableBenchRecords : public IMGAlbumRecords {
public:
    CAlbumTableBenchRecords()
    {
        std::string strBytes;
        for (int32_t i = 0; i < kAlbumTableBenchEntries; ++i) {
            // Each entry is 8 bytes, the key and then the album id, both with the low byte first.
            // For i = 1 the id 1000007 is 0x000F4247 and is stored as 47 42 0F 00. The whole file
            // is 800,000 bytes.
            for (const int32_t n : {i + 1, 1000000 + i * 7}) {
                for (int nShift = 0; nShift < 32; nShift += 8)
                    strBytes.push_back(static_cast<char>((static_cast<uint32_t>(n) >> nShift) & 0xFF));
            }
        }
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a benchmark opens it.
        std::ofstream(TablePath(), std::ios::binary) << strBytes;
    }

    std::string TablePath() const { return (m_folder.GetPath() / "AlbumTable.mg").string(); }
    CWString GetFolder() const override { return CWString::FromUtf8(m_folder.GetPath().string() + "/"); }
    // With no records to offer, this source leaves the file as the only place the entries can come
    // from.
    int GetRecordCount() const override { return 0; }
    bool GetRecord(int, int&, int&, CWString&) override { return false; }
    void SetImageFile(int, const CWString&) override {}

private:
    CBenchFolder m_folder{"halvora-album-table"};
};

CAlbumTableBenchRecords& AlbumTableBenchRecords()
{
    static CAlbumTableBenchRecords records;
    return records;
}

void BM_MGAlbumTableLoad(benchmark::State& state)
{
    CAlbumTableBenchRecords& records = AlbumTableBenchRecords();
    for (auto _ : state) {
        MGAlbumTable table(&records);
        // The table works on its own thread, so the wait puts the whole load inside the iteration
        // and lets Lookup run on the finished table.
        table.WaitForExit();
        benchmark::DoNotOptimize(table.Lookup(u"1000007"));
    }
}
// Wall-clock time is needed because the default, the main thread's CPU time, would leave out the
// work of the table's thread. The plain loop uses it too, so that the two figures compare.
BENCHMARK(BM_MGAlbumTableLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadIntoUnorderedMap(benchmark::State& state)
{
    const std::string strPath = AlbumTableBenchRecords().TablePath();
    for (auto _ : state) {
        // Opening at the end makes tellg return the file's size; the seek back to 0 must come
        // before the read.
        std::ifstream file(strPath, std::ios::binary | std::ios::ate);
        std::string strBytes(static_cast<size_t>(file.tellg()), '\0');
        file.seekg(0);
        file.read(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
        std::unordered_map<int32_t, int32_t> index;
        index.reserve(strBytes.size() / 8);
        // The bound leaves out a last entry of fewer than 8 bytes, so neither memcpy reads past
        // the buffer.
        for (size_t i = 0; i + 8 <= strBytes.size(); i += 8) {
            int32_t nKey = 0;
            int32_t nAlbum = 0;
            std::memcpy(&nKey, strBytes.data() + i, 4);
            std::memcpy(&nAlbum, strBytes.data() + i + 4, 4);
            // The map runs from album id to key, the reverse of the order in the file: id 1000007
            // gives key 2. A repeated id would keep its last key.
            index[nAlbum] = nKey;
        }
        benchmark::DoNotOptimize(index.find(1000007));
    }
}
BENCHMARK(BM_ReadIntoUnorderedMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// A store database of 100,000 library records with album ids and medium image texts.
class CAlbumTableBenchDatabase {
public:
    CAlbumTableBenchDatabase()
        : m_database(u"Store", CWString::FromUtf8(m_folder.GetPath().string() + "/")), m_records(&m_database)
    {
        for (const char16_t* pszName : {c_szMGAlbumIdField, u"Image File"}) {
            auto* pField = new CLibraryField(&m_database);
            pField->m_strName = pszName;
            pField->m_strDisplayName = pszName;
            // This compares pointers, not text. It works because the loop variable holds the very
            // pointer taken from the constant.
            pField->m_nDataType = pszName == c_szMGAlbumIdField ? TypeInteger : TypeString;
            pField->m_nFlags = FlagAllMedia;
            m_database.GetFieldArray()->AddField(pField, MergeNone);
        }
        for (int i = 0; i < kAlbumTableBenchEntries; ++i) {
            CMediaFile* pRecord = m_database.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pRecord->SetString(c_szMGAlbumIdField, CWString::FormatNew(u"%d", 1000000 + i * 7), false);
            // The address contains no "Large", so the image row searches every text to its end and
            // its count stays 0.
            pRecord->SetString(u"Image File", u"http://img.store.example/Medium/cover.jpg", false);
        }
    }

    std::string TablePath() const { return (m_folder.GetPath() / "AlbumTable.mg").string(); }
    HVDB& Database() { return m_database; }
    CMGStoreDatabaseRecords& Records() { return m_records; }

private:
    // The order of these members matters: the database takes its path from the folder, and the
    // records object takes the database's address.
    CBenchFolder m_folder{"halvora-album-rebuild"};
    HVDB m_database;
    CMGStoreDatabaseRecords m_records;
};

CAlbumTableBenchDatabase& AlbumTableBenchDatabase()
{
    static CAlbumTableBenchDatabase database;
    return database;
}

void BM_MGAlbumTableRebuild(benchmark::State& state)
{
    CAlbumTableBenchDatabase& database = AlbumTableBenchDatabase();
    for (auto _ : state) {
        // Without the file left by the previous iteration, the table has to be built from the
        // records again. The plain loops remove it as well, so each row pays for the removal.
        std::filesystem::remove(database.TablePath());
        MGAlbumTable table(&database.Records());
        table.WaitForExit();
        benchmark::DoNotOptimize(table.Lookup(u"1000007"));
    }
}
BENCHMARK(BM_MGAlbumTableRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAlbumIdsAndWrite(benchmark::State& state)
{
    CAlbumTableBenchDatabase& database = AlbumTableBenchDatabase();
    const CFieldRef albumIdField(c_szMGAlbumIdField);
    for (auto _ : state) {
        std::filesystem::remove(database.TablePath());
        CDynArray<CMediaFile*> apFiles;
        database.Database().GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
        std::string strBytes;
        strBytes.reserve(static_cast<size_t>(apFiles.GetSize()) * 8);
        for (int i = 0; i < apFiles.GetSize(); ++i) {
            // Key first and album id second, as in the table file; the pair is then appended as 8
            // raw bytes in the machine's own byte order.
            const int32_t anPair[2] = {apFiles[i]->GetKey(), apFiles[i]->GetInt(albumIdField)};
            strBytes.append(reinterpret_cast<const char*>(anPair), sizeof(anPair));
        }
        std::ofstream(database.TablePath(), std::ios::binary) << strBytes;
    }
}
BENCHMARK(BM_ReadAlbumIdsAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the rebuild: it must also look at every album's "Image File" (a large picture's
// address becomes the medium one's), so each record's text is read as well, into one buffer.
void BM_ReadAlbumIdsAndImagesAndWrite(benchmark::State& state)
{
    CAlbumTableBenchDatabase& database = AlbumTableBenchDatabase();
    const CFieldRef albumIdField(c_szMGAlbumIdField);
    const CFieldRef imageField(u"Image File");
    for (auto _ : state) {
        std::filesystem::remove(database.TablePath());
        CDynArray<CMediaFile*> apFiles;
        database.Database().GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
        std::string strBytes;
        strBytes.reserve(static_cast<size_t>(apFiles.GetSize()) * 8);
        CWString strImage;
        size_t nLarge = 0;
        for (int i = 0; i < apFiles.GetSize(); ++i) {
            const int32_t anPair[2] = {apFiles[i]->GetKey(), apFiles[i]->GetInt(albumIdField)};
            apFiles[i]->GetStringInto(imageField, kValueStored, strImage);
            // Find gives a negative value when the text is absent. The count is passed to
            // DoNotOptimize below, so the compiler cannot drop the search.
            nLarge += strImage.Find(u"Large") >= 0 ? 1 : 0;
            strBytes.append(reinterpret_cast<const char*>(anPair), sizeof(anPair));
        }
        benchmark::DoNotOptimize(nLarge);
        std::ofstream(database.TablePath(), std::ios::binary) << strBytes;
    }
}
BENCHMARK(BM_ReadAlbumIdsAndImagesAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
