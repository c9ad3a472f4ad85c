#include "modules/player/GstPlaybackEngine.h"

#include <gst/audio/audio.h>
#include <gst/audio/streamvolume.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/WStringArray.h"
#include "modules/player/PlayerCdTrackSource.h"
#include "modules/player/PlayerChosenSource.h"
#include "modules/player/PlayerGstHandles.h"
#include "modules/player/PlayerVideoOutput.h"
#include "modules/player/ReplayGain.h"
#include "modules/player/VisualizationTap.h"
#include "platform/base/ThreadChecker.h"
#include "system/files/FileName.h"
#include "system/modules/ModuleLoader.h"

namespace {

// How long the streaming thread waits at the end of a file for the zone's next Play. The zone
// answers through two posted messages, so this only runs out when the UI thread hangs.
constexpr auto kPlayerNextFileWait = std::chrono::seconds(4);
// The picture freezer's frames a second, by which a picture's time is counted.
constexpr int kStillFramesPerSecond = 25;
// How long finishing a WAV file may take when playback stops.
constexpr auto kPlayerWavFinishWait = std::chrono::seconds(5);
// How long stopping waits for an HTTP stream being opened: for its request to be answered, and
// then for the decoders to be chosen (a pipeline prerolled), or for an error. libsoup 3 crashes
// when a request is cancelled just as its answer comes in (closing the answer's stream finds the
// message without its connection), and decodebin when its chain goes while a query crosses it.
// A server silent for the first wait is cancelled anyway; the second only runs out when the
// machine is far too busy to choose decoders in that time.
constexpr auto kPlayerHttpAnswerWait = std::chrono::seconds(1);
constexpr auto kPlayerHttpDecodersWait = std::chrono::seconds(5);
constexpr int kPlayerForwardStepMs = 30000;
constexpr int kPlayerBackStepMs = 10000;

// How much sound a decoder gathers before it passes it on. A buffer for each 26 ms MP3 frame
// woke the threads behind the decoder and the output's clock 38 times a second, which cost more
// than decoding. The position comes from the output's clock and keeps its accuracy; a change of
// volume is heard up to one such buffer later.
constexpr gint64 kPlayerDecoderChunkNs = 200 * GST_MSECOND;

// The 1.0 of GStreamer's clock values in milliseconds.
constexpr gint64 kPlayerNsPerMs = GST_MSECOND;

// The plug-ins of a play of a local file: playbin's own, the WAV, FLAC and MP3 decoders, the
// ReplayGain filter and the outputs.
constexpr const char* kPlayerPlugins[] = {
    "coreelements", "playback", "typefindfunctions", "audioconvert", "audioresample", "volume", "replaygain",
    "wavparse",     "flac",     "audioparsers",      "mpg123",       "id3demux",      "wavenc", "autodetect",
    "pulseaudio",
};

std::once_flag s_playerGstInit;
bool s_bPlayerGstReady = false;

bool PlayerInitGstreamer()
{
    std::call_once(s_playerGstInit, [] {
        s_bPlayerGstReady = gst_init_check(nullptr, nullptr, nullptr);
        if (!s_bPlayerGstReady)
            return;
        RegisterChosenSource();
        RegisterCdTrackSource();
        // MP3 through mpg123 rather than libav, which GStreamer ranks alike: its plug-in loads
        // in a fraction of the time, so the first MP3 starts as quickly as the next.
        if (GstElementFactory* pFactory = gst_element_factory_find("mpg123audiodec")) {
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(pFactory), GST_RANK_PRIMARY + 1);
            gst_object_unref(pFactory);
        }
    });
    return s_bPlayerGstReady;
}

// Loaded ahead of the first file, rather than one by one by its streaming threads while the
// first sound waits. Engines need not wait for this: a file opened meanwhile loads what it
// uses itself.
void PlayerLoadPlugins()
{
    for (const char* pszPlugin : kPlayerPlugins) {
        if (GstPlugin* pPlugin = gst_plugin_load_by_name(pszPlugin))
            gst_object_unref(pPlugin);
    }
}

// A WAV file with no samples: nothing but its header, or not even that.
constexpr off_t kPlayerWavHeaderBytes = 44;

