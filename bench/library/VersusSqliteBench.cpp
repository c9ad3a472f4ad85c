// The library against SQLite on its own ground, in one run: the same records (30 fields each)
// in our column stores and in one SQLite table, and per row our time, SQLite's and the ratio
// (ours / SQLite; below 1 we are ahead): creating the records, a full save, a load, one field
// term, a general term over the default fields, a smartlist three levels deep, a cold and a
// cached sort by Artist/Album/Track #, and collecting Artist, Album and location values.
// Goals at 1,000,000 records: every ratio under 1. The default size, 100,000 records, keeps a
// run to seconds; HALVORA_BENCH_RECORDS sets another size (1000000 for the goals). SQLite is
// linked into this benchmark only; the program never uses it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/CollectCategoryValues.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/KeyCache.h"
#include "library/search/MediaInfoArraySort.h"
#include "library/search/SearchHelper.h"
#include "library/search/SortInfo.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/BenchFields.h"
#include "library/support/BenchSmartlists.h"
#include "support/BenchSupport.h"

namespace fs = std::filesystem;

namespace {

// Feeds one set of generated records to HVDB and to SQLite and times the same task on both.
// CVersusValues makes the data for both sides, and each benchmark goes through RunVersusRow, which
// runs one closure per side and fills the counters. The rows share state: the creating row leaves
// its library in VersusCreatedSlot, VersusLoaded saves and reopens that library on first use, and
// VersusSqlite keeps one database open for the queries. A row that is run alone still works, since
// these getters build what they do not find.
const int kVersusRecords = BenchRecordCount();
constexpr int kVersusFieldCount = 30;

// Thirteen stock fields and seventeen of the user's; SQLite gets one column per field.
const SBenchField kVersusFields[kVersusFieldCount] = {
    {u"Filename", TypePath},     {u"Media Type", TypeString}, {u"Artist", TypeString},     {u"Album", TypeString},
    {u"Name", TypeString},       {u"Genre", TypeString},      {u"Track #", TypeInteger},   {u"Disc #", TypeInteger},
    {u"Keywords", TypeList},     {u"Rating", TypeInteger},    {u"Comment", TypeString},    {u"Composer", TypeString},
    {u"Bitrate", TypeInteger},   {u"Versus 13", TypeString},  {u"Versus 14", TypeInteger}, {u"Versus 15", TypeString},
    {u"Versus 16", TypeString},  {u"Versus 17", TypeInteger}, {u"Versus 18", TypeString},  {u"Versus 19", TypeString},
    {u"Versus 20", TypeInteger}, {u"Versus 21", TypeString},  {u"Versus 22", TypeString},  {u"Versus 23", TypeInteger},
    {u"Versus 24", TypeString},  {u"Versus 25", TypeString},  {u"Versus 26", TypeInteger}, {u"Versus 27", TypeString},
    {u"Versus 28", TypeString},  {u"Versus 29", TypeInteger},
};

// The index ties three places together: entry n here is the column for kVersusFields[n] and takes
// what CVersusValues::Value(n) returns. A new field has to go into all of them at the same
// position. A list that is too short still compiles and leaves null pointers at its end.
constexpr const char* kVersusColumns[kVersusFieldCount] = {
    "filename", "mediatype", "artist",  "album", "name", "genre", "track", "disc", "keywords", "rating",
    "comment",  "composer",  "bitrate", "f13",   "f14",  "f15",   "f16",   "f17",  "f18",      "f19",
    "f20",      "f21",       "f22",     "f23",   "f24",  "f25",   "f26",   "f27",  "f28",      "f29",
};

// Albums of 12 tracks by 5,000 artists, ten of them named "Lumen ..." (0.2% of the records),
// one folder per album; the other fields repeat values from small sets (as genres do), hold
// numbers, or differ per record (as comments do).
class CVersusValues {
public:
    // Seeding from the record number makes a record's values independent of the records made
    // before it, so either side can build them on its own. The product wraps as unsigned
    // arithmetic; record 0 gets seed 1. The generator's state is a single number, so one generator
    // per record costs little.
    explicit CVersusValues(int nRecord) : m_random(unsigned(nRecord) * 2654435761u + 1)
    {
        // The album is drawn, not counted up, so an album holds 12 records on average. With
        // 100,000 records there are 8333 albums; record 0 draws 48271, and 48271 % 8333 gives
        // album 6606. The max keeps the divisor at 1 when there are fewer than 12 records.
        m_nAlbum = int(m_random() % unsigned(std::max(kVersusRecords / 12, 1)));
        // The artist follows from the album, so an album has one artist: albums 1606 and 6606 both
        // belong to artist 1606.
        m_nArtist = m_nAlbum % 5000;
        m_nRecord = nRecord;
    }

