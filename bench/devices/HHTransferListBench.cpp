// A device's transfer list and play statistics on a large library, with a folder device
// connected through "Portable Drives" and the device's file list handed to its manager.
// - SetTransferFiles with 50,000 sync files against 20,000 device files (20,000 of the sync
//   files already on the device) beside sorting the 50,000 match keys in the same run.
//   Goal: under 1 s, and within 10x of the sort.
// - MergePlayStatsFromDevice with 100,000 library files each on the device beside one pass
//   computing the match key of every one of those records, library and device, in the same
//   run. Goal: within 2x of the pass.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHUploadHelper.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "system/settings/Preferences.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/window/MessagePump.h"

namespace {

constexpr int kSyncFiles = 50000;
constexpr int kTransferDeviceFiles = 20000;
constexpr int kMergeFiles = 100000;

struct STransferListBench {
    CBenchFolder home{"halvora-bench-devices", true};
    CHVDBCore core;
    std::unique_ptr<CHHDeviceMap> spMap;
    CHHManager* pDevice = nullptr;
    CMediaInfoArray library;
    CMediaInfoArray onDevice; // a device record of each library file
    bool bReady = false;

    STransferListBench()
    {
        (void)OpenPreferencesKey();
        (void)CThreadNotificationWindow::EnsureCreated();
        std::filesystem::create_directories(home.GetPath() / "Library");
        std::filesystem::create_directories(home.GetPath() / "pocket");
        if (core.LoadLibrary(u"Main", CWString::FromUtf8((home.GetPath() / "Library").string() + "/"), false, -1) !=
            eLibraryLoaded)
            return;
        RegisterOwnDevicePlugins();
        library = CMediaInfoArray(GetHVDB());
        onDevice = CMediaInfoArray(GetHVDB());
        CMediaFileMap* pMap = GetHVDB()->GetFileMap();
        for (int i = 0; i < kMergeFiles; ++i) {
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Filename", CWString::FormatNew(u"/music/Artist %d/song%d.mp3", i % 400, i), false);
            (void)pFile->SetString(u"Name", CWString::FormatNew(u"Song %d", i), false);
            (void)pFile->SetString(u"Artist", CWString::FormatNew(u"Artist %d", i % 400), false);
            (void)pFile->SetString(u"Album", CWString::FormatNew(u"Album %d", i % 2000), false);
            (void)pFile->SetString(u"Genre", u"Rock", false);
            (void)pFile->SetString(u"Track #", CWString::FormatNew(u"%d", i % 20 + 1), false);
            (void)pFile->SetString(u"Media Type", u"Audio", false);
            (void)pFile->SetString(u"File Type", u"mp3", false);
            (void)pFile->SetString(u"File Size", u"4000000", false);
            library.Append(pFile->GetKey());
            CMediaFile* pDevice = pMap->CreateFile(kSourceLibrary, kSavedDevice);
            (void)pDevice->CopyFieldsFrom(pFile, false, false, false);
            (void)pDevice->SetString(u"Filename", CWString::FormatNew(u"/pocket/Music/song%d.mp3", i), false);
            onDevice.Append(pDevice->GetKey());
        }
        spMap = std::make_unique<CHHDeviceMap>();
        spMap->Init();
        pDevice = spMap->CreateManager();
        CWStringArray astrTypes;
        astrTypes.Add(u"Audio");
        pDevice->SetSyncMediaTypes(astrTypes);
        pDevice->GetDescription().SetDrivePath(CWString::FromUtf8((home.GetPath() / "pocket").string()));
        pDevice->SaveProxyDevicePath(false);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!pDevice->HasRetrievedFiles() && std::chrono::steady_clock::now() < end) {
            PumpWindowMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        bReady = pDevice->HasRetrievedFiles();
    }
    // The device holds the first nCount library files.
    void SetDeviceFiles(int nCount)
    {
        CMediaInfoArray files(GetHVDB());
        for (int i = 0; i < nCount; ++i)
            files.Append(onDevice.GetKeyAt(i));
        pDevice->SetFilesFromDeviceThreadSafe(files);
    }
};

// Null, with the benchmark skipped, when the folder device did not connect.
STransferListBench* ReadyListBench(benchmark::State& state)
{
    static STransferListBench s_bench;
    if (s_bench.bReady)
        return &s_bench;
    state.SkipWithError("the folder device did not connect");
    return nullptr;
}

void BM_SetTransferFiles50kAgainst20k(benchmark::State& state)
{
    STransferListBench* pBench = ReadyListBench(state);
    if (!pBench)
        return;
    STransferListBench& bench = *pBench;
    bench.SetDeviceFiles(kTransferDeviceFiles);
    CHHUploadHelper helper(bench.pDevice, false);
    const CMediaInfoArray empty(GetHVDB());
    CMediaInfoArray sync(GetHVDB());
    for (int i = 0; i < kSyncFiles; ++i)
        sync.Append(bench.library.GetKeyAt(i));
    for (auto _ : state) {
        CMediaInfoArray list = sync;
        benchmark::DoNotOptimize(helper.SetTransferFiles(list, empty, false, false));
    }
    state.counters["sent"] = static_cast<double>(helper.GetTransferFiles().GetCount());
}
BENCHMARK(BM_SetTransferFiles50kAgainst20k)->Unit(benchmark::kMillisecond);

void BM_Sort50kMatchKeys(benchmark::State& state)
{
    STransferListBench* pBench = ReadyListBench(state);
    if (!pBench)
        return;
    STransferListBench& bench = *pBench;
    std::vector<CWString> astrKeys;
    for (int i = 0; i < kSyncFiles; ++i)
        astrKeys.push_back(bench.pDevice->GetMatchKey(bench.library.GetFileAt(i)));
    for (auto _ : state) {
        std::vector<CWString> astrSorted = astrKeys;
        std::sort(astrSorted.begin(), astrSorted.end(),
                  [](const CWString& a, const CWString& b) { return a.CompareNoCase(b.View()) < 0; });
        benchmark::DoNotOptimize(astrSorted.data());
    }
}
BENCHMARK(BM_Sort50kMatchKeys)->Unit(benchmark::kMillisecond);

void BM_MergePlayStats100k(benchmark::State& state)
{
    STransferListBench* pBench = ReadyListBench(state);
    if (!pBench)
        return;
    STransferListBench& bench = *pBench;
    bench.SetDeviceFiles(kMergeFiles);
    // Each merge follows a retrieval: the device shows the same counts every time, so after the
    // first merge nothing is added and the last seen counts are not written again.
    const auto ShowPlays = [&] {
        for (int i = 0; i < kMergeFiles; ++i)
            (void)bench.onDevice.GetFileAt(i)->SetString(u"Number Plays", u"3", false);
    };
    ShowPlays();
    (void)bench.pDevice->MergePlayStatsFromDevice();
    for (auto _ : state) {
        state.PauseTiming();
        ShowPlays();
        state.ResumeTiming();
        benchmark::DoNotOptimize(bench.pDevice->MergePlayStatsFromDevice());
    }
}
BENCHMARK(BM_MergePlayStats100k)->Unit(benchmark::kMillisecond);

void BM_MatchKeyOfEveryRecord100k(benchmark::State& state)
{
    STransferListBench* pBench = ReadyListBench(state);
    if (!pBench)
        return;
    STransferListBench& bench = *pBench;
    for (auto _ : state) {
        for (int i = 0; i < kMergeFiles; ++i) {
            benchmark::DoNotOptimize(bench.pDevice->GetMatchKey(bench.library.GetFileAt(i)));
            benchmark::DoNotOptimize(bench.pDevice->GetMatchKey(bench.onDevice.GetFileAt(i)));
        }
    }
}
BENCHMARK(BM_MatchKeyOfEveryRecord100k)->Unit(benchmark::kMillisecond);

} // namespace
