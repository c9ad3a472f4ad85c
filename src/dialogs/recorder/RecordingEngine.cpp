/*
 * Records through a GStreamer pipeline into 16-bit stereo wave files and starts a new file after a
 * silent gap, at a preset length or on request. Samples arrive on the pipeline's streaming thread,
 * where ProcessFrames decides frame by frame what belongs to which track. Results are queued as
 * events under m_lock, and the notify callback tells the owner to call DeliverEvents, which passes
 * them to the sink on the caller's thread. Stop ends the streaming thread before it closes the
 * last track.
 */
#include "dialogs/recorder/RecordingEngine.h"

#include "platform/media/GstHandles.h"

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "core/LittleEndian.h"
#include "dialogs/recorder/AlsaMixerBackend.h"
#include "platform/media/MediaDevices.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kFrameBytes = 4;
constexpr int kStartFailed = 1;
constexpr int kFullScale = 32767;

// A 16-bit stereo wave file whose sizes are written when it is closed.
class CWaveWriter {
public:
    bool Open(const std::string& strPath)
    {
        m_pFile = std::fopen(strPath.c_str(), "wb");
        if (!m_pFile)
            return false;
        uint8_t abHeader[44] = {};
        return std::fwrite(abHeader, 1, sizeof(abHeader), m_pFile) == sizeof(abHeader);
    }
    // Counts whole frames that were really written, so the sizes in the header follow the file.
    // Without an open file the frames are dropped.
    void Write(const int16_t* pFrames, size_t nFrames)
    {
        if (m_pFile && nFrames)
            m_nDataBytes += std::fwrite(pFrames, kFrameBytes, nFrames, m_pFile) * kFrameBytes;
    }
    // Goes back and replaces the 44 zero bytes from Open with the real header. The RIFF size
    // leaves out its own first 8 bytes, hence 36 plus the data: one second is 44100 * 4 = 176400
    // data bytes and a RIFF size of 176436.
    void Close()
    {
        if (!m_pFile)
            return;
        uint8_t ab[44];
        std::memcpy(ab, "RIFF", 4);
        WriteLE<uint32_t>(ab + 4, uint32_t(36 + m_nDataBytes));
        std::memcpy(ab + 8, "WAVEfmt ", 8);
        WriteLE<uint32_t>(ab + 16, 16);
        WriteLE<uint16_t>(ab + 20, 1);
        WriteLE<uint16_t>(ab + 22, kChannels);
        WriteLE<uint32_t>(ab + 24, kSampleRate);
        WriteLE<uint32_t>(ab + 28, kSampleRate * kFrameBytes);
        WriteLE<uint16_t>(ab + 32, kFrameBytes);
        WriteLE<uint16_t>(ab + 34, 16);
        std::memcpy(ab + 36, "data", 4);
        WriteLE<uint32_t>(ab + 40, uint32_t(m_nDataBytes));
        std::fseek(m_pFile, 0, SEEK_SET);
        std::fwrite(ab, 1, sizeof(ab), m_pFile);
        std::fclose(m_pFile);
        m_pFile = nullptr;
        m_nDataBytes = 0;
    }
    bool IsOpen() const { return m_pFile != nullptr; }

private:
    std::FILE* m_pFile = nullptr;
    size_t m_nDataBytes = 0;
};

// The fields depend on the type: nValue is the seconds for TrackTime and the discard flag for
// Waiting; strText is the file name for TrackStarted and the message for Error.
struct SRecorderEvent {
    enum EType { Waiting, TrackStarted, Error, TrackTime };
    SRecorderEvent(EType eKind, int nTrack = 0, int nNumber = 0) : eType(eKind), nIndex(nTrack), nValue(nNumber) {}
    EType eType;
    int nIndex;
    int nValue;
    CWString strText;
};

// m_lock guards the track state, the options and the event queue, which the streaming thread
// shares with the caller. The levels are atomics, so reading them does not wait for a buffer being
// processed. m_nDevice and m_spPipeline are used without the lock or before the stream runs, so
// the control methods belong on one thread.
class CGstRecordingEngine final : public IRecorder {
public:
    CGstRecordingEngine(IRecorderSink& sink, std::function<void()> fnNotify)
        : m_sink(sink), m_fnNotify(std::move(fnNotify))
    {
    }
    // Stopping here ends the streaming thread before the members it uses are destroyed.
    ~CGstRecordingEngine() override { Stop(); }

