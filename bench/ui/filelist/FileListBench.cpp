// The library file list over a library of many files (HALVORA_BENCH_RECORDS, 1000000 for the
// goals): opening a view sorted by Artist, Album and Track # through the loader thread (the
// list's first paint, then the files loaded and painted), and sorting again by another
// column through a header click.
// Goals at 1,000,000 files: first paint under 100 ms; fully loaded under 1 s; re-sort under
// 600 ms. The view's files come sorted through the library's sort, whose stored orders make a
// second opening of the same view fast; the first opening (cold) is measured on its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/search/KeyCache.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "ui/framework/filelist/FileListCtrl.h"

namespace {

using CFileListBenchClock = std::chrono::steady_clock;

const int kFileListBenchFiles = BenchRecordCount();

class CFileListBenchLibrary {
    CBenchFolder m_folder{"halvora-filelist-bench", true};

public:
    CFileListBenchLibrary()
    {
        m_spLibrary = std::make_unique<HVDB>(u"File List Bench", CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        CLibraryField* pArtist = pFields->FindField(u"Artist");
        CLibraryField* pAlbum = pFields->FindField(u"Album");
        CLibraryField* pTrack = pFields->FindField(u"Track #");
        CLibraryField* pName = pFields->FindField(u"Name");
        std::mt19937 random(7);
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        for (int i = 0; i < kFileListBenchFiles; ++i) {
            const int nAlbum = int(random() % unsigned(std::max(kFileListBenchFiles / 12, 1)));
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pMediaType, u"Audio", false);
            pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %d", nAlbum % 5000), false);
            pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", nAlbum), false);
            pFile->SetFieldValue(pTrack, CWString::FormatNew(u"%d", 1 + int(random() % 12)), false);
            pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", int(random() % 100000)), false);
        }
    }
    ~CFileListBenchLibrary() { m_spLibrary.reset(); }
    HVDB& Library() { return *m_spLibrary; }

private:
    std::unique_ptr<HVDB> m_spLibrary;
};

CFileListBenchLibrary& FileListBenchLibrary()
{
    static CFileListBenchLibrary s_library;
    return s_library;
}

// A view whose files are every library file sorted by Artist, Album and Track #, loaded on
// the loader thread.
class CFileListBenchList : public CZNFileListCtrl {
public:
    using CZNFileListCtrl::CZNFileListCtrl;
    int NeedsBackgroundLoad(int* /*pnLoadValue*/) override { return 1; }
    void LoadFilesInBackground(CMediaInfoArray& result, int /*nLoadValue*/, const std::atomic<BOOL>& /*bStop*/) override
    {
        CMediaInfoArray::FillFromFileMap(result, GetLibrary()->GetFileMap(), kSavedInLibrary);
        CSortInfo sort(GetLibrary());
        sort.SetFromString(u"[Artist],[Album],[Track #]");
        result.Sort(sort, true);
    }
};

class CFileListBenchHost : public VXSkinWnd {};

struct SFileListBench {
    CFileListBenchHost host;
    VXWndPtr<CFileListBenchList> spList;

