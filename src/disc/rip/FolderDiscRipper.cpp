#include "disc/rip/FolderDiscRipper.h"

#include <gst/app/gstappsink.h>

#include <cstdio>
#include <cstring>

#include "core/NumberText.h"
#include "platform/media/GstHandles.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "ui/main/explorer/DiscAnalyzers.h"

namespace {

constexpr int kNotifyProgress = 1;
constexpr int kNotifyEnd = 2;
constexpr int kNotifyError = 3;
constexpr int kCDRate = 44100;
constexpr int kCDChannels = 2;
constexpr int kCDBlockAlign = 4;

void PutLe32(unsigned char* p, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(n >> (8 * i));
}

// A CD wave header for the data size.
void WriteWaveHeader(std::FILE* pWave, uint32_t nDataBytes)
{
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V',         'E',
                                'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   kCDChannels, 0};
    PutLe32(header + 4, 36 + nDataBytes);
    PutLe32(header + 24, kCDRate);
    PutLe32(header + 28, kCDRate * kCDBlockAlign);
    header[32] = kCDBlockAlign;
    header[34] = 16;
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, nDataBytes);
    std::rewind(pWave);
    (void)std::fwrite(header, 1, sizeof(header), pWave);
}

} // namespace

CFolderDiscRipper::CFolderDiscRipper(IRipControlCallback& callback) : m_callback(callback)
{
    // Reports still queued when the task lets go of the control are dropped, not delivered to it.
    m_bDeliverOnStop = false;
}

CFolderDiscRipper::~CFolderDiscRipper()
{
    CThread::Stop(-2);
}

int CFolderDiscRipper::OpenDrive(const CWString& strDrive)
{
    CFolderDisc* pDisc = GetFolderDisc();
    if (!pDisc || strDrive != CFolderDisc::kDevice)
        return kCDCopyNoDisc;
    m_strDrive = strDrive;
    return 0;
}

void CFolderDiscRipper::Stop()
{
    CThread::Stop(-2);
}

void CFolderDiscRipper::Abort(int /*nCode*/)
{
    SetStopFlag();
}

int CFolderDiscRipper::SetReadMode(int nMode)
{
    return nMode == 3 || nMode == 4 || nMode == 5 ? 0 : kCDCopyReadError;
}

int CFolderDiscRipper::ReadTracks(const CWString& strTracks, const CWString& strTarget, CWString& strLengths)
{
    CFolderDisc* pDisc = GetFolderDisc();
    if (!pDisc || m_strDrive.IsEmpty())
        return kCDCopyNoDisc;
    std::vector<int> anTracks;
    ParseIntList(anTracks, strTracks, u',');
    m_astrFiles.clear();
    for (int nTrack : anTracks) {
        CWString strFile = pDisc->GetTrackFile(nTrack);
        if (strFile.IsEmpty())
            return kCDCopyEjected;
        m_astrFiles.push_back(strFile);
    }
    if (m_astrFiles.empty())
        return kCDCopyReadError;
    strLengths.Empty();
    m_strTarget = strTarget;
    if (!CThreadNotificationWindow::EnsureCreated() || !Start())
        return kCDCopyReadError;
    return 0;
}

int CFolderDiscRipper::Thread()
{
    std::FILE* pWave = std::fopen(m_strTarget.ToUtf8().c_str(), "wb");
    if (!pWave) {
        PostError(kCDCopyReadError, u"The wave file could not be created.");
        (void)CThreadNotificationWindow::Post(this, kNotifyEnd, 0);
        return 1;
    }
    WriteWaveHeader(pWave, 0);
    int64_t nBytes = 0;
    const int nCount = static_cast<int>(m_astrFiles.size());
    bool bOk = true;
    for (int i = 0; i < nCount && bOk && !IsStopRequested(); ++i)
        bOk = DecodeInto(m_astrFiles[static_cast<size_t>(i)], pWave, nBytes, 100 * i / nCount, 100 / nCount);
    WriteWaveHeader(pWave, static_cast<uint32_t>(nBytes));
    const bool bClosed = std::fclose(pWave) == 0;
    if (IsStopRequested())
        PostError(kCDCopyUserBreak, u"User selected break.");
    else if (!bOk || !bClosed)
        PostError(kCDCopyReadError, u"The track could not be read.");
    (void)CThreadNotificationWindow::Post(this, kNotifyEnd, 0);
    return 0;
}