    void SetTrimSilence(bool bTrim) override
    {
        Locked([&] { m_bTrim = bTrim; });
    }
    // Sets a request that the next processed frame acts on; without a track being recorded it is
    // dropped.
    void SplitTrack() override
    {
        Locked([&] { m_bSplit = true; });
    }
    // Takes effect when Start builds the next pipeline, not on a running one.
    void SetDevice(int nDevice) override { m_nDevice = nDevice; }
    void SetWaitForSound(bool bWait) override
    {
        // Start copies this into m_bAwaitSound, so a change during a recording waits for the next
        // start.
        Locked([&] { m_bWaitForSound = bWait; });
    }
    void SetMinimumTrackLength(int nMs) override
    {
        Locked([&] { m_nMinTrackMs = nMs; });
    }
    void GetLevels(int& nLeft, int& nRight) override
    {
        nLeft = m_nLeft.load();
        nRight = m_nRight.load();
    }
    // This engine ignores the output folder, as it does album, artist and encoder; tracks are
    // written to the temp folder.
    void SetOutputFolder(const CWString&) override {}
    // Turns the percent into a sample value: 7 gives 7 * 32767 / 100 = 2293. A minimum gap of 0
    // switches splitting at gaps off.
    void SetGapDetection(int nMaxLevelPercent, int nMinGapMs, int) override
    {
        Locked([&] {
            m_nGapLevel = std::clamp(nMaxLevelPercent, 0, 100) * kFullScale / 100;
            m_nMinGapMs = std::max(nMinGapMs, 0);
        });
    }
    // The pipeline keeps running and the levels keep moving; ProcessFrames just drops the frames
    // until Start clears the flag.
    void Pause() override
    {
        Locked([&] { m_bPaused = true; });
    }
    void SetAlbum(const CWString&) override {}
    void SetArtist(const CWString&) override {}
    void GetErrorText(int nCode, CWString& strText) override
    {
        strText = nCode == kStartFailed ? Translate(u"The recording device could not be opened.")
                                        : CWString::FormatNew(u"%d", nCode);
    }
    // Indexes count from 0. A length above 0 makes the track end after that many seconds.
    void SetTrackFile(int nIndex, const CWString& strFileName, int nSeconds) override
    {
        Locked([&] { m_trackFiles[nIndex] = {strFileName, nSeconds}; });
    }
    void SetTempFolder(const CWString& strFolder) override
    {
        Locked([&] { m_strTempFolder = strFolder; });
    }
    void SetEncoder(int, const CWString&, int) override {}

    void Start(int& nError) override;
    void Stop() override;
    void DeliverEvents() override;

private:
    template <typename F>
    void Locked(F&& fn)
    {
        std::lock_guard lock(m_lock);
        fn();
    }
    static GstFlowReturn OnSample(GstAppSink* pSink, gpointer pData);
    static GstBusSyncReply OnBusMessage(GstBus* pBus, GstMessage* pMessage, gpointer pData);
    void ProcessFrames(const int16_t* pFrames, size_t nFrames);
    void StartTrackLocked();
    void EndTrackLocked();
    void FlushQuietLocked();
    void QueueLocked(SRecorderEvent event);

    IRecorderSink& m_sink;
    std::function<void()> m_fnNotify;
    int m_nDevice = 0;
    std::atomic<int> m_nLeft{0};
    std::atomic<int> m_nRight{0};
    CGstPipelinePtr m_spPipeline;

    std::mutex m_lock;
    bool m_bTrim = true;
    bool m_bWaitForSound = false;
    bool m_bPaused = false;
    bool m_bSplit = false;
    bool m_bRunning = false;
    bool m_bRecordingTrack = false;
    // Quiet input starts no track: waiting for sound, or after a gap.
    bool m_bAwaitSound = false;
    int m_nMinTrackMs = 0;
    int m_nGapLevel = 0;
    int m_nMinGapMs = 0;
    CWString m_strTempFolder;
    std::map<int, std::pair<CWString, int>> m_trackFiles;
    // StartTrackLocked increments before use, so the first track is 0. Start does not reset it, so
    // numbering goes on after a stop.
    int m_nTrack = -1;
    int64_t m_nTrackFrames = 0;
    int m_nReportedSecond = 0;
    int64_t m_nQuietFrames = 0;
    // Quiet samples are held back here until it is known whether sound follows, in which case they
    // are written, or the track ends, where trimming drops them.
    std::vector<int16_t> m_anQuiet;
    CWaveWriter m_writer;
    std::vector<SRecorderEvent> m_aEvents;
};

