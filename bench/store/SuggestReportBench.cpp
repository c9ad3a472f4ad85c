// The usage report over a library of 100,000 audio records: CSuggestHelper::BuildReport (the
// search, the scores from one pass over the library and the 1,000 best lines) against reading
// the same three values of every record in one pass, scoring them, picking the 1,000 best and
// formatting the same lines with snprintf, in the same run (goal: at most 1.5 times).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/suggest/SuggestHelper.h"
#include "support/BenchSupport.h"

namespace {

constexpr int kSuggestBenchRecords = 100000;

class CSuggestBenchLibrary {
public:
    CSuggestBenchLibrary() : m_library(u"Library", CWString::FromUtf8(m_folder.GetPath().string() + "/"))
    {
        (void)m_library.Load();
        CSuggestHelper declare(&m_library);
        CScopedLock lock(m_library.GetLock());
        // The remainders spread the values without random numbers, so every run has the same
        // library. Record 1234 gets Artist 234, Album 1234, a duration of 154, 13 plays, 2 skips
        // and a rating of 4.
        for (int i = 0; i < kSuggestBenchRecords; ++i) {
            CMediaFile* pFile = m_library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Media Type", u"Audio", false);
            (void)pFile->SetString(u"Name", CWString::FormatNew(u"Song %d", i), false);
            (void)pFile->SetString(u"Artist", CWString::FormatNew(u"Artist %d", i % 500), false);
            (void)pFile->SetString(u"Album", CWString::FormatNew(u"Album %d", i % 2000), false);
            (void)pFile->SetString(u"Genre", u"Rock", false);
            (void)pFile->SetNumber(u"Duration", 120 + i % 300, 0, false);
            (void)pFile->SetNumber(u"Number Plays", i % 37, 0, false);
            (void)pFile->SetNumber(u"Skip Count", i % 11, 0, false);
            (void)pFile->SetString(u"Rating", CWString::FormatNew(u"%d", i % 6), false);
        }
    }
    HVDB& Library() { return m_library; }

private:
    // Declared before the library because the constructor takes the library's path from it; it is
    // also removed after the library is destroyed.
    CBenchFolder m_folder{"halvora-suggest-report"};
    HVDB m_library;
};

CSuggestBenchLibrary& SuggestBenchLibrary()
{
    // The 100,000 records are made once, on the first call, and serve both benchmarks; neither
    // makes that call inside its timed loop.
    static CSuggestBenchLibrary library;
    return library;
}

void BM_SuggestBuildReport(benchmark::State& state)
{
    HVDB& library = SuggestBenchLibrary().Library();
    for (auto _ : state) {
        // A new helper for each report, so its construction is timed and nothing it holds carries
        // over from the report before.
        CSuggestHelper helper(&library);
        CWString strReport;
        benchmark::DoNotOptimize(helper.BuildReport(strReport));
        benchmark::DoNotOptimize(strReport.GetLength());
    }
}
// Real time makes the comparison one of elapsed time, so waiting and work on other threads would
// count as well.
BENCHMARK(BM_SuggestBuildReport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotScoresAndSnprintf(benchmark::State& state)
{
    HVDB& library = SuggestBenchLibrary().Library();
    for (auto _ : state) {
        // Held for the whole iteration, because the record pointers gathered below are read again
        // when the lines are formatted.
        CScopedLock lock(library.GetLock());
        CMediaInfoArray all(&library);
        CMediaInfoArray::FillFromFileMap(all, library.GetFileMap(), kSavedInLibrary);
        // Keeps the numbers beside the record, so scoring and selection don't read the records
        // again; only the chosen ones are, for their text.
        struct SValues {
            CMediaFile* pFile;
            double dPlays;
            double dSkips;
            double dRating;
            double dScore;
        };
        std::vector<SValues> aValues;
        aValues.reserve(static_cast<size_t>(all.GetCount()));
        double dTotal = 0;
        double dMaxPlays = 0;
        double dMaxSkips = 0;
        for (int i = 0; i < all.GetCount(); ++i) {
            CMediaFile* pFile = all.GetFileAt(i);
            const double dDuration = pFile->GetNumber(u"Duration");
            SValues values{pFile, pFile->GetNumber(u"Number Plays"), pFile->GetNumber(u"Skip Count"),
                           pFile->GetNumber(u"Rating"), 0};
            // The total and maxima take in every record, even those the duration test drops. They
            // must be complete before the first score, which is why scoring is a second loop.
            dTotal += values.dPlays;
            dMaxPlays = std::max(dMaxPlays, values.dPlays);
            dMaxSkips = std::max(dMaxSkips, values.dSkips);
            // Both bounds are exclusive. The durations made here run from 120 to 419, so every
            // record passes.
            if (dDuration > 30 && dDuration < 600)
                aValues.push_back(values);
        }
        // The floor of 1 avoids a division by zero for an empty list. Here the average is about
        // 18.0 plays, with maxima of 36 plays and 10 skips.
        const double dAverage = dTotal / std::max(1, all.GetCount());
        for (SValues& values : aValues)
            values.dScore = ComputeSuggestScore(values.dPlays, values.dSkips, values.dRating, dAverage, dMaxPlays,
                                                dMaxSkips);
        // Moves the best kMaxReportFiles entries to the front in no particular order, which costs
        // less than a full sort. It needs at least that many entries, which this library supplies.
        std::nth_element(aValues.begin(), aValues.begin() + kMaxReportFiles - 1, aValues.end(),
                         [](const SValues& a, const SValues& b) { return a.dScore > b.dScore; });
        std::string strReport;
        char szLine[1024];
        for (int i = 0; i < kMaxReportFiles; ++i) {
            CMediaFile* pFile = aValues[static_cast<size_t>(i)].pFile;
            // The Id is the line's place in the selection, starting at 0. The temporary strings
            // last until the whole call ends, so their c_str() pointers stay valid while snprintf
            // reads them.
            std::snprintf(szLine, sizeof szLine,
                          "<Item><Id>%u</Id><N>%s</N><A>%s</A><B>%s</B><G>%s</G><D>%s</D><T></T><Y></Y><K></K>"
                          "<R>%.4f</R></Item>\r\n",
                          static_cast<unsigned>(i), pFile->GetString(u"Name").ToUtf8().c_str(),
                          pFile->GetString(u"Artist").ToUtf8().c_str(), pFile->GetString(u"Album").ToUtf8().c_str(),
                          pFile->GetString(u"Genre").ToUtf8().c_str(), pFile->GetString(u"Duration").ToUtf8().c_str(),
                          aValues[static_cast<size_t>(i)].dScore);
            strReport += szLine;
        }
        benchmark::DoNotOptimize(strReport.size());
    }
}
BENCHMARK(BM_SnapshotScoresAndSnprintf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
