// The burn queue's Update (disc assignment with EstimateSizes) of 1,000 and 10,000 queued
// files, beside stat() of the same files in turns (the goal: at most 3x, x_stat); a data
// layout written by libisofs to a stdio: drive on tmpfs against a plain copy of the same
// bytes, in turns (the goal: at least 0.8 of the copy's rate, rate_vs_copy); and the whole
// data burn of that layout from the queue to its finish beside the layout written alone, in
// turns (the goal: at least 0.9, rate_vs_layout).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "disc/burn/BurnManager.h"
#include "disc/burn/CDWriterDriveList.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/disc/CdWriter.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/AppLibrarySupport.h"

namespace {

constexpr int kLayoutMegabytes = 650;

class CBenchQueue {
public:
    explicit CBenchQueue(int nFiles)
    {
        (void)LoadBenchAppLibrary(m_home);
        const std::string strWriter = (m_home.GetPath() / "writer.iso").string();
        m_volumes.SetVolume(
            SVolumeInfo{CWString(), CWString::FromUtf8(strWriter.c_str()), CWString(), CWString(), 0, true, false});
        m_pPrevious = InstallVolumeProvider(&m_volumes);
        SetCdWriterMaker([strWriter] { return CreateLibburnCdWriter({strWriter}); });
        (void)CCDWriterDriveList().DetectWriters();
        GetHVDB()->GetRMDB()->RescanDrives();
        m_spManager = std::make_unique<CHVBurnManager>();
        m_pQueue = m_spManager->GetQueue(CWString::FromUtf8(strWriter.c_str()), true);
        m_spManager->GetBurner(CWString::FromUtf8(strWriter.c_str()), true)->SetCDType(1);
        CMediaInfoArray files(GetHVDB());
        for (int i = 0; i < nFiles; ++i) {
            const std::string strPath = (m_home.GetPath() / ("song" + std::to_string(i) + ".mp3")).string();
            std::ofstream(strPath) << "x";
            m_astrPaths.push_back(strPath);
            CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Filename", CWString::FromUtf8(strPath.c_str()), false);
            (void)pFile->SetInt64(u"File Size", 4000000, false);
            files.Append(pFile->GetKey());
        }
        (void)m_pQueue->AddFiles(files, m_pQueue->GetRootFolder(), false, CWString(), nullptr);
    }
    ~CBenchQueue()
    {
        m_spManager.reset();
        SetCdWriterMaker({});
        (void)InstallVolumeProvider(m_pPrevious);
    }
    CBurnQueue& Queue() { return *m_pQueue; }
    const std::vector<std::string>& Paths() const { return m_astrPaths; }

private:
    CBenchFolder m_home{"halvora-bench-burn"};
    CSimulatedVolumeProvider m_volumes;
    IVolumeProvider* m_pPrevious = nullptr;
    std::unique_ptr<CHVBurnManager> m_spManager;
    CBurnQueue* m_pQueue = nullptr;
    std::vector<std::string> m_astrPaths;
};

// The last queue is left to the end of the process: the library it lists goes with the core,
// which static destruction may take first.
CBenchQueue& Queue(int nFiles)
{
    static CBenchQueue* s_pQueue = nullptr;
    static int s_nFiles = 0;
    if (!s_pQueue || s_nFiles != nFiles) {
        delete s_pQueue;
        s_pQueue = new CBenchQueue(nFiles);
        s_nFiles = nFiles;
    }
    return *s_pQueue;
}

void StatAll(const std::vector<std::string>& astrPaths)
{
    for (const std::string& strPath : astrPaths) {
        struct stat st {};
        benchmark::DoNotOptimize(stat(strPath.c_str(), &st));
    }
}

// Each Update is followed by a stat() of every file, so both see the same load: the Update's
// time against the stats' (x_stat).
void BM_BurnQueueUpdate(benchmark::State& state)
{
    CBenchQueue& queue = Queue(static_cast<int>(state.range(0)));
    double dUpdates = 0, dStats = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        queue.Queue().Update(false, 0);
        const auto middle = std::chrono::steady_clock::now();
        StatAll(queue.Paths());
        const auto end = std::chrono::steady_clock::now();
        dUpdates += std::chrono::duration<double>(middle - start).count();
        dStats += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["x_stat"] = dStats > 0 ? dUpdates / dStats : 0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StatOfTheSameFiles(benchmark::State& state)
{
    CBenchQueue& queue = Queue(static_cast<int>(state.range(0)));
    for (auto _ : state)
        StatAll(queue.Paths());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 650 MB in 65 files of 10 MB on tmpfs.
class CBenchLayout {
public:
    CBenchLayout()
    {
        std::string strTemplate = "/dev/shm/halvora-bench-layout-XXXXXX";
        if (!mkdtemp(strTemplate.data()))
            std::abort();
        m_folder = strTemplate;
        const std::string strBlock(1 << 20, 'h');
        for (int i = 0; i < kLayoutMegabytes / 10; ++i) {
            const std::string strPath = (m_folder / ("part" + std::to_string(i) + ".bin")).string();
            std::ofstream out(strPath, std::ios::binary);
            for (int j = 0; j < 10; ++j)
                out << strBlock;
            m_aFiles.push_back(SDataDiscFile{strPath, "Data/part" + std::to_string(i) + ".bin"});
        }
    }
    const std::vector<SDataDiscFile>& Files() const { return m_aFiles; }
    ~CBenchLayout() { std::filesystem::remove_all(m_folder); }
    std::string Target(const char* pszName) const { return (m_folder / pszName).string(); }

private:
    std::filesystem::path m_folder;
    std::vector<SDataDiscFile> m_aFiles;
};

CBenchLayout& Layout()
{
    static CBenchLayout s_layout;
    return s_layout;
}

// The layout written by libisofs through libburn to the stdio: drive (a file that is not
// there); false with the reason.
bool WriteLayout(const std::string& strDisc, std::string& strError)
{
    std::unique_ptr<ICdWriter> spWriter = CreateLibburnCdWriter({strDisc});
    SCdWriterDeviceInfo info;
    return spWriter->InitializeWriter(0) && spWriter->GetDeviceInfo(0, info) &&
           spWriter->SelectDevice(info.nAdapter, info.nTarget, info.nLun) &&
           spWriter->WriteDataDisc(Layout().Files(), "BENCH", strError);
}

// The anchor: the same bytes copied into one file on the same file system, read and written
// 32 KiB at a time, the size of libburn's writes to a stdio: drive.
void PlainCopy(const std::string& strCopy)
{
    static std::vector<char> s_buffer(32 * 1024);
    const int nOut = ::open(strCopy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (const SDataDiscFile& file : Layout().Files()) {
        const int nIn = ::open(file.strSource.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t nRead = 0;
        while ((nRead = ::read(nIn, s_buffer.data(), s_buffer.size())) > 0) {
            if (::write(nOut, s_buffer.data(), size_t(nRead)) != nRead)
                std::abort();
        }
        ::close(nIn);
    }
    ::close(nOut);
}

// The process's CPU time in seconds, all threads.
double ProcessCpuSeconds()
{
    timespec time{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The layout and the plain copy in turns within each iteration, so both see the same load:
// the layout's rate against the copy's (rate_vs_copy), and the CPU time each takes in all
// threads (cpu_vs_copy), which decides the rate on a machine whose cores are all busy.
void BM_DataLayoutToStdioDrive(benchmark::State& state)
{
    const std::string strDisc = Layout().Target("disc.iso");
    const std::string strCopy = Layout().Target("copy.bin");
    double dLayouts = 0, dCopies = 0, dLayoutCpu = 0, dCopyCpu = 0;
    for (auto _ : state) {
        // Neither is timed taking away the last one's file.
        std::remove(strCopy.c_str());
        std::remove(strDisc.c_str());
        const double dCpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        PlainCopy(strCopy);
        const auto middle = std::chrono::steady_clock::now();
        const double dCpuMiddle = ProcessCpuSeconds();
        std::string strError;
        if (!WriteLayout(strDisc, strError)) {
            state.SkipWithError(strError.c_str());
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        dCopyCpu += dCpuMiddle - dCpuStart;
        dLayoutCpu += ProcessCpuSeconds() - dCpuMiddle;
        dCopies += std::chrono::duration<double>(middle - start).count();
        dLayouts += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    }
    std::remove(strCopy.c_str());
    std::remove(strDisc.c_str());
    state.counters["rate_vs_copy"] = dLayouts > 0 ? dCopies / dLayouts : 0;
    state.counters["cpu_vs_copy"] = dCopyCpu > 0 ? dLayoutCpu / dCopyCpu : 0;
    state.SetBytesProcessed(state.iterations() * int64_t(kLayoutMegabytes) * 1048576);
}

// A data burn of the same layout as the program runs it: queued on a stdio: writer on tmpfs,
// started by the burner, written on the control's thread, ended by the finish event on this
// (the UI) thread. Each burn follows the layout written alone; goal: at least 0.9 of its rate
// (rate_vs_layout).
class CBenchBurn {
public:
    CBenchBurn()
    {
        (void)LoadBenchAppLibrary(m_home);
        m_strWriter = Layout().Target("burn.iso");
        const CWString strWriter = CWString::FromUtf8(m_strWriter.c_str());
        m_volumes.SetVolume(SVolumeInfo{CWString(), strWriter, CWString(), CWString(), 0, true, false});
        m_pPrevious = InstallVolumeProvider(&m_volumes);
        const std::string strFile = m_strWriter;
        SetCdWriterMaker([strFile] { return CreateLibburnCdWriter({strFile}); });
        (void)CCDWriterDriveList().DetectWriters();
        GetHVDB()->GetRMDB()->RescanDrives();
        (void)AttachUiThread();
        SetBurnCompleteAsker([] { return 2; });
        m_spManager = std::make_unique<CHVBurnManager>();
        m_pBurner = m_spManager->GetBurner(strWriter, true);
        (void)m_pBurner->Initialize();
        m_pBurner->SetCDType(1);
        CBurnQueue& queue = *m_spManager->GetQueue(strWriter, true);
        CMediaInfoArray files(GetHVDB());
        for (const SDataDiscFile& file : Layout().Files()) {
            CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Filename", CWString::FromUtf8(file.strSource.c_str()), false);
            (void)pFile->SetInt64(u"File Size", 10 << 20, false);
            files.Append(pFile->GetKey());
        }
        (void)queue.AddFiles(files, queue.GetRootFolder(), false, CWString(), nullptr);
    }
    // From the start to the finish event; false when the burn did not start or failed.
    bool Burn()
    {
        m_pBurner->ApplyDriveSettings();
        if (!m_pBurner->StartBurn())
            return false;
        MSG msg;
        while (m_pBurner->IsBurning() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        std::error_code error;
        return std::filesystem::file_size(m_strWriter, error) >= uintmax_t(kLayoutMegabytes) * 1048576;
    }

private:
    CBenchFolder m_home{"halvora-bench-data-burn"};
    std::string m_strWriter;
    CSimulatedVolumeProvider m_volumes;
    IVolumeProvider* m_pPrevious = nullptr;
    std::unique_ptr<CHVBurnManager> m_spManager;
    CCDWriterDlg* m_pBurner = nullptr;
};

void BM_DataBurnFromQueueToComplete(benchmark::State& state)
{
    static CBenchBurn* s_pBurn = new CBenchBurn; // left to the end of the process, as the queues
    const std::string strDisc = Layout().Target("alone.iso");
    const std::string strBurn = Layout().Target("burn.iso");
    double dLayouts = 0, dBurns = 0;
    for (auto _ : state) {
        // Neither is timed taking away the last one's image.
        std::remove(strDisc.c_str());
        std::remove(strBurn.c_str());
        const auto start = std::chrono::steady_clock::now();
        std::string strError;
        if (!WriteLayout(strDisc, strError)) {
            state.SkipWithError(strError.c_str());
            break;
        }
        const auto middle = std::chrono::steady_clock::now();
        if (!s_pBurn->Burn()) {
            state.SkipWithError("the burn did not complete");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        dLayouts += std::chrono::duration<double>(middle - start).count();
        dBurns += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    }
    std::remove(strDisc.c_str());
    std::remove(strBurn.c_str());
    state.counters["rate_vs_layout"] = dBurns > 0 ? dLayouts / dBurns : 0;
    state.SetBytesProcessed(state.iterations() * int64_t(kLayoutMegabytes) * 1048576);
}

} // namespace

BENCHMARK(BM_BurnQueueUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StatOfTheSameFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The write runs on libburn's and libisofs's threads: wall time, not this thread's CPU time.
BENCHMARK(BM_DataLayoutToStdioDrive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_DataBurnFromQueueToComplete)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