void PlayerRemoveEmptyWav(const CWString& strPath)
{
    const std::string strUtf8 = strPath.ToUtf8();
    struct stat st {};
    if (!strUtf8.empty() && ::stat(strUtf8.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size <= kPlayerWavHeaderBytes)
        ::unlink(strUtf8.c_str());
}

bool PlayerIsHttpScheme(std::string_view strScheme)
{
    return strScheme == "http" || strScheme == "https";
}

// Local paths become file URIs; only http and https addresses pass as they are. Any other
// scheme (a command, a device, a pipeline description) is refused.
std::optional<std::string> PlayerMakeUri(const CWString& strPath)
{
    const std::string strUtf8 = strPath.ToUtf8();
    if (strUtf8.empty())
        return std::nullopt;
    if (gst_uri_is_valid(strUtf8.c_str())) {
        CGCharPtr spScheme(gst_uri_get_protocol(strUtf8.c_str()));
        const std::string strScheme = spScheme ? spScheme.get() : "";
        if (PlayerIsHttpScheme(strScheme))
            return strUtf8;
        if (strScheme != "file")
            return std::nullopt;
        CGCharPtr spLocal(g_filename_from_uri(strUtf8.c_str(), nullptr, nullptr));
        if (!spLocal)
            return std::nullopt;
        return PlayerMakeUri(CWString::FromUtf8(spLocal.get()));
    }
    if (strUtf8[0] != '/')
        return std::nullopt;
    struct stat info {};
    if (stat(strUtf8.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    CGCharPtr spUri(gst_filename_to_uri(strUtf8.c_str(), nullptr));
    if (!spUri)
        return std::nullopt;
    return std::string(spUri.get());
}

bool PlayerIsHttpSource(GstElement* pSource)
{
    if (!GST_IS_URI_HANDLER(pSource))
        return false;
    CGCharPtr spUri(gst_uri_handler_get_uri(GST_URI_HANDLER(pSource)));
    CGCharPtr spScheme(spUri ? gst_uri_get_protocol(spUri.get()) : nullptr);
    return spScheme && PlayerIsHttpScheme(spScheme.get());
}

int PlayerParseInt(const CWString& strText, int nDefault)
{
    const std::string str = strText.ToUtf8();
    if (str.empty())
        return nDefault;
    char* pEnd = nullptr;
    const long nValue = std::strtol(str.c_str(), &pEnd, 10);
    if (pEnd == str.c_str())
        return nDefault;
    return static_cast<int>(std::clamp<long>(nValue, INT32_MIN, INT32_MAX));
}

CWString PlayerIntText(long long nValue)
{
    return CWString::FromUtf8(std::to_string(nValue));
}

std::optional<double> PlayerTagDouble(const GstTagList* pTags, const char* pszTag)
{
    gdouble dValue = 0;
    if (!gst_tag_list_get_double(pTags, pszTag, &dValue))
        return std::nullopt;
    return dValue;
}

CWString PlayerTagText(const GstTagList* pTags, const char* pszTag)
{
    gchar* pszValue = nullptr;
    if (!gst_tag_list_get_string(pTags, pszTag, &pszValue))
        return CWString();
    CGCharPtr spValue(pszValue);
    return CWString::FromUtf8(spValue.get());
}

// What a file gets at the start of its stream, set before its data flows.
struct SPlayerStreamGain {
    SPlaybackEngineSettings settings;
    SReplayGainItems items;
};

// What the UI side knows of a file it handed to GStreamer.
struct SPlayerStream {
    bool bBookmark = false;    // played with a "Bookmark" item: GetInfo(20) reports the position
    bool bFilterGraph = false; // its type plays through the filter methods: GetInfo(10) reports 3
    int nPartStartMs = -1;
    int nPartEndMs = 0;
    int nStillMs = -1; // a picture: how long it stands (0 until the zone moves on); -1 none
};

enum class EPlayerNext {
    eIdle,   // no file is ending
    eAsking, // the streaming thread waits for the zone's next Play
    eGiven,  // the next file's address is waiting to be taken
    eNone,   // the current file plays out
};

} // namespace

class CGstPlaybackEngine::CImpl {
public:
    CImpl(VXPlaybackEngine* pOwner, VXPlaybackEngineSink* pSink, IPlaybackEngineHost* pHost)
        : m_pOwner(pOwner), m_pSink(pSink), m_pHost(pHost), m_spAlive(std::make_shared<bool>(true))
    {
        if (PlayerInitGstreamer())
            Build();
    }

    ~CImpl()
    {
        m_threadChecker.Check();
        if (!m_spPlaybin)
            return;
        TearDown();
        GstBus* pBus = gst_element_get_bus(m_spPlaybin.get());
        gst_bus_set_sync_handler(pBus, nullptr, nullptr, nullptr);
        gst_object_unref(pBus);
        const std::lock_guard<std::mutex> lastCallReturned(m_busCallsDone);
        m_visualization.Close();
    }

    bool IsUsable() const { return m_spPlaybin != nullptr && m_pGain != nullptr; }
    bool ShowsVideo() const;
    std::shared_ptr<const SEngineVideoFrame> GetVideoFrame() const
    {
        return ShowsVideo() ? m_video.GetFrame() : nullptr;
    }

    // ---- Calls of the zone (UI thread)

    int Play(const CWString& strPackedFileName, const CWString& strOptions);
    int Preroll(const CWString& strPackedFileName);
    void Stop();
    void PlayPause();
    void Seek(int nMs);
    void SeekRelative(int nDeltaMs);
    void SetInfo(int nCode, const CWString& strText);
    CWString GetInfo(int nCode);
    int GetValue(int nCode);
    double GetFloat(int nCode);
    void SetFloat(int nCode, double dValue);
    void Initialize(int nZoneIndex)
    {
        m_nZoneIndex = nZoneIndex;
        if (m_spPlaybin)
            m_visualization.Open(nZoneIndex);
    }
    void SetColor(int nWhich, COLORREF color) { (nWhich == 1 ? m_crText : m_crBack) = color; }
    void CheckThread() const { m_threadChecker.Check(); }

private:
    // What a Play or a Preroll of a file opens: its address, the settings and gain it plays
    // with, and what the zone knows of it; empty when it cannot be played.
    struct SPlayerOpen {
        std::string strUri;
        SPlayerStreamGain gain;
        SPlayerStream stream;
        int nStartMs = 0;
    };
    std::optional<SPlayerOpen> ReadOpen(const CWString& strPackedFileName);
    // The pipeline is set to open the file towards eTarget.
    bool Open(const SPlayerOpen& open, GstState eTarget);
    void SetStillFilter(int nStillMs);
    // A Play of the prerolled file to the same output starts the pipeline as it stands.
    bool StartPrerolled(const SPlayerOpen& open);
    void Build();
    // Brings the pipeline down to NULL; a WAV file gets its end written first unless the
    // pipeline failed.
    void TearDown(bool bFinishOutput = true);
    void FinishWavLocked(std::unique_lock<std::mutex>& lock);
    void AwaitHttpOpenLocked(std::unique_lock<std::mutex>& lock);
    void SetState(EEngineState eState);
    int QueryPositionMs() const;
    int QueryDurationMs();
    bool IsSeekable();
    void DoSeek(int nMs);
    void AnswerNext(std::optional<std::string> strUri, std::optional<SPlayerStreamGain> gain);
    void ApplyOutput(const SPlaybackEngineSettings& settings);
    // The output in place is the one these settings and the chosen effects make.
    bool IsSameOutput(const SPlaybackEngineSettings& settings) const
    {
        return settings.eOutput == m_eOutput && settings.strOutputFile == m_strOutputFile &&
               settings.strOutputElements == m_strOutputElements && m_aEffects == m_aAppliedEffects;
    }
    int AudioCapsValue(int nCode);
    // What is known of the current stream lasts until it ends or says it changed.
    void ForgetStreamFormat();

    // Posts work to the UI thread for the pipeline of generation nGeneration; it runs only
    // while the engine lives and has not started another pipeline since.
    template <class TFunction>
    void PostUi(uint32_t nGeneration, TFunction fnWork)
    {
        std::weak_ptr<bool> wpAlive = m_spAlive;
        m_pHost->PostToUiThread([this, wpAlive, nGeneration, fnWork = std::move(fnWork)]() mutable {
            if (wpAlive.expired() || nGeneration != m_nGeneration.load())
                return;
            fnWork();
        });
    }
    // Calls the sink; false when the engine went during the call.
    template <class TFunction>
    bool CallSink(TFunction fnCall)
    {
        std::weak_ptr<bool> wpAlive = m_spAlive;
        fnCall();
        return !wpAlive.expired();
    }

    // ---- News from GStreamer, on the UI thread
    void OnAboutToFinishUi();
    void OnEos();
    void OnError(int nCode, const CWString& strText);
    void OnStreamStart();
    void OnAsyncDone();
    void OnFirstBuffer();
    void OnTags(const GstTagList* pTags);
    void OnBuffering(int nPercent);
    void ReportComplete();

    // ---- GStreamer's threads
    static GstBusSyncReply OnBusMessage(GstBus* pBus, GstMessage* pMessage, gpointer pData);
    static void OnAboutToFinish(GstElement* pPlaybin, gpointer pData);
    static void OnElementSetup(GstElement* pPlaybin, GstElement* pElement, gpointer pData);
    static void OnSourceSetup(GstElement* pPlaybin, GstElement* pSource, gpointer pData);
    // Puts the zone's preferred elements first among the ones decoding may use.
    static void OnDecodingSetup(GstElement* pPlaybin, GstElement* pElement, gpointer pData);
    static GValueArray* OnAutoplugSort(GstElement* pBin, GstPad* pPad, GstCaps* pCaps, GValueArray* pFactories,
                                       gpointer pData);
    // Also takes the first source element among them as the file's source.
    void SetPreferredElements(const CFileName& fileName);
    // What an HTTP source sends on: data or its end answers its request, a seek asks anew.
    static GstPadProbeReturn OnHttpSourceData(GstPad* pPad, GstPadProbeInfo* pInfo, gpointer pData);
    static GstPadProbeReturn OnGainEvent(GstPad* pPad, GstPadProbeInfo* pInfo, gpointer pData);
    static GstPadProbeReturn OnOutputBuffer(GstPad* pPad, GstPadProbeInfo* pInfo, gpointer pData);
    static GstPadProbeReturn OnVisualizationBuffer(GstPad* pPad, GstPadProbeInfo* pInfo, gpointer pData);
    // The first sound or picture of a fresh Play reached its output (streaming thread).
    void NoteFirstOutput();
    SReplayGainResult ComputeGainLocked() const;

    VXPlaybackEngine* m_pOwner;
    VXPlaybackEngineSink* m_pSink;
    IPlaybackEngineHost* m_pHost;
    CThreadChecker m_threadChecker;
    std::shared_ptr<bool> m_spAlive;

    CGstElementPtr m_spPlaybin;
    GstElement* m_pGain = nullptr;    // owned by the playbin's filter
    GstElement* m_pLimiter = nullptr; // owned by the playbin's filter
    EEngineOutput m_eOutput = eEngineOutputAuto;
    CWString m_strOutputFile;
    CWString m_strOutputElements;
    bool m_bHaveOutput = false;

    // UI thread.
    std::atomic<uint32_t> m_nGeneration{1};
    int m_nZoneIndex = -1;
    EEngineState m_eState = eEngineStopped;
    bool m_bRunning = false;     // the pipeline is above NULL (it may play out after a Stop)
    bool m_bWantPlaying = false; // the pipeline's goal while not stopped: playing or paused
    bool m_bPrerolled = false;
    // A Preroll waiting for its Play: what it opened, and whether its first sound is at the output.
    std::optional<SPlayerOpen> m_preroll;
    std::vector<std::string> m_aPrerollElements;
    bool m_bPrerollStarted = false;
    bool m_bPrerollAskedNext = false;
    bool m_bPrerollHeard = false;
    bool m_bBuffering = false;
    bool m_bCompleteReported = false; // for the file now ending
    bool m_bPlayingOut = false;       // reported complete, no next file: the output runs dry
    bool m_bStopWhenPlayedOut = false;
    int m_nStartSeekMs = -1; // applied once the pipeline has prerolled
    int m_nSeekingToMs = -1; // a seek under way: the position it reports
    int m_nNextDelayMs = 0;  // GetInfo(16)
    int m_nPendingPartStartMs = -1;
    int m_nPendingPartEndMs = 0;
    bool m_bFirstStreamPending = false;         // the file of a fresh Play has not started yet
    std::deque<SPlayerStream> m_aQueuedStreams; // joined files, not started yet
    SPlayerStream m_current;
    CWString m_strStreamTitle, m_strStreamArtist, m_strStreamAlbum;
    int m_nBitrateKbps = 0;
    int m_nInfoCounter = 0;
    // The stream's duration and seekability once known, and its audio pad with the caps last read from it
    // and what they hold (channels, rate, depth), so a poll reads them again only when new.
    int m_nKnownDurationMs = 0;
    bool m_bKnownSeekable = false;
    CGstPadPtr m_spAudioPad;
    CGstCapsPtr m_spFormatCaps;
    int m_nFormatChannels = 0;
    int m_nFormatRate = 0;
    int m_nFormatDepth = 0;
    std::map<int, CWString> m_mapInfo; // values the zone sets and reads back
    double m_dVolume = 1.0;
    bool m_bMute = false;
    bool m_bVolumeSet = false;
    double m_dZeroOnce = 0.0;
    COLORREF m_crText = 0xFFFFFF;
    COLORREF m_crBack = 0;

    // Every bus call takes and drops it as it returns, and the destructor once the handler is
    // gone: GStreamer stops its threads with locks that the thread sanitizer cannot see, and
    // this makes the order it keeps (the last call returns before the engine is freed) visible.
    std::mutex m_busCallsDone;
    // Shared with GStreamer's threads, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_cvChanged;
    bool m_bResetting = false;
    bool m_bEosSeen = false;
    // An HTTP source asked and has had neither an answer nor an error; read without the lock
    // only to skip taking it for each buffer.
    std::atomic<bool> m_bRequestUnanswered{false};
    bool m_bPipelinePrerolled = false;
    bool m_bAwaitingPreroll = false; // an HTTP stream opens a pipeline not prerolled yet
    EPlayerNext m_eNext = EPlayerNext::eIdle;
    std::string m_strNextUri;
    // The element factories the file being opened prefers, and the decoders it got.
    std::mutex m_elementsMutex;
    std::vector<std::string> m_aPreferredElements;
    std::string m_strSource;
    std::vector<std::string> m_aDecoders;
    // The source element the file being opened chose (UI thread).
    std::string m_strChosenSource;
    // The audio effects the file being opened chose, and those the output has now (UI thread).
    std::vector<std::string> m_aEffects;
    std::vector<std::string> m_aAppliedEffects;
    std::optional<SPlayerStreamGain> m_nextGain;
    std::deque<SPlayerStreamGain> m_aPendingGains; // one per stream not yet started in the filter
    SPlayerStreamGain m_streamGain;                // the stream in the filter now
    SReplayGainTags m_streamTags;
    std::atomic<bool> m_bAwaitFirstBuffer{false};
    bool m_bStill = false; // the file is a picture held by the freezer (under m_mutex)
    CVisualizationTap m_visualization;
    CPlayerVideoOutput m_video{[this] { NoteFirstOutput(); }};
};

// ---- Building and tearing down

void CGstPlaybackEngine::CImpl::Build()
{
    GstElement* pPlaybin = gst_element_factory_make("playbin", nullptr);
    if (!pPlaybin)
        return;
    m_spPlaybin.reset(GST_ELEMENT(gst_object_ref_sink(pPlaybin)));
    // Sound and pictures, no subtitles, and volume in software. The pictures go to the program
    // through an appsink: the module has no windows to show them in.
    const guint nFlagVideo = 1 << 0;
    const guint nFlagAudio = 1 << 1;
    const guint nFlagSoftVolume = 1 << 4;
    GstElement* pVideoSink = m_video.MakeSink();
    g_object_set(pPlaybin, "flags", (pVideoSink ? nFlagVideo : 0) | nFlagAudio | nFlagSoftVolume, nullptr);
    if (pVideoSink)
        g_object_set(pPlaybin, "video-sink", pVideoSink, nullptr);

    if (GstElement* pFilter = MakeReplayGainFilter()) {
        m_pGain = gst_bin_get_by_name(GST_BIN(pFilter), "gain");
        m_pLimiter = gst_bin_get_by_name(GST_BIN(pFilter), "limiter");
        // The bin keeps them alive; the engine only observes.
        gst_object_unref(m_pGain);
        gst_object_unref(m_pLimiter);
        CGstPadPtr spSink(gst_element_get_static_pad(m_pGain, "sink"));
        gst_pad_add_probe(spSink.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &CImpl::OnGainEvent, this, nullptr);
        g_object_set(pPlaybin, "audio-filter", pFilter, nullptr);
    }
    g_signal_connect(pPlaybin, "about-to-finish", G_CALLBACK(&CImpl::OnAboutToFinish), this);
    g_signal_connect(pPlaybin, "element-setup", G_CALLBACK(&CImpl::OnElementSetup), nullptr);
    g_signal_connect(pPlaybin, "source-setup", G_CALLBACK(&CImpl::OnSourceSetup), this);
    g_signal_connect(pPlaybin, "element-setup", G_CALLBACK(&CImpl::OnDecodingSetup), this);
    GstBus* pBus = gst_element_get_bus(pPlaybin);
    gst_bus_set_sync_handler(pBus, &CImpl::OnBusMessage, this, nullptr);
    gst_object_unref(pBus);
}

void CGstPlaybackEngine::CImpl::ApplyOutput(const SPlaybackEngineSettings& settings)
{
    if (m_bHaveOutput && IsSameOutput(settings))
        return;
    GstElement* pOutput = MakeAudioOutput(settings.eOutput, settings.strOutputFile, settings.strOutputElements);
    if (!pOutput)
        return;
    m_eOutput = settings.eOutput;
    m_strOutputFile = settings.strOutputFile;
    m_strOutputElements = settings.strOutputElements;
    m_bHaveOutput = true;
    GstPad* pSinkPad = gst_element_get_static_pad(pOutput, "sink");
    if (pSinkPad) {
        gst_pad_add_probe(pSinkPad, GST_PAD_PROBE_TYPE_BUFFER, &CImpl::OnOutputBuffer, this, nullptr);
        gst_pad_add_probe(pSinkPad, GST_PAD_PROBE_TYPE_BUFFER, &CImpl::OnVisualizationBuffer, this, nullptr);
        gst_object_unref(pSinkPad);
    }
    GstElement* pSink = AddEffectsBeforeOutput(pOutput, m_aEffects);
    if (!pSink) {
        m_bHaveOutput = false;
        return;
    }
    m_aAppliedEffects = m_aEffects;
    g_object_set(m_spPlaybin.get(), "audio-sink", pSink, nullptr);
    m_video.SetPaced(m_eOutput != eEngineOutputWavFile && m_eOutput != eEngineOutputNoneFast);
}

void CGstPlaybackEngine::CImpl::TearDown(bool bFinishOutput)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bResetting = true;
    if (m_eNext == EPlayerNext::eAsking)
        m_eNext = EPlayerNext::eNone;
    m_cvChanged.notify_all();
    // First: the end of the file below would cancel the request of a stream being opened.
    AwaitHttpOpenLocked(lock);
    // A preroll was never heard: it writes nothing to the file.
    if (bFinishOutput && m_eOutput == eEngineOutputWavFile && m_bRunning && !m_preroll)
        FinishWavLocked(lock);
    lock.unlock();
    gst_element_set_state(m_spPlaybin.get(), GST_STATE_NULL);
    m_visualization.Silence();
    m_video.Clear();
    // A file that failed before a sample reached the output, or a preroll nobody heard, leaves
    // no empty WAV file behind.
    if (m_eOutput == eEngineOutputWavFile && (m_bAwaitFirstBuffer.exchange(false) || m_preroll))
        PlayerRemoveEmptyWav(m_strOutputFile);
    lock.lock();
    m_bResetting = false;
    m_eNext = EPlayerNext::eIdle;
    m_aPendingGains.clear();
    m_nextGain.reset();
    m_bEosSeen = false;
    m_bRequestUnanswered = false;
    m_bPipelinePrerolled = false;
    m_bAwaitingPreroll = false;
    ++m_nGeneration;
    lock.unlock();
    m_bAwaitFirstBuffer = false;
    m_bRunning = false;
    m_bPrerolled = false;
    m_preroll.reset();
    m_aPrerollElements.clear();
    m_bPrerollStarted = false;
    m_bPrerollAskedNext = false;
    m_bPrerollHeard = false;
    m_bBuffering = false;
    m_bPlayingOut = false;
    m_bStopWhenPlayedOut = false;
    m_nStartSeekMs = -1;
    m_nSeekingToMs = -1;
    m_nNextDelayMs = 0;
    m_aQueuedStreams.clear();
    m_bFirstStreamPending = false;
    // What the stream reported belongs to it: the next file starts with nothing known.
    m_strStreamTitle = m_strStreamArtist = m_strStreamAlbum = CWString();
    m_nBitrateKbps = 0;
    ForgetStreamFormat();
}

// The WAV encoder writes the sizes into the file's header at the end of the stream: send one
// through and wait for it (the file sink does not wait for a clock, so this is quick).
void CGstPlaybackEngine::CImpl::FinishWavLocked(std::unique_lock<std::mutex>& lock)
{
    if (m_bEosSeen)
        return;
    lock.unlock();
    gst_element_set_state(m_spPlaybin.get(), GST_STATE_PLAYING);
    gst_element_send_event(m_spPlaybin.get(), gst_event_new_eos());
    lock.lock();
    m_cvChanged.wait_for(lock, kPlayerWavFinishWait, [this] { return m_bEosSeen; });
}

// Bringing the pipeline down cancels what an HTTP stream being opened has under way: it is
// brought down once opened instead, paused meanwhile so that nothing more is heard.
void CGstPlaybackEngine::CImpl::AwaitHttpOpenLocked(std::unique_lock<std::mutex>& lock)
{
    if (!m_bRequestUnanswered && !m_bAwaitingPreroll)
        return;
    lock.unlock();
    gst_element_set_state(m_spPlaybin.get(), GST_STATE_PAUSED);
    lock.lock();
    if (m_cvChanged.wait_for(lock, kPlayerHttpAnswerWait, [this] { return !m_bRequestUnanswered; }))
        m_cvChanged.wait_for(lock, kPlayerHttpDecodersWait, [this] { return !m_bAwaitingPreroll; });
}

void CGstPlaybackEngine::CImpl::SetState(EEngineState eState)
{
    if (eState == m_eState)
        return;
    m_eState = eState;
    std::weak_ptr<bool> wpAlive = m_spAlive;
    m_pHost->PostToUiThread([this, wpAlive, eState] {
        if (!wpAlive.expired())
            m_pSink->OnEngineStateChange(m_pOwner, eState);
    });
}

// ---- Playing

std::optional<CGstPlaybackEngine::CImpl::SPlayerOpen>
CGstPlaybackEngine::CImpl::ReadOpen(const CWString& strPackedFileName)
{
    CFileName fileName;
    fileName.ParsePackedName(strPackedFileName);
    std::optional<std::string> strUri = fileName.HasItem(kCdReadSourceItem)
                                            ? MakeCdTrackUri(fileName.GetLocalPath(),
                                                             fileName.GetItem(kCdReadSourceItem))
                                            : PlayerMakeUri(fileName.GetLocalPath());
    if (!strUri)
        return std::nullopt;
    SPlayerOpen open;
    open.gain = SPlayerStreamGain{m_pHost->GetEngineSettings(m_nZoneIndex), ReadReplayGainItems(fileName)};
    SetPreferredElements(fileName);
    // A source that cannot read the file leaves it to the one its address gets.
    if (std::optional<std::string> strChosen = MakeChosenSourceUri(m_strChosenSource, *strUri))
        strUri = std::move(strChosen);
    open.strUri = std::move(*strUri);
    open.stream.bBookmark = fileName.HasItem(u"Bookmark");
    open.stream.bFilterGraph = fileName.HasItem(kFilterGraphItem);
    open.stream.nPartStartMs = m_nPendingPartStartMs;
    open.stream.nPartEndMs = m_nPendingPartEndMs;
    const int nBookmarkMs = PlayerParseInt(fileName.GetItem(u"Bookmark"), 0);
    open.nStartMs = std::max(open.stream.nPartStartMs, nBookmarkMs);
    if (fileName.HasItem(kStillTimeItem))
        open.stream.nStillMs = std::max(PlayerParseInt(fileName.GetItem(kStillTimeItem), 0), 0);
    return open;
}

// A picture's one frame is repeated for its time (frames of the freezer's 25 a second) or
// without end; other files play as they come.
void CGstPlaybackEngine::CImpl::SetStillFilter(int nStillMs)
{
    GstElement* pFreeze = nStillMs >= 0 ? gst_element_factory_make("imagefreeze", nullptr) : nullptr;
    if (pFreeze && nStillMs > 0)
        g_object_set(pFreeze, "num-buffers", std::max(1, nStillMs * kStillFramesPerSecond / 1000), nullptr);
    g_object_set(m_spPlaybin.get(), "video-filter", pFreeze, nullptr);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStill = pFreeze != nullptr;
}

bool CGstPlaybackEngine::CImpl::Open(const SPlayerOpen& open, GstState eTarget)
{
    TearDown();
    ApplyOutput(open.gain.settings);
    if (!m_bHaveOutput)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aPendingGains.push_back(open.gain);
    }
    m_current = open.stream;
    m_bFirstStreamPending = true;
    m_bCompleteReported = false;
    m_nStartSeekMs = (open.nStartMs > 0 || open.stream.nPartEndMs > 0) ? std::max(open.nStartMs, 0) : -1;
    SetStillFilter(open.stream.nStillMs);
    g_object_set(m_spPlaybin.get(), "uri", open.strUri.c_str(), nullptr);
    m_bWantPlaying = eTarget == GST_STATE_PLAYING;
    m_bAwaitFirstBuffer = true;
    // A part or a bookmark is sought before anything is heard: preroll paused first.
    if (gst_element_set_state(m_spPlaybin.get(), m_nStartSeekMs >= 0 ? GST_STATE_PAUSED : eTarget) ==
        GST_STATE_CHANGE_FAILURE) {
        TearDown();
        SetState(eEngineStopped);
        return false;
    }
    m_bRunning = true;
    return true;
}

