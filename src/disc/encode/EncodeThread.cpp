/*
 * Pumps a wave file through an encoder's buffer input on a worker and reports back on the UI
 * thread. Begin opens the reader and calls BeginBuffer before the worker starts; the worker then
 * reads and encodes block by block, posting a percent after each and one end code.
 * ProcessMainThreadMessage turns these into callback calls. The worker uses the reader and the
 * plug-in's encoder, so it has to stop before either goes away.
 */
#include "disc/encode/EncodeThread.h"

#include <algorithm>
#include <vector>

#include "disc/encode/EncoderPlugin.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {
constexpr int kStopWaitMs = 10000;
} // namespace

CEncodeThread::CEncodeThread(CEncoderPlugin& plugin, IVXEncoderCallback* pCallback)
    : m_plugin(plugin), m_pCallback(pCallback)
{
    m_nStopTimeout = kStopWaitMs;
    // Once the plug-in unloads, its user hears nothing more of this encoding.
    m_bDeliverOnStop = false;
}

CEncodeThread::~CEncodeThread()
{
    Stop();
    m_reader.Close();
}

int64_t CEncodeThread::FramesPerRead(const SWaveFormat& format)
{
    // 44,100 Hz gives 11,025 frames; 4,000 Hz would give 1,000 and is raised to 1,024.
    return std::max<int64_t>(1024, format.nSamplesPerSec / 4);
}

bool CEncodeThread::Begin(const CWString& strSource)
{
    IVXEncoder* pEncoder = m_plugin.GetEncoder();
    if (!pEncoder || m_reader.Open(strSource) != 0)
        return false;
    SWaveFormat format = m_reader.GetFormat();
    const uint64_t nSize = static_cast<uint64_t>(m_reader.GetDataSize());
    // The byte count goes in as its low and high 32 bits.
    if (pEncoder->BeginBuffer(&format, static_cast<uint32_t>(nSize), static_cast<uint32_t>(nSize >> 32)) == 0)
        return false;
    if (IsRunning())
        return true;
    return CThreadNotificationWindow::EnsureCreated() != nullptr && Start() != FALSE;
}

int CEncodeThread::Thread()
{
    const SWaveFormat& format = m_reader.GetFormat();
    // 1,764,000 bytes of 16-bit stereo are 1,764,000 / 2 / 2 = 441,000 frames.
    const int64_t nTotal = m_reader.GetDataSize() / (format.nBitsPerSample / 8) / format.nChannels;
    const int64_t nPerRead = FramesPerRead(format);
    std::vector<unsigned char> buffer(static_cast<size_t>(format.nBlockAlign * nPerRead + 16384));
    IVXEncoder* pEncoder = m_plugin.GetEncoder();
    int64_t nDone = 0;
    // An empty data chunk skips the loop and counts as complete (0 >= 0); a break leaves nDone
    // below nTotal, so the end is posted with 0.
    while (nTotal > 0 && !IsStopRequested() && nDone < nTotal) {
        int64_t nBytes = 0;
        if (m_reader.ReadFrames(buffer.data(), nDone, nPerRead, nBytes) != 0 || nBytes == 0)
            break;
        if (pEncoder->EncodeBuffer(buffer.data(), static_cast<uint32_t>(nBytes)) == 0)
            break;
        nDone += nBytes / format.nBlockAlign;
        if (m_pCallback)
            (void)CThreadNotificationWindow::Post(this, kNotifyProgress, static_cast<LPARAM>(nDone * 100 / nTotal));
    }
    (void)CThreadNotificationWindow::Post(this, kNotifyFinished, nDone >= nTotal ? 1 : 0);
    return 0;
}

void CEncodeThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    IVXEncoder* pEncoder = m_plugin.GetEncoder();
    IVXEncoderCallback* pCallback = m_pCallback;
    if (!pEncoder)
        return;
    if (nCode == kNotifyProgress) {
        if (pCallback)
            pCallback->OnEncoderProgress(pEncoder, static_cast<int>(nArgument));
        return;
    }
    if (nCode != kNotifyFinished)
        return;
    // Finish stands first so that it also runs after an incomplete encoding.
    const bool bComplete = pEncoder->Finish() != 0 && nArgument != 0;
    if (!pCallback)
        return;
    if (!bComplete) {
        CWString strError = m_plugin.GetProperty(u"Last Error");
        if (strError.IsEmpty())
            strError = u"Encoding error";
        pCallback->VXEncoder_Failure(pEncoder, -1, strError.GetString());
    }
    // The callback may unload the plug-in and with it this thread: nothing follows it.
    pCallback->VXEncoder_Finished(pEncoder);
}