    // Some cases draw from m_random, so a value depends on the calls made before it. Both sides
    // get equal records because each makes a new object per record and asks for fields 0 to 29 in
    // order, once each. Skipping, repeating or reordering calls on one side would change its data.
    CWString Value(int nField)
    {
        static constexpr const char16_t* kGenres[] = {u"Rock", u"Pop", u"Jazz", u"Classical", u"Electronic"};
        static constexpr const char16_t* kKeywords[] = {u"rock;pop", u"rock", u"pop;live", u"", u"jazz"};
        switch (nField) {
        case 0:
            // Record 0 gives "/music/Artist 1606/Album 6606/01 Song 0.mp3" at 100,000 records. The
            // two-digit number is the one that case 6 returns as the track, and the record number
            // at the end keeps names distinct.
            return CWString::FormatNew(u"/music/%s/Album %d/%02d Song %d.mp3", Artist(), m_nAlbum, m_nRecord % 12 + 1,
                                       m_nRecord);
        case 1:
            return u"Audio";
        case 2:
            return Artist();
        case 3:
            return CWString::FormatNew(u"Album %d", m_nAlbum);
        case 4:
            return CWString::FormatNew(u"Song %d", int(m_random() % 100000));
        case 5:
            return kGenres[m_nAlbum % 5];
        case 6:
            return CWString::FormatNew(u"%d", m_nRecord % 12 + 1);
        case 7:
            return CWString::FormatNew(u"%d", 1 + m_nAlbum % 2);
        case 8:
            // One of the five entries is empty, so about a fifth of the records have no keywords.
            return kKeywords[m_random() % 5];
        case 9:
            return CWString::FormatNew(u"%d", 1 + int(m_random() % 5));
        case 10:
            return CWString::FormatNew(u"Comment %d on record %d", int(m_random() % 1000000), m_nRecord);
        case 11:
            return CWString::FormatNew(u"Composer %d", m_nArtist % 700);
        case 12:
            // Gives 128, 192, 256 or 320.
            return CWString::FormatNew(u"%d", 128 + 64 * int(m_random() % 4));
        default:
            break;
        }
        switch (nField % 3) {
        case 0:
            // The set grows with the field number: field 15 draws from 750 values, field 27 from
            // 1350. Fields below 13 have returned already, so the divisor cannot be 0.
            return CWString::FormatNew(u"Shared value %d of field %d", int(m_random() % unsigned(nField * 50)), nField);
        case 1:
            return CWString::FormatNew(u"%d", int(m_random() % 1000000));
        default:
            // The generator yields at most 2147483646, so the cast to int keeps the number
            // positive.
            return CWString::FormatNew(u"Text %d of record %d, field %d", int(m_random()), m_nRecord, nField);
        }
    }

private:
    // Artists 0 to 9 get the name that the search rows look for. No other field's text contains
    // "lumen" apart from the file name, which includes the artist.
    CWString Artist() const { return CWString::FormatNew(m_nArtist < 10 ? u"Lumen %d" : u"Artist %d", m_nArtist); }