int CGstPlaybackEngine::CImpl::Preroll(const CWString& strPackedFileName)
{
    m_threadChecker.Check();
    if (!IsUsable() || m_eState != eEngineStopped || m_bRunning)
        return 0;
    std::optional<SPlayerOpen> open = ReadOpen(strPackedFileName);
    // Only a file heard from its start, as it is: nothing to seek, no filter methods.
    if (!open || open->nStartMs > 0 || open->stream.nPartEndMs > 0 || open->stream.bFilterGraph)
        return 0;
    if (!Open(*open, GST_STATE_PAUSED))
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_elementsMutex);
        m_aPrerollElements = m_aPreferredElements;
    }
    m_preroll = std::move(open);
    return 1;
}

bool CGstPlaybackEngine::CImpl::StartPrerolled(const SPlayerOpen& open)
{
    if (!m_preroll || !m_bRunning || open.nStartMs > 0 || open.stream.nPartEndMs > 0)
        return false;
    const SPlayerOpen& held = *m_preroll;
    const SPlaybackEngineSettings& a = open.gain.settings;
    const SPlaybackEngineSettings& b = held.gain.settings;
    const SReplayGainItems& ia = open.gain.items;
    const SReplayGainItems& ib = held.gain.items;
    bool bSame = open.strUri == held.strUri && IsSameOutput(a) && a.eReplayGain == b.eReplayGain &&
                 a.nPreampMilliDb == b.nPreampMilliDb && a.bPreventClipping == b.bPreventClipping &&
                 ia.dTrackDb == ib.dTrackDb && ia.dAlbumDb == ib.dAlbumDb &&
                 ia.bAlbumSequential == ib.bAlbumSequential && open.stream.bBookmark == held.stream.bBookmark &&
                 open.stream.bFilterGraph == held.stream.bFilterGraph;
    {
        std::lock_guard<std::mutex> lock(m_elementsMutex);
        bSame = bSame && m_aPreferredElements == m_aPrerollElements;
    }
    if (!bSame)
        return false;
    m_preroll.reset();
    m_aPrerollElements.clear();
    m_bWantPlaying = true;
    if (!m_bBuffering)
        gst_element_set_state(m_spPlaybin.get(), GST_STATE_PLAYING);
    SetState(eEngineWaiting);
    // What happened while it waited is told now, in the order a Play would have told it.
    const bool bStarted = m_bPrerollStarted;
    const bool bHeard = m_bPrerollHeard;
    const bool bAskedNext = m_bPrerollAskedNext;
    m_bPrerollStarted = false;
    m_bPrerollHeard = false;
    m_bPrerollAskedNext = false;
    if (bStarted)
        OnStreamStart();
    if (bHeard)
        SetState(eEnginePlaying);
    if (bAskedNext)
        OnAboutToFinishUi();
    return true;
}

