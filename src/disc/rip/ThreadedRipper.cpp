/*
 * Reads CD audio on a worker thread, either into a wave file or straight into an encoder plug-in,
 * and reports to the callback on the main thread. SetDirectEncoder chooses the way and must come
 * before StartReading, which starts the thread. The worker never calls the callback itself: it
 * posts notifications, and ProcessMainThreadMessage turns them into calls. Error texts and secure
 * records do not fit into a notification, so they wait in queues that both threads reach under
 * m_lock.
 */
#include "disc/rip/ThreadedRipper.h"

#include <cstring>

#include "system/files/PathText.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

constexpr int kNotifyProgress = 1;
constexpr int kNotifyEnd = 2;
constexpr int kNotifyError = 3;
constexpr int kNotifySecureRecord = 4;

// Writes the low byte first, whatever the machine's byte order: 0x0000AC44 becomes 44 AC 00 00.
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
    // The RIFF size leaves out its own first 8 bytes: with 176400 bytes of data the file has
    // 176444 bytes and this field holds 176436.
    PutLe32(header + 4, 36 + nDataBytes);
    PutLe32(header + 24, kCDSampleRate);
    PutLe32(header + 28, kCDSampleRate * kCDBlockAlign);
    header[32] = kCDBlockAlign;
    header[34] = 16;
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, nDataBytes);
    return std::fseek(pWave, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof(header), pWave) == sizeof(header);
}

// Borrows the open file; ReadIntoWave closes it.
class CWaveSink final : public IRipAudioSink {
public:
    explicit CWaveSink(std::FILE* pWave) : m_pWave(pWave) {}
    bool Write(const void* pData, size_t nBytes) override { return std::fwrite(pData, 1, nBytes, m_pWave) == nBytes; }

private:
    std::FILE* m_pWave;
};

// Passes the audio on to the encoder, whose return of 0 counts as a failed write. The encoder is
// borrowed and must outlive the sink.
class CEncoderSink final : public IRipAudioSink {
public:
    explicit CEncoderSink(IVXEncoder& encoder) : m_encoder(encoder) {}
    bool Write(const void* pData, size_t nBytes) override
    {
        return m_encoder.EncodeBuffer(pData, static_cast<uint32_t>(nBytes)) != 0;
    }

private:
    IVXEncoder& m_encoder;
};

} // namespace

CThreadedRipper::CThreadedRipper(IRipControlCallback& callback) : m_callback(callback)
{
    m_bDeliverOnStop = false;
}

CThreadedRipper::~CThreadedRipper()
{
    // The thread works with this object's members, so it is stopped before they are destroyed.
    CThread::Stop(-2);
}

void CThreadedRipper::Stop()
{
    CThread::Stop(-2);
}

// Only asks the thread to stop and returns at once. Thread then posts the user break error,
// followed by the end.
void CThreadedRipper::Abort(int /*nCode*/)
{
    SetStopFlag();
}

int CThreadedRipper::SetDirectEncoder(int nOn, const CWString& strEncoder, const CWString& strOutput,
                                      const CWString& /*strBitrate*/, bool bOverwrite)
{
    // The thread may still be writing into the old encoder, so it is stopped before that encoder
    // is released.
    CThread::Stop(-2);
    m_spDirect.reset();
    m_strOutput.Empty();
    if (nOn == 0)
        return 1;
    auto spPlugin = std::make_unique<CEncoderPlugin>(strEncoder, u"Ripping");
    // Only a plug-in that accepts audio from a buffer can be fed directly. On 0 m_spDirect stays
    // empty, and a later StartReading writes a wave instead.
    if (!spPlugin->Load(nullptr) || spPlugin->GetIntProperty(u"Buffer Input") == 0)
        return 0;
    spPlugin->SetProperty(u"Destination Filename", strOutput);
    // The name is read back from the plug-in, and it is this form that is made unique and set
    // again.
    CWString strName = spPlugin->GetProperty(u"Destination Filename");
    if (!bOverwrite)
        MakeFileNameUnique(strName);
    spPlugin->SetProperty(u"Destination Filename", strName);
    m_strOutput = strName;
    m_spDirect = std::move(spPlugin);
    return 1;
}

