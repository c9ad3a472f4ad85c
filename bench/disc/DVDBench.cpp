// DVD copy and title scan. Copying a generated VOB set of 256 MiB (1 GiB with
// HALVORA_BENCH_RECORDS at 1000000) to disk by sectors against cp of the same files to the same
// file system, in turns within each iteration so both see the same load (the goal: at least
// 0.8 of cp's rate, copy_vs_cp). Each side is timed until it returns, as a user waits for it;
// what it wrote is flushed to disk and removed outside the clock, so neither pays for the
// other's write-back (nor for the generated source's: it is flushed before the first turn).
// The title scan of a maximal IFO (about 1,000,000 bytes: 128 program chains of 255 cells,
// 32,640 chapters), with its chapters and duration, against reading the files the scan reads
// the way it reads them (opened, sized, read whole into a buffer of their own), in turns (the
// goal: at most 2x, scan_vs_read; scan_vs_read_best compares the fastest of each, which the
// machine's other work disturbs least). scan_vs_read_reused is against the big file alone read
// into one buffer kept warm across iterations, which no scan can have.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "disc/dvd/DVDCopyThread.h"
#include "disc/dvd/DVDIfo.h"
#include "disc/DVDFixtures.h"
#include "support/BenchSupport.h"

namespace {

class CBenchCallback final : public IDVDCopyCallback {
public:
    void SetStatusCode(int) override {}
    void OnProgress(float) override {}
    void OnFinished(int nError) override
    {
        std::lock_guard lock(m_mutex);
        m_nResult = nError;
        m_cv.notify_all();
    }
    int Wait()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_nResult >= 0; });
        return m_nResult;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nResult = -1;
};

// Every file under the folder on disk (fdatasync): the writes of one turn never reach into the
// next one's time.
void FlushTree(const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file())
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            (void)::fdatasync(fd);
            ::close(fd);
        }
    }
}

double WallNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class CBenchDVD {
public:
    CBenchDVD()
    {
        // VOBs of at most 1 GiB each, as on a disc, in 64 MiB pieces here.
        const size_t nSectors = (BenchRecordCount() >= 1000000 ? 1024 : 256) * 512;
        const size_t nPerVob = 64 * 512;
        std::vector<size_t> aVobs(nSectors / nPerVob, nPerVob);
        m_nBytes = static_cast<int64_t>(nSectors * dvdtest::kSector);
        (void)dvdtest::WriteDVDFolder(Source(), {aVobs});
        (void)dvdtest::WriteBytes(m_folder.GetPath() / "max" / "VIDEO_TS" / "VIDEO_TS.IFO",
                                  dvdtest::MakeVmgIfo(1, {{1, 1}}));
        const std::vector<uint8_t> vts = dvdtest::MakeVtsIfo(MaximalTitleSet());
        m_nIfoBytes = static_cast<int64_t>(vts.size());
        (void)dvdtest::WriteBytes(MaximalIfo(), vts);
        FlushTree(m_folder.GetPath());
    }
    std::filesystem::path Source() const { return m_folder.GetPath() / "disc"; }
    std::filesystem::path Target() const { return m_folder.GetPath() / "copy"; }
    std::filesystem::path MaximalIfo() const { return m_folder.GetPath() / "max" / "VIDEO_TS" / "VTS_01_0.IFO"; }
    CWString MaximalVmg() const
    {
        return CWString::FromUtf8((m_folder.GetPath() / "max" / "VIDEO_TS" / "VIDEO_TS.IFO").string());
    }
    int64_t Bytes() const { return m_nBytes; }
    int64_t IfoBytes() const { return m_nIfoBytes; }

private:
    // The largest title set under the IFO limit: every program of 128 chains of 255 cells a
    // chapter of the one title.
    static dvdtest::STitleSet MaximalTitleSet()
    {
        dvdtest::STitleSet set;
        set.audio = {dvdtest::Ac3(6, "en")};
        set.titles.resize(1);
        uint32_t nSector = 0;
        for (uint16_t p = 1; p <= 128; ++p) {
            dvdtest::SPgc pgc;
            for (int c = 1; c <= 255; ++c) {
                pgc.programMap.push_back(static_cast<uint8_t>(c));
                pgc.cells.push_back({nSector, nSector + 9, dvdtest::Time30(0, 0, 4)});
                nSector += 10;
                set.titles[0].emplace_back(p, static_cast<uint16_t>(c));
            }
            set.pgcs.push_back(pgc);
        }
        return set;
    }

    CBenchFolder m_folder{"halvora-bench-dvd"};
    int64_t m_nBytes = 0;
    int64_t m_nIfoBytes = 0;
};

CBenchDVD& DVD()
{
    static CBenchDVD s_dvd;
    return s_dvd;
}

// Removes the copy outside the clock, after flushing it to disk.
void DropCopy()
{
    if (std::filesystem::exists(DVD().Target()))
        FlushTree(DVD().Target());
    std::filesystem::remove_all(DVD().Target());
}

// The copy thread's run, from start to its result; negative when it failed.
double TimeDVDCopy()
{
    const double dStart = WallNow();
    CBenchCallback callback;
    CDVDCopyThread thread(callback, u"Bench", CWString());
    (void)thread.AddJob(CWString::FromUtf8(DVD().Source().string()), CWString::FromUtf8(DVD().Target().string()));
    return callback.Wait() == kDVDCopySuccess ? WallNow() - dStart : -1;
}

// cp of the same folder; negative when it failed.
double TimeCp()
{
    const std::string strCommand = "cp -r '" + (DVD().Source() / "VIDEO_TS").string() + "' '" +
                                   DVD().Target().string() + "/'";
    std::filesystem::create_directories(DVD().Target());
    const double dStart = WallNow();
    return std::system(strCommand.c_str()) == 0 ? WallNow() - dStart : -1;
}