int CGstPlaybackEngine::CImpl::Play(const CWString& strPackedFileName, const CWString& /*strOptions*/)
{
    m_threadChecker.Check();
    if (!IsUsable())
        return 0;
    const std::optional<SPlayerOpen> open = ReadOpen(strPackedFileName);
    if (!open)
        return 0;
    // A prerolled file may have been read to its end already: it is started, and nothing is
    // joined to it before the zone hears it.
    if (StartPrerolled(*open))
        return 1;

    // The zone's next file while the current one ends: join it without a gap. A file that
    // starts part-way in cannot be joined.
    const bool bSameOutput = IsSameOutput(open->gain.settings);
    const bool bStill = open->stream.nStillMs >= 0 || m_current.nStillMs >= 0;
    if (!m_preroll && open->nStartMs <= 0 && open->stream.nPartEndMs <= 0 && bSameOutput && !bStill) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_eNext == EPlayerNext::eAsking) {
            m_strNextUri = open->strUri;
            m_nextGain = open->gain;
            m_eNext = EPlayerNext::eGiven;
            m_cvChanged.notify_all();
            lock.unlock();
            // An output that keeps no time writes the rest of the current file at once: the
            // new one is heard now, whatever its stream time says.
            const bool bPaced = m_eOutput != eEngineOutputWavFile && m_eOutput != eEngineOutputNoneFast;
            m_nNextDelayMs = bPaced ? std::max(0, QueryDurationMs() - QueryPositionMs()) : 0;
            m_aQueuedStreams.push_back(open->stream);
            m_bCompleteReported = false;
            m_bPlayingOut = false;
            return 1;
        }
    }
    if (!Open(*open, GST_STATE_PLAYING))
        return 0;
    SetState(eEngineWaiting);
    return 1;
}

void CGstPlaybackEngine::CImpl::Stop()
{
    m_threadChecker.Check();
    if (!IsUsable())
        return;
    // The last file was reported complete and plays out: let the output run dry. A short file
    // can be read whole before its first sample reaches the output, while the engine still waits.
    if (m_bPlayingOut && (m_eState == eEnginePlaying || (m_eState == eEngineWaiting && m_bWantPlaying))) {
        m_bStopWhenPlayedOut = true;
        AnswerNext(std::nullopt, std::nullopt);
        SetState(eEngineStopped);
        return;
    }
    TearDown();
    SetState(eEngineStopped);
}

void CGstPlaybackEngine::CImpl::PlayPause()
{
    m_threadChecker.Check();
    if (!IsUsable() || m_eState == eEngineStopped)
        return;
    if (m_eState == eEnginePaused) {
        m_bWantPlaying = true;
        if (!m_bBuffering && m_nStartSeekMs < 0)
            gst_element_set_state(m_spPlaybin.get(), GST_STATE_PLAYING);
        SetState(eEnginePlaying);
        return;
    }
    m_bWantPlaying = false;
    gst_element_set_state(m_spPlaybin.get(), GST_STATE_PAUSED);
    SetState(eEnginePaused);
}

void CGstPlaybackEngine::CImpl::Seek(int nMs)
{
    m_threadChecker.Check();
    if (!IsUsable() || m_eState == eEngineStopped)
        return;
    nMs = std::max(nMs, 0);
    // A seek keeps the file: the next one is no longer joined to it.
    AnswerNext(std::nullopt, std::nullopt);
    m_bPlayingOut = false;
    m_bCompleteReported = false;
    if (!m_bPrerolled) {
        m_nStartSeekMs = nMs;
        return;
    }
    DoSeek(nMs);
}

void CGstPlaybackEngine::CImpl::SeekRelative(int nDeltaMs)
{
    if (m_eState == eEngineStopped)
        return;
    int nTarget = QueryPositionMs() + nDeltaMs;
    if (const int nDuration = QueryDurationMs(); nDuration > 0)
        nTarget = std::min(nTarget, nDuration);
    Seek(nTarget);
}