void CGstRecordingEngine::Start(int& nError)
{
    nError = 0;
    {
        std::lock_guard lock(m_lock);
        // After Pause the same pipeline and track go on.
        if (m_bPaused && m_spPipeline) {
            m_bPaused = false;
            return;
        }
    }
    // Set in advance, so each early return below reports the failure.
    nError = kStartFailed;
    if (!EnsureMediaInitialized())
        return;
    // The caps fix the format ProcessFrames and the wave header assume. With sync=true the samples
    // are paced by the pipeline clock, so a file source also plays in at normal speed.
    const std::string strLaunch =
        CaptureSourceDescription(m_nDevice).ToUtf8() +
        " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=2 ! appsink "
        "name=record sync=true";
    CGstPipelinePtr spPipeline = LaunchGstPipeline(strLaunch.c_str());
    if (!spPipeline)
        return;
    CGstElementPtr spSink(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "record"));
    if (!spSink)
        return;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &CGstRecordingEngine::OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(spSink.get()), &callbacks, this, nullptr);
    CGstBusPtr spBus(gst_element_get_bus(spPipeline.get()));
    gst_bus_set_sync_handler(spBus.get(), &CGstRecordingEngine::OnBusMessage, this, nullptr);
    {
        std::lock_guard lock(m_lock);
        // This must be ready before PLAYING, since samples can arrive before the state call
        // returns. The lock is released again first, because an error posted during that call
        // enters OnBusMessage, which takes it.
        m_bRunning = true;
        m_bPaused = false;
        m_bRecordingTrack = false;
        m_bAwaitSound = m_bWaitForSound;
        m_nQuietFrames = 0;
        m_anQuiet.clear();
    }
    if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        std::lock_guard lock(m_lock);
        m_bRunning = false;
        return;
    }
    m_spPipeline = std::move(spPipeline);
    nError = 0;
}

void CGstRecordingEngine::Stop()
{
    // Setting the pipeline to NULL waits for its streaming thread.
    m_spPipeline.reset();
    // Taken after the pipeline is gone: the streaming thread may be waiting for this lock in
    // ProcessFrames, and holding it during the shutdown would block both.
    std::lock_guard lock(m_lock);
    if (m_bRecordingTrack) {
        // With trimming on, EndTrackLocked throws the held silence away.
        if (!m_bTrim)
            FlushQuietLocked();
        EndTrackLocked();
    }
    m_bRunning = false;
    m_bPaused = false;
    m_nLeft = 0;
    m_nRight = 0;
}

// The queue is swapped out so that the sink is called without the lock and may call the engine's
// setters, which take it.
void CGstRecordingEngine::DeliverEvents()
{
    std::vector<SRecorderEvent> aEvents;
    {
        std::lock_guard lock(m_lock);
        aEvents.swap(m_aEvents);
    }
    for (const SRecorderEvent& event : aEvents) {
        switch (event.eType) {
        case SRecorderEvent::Waiting:
            m_sink.OnWaitingForSound(event.nValue != 0);
            break;
        case SRecorderEvent::TrackStarted:
            m_sink.OnTrackStarted(event.nIndex, event.strText);
            break;
        case SRecorderEvent::Error:
            m_sink.OnError(0, event.strText);
            break;
        case SRecorderEvent::TrackTime:
            m_sink.OnTrackTime(event.nIndex, event.nValue);
            break;
        }
    }
}

// A missing or unreadable buffer still returns OK, so one bad sample does not end the stream.
GstFlowReturn CGstRecordingEngine::OnSample(GstAppSink* pSink, gpointer pData)
{
    auto* pEngine = static_cast<CGstRecordingEngine*>(pData);
    CGstSamplePtr spSample(gst_app_sink_pull_sample(pSink));
    GstBuffer* pBuffer = spSample ? gst_sample_get_buffer(spSample.get()) : nullptr;
    GstMapInfo map{};
    if (!pBuffer || !gst_buffer_map(pBuffer, &map, GST_MAP_READ))
        return GST_FLOW_OK;
    pEngine->ProcessFrames(reinterpret_cast<const int16_t*>(map.data), map.size / kFrameBytes);
    gst_buffer_unmap(pBuffer, &map);
    return GST_FLOW_OK;
}

