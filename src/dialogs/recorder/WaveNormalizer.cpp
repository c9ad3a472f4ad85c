/*
 * Finds the largest sample of a wave file and, where it is low enough, multiplies the samples by
 * one gain in place. NormalizeWaveFile opens the file, lets ReadWaveHeader locate the samples,
 * scans for the peak, asks NeedsNormalizing, and only then rewrites the data. Both passes share
 * one buffer and the same SWaveFileInfo, and the gain pass relies on the peak from the scan: its
 * arithmetic assumes no sample is larger. CWaveNormalizer::Thread runs this on the worker and
 * turns progress and the result code into posted window messages.
 */
#include "dialogs/recorder/WaveNormalizer.h"

#include <fcntl.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/LittleEndian.h"

static_assert(std::endian::native == std::endian::little, "wave samples are read in place as little-endian");
#include "platform/window/Message.h"

namespace {

// Counted in samples, not bytes: a full block of 16-bit samples is 131072 bytes, which is the
// buffer size NormalizeWaveFile allocates.
constexpr size_t kBlockSamples = 65536;

struct SWaveFileInfo {
    int nChannels = 0;
    int nBitsPerSample = 0;
    int nBytesPerSample = 0;
    int64_t nDataOffset = 0;
    int64_t nDataSize = 0;
    // Single samples over all channels, not frames: 4000 data bytes of 16-bit stereo count as
    // 2000.
    int64_t nSampleCount = 0;
};

// Owns the descriptor, so it cannot be copied: two owners would close the same number twice. Reads
// and writes name their offset, so the seek in Size does not disturb them.
class CFile {
public:
    // Opened for writing from the start, so a file that cannot be written fails here and not after
    // a long scan.
    explicit CFile(const CWString& strPath) : m_nFd(::open(strPath.ToUtf8().c_str(), O_RDWR | O_CLOEXEC)) {}
    ~CFile()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }
    // An error gives -1, which ReadWaveHeader rejects with its test for less than 12 bytes.
    int64_t Size() const { return ::lseek(m_nFd, 0, SEEK_END); }
    // Exactly nSize bytes at nOffset, or false.
    bool ReadAt(int64_t nOffset, void* pData, size_t nSize) const
    {
        return ::pread(m_nFd, pData, nSize, nOffset) == ssize_t(nSize);
    }
    // Up to nSize bytes; -1 on an error.
    ssize_t ReadSome(int64_t nOffset, void* pData, size_t nSize) const
    {
        // May return fewer bytes than asked, so callers advance by the count returned; 0 means the
        // end of the file.
        ssize_t n = 0;
        do {
            n = ::pread(m_nFd, pData, nSize, nOffset);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    bool WriteAt(int64_t nOffset, const void* pData, size_t nSize) const
    {
        return ::pwrite(m_nFd, pData, nSize, nOffset) == ssize_t(nSize);
    }

private:
    int m_nFd;
};

// Accepts plain PCM with "fmt " as the first chunk, then walks the following chunks until "data".
// The fields of info are meaningful only when it returns true.
bool ReadWaveHeader(const CFile& file, SWaveFileInfo& info)
{
    const int64_t nFileSize = file.Size();
    // 12 bytes hold the RIFF header. The upper limit comes from the 32-bit size field, which must
    // equal the file size less 8: a file of 1044 bytes has to state 1036.
    if (nFileSize < 12 || nFileSize > int64_t(UINT32_MAX))
        return false;
    uint8_t ab[24];
    if (!file.ReadAt(0, ab, 12) || std::memcmp(ab, "RIFF", 4) != 0 || std::memcmp(ab + 8, "WAVE", 4) != 0 ||
        ReadLE<uint32_t>(ab + 4) != uint32_t(nFileSize - 8))
        return false;
    // Reads the 8-byte chunk header and the 16 bytes of format data that a PCM "fmt " chunk has at
    // least.
    if (!file.ReadAt(12, ab, 24) || std::memcmp(ab, "fmt ", 4) != 0)
        return false;
    const uint32_t nFmtSize = ReadLE<uint32_t>(ab + 4);
    // Format tag 1 is integer PCM; other tags, the extensible one included, are refused.
    if (nFmtSize < 16 || ReadLE<uint16_t>(ab + 8) != 1)
        return false;
    info.nChannels = ReadLE<uint16_t>(ab + 10);
    info.nBitsPerSample = ReadLE<uint16_t>(ab + 22);
    // The chunk after "fmt ": 12 bytes of RIFF header, 8 of chunk header, the body and its pad
    // byte. A body of 16 gives 36, one of 17 gives 38.
    int64_t nOffset = 20 + int64_t(nFmtSize) + (nFmtSize & 1);
    // Ends for every input: each turn moves at least 8 bytes on, and running past the file returns
    // false.
    for (;;) {
        if (nOffset + 8 > nFileSize || !file.ReadAt(nOffset, ab, 8))
            return false;
        const uint32_t nChunkSize = ReadLE<uint32_t>(ab + 4);
        if (std::memcmp(ab, "data", 4) == 0) {
            info.nDataOffset = nOffset + 8;
            // A data chunk that claims more than the file holds is cut at the end of the file.
            info.nDataSize = std::min<int64_t>(nChunkSize, nFileSize - info.nDataOffset);
            break;
        }
        nOffset += 8 + int64_t(nChunkSize) + (nChunkSize & 1);
    }
    info.nBytesPerSample = info.nBitsPerSample / 8;
    // Widths below 8 bits give 0 bytes per sample; the test avoids dividing by it, and
    // NormalizeWaveFile then refuses the width.
    info.nSampleCount = info.nBytesPerSample > 0 ? info.nDataSize / info.nBytesPerSample : 0;
    return info.nChannels > 0;
}

// The two loops run on every sample of a recording: with AVX2 where the processor has it. The
// sanitizers' runtimes start after the resolvers that choose a clone would run: not there.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define HALVORA_NO_SAMPLE_CLONES
#endif
#endif
#if defined(__x86_64__) && defined(__clang__) && !defined(HALVORA_NO_SAMPLE_CLONES)
#define HALVORA_SAMPLE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define HALVORA_SAMPLE_LOOP
#endif

// The largest magnitude of a block (written so that the compiler vectorises it).
HALVORA_SAMPLE_LOOP int BlockPeak(const uint8_t* p, size_t nBytes, int nBytesPerSample)
{
    int nPeak = 0;
    if (nBytesPerSample == 1) {
        // 8-bit samples are unsigned around 128: byte 0 has magnitude 128, byte 255 has 127.
        for (size_t i = 0; i < nBytes; ++i)
            nPeak = std::max(nPeak, std::abs(int(p[i]) - 128));
        return nPeak;
    }
    // Magnitudes in 16 bits (that of -32768 is 32768 unsigned): twice the samples per step.
    uint16_t nMax = 0;
    // A last odd byte is no whole sample and is passed over.
    for (size_t i = 0; i + 2 <= nBytes; i += 2) {
        int16_t nSample = 0;
        std::memcpy(&nSample, p + i, 2);
        const auto nMagnitude = uint16_t(nSample < 0 ? -int(nSample) : int(nSample));
        nMax = std::max(nMax, nMagnitude);
    }
    return nMax;
}

// 0, or kNormalizeIoFailure.
int ScanWavePeak(const CFile& file, const SWaveFileInfo& info, std::vector<uint8_t>& buffer, int& nPeak,
                 const std::function<void(int, int)>& fnProgress)
{
    // The largest magnitude the width can hold. Once the peak reaches it nothing can raise it, so
    // the scan stops early.
    const int nFullScale = info.nBytesPerSample == 1 ? 128 : 32768;
    // Zero for files shorter than one block; the division for the progress is then skipped and
    // just the closing 100 is reported. With 4 full blocks the reports are 0, 25, 50, 75 and 100.
    const int64_t nBlocks = info.nSampleCount / int64_t(kBlockSamples);
    int64_t nRemaining = info.nSampleCount;
    int64_t nOffset = info.nDataOffset;
    int64_t nCounter = 0;
    while (nRemaining > 0 && nPeak < nFullScale) {
        const size_t nWanted = size_t(std::min<int64_t>(nRemaining, int64_t(kBlockSamples))) * info.nBytesPerSample;
        const ssize_t nRead = file.ReadSome(nOffset, buffer.data(), nWanted);
        if (nRead < 0)
            return kNormalizeIoFailure;
        if (nRead == 0)
            break;
        nPeak = std::max(nPeak, BlockPeak(buffer.data(), size_t(nRead), info.nBytesPerSample));
        if (nBlocks != 0)
            fnProgress(1, int(nCounter / nBlocks));
        nCounter += 100;
        nRemaining -= nRead / info.nBytesPerSample;
        nOffset += nRead;
    }
    fnProgress(1, 100);
    return 0;
}

// Silence has no gain that could raise it. The percentage is cut to a whole number and compared
// inclusively: with a threshold of 92, a 16-bit peak of 30474 counts as 92 and is scaled, while
// 30475 counts as 93 and is left alone.
bool NeedsNormalizing(const SWaveFileInfo& info, int nPeak, int nThresholdPercent)
{
    if (nPeak == 0)
        return false;
    const int nPercent = nPeak * 100 / (info.nBytesPerSample == 1 ? 128 : 32768);
    return nThresholdPercent >= nPercent;
}

// The gain is a fixed-point number with 10 fraction bits: 1024 leaves the level as it is and 2048
// doubles it.
HALVORA_SAMPLE_LOOP void ScaleBlock(uint8_t* p, size_t nBytes, int nBytesPerSample, int64_t nGain)
{
    if (nBytesPerSample == 1) {
        for (size_t i = 0; i < nBytes; ++i) {
            // Centred on 0 for the product, rounded by the added half, then moved back. With gain
            // 2048, byte 192 is +64, becomes 128, is clamped to 127 and stored as 255.
            const int64_t nValue = ((int64_t(p[i]) - 128) * nGain + 512) >> 10;
            p[i] = uint8_t(std::clamp<int64_t>(nValue, -128, 127) + 128);
        }
        return;
    }
    // No sample exceeds the peak, and peak x gain stays within 2^25: 32 bits hold the product.
    const auto nGain32 = int32_t(nGain);
    for (size_t i = 0; i + 2 <= nBytes; i += 2) {
        int16_t nSample = 0;
        std::memcpy(&nSample, p + i, 2);
        const int32_t nProduct = int32_t(nSample) * nGain32;
        const int32_t nValue = (nProduct + (nProduct >= 0 ? 512 : -512)) >> 10;
        const auto nOut = int16_t(std::clamp<int32_t>(nValue, INT16_MIN, INT16_MAX));
        std::memcpy(p + i, &nOut, 2);
    }
}

#if defined(__x86_64__)
// 16-bit samples in 16-bit lanes, the gain split at its 1/1024 point: the sample times the
// whole part, plus the sample times the fraction rounded half up, less one for a negative
// sample (its product rounds the other way); saturating adds clamp as the widened sum does.
// Equal to it for every sample within the peak, in half the instructions. The whole part must
// fit 15 bits. Returns the samples done; the rest are left to ScaleBlock.
__attribute__((target("avx2"))) size_t ScaleSamples16Avx2(uint8_t* p, size_t nSamples, int32_t nGain)
{
    const __m256i whole = _mm256_set1_epi16(int16_t(nGain >> 10));
    // The fraction moves from 10 to 15 bits because mulhrs divides by 32768. Gain 1536 gives whole
    // 1 and fraction 16384, so sample 1000 becomes 1000 + 500.
    const __m256i fraction = _mm256_set1_epi16(int16_t((nGain & 1023) << 5));
    const __m256i lowest = _mm256_set1_epi16(INT16_MIN);
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 16 <= nSamples; i += 16) {
        auto* pLanes = reinterpret_cast<__m256i*>(p + 2 * i);
        const __m256i samples = _mm256_loadu_si256(pLanes);
        __m256i low = _mm256_mullo_epi16(samples, whole);
        // Only a product of exactly +32768 leaves 16 bits (no sample exceeds the peak): its
        // low half reads -32768 with a high half of 0; it saturates to 32767.
        const __m256i high = _mm256_mulhi_epi16(samples, whole);
        // Where both compares hold the mask is -1, and adding it wraps -32768 to 32767. A true
        // -32768 has a high half of -1 and stays unchanged.
        low = _mm256_add_epi16(low, _mm256_and_si256(_mm256_cmpeq_epi16(high, zero), _mm256_cmpeq_epi16(low, lowest)));
        __m256i value = _mm256_adds_epi16(low, _mm256_mulhrs_epi16(samples, fraction));
        // The arithmetic shift gives -1 for negative samples and 0 for the others.
        value = _mm256_adds_epi16(value, _mm256_srai_epi16(samples, 15));
        _mm256_storeu_si256(pLanes, value);
    }
    return i;
}
#endif

// Picks the vector path for 16-bit samples where it applies; ScaleBlock does the tail of up to 15
// samples, or the whole block.
void ScaleSamples(uint8_t* p, size_t nBytes, int nBytesPerSample, int64_t nGain)
{
#if defined(__x86_64__)
    static const bool s_bAvx2 = __builtin_cpu_supports("avx2");
    // Below 2^25 the whole part of the gain is below 32768 and fits a signed lane. A peak of 1
    // with target 100 gives exactly 2^25 and takes the scalar path.
    if (nBytesPerSample == 2 && s_bAvx2 && nGain < (int64_t{1} << 25)) {
        const size_t nDone = 2 * ScaleSamples16Avx2(p, nBytes / 2, int32_t(nGain));
        p += nDone;
        nBytes -= nDone;
    }
#endif
    ScaleBlock(p, nBytes, nBytesPerSample, nGain);
}

int ApplyWaveGain(const CFile& file, const SWaveFileInfo& info, std::vector<uint8_t>& buffer, int nPeak,
                  int nTargetPercent, const std::function<void(int, int)>& fnProgress)
{
    // Full scale times 1024, so dividing by the peak gives the gain to full scale in ScaleBlock's
    // units.
    const int64_t nUnit = info.nBytesPerSample == 1 ? 131072 : 33554432;
    // A 16-bit peak of 16384 with target 98 gives 2048, then 2007; the peak becomes 32112, about
    // 98 percent of 32768. A target below the present peak gives a gain under 1024 and lowers the
    // level.
    const int64_t nGain = (nUnit / std::max(nPeak, 1)) * nTargetPercent / 100;
    const int64_t nBlocks = info.nSampleCount / int64_t(kBlockSamples);
    // Counts whole samples, so a leftover byte at the end of the data is not touched.
    const int64_t nEnd = info.nDataOffset + info.nSampleCount * info.nBytesPerSample;
    int64_t nCounter = 0;
    for (int64_t nOffset = info.nDataOffset; nOffset < nEnd;) {
        const size_t nWanted = size_t(std::min<int64_t>(nEnd - nOffset, int64_t(kBlockSamples * info.nBytesPerSample)));
        const ssize_t nRead = file.ReadSome(nOffset, buffer.data(), nWanted);
        if (nRead < 0)
            return kNormalizeIoFailure;
        if (nRead == 0)
            break;
        ScaleSamples(buffer.data(), size_t(nRead), info.nBytesPerSample, nGain);
        // Written over the bytes just read, before the offset moves on. After a failure the blocks
        // already written stay scaled.
        if (!file.WriteAt(nOffset, buffer.data(), size_t(nRead)))
            return kNormalizeIoFailure;
        if (nBlocks != 0)
            fnProgress(2, int(nCounter / nBlocks));
        nCounter += 100;
        nOffset += nRead;
    }
    fnProgress(2, 100);
    return 0;
}

} // namespace