void CGstPlaybackEngine::CImpl::DoSeek(int nMs)
{
    const int nEndMs = m_current.nPartEndMs;
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    const gint64 nStop = nEndMs > nMs ? nEndMs * kPlayerNsPerMs : GST_CLOCK_TIME_NONE;
    const GstSeekType eStopType = nEndMs > nMs ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE;
    if (gst_element_seek(m_spPlaybin.get(), 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, nMs * kPlayerNsPerMs,
                         eStopType, nStop)) {
        m_nSeekingToMs = nMs;
        m_bPrerolled = false;
    }
}

// Hands the waiting streaming thread its answer; nothing when it is not waiting.
void CGstPlaybackEngine::CImpl::AnswerNext(std::optional<std::string> strUri, std::optional<SPlayerStreamGain> gain)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_eNext != EPlayerNext::eAsking)
        return;
    if (strUri) {
        m_strNextUri = *strUri;
        m_nextGain = std::move(gain);
        m_eNext = EPlayerNext::eGiven;
    } else {
        m_eNext = EPlayerNext::eNone;
    }
    m_cvChanged.notify_all();
}

// ---- Values

int CGstPlaybackEngine::CImpl::QueryPositionMs() const
{
    if (m_eState == eEngineStopped)
        return 0;
    if (m_nSeekingToMs >= 0)
        return m_nSeekingToMs;
    if (m_nStartSeekMs >= 0)
        return m_nStartSeekMs;
    gint64 nPosition = 0;
    if (!gst_element_query_position(m_spPlaybin.get(), GST_FORMAT_TIME, &nPosition) || nPosition < 0)
        return 0;
    return static_cast<int>(nPosition / kPlayerNsPerMs);
}

int CGstPlaybackEngine::CImpl::QueryDurationMs()
{
    if (m_eState == eEngineStopped)
        return 0;
    if (m_nKnownDurationMs > 0)
        return m_nKnownDurationMs;
    gint64 nDuration = 0;
    if (!gst_element_query_duration(m_spPlaybin.get(), GST_FORMAT_TIME, &nDuration) || nDuration < 0)
        return 0;
    m_nKnownDurationMs = static_cast<int>(nDuration / kPlayerNsPerMs);
    return m_nKnownDurationMs;
}

bool CGstPlaybackEngine::CImpl::IsSeekable()
{
    if (m_eState == eEngineStopped)
        return false;
    // A stream that can be sought stays so; one that cannot yet may become so once buffered.
    if (m_bKnownSeekable)
        return true;
    GstQuery* pQuery = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean bSeekable = FALSE;
    if (gst_element_query(m_spPlaybin.get(), pQuery))
        gst_query_parse_seeking(pQuery, nullptr, &bSeekable, nullptr, nullptr);
    gst_query_unref(pQuery);
    m_bKnownSeekable = bSeekable;
    return bSeekable;
}

void CGstPlaybackEngine::CImpl::ForgetStreamFormat()
{
    m_nKnownDurationMs = 0;
    m_bKnownSeekable = false;
    m_spAudioPad.reset();
    m_spFormatCaps.reset();
    m_nFormatChannels = m_nFormatRate = m_nFormatDepth = 0;
}

// Channels, sample rate or bits per sample of the decoded stream.
int CGstPlaybackEngine::CImpl::AudioCapsValue(int nCode)
{
    if (m_eState == eEngineStopped)
        return 0;
    if (!m_spAudioPad) {
        GstPad* pPad = nullptr;
        g_signal_emit_by_name(m_spPlaybin.get(), "get-audio-pad", 0, &pPad);
        if (!pPad)
            return 0;
        m_spAudioPad.reset(pPad);
    }
    CGstCapsPtr spCaps(gst_pad_get_current_caps(m_spAudioPad.get()));
    if (!spCaps || gst_caps_get_size(spCaps.get()) == 0) {
        // Not negotiated yet, or a pad the pipeline let go: ask for the pad again next time.
        m_spAudioPad.reset();
        return 0;
    }
    if (spCaps.get() != m_spFormatCaps.get()) {
        const GstStructure* pStructure = gst_caps_get_structure(spCaps.get(), 0);
        m_nFormatChannels = m_nFormatRate = m_nFormatDepth = 0;
        gst_structure_get_int(pStructure, "channels", &m_nFormatChannels);
        gst_structure_get_int(pStructure, "rate", &m_nFormatRate);
        if (const gchar* pszFormat = gst_structure_get_string(pStructure, "format")) {
            const GstAudioFormatInfo* pInfo = gst_audio_format_get_info(gst_audio_format_from_string(pszFormat));
            m_nFormatDepth = pInfo ? GST_AUDIO_FORMAT_INFO_DEPTH(pInfo) : 0;
        }
        m_spFormatCaps = std::move(spCaps);
    }
    switch (nCode) {
    case eEngineValueChannels:
        return m_nFormatChannels;
    case eEngineValueSampleRate:
        return m_nFormatRate;
    default:
        return m_nFormatDepth;
    }
}

int CGstPlaybackEngine::CImpl::GetValue(int nCode)
{
    m_threadChecker.Check();
    if (!IsUsable())
        return nCode == eEngineValuePartStart ? -1 : 0;
    // The values are the last opened file's: one joined to the end of the current file has
    // none until it is heard, while the pipeline still reports the current one's.
    const bool bNextWaiting = !m_aQueuedStreams.empty();
    switch (nCode) {
    case eEngineValuePosition:
        return bNextWaiting ? 0 : QueryPositionMs();
    case eEngineValueDuration:
        return bNextWaiting ? 0 : QueryDurationMs();
    case eEngineValueBitRate:
        return m_eState == eEngineStopped || bNextWaiting ? 0 : m_nBitrateKbps;
    case eEngineValueChannels:
    case eEngineValueSampleRate:
    case eEngineValueBitsPerSample:
        return bNextWaiting ? 0 : AudioCapsValue(nCode);
    case eEngineValueState:
        return m_eState;
    case eEngineValueWatched:
        return m_nInfoCounter;
    case eEngineValuePartStart:
        return m_current.nPartStartMs;
    case eEngineValuePartEnd:
        return m_current.nPartEndMs;
    case eEngineValueSeekable:
        return IsSeekable() ? 1 : 0;
    default:
        return 0;
    }
}

void CGstPlaybackEngine::CImpl::SetInfo(int nCode, const CWString& strText)
{
    m_threadChecker.Check();
    switch (nCode) {
    case eEngineInfoPosition:
        Seek(PlayerParseInt(strText, 0));
        return;
    case eEngineInfoPartStart:
        m_nPendingPartStartMs = PlayerParseInt(strText, -1);
        return;
    case eEngineInfoPartEnd:
        m_nPendingPartEndMs = std::max(PlayerParseInt(strText, 0), 0);
        return;
    default:
        m_mapInfo[nCode] = strText;
        return;
    }
}

CWString CGstPlaybackEngine::CImpl::GetInfo(int nCode)
{
    m_threadChecker.Check();
    switch (nCode) {
    case eEngineInfoPosition:
        return PlayerIntText(IsUsable() ? QueryPositionMs() : 0);
    case eEngineInfoDuration:
        return PlayerIntText(IsUsable() ? QueryDurationMs() : 0);
    case eEngineInfoKind:
        return m_current.bFilterGraph ? u"3" : u"0";
    case eEngineInfoChapterCount:
    case eEngineInfoStopRefused:
        return u"0";
    case eEngineInfoDelay:
        return PlayerIntText(m_nNextDelayMs);
    case eEngineInfoStartNotSeekable:
        return IsUsable() && m_eState != eEngineStopped && !IsSeekable() ? u"1" : u"0";
    case eEngineInfoBookmark:
        if (!IsUsable() || m_eState == eEngineStopped || !m_current.bBookmark)
            return CWString();
        return PlayerIntText(QueryPositionMs());
    case eEngineInfoStreamTitle:
        return m_strStreamTitle;
    case eEngineInfoStreamArtist:
        return m_strStreamArtist;
    case eEngineInfoStreamAlbum:
        return m_strStreamAlbum;
    case eEngineInfoFilters: {
        std::lock_guard<std::mutex> lock(m_elementsMutex);
        CWStringArray aEntries;
        if (!m_strSource.empty())
            aEntries.Add(u"01" + CWString::FromUtf8(m_strSource));
        for (const std::string& strDecoder : m_aDecoders)
            aEntries.Add(u"01" + CWString::FromUtf8(strDecoder));
        return aEntries.Join(u"|");
    }
    case eEngineInfoSkipsSeek:
        return u"1";
    case eEngineInfoShowsVideo:
        return ShowsVideo() ? u"1" : u"0";
    case eEngineInfoOption: {
        auto it = m_mapInfo.find(nCode);
        return it == m_mapInfo.end() ? CWString(u"0") : it->second;
    }
    default: {
        auto it = m_mapInfo.find(nCode);
        return it == m_mapInfo.end() ? CWString() : it->second;
    }
    }
}

double CGstPlaybackEngine::CImpl::GetFloat(int nCode)
{
    m_threadChecker.Check();
    switch (nCode) {
    case eEngineFloatVolume:
        return m_dVolume;
    case eEngineFloatMute:
        return m_bMute ? 1.0 : 0.0;
    case eEngineFloatZeroOnce:
        return m_dZeroOnce;
    case eEngineFloatReapplyStartVolume:
        // A new engine starts at full volume: the zone's start volume applies to it.
        return m_bVolumeSet ? 0.0 : 1.0;
    default:
        return 0.0;
    }
}