    std::minstd_rand m_random;
    int m_nRecord;
    int m_nAlbum;
    int m_nArtist;
};

// Uses the steady clock, so a change of the system time during a run cannot distort a result. The
// fraction is kept: 2500 microseconds give 2.5.
double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The folder is made on the first call and shared by the library and both SQLite files, so all of
// them lie on the same file system.
CBenchFolder& VersusHome()
{
    static CBenchFolder s_home("halvora-versus-bench", true);
    return s_home;
}

// The trailing slash is part of the folder string that is handed to HVDB, and the same string is
// used to wipe and create the folder.
CWString VersusLibraryFolder()
{
    return CWString::FromUtf8((VersusHome().GetPath() / "Library").string() + "/");
}

// ---- SQLite

struct CVersusSqliteClose {
    // sqlite3_close refuses to close a connection that still has unfinalized statements. Declare a
    // statement pointer after its connection, as SqliteInsertAll does, so that it is destroyed
    // first.
    void operator()(sqlite3* p) const { sqlite3_close(p); }
};
using CVersusSqlitePtr = std::unique_ptr<sqlite3, CVersusSqliteClose>;

struct CVersusStatementFinalize {
    void operator()(sqlite3_stmt* p) const { sqlite3_finalize(p); }
};
using CVersusStatementPtr = std::unique_ptr<sqlite3_stmt, CVersusStatementFinalize>;

// For statements that return no rows of interest. An error ends the process, as a half-built table
// would make the ratios meaningless.
void VersusExec(sqlite3* pDb, const std::string& strSql)
{
    char* pszError = nullptr;
    if (sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, &pszError) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", pszError ? pszError : "?");
        std::abort();
    }
}

CVersusStatementPtr VersusPrepare(sqlite3* pDb, const std::string& strSql)
{
    sqlite3_stmt* pStatement = nullptr;
    // The -1 lets SQLite read the text up to its terminating zero.
    if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStatement, nullptr) != SQLITE_OK)
        std::abort();
    return CVersusStatementPtr(pStatement);
}

CVersusSqlitePtr VersusOpen(const fs::path& path)
{
    sqlite3* pDb = nullptr;
    if (sqlite3_open(path.c_str(), &pDb) != SQLITE_OK)
        std::abort();
    return CVersusSqlitePtr(pDb);
}

fs::path VersusSqlitePath()
{
    return VersusHome().GetPath() / "versus.sqlite";
}

// The whole table written in one transaction into a fresh file.
void SqliteInsertAll(const fs::path& path)
{
    // Without this a file left by an earlier call would make CREATE TABLE fail. A file that does
    // not exist is not an error here.
    fs::remove(path);
    CVersusSqlitePtr pDb = VersusOpen(path);
    // Both statements are built in one pass, so their columns and placeholders stay in step; the
    // closing brackets are added where the texts are used. The table gets no index, so the
    // searches scan it and the sort orders its rows anew each time. It declares no key of its own
    // either, and the queries select SQLite's built-in rowid.
    std::string strCreate = "CREATE TABLE files(";
    std::string strInsert = "INSERT INTO files VALUES(";
    for (int nField = 0; nField < kVersusFieldCount; ++nField) {
        const bool bNumber = kVersusFields[nField].nDataType == TypeInteger;
        strCreate += std::string(nField ? ", " : "") + kVersusColumns[nField] + (bNumber ? " INTEGER" : " TEXT");
        strInsert += nField ? ", ?" : "?";
    }
    VersusExec(pDb.get(), strCreate + ")");
    // Without an open transaction SQLite would commit after each INSERT, and the row would measure
    // those commits instead of the writing of the records.
    VersusExec(pDb.get(), "BEGIN");
    CVersusStatementPtr pInsert = VersusPrepare(pDb.get(), strInsert + ")");
    for (int nRecord = 0; nRecord < kVersusRecords; ++nRecord) {
        CVersusValues values(nRecord);
        for (int nField = 0; nField < kVersusFieldCount; ++nField) {
            const CWString strValue = values.Value(nField);
            // SQLite counts parameters from 1, hence nField + 1. The length passed for UTF-16 text
            // is in bytes, hence twice the character count. SQLITE_TRANSIENT makes SQLite copy the
            // text, which is needed because strValue is gone before the statement is stepped.
            if (kVersusFields[nField].nDataType == TypeInteger)
                sqlite3_bind_int(pInsert.get(), nField + 1, std::atoi(strValue.ToUtf8().c_str()));
            else
                sqlite3_bind_text16(pInsert.get(), nField + 1, strValue.GetString(), strValue.GetLength() * 2,
                                    SQLITE_TRANSIENT);
        }
        if (sqlite3_step(pInsert.get()) != SQLITE_DONE)
            std::abort();
        // A statement that has been stepped must be reset before it takes new values. The old
        // bindings survive the reset, but the next record overwrites all 30.
        sqlite3_reset(pInsert.get());
    }
    VersusExec(pDb.get(), "COMMIT");
}