// Returns 0 when the thread has started, otherwise a CD copy error code. The encoder is opened
// here, before the start, so its refusal is the caller's result and not a later notification.
int CThreadedRipper::StartReading(const CWString& strTarget)
{
    CThread::Stop(-2);
    if (m_spDirect) {
        SWaveFormat format;
        format.nFormatTag = kWaveFormatPcm;
        format.nChannels = 2;
        format.nSamplesPerSec = kCDSampleRate;
        format.nAvgBytesPerSec = kCDSampleRate * kCDBlockAlign;
        format.nBlockAlign = kCDBlockAlign;
        format.nBitsPerSample = 16;
        // The length is not known before reading: the encoder takes 0 as unknown.
        if (m_spDirect->GetEncoder()->BeginBuffer(&format, 0, 0) == 0)
            return kCDCopyWaveOpen;
    }
    // Everything the thread reads is set before Start. The last percent begins at -1 so that a
    // first report of 0 is also posted.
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
    // An error is posted before the end, and the end is posted in every case, after a failure or a
    // stop too. A requested stop is told as a user break even if the reader has posted an error of
    // its own.
    const bool bOk = m_spDirect ? ReadIntoEncoder() : ReadIntoWave();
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

bool CThreadedRipper::ReadIntoWave()
{
    std::FILE* pWave = std::fopen(m_strTarget.ToUtf8().c_str(), "wb");
    if (!pWave) {
        PostError(kCDCopyWaveOpen, GetCDCopyErrorText(kCDCopyWaveOpen));
        return false;
    }
    CWaveSink sink(pWave);
    int64_t nBytes = 0;
    // The first header, with size 0, reserves the 44 bytes in front of the audio.
    bool bOk = WriteWaveHeader(pWave, 0) && ReadAudio(sink, nBytes);
    // The header is written again with the real size, also after a failed read, since the call
    // stands before bOk in the condition.
    bOk = WriteWaveHeader(pWave, static_cast<uint32_t>(nBytes)) && bOk;
    return std::fclose(pWave) == 0 && bOk;
}

// Only feeds the encoder; finishing it is left to FinishDirectEncoder on the main thread.
bool CThreadedRipper::ReadIntoEncoder()
{
    CEncoderSink sink(*m_spDirect->GetEncoder());
    int64_t nBytes = 0;
    return ReadAudio(sink, nBytes);
}

// Runs on the main thread, so it may call the callback directly. True without a direct encoder or
// when Finish returns something other than 0; false means the error has been told and EndRipping
// must not follow.
bool CThreadedRipper::FinishDirectEncoder()
{
    if (!m_spDirect || m_spDirect->GetEncoder()->Finish() != 0)
        return true;
    CWString strText = m_spDirect->GetProperty(u"Last Error");
    m_callback.Error(kCDCopyWaveOpen, strText.IsEmpty() ? CWString(u"Encoding error") : strText);
    return false;
}

void CThreadedRipper::PostProgress(int nPercent)
{
    // Only a changed percentage is posted, which keeps the main thread from being flooded with
    // equal values.
    if (nPercent != m_nLastPercent)
        (void)CThreadNotificationWindow::Post(this, kNotifyProgress, m_nLastPercent = nPercent);
}

void CThreadedRipper::PostSecureRecord(int nType, int nRereads, int nSkipped, int nStart, int nCount)
{
    {
        std::lock_guard lock(m_lock);
        // The record is queued before the notification is posted, so the main thread finds it
        // there. Each notification takes one record, oldest first.
        m_aSecureRecords.push_back({nType, nRereads, nSkipped, nStart, nCount});
    }
    (void)CThreadNotificationWindow::Post(this, kNotifySecureRecord, 0);
}

void CThreadedRipper::PostError(int nCode, const CWString& strText)
{
    {
        std::lock_guard lock(m_lock);
        m_astrErrors.push_back(strText);
        // Tells Thread that the failure already has its message.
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
        // The text is copied out and the lock released before the callback runs: the callback may
        // delete this object, and the lock with it.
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
        // The output is whole before the end is told; a failed end was told as an error.
        if (FinishDirectEncoder())
            m_callback.EndRipping();
    }
}