void CGstPlaybackEngine::CImpl::SetFloat(int nCode, double dValue)
{
    m_threadChecker.Check();
    switch (nCode) {
    case eEngineFloatVolume:
        m_dVolume = std::clamp(dValue, 0.0, 1.0);
        m_bVolumeSet = true;
        if (m_spPlaybin)
            gst_stream_volume_set_volume(GST_STREAM_VOLUME(m_spPlaybin.get()), GST_STREAM_VOLUME_FORMAT_CUBIC,
                                         m_dVolume);
        return;
    case eEngineFloatMute:
        m_bMute = dValue != 0.0;
        if (m_spPlaybin)
            g_object_set(m_spPlaybin.get(), "mute", m_bMute ? TRUE : FALSE, nullptr);
        return;
    case eEngineFloatZeroOnce:
        // The output has no device mixer of its own to set up: the value is only kept.
        m_dZeroOnce = dValue;
        return;
    default:
        return;
    }
}

// ---- News on the UI thread

void CGstPlaybackEngine::CImpl::OnAboutToFinishUi()
{
    // A short file can be read whole while it prerolls: the zone is asked once its Play starts it.
    if (m_preroll) {
        m_bPrerollAskedNext = true;
        return;
    }
    if (m_eState == eEngineStopped) {
        AnswerNext(std::nullopt, std::nullopt);
        return;
    }
    m_bCompleteReported = true;
    const size_t nQueued = m_aQueuedStreams.size();
    int nCanPlayNext = -1;
    if (!CallSink([&] { m_pSink->OnEnginePlaybackComplete(m_pOwner, &nCanPlayNext); }))
        return;
    // A zone with no next file stops the engine next: the file's tail is still to be heard.
    if (nCanPlayNext == 0 && m_aQueuedStreams.size() == nQueued) {
        AnswerNext(std::nullopt, std::nullopt);
        m_bPlayingOut = true;
    }
}

void CGstPlaybackEngine::CImpl::ReportComplete()
{
    if (m_bCompleteReported)
        return;
    m_bCompleteReported = true;
    int nCanPlayNext = -1;
    CallSink([&] { m_pSink->OnEnginePlaybackComplete(m_pOwner, &nCanPlayNext); });
}

void CGstPlaybackEngine::CImpl::OnEos()
{
    const bool bQuiet = m_bStopWhenPlayedOut;
    TearDown();
    if (bQuiet)
        return;
    SetState(eEngineStopped);
    ReportComplete();
}

void CGstPlaybackEngine::CImpl::OnError(int nCode, const CWString& strText)
{
    // Nobody asked to hear a preroll: the Play that follows opens the file again and reports.
    if (m_preroll) {
        TearDown(false);
        return;
    }
    TearDown(false);
    SetState(eEngineStopped);
    if (!CallSink([&] { m_pSink->VXPlaybackEngine_PlaybackError(m_pOwner, nCode, strText); }))
        return;
    ReportComplete();
}

void CGstPlaybackEngine::CImpl::OnStreamStart()
{
    ForgetStreamFormat();
    // The zone hears of the stream once its Play starts it.
    if (m_preroll) {
        m_bPrerollStarted = true;
        return;
    }
    if (m_bFirstStreamPending) {
        m_bFirstStreamPending = false;
    } else {
        if (m_aQueuedStreams.empty())
            return;
        m_current = m_aQueuedStreams.front();
        m_aQueuedStreams.pop_front();
        m_nNextDelayMs = 0;
    }
    m_strStreamTitle = m_strStreamArtist = m_strStreamAlbum = CWString();
    m_nBitrateKbps = 0;
    ++m_nInfoCounter;
    CallSink([&] { m_pSink->OnNewStream(m_pOwner); });
}

void CGstPlaybackEngine::CImpl::OnAsyncDone()
{
    m_bPrerolled = true;
    m_nSeekingToMs = -1;
    if (m_nStartSeekMs >= 0) {
        const int nStartMs = m_nStartSeekMs;
        m_nStartSeekMs = -1;
        DoSeek(nStartMs);
    }
    if (m_bWantPlaying && !m_bBuffering && m_nStartSeekMs < 0)
        gst_element_set_state(m_spPlaybin.get(), GST_STATE_PLAYING);
    CallSink([&] { m_pSink->OnEngineInfoChange(m_pOwner); });
}

void CGstPlaybackEngine::CImpl::OnFirstBuffer()
{
    if (m_eState == eEngineWaiting)
        SetState(m_bWantPlaying ? eEnginePlaying : eEnginePaused);
    else if (m_preroll)
        m_bPrerollHeard = true;
}

void CGstPlaybackEngine::CImpl::OnTags(const GstTagList* pTags)
{
    bool bChanged = false;
    auto update = [&](CWString& strField, const char* pszTag) {
        CWString strValue = PlayerTagText(pTags, pszTag);
        if (!strValue.IsEmpty() && strValue != strField) {
            strField = strValue;
            bChanged = true;
        }
    };
    update(m_strStreamTitle, GST_TAG_TITLE);
    update(m_strStreamArtist, GST_TAG_ARTIST);
    update(m_strStreamAlbum, GST_TAG_ALBUM);
    guint nBitrate = 0;
    if (gst_tag_list_get_uint(pTags, GST_TAG_BITRATE, &nBitrate) ||
        gst_tag_list_get_uint(pTags, GST_TAG_NOMINAL_BITRATE, &nBitrate)) {
        const int nKbps = static_cast<int>((nBitrate + 500) / 1000);
        if (nKbps > 0 && nKbps != m_nBitrateKbps) {
            m_nBitrateKbps = nKbps;
            bChanged = true;
        }
    }
    if (!bChanged)
        return;
    ++m_nInfoCounter;
    CallSink([&] { m_pSink->OnEngineInfoChange(m_pOwner); });
}

// A network stream pauses while its buffer fills, as GStreamer asks of applications.
void CGstPlaybackEngine::CImpl::OnBuffering(int nPercent)
{
    if (m_eState == eEngineStopped)
        return;
    if (nPercent < 100 && !m_bBuffering) {
        m_bBuffering = true;
        gst_element_set_state(m_spPlaybin.get(), GST_STATE_PAUSED);
    } else if (nPercent >= 100 && m_bBuffering) {
        m_bBuffering = false;
        if (m_bWantPlaying && m_bPrerolled)
            gst_element_set_state(m_spPlaybin.get(), GST_STATE_PLAYING);
    }
    CallSink([&] { m_pSink->OnEngineBuffering(m_pOwner, nPercent); });
}

// ---- GStreamer's threads

GstBusSyncReply CGstPlaybackEngine::CImpl::OnBusMessage(GstBus* /*pBus*/, GstMessage* pMessage, gpointer pData)
{
    auto* pThis = static_cast<CImpl*>(pData);
    struct SCallDone {
        std::mutex& done;
        ~SCallDone() { const std::lock_guard<std::mutex> lock(done); }
    } const callDone{pThis->m_busCallsDone};
    const bool bFromPipeline = GST_MESSAGE_SRC(pMessage) == GST_OBJECT(pThis->m_spPlaybin.get());
    uint32_t nGeneration = 0;
    {
        std::lock_guard<std::mutex> lock(pThis->m_mutex);
        if (GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_EOS) {
            pThis->m_bEosSeen = true;
            pThis->m_cvChanged.notify_all();
        }
        if (GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_ERROR) {
            pThis->m_bRequestUnanswered = false;
            pThis->m_bAwaitingPreroll = false;
            pThis->m_cvChanged.notify_all();
        }
        if (GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_ASYNC_DONE && bFromPipeline) {
            pThis->m_bPipelinePrerolled = true;
            pThis->m_bAwaitingPreroll = false;
            pThis->m_cvChanged.notify_all();
        }
        if (pThis->m_bResetting)
            return GST_BUS_DROP;
        nGeneration = pThis->m_nGeneration.load();
    }
    switch (GST_MESSAGE_TYPE(pMessage)) {
    case GST_MESSAGE_EOS:
        pThis->PostUi(nGeneration, [pThis] { pThis->OnEos(); });
        break;
    case GST_MESSAGE_ERROR: {
        GError* pError = nullptr;
        gst_message_parse_error(pMessage, &pError, nullptr);
        const CWString strText = CWString::FromUtf8(pError && pError->message ? pError->message : "");
        const int nCode = pError ? pError->code : 0;
        if (pError)
            g_error_free(pError);
        pThis->PostUi(nGeneration, [pThis, nCode, strText] { pThis->OnError(nCode, strText); });
        break;
    }
    case GST_MESSAGE_STREAM_START:
        pThis->PostUi(nGeneration, [pThis] { pThis->OnStreamStart(); });
        break;
    case GST_MESSAGE_ASYNC_DONE:
        if (bFromPipeline)
            pThis->PostUi(nGeneration, [pThis] { pThis->OnAsyncDone(); });
        break;
    case GST_MESSAGE_TAG: {
        GstTagList* pTags = nullptr;
        gst_message_parse_tag(pMessage, &pTags);
        auto spTags = std::shared_ptr<GstTagList>(pTags, CGstTagListUnref());
        pThis->PostUi(nGeneration, [pThis, spTags] { pThis->OnTags(spTags.get()); });
        break;
    }
    case GST_MESSAGE_BUFFERING: {
        gint nPercent = 0;
        gst_message_parse_buffering(pMessage, &nPercent);
        pThis->PostUi(nGeneration, [pThis, nPercent] { pThis->OnBuffering(nPercent); });
        break;
    }
    case GST_MESSAGE_DURATION_CHANGED:
        pThis->PostUi(nGeneration, [pThis] {
            pThis->m_nKnownDurationMs = 0;
            pThis->m_bKnownSeekable = false;
            pThis->CallSink([pThis] { pThis->m_pSink->OnEngineInfoChange(pThis->m_pOwner); });
        });
        break;
    case GST_MESSAGE_CLOCK_LOST:
        pThis->PostUi(nGeneration, [pThis] {
            if (pThis->m_bWantPlaying && !pThis->m_bBuffering) {
                gst_element_set_state(pThis->m_spPlaybin.get(), GST_STATE_PAUSED);
                gst_element_set_state(pThis->m_spPlaybin.get(), GST_STATE_PLAYING);
            }
        });
        break;
    default:
        break;
    }
    return GST_BUS_DROP;
}

