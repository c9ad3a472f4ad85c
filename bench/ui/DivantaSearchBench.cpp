// The full-screen interface's search level on a library of 100,000 files (HALVORA_BENCH_RECORDS
// sets another size): a value typed into the search keyboard (the search run by ApplySearch,
// the albums of the files found listed, the navigation roller placed again) against the same
// search texts run by the library's search alone, in the same run (goal: at most 1.2 times).

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "core/ScopedLock.h"
#include "core/WStringArray.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/AppLibrarySupport.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

using CSearchLevelClock = std::chrono::steady_clock;

// Albums of 12 tracks; "Album 12" is found in about 1 % of them ("Album 12", "Album 120" ...).
bool FillSearchLevelLibrary(HVDB& library, int nFiles)
{
    // The four fields are looked up once, before the loop. If one is missing, the fill returns
    // false before it has created a file, and the benchmark is skipped.
    CFieldArray* pFields = library.GetFieldArray();
    CLibraryField* pAlbum = pFields->FindField(u"Album");
    CLibraryField* pArtist = pFields->FindField(u"Artist");
    CLibraryField* pName = pFields->FindField(u"Name");
    CLibraryField* pMediaType = pFields->FindField(u"Media Type");
    if (!pAlbum || !pArtist || !pName || !pMediaType)
        return false;
    // The fixed seed gives the same spread of albums in each run, so figures from different runs
    // are comparable.
    std::mt19937 random(7);
    CScopedLock lock(library.GetLock());
    for (int i = 0; i < nFiles; ++i) {
        // The track count of 12 is an average, since each file draws its album at random: 100,000
        // files draw from 8,333 albums. The max keeps the divisor at 1 for fewer than 12 files,
        // where the modulo would otherwise divide by zero.
        const int nAlbum = int(random() % unsigned(std::max(nFiles / 12, 1)));
        CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetFieldValue(pMediaType, u"Audio", false);
        pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", nAlbum), false);
        // Albums whose numbers differ by 5,000 share an artist: albums 3 and 5003 both get "Artist
        // 3".
        pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %d", nAlbum % 5000), false);
        pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", i), false);
    }
    return true;
}

double SearchLevelMsSince(CSearchLevelClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(CSearchLevelClock::now() - start).count();
}

void BM_DivantaApplySearch(benchmark::State& state)
{
    CBenchFolder home("halvora-divanta-search", true);
    // The || fills the library only after it has loaded, so GetHVDB() is not dereferenced after a
    // failed load.
    if (!LoadBenchAppLibrary(home) || !FillSearchLevelLibrary(*GetHVDB(), BenchRecordCount())) {
        state.SkipWithError("the library did not load");
        return;
    }
    CDivantaTheme theme(nullptr);
    theme.GetLayout().GetSkinLayout().SetArea(u"View", 0, 0, 768, 600);
    // The level is bound to this function's own theme, so it must be unbound after the loop,
    // before the theme is destroyed.
    CDivantaState& level = GetDivantaState();
    (void)level.BindWindow(&theme);
    CWStringArray astrPath;
    astrPath.Add(u"Search: _");
    (void)level.GetCurrent().SetPath(eDivantaItemSearch, astrPath);
    CDivantaSearchKeyboard& keyboard = theme.GetSearchKeyboard();
    // This must match the field name given to MakeSearchText below, or the two sides would time
    // different searches.
    keyboard.m_strField = u"Album";
    const CWString astrValues[] = {u"Album 12", u"Album 13"};
    double dLevelMs = 0;
    double dSearchMs = 0;
    int nTurn = 0;
    size_t nAlbums = 0;
    for (auto _ : state) {
        // The two values alternate, so no turn types the text that the turn before left in the
        // keyboard.
        const CWString& strValue = astrValues[nTurn++ % 2];
        CSearchLevelClock::time_point start = CSearchLevelClock::now();
        keyboard.SetText(strValue);
        dLevelMs += SearchLevelMsSince(start);
        nAlbums = size_t(theme.GetMenuList().GetCount());
        // The clock starts again here, which keeps the reading of the album count out of both
        // sums.
        start = CSearchLevelClock::now();
        CMediaInfoArray files(GetHVDB());
        (void)GetSearchResults(GetHVDB(), CDivantaSearchKeyboard::MakeSearchText(strValue, u"Album", CWString()),
                               &files, false, nullptr, true, 1, nullptr);
        benchmark::DoNotOptimize(files.GetCount());
        // The sum is taken before the file array is destroyed at the end of the turn, so it covers
        // making and filling the array but not freeing it.
        dSearchMs += SearchLevelMsSince(start);
    }
    (void)level.BindWindow(nullptr);
    (void)level.GetCurrent().Reset();
    // Only the last turn's count is tested. A level that lists nothing would make the ratio look
    // good without doing the work.
    if (nAlbums == 0) {
        state.SkipWithError("the search level found no albums");
        return;
    }
    state.counters["albums"] = double(nAlbums);
    state.counters["apply_search_vs_library_search"] = dSearchMs > 0 ? dLevelMs / dSearchMs : 0;
}
BENCHMARK(BM_DivantaApplySearch)->Unit(benchmark::kMillisecond);

} // namespace