// The first call writes the whole table, which takes long, so rows call this before their timing
// starts. The connection then stays open for later rows, which lets SQLite keep its page cache
// between queries.
sqlite3* VersusSqlite()
{
    static CVersusSqlitePtr s_pDb;
    if (!s_pDb) {
        SqliteInsertAll(VersusSqlitePath());
        s_pDb = VersusOpen(VersusSqlitePath());
    }
    return s_pDb.get();
}

// Steps through the query's rows, reading every column as the caller would.
int SqliteQuery(sqlite3* pDb, const std::string& strSql)
{
    // The text of each column is fetched because stepping alone would leave out the cost of
    // handing the values over; numbers are converted to text on the way. The result is the number
    // of rows stepped through.
    CVersusStatementPtr pStatement = VersusPrepare(pDb, strSql);
    int nRows = 0;
    const int nColumns = sqlite3_column_count(pStatement.get());
    while (sqlite3_step(pStatement.get()) == SQLITE_ROW) {
        for (int nColumn = 0; nColumn < nColumns; ++nColumn)
            benchmark::DoNotOptimize(sqlite3_column_text(pStatement.get(), nColumn));
        ++nRows;
    }
    return nRows;
}

// ---- Ours

// The library the creating row made, taken over by the rows that read a saved library.
std::unique_ptr<HVDB>& VersusCreatedSlot()
{
    static std::unique_ptr<HVDB> s_pLibrary;
    return s_pLibrary;
}

// Starts from an empty folder, adds the fields and creates the records in batches. The library is
// returned open and unsaved; VersusLoaded saves it later, so the creating row does not include
// that save.
std::unique_ptr<HVDB> CreateVersusLibrary()
{
    fs::remove_all(VersusLibraryFolder().ToUtf8());
    fs::create_directories(VersusLibraryFolder().ToUtf8());
    auto pLibrary = std::make_unique<HVDB>(u"Versus", VersusLibraryFolder());
    if (!pLibrary->Load())
        std::abort();
    AddBenchFields(*pLibrary, kVersusFields);
    CLibraryField* apFields[kVersusFieldCount];
    // The fields are looked up once, before the loop. Their order here has to match the order in
    // which the values are pushed below.
    for (int nField = 0; nField < kVersusFieldCount; ++nField)
        apFields[nField] = pLibrary->GetFieldArray()->FindField(kVersusFields[nField].szName);
    // An import hands its records over a batch at a time; a small batch's values are still in
    // the cache when the stores take them.
    constexpr int kVersusBatch = 64;
    // Held from here to the return, across all batches, so the lock is taken once and not for each
    // batch.
    CScopedLock lock(pLibrary->GetLock());
    CMediaFileMap* pMap = pLibrary->GetFileMap();
    std::vector<CWString> astrValues;
    CDynArray<CMediaFile*> apCreated;
    for (int nFirst = 0; nFirst < kVersusRecords; nFirst += kVersusBatch) {
        // Clearing keeps the vector's memory, so later batches do not allocate it again.
        astrValues.clear();
        // Values are laid out record by record, 30 in a row, so a full batch is 1920 strings. The
        // min cuts the last batch short: 100,000 records make 1562 full batches and one of 32.
        for (int nRecord = nFirst; nRecord < std::min(nFirst + kVersusBatch, kVersusRecords); ++nRecord) {
            CVersusValues values(nRecord);
            for (int nField = 0; nField < kVersusFieldCount; ++nField)
                astrValues.push_back(values.Value(nField));
        }
        apCreated.RemoveAll();
        pMap->CreateFilesWithValues(kSavedInLibrary, apFields, astrValues, apCreated);
    }
    return pLibrary;
}

