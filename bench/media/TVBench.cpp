// The television's hot paths, each beside its yardstick in the same run:
// - the XMLTV import of 100,000 programmes on 200 channels into a library of 100,000 records
//   (HALVORA_BENCH_RECORDS=1000000 for a million), against pugixml's bare parse of the same
//   bytes plus the library's batch path making as many records of the same fields from ready
//   values (goal: the import at most 1.3x the two together); the floor of the work (the parse,
//   the texts and times read, the names made, the batch) is a row of its own;
// - the recording actions rebuilt for 50 name subscriptions over those programmes (goal: under
//   200 ms);
// - the programme order's sorter on 100,000 entries against std::sort with the same comparator
//   (goal: at most 1.5x);
// - the guide's programme list filled with each programme's recording status from 200 actions,
//   for the imported 200 channels over their ten days, against the same fill without status
//   (goal: within 2x, under 100 ms); the list is virtual, so a fill makes the texts of one page
//   of rows; every row's texts are measured beside it;
// - the over-the-air guide scan's result file of 50,000 events on 200 ATSC channels turned into
//   programmes, against writing the same number of programmes straight from their numbers
//   (goal: under 1 s, at most 2x).
// The import, the parse, the batch and the floor are single shots of a few hundred ms that a
// shared machine's load moves by a fifth: each runs kImportRepetitions times and reports its
// median. The records a repetition made leave the library untimed, so every repetition meets
// the same records; a later one meets the heap holding what the last one freed and the names'
// lookup keeping an empty chain for each name it saw.
// --benchmark_enable_random_interleaving=true interleaves the rows' repetitions.

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/GuideRows.h"
#include "media/tv/GuideScanner.h"
#include "media/tv/ProgramOrder.h"
#include "media/tv/RecordingRules.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/XMLTV.h"
#include "support/BenchSupport.h"
#include "system/folders/Folders.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kTVChannels = 200;
constexpr int kTVProgrammes = 100000;
constexpr int kTVSubscriptions = 50;
const int kTVLibraryRecords = BenchRecordCount(100000);
constexpr int kImportRepetitions = 7;

std::string XmltvTime(int nMinutes)
{
    // Half-hour programmes from 1 December 2026 on, in local time.
    CDateTime date(CDateTime(46357.0).GetValue() + nMinutes / 1440.0);
    return date.Format(u"%Y%m%d%H%M%S").ToUtf8();
}

std::string MakeGuide()
{
    std::string strText = "<?xml version=\"1.0\"?><tv>";
    for (int c = 0; c < kTVChannels; ++c)
        strText += "<channel id=\"ch" + std::to_string(c) + ".bench\"><display-name>Channel " + std::to_string(c) +
                   "</display-name></channel>";
    const int nPerChannel = kTVProgrammes / kTVChannels;
    for (int c = 0; c < kTVChannels; ++c) {
        for (int i = 0; i < nPerChannel; ++i) {
            strText += "<programme channel=\"ch" + std::to_string(c) + ".bench\" start=\"" + XmltvTime(i * 30) +
                       "\" stop=\"" + XmltvTime(i * 30 + 30) + "\"><title>Show " + std::to_string((c * 7 + i) % 400) +
                       "</title><desc>An episode.</desc></programme>";
        }
    }
    return strText + "</tv>";
}

const std::string& Guide()
{
    static const std::string s_strGuide = MakeGuide();
    return s_strGuide;
}

// The guide parsed once and dropped before a timed parse, the process keeping what it frees:
// whichever row parses first meets the heap as the others do, not the first touch of that much
// memory (which costs more than the parse itself). The setting holds for the whole process, so
// every row of this program after the first guide row runs with freed memory kept.
void WarmHeapWithGuide()
{
    static const bool s_bKept = [] {
        (void)mallopt(M_MMAP_THRESHOLD, 32 << 20);
        (void)mallopt(M_TRIM_THRESHOLD, 1 << 30);
        return true;
    }();
    (void)s_bKept;
    pugi::xml_document document;
    (void)document.load_buffer(Guide().data(), Guide().size());
}

