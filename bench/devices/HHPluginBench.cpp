// Device plug-in calls and device settings.
// - A call round trip through the plug-in thread ("Portable Drives", GetDeviceIcon) against a
//   plain hand-off to a std::thread with a condition variable in the same run. Goal: at least
//   0.5 of the plain hand-off's calls per second (polling every 50 ms would give 20 a second).
// - GetDeviceSettingInt 50,000 times against as many reads of the settings store's open key in
//   the same run. Goal: within 3x.
// - Sending 200 files to a folder device against copy_file (below).

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/PropertyObject.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHPluginThread.h"
#include "devices/engine/HHUploadWorkerThreads.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/SettingsKey.h"

namespace {

// Each benchmark here is paired with a simpler one that does comparable work, so a result is read
// as a ratio between two rows of one run. The two plug-in benchmarks build a CHHPluginThread over
// a do-nothing owner and skip themselves if the plug-in does not load. The upload pair shares one
// static set of source files and writes to separate folders. Setup stays ahead of the timed loops,
// and the other benchmarks keep their state in locals.
constexpr int kSettingReads = 50000;

// One object plays both roles the thread needs, since GetPluginHost returns the owner itself. The
// callbacks are empty, so the timings contain no work done in answer to them.
class CBenchOwner final : public IHHPluginThreadOwner, public IPortableDriveHost {
public:
    IPortableDriveHost* GetPluginHost() override { return this; }
    bool AlwaysPumpMessages() override { return false; }
    void DeliverRetrievedFiles(const CMediaInfoArray&) override {}
    bool MergesPlayStats() override { return false; }
    void OnPluginCallFinished(EHHPluginFunction) override {}
    void OnPluginTimeout() override {}
    void RequestRefresh() override {}
    void MarkContentChanged() override {}
    void ReportProgress(int64_t, int64_t, int*) override {}
    void RequestEject() override {}
    void RequestReenumeration() override {}
    void ShowOptions(int) override {}
};

void BM_PluginThreadRoundTrip(benchmark::State& state)
{
    // Declared before spThread, so it is destroyed after it and outlives the thread object built
    // on it.
    CBenchOwner owner;
    PluginRegistration registration;
    CWString strFolder = CModuleLoader::GetModuleFolder();
    // With the trailing slash gone, the join below gives exactly one separator: "/opt/app/"
    // becomes "/opt/app/PortableDrives.so".
    strFolder.TrimRightSet(u"/");
    registration.strPath = strFolder + u"/PortableDrives.so";
    CHHPluginThreadPtr spThread(new CHHPluginThread(owner, registration));
    if (!spThread->IsValid()) {
        state.SkipWithError("PortableDrives.so did not load");
        return;
    }
    intptr_t nIcon = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(spThread->GetDeviceIcon(nIcon));
    state.SetItemsProcessed(state.iterations());
}
// Wall time is needed because the caller sleeps while the other thread answers; its own CPU time
// would leave out most of the round trip.
BENCHMARK(BM_PluginThreadRoundTrip)->UseRealTime();

// The same hand-off with nothing but a mutex and a condition variable.
void BM_PlainThreadRoundTrip(benchmark::State& state)
{
    std::mutex mutex;
    // Serves both directions. Each side waits on its own flag, so being woken by the other's
    // notification does no harm.
    std::condition_variable cv;
    bool bPending = false;
    bool bDone = false;
    bool bEnd = false;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        while (true) {
            // The flags are tested before sleeping, so a request made before the worker first gets
            // here is not lost.
            cv.wait(lock, [&] { return bPending || bEnd; });
            if (bEnd)
                return;
            // Must be cleared before the next wait. A wait whose predicate is already true returns
            // without releasing the mutex, so the worker would loop while holding it and the
            // caller could never wake.
            bPending = false;
            bDone = true;
            cv.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        // Without this reset, the true left by the previous round would end the wait below at once
        // and no hand-off would be timed.
        bDone = false;
        bPending = true;
        cv.notify_all();
        // Waiting releases the mutex, which is what lets the worker take the request.
        cv.wait(lock, [&] { return bDone; });
    }
    {
        // Setting bEnd under the mutex keeps it from falling between the worker's test of its
        // predicate and its going to sleep, where the notification would be missed.
        std::lock_guard lock(mutex);
        bEnd = true;
    }
    cv.notify_all();
    // The worker uses the locals above by reference, and destroying a std::thread that is still
    // joinable ends the program.
    worker.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainThreadRoundTrip)->UseRealTime();

void BM_GetDeviceSettingInt(benchmark::State& state)
{
    CHHDeviceMap map;
    map.Init();
    CHHManager* pDevice = map.CreateManager();
    // Written first so that the timed reads look up a name that has been set; the stored 3 also
    // differs from the 2 passed when reading.
    pDevice->SetDeviceSettingInt(u"Conversion - Convert Threads", 3);
    for (auto _ : state) {
        // One iteration is the whole batch, so the reported milliseconds are for 50,000 reads,
        // while the items rate counts single reads.
        for (int i = 0; i < kSettingReads; ++i)
            benchmark::DoNotOptimize(pDevice->GetDeviceSettingInt(u"Conversion - Convert Threads", 2));
    }
    state.SetItemsProcessed(state.iterations() * kSettingReads);
}
BENCHMARK(BM_GetDeviceSettingInt)->Unit(benchmark::kMillisecond);

void BM_OpenKeyReadInt(benchmark::State& state)
{
    // Opened once, outside the loop, so the baseline times reading alone.
    CSettingsKey key;
    (void)key.Open(u"Portable Devices\\Detected Devices\\Bench", kSettingsCreate);
    (void)key.WriteInt(u"Conversion - Convert Threads", 3);
    for (auto _ : state) {
        for (int i = 0; i < kSettingReads; ++i)
            benchmark::DoNotOptimize(key.ReadInt(u"Conversion - Convert Threads", 2));
    }
    state.SetItemsProcessed(state.iterations() * kSettingReads);
}
BENCHMARK(BM_OpenKeyReadInt)->Unit(benchmark::kMillisecond);

// ---- Sending files to a folder device: 200 files of 256 KB through the plug-in thread
// ("Portable Drives", command 1025, with its progress reports) against std::filesystem::copy_file
// of the same files in the same run. Goal: at least 0.7 of copy_file's bytes per second.

constexpr int kUploadFiles = 200;
// 262,144 bytes a file, which makes 52,428,800 bytes for the 200 files of one iteration.
constexpr size_t kUploadBytes = 256 * 1024;

// Both upload benchmarks read from source; the plug-in writes under device and copy_file under
// plain.
struct SUploadFolders {
    std::filesystem::path source;
    std::filesystem::path device;
    std::filesystem::path plain;
};

// The folders are prepared on the first call only, by the static's initialiser. Both callers make
// that call before their timed loop.
const SUploadFolders& UploadFolders()
{
    static const SUploadFolders s_folders = [] {
        SUploadFolders folders;
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "halvora-bench-upload";
        // Clears what an earlier run left, so both targets start out empty.
        std::filesystem::remove_all(root);
        folders.source = root / "source";
        folders.device = root / "device";
        folders.plain = root / "plain";
        std::filesystem::create_directories(folders.source);
        const std::string strBytes(kUploadBytes, 'x');
        // The temporary stream closes at the end of the statement, so each file is flushed before
        // the next one is opened.
        for (int i = 0; i < kUploadFiles; ++i)
            std::ofstream(folders.source / ("song" + std::to_string(i) + ".mp3"), std::ios::binary) << strBytes;
        return folders;
    }();
    return s_folders;
}

void BM_PluginUploadFiles(benchmark::State& state)
{
    const SUploadFolders& folders = UploadFolders();
    CBenchOwner owner;
    PluginRegistration registration;
    CWString strFolder = CModuleLoader::GetModuleFolder();
    strFolder.TrimRightSet(u"/");
    registration.strPath = strFolder + u"/PortableDrives.so";
    CHHPluginThreadPtr spThread(new CHHPluginThread(owner, registration));
    // UploadFolders only names this folder; it creates nothing but source.
    std::filesystem::create_directories(folders.device);
    CPropertyObject info;
    info.SetString(u"DrivePath", CWString::FromUtf8(folders.device.string()));
    CWString strInfo;
    info.SaveToText(strInfo);
    // Initialize is called only on a thread that loaded its plug-in, and a result other than 0
    // counts as failure.
    if (!spThread->IsValid() || spThread->Initialize(strInfo) != 0) {
        state.SkipWithError("PortableDrives.so did not take the folder");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kUploadFiles; ++i) {
            const std::string strName = "song" + std::to_string(i) + ".mp3";
            // A new one-file list is built for each upload, inside the timed loop, so its cost is
            // part of the result.
            auto spFiles = std::make_shared<CHHPathFileList>(std::vector<std::u16string>{
                std::u16string(CWString::FromUtf8((folders.source / strName).string()).View())});
            // The device path uses backslashes: song7.mp3 goes to \Music\song7.mp3.
            const CWString strDevicePath = CWString(u"\\Music\\") + CWString::FromUtf8(strName);
            // The list is passed twice: as a bare address in an integer argument, which owns
            // nothing, and as the shared pointer that holds it.
            if (spThread->ProcessCommand(strDevicePath, kPortableDriveUploadFile,
                                         reinterpret_cast<intptr_t>(spFiles.get()), 0, 0, spFiles) != 0) {
                state.SkipWithError("an upload failed");
                return;
            }
        }
    }
    // The cast keeps the product signed; a size_t factor would turn it unsigned.
    state.SetBytesProcessed(state.iterations() * kUploadFiles * static_cast<int64_t>(kUploadBytes));
}
BENCHMARK(BM_PluginUploadFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFileFiles(benchmark::State& state)
{
    const SUploadFolders& folders = UploadFolders();
    // copy_file does not create missing parent folders, so the target must exist first.
    std::filesystem::create_directories(folders.plain / "Music");
    for (auto _ : state) {
        for (int i = 0; i < kUploadFiles; ++i) {
            const std::string strName = "song" + std::to_string(i) + ".mp3";
            // From the second iteration on the targets already exist, and copy_file without this
            // option would throw.
            std::filesystem::copy_file(folders.source / strName, folders.plain / "Music" / strName,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    state.SetBytesProcessed(state.iterations() * kUploadFiles * static_cast<int64_t>(kUploadBytes));
}
BENCHMARK(BM_CopyFileFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