// Loads all the stores now, so that a row that reads fields later does not pay for the loading in
// its first iteration.
void LoadEveryStore(HVDB& library)
{
    CScopedLock lock(library.GetLock());
    library.GetFieldArray()->LoadDataHolders();
}

std::unique_ptr<HVDB> LoadVersusLibrary()
{
    auto pLibrary = std::make_unique<HVDB>(u"Versus", VersusLibraryFolder());
    if (!pLibrary->Load())
        std::abort();
    LoadEveryStore(*pLibrary);
    return pLibrary;
}

// The saved library, loaded with every store, for the rows that read it.
struct SVersusLoaded {
    // The order of the members matters: the list is built on the library, and members are
    // destroyed in reverse order, so the list goes first.
    std::unique_ptr<HVDB> m_spLibrary;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
};

// Expects both members to be empty, as they are in both callers. Replacing the library while an
// old list is still held would leave that list pointing at a destroyed library.
void OpenVersusLoaded(SVersusLoaded& loaded)
{
    loaded.m_spLibrary = LoadVersusLibrary();
    loaded.m_spFiles = std::make_unique<CMediaInfoArray>(loaded.m_spLibrary.get());
    CMediaInfoArray::FillFromFileMap(*loaded.m_spFiles, loaded.m_spLibrary->GetFileMap(), kSavedInLibrary);
}

SVersusLoaded& VersusLoaded()
{
    static SVersusLoaded s_loaded;
    if (!s_loaded.m_spLibrary) {
        {
            // The move empties the slot, so the library has one owner and is closed at the end of
            // this block. It has to be closed before OpenVersusLoaded opens the same folder. The
            // slot is empty when the creating row was filtered out, and the library is then made
            // here.
            std::unique_ptr<HVDB> pCreated = std::move(VersusCreatedSlot());
            if (!pCreated)
                pCreated = CreateVersusLibrary();
            // The smartlists must be added before the save, because the rows search the reopened
            // library and not this one.
            AddBenchSmartlists(*pCreated, u"Versus");
            if (!pCreated->Save(false, true))
                std::abort();
        }
        OpenVersusLoaded(s_loaded);
    }
    return s_loaded;
}

