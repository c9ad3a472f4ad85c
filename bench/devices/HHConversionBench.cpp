// The device transfer's audio conversions: four 30-second WAV files encoded to MP3 by the
// conversion each of the worker's conversion threads runs, with 1, 2 and 4 threads at once,
// beside gst-launch-1.0 decoding and encoding one of the files in the same run (the anchor).
// Goal: 2 threads at least 1.6 times the files per second of one.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/BenchSupport.h"
#include "support/WavFixture.h"
#include "tools/convert/AudioConverter.h"

// POSIX leaves this declaration to the program; it is handed to posix_spawnp so that the child
// gets this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Four files share out evenly among 1, 2 or 4 threads, so no thread count has to end with an odd
// file.
constexpr int kFiles = 4;
constexpr int kSeconds = 30;

// A sweep, so the encoder has something to work on.
void WriteToneWav(const fs::path& path, int nIndex)
{
    const uint32_t nFrames = static_cast<uint32_t>(kTestWavSampleRate) * kSeconds;
    std::ofstream out(path, std::ios::binary);
    WriteTestWavHeader(out, nFrames);
    std::vector<char> aBuffer;
    // Room for one second of 16-bit samples, so the whole file is never held in memory.
    aBuffer.reserve(static_cast<size_t>(kTestWavSampleRate) * kTestWavChannels * 2);
    // The seed depends only on the index, so the files differ from each other but are the same on
    // every run.
    uint32_t nState = 12345u + static_cast<uint32_t>(nIndex);
    for (uint32_t nFrame = 0; nFrame < nFrames; ++nFrame) {
        nState = nState * 1664525u + 1013904223u;
        // A sawtooth from -8000 to 7999 plus noise from 0 to 255, so the sum stays within 16 bits.
        // File 0 steps by 200 and repeats every 80 frames, file 3 steps by 320 and repeats every
        // 50. The cast to int32_t comes before the subtraction, which would wrap in unsigned
        // arithmetic.
        const auto nSample = static_cast<int16_t>(static_cast<int32_t>((nFrame * (200 + nIndex * 40)) % 16000) - 8000 +
                                                  static_cast<int32_t>(nState >> 24));
        // Each channel gets the same sample, low byte first as WAV requires.
        for (int c = 0; c < kTestWavChannels; ++c) {
            aBuffer.push_back(static_cast<char>(nSample & 0xFF));
            aBuffer.push_back(static_cast<char>((nSample >> 8) & 0xFF));
        }
        if (aBuffer.size() >= aBuffer.capacity()) {
            out.write(aBuffer.data(), static_cast<std::streamsize>(aBuffer.size()));
            aBuffer.clear();
        }
    }
    // Writes what is left of the last second; when the buffer was just emptied this writes
    // nothing.
    out.write(aBuffer.data(), static_cast<std::streamsize>(aBuffer.size()));
}

// Holds the source files and the outputs' folder for both benchmarks. The encoder is looked up
// once, and a missing one is kept as a flag so the benchmark can skip its run.
class CConversionBench {
public:
    CConversionBench()
    {
        for (int i = 0; i < kFiles; ++i) {
            m_aSources.push_back(m_folder.GetPath() / ("take" + std::to_string(i) + ".wav"));
            WriteToneWav(m_aSources.back(), i);
        }
        m_bReady = CConversionEncoders::FindEncoder(u"MP3 Encoder") != nullptr;
    }
    bool IsReady() const { return m_bReady; }
    const std::vector<fs::path>& Sources() const { return m_aSources; }
    // The thread and file numbers make the path, so conversions running at once never write to the
    // same one; later iterations use the same paths again.
    fs::path Output(int nThread, int nFile) const
    {
        return m_folder.GetPath() / ("out" + std::to_string(nThread) + "-" + std::to_string(nFile));
    }

private:
    CBenchFolder m_folder{"halvora-hh-conversion-bench"};
    std::vector<fs::path> m_aSources;
    bool m_bReady = false;
};