// The current file has been read to its end: ask the zone for the next one and wait for it,
// so that its address is set before this streaming thread returns (playbin's gapless rule).
void CGstPlaybackEngine::CImpl::OnAboutToFinish(GstElement* pPlaybin, gpointer pData)
{
    auto* pThis = static_cast<CImpl*>(pData);
    std::unique_lock<std::mutex> lock(pThis->m_mutex);
    // A picture is read at once and stands for its time: the next file follows its end.
    if (pThis->m_bResetting || pThis->m_bStill)
        return;
    const uint32_t nGeneration = pThis->m_nGeneration.load();
    pThis->m_eNext = EPlayerNext::eAsking;
    lock.unlock();
    pThis->PostUi(nGeneration, [pThis] { pThis->OnAboutToFinishUi(); });
    lock.lock();
    pThis->m_cvChanged.wait_for(lock, kPlayerNextFileWait, [pThis] { return pThis->m_eNext != EPlayerNext::eAsking; });
    if (pThis->m_eNext != EPlayerNext::eGiven || !pThis->m_nextGain) {
        pThis->m_eNext = EPlayerNext::eNone;
        return;
    }
    const std::string strUri = pThis->m_strNextUri;
    pThis->m_aPendingGains.push_back(*pThis->m_nextGain);
    pThis->m_nextGain.reset();
    pThis->m_eNext = EPlayerNext::eIdle;
    lock.unlock();
    g_object_set(pPlaybin, "uri", strUri.c_str(), nullptr);
}

void CGstPlaybackEngine::CImpl::OnElementSetup(GstElement* /*pPlaybin*/, GstElement* pElement, gpointer /*pData*/)
{
    if (GST_IS_AUDIO_DECODER(pElement))
        g_object_set(pElement, "min-latency", kPlayerDecoderChunkNs, nullptr);
}

void CGstPlaybackEngine::CImpl::SetPreferredElements(const CFileName& fileName)
{
    CWStringArray aNames;
    (void)aNames.Split(fileName.GetItem(kPreferredElementsItem).View(), u";", true, ESplitEmpty::DropAll);
    std::lock_guard<std::mutex> lock(m_elementsMutex);
    m_aPreferredElements.clear();
    m_aEffects.clear();
    m_strChosenSource.clear();
    for (const CWString& strName : aNames) {
        std::string strFactory = strName.ToUtf8();
        if (IsSourceFactory(strFactory)) {
            if (m_strChosenSource.empty())
                m_strChosenSource = std::move(strFactory);
            continue;
        }
        (IsAudioEffectFactory(strFactory) ? m_aEffects : m_aPreferredElements).push_back(std::move(strFactory));
    }
}

void CGstPlaybackEngine::CImpl::OnSourceSetup(GstElement* /*pPlaybin*/, GstElement* pSource, gpointer pData)
{
    auto* pThis = static_cast<CImpl*>(pData);
    std::string strFactory = GetSourceFactoryName(pSource);
    {
        std::lock_guard<std::mutex> lock(pThis->m_elementsMutex);
        pThis->m_strSource = std::move(strFactory);
    }
    if (!PlayerIsHttpSource(pSource))
        return;
    CGstPadPtr spPad(gst_element_get_static_pad(pSource, "src"));
    if (!spPad)
        return;
    {
        std::lock_guard<std::mutex> lock(pThis->m_mutex);
        pThis->m_bRequestUnanswered = true;
        // A file joined to a playing one is decoded beside it, not prerolled: only its request
        // is waited for.
        pThis->m_bAwaitingPreroll = !pThis->m_bPipelinePrerolled;
    }
    gst_pad_add_probe(spPad.get(), GST_PAD_PROBE_TYPE_DATA_BOTH, &CImpl::OnHttpSourceData, pThis, nullptr);
}

GstPadProbeReturn CGstPlaybackEngine::CImpl::OnHttpSourceData(GstPad* /*pPad*/, GstPadProbeInfo* pInfo, gpointer pData)
{
    auto* pThis = static_cast<CImpl*>(pData);
    GstEvent* pEvent = (GST_PAD_PROBE_INFO_TYPE(pInfo) & GST_PAD_PROBE_TYPE_EVENT_BOTH) != 0
                           ? GST_PAD_PROBE_INFO_EVENT(pInfo)
                           : nullptr;
    const bool bAsked = pEvent && GST_EVENT_TYPE(pEvent) == GST_EVENT_SEEK;
    const bool bAnswered = !pEvent || GST_EVENT_TYPE(pEvent) == GST_EVENT_EOS;
    if ((!bAsked && !bAnswered) || bAsked == pThis->m_bRequestUnanswered.load())
        return GST_PAD_PROBE_OK;
    std::lock_guard<std::mutex> lock(pThis->m_mutex);
    pThis->m_bRequestUnanswered = bAsked;
    pThis->m_cvChanged.notify_all();
    return GST_PAD_PROBE_OK;
}

void CGstPlaybackEngine::CImpl::OnDecodingSetup(GstElement* /*pPlaybin*/, GstElement* pElement, gpointer pData)
{
    auto* pThis = static_cast<CImpl*>(pData);
    GstElementFactory* pFactory = gst_element_get_factory(pElement);
    const char* pszFactory = pFactory ? GST_OBJECT_NAME(pFactory) : "";
    if (std::string_view(pszFactory) == "decodebin") {
        g_signal_connect(pElement, "autoplug-sort", G_CALLBACK(&CImpl::OnAutoplugSort), pThis);
    } else if (GST_IS_AUDIO_DECODER(pElement)) {
        std::lock_guard<std::mutex> lock(pThis->m_elementsMutex);
        pThis->m_aDecoders = {pszFactory};
    }
}

GValueArray* CGstPlaybackEngine::CImpl::OnAutoplugSort(GstElement* /*pBin*/, GstPad* /*pPad*/, GstCaps* /*pCaps*/,
                                                       GValueArray* pFactories, gpointer pData)
{
    auto* pThis = static_cast<CImpl*>(pData);
    std::vector<std::string> aPreferred;
    {
        std::lock_guard<std::mutex> lock(pThis->m_elementsMutex);
        aPreferred = pThis->m_aPreferredElements;
    }
    if (aPreferred.empty() || !pFactories)
        return nullptr;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    // Parsers keep their place ahead: a decoder tried before the parser gets an unframed stream.
    auto rankOf = [&aPreferred](const GValue* pValue) {
        auto* pFactory = static_cast<GstElementFactory*>(g_value_get_object(pValue));
        const char* pszClass = gst_element_factory_get_metadata(pFactory, GST_ELEMENT_METADATA_KLASS);
        const bool bParser = pszClass && std::string_view(pszClass).find("Parser") != std::string_view::npos;
        const auto it = std::find(aPreferred.begin(), aPreferred.end(), GST_OBJECT_NAME(pFactory));
        return std::make_pair(bParser ? 0 : 1, static_cast<size_t>(it - aPreferred.begin()));
    };
    std::vector<const GValue*> aValues;
    for (guint i = 0; i < pFactories->n_values; ++i)
        aValues.push_back(g_value_array_get_nth(pFactories, i));
    // The preferred in their order, then the others in the order decoding gave.
    std::stable_sort(aValues.begin(), aValues.end(),
                     [&rankOf](const GValue* a, const GValue* b) { return rankOf(a) < rankOf(b); });
    GValueArray* pSorted = g_value_array_new(pFactories->n_values);
    for (const GValue* pValue : aValues)
        g_value_array_append(pSorted, pValue);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return pSorted;
}

