#pragma once
// The home the start-up benchmarks run in, and the default library they start with: that many
// records, saved where the program loads it from at start-up; and the timing of their starts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"

inline CBenchFolder& StartupBenchHome()
{
    static CBenchFolder s_home("halvora-bench-startup", true);
    return s_home;
}

inline bool MakeStartupBenchLibrary(int nRecords)
{
    StartupBenchHome();
    (void)HVDB::ClearLibraryFolder(GetDefaultLibraryFolder());
    HVDB library(kDefaultLibraryName, GetDefaultLibraryFolder());
    if (!library.Load())
        return false;
    CMediaFileMap* pMap = library.GetFileMap();
    for (int nRecord = 0; nRecord < nRecords; ++nRecord) {
        CMediaFile* pRecord = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(
            u"Filename",
            CWString::FormatNew(u"/music/Artist %d/Album %d/%d.flac", nRecord % 5000, nRecord % 10000, nRecord), false);
        pRecord->SetString(u"Name", CWString::FormatNew(u"Song %d", nRecord), false);
        pRecord->SetString(u"Artist", CWString::FormatNew(u"Artist %d", nRecord % 5000), false);
        pRecord->SetString(u"Album", CWString::FormatNew(u"Album %d", nRecord % 10000), false);
    }
    return library.Save(false, true);
}

// Times starts with fnTime (seconds, negative when the start failed) after one untimed start.
// The machine is shared: the quickest start and the middle one say more than the mean.
template <class TTime>
void TimeProgramStarts(benchmark::State& state, TTime fnTime, const char* pszFailure)
{
    if (fnTime() < 0) {
        state.SkipWithError(pszFailure);
        return;
    }
    std::vector<double> aSeconds;
    for (auto _ : state) {
        const double dSeconds = fnTime();
        if (dSeconds < 0) {
            state.SkipWithError(pszFailure);
            return;
        }
        state.SetIterationTime(dSeconds);
        aSeconds.push_back(dSeconds);
    }
    std::sort(aSeconds.begin(), aSeconds.end());
    state.counters["records"] = double(state.range(0));
    state.counters["min_ms"] = aSeconds.front() * 1000;
    state.counters["median_ms"] = aSeconds[aSeconds.size() / 2] * 1000;
}