// Linux reports ru_maxrss in kilobytes, so 204800 becomes 200. It is the highest value since the
// process started, so a row's figure includes the memory that earlier rows needed.
double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One row: each iteration times ours and SQLite's once; the best of each is reported, ours
// as the benchmark's time. Setting up either side (pSetUp) is not timed.
void RunVersusRow(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& sqlite,
                  const std::function<void()>& setUp = {})
{
    // Larger than any real time, so the first iteration replaces it.
    double dOurs = 1e300;
    double dSqlite = 1e300;
    for (auto _ : state) {
        // The set-up runs twice per iteration, once before each side, so it has to stand being
        // repeated and must not discard a result that is still needed.
        if (setUp)
            setUp();
        auto start = std::chrono::steady_clock::now();
        ours();
        const double dOursNow = MsSince(start);
        if (setUp)
            setUp();
        start = std::chrono::steady_clock::now();
        sqlite();
        dSqlite = std::min(dSqlite, MsSince(start));
        dOurs = std::min(dOurs, dOursNow);
        // The library expects seconds, and uses this value only for benchmarks registered with
        // UseManualTime. The time it prints is the mean over the iterations, while the counters
        // below hold the fastest one, so the two can differ.
        state.SetIterationTime(dOursNow / 1000.0);
    }
    state.counters["ours_ms"] = dOurs;
    state.counters["sqlite_ms"] = dSqlite;
    // The two minima may come from different iterations. 40 ms against 80 ms gives 0.5.
    state.counters["ratio"] = dOurs / dSqlite;
    state.counters["records"] = kVersusRecords;
    state.counters["peak_rss_MB"] = PeakRssMb();
}