    bool Create()
    {
        RegisterStandardControls();
        CThreadNotificationWindow::EnsureCreated();
        if (!VXWnd::Create(&host, 0, u"Halvora File List Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                           nullptr, true, true, VXRect(0, 0, 1280, 800), VXWndRef()))
            return false;
        spList = MakeVXWnd<CFileListBenchList>(&FileListBenchLibrary().Library());
        if (!spList->Create(VXWndRef::FromWnd(&host), VXRect(0, 0, 1280, 800)))
            return false;
        CFileColumnArray columns(&FileListBenchLibrary().Library());
        for (const char16_t* szName : {u"Name", u"Artist", u"Album", u"Track #"})
            columns.InsertColumn(-1, FileListBenchLibrary().Library().GetColumnFactory()->CreateFieldColumn(szName),
                                 false);
        spList->SetColumnSource(&columns);
        return true;
    }
    ~SFileListBench()
    {
        spList.reset();
        host.Destroy();
    }
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    void Paint()
    {
        ::InvalidateRect(spList->GetHwnd(), nullptr, FALSE);
        UpdateWindow(spList->GetHwnd());
    }
    // Opens the view: the milliseconds to the first paint and to the files painted.
    void Open(double& dFirstMs, double& dLoadedMs)
    {
        const auto start = CFileListBenchClock::now();
        spList->LoadFiles(1);
        Paint();
        dFirstMs = std::chrono::duration<double, std::milli>(CFileListBenchClock::now() - start).count();
        while (spList->GetLoader()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            Pump();
        }
        Paint();
        dLoadedMs = std::chrono::duration<double, std::milli>(CFileListBenchClock::now() - start).count();
    }
};

// range(0): 0 the first opening (the library's sort computes the order), 1 later openings
// (the stored order is read back).
void BM_FileListOpenSortedView(benchmark::State& state)
{
    SFileListBench bench;
    if (!bench.Create()) {
        state.SkipWithError("no window");
        return;
    }
    double dFirst = 0;
    double dLoaded = 0;
    if (state.range(0) == 1)
        bench.Open(dFirst, dLoaded);
    for (auto _ : state) {
        bench.Open(dFirst, dLoaded);
        state.SetIterationTime(dLoaded / 1000.0);
    }
    state.counters["first paint ms"] = dFirst;
    state.counters["loaded ms"] = dLoaded;
    state.counters["files"] = bench.spList->GetItemCount();
    state.counters["row records"] = bench.spList->GetLiveRowCount();
}
BENCHMARK(BM_FileListOpenSortedView)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListOpenSortedView)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A header click on Name, then on Album: each sorts every file again and repaints. The time
// is the UI thread's (a long list sorts on the loader thread); "sorted shown ms" is the
// longest wait until the sorted rows were painted, and the window paints every 5 ms
// meanwhile ("longest paint while sorting ms", goal under 50 ms) and handles its messages
// ("longest messages while sorting ms").
void BM_FileListResortByHeader(benchmark::State& state)
{
    SFileListBench bench;
    if (!bench.Create()) {
        state.SkipWithError("no window");
        return;
    }
    double dFirst = 0;
    double dLoaded = 0;
    bench.Open(dFirst, dLoaded);
    // Each repetition sorts anew: the orders stored by the one before are dropped.
    if (CKeyCache* pCache = FileListBenchLibrary().Library().GetCache(kFileListSortCache)) {
        CScopedLock lock(FileListBenchLibrary().Library().GetLock());
        while (pCache->GetEntryCount() > 0)
            pCache->DeleteEntry(0);
    }
    int nColumn = 0;
    double dShownMs = 0;
    double dPaintMs = 0;
    double dPumpMs = 0;
    int nSortingPaints = 0;
    for (auto _ : state) {
        const auto start = CFileListBenchClock::now();
        bench.spList->SortByHeaderClick(nColumn, false, POINT{0, 0});
        bench.Paint();
        state.SetIterationTime(std::chrono::duration<double>(CFileListBenchClock::now() - start).count());
        // A long list sorts on the loader thread: the window paints meanwhile, and the time
        // runs until the sorted rows are painted.
        while (bench.spList->IsSorting()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto paintStart = CFileListBenchClock::now();
            bench.Paint();
            dPaintMs = std::max(
                dPaintMs, std::chrono::duration<double, std::milli>(CFileListBenchClock::now() - paintStart).count());
            ++nSortingPaints;
            const auto pumpStart = CFileListBenchClock::now();
            bench.Pump();
            // The window's own messages must not wait for the sort either (the one that ends it
            // shows the sorted rows, and is not counted).
            if (bench.spList->IsSorting())
                dPumpMs = std::max(
                    dPumpMs, std::chrono::duration<double, std::milli>(CFileListBenchClock::now() - pumpStart).count());
        }
        bench.Paint();
        dShownMs = std::max(dShownMs,
                            std::chrono::duration<double, std::milli>(CFileListBenchClock::now() - start).count());
        nColumn = nColumn == 0 ? 2 : 0;
    }
    state.counters["sorted shown ms"] = dShownMs;
    state.counters["longest paint while sorting ms"] = dPaintMs;
    state.counters["paints while sorting"] = nSortingPaints;
    state.counters["longest messages while sorting ms"] = dPumpMs;
    state.counters["files"] = bench.spList->GetItemCount();
    state.counters["row records"] = bench.spList->GetLiveRowCount();
}
BENCHMARK(BM_FileListResortByHeader)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
