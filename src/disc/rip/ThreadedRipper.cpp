#include "disc/rip/ThreadedRipper.h"

#include <cstring>

#include "system/threads/ThreadNotificationWindow.h"

namespace {

constexpr int kNotifyProgress = 1;
constexpr int kNotifyEnd = 2;
constexpr int kNotifyError = 3;
constexpr int kNotifySecureRecord = 4;

void PutLe32(unsigned char* p, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(n >> (8 * i));
}

// The CD wave header for the data size, at the file's start.
bool WriteWaveHeader(std::FILE* pWave, uint32_t nDataBytes)
{
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                                'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   2};
    PutLe32(header + 4, 36 + nDataBytes);
    PutLe32(header + 24, kCDSampleRate);
    PutLe32(header + 28, kCDSampleRate * kCDBlockAlign);
    header[32] = kCDBlockAlign;
    header[34] = 16;
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, nDataBytes);
    return std::fseek(pWave, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof(header), pWave) == sizeof(header);
}

} // namespace

CThreadedRipper::CThreadedRipper(IRipControlCallback& callback) : m_callback(callback)
{
    m_bDeliverOnStop = false;
}

CThreadedRipper::~CThreadedRipper()
{
    CThread::Stop(-2);
}

void CThreadedRipper::Stop()
{
    CThread::Stop(-2);
}

void CThreadedRipper::Abort(int /*nCode*/)
{
    SetStopFlag();
}

int CThreadedRipper::StartReading(const CWString& strTarget)
{
    CThread::Stop(-2);
    m_strTarget = strTarget;
    m_nLastPercent = -1;
    {
        std::lock_guard lock(m_lock);
        m_bErrorPosted = false;
    }
    if (!CThreadNotificationWindow::EnsureCreated() || !Start())
        return kCDCopyReadError;
    return 0;
}

int CThreadedRipper::Thread()
{
    std::FILE* pWave = std::fopen(m_strTarget.ToUtf8().c_str(), "wb");
    if (!pWave) {
        PostError(kCDCopyWaveOpen, GetCDCopyErrorText(kCDCopyWaveOpen));
        (void)CThreadNotificationWindow::Post(this, kNotifyEnd, 0);
        return 1;
    }
    int64_t nBytes = 0;
    bool bOk = WriteWaveHeader(pWave, 0) && ReadAudio(pWave, nBytes);
    bOk = WriteWaveHeader(pWave, static_cast<uint32_t>(nBytes)) && bOk;
    bOk = std::fclose(pWave) == 0 && bOk;
    bool bReported = false;
    {
        std::lock_guard lock(m_lock);
        bReported = m_bErrorPosted;
    }
    // A reader that told its own error is not reported a second time.
    if (IsStopRequested())
        PostError(kCDCopyUserBreak, GetCDCopyErrorText(kCDCopyUserBreak));
    else if (!bOk && !bReported)
        PostError(kCDCopyReadError, GetCDCopyErrorText(kCDCopyReadError));
    (void)CThreadNotificationWindow::Post(this, kNotifyEnd, 0);
    return 0;
}

void CThreadedRipper::PostProgress(int nPercent)
{
    if (nPercent != m_nLastPercent)
        (void)CThreadNotificationWindow::Post(this, kNotifyProgress, m_nLastPercent = nPercent);
}

void CThreadedRipper::PostSecureRecord(int nType, int nRereads, int nSkipped, int nStart, int nCount)
{
    {
        std::lock_guard lock(m_lock);
        m_aSecureRecords.push_back({nType, nRereads, nSkipped, nStart, nCount});
    }
    (void)CThreadNotificationWindow::Post(this, kNotifySecureRecord, 0);
}

void CThreadedRipper::PostError(int nCode, const CWString& strText)
{
    {
        std::lock_guard lock(m_lock);
        m_astrErrors.push_back(strText);
        m_bErrorPosted = true;
    }
    (void)CThreadNotificationWindow::Post(this, kNotifyError, nCode);
}

void CThreadedRipper::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    // The callback may delete this control: nothing follows it.
    if (nCode == kNotifyProgress) {
        m_callback.Progress(static_cast<int>(nArgument));
    } else if (nCode == kNotifyError) {
        CWString strText;
        {
            std::lock_guard lock(m_lock);
            if (m_astrErrors.empty())
                return;
            strText = m_astrErrors.front();
            m_astrErrors.erase(m_astrErrors.begin());
        }
        m_callback.Error(static_cast<int>(nArgument), strText);
    } else if (nCode == kNotifySecureRecord) {
        std::array<int, 5> record{};
        {
            std::lock_guard lock(m_lock);
            if (m_aSecureRecords.empty())
                return;
            record = m_aSecureRecords.front();
            m_aSecureRecords.erase(m_aSecureRecords.begin());
        }
        m_callback.SecureRipRecord(record[0], record[1], record[2], record[3], record[4]);
    } else if (nCode == kNotifyEnd) {
        m_callback.EndRipping();
    }
}