// Both copies in turns within each iteration, the turn's order alternating; the iteration's
// time is the copy thread's.
void BM_DVDCopyVobSetVsCp(benchmark::State& state)
{
    (void)DVD();
    DropCopy();
    double dCopies = 0, dCps = 0;
    bool bCpFirst = false;
    for (auto _ : state) {
        double dCopy = 0, dCp = 0;
        for (int nTurn = 0; nTurn < 2; ++nTurn) {
            if ((nTurn == 0) == bCpFirst)
                dCp = TimeCp();
            else
                dCopy = TimeDVDCopy();
            DropCopy();
        }
        bCpFirst = !bCpFirst;
        if (dCopy < 0 || dCp < 0) {
            state.SkipWithError(dCopy < 0 ? "the copy failed" : "cp failed");
            return;
        }
        dCopies += dCopy;
        dCps += dCp;
        state.SetIterationTime(dCopy);
    }
    const double dBytes = static_cast<double>(state.iterations()) * static_cast<double>(DVD().Bytes());
    state.counters["copy_MBps"] = dCopies > 0 ? dBytes / dCopies / 1e6 : 0;
    state.counters["cp_MBps"] = dCps > 0 ? dBytes / dCps / 1e6 : 0;
    state.counters["copy_vs_cp"] = dCopies > 0 ? dCps / dCopies : 0;
    state.SetBytesProcessed(state.iterations() * DVD().Bytes());
}

// The seconds of wall clock and of this thread's processor time.
struct STimes {
    double dWall = 0;
    double dCpu = 0;
};

STimes TimesNow()
{
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
            BenchThreadCpuSeconds()};
}

void AddSince(STimes& sum, const STimes& start)
{
    const STimes now = TimesNow();
    sum.dWall += now.dWall - start.dWall;
    sum.dCpu += now.dCpu - start.dCpu;
}

// The anchor: each file the scan reads (the disc's VIDEO_TS.IFO, then the title set's IFO)
// read as the scan reads it: opened, sized, read whole into a buffer of its own.
size_t ReadFileWhole(const char* pszPath)
{
    const int fd = ::open(pszPath, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    const size_t nSize = static_cast<size_t>(st.st_size);
    const std::unique_ptr<uint8_t[]> spBytes(new uint8_t[nSize]);
    size_t nDone = 0;
    ssize_t n = 0;
    while (nDone < nSize && (n = ::read(fd, spBytes.get() + nDone, nSize - nDone)) > 0)
        nDone += static_cast<size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(spBytes.get());
    return nDone;
}

// The big file alone into one buffer kept across iterations.
void ReadMaximalIfoReused(std::vector<char>& buffer)
{
    const int fd = ::open(DVD().MaximalIfo().c_str(), O_RDONLY);
    size_t nDone = 0;
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data() + nDone, buffer.size() - nDone)) > 0)
        nDone += static_cast<size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
}

// The scan and the anchor in turns within each iteration, so both see the same load: the
// scan's time against the read's, of wall clock and of processor time.
void BM_DVDTitleScanMaximalIfo(benchmark::State& state)
{
    size_t nChapters = 0;
    int nDuration = 0;
    // The files are made before the clock runs.
    (void)DVD();
    std::vector<char> buffer(static_cast<size_t>(DVD().IfoBytes()));
    const std::string strVmg = DVD().MaximalVmg().ToUtf8();
    const std::string strVts = DVD().MaximalIfo().string();
    STimes scans, reads, reused;
    // The fastest of each, which the machine's other work disturbs least.
    double dBestScan = 1e9, dBestRead = 1e9;
    for (auto _ : state) {
        STimes start = TimesNow();
        benchmark::DoNotOptimize(ReadFileWhole(strVmg.c_str()) + ReadFileWhole(strVts.c_str()));
        AddSince(reads, start);
        dBestRead = std::min(dBestRead, TimesNow().dWall - start.dWall);
        start = TimesNow();
        ReadMaximalIfoReused(buffer);
        AddSince(reused, start);
        start = TimesNow();
        const CDVDVmgIfo disc(DVD().MaximalVmg());
        if (disc.GetTitleCount() != 1) {
            state.SkipWithError("the maximal IFO gave no title");
            return;
        }
        nChapters = static_cast<size_t>(disc.GetTitle(0).GetChapterCount());
        nDuration = disc.GetTitle(0).GetDuration();
        benchmark::DoNotOptimize(nChapters);
        benchmark::DoNotOptimize(nDuration);
        AddSince(scans, start);
        dBestScan = std::min(dBestScan, TimesNow().dWall - start.dWall);
        state.SetIterationTime(TimesNow().dWall - start.dWall);
    }
    state.counters["chapters"] = static_cast<double>(nChapters);
    state.counters["seconds"] = nDuration;
    state.counters["scan_vs_read_wall"] = reads.dWall > 0 ? scans.dWall / reads.dWall : 0;
    state.counters["scan_vs_read_cpu"] = reads.dCpu > 0 ? scans.dCpu / reads.dCpu : 0;
    state.counters["scan_vs_read_best"] = dBestScan / dBestRead;
    state.counters["scan_vs_read_reused"] = reused.dWall > 0 ? scans.dWall / reused.dWall : 0;
    state.SetBytesProcessed(state.iterations() * DVD().IfoBytes());
}

} // namespace

BENCHMARK(BM_DVDCopyVobSetVsCp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_DVDTitleScanMaximalIfo)->Unit(benchmark::kMicrosecond)->UseManualTime();