// Runs on the thread that posted the message. Dropping messages keeps them from piling up on a bus
// that is not read here, and with GST_BUS_DROP the handler has to release the message itself.
GstBusSyncReply CGstRecordingEngine::OnBusMessage(GstBus*, GstMessage* pMessage, gpointer pData)
{
    if (GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_ERROR) {
        auto* pEngine = static_cast<CGstRecordingEngine*>(pData);
        GError* pError = nullptr;
        gst_message_parse_error(pMessage, &pError, nullptr);
        SRecorderEvent event(SRecorderEvent::Error);
        event.strText = CWString::FromUtf8(pError ? pError->message : "recording error");
        if (pError)
            g_error_free(pError);
        {
            std::lock_guard lock(pEngine->m_lock);
            pEngine->QueueLocked(std::move(event));
        }
        pEngine->m_fnNotify();
    }
    gst_message_unref(pMessage);
    return GST_BUS_DROP;
}

// The caller holds m_lock and calls m_fnNotify after releasing it.
void CGstRecordingEngine::QueueLocked(SRecorderEvent event)
{
    m_aEvents.push_back(std::move(event));
}

// Uses the preset name for this index or, for index 0, "Track 01". The folder is put in front as
// it is, so it must end with a separator. If the file cannot be created, the track still counts as
// recording and its frames are dropped, which avoids a new attempt and a new error on the
// following frames.
void CGstRecordingEngine::StartTrackLocked()
{
    ++m_nTrack;
    auto it = m_trackFiles.find(m_nTrack);
    CWString strName = it != m_trackFiles.end() && !it->second.first.IsEmpty()
                           ? it->second.first
                           : CWString::FormatNew(u"Track %02d", m_nTrack + 1);
    strName += u".wav";
    if (!m_writer.Open((m_strTempFolder + strName).ToUtf8())) {
        SRecorderEvent event(SRecorderEvent::Error);
        event.strText = Translate(u"The recording could not be written.");
        QueueLocked(std::move(event));
    }
    m_bRecordingTrack = true;
    m_nTrackFrames = 0;
    m_nReportedSecond = 0;
    SRecorderEvent event(SRecorderEvent::TrackStarted, m_nTrack);
    event.strText = strName;
    QueueLocked(std::move(event));
}

// Drops the silence still held, so a caller that wants to keep it must call FlushQuietLocked
// first.
void CGstRecordingEngine::EndTrackLocked()
{
    m_writer.Close();
    m_bRecordingTrack = false;
    m_anQuiet.clear();
    m_nQuietFrames = 0;
}

void CGstRecordingEngine::FlushQuietLocked()
{
    // The buffer counts samples, two per frame. m_nQuietFrames is left alone, as it measures the
    // gap and not the buffer.
    m_writer.Write(m_anQuiet.data(), m_anQuiet.size() / kChannels);
    m_anQuiet.clear();
}