void BM_VersusCreateRecords(benchmark::State& state)
{
    // Both timings include generating the values. SQLite writes to "insert.sqlite", a file apart
    // from the one VersusSqlite keeps open, so the table that the query rows read is left alone.
    RunVersusRow(
        state, [] { VersusCreatedSlot() = CreateVersusLibrary(); },
        [] { SqliteInsertAll(VersusHome().GetPath() / "insert.sqlite"); });
}
BENCHMARK(BM_VersusCreateRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Every store changed and the library file forced: everything is written.
void BM_VersusSaveFull(benchmark::State& state)
{
    // Called for its effect: the first call writes the folder that the set-up below loads.
    VersusLoaded();
    std::unique_ptr<HVDB> pLibrary;
    int nRound = 0;
    RunVersusRow(
        state,
        [&] {
            if (!pLibrary->Save(false, true))
                std::abort();
        },
        [] { SqliteInsertAll(VersusHome().GetPath() / "insert.sqlite"); },
        [&] {
            // RunVersusRow calls the set-up again before SQLite's turn; the library is already
            // there, and loading it again would only cost time.
            if (pLibrary)
                return;
            pLibrary = LoadVersusLibrary();
            CMediaFile* pRecord = pLibrary->GetFileMap()->GetFile(kVersusRecords / 2);
            CFieldArray* pFields = pLibrary->GetFieldArray();
            for (const SBenchField& field : kVersusFields)
                pRecord->SetFieldValue(pFields->FindField(field.szName), CWString::FormatNew(u"%d", ++nRound), false);
        });
}
BENCHMARK(BM_VersusSaveFull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The library file and every store against reading every row of the table. The shared
// library is closed meanwhile: a library open elsewhere loads as a read-only copy of its
// folder, which is not the load a user's start makes.
void BM_VersusLoad(benchmark::State& state)
{
    SVersusLoaded& loaded = VersusLoaded();
    // Called only to have the table written before timing starts; the timed closure opens a
    // connection of its own.
    VersusSqlite();
    // The list goes before the library it was built on.
    loaded.m_spFiles.reset();
    loaded.m_spLibrary.reset();
    // Both closures also destroy what they opened, so closing is part of both times.
    RunVersusRow(
        state, [] { benchmark::DoNotOptimize(LoadVersusLibrary()); },
        [] {
            CVersusSqlitePtr pDb = VersusOpen(VersusSqlitePath());
            benchmark::DoNotOptimize(SqliteQuery(pDb.get(), "SELECT * FROM files"));
        });
    // Later rows expect the shared library to be open. If it stayed empty, the next VersusLoaded
    // call would find no library and build a new one from the start.
    OpenVersusLoaded(loaded);
}
BENCHMARK(BM_VersusLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void RunVersusSearch(benchmark::State& state, const CWString& strSearch, const std::string& strSql,
                     bool bFreshLists = false)
{
    // The library and the table are both fetched here, so building them on first use stays outside
    // the timing.
    HVDB& library = *VersusLoaded().m_spLibrary;
    sqlite3* pDb = VersusSqlite();
    int nOurs = 0;
    int nSqlite = 0;
    RunVersusRow(
        state,
        [&] {
            CMediaInfoArray result(&library);
            nOurs = GetSearchResults(&library, strSearch, &result, false, nullptr, true, kSavedInLibrary, nullptr);
        },
        [&] { nSqlite = SqliteQuery(pDb, strSql); },
        [&] {
            if (bFreshLists)
                library.GetPLDB()->InvalidateSmartlists();
        });
    // The two counts are shown side by side because the ratio means something only if the search
    // and the SQL ask for the same records.
    state.counters["found"] = nOurs;
    state.counters["sqlite_found"] = nSqlite;
}

void BM_VersusFieldTerm(benchmark::State& state)
{
    // SQLite's LIKE ignores the case of ASCII letters, so 'lumen%' finds "Lumen 3".
    RunVersusSearch(state, u"[Artist]=lumen", "SELECT rowid FROM files WHERE artist LIKE 'lumen%'");
}
BENCHMARK(BM_VersusFieldTerm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VersusGeneralTerm(benchmark::State& state)
{
    // Albums and names are "Album n" and "Song n", so only the artist can match, and SQLite tests
    // all three columns for almost every row.
    RunVersusSearch(state, u"lumen",
                    "SELECT rowid FROM files WHERE artist LIKE '%lumen%' OR album LIKE '%lumen%' OR "
                    "name LIKE '%lumen%'");
}
BENCHMARK(BM_VersusGeneralTerm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VersusSmartlistThreeLevels(benchmark::State& state)
{
    // The innermost SELECT picks the artists and the two around it pass the same rows on, one for
    // each level. The last argument invalidates the smartlists before each run, so that a search
    // cannot reuse the lists of the run before.
    RunVersusSearch(state, u"playlist=[\\versus\\a]",
                    "SELECT rowid FROM files WHERE rowid IN (SELECT rowid FROM files WHERE rowid IN "
                    "(SELECT rowid FROM files WHERE artist LIKE 'lumen%'))",
                    true);
}
BENCHMARK(BM_VersusSmartlistThreeLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A formula that is one field alone reads the field as a field term does (goal: 1.5x ahead of
// SQLite, a ratio at most 0.67).
void BM_VersusFormulaTerm(benchmark::State& state)
{
    // The pattern may match anywhere in the name, unlike the field term's, but finds the same rows
    // here, since "Lumen" occurs only at the start of an artist.
    RunVersusSearch(state, u"[=[Artist]]=lumen", "SELECT rowid FROM files WHERE artist LIKE '%lumen%'");
}
BENCHMARK(BM_VersusFormulaTerm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Any other formula evaluates its expression for every record.
void BM_VersusFormulaTermEvaluated(benchmark::State& state)
{
    // Reads the same field as the row above, but through a function call, so comparing the two
    // rows shows what evaluation costs.
    RunVersusSearch(state, u"[=Field(Artist)]=lumen", "SELECT rowid FROM files WHERE artist LIKE '%lumen%'");
}
BENCHMARK(BM_VersusFormulaTermEvaluated)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// NOCASE folds ASCII letters only. The track column is declared INTEGER, so track 2 sorts before
// track 10.
constexpr const char* kVersusOrderSql =
    "SELECT rowid FROM files ORDER BY artist COLLATE NOCASE, album COLLATE NOCASE, track";

void RunVersusSort(benchmark::State& state, bool bCached)
{
    SVersusLoaded& loaded = VersusLoaded();
    sqlite3* pDb = VersusSqlite();
    CSortInfo sortInfo(loaded.m_spLibrary.get());
    sortInfo.SetFromString(u"[Artist],[Album],[Track #]");
    if (bCached) {
        // The first sort (not measured) stores the order.
        CMediaInfoArray list = *loaded.m_spFiles;
        // Sorts a copy, so the shared list keeps its order for the timed runs and for other rows.
        CMediaInfoArraySort(loaded.m_spLibrary.get(), sortInfo).Sort(list, true);
    }
    // Sort works in place, so the set-up gives each run a fresh copy of the unsorted list.
    // Otherwise the second iteration would start from sorted input. Making the copy is not timed.
    std::unique_ptr<CMediaInfoArray> pList;
    RunVersusRow(
        state, [&] { CMediaInfoArraySort(loaded.m_spLibrary.get(), sortInfo).Sort(*pList, bCached); },
        [&] { benchmark::DoNotOptimize(SqliteQuery(pDb, kVersusOrderSql)); },
        [&] { pList = std::make_unique<CMediaInfoArray>(*loaded.m_spFiles); });
}

void BM_VersusSortCold(benchmark::State& state)
{
    RunVersusSort(state, false);
}
BENCHMARK(BM_VersusSortCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VersusSortCached(benchmark::State& state)
{
    RunVersusSort(state, true);
}
BENCHMARK(BM_VersusSortCached)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void RunVersusCollect(benchmark::State& state, int nKind, const char16_t* pszField, const char16_t* pszRoot,
                      const std::string& strSql)
{
    SVersusLoaded& loaded = VersusLoaded();
    sqlite3* pDb = VersusSqlite();
    // Built once for all iterations, so the timed part is only the collecting.
    CBrowserCategory category(loaded.m_spLibrary.get(), nKind, pszField, pszRoot, false, 3);
    CBrowserCategoryValueArray aValues;
    int nSqlite = 0;
    int nOurs = 0;
    RunVersusRow(
        state,
        [&] {
            if (!CollectValues(category, aValues, *loaded.m_spFiles, false, 1, CWString(), true))
                std::abort();
            // The count is taken inside the closure because the set-up clears aValues again before
            // SQLite's turn; after the row has run, the array is empty.
            nOurs = aValues.GetCount();
        },
        [&] { nSqlite = SqliteQuery(pDb, strSql); }, [&] { aValues.Clear(true); });
    state.counters["values"] = nOurs;
    state.counters["sqlite_values"] = nSqlite;
}

void BM_VersusCollectArtists(benchmark::State& state)
{
    // Grouping with NOCASE merges names that differ only in ASCII case, and COUNT(*) makes SQLite
    // count the records behind each value.
    RunVersusCollect(
        state, BROWSER_CATEGORY_FIELD, u"Artist", u"",
        "SELECT artist, COUNT(*) FROM files GROUP BY artist COLLATE NOCASE ORDER BY artist COLLATE NOCASE");
}
BENCHMARK(BM_VersusCollectArtists)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VersusCollectAlbums(benchmark::State& state)
{
    RunVersusCollect(state, BROWSER_CATEGORY_FIELD, u"Album", u"",
                     "SELECT album, COUNT(*) FROM files GROUP BY album COLLATE NOCASE ORDER BY album COLLATE NOCASE");
}
BENCHMARK(BM_VersusCollectAlbums)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The folders right below "/music/": SQLite cuts the name after its second folder.
void BM_VersusCollectLocations(benchmark::State& state)
{
    // "/music/" has 7 characters and substr counts from 1, so position 8 is the first one after
    // the root. For "/music/Artist 1606/Album 6606/..." the next slash is the 12th character of
    // the rest, and the 11 before it give "Artist 1606".
    RunVersusCollect(state, BROWSER_CATEGORY_LOCATION, u"", u"/music/",
                     "SELECT substr(filename, 8, instr(substr(filename, 8), '/') - 1) AS folder, COUNT(*) "
                     "FROM files GROUP BY folder ORDER BY folder COLLATE NOCASE");
}
BENCHMARK(BM_VersusCollectLocations)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