struct STVBenchLibrary {
    CBenchFolder home{"halvora-tv", true};
    std::unique_ptr<CHVDBCore> spCore = std::make_unique<CHVDBCore>();
    bool bLoaded = false;
    STVBenchLibrary()
    {
        std::filesystem::create_directories(home.GetPath() / "Library");
        bLoaded = spCore->LoadLibrary(u"Bench", CWString::FromUtf8((home.GetPath() / "Library").string() + "/"), false,
                                      -1) == eLibraryLoaded;
        if (!bLoaded)
            return;
        HVDB* pDatabase = GetHVDB();
        {
            CScopedLock lock(pDatabase->GetLock());
            for (int i = 0; i < kTVLibraryRecords; ++i) {
                CMediaFile* pRecord = pDatabase->GetFileMap()->CreateFile(kSourceLibrary, 0x1);
                (void)pRecord->SetString(u"Filename", CWString::FromUtf8("/music/" + std::to_string(i) + ".mp3"),
                                         false);
                (void)pRecord->SetString(u"Name", CWString::FromUtf8("Song " + std::to_string(i)), false);
            }
        }
        for (int c = 0; c < kTVChannels; ++c) {
            const CWString strChannel = CWString::FormatNew(u"%d", c + 1);
            (void)AddTVChannel(strChannel, CWString::FormatNew(u"Channel %d", c), u"Cable");
            (void)FindTVChannelRecord(strChannel, u"Cable")
                ->SetString(u"TV XMLTV ID", CWString::FormatNew(u"ch%d.bench", c), false);
        }
        // A running program keeps the names' lookup once a lookup by name has built it, so every
        // import but the first of a session meets it ready.
        pDatabase->GetFileMap()->PrepareFindByFilename();
    }
};

STVBenchLibrary& Library()
{
    static STVBenchLibrary* s_pLibrary = new STVBenchLibrary();
    return *s_pLibrary;
}

void RemoveRecords(const CDynArray<CMediaFile*>& apRecords)
{
    HVDB* pDatabase = GetHVDB();
    CScopedLock lock(pDatabase->GetLock());
    for (CMediaFile* pRecord : apRecords)
        (void)pDatabase->GetFileMap()->RemoveFile(pRecord, true);
}

void RemoveProgrammes()
{
    CMediaInfoArray programmes;
    (void)GetTVPrograms(nullptr, programmes, CDateTime(), CDateTime(), false);
    CDynArray<CMediaFile*> apRecords;
    for (int i = 0; i < programmes.GetCount(); ++i)
        apRecords.Add(programmes.GetFileAt(i));
    RemoveRecords(apRecords);
}

// A row of single shots, repeated; its median stands for it.
void RepeatedShots(benchmark::internal::Benchmark* pRow)
{
    pRow->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kImportRepetitions)->DisplayAggregatesOnly(true);
}

// The fields of a programme's record, in the order the import fills them.
std::vector<CLibraryField*> ProgrammeRecordFields(HVDB* pDatabase)
{
    std::vector<CLibraryField*> apFields;
    for (const char16_t* szField :
         {u"Filename", u"Media Type", u"TV Channel", u"Date", u"Duration", u"Name", u"Description"})
        apFields.push_back(pDatabase->GetFieldArray()->FindField(szField));
    return apFields;
}

void BM_XMLTVImport(benchmark::State& state)
{
    if (!Library().bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    const std::string& strGuide = Guide();
    WarmHeapWithGuide();
    for (auto _ : state) {
        state.PauseTiming();
        RemoveProgrammes();
        state.ResumeTiming();
        CXmlDocument document;
        if (!document.ParseUtf8(strGuide)) {
            state.SkipWithError("the guide did not parse");
            return;
        }
        const SXMLTVImport import = ImportXMLTVPrograms(document);
        if (import.nWritten != kTVProgrammes)
            state.SkipWithError("not every programme was written");
    }
    state.counters["library records"] = kTVLibraryRecords;
}
BENCHMARK(BM_XMLTVImport)->Apply(RepeatedShots);

void BM_PugixmlParseGuide(benchmark::State& state)
{
    const std::string& strText = Guide();
    WarmHeapWithGuide();
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(strText.data(), strText.size()));
    }
}
BENCHMARK(BM_PugixmlParseGuide)->Apply(RepeatedShots);

