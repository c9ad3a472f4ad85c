// The recorder's normaliser on a 16-bit wave (64 MB; 1 GB with HALVORA_BENCH_RECORDS at
// 1000000) against a plain read and write back of the same file, in turns (the goal: at least
// 0.5 of its rate, rate_vs_plain), and one scheduler tick over 1,000 tasks (the goal: under 1 ms).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "dialogs/recorder/WaveNormalizer.h"
#include "dialogs/scheduler/TaskActions.h"
#include "dialogs/scheduler/TaskScheduler.h"
#include "support/BenchSupport.h"
#include "system/settings/SettingsKey.h"

namespace {

class CBenchWave {
public:
    CBenchWave()
    {
        const uint32_t nData = (BenchRecordCount() >= 1000000 ? 1024u : 64u) << 20;
        m_path = m_folder.GetPath() / "recorded.wav";
        std::FILE* pFile = std::fopen(m_path.c_str(), "wb");
        const auto Le32 = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
        const std::string strHeader = "RIFF" + Le32(36 + nData) + "WAVEfmt " + Le32(16) + std::string("\1\0\2\0", 4) +
                                      Le32(44100) + Le32(176400) + std::string("\4\0\20\0", 4) + "data" + Le32(nData);
        std::fwrite(strHeader.data(), 1, strHeader.size(), pFile);
        // Samples up to half of full scale, so every run applies a gain.
        std::vector<int16_t> block(1 << 19);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = int16_t(int(i * 37 % 32768) - 16384);
        for (uint32_t nLeft = nData; nLeft > 0;) {
            const uint32_t nPart = std::min<uint32_t>(nLeft, uint32_t(block.size() * 2));
            std::fwrite(block.data(), 1, nPart, pFile);
            nLeft -= nPart;
        }
        std::fclose(pFile);
        m_nBytes = int64_t(nData);
    }
    const std::filesystem::path& Path() const { return m_path; }
    int64_t Bytes() const { return m_nBytes; }

private:
    CBenchFolder m_folder;
    std::filesystem::path m_path;
    int64_t m_nBytes = 0;
};

CBenchWave& Wave()
{
    static CBenchWave s_wave;
    return s_wave;
}

// The anchor: the data read and written back as it stands, 128 KiB at a time.
void PlainReadWriteBack()
{
    static std::vector<char> s_buffer(131072);
    const int fd = ::open(Wave().Path().c_str(), O_RDWR);
    off_t nOffset = 44;
    ssize_t nRead = 0;
    while ((nRead = ::pread(fd, s_buffer.data(), s_buffer.size(), nOffset)) > 0) {
        benchmark::DoNotOptimize(::pwrite(fd, s_buffer.data(), size_t(nRead), nOffset));
        nOffset += nRead;
    }
    ::close(fd);
}

// The normaliser and its anchor in turns within each iteration, so both see the same load:
// the normaliser's rate against the plain pass's.
void BM_NormalizeWave(benchmark::State& state)
{
    const CWString strPath = CWString::FromUtf8(Wave().Path().string());
    double dNormalize = 0, dPlain = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlainReadWriteBack();
        const auto middle = std::chrono::steady_clock::now();
        int nPeak = 0;
        // 60 % stays below the threshold, so each run scans and rewrites the whole file.
        benchmark::DoNotOptimize(NormalizeWaveFile(strPath, 60, 92, nPeak, [](int, int) {}));
        const auto end = std::chrono::steady_clock::now();
        dPlain += std::chrono::duration<double>(middle - start).count();
        dNormalize += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    }
    state.counters["rate_vs_plain"] = dNormalize > 0 ? dPlain / dNormalize : 0;
    state.SetBytesProcessed(state.iterations() * Wave().Bytes());
}

void BM_SchedulerTick1000Tasks(benchmark::State& state)
{
    CBenchFolder home("halvora-bench", true);
    InstallTaskActions();
    const double dNow = GetLocalTimeAsDate();
    std::vector<CRegistryKeyNode::SNamedValue> aValues;
    for (int i = 0; i < 1000; ++i) {
        auto spTask = std::make_unique<CSchedulerTask>();
        spTask->SetProperty(kTaskType, i % 2 ? kTaskTypePlay : kTaskTypeCommandLine);
        spTask->SetProperty(kTaskStartTime, DoubleToText(dNow + 0.5));
        spTask->SetProperty(kTaskOccurrenceType, i % 3 ? kOccurrenceReoccur : kOccurrenceOnce);
        spTask->SetProperty(kTaskOnceDate, DoubleToText(dNow + 1));
        spTask->SetIntProperty(kTaskReoccurDays, 0x55);
        CWString strText;
        spTask->SaveToText(strText, true);
        aValues.push_back({CWString::FormatNew(u"%d", i), SRegistryValue::FromString(strText)});
    }
    {
        CSettingsKey key;
        (void)key.Open(kSchedulerTasksKey, kSettingsCreate);
        (void)key.ReplaceAllValues(std::move(aValues));
    }
    CTaskScheduler scheduler(false);
    for (auto _ : state)
        scheduler.OnTick();
}

} // namespace

BENCHMARK(BM_NormalizeWave)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_SchedulerTick1000Tasks)->Unit(benchmark::kMicrosecond);
