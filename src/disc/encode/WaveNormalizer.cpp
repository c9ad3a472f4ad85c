/*
 * Brings the loudest sample of a PCM wave file to a chosen percent of full scale, rewriting the
 * file in place on a worker. Begin checks the format before the thread starts; the worker then
 * makes two passes, one to find the peak and one to multiply the samples by a single gain. Each
 * pass accounts for half of the progress. Results are posted to the UI thread, where they become
 * callback calls.
 */
#include "disc/encode/WaveNormalizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "disc/encode/EncodeThread.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

constexpr int kNormalizerStopWaitMs = 10000;
constexpr int kNormalizerProgress = 1;
constexpr int kNormalizerEnd = 2;

// One sample of nBytes little-endian bytes as a value of -1..1 of full scale (8-bit samples
// are unsigned around 128).
double ReadSample(const unsigned char* p, int nBytes)
{
    if (nBytes == 1)
        return (static_cast<int>(p[0]) - 128) / 128.0;
    // Built from the highest byte down, then given its sign by hand: the 16-bit bytes 00 C0 (hex)
    // give 49,152, bit 15 is set, 49,152 - 65,536 = -16,384, and over 32,768 that is -0.5.
    int64_t nValue = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        nValue = (nValue << 8) | p[i];
    const int nBits = nBytes * 8;
    if (nValue & (int64_t{1} << (nBits - 1)))
        nValue -= int64_t{1} << nBits;
    return static_cast<double>(nValue) / static_cast<double>(int64_t{1} << (nBits - 1));
}

void WriteSample(unsigned char* p, int nBytes, double dValue)
{
    const int nBits = nBytes * 8;
    const double dFull = static_cast<double>(int64_t{1} << (nBits - 1));
    const int64_t nValue = std::clamp<int64_t>(std::llround(dValue * dFull), static_cast<int64_t>(-dFull),
                                               static_cast<int64_t>(dFull) - 1);
    if (nBytes == 1) {
        p[0] = static_cast<unsigned char>(nValue + 128);
        return;
    }
    for (int i = 0; i < nBytes; ++i)
        p[i] = static_cast<unsigned char>((static_cast<uint64_t>(nValue) >> (8 * i)) & 0xFF);
}

} // namespace

CWaveNormalizerThread::CWaveNormalizerThread(const CWString& strFile, int nLevel, Callback fnCallback)
    : m_strFile(strFile), m_nLevel(std::clamp(nLevel, 1, 100)), m_fnCallback(std::move(fnCallback))
{
    m_nStopTimeout = kNormalizerStopWaitMs;
    m_bDeliverOnStop = false;
}

CWaveNormalizerThread::~CWaveNormalizerThread()
{
    // The worker reads through m_reader, so it is stopped before the file is closed.
    Stop();
    m_reader.Close();
}

bool CWaveNormalizerThread::Begin()
{
    if (m_reader.Open(m_strFile) != 0)
        return false;
    const SWaveFormat& format = m_reader.GetFormat();
    const int nBytes = format.nBitsPerSample / 8;
    // Both passes step through the buffer sample by sample without regard to channels, which needs
    // whole-byte integer samples with no gaps: 24-bit stereo must have a block align of 6.
    if (format.nFormatTag != kWaveFormatPcm || format.nBitsPerSample % 8 != 0 || nBytes < 1 || nBytes > 4 ||
        format.nBlockAlign != format.nChannels * nBytes) {
        m_reader.Close();
        return false;
    }
    return CThreadNotificationWindow::EnsureCreated() != nullptr && Start() != FALSE;
}