// Built on the first call, which both benchmarks make before their timed loop, so writing the
// sources is not measured.
CConversionBench& ConversionBench()
{
    static CConversionBench s_bench;
    return s_bench;
}

int GoOn(int /*nKind*/, int /*nPercent*/, void* /*pContext*/)
{
    return 1;
}

// Each thread takes the next file until none is left, as the worker's scheduler hands them out.
bool ConvertAll(int nThreads)
{
    // Each increment hands out a different index, so no file is converted twice. With two threads
    // the counter ends at 6: four files, and one number past the end for each thread.
    std::atomic<int> nNext{0};
    std::atomic<bool> bFailed{false};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < nThreads; ++t) {
        // The thread number is copied because the loop goes on changing t while the threads run.
        aThreads.emplace_back([&, t] {
            for (int i = nNext++; i < kFiles; i = nNext++) {
                SConvertRequest request;
                request.strSource = CWString::FromUtf8(ConversionBench().Sources()[static_cast<size_t>(i)].string());
                request.strOutputBase = CWString::FromUtf8(ConversionBench().Output(t, i).string());
                request.strEncoderName = u"MP3 Encoder";
                CWString strOutput;
                CWString strError;
                // A failure is only noted; the other files are still converted and the caller gets
                // false.
                if (ConvertAudioFile(request, &GoOn, nullptr, strOutput, strError) != kConvertSucceeded)
                    bFailed = true;
            }
        });
    }
    // All threads must end before the flag is read and the locals they refer to go away.
    for (std::thread& thread : aThreads)
        thread.join();
    return !bFailed;
}

void BM_HHConvertAudio(benchmark::State& state)
{
    if (!ConversionBench().IsReady()) {
        state.SkipWithError("no MP3 encoder");
        return;
    }
    for (auto _ : state)
        if (!ConvertAll(static_cast<int>(state.range(0)))) {
            state.SkipWithError("a conversion failed");
            return;
        }
    // The rate is files over elapsed time: 10 iterations in 20 seconds give 40 / 20 = 2 files per
    // second.
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(kFiles) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
// Wall time is needed because the work is done in other threads, which the main thread's processor
// time leaves out.
BENCHMARK(BM_HHConvertAudio)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: one file through gst-launch-1.0's own decode and encode pipeline.
void BM_GstLaunchConvertOneFile(benchmark::State& state)
{
    // Thread number 9 is beyond the 0 to 3 used by ConvertAll, so the names cannot meet.
    const fs::path output = ConversionBench().Output(9, 0).string() + ".mp3";
    std::vector<std::string> aArguments = {"gst-launch-1.0",
                                           "-q",
                                           "filesrc",
                                           "location=" + ConversionBench().Sources()[0].string(),
                                           "!",
                                           "decodebin",
                                           "!",
                                           "audioconvert",
                                           "!",
                                           "audioresample",
                                           "!",
                                           "lamemp3enc",
                                           "!",
                                           "filesink",
                                           "location=" + output.string()};
    // Pointers into the strings above, which must stay unchanged while these are in use; the list
    // has to end in a null pointer.
    std::vector<char*> apArguments;
    for (std::string& strArgument : aArguments)
        apArguments.push_back(strArgument.data());
    apArguments.push_back(nullptr);
    for (auto _ : state) {
        pid_t nPid = 0;
        int nStatus = 0;
        // The tests run in order: the child is waited for only if it was started, and its status
        // is read only once the wait returned it. Anything but a normal exit with code 0 skips the
        // run.
        if (posix_spawnp(&nPid, "gst-launch-1.0", nullptr, nullptr, apArguments.data(), environ) != 0 ||
            waitpid(nPid, &nStatus, 0) != nPid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) {
            state.SkipWithError("gst-launch-1.0 failed");
            return;
        }
    }
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GstLaunchConvertOneFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
