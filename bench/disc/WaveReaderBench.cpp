// The encode thread's wave reader with a null encoder against plain read() of the same wave:
// a CD-quality file of 5 minutes, 74 with HALVORA_BENCH_RECORDS at 1000000 (the goal: the
// reader at least 0.8 of read()).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "disc/encode/EncodeThread.h"
#include "disc/encode/WaveFileReader.h"
#include "support/BenchSupport.h"

namespace {

// Writes one 16-bit stereo wave to disk on the first call of Wave(), then times two ways of
// reading it to its end. One benchmark opens a CWaveFileReader in each iteration and steps by
// frames; the other opens a descriptor and reads raw bytes. Both report the same byte count, that
// of the audio data, so their rates compare directly.
class CBenchWave {
public:
    CBenchWave()
    {
        const int nMinutes = BenchRecordCount() >= 1000000 ? 74 : 5;
        m_path = m_folder.GetPath() / "disc.wav";
        // 5 minutes give 52,920,000 bytes and 74 give 783,216,000, both within the header's 32-bit
        // sizes.
        const uint32_t nData = static_cast<uint32_t>(nMinutes) * 60u * 176400u;
        std::FILE* pFile = std::fopen(m_path.c_str(), "wb");
        const auto Le32 = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
        // The explicit lengths keep the zero bytes, which would otherwise end the literals early.
        // 36 is the 44-byte header less its first 8 bytes.
        const std::string strHeader = "RIFF" + Le32(36 + nData) + "WAVEfmt " + Le32(16) + std::string("\1\0\2\0", 4) +
                                      Le32(44100) + Le32(176400) + std::string("\4\0\20\0", 4) + "data" + Le32(nData);
        std::fwrite(strHeader.data(), 1, strHeader.size(), pFile);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31);
        // The last block may be short: 5 minutes take 50 full blocks and 491,200 bytes.
        for (uint32_t nLeft = nData; nLeft > 0;) {
            const uint32_t nPart = std::min<uint32_t>(nLeft, static_cast<uint32_t>(block.size()));
            std::fwrite(block.data(), 1, nPart, pFile);
            nLeft -= nPart;
        }
        std::fclose(pFile);
        m_nBytes = nData;
    }
    const std::filesystem::path& Path() const { return m_path; }
    int64_t Bytes() const { return m_nBytes; }

private:
    CBenchFolder m_folder{"halvora-bench-wave"};
    std::filesystem::path m_path;
    int64_t m_nBytes = 0;
};

CBenchWave& Wave()
{
    static CBenchWave s_wave;
    return s_wave;
}

void BM_WaveReaderNullEncoder(benchmark::State& state)
{
    for (auto _ : state) {
        CWaveFileReader reader;
        if (reader.Open(CWString::FromUtf8(Wave().Path().string())) != 0) {
            state.SkipWithError("the wave does not open");
            return;
        }
        const int64_t nPerRead = CEncodeThread::FramesPerRead(reader.GetFormat());
        std::vector<char> buffer(static_cast<size_t>(nPerRead * reader.GetFormat().nBlockAlign + 16384));
        int64_t nFrame = 0, nBytes = 0;
        do {
            if (reader.ReadFrames(buffer.data(), nFrame, nPerRead, nBytes) != 0)
                break;
            // Steps by what was read, not what was asked for, so a short read leaves no gap:
            // 44,100 bytes at 4 a frame move it 11,025 frames.
            nFrame += nBytes / reader.GetFormat().nBlockAlign;
            benchmark::DoNotOptimize(buffer.data());
        } while (nBytes > 0);
    }
    state.SetBytesProcessed(state.iterations() * Wave().Bytes());
}

void BM_PlainRead(benchmark::State& state)
{
    std::vector<char> buffer(44100);
    for (auto _ : state) {
        const int fd = ::open(Wave().Path().c_str(), O_RDONLY);
        // Ends at 0, the end of the file, and also at -1, an error.
        while (::read(fd, buffer.data(), buffer.size()) > 0)
            benchmark::DoNotOptimize(buffer.data());
        ::close(fd);
    }
    // The 44 header bytes read here are not counted.
    state.SetBytesProcessed(state.iterations() * Wave().Bytes());
}

} // namespace

BENCHMARK(BM_WaveReaderNullEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