void CGstRecordingEngine::ProcessFrames(const int16_t* pFrames, size_t nFrames)
{
    int nLeft = 0;
    int nRight = 0;
    for (size_t i = 0; i < nFrames; ++i) {
        // Widening to int makes the absolute value of -32768 possible; it is then limited to
        // 32767.
        nLeft = std::max(nLeft, std::min(std::abs(int(pFrames[2 * i])), kFullScale));
        nRight = std::max(nRight, std::min(std::abs(int(pFrames[2 * i + 1])), kFullScale));
    }
    m_nLeft = nLeft;
    m_nRight = nRight;
    size_t nQueued = 0;
    {
        std::lock_guard lock(m_lock);
        if (!m_bRunning || m_bPaused)
            return;
        const size_t nBefore = m_aEvents.size();
        // 2200 ms gives 2200 * 44100 / 1000 = 97020 frames. The 64-bit product is needed because
        // 3000000 ms would overflow 32 bits.
        const int64_t nMinGapFrames = int64_t(m_nMinGapMs) * kSampleRate / 1000;
        for (size_t i = 0; i < nFrames; ++i) {
            const int16_t* pFrame = pFrames + 2 * i;
            const bool bQuiet = std::max(std::abs(int(pFrame[0])), std::abs(int(pFrame[1]))) <= m_nGapLevel;
            // At a split the held silence stays with the old track even when trimming is on, and
            // the current frame opens the new one.
            if (m_bSplit && m_bRecordingTrack) {
                FlushQuietLocked();
                EndTrackLocked();
                StartTrackLocked();
            }
            m_bSplit = false;
            if (!m_bRecordingTrack) {
                // Without waiting for sound, the first track starts even on a quiet frame; after a
                // gap, quiet frames are skipped until sound returns.
                if (bQuiet && m_bAwaitSound)
                    continue;
                StartTrackLocked();
            }
            if (bQuiet) {
                m_anQuiet.insert(m_anQuiet.end(), pFrame, pFrame + kChannels);
                ++m_nQuietFrames;
            } else {
                FlushQuietLocked();
                m_nQuietFrames = 0;
                m_writer.Write(pFrame, 1);
            }
            ++m_nTrackFrames;
            if (const int nSecond = int(m_nTrackFrames / kSampleRate); nSecond > m_nReportedSecond) {
                m_nReportedSecond = nSecond;
                QueueLocked(SRecorderEvent(SRecorderEvent::TrackTime, m_nTrack, nSecond));
            }
            // A preset length is checked before the gap. It just sets m_bSplit, so the next track
            // starts when another frame arrives and no empty file is made if recording stops here.
            auto itFile = m_trackFiles.find(m_nTrack);
            const int nPresetSeconds = itFile != m_trackFiles.end() ? itFile->second.second : 0;
            if (nPresetSeconds > 0 && m_nTrackFrames >= int64_t(nPresetSeconds) * kSampleRate) {
                m_bSplit = true;
            } else if (nMinGapFrames > 0 && m_nQuietFrames >= nMinGapFrames) {
                // Compares the track without its closing gap to the minimum, and must come before
                // EndTrackLocked resets the quiet count. With 4000 ms, a 6 s track with 97020
                // quiet frames has 167580 left, about 3.8 s, so the flag is set. It is only
                // reported to the sink; the file stays.
                const bool bDiscard = (m_nTrackFrames - m_nQuietFrames) * 1000 < int64_t(m_nMinTrackMs) * kSampleRate;
                if (!m_bTrim)
                    FlushQuietLocked();
                EndTrackLocked();
                m_bAwaitSound = true;
                QueueLocked(SRecorderEvent(SRecorderEvent::Waiting, m_nTrack, bDiscard ? 1 : 0));
            }
        }
        nQueued = m_aEvents.size() - nBefore;
    }
    // One call per buffer is enough, made without the lock so that the callback may use the
    // engine.
    if (nQueued)
        m_fnNotify();
}

} // namespace

// Returns the head of a launch string, to which Start adds conversion and the sink. A nonempty
// environment variable replaces the device with a wave file, and nDevice is then ignored.
CWString CaptureSourceDescription(int nDevice)
{
    if (const char* pszFile = std::getenv("HALVORA_CAPTURE_FILE"); pszFile && *pszFile) {
        std::string strPath = pszFile;
        // Quoted for the launch syntax: the path is a test's, not a user's.
        return CWString::FromUtf8("filesrc location=\"" + strPath + "\" ! wavparse");
    }
    // A device the mixer listed (it took CD-quality stereo when asked); else the desktop's
    // default input. The device text is ours ("plughw:card,device"), never a user's.
    const CWString strDevice = AlsaCaptureDevice(nDevice);
    return strDevice.IsEmpty() ? CWString(u"autoaudiosrc") : u"alsasrc device=" + strDevice;
}

namespace {

RecordingEngineFactory& EngineFactory()
{
    static RecordingEngineFactory s_fnFactory;
    return s_fnFactory;
}

} // namespace

void SetRecordingEngineFactory(RecordingEngineFactory fnFactory)
{
    EngineFactory() = std::move(fnFactory);
}

// fnNotify must not be empty for the built-in engine, which calls it unchecked and from pipeline
// threads. An engine from an installed factory receives the sink but not fnNotify. The sink is
// held by reference and must outlive the built-in engine.
std::unique_ptr<IRecorder> CreateRecordingEngine(IRecorderSink& sink, std::function<void()> fnNotify)
{
    if (EngineFactory())
        return EngineFactory()(sink);
    return std::make_unique<CGstRecordingEngine>(sink, std::move(fnNotify));
}