// Each stream's gain takes effect with its first data: the stream-start event reaches the
// gain element in order with the samples, also when files are joined.
GstPadProbeReturn CGstPlaybackEngine::CImpl::OnGainEvent(GstPad* /*pPad*/, GstPadProbeInfo* pInfo, gpointer pData)
{
    auto* pThis = static_cast<CImpl*>(pData);
    GstEvent* pEvent = GST_PAD_PROBE_INFO_EVENT(pInfo);
    std::optional<SReplayGainResult> result;
    if (GST_EVENT_TYPE(pEvent) == GST_EVENT_STREAM_START) {
        std::lock_guard<std::mutex> lock(pThis->m_mutex);
        if (!pThis->m_aPendingGains.empty()) {
            pThis->m_streamGain = pThis->m_aPendingGains.front();
            pThis->m_aPendingGains.pop_front();
        }
        pThis->m_streamTags = SReplayGainTags();
        result = pThis->ComputeGainLocked();
    } else if (GST_EVENT_TYPE(pEvent) == GST_EVENT_TAG) {
        GstTagList* pTags = nullptr;
        gst_event_parse_tag(pEvent, &pTags);
        std::lock_guard<std::mutex> lock(pThis->m_mutex);
        SReplayGainTags& tags = pThis->m_streamTags;
        bool bChanged = false;
        auto take = [&](std::optional<double>& dField, const char* pszTag) {
            if (auto dValue = PlayerTagDouble(pTags, pszTag)) {
                dField = dValue;
                bChanged = true;
            }
        };
        take(tags.dTrackDb, GST_TAG_TRACK_GAIN);
        take(tags.dAlbumDb, GST_TAG_ALBUM_GAIN);
        take(tags.dTrackPeak, GST_TAG_TRACK_PEAK);
        take(tags.dAlbumPeak, GST_TAG_ALBUM_PEAK);
        if (bChanged)
            result = pThis->ComputeGainLocked();
    }
    if (result) {
        g_object_set(pThis->m_pGain, "volume", result->dLinear, nullptr);
        if (pThis->m_pLimiter)
            g_object_set(pThis->m_pLimiter, "enabled", result->bLimit ? TRUE : FALSE, nullptr);
    }
    return GST_PAD_PROBE_OK;
}

SReplayGainResult CGstPlaybackEngine::CImpl::ComputeGainLocked() const
{
    return ComputeReplayGain(m_streamGain.settings, m_streamGain.items, m_streamTags);
}

GstPadProbeReturn CGstPlaybackEngine::CImpl::OnOutputBuffer(GstPad* /*pPad*/, GstPadProbeInfo* /*pInfo*/,
                                                            gpointer pData)
{
    static_cast<CImpl*>(pData)->NoteFirstOutput();
    return GST_PAD_PROBE_OK;
}

void CGstPlaybackEngine::CImpl::NoteFirstOutput()
{
    if (!m_bAwaitFirstBuffer.exchange(false))
        return;
    uint32_t nGeneration = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bResetting)
            return;
        nGeneration = m_nGeneration.load();
    }
    PostUi(nGeneration, [this] { OnFirstBuffer(); });
}

// While a file with pictures plays and the first of them has come.
bool CGstPlaybackEngine::CImpl::ShowsVideo() const
{
    if (!IsUsable() || m_eState == eEngineStopped)
        return false;
    gint nVideo = 0;
    g_object_get(m_spPlaybin.get(), "n-video", &nVideo, nullptr);
    return nVideo > 0 && m_video.GetFrame() != nullptr;
}

// The samples on their way out, for the player bar's analysers.
GstPadProbeReturn CGstPlaybackEngine::CImpl::OnVisualizationBuffer(GstPad* pPad, GstPadProbeInfo* pInfo, gpointer pData)
{
    GstCaps* pCaps = gst_pad_get_current_caps(pPad);
    GstAudioInfo info;
    const bool bInfo = pCaps && gst_audio_info_from_caps(&info, pCaps);
    if (pCaps)
        gst_caps_unref(pCaps);
    if (!bInfo || GST_AUDIO_INFO_LAYOUT(&info) != GST_AUDIO_LAYOUT_INTERLEAVED)
        return GST_PAD_PROBE_OK;
    CVisualizationTap::EFormat eFormat;
    switch (GST_AUDIO_INFO_FORMAT(&info)) {
    case GST_AUDIO_FORMAT_S16:
        eFormat = CVisualizationTap::EFormat::S16;
        break;
    case GST_AUDIO_FORMAT_S32:
        eFormat = CVisualizationTap::EFormat::S32;
        break;
    case GST_AUDIO_FORMAT_F32:
        eFormat = CVisualizationTap::EFormat::F32;
        break;
    case GST_AUDIO_FORMAT_F64:
        eFormat = CVisualizationTap::EFormat::F64;
        break;
    default:
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* pBuffer = GST_PAD_PROBE_INFO_BUFFER(pInfo);
    GstMapInfo map;
    if (!pBuffer || GST_AUDIO_INFO_BPF(&info) <= 0 || !gst_buffer_map(pBuffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    static_cast<CImpl*>(pData)->m_visualization.AddFrames(map.data, map.size / size_t(GST_AUDIO_INFO_BPF(&info)),
                                                          GST_AUDIO_INFO_CHANNELS(&info), eFormat);
    gst_buffer_unmap(pBuffer, &map);
    return GST_PAD_PROBE_OK;
}

// ---- The engine

CGstPlaybackEngine::CGstPlaybackEngine(HWND /*hZoneWnd*/, VXPlaybackEngineSink* pSink, IPlaybackEngineHost* pHost)
    : m_spImpl(std::make_unique<CImpl>(this, pSink, pHost))
{
}

CGstPlaybackEngine::~CGstPlaybackEngine() = default;

bool CGstPlaybackEngine::IsUsable() const
{
    return m_spImpl->IsUsable();
}

// The module keeps no windows of its own (it has its own copy of the window system): the
// zone's display shows the now-playing information instead.
HWND CGstPlaybackEngine::GetWindow(int /*nReserved*/)
{
    m_spImpl->CheckThread();
    return nullptr;
}

void CGstPlaybackEngine::ShowWindow(int /*nReserved*/, int /*nShow*/)
{
    m_spImpl->CheckThread();
}

void CGstPlaybackEngine::SetInfo(int nCode, const CWString& strText)
{
    m_spImpl->SetInfo(nCode, strText);
}

CWString CGstPlaybackEngine::GetInfo(int nCode)
{
    return m_spImpl->GetInfo(nCode);
}

int CGstPlaybackEngine::GetValue(int nCode)
{
    return m_spImpl->GetValue(nCode);
}

void CGstPlaybackEngine::PlayPause()
{
    m_spImpl->PlayPause();
}

int CGstPlaybackEngine::PreviousChapter()
{
    m_spImpl->CheckThread();
    return 0;
}

int CGstPlaybackEngine::NextChapter()
{
    m_spImpl->CheckThread();
    return 0;
}

void CGstPlaybackEngine::Stop(int /*nReserved*/)
{
    m_spImpl->Stop();
}

int CGstPlaybackEngine::Play(const CWString& strPackedFileName, const CWString& strOptions)
{
    return m_spImpl->Play(strPackedFileName, strOptions);
}

int CGstPlaybackEngine::Preroll(const CWString& strPackedFileName)
{
    return m_spImpl->Preroll(strPackedFileName);
}

void CGstPlaybackEngine::SetColor(int nWhich, COLORREF color)
{
    m_spImpl->CheckThread();
    m_spImpl->SetColor(nWhich, color);
}

void CGstPlaybackEngine::FastForward(int nStep)
{
    m_spImpl->CheckThread();
    m_spImpl->SeekRelative(nStep > 0 ? nStep : kPlayerForwardStepMs);
}

void CGstPlaybackEngine::Rewind(int nStep)
{
    m_spImpl->CheckThread();
    m_spImpl->SeekRelative(-(nStep > 0 ? nStep : kPlayerBackStepMs));
}

double CGstPlaybackEngine::GetFloat(int nCode)
{
    return m_spImpl->GetFloat(nCode);
}

void CGstPlaybackEngine::SetFloat(int nCode, double dValue)
{
    m_spImpl->SetFloat(nCode, dValue);
}

// Pictures shown with audio belong to a display; this engine has none.
void CGstPlaybackEngine::SetImages(IDispatch* /*pFileList*/)
{
    m_spImpl->CheckThread();
}

void CGstPlaybackEngine::Initialize(IDispatch* /*pRoot*/, int nZoneIndex, HWND /*hZoneWnd*/)
{
    m_spImpl->CheckThread();
    m_spImpl->Initialize(nZoneIndex);
}

std::shared_ptr<const SEngineVideoFrame> CGstPlaybackEngine::GetVideoFrame()
{
    m_spImpl->CheckThread();
    return m_spImpl->GetVideoFrame();
}

// No engine command of the 28000 block applies to audio files.
int CGstPlaybackEngine::ExecuteCommand(int /*nCode*/, intptr_t /*nParam*/)
{
    m_spImpl->CheckThread();
    return 0;
}

// ---- Entry point

HALVORA_MODULE_ENTRY VXPlaybackEngine*
CreateVXPlaybackEngineDLL(int nVersion, HWND hZoneWnd, VXPlaybackEngineSink* pSink, IPlaybackEngineHost* pHost)
{
    if (nVersion != VXPlaybackEngine::c_nInterfaceVersion || !pSink || !pHost)
        return nullptr;
    auto spEngine = std::make_unique<CGstPlaybackEngine>(hZoneWnd, pSink, pHost);
    if (!spEngine->IsUsable())
        return nullptr;
    return spEngine.release();
}

HALVORA_MODULE_ENTRY int PrepareVXPlaybackEngineDLL()
{
    return PlayerInitGstreamer() ? 1 : 0;
}

HALVORA_MODULE_ENTRY void LoadVXPlaybackEnginePluginsDLL()
{
    if (PlayerInitGstreamer())
        PlayerLoadPlugins();
}