// nPeak is the peak before any gain, and stays 0 when the file is refused before the scan.
int NormalizeWaveFile(const CWString& strPath, int nTargetPercent, int nThresholdPercent, int& nPeak,
                      const std::function<void(int nPass, int nPercent)>& fnProgress)
{
    nPeak = 0;
    const CFile file(strPath);
    SWaveFileInfo info;
    if (!file.IsOpen() || !ReadWaveHeader(file, info))
        return kNormalizeOpenFailure;
    // Has to come before the scan: BlockPeak and ScaleBlock treat every width other than one byte
    // as 16-bit.
    if (info.nBitsPerSample != 8 && info.nBitsPerSample != 16)
        return kNormalizeWidthFailure;
    std::vector<uint8_t> buffer(kBlockSamples * 2);
    if (const int nResult = ScanWavePeak(file, info, buffer, nPeak, fnProgress))
        return nResult;
    // Success without a second pass: the callback then sees pass 1 alone.
    if (!NeedsNormalizing(info, nPeak, nThresholdPercent))
        return 0;
    return ApplyWaveGain(file, info, buffer, nPeak, std::clamp(nTargetPercent, 1, 100), fnProgress);
}

// Stops the run here because sourcePath and the other fields Thread uses are destroyed before the
// base destructor begins.
CWaveNormalizer::~CWaveNormalizer()
{
    Stop();
}

int CWaveNormalizer::Thread()
{
    const UINT nProgress = RegisterWindowMessage(kNormalizationProgressMessage);
    // The callback keeps its own copy of the window handle. Messages are posted, so the worker
    // does not wait for the window to handle them.
    const HWND hNotify = notifyWindow;
    const int nResult = NormalizeWaveFile(sourcePath, targetPercent, thresholdPercent, peak,
                                          [hNotify, nProgress](int nPass, int nPercent) {
                                              (void)PostMessage(hNotify, nProgress, WPARAM(nPass), LPARAM(nPercent));
                                          });
    // By now the file is closed and peak is set, so the receiver of the final message can use
    // both. The outcome travels in the message; the thread itself returns 0 either way.
    if (nResult == 0)
        (void)PostMessage(hNotify, RegisterWindowMessage(kNormalizationSuccessMessage), 0, 0);
    else
        (void)PostMessage(hNotify, RegisterWindowMessage(kNormalizationFailureMessage), WPARAM(nResult), 0);
    return 0;
}
