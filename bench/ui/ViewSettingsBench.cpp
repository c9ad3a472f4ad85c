// Loading a view's settings for a menu or an editor: CViewSettings::Load on the images scheme
// of a library of HALVORA_BENCH_RECORDS images (100,000 by default; goal: under 200 ms there,
// under 2 s at 1,000,000, with its snapshot). Every file is an image, so the default list mode
// reads each one.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/core/HVCore.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/AppLibrarySupport.h"
#include "system/settings/Preferences.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

void BM_ViewSettingsLoadImagesScheme(benchmark::State& state)
{
    CBenchFolder home("halvora-viewsettings", true);
    InstallFileListProgramServices();
    if (!LoadBenchAppLibrary(home)) {
        state.SkipWithError("no library");
        return;
    }
    HVDB& library = *GetHVDB();
    const int nRecords = BenchRecordCount();
    for (int i = 0; i < nRecords; ++i) {
        CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", CWString::FormatNew(u"/pictures/%d.jpg", i), false);
        pFile->SetString(u"Media Type", u"Image", false);
        pFile->SetString(u"Album", CWString::FormatNew(u"Album %d", i % 500), false);
    }
    CHVLibraryViewInfo place(library.GetBSDB()->GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_IMAGES));
    for (auto _ : state) {
        CViewSettings settings;
        settings.Load(&place, true);
        benchmark::DoNotOptimize(settings.GetListSettings(0).GetListMode());
    }
    state.counters["files"] = nRecords;
    g_pCore.Reset();
    ClosePreferencesKey();
}
BENCHMARK(BM_ViewSettingsLoadImagesScheme)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