// One peak over all channels, so that a common gain keeps their balance. Returns -1 when a read
// fails; a stop returns the peak found so far, which is why the caller checks for a stop as well.
double CWaveNormalizerThread::FindPeak()
{
    const SWaveFormat& format = m_reader.GetFormat();
    const int nBytes = format.nBitsPerSample / 8;
    const int64_t nTotal = m_reader.GetDataSize() / format.nBlockAlign;
    const int64_t nPerRead = CEncodeThread::FramesPerRead(format);
    std::vector<unsigned char> buffer(static_cast<size_t>(format.nBlockAlign * nPerRead));
    double dPeak = 0;
    for (int64_t nDone = 0; nDone < nTotal && !IsStopRequested();) {
        int64_t nRead = 0;
        if (m_reader.ReadFrames(buffer.data(), nDone, nPerRead, nRead) != 0 || nRead == 0)
            return -1;
        for (int64_t i = 0; i + nBytes <= nRead; i += nBytes)
            dPeak = std::max(dPeak, std::fabs(ReadSample(buffer.data() + i, nBytes)));
        nDone += nRead / format.nBlockAlign;
        (void)CThreadNotificationWindow::Post(this, kNormalizerProgress, static_cast<LPARAM>(nDone * 50 / nTotal));
    }
    return dPeak;
}

bool CWaveNormalizerThread::Scale(double dGain)
{
    const SWaveFormat& format = m_reader.GetFormat();
    const int nBytes = format.nBitsPerSample / 8;
    const int64_t nTotal = m_reader.GetDataSize() / format.nBlockAlign;
    const int64_t nPerRead = CEncodeThread::FramesPerRead(format);
    std::vector<unsigned char> buffer(static_cast<size_t>(format.nBlockAlign * nPerRead));
    // "r+b" keeps the file's content and length; only the bytes of the data chunk are overwritten,
    // block by block, each after it has been read through m_reader.
    std::FILE* pOut = std::fopen(m_strFile.ToUtf8().c_str(), "r+b");
    if (!pOut)
        return false;
    bool bOk = true;
    for (int64_t nDone = 0; bOk && nDone < nTotal && !IsStopRequested();) {
        int64_t nRead = 0;
        bOk = m_reader.ReadFrames(buffer.data(), nDone, nPerRead, nRead) == 0 && nRead > 0;
        for (int64_t i = 0; bOk && i + nBytes <= nRead; i += nBytes)
            WriteSample(buffer.data() + i, nBytes, ReadSample(buffer.data() + i, nBytes) * dGain);
        const int64_t nOffset = m_reader.GetDataStart() + nDone * format.nBlockAlign;
        bOk = bOk && std::fseek(pOut, static_cast<long>(nOffset), SEEK_SET) == 0 &&
              std::fwrite(buffer.data(), 1, static_cast<size_t>(nRead), pOut) == static_cast<size_t>(nRead);
        nDone += nRead / format.nBlockAlign;
        (void)CThreadNotificationWindow::Post(this, kNormalizerProgress, static_cast<LPARAM>(50 + nDone * 50 / nTotal));
    }
    // fclose stands first so that the file is closed in every case; its result counts because
    // buffered bytes may not be written until then.
    return std::fclose(pOut) == 0 && bOk && !IsStopRequested();
}

int CWaveNormalizerThread::Thread()
{
    const double dPeak = FindPeak();
    bool bOk = dPeak >= 0 && !IsStopRequested();
    // Level 95 and a peak of 0.5 give a gain of 0.95 / 0.5 = 1.9.
    const double dTarget = m_nLevel / 100.0;
    // Silence stays silence; a wave already at the level is not rewritten.
    if (bOk && dPeak > 0 && std::fabs(dPeak - dTarget) > 1e-4)
        bOk = Scale(dTarget / dPeak);
    (void)CThreadNotificationWindow::Post(this, kNormalizerEnd, bOk ? 1 : 0);
    return 0;
}

void CWaveNormalizerThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (!m_fnCallback)
        return;
    // The end is reported with 100 for success and failure alike, so the first argument tells them
    // apart.
    if (nCode == kNormalizerProgress)
        m_fnCallback(eNormalizeProgress, static_cast<int>(nArgument));
    else if (nCode == kNormalizerEnd)
        m_fnCallback(nArgument != 0 ? eNormalizeSuccess : eNormalizeFailure, 100);
}