// The library's share of the import alone: as many records of the programmes' seven fields made
// through the library's batch path, their values ready (temporary records, no programmes).
void BM_LibraryBatchOfProgrammeRecords(benchmark::State& state)
{
    if (!Library().bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    HVDB* pDatabase = GetHVDB();
    const std::vector<CLibraryField*> apFields = ProgrammeRecordFields(pDatabase);
    for (auto _ : state) {
        state.PauseTiming();
        const CWString strType = u"TV";
        const CWString strDuration = u"1800";
        const CWString strDescription = u"An episode.";
        std::vector<CWString> aValues;
        aValues.reserve(static_cast<size_t>(kTVProgrammes) * apFields.size());
        // In the guide's order: each channel's programmes together, in time order.
        const int nPerChannel = kTVProgrammes / kTVChannels;
        for (int i = 0; i < kTVProgrammes; ++i) {
            const int nChannel = i / nPerChannel;
            const int nSlot = i % nPerChannel;
            aValues.push_back(CWString::FormatNew(u"batch %d.tvgd", i));
            aValues.push_back(strType);
            aValues.push_back(CWString::FormatNew(u"%d", nChannel + 1));
            aValues.push_back(CWString::FormatNew(u"%.17g", 46357.0 + nSlot / 48.0));
            aValues.push_back(strDuration);
            aValues.push_back(CWString::FormatNew(u"Show %d", (nChannel * 7 + nSlot) % 400));
            aValues.push_back(strDescription);
        }
        CDynArray<CMediaFile*> aCreated;
        state.ResumeTiming();
        pDatabase->GetFileMap()->CreateFilesWithValues(kSavedTemporary, apFields, aValues, aCreated);
        if (aCreated.GetCount() != kTVProgrammes)
            state.SkipWithError("not every record was made");
        state.PauseTiming();
        RemoveRecords(aCreated);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibraryBatchOfProgrammeRecords)->Apply(RepeatedShots);

// The floor under the import: pugixml's parse, then for each programme what no import can
// skip: its title and description made the library's texts, its start and stop read (once per
// distinct stamp), its record's name made from its channel and start; then the batch path from
// those values (temporary records, no programmes). What the import costs beyond this row is its
// own bookkeeping: channels matched by their guide ids, repeats sorted out, names looked up so
// that programmes already in the library are rewritten.
void BM_XMLTVImportFloor(benchmark::State& state)
{
    if (!Library().bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    HVDB* pDatabase = GetHVDB();
    const std::vector<CLibraryField*> apFields = ProgrammeRecordFields(pDatabase);
    const std::string& strGuide = Guide();
    WarmHeapWithGuide();
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(strGuide.data(), strGuide.size())) {
            state.SkipWithError("the guide did not parse");
            return;
        }
        struct SStamp {
            CDateTime date;
            CWString strNameTail;
            CWString strDateText;
        };
        std::unordered_map<std::string_view, SStamp> mapStamps;
        const auto stamp = [&](const char* pszText) -> const SStamp& {
            auto it = mapStamps.find(pszText);
            if (it == mapStamps.end()) {
                const CDateTime date = ParseXMLTVTime(std::string_view(pszText));
                it = mapStamps
                         .emplace(pszText, SStamp{date, u"floor" + GetTVProgramFileNameTail(date),
                                                  ShortestDateText(date.GetValue())})
                         .first;
            }
            return it->second;
        };
        std::unordered_map<std::string_view, CWString> mapChannels;
        std::unordered_map<int64_t, CWString> mapDurations;
        const CWString strType = u"TV";
        std::vector<CWString> aValues;
        aValues.reserve(static_cast<size_t>(kTVProgrammes) * apFields.size());
        for (const pugi::xml_node programme : document.child("tv").children("programme")) {
            const char* pszChannel = programme.attribute("channel").value();
            auto itChannel = mapChannels.find(pszChannel);
            if (itChannel == mapChannels.end())
                itChannel = mapChannels.emplace(pszChannel, Int64ToText(int64_t(mapChannels.size()) + 1)).first;
            const SStamp& start = stamp(programme.attribute("start").value());
            const SStamp& stop = stamp(programme.attribute("stop").value());
            const int64_t nSeconds = std::llround((stop.date.GetValue() - start.date.GetValue()) * 86400.0);
            auto itDuration = mapDurations.find(nSeconds);
            if (itDuration == mapDurations.end())
                itDuration = mapDurations.emplace(nSeconds, Int64ToText(nSeconds)).first;
            aValues.push_back(itChannel->second + start.strNameTail);
            aValues.push_back(strType);
            aValues.push_back(itChannel->second);
            aValues.push_back(start.strDateText);
            aValues.push_back(itDuration->second);
            aValues.push_back(CWString::FromUtf8(programme.child_value("title")));
            aValues.push_back(CWString::FromUtf8(programme.child_value("desc")));
        }
        CDynArray<CMediaFile*> aCreated;
        pDatabase->GetFileMap()->CreateFilesWithValues(kSavedTemporary, apFields, aValues, aCreated);
        if (aCreated.GetCount() != kTVProgrammes)
            state.SkipWithError("not every record was made");
        state.PauseTiming();
        RemoveRecords(aCreated);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_XMLTVImportFloor)->Apply(RepeatedShots);

// The rows that read the imported guide import it themselves, untimed, when no import row ran
// before them (a filter, random interleaving).
bool GuideImported()
{
    CMediaInfoArray programmes;
    (void)GetTVPrograms(nullptr, programmes, CDateTime(), CDateTime(), false);
    if (programmes.GetCount() == kTVProgrammes)
        return true;
    RemoveProgrammes();
    CXmlDocument document;
    return document.ParseUtf8(Guide()) && ImportXMLTVPrograms(document).nWritten == kTVProgrammes;
}

// "Now" is within the imported guide's first week.
void BM_RebuildActionsFiftySubscriptions(benchmark::State& state)
{
    if (!Library().bLoaded || !GuideImported()) {
        state.SkipWithError("no library or no guide");
        return;
    }
    CManualClock clock(1000000, (static_cast<int64_t>((46359.0 - CDateTime::kUnixEpochDays) * 86400)) * 1000000);
    IClock* pOld = CClock::Install(&clock);
    CTVRecordingDatabase database;
    for (int i = 0; i < kTVSubscriptions; ++i) {
        auto spRule = std::make_shared<CTVRecordingRule>();
        spRule->SetInt(u"Type", eRuleByName);
        spRule->Set(u"Subscription Search Query", CWString::FormatNew(u"Show %d", i * 7));
        spRule->SetInt(u"Subscription Search Exact Match", 1);
        (void)database.AddRule(spRule);
    }
    size_t nActions = 0;
    for (auto _ : state) {
        database.MarkActionsStale();
        std::vector<CTVRecordingAction> aActions;
        database.GetActions(aActions, false);
        nActions = aActions.size();
    }
    CClock::Install(pOld);
    if (nActions == 0)
        state.SkipWithError("the subscriptions found no programme");
    state.counters["actions"] = static_cast<double>(nActions);
}
BENCHMARK(BM_RebuildActionsFiftySubscriptions)->Unit(benchmark::kMillisecond);

std::vector<SProgramSortKey> SortKeys()
{
    std::mt19937 random(11);
    const CTVProgramComparator comparator(CDateTime(46357.5));
    std::vector<SProgramSortKey> aKeys;
    for (int i = 0; i < kTVProgrammes; ++i) {
        const double dStart = 46357.0 + static_cast<double>(random() % 20000) / 1440.0;
        aKeys.push_back(
            comparator.MakeKey(CDateTime(dStart), CDateTime(dStart + 1.0 / 48),
                               CWString::FormatNew(u"Channel %d", static_cast<int>(random() % kTVChannels))));
    }
    return aKeys;
}

void BM_ProgramSorter(benchmark::State& state)
{
    const std::vector<SProgramSortKey> aKeys = SortKeys();
    const CTVProgramComparator comparator(CDateTime(46357.5));
    for (auto _ : state) {
        CMediaInfoSorter sorter([&](int a, int b) {
            return comparator.Compare(aKeys[static_cast<size_t>(a)], aKeys[static_cast<size_t>(b)]);
        });
        benchmark::DoNotOptimize(sorter.Sort(kTVProgrammes));
    }
}
BENCHMARK(BM_ProgramSorter)->Unit(benchmark::kMillisecond);

void BM_StdSortSameComparator(benchmark::State& state)
{
    const std::vector<SProgramSortKey> aKeys = SortKeys();
    const CTVProgramComparator comparator(CDateTime(46357.5));
    for (auto _ : state) {
        std::vector<int> aOrder(aKeys.size());
        for (size_t i = 0; i < aOrder.size(); ++i)
            aOrder[i] = static_cast<int>(i);
        std::sort(aOrder.begin(), aOrder.end(), [&](int a, int b) {
            return comparator.Compare(aKeys[static_cast<size_t>(a)], aKeys[static_cast<size_t>(b)]) < 0;
        });
        benchmark::DoNotOptimize(aOrder);
    }
}
BENCHMARK(BM_StdSortSameComparator)->Unit(benchmark::kMillisecond);

// The guide's programme list filled as the guide fills it (its rows, with bStatus each one's
// status from the actions, as the "To Be Recorded" filter needs), then the texts of a page of
// rows as a paint asks them, or with bEveryText those of every row.
void FillGuideRows(benchmark::State& state, bool bStatus, bool bEveryText = false)
{
    if (!Library().bLoaded || !GuideImported()) {
        state.SkipWithError("no library or no guide");
        return;
    }
    CMediaInfoArray programmes;
    (void)GetTVPrograms(nullptr, programmes, CDateTime(), CDateTime(), false);
    // 200 actions, one per channel, an hour each at a different time of the guide's days.
    std::vector<CTVRecordingAction> aActions;
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, false, CWString());
    for (int i = 0; i < channels.GetCount() && i < kTVChannels; ++i) {
        CTVRecordingAction action;
        action.nRuleID = i + 1;
        action.nChannelKey = channels.GetFileAt(i)->GetKey();
        action.start = CDateTime(46357.0 + (i % 10) + (i % 48) / 48.0);
        action.end = CDateTime(action.start.GetValue() + 1.0 / 24);
        aActions.push_back(action);
    }
    CTVRecordingDatabase database;
    const std::vector<CTVStatus> aTuners(2);
    CTVProgramRows::SOptions options;
    options.chosen = CDateTime(46359.5);
    options.bChannelColumn = true;
    options.bStatus = bStatus;
    constexpr int kPageRows = 40;
    size_t nScheduled = 0;
    int nRows = 0;
    for (auto _ : state) {
        CTVProgramStatusRules rules(false, aTuners, aActions, database, options.chosen);
        CTVProgramRows rows;
        rows.Fill(programmes, options, bStatus ? &rules : nullptr);
        nRows = rows.GetCount();
        const int nTextRows = bEveryText ? nRows : std::min(nRows, kPageRows);
        for (int nRow = 0; nRow < nTextRows; ++nRow)
            for (int nColumn = 0; nColumn < rows.GetColumnCount(); ++nColumn)
                benchmark::DoNotOptimize(rows.GetText(nRow, nColumn));
        nScheduled = 0;
        for (int nRow = 0; nRow < nRows; ++nRow)
            nScheduled += rows.GetRow(nRow).status.HasIcon() ? 1 : 0;
    }
    state.counters["rows"] = static_cast<double>(nRows);
    state.counters["scheduled"] = static_cast<double>(nScheduled);
}

void BM_GuideFillWithStatus(benchmark::State& state)
{
    FillGuideRows(state, true);
}
BENCHMARK(BM_GuideFillWithStatus)->Unit(benchmark::kMillisecond);

void BM_GuideFillWithoutStatus(benchmark::State& state)
{
    FillGuideRows(state, false);
}
BENCHMARK(BM_GuideFillWithoutStatus)->Unit(benchmark::kMillisecond);

// Every row's texts: what scrolling through the whole list asks.
void BM_GuideEveryRowTextWithStatus(benchmark::State& state)
{
    FillGuideRows(state, true, true);
}
BENCHMARK(BM_GuideEveryRowTextWithStatus)->Unit(benchmark::kMillisecond);

void BM_GuideEveryRowTextWithoutStatus(benchmark::State& state)
{
    FillGuideRows(state, false, true);
}
BENCHMARK(BM_GuideEveryRowTextWithoutStatus)->Unit(benchmark::kMillisecond);

constexpr int kOtaEvents = 50000;

// The library's ATSC channels for the scan, "DTV <n> (<n>-1)", made once.
std::vector<int> AtscChannels()
{
    static std::vector<int> s_anKeys;
    if (!s_anKeys.empty())
        return s_anKeys;
    for (int c = 0; c < kTVChannels; ++c) {
        const CWString strChannel = CWString::FormatNew(u"DTV %d (%d-1)", c + 2, c + 2);
        (void)AddTVChannel(strChannel, CWString::FormatNew(u"Air %d", c), u"ATSC");
        s_anKeys.push_back(FindTVChannelRecord(strChannel, u"ATSC")->GetKey());
    }
    return s_anKeys;
}

// Half-hour events from a Unix time on, in turn over the channels.
int64_t OtaStart(int64_t nFirst, int i)
{
    return nFirst + static_cast<int64_t>(i / kTVChannels) * 1800;
}

void BM_OverTheAirScanResultFile(benchmark::State& state)
{
    if (!Library().bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    (void)AtscChannels();
    const int64_t nFirst = 1800000000;
    std::string strText = "<TVEPGEvents version=\"1.0\" AlreadyScanned=\"200\" TotalNumberToBeScanned=\"200\">";
    for (int i = 0; i < kOtaEvents; ++i) {
        const int c = i % kTVChannels + 2;
        strText += "<Event Channel=\"DTV " + std::to_string(c) + " (" + std::to_string(c) + "-1)\" Start=\"" +
                   std::to_string(OtaStart(nFirst, i)) + "\" Duration=\"1800\" Title=\"Show " +
                   std::to_string(i % 400) + "\" Description=\"An episode.\"/>";
    }
    strText += "</TVEPGEvents>";
    const std::filesystem::path file = std::filesystem::path(GetTempFolder().ToUtf8()) / "ota-bench.xml";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << strText;
    CTVDeviceManager manager(std::make_unique<CSimulatedTunerEnumerator>(CWString()));
    CTVGuideScanner scanner(manager);
    for (auto _ : state)
        scanner.OnScanData(CWString::FromUtf8(file.string()));
    if (scanner.GetPrograms().GetCount() != kOtaEvents)
        state.SkipWithError("not every event became a programme");
}
BENCHMARK(BM_OverTheAirScanResultFile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WriteProgrammesFromNumbers(benchmark::State& state)
{
    if (!Library().bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    const std::vector<int> anChannels = AtscChannels();
    const int64_t nFirst = 1900000000;
    int nWritten = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOtaEvents; ++i) {
            CDateTime start(static_cast<double>(OtaStart(nFirst, i)) / 86400.0 + 25569.0);
            start.UtcToLocal();
            nWritten += AddTVProgram(anChannels[static_cast<size_t>(i % kTVChannels)], 1800,
                                     CWString::FormatNew(u"Show %d", i % 400), u"An episode.", nullptr, start)
                            ? 1
                            : 0;
        }
    }
    if (nWritten != kOtaEvents)
        state.SkipWithError("not every programme was written");
}
BENCHMARK(BM_WriteProgrammesFromNumbers)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