bool CFolderDiscRipper::DecodeInto(const CWString& strFile, std::FILE* pWave, int64_t& nBytes, int nFirstPercent,
                                   int nPercentSpan)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    GError* pError = nullptr;
    CGstPipelinePtr spPipeline(gst_parse_launch(
        "uridecodebin name=source ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! appsink name=pcm sync=false",
        &pError));
    if (pError) {
        g_error_free(pError);
        return false;
    }
    if (!spPipeline)
        return false;
    CGstElementPtr spSource(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "source"));
    CGstElementPtr spSink(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "pcm"));
    gchar* pszUri = gst_filename_to_uri(strFile.ToUtf8().c_str(), nullptr);
    if (!spSource || !spSink || !pszUri) {
        g_free(pszUri);
        return false;
    }
    g_object_set(spSource.get(), "uri", pszUri, nullptr);
    g_free(pszUri);
    if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    gint64 nDuration = -1;
    int nLastPercent = -1;
    int64_t nFileBytes = 0;
    while (!IsStopRequested()) {
        CGstSamplePtr spSample(gst_app_sink_try_pull_sample(GST_APP_SINK(spSink.get()), GST_SECOND / 4));
        if (!spSample) {
            if (gst_app_sink_is_eos(GST_APP_SINK(spSink.get())))
                break;
            CGstBusPtr spBus(gst_element_get_bus(spPipeline.get()));
            CGstMessagePtr spMessage(gst_bus_pop_filtered(spBus.get(), GST_MESSAGE_ERROR));
            if (spMessage)
                return false;
            continue;
        }
        GstBuffer* pBuffer = gst_sample_get_buffer(spSample.get());
        GstMapInfo map;
        if (!pBuffer || !gst_buffer_map(pBuffer, &map, GST_MAP_READ))
            return false;
        const bool bWritten = std::fwrite(map.data, 1, map.size, pWave) == map.size;
        nFileBytes += static_cast<int64_t>(map.size);
        gst_buffer_unmap(pBuffer, &map);
        if (!bWritten)
            return false;
        if (nDuration <= 0)
            (void)gst_element_query_duration(spPipeline.get(), GST_FORMAT_TIME, &nDuration);
        if (nDuration > 0) {
            const int64_t nTotal = nDuration / 1000 * kCDRate / 1000000 * kCDBlockAlign;
            const int nPercent = nFirstPercent +
                                 static_cast<int>(
                                     std::min<int64_t>(100, nFileBytes * 100 / std::max<int64_t>(1, nTotal)) *
                                     nPercentSpan / 100);
            if (nPercent != nLastPercent)
                (void)CThreadNotificationWindow::Post(this, kNotifyProgress, nLastPercent = nPercent);
        }
    }
    nBytes += nFileBytes;
    return true;
}

void CFolderDiscRipper::PostError(int nCode, const CWString& strText)
{
    {
        std::lock_guard lock(m_lock);
        m_strError = strText;
    }
    (void)CThreadNotificationWindow::Post(this, kNotifyError, nCode);
}

void CFolderDiscRipper::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (nCode == kNotifyProgress) {
        m_callback.Progress(static_cast<int>(nArgument));
    } else if (nCode == kNotifyError) {
        CWString strText;
        {
            std::lock_guard lock(m_lock);
            strText = m_strError;
        }
        m_callback.Error(static_cast<int>(nArgument), strText);
    } else if (nCode == kNotifyEnd) {
        m_callback.EndRipping();
    }
}

namespace {
CdRipperFactory& Factory()
{
    static CdRipperFactory s_fnFactory;
    return s_fnFactory;
}
} // namespace

void SetCdRipperFactory(CdRipperFactory fnFactory)
{
    Factory() = std::move(fnFactory);
}

std::unique_ptr<ICdRipper> CreateCDRipper(IRipControlCallback& callback)
{
    if (Factory())
        return Factory()(callback);
    return std::make_unique<CFolderDiscRipper>(callback);
}
