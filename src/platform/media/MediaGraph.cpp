/*
 * Runs a GStreamer pipeline behind an interface in the manner of a DirectShow filter graph.
 * Filters are added and found by unique name; rendering adds a decoder, whose pads appear on
 * streaming threads and are there linked through the free transforms to a renderer, while Preroll
 * waits in the calling thread for the outcome. Bus messages become events in a queue that GetEvent
 * empties. Where locks nest, the order is renderMutex, mutex, sinkMutex, and the notify function
 * is called with neither mutex nor sinkMutex held by its caller here.
 */
#include "platform/media/MediaGraph.h"

#include <cmath>
#include <deque>
#include <list>
#include <mutex>
#include <string>

#include "platform/media/GstHandles.h"
#include "platform/media/MediaDevices.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

namespace {

// PostEvent writes this structure name and OnBusMessage looks for it, which keeps application
// messages from elsewhere out of the queue.
constexpr const char* kMediaGraphEventName = "halvora-media-event";
constexpr const char* kMediaGraphNullRenderer = "Null Renderer";
// ReplaceAudioRenderer looks for this text spelt out again in its own code, so the two must change
// together.
constexpr const char* kMediaGraphAudioRenderer = "Audio Renderer";
// A render that reads a whole file before its first frame still finishes well inside this.
constexpr GstClockTime kMediaGraphPrerollTimeout = 20 * GST_SECOND;
// The longest single wait in Preroll: errors reported by other threads and the deadline are looked
// at about this often.
constexpr GstClockTime kMediaGraphPrerollStep = 20 * GST_MSECOND;

enum class EMediaGraphKind { Video, Audio, Other };

// Judges by the first caps structure alone: "video/x-raw" gives Video, "text/x-raw" gives Other.
EMediaGraphKind MediaGraphKindOfPad(GstPad* pPad)
{
    // Current caps exist only once the pad has negotiated; before that, what the pad could carry
    // has to do.
    CGstCapsPtr spCaps(gst_pad_get_current_caps(pPad));
    if (!spCaps)
        spCaps.reset(gst_pad_query_caps(pPad, nullptr));
    // Caps that allow anything have no structures, so they end here as well, before structure 0 is
    // asked for.
    if (!spCaps || gst_caps_get_size(spCaps.get()) == 0)
        return EMediaGraphKind::Other;
    const char* pszName = gst_structure_get_name(gst_caps_get_structure(spCaps.get(), 0));
    if (g_str_has_prefix(pszName, "video/"))
        return EMediaGraphKind::Video;
    if (g_str_has_prefix(pszName, "audio/"))
        return EMediaGraphKind::Audio;
    return EMediaGraphKind::Other;
}

const char* MediaGraphKlass(GstElement* pElement)
{
    GstElementFactory* pFactory = gst_element_get_factory(pElement);
    return pFactory ? gst_element_factory_get_metadata(pFactory, GST_ELEMENT_METADATA_KLASS) : nullptr;
}

bool MediaGraphKlassHas(GstElement* pElement, const char* pszPart)
{
    const char* pszKlass = MediaGraphKlass(pElement);
    // A plain substring test: "Sink/Audio" must stand in the class text in just that order, and
    // "Audio" also matches "Filter/Effect/Audio".
    return pszKlass && strstr(pszKlass, pszPart);
}

bool MediaGraphHasProperty(GstElement* pElement, const char* pszName)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(pElement), pszName) != nullptr;
}

// Calls fn for each pad of the element (with a reference held); stops when fn returns true.
template <typename TFn>
bool MediaGraphAnyPad(GstElement* pElement, const TFn& fn)
{
    // The pads are referenced under the element's lock but visited after it is released. So fn may
    // call GStreamer functions that lock, and a pad removed meanwhile stays alive until the visit
    // is over.
    std::vector<CGstPadPtr> aPads;
    GST_OBJECT_LOCK(pElement);
    for (GList* p = GST_ELEMENT_PADS(pElement); p; p = p->next)
        aPads.emplace_back(GST_PAD(gst_object_ref(p->data)));
    GST_OBJECT_UNLOCK(pElement);
    for (const auto& spPad : aPads) {
        if (fn(spPad.get()))
            return true;
    }
    return false;
}

CWString MediaGraphUri(const CWString& strPath)
{
    if (strPath.Find(u"://") >= 0)
        return strPath;
    CGCharPtr spUri(gst_filename_to_uri(strPath.ToUtf8().c_str(), nullptr));
    return spUri ? CWString::FromUtf8(spUri.get()) : CWString();
}

// Declared ahead because CImpl holds a list of these, while their callback needs CImpl complete.
struct SMediaGraphFrameRenderer;

} // namespace

struct CMediaGraph::CImpl {
    CGstPipelinePtr spPipeline;
    CGstBusPtr spBus;

    // Guards what the streaming threads and the bus touch.
    std::mutex mutex;
    std::deque<SMediaEvent> aEvents;
    std::function<void()> fnNotify;
    // Muting and volume are kept here because renderers are made later, on streaming threads, and
    // take their settings from these.
    bool bMuted = false;
    double dVolume = 1.0;
    bool bBuffering = false;
    // Only ever counts up; Preroll compares it with the value at its start to see whether an error
    // came in between.
    int nErrors = 0;
    // Decoded streams given a renderer.
    int nRendered = 0;
    // Decoders and splitters that have not yet said they have no more streams.
    int nPendingSplitters = 0;
    // Names in the order of adding, which is also the order in which transforms are chained into a
    // stream.
    std::vector<std::string> aOrder;
    // What the running render has added: forgotten when the render succeeds, removed from the
    // graph when it fails.
    std::vector<std::string> aRenderAdded;
    // A list, because each appsink callback keeps a pointer to its entry and the address must not
    // move. Entries are never erased; removing the element only clears pSink.
    std::list<SMediaGraphFrameRenderer> aFrameRenderers;

    // Held while a frame sink is called and while sinks are detached, so none is called
    // once detached. Guards SMediaGraphFrameRenderer::pSink.
    std::mutex sinkMutex;

    // Serialises the rendering of decoded streams, so two never take the same renderer.
    std::mutex renderMutex;

    ~CImpl();

    GstBin* Bin() const { return GST_BIN(spPipeline.get()); }
    CGstElementPtr Find(const std::string& strName) const
    {
        // The search also goes into nested bins and returns a reference of its own, which the
        // pointer gives back.
        return CGstElementPtr(gst_bin_get_by_name(Bin(), strName.c_str()));
    }
    std::string UniqueName(const std::string& strBase) const;
    GstElement* AddElement(const char* pszFactory, const std::string& strName, bool bRecordRender);
    void RemoveElement(const std::string& strName);

    void PushEvents(std::initializer_list<SMediaEvent> aNew);
    static GstBusSyncReply OnBusMessage(GstBus* pBus, GstMessage* pMessage, gpointer pData);

    HRESULT RenderPad(GstPad* pPad);
    void RenderDecodedPad(GstPad* pPad);
    GstElement* TakeRenderer(EMediaGraphKind eKind);
    HRESULT Preroll();
    // Removes what the current render added.
    void TakeBackRender();
    static void OnSourcePadAdded(GstElement* pElement, GstPad* pPad, gpointer pData);
    static void OnDecodedPadAdded(GstElement* pElement, GstPad* pPad, gpointer pData);
    static void OnNoMorePads(GstElement* pElement, gpointer pData);
    // Counts the element as a splitter whose streams are still to come.
    void AwaitStreams(GstElement* pElement);
};

namespace {

// Ties one appsink to the caller's sink. A null pSink marks a renderer that is detached or
// removed: its frames are dropped and it is offered no new stream.
struct SMediaGraphFrameRenderer {
    CMediaGraph::CImpl* pImpl = nullptr;
    IMediaFrameSink* pSink = nullptr;
    std::string strName;
    int nWidth = 0; // streaming thread only
    int nHeight = 0;

    static GstFlowReturn OnNewSample(GstAppSink* pAppSink, gpointer pData);
};

GstFlowReturn SMediaGraphFrameRenderer::OnNewSample(GstAppSink* pAppSink, gpointer pData)
{
    auto* pRenderer = static_cast<SMediaGraphFrameRenderer*>(pData);
    // No sample means that the stream has ended or the appsink has been stopped.
    CGstSamplePtr spSample(gst_app_sink_pull_sample(pAppSink));
    if (!spSample)
        return GST_FLOW_EOS;
    GstVideoInfo info;
    GstBuffer* pBuffer = gst_sample_get_buffer(spSample.get());
    // A sample that cannot be read as video is skipped, and so is one that cannot be mapped below;
    // the stream goes on.
    if (!pBuffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(spSample.get())))
        return GST_FLOW_OK;
    GstVideoFrame videoFrame;
    if (!gst_video_frame_map(&videoFrame, &info, pBuffer, GST_MAP_READ))
        return GST_FLOW_OK;
    SMediaVideoFrame frame;
    frame.nWidth = GST_VIDEO_INFO_WIDTH(&info);
    frame.nHeight = GST_VIDEO_INFO_HEIGHT(&info);
    // Rows may be padded, so a sink must step by nStride and not by width times 4. The caps set in
    // AddFrameRenderer allow only BGRA, so plane 0 is the whole picture.
    frame.nStride = GST_VIDEO_FRAME_PLANE_STRIDE(&videoFrame, 0);
    frame.pPixels = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&videoFrame, 0));
    // The stored size starts at 0 by 0, so the first frame announces its size too. The width goes
    // in the low word: 640 by 480 gives 0x01E00280.
    if (frame.nWidth != pRenderer->nWidth || frame.nHeight != pRenderer->nHeight) {
        pRenderer->nWidth = frame.nWidth;
        pRenderer->nHeight = frame.nHeight;
        pRenderer->pImpl->PushEvents(
            {{EC_VIDEO_SIZE_CHANGED, MAKELONG(static_cast<WORD>(frame.nWidth), static_cast<WORD>(frame.nHeight)), 0}});
    }
    {
        // Held through the call, so DetachFrameSinks waits for a frame in progress. A sink must
        // therefore not call back into graph methods that take sinkMutex, or mutex, which
        // TakeRenderer holds while it waits for this one. The pixels are unmapped right after, so
        // a sink that needs them longer must copy them.
        std::lock_guard sinkLock(pRenderer->pImpl->sinkMutex);
        if (pRenderer->pSink)
            pRenderer->pSink->OnVideoFrame(frame);
    }
    gst_video_frame_unmap(&videoFrame);
    return GST_FLOW_OK;
}

} // namespace

CMediaGraph::CImpl::~CImpl()
{
    // The handler holds a bare pointer to this object, so it is taken off the bus before anything
    // is torn down.
    if (spBus)
        gst_bus_set_sync_handler(spBus.get(), nullptr, nullptr, nullptr);
    // Stops the streaming threads before the frame renderers they call go.
    spPipeline.reset();
}

// A taken name gets a number from 2 up: "Decoder", then "Decoder 0002", "Decoder 0003". An empty
// base counts as "Filter".
std::string CMediaGraph::CImpl::UniqueName(const std::string& strBase) const
{
    std::string strName = strBase.empty() ? std::string("Filter") : strBase;
    for (int n = 2; Find(strName); ++n) {
        char szSuffix[16];
        snprintf(szSuffix, sizeof szSuffix, " %04d", n);
        strName = (strBase.empty() ? std::string("Filter") : strBase) + szSuffix;
    }
    return strName;
}

// The pointer returned is borrowed: the bin owns the element, and it is valid only as long as it
// stays there. With bRecordRender the element is taken out again if the current render fails.
GstElement* CMediaGraph::CImpl::AddElement(const char* pszFactory, const std::string& strName, bool bRecordRender)
{
    const std::string strUnique = UniqueName(strName);
    GstElement* pElement = gst_element_factory_make(pszFactory, strUnique.c_str());
    if (!pElement)
        return nullptr;
    if (!gst_bin_add(Bin(), pElement))
        return nullptr;
    std::lock_guard lock(mutex);
    aOrder.push_back(strUnique);
    if (bRecordRender)
        aRenderAdded.push_back(strUnique);
    return pElement;
}

void CMediaGraph::CImpl::RemoveElement(const std::string& strName)
{
    if (CGstElementPtr spElement = Find(strName)) {
        // Shut down while still in the bin; once removed, it would no longer follow the pipeline's
        // state changes. An unknown name is no error, which LoadFile and RemoveFilter rely on.
        gst_element_set_state(spElement.get(), GST_STATE_NULL);
        gst_bin_remove(Bin(), spElement.get());
    }
    // Takes both locks together without risk of deadlock; the order names need the first, the
    // sinks the second.
    std::scoped_lock lock(mutex, sinkMutex);
    std::erase(aOrder, strName);
    for (auto& renderer : aFrameRenderers) {
        if (renderer.strName == strName)
            renderer.pSink = nullptr;
    }
}

void CMediaGraph::CImpl::PushEvents(std::initializer_list<SMediaEvent> aNew)
{
    // The function is copied under the lock and called outside it, so a listener may call GetEvent
    // at once; the mutex is not recursive.
    std::function<void()> fnCall;
    {
        std::lock_guard lock(mutex);
        aEvents.insert(aEvents.end(), aNew.begin(), aNew.end());
        fnCall = fnNotify;
    }
    if (!fnCall)
        return;
    // One call for each event, so an abort followed by a completion notifies twice.
    for (size_t n = 0; n < aNew.size(); ++n)
        fnCall();
}

// A synchronous handler: it runs in whichever thread posts the message, often a streaming thread,
// so it must be quick and must not wait for a state change.
GstBusSyncReply CMediaGraph::CImpl::OnBusMessage(GstBus*, GstMessage* pMessage, gpointer pData)
{
    auto* pImpl = static_cast<CImpl*>(pData);
    switch (GST_MESSAGE_TYPE(pMessage)) {
    case GST_MESSAGE_EOS:
        pImpl->PushEvents({{EC_COMPLETE, S_OK, 0}});
        break;
    case GST_MESSAGE_ERROR: {
        {
            // Counted before the events go out, as Preroll judges by the counter and not by the
            // queue.
            std::lock_guard lock(pImpl->mutex);
            ++pImpl->nErrors;
        }
        GstObject* pSource = GST_MESSAGE_SRC(pMessage);
        GstElement* pElement = GST_IS_ELEMENT(pSource) ? GST_ELEMENT(pSource) : nullptr;
        // A failing sound device is reported as such and does not end playback; any other error
        // counts as an abort and a completion with failure.
        if (pElement && MediaGraphKlassHas(pElement, "Sink/Audio"))
            pImpl->PushEvents({{EC_SNDDEV_OUT_ERROR, E_FAIL, 0}});
        else if (pElement && MediaGraphKlassHas(pElement, "Source/Audio"))
            pImpl->PushEvents({{EC_SNDDEV_IN_ERROR, E_FAIL, 0}});
        else
            pImpl->PushEvents({{EC_ERRORABORT, E_FAIL, 0}, {EC_COMPLETE, E_FAIL, 0}});
        break;
    }
    case GST_MESSAGE_BUFFERING: {
        gint nPercent = 100;
        gst_message_parse_buffering(pMessage, &nPercent);
        // Only a change is reported: 10, 40 and then 100 percent give two events, 1 for the start
        // and 0 for the end. The event is pushed after the lock is released, since PushEvents
        // takes the same one.
        bool bChanged = false;
        {
            std::lock_guard lock(pImpl->mutex);
            const bool bBuffering = nPercent < 100;
            bChanged = bBuffering != pImpl->bBuffering;
            pImpl->bBuffering = bBuffering;
        }
        if (bChanged)
            pImpl->PushEvents({{EC_BUFFERING_DATA, nPercent < 100 ? 1 : 0, 0}});
        break;
    }
    case GST_MESSAGE_APPLICATION: {
        const GstStructure* pStructure = gst_message_get_structure(pMessage);
        gint64 nCode = 0;
        gint64 nParam1 = 0;
        gint64 nParam2 = 0;
        // All three numbers must be present, or the message is ignored.
        if (pStructure && gst_structure_has_name(pStructure, kMediaGraphEventName) &&
            gst_structure_get_int64(pStructure, "code", &nCode) &&
            gst_structure_get_int64(pStructure, "param1", &nParam1) &&
            gst_structure_get_int64(pStructure, "param2", &nParam2)) {
            pImpl->PushEvents(
                {{static_cast<long>(nCode), static_cast<LONG_PTR>(nParam1), static_cast<LONG_PTR>(nParam2)}});
        }
        break;
    }
    default:
        break;
    }
    return GST_BUS_DROP;
}

HRESULT CMediaGraph::CImpl::RenderPad(GstPad* pPad)
{
    GstElement* pDecoder = AddElement("decodebin", "Decoder", true);
    if (!pDecoder)
        return E_FAIL;
    // Connected, and counted by AwaitStreams, before the pad is linked: once data flows, the
    // decoder may add pads from another thread at any moment.
    g_signal_connect(pDecoder, "pad-added", G_CALLBACK(OnDecodedPadAdded), this);
    AwaitStreams(pDecoder);
    // An element added to a pipeline that is already under way stays in its own state until it is
    // told to catch up.
    gst_element_sync_state_with_parent(pDecoder);
    CGstPadPtr spSink(gst_element_get_static_pad(pDecoder, "sink"));
    return spSink && gst_pad_link(pPad, spSink.get()) == GST_PAD_LINK_OK ? S_OK : E_FAIL;
}

// Video goes to the first frame renderer that has a sink and no stream yet, audio to a new output
// bin. Everything else, surplus video and muted audio included, ends in a fakesink, because a
// decoded pad left unlinked can stop the source with an error. The pointer returned is borrowed
// from the bin.
GstElement* CMediaGraph::CImpl::TakeRenderer(EMediaGraphKind eKind)
{
    bool bMutedNow = false;
    double dVolumeNow = 1.0;
    {
        std::lock_guard lock(mutex);
        bMutedNow = bMuted;
        dVolumeNow = dVolume;
        if (eKind == EMediaGraphKind::Video) {
            std::lock_guard sinkLock(sinkMutex);
            for (const auto& renderer : aFrameRenderers) {
                const CGstElementPtr spRenderer = renderer.pSink ? Find(renderer.strName) : nullptr;
                // The bin holds a reference of its own: the element outlives ours.
                GstElement* pInBin = spRenderer.get();
                if (pInBin && !MediaGraphAnyPad(pInBin, [](GstPad* p) { return gst_pad_is_linked(p); }))
                    return pInBin;
            }
        }
    }
    if (eKind != EMediaGraphKind::Audio || bMutedNow)
        return AddElement("fakesink", kMediaGraphNullRenderer, true);
    GstElement* pBin = gst_bin_new(UniqueName(kMediaGraphAudioRenderer).c_str());
    GstElement* pConvert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* pResample = gst_element_factory_make("audioresample", nullptr);
    GstElement* pVolume = gst_element_factory_make("volume", "volume");
    GstElement* pOutput = gst_element_factory_make("autoaudiosink", nullptr);
    // An element whose plugin is not installed comes back null. The stream then still gets a
    // fakesink, so the render as a whole can succeed.
    if (!pConvert || !pResample || !pVolume || !pOutput) {
        for (GstElement* p : {pBin, pConvert, pResample, pVolume, pOutput}) {
            // These elements belong to no bin yet; sinking the floating reference and dropping it
            // frees them.
            if (p)
                gst_object_unref(gst_object_ref_sink(p));
        }
        return AddElement("fakesink", kMediaGraphNullRenderer, true);
    }
    // SetVolume reaches only renderers that exist, so a new one starts from the stored value.
    g_object_set(pVolume, "volume", dVolumeNow, nullptr);
    gst_bin_add_many(GST_BIN(pBin), pConvert, pResample, pVolume, pOutput, nullptr);
    gst_element_link_many(pConvert, pResample, pVolume, pOutput, nullptr);
    CGstPadPtr spTarget(gst_element_get_static_pad(pConvert, "sink"));
    // Gives the bin a "sink" pad of its own, under the name by which RenderDecodedPad and
    // ReplaceAudioRenderer look for it.
    gst_element_add_pad(pBin, gst_ghost_pad_new("sink", spTarget.get()));
    const std::string strName = GST_OBJECT_NAME(pBin);
    gst_bin_add(Bin(), pBin);
    // This bin did not come through AddElement, so it is recorded here in the same way and a
    // failed render can remove it.
    std::lock_guard lock(mutex);
    aOrder.push_back(strName);
    aRenderAdded.push_back(strName);
    return pBin;
}

// Links a decoded stream as pad, then converter and transform for each free transform, then a last
// converter and the renderer. Two transforms thus take three converters; with none, the pad goes
// straight to the renderer.
void CMediaGraph::CImpl::RenderDecodedPad(GstPad* pPad)
{
    std::lock_guard renderLock(renderMutex);
    const EMediaGraphKind eKind = MediaGraphKindOfPad(pPad);
    // The graph's unconnected transforms of this kind, in the order they were added.
    std::vector<CGstElementPtr> aTransforms;
    if (eKind != EMediaGraphKind::Other) {
        std::vector<std::string> aNames;
        {
            // The names are copied so that the lock is not held while elements are searched and
            // linked; AddElement needs it further down.
            std::lock_guard lock(mutex);
            aNames = aOrder;
        }
        const char* pszKind = eKind == EMediaGraphKind::Video ? "Video" : "Audio";
        for (const auto& strName : aNames) {
            CGstElementPtr spElement = Find(strName);
            // Bins, which include the renderers, as well as sinks and sources cannot stand in the
            // middle of a chain.
            if (!spElement || GST_IS_BIN(spElement.get()) || !MediaGraphKlassHas(spElement.get(), pszKind) ||
                MediaGraphKlassHas(spElement.get(), "Sink") || MediaGraphKlassHas(spElement.get(), "Source"))
                continue;
            CGstPadPtr spSink(gst_element_get_static_pad(spElement.get(), "sink"));
            // A transform that is linked already is taken. So the first video stream gets all the
            // free video transforms and a second one gets none.
            if (!spSink || MediaGraphAnyPad(spElement.get(), [](GstPad* p) { return gst_pad_is_linked(p); }))
                continue;
            aTransforms.push_back(std::move(spElement));
        }
    }
    GstElement* pRenderer = TakeRenderer(eKind);
    if (!pRenderer)
        return;
    // A reference of its own, as spUpstream gives one back each time it moves on and the caller
    // keeps the pad it passed in.
    CGstPadPtr spUpstream(GST_PAD(gst_object_ref(pPad)));
    const char* pszConvert = eKind == EMediaGraphKind::Video ? "videoconvert" : "audioconvert";
    // Links the end of the chain to the element, brings the element to the pipeline's state and
    // moves the end on to its "src" pad. After a renderer, which has none, the end is empty, so a
    // renderer must come last.
    auto linkTo = [&](GstElement* pElement) {
        CGstPadPtr spSink(gst_element_get_static_pad(pElement, "sink"));
        const bool bLinked = spSink && gst_pad_link(spUpstream.get(), spSink.get()) == GST_PAD_LINK_OK;
        gst_element_sync_state_with_parent(pElement);
        spUpstream.reset(gst_element_get_static_pad(pElement, "src"));
        return bLinked;
    };
    for (const auto& spTransform : aTransforms) {
        GstElement* pConvert = AddElement(pszConvert, "Converter", true);
        if (!pConvert || !linkTo(pConvert) || !linkTo(spTransform.get()))
            return;
    }
    if (!aTransforms.empty()) {
        GstElement* pConvert = AddElement(pszConvert, "Converter", true);
        if (!pConvert || !linkTo(pConvert))
            return;
    }
    // A frame renderer waits locked until a stream reaches it.
    gst_element_set_locked_state(pRenderer, FALSE);
    // Counted only when the whole chain is linked. Preroll takes a rise of this counter as the
    // sign that a stream has reached a renderer.
    if (linkTo(pRenderer)) {
        std::lock_guard lock(mutex);
        ++nRendered;
    }
}

// Brings the pipeline to paused and waits until a stream is rendered and no splitter has more to
// come. It also ends on an error, a live source or the 20 second deadline. On failure the graph is
// put back to what it held before the render.
HRESULT CMediaGraph::CImpl::Preroll()
{
    size_t nEventMark = 0;
    int nErrorMark = 0;
    int nRenderedMark = 0;
    {
        // Earlier renders have left counts and events behind, so only changes from these marks
        // concern this one.
        std::lock_guard lock(mutex);
        nEventMark = aEvents.size();
        nErrorMark = nErrors;
        nRenderedMark = nRendered;
    }
    // Paused is reached at once while no stream has been found (a graph without renderers has
    // nothing to wait for), so wait until a stream is rendered and prerolled, or an error.
    bool bFailed = gst_element_set_state(spPipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE;
    const gint64 nDeadline = g_get_monotonic_time() + static_cast<gint64>(kMediaGraphPrerollTimeout / GST_USECOND);
    while (!bFailed) {
        const GstStateChangeReturn eResult = gst_element_get_state(spPipeline.get(), nullptr, nullptr,
                                                                   kMediaGraphPrerollStep);
        bool bRendered = false;
        {
            std::lock_guard lock(mutex);
            bFailed = eResult == GST_STATE_CHANGE_FAILURE || nErrors != nErrorMark;
            // Splitters still pending mean that more pads may follow; stopping at the first stream
            // could leave the audio of a film unrendered.
            bRendered = nRendered != nRenderedMark && nPendingSplitters <= 0;
        }
        if (bFailed || (bRendered && eResult != GST_STATE_CHANGE_ASYNC))
            break;
        if (eResult == GST_STATE_CHANGE_NO_PREROLL)
            break; // a live source: nothing to preroll
        // An asynchronous result has already waited its step inside gst_element_get_state; any
        // other returns at once, so the sleep keeps the loop from spinning.
        if (g_get_monotonic_time() > nDeadline)
            bFailed = true;
        else if (eResult != GST_STATE_CHANGE_ASYNC)
            g_usleep(static_cast<gulong>(kMediaGraphPrerollStep / GST_USECOND));
    }
    if (!bFailed) {
        std::lock_guard lock(mutex);
        // The render is complete: its elements now belong to the graph, and a later failure must
        // not remove them.
        aRenderAdded.clear();
        return S_OK;
    }
    // Going to NULL stops the streaming threads first, so no further pad is added while the
    // elements are taken out.
    gst_element_set_state(spPipeline.get(), GST_STATE_NULL);
    // Called before the lock below is taken, since it and RemoveElement lock the same mutex.
    TakeBackRender();
    std::lock_guard lock(mutex);
    // The removed decoders will never report their end; a leftover count would hold up the next
    // render until its deadline.
    nPendingSplitters = 0;
    // Keeps no more than the marked number of entries, so the result reports the failure and not
    // stale events. Listeners may already have been notified of them and must accept that GetEvent
    // finds nothing.
    if (aEvents.size() > nEventMark)
        aEvents.resize(nEventMark);
    for (auto& renderer : aFrameRenderers) {
        // With the size forgotten, the next render announces it again even if it is the same.
        renderer.nWidth = 0;
        renderer.nHeight = 0;
        // Unlinked again: it must not hold up the next preroll.
        if (CGstElementPtr spRenderer = Find(renderer.strName))
            gst_element_set_locked_state(spRenderer.get(), TRUE);
    }
    return E_FAIL;
}

void CMediaGraph::CImpl::TakeBackRender()
{
    std::vector<std::string> aAdded;
    {
        std::lock_guard lock(mutex);
        // Swapped out under the lock and removed after it, because RemoveElement locks the mutex
        // for each name.
        aAdded.swap(aRenderAdded);
    }
    for (const auto& strName : aAdded)
        RemoveElement(strName);
}

void CMediaGraph::CImpl::AwaitStreams(GstElement* pElement)
{
    {
        std::lock_guard lock(mutex);
        // Raised before the signal is connected, so OnNoMorePads cannot lower the count ahead of
        // it.
        ++nPendingSplitters;
    }
    g_signal_connect(pElement, "no-more-pads", G_CALLBACK(&CImpl::OnNoMorePads), this);
}

void CMediaGraph::CImpl::OnNoMorePads(GstElement*, gpointer pData)
{
    auto* pImpl = static_cast<CImpl*>(pData);
    std::lock_guard lock(pImpl->mutex);
    --pImpl->nPendingSplitters;
}

void CMediaGraph::CImpl::OnSourcePadAdded(GstElement*, GstPad* pPad, gpointer pData)
{
    // Pads of a source carry data still to be decoded, so each gets a decoder of its own. The
    // result is not passed on: without a rendered stream Preroll runs into an error or its
    // deadline.
    if (GST_PAD_DIRECTION(pPad) == GST_PAD_SRC && !gst_pad_is_linked(pPad))
        static_cast<CImpl*>(pData)->RenderPad(pPad);
}

void CMediaGraph::CImpl::OnDecodedPadAdded(GstElement*, GstPad* pPad, gpointer pData)
{
    // These pads are decoded already and go straight towards a renderer. The signal also reports
    // input pads, which are passed over.
    if (GST_PAD_DIRECTION(pPad) == GST_PAD_SRC && !gst_pad_is_linked(pPad))
        static_cast<CImpl*>(pData)->RenderDecodedPad(pPad);
}

// ---- CMediaGraph

CMediaGraph::CMediaGraph() : m_spImpl(std::make_unique<CImpl>())
{
    // Without GStreamer the pipeline stays null; IsValid then says no, and the methods that need a
    // pipeline fail on it.
    if (!EnsureMediaInitialized())
        return;
    GstElement* pPipeline = gst_pipeline_new(nullptr);
    if (!pPipeline)
        return;
    // A new pipeline has a floating reference; sinking it makes it the one that spPipeline owns
    // and later drops.
    m_spImpl->spPipeline.reset(GST_ELEMENT(gst_object_ref_sink(pPipeline)));
    m_spImpl->spBus.reset(gst_element_get_bus(pPipeline));
    gst_bus_set_sync_handler(m_spImpl->spBus.get(), &CImpl::OnBusMessage, m_spImpl.get(), nullptr);
}

CMediaGraph::~CMediaGraph() = default;

bool CMediaGraph::IsValid() const
{
    return m_spImpl->spPipeline != nullptr;
}

void CMediaGraph::SetEventNotify(std::function<void()> fnNotify)
{
    // A call that PushEvents has already copied out may still reach the old function after this
    // returns.
    std::lock_guard lock(m_spImpl->mutex);
    m_spImpl->fnNotify = std::move(fnNotify);
}

bool CMediaGraph::GetEvent(SMediaEvent& event)
{
    std::lock_guard lock(m_spImpl->mutex);
    if (m_spImpl->aEvents.empty())
        return false;
    event = m_spImpl->aEvents.front();
    m_spImpl->aEvents.pop_front();
    return true;
}

void CMediaGraph::PostEvent(const SMediaEvent& event)
{
    if (!IsValid())
        return;
    // Sent by way of the bus, so OnBusMessage queues it like any other event and the notify
    // function runs in the caller's thread. Parameters travel as 64 bits, wide enough for a
    // pointer-sized value.
    GstStructure* pStructure = gst_structure_new(
        kMediaGraphEventName, "code", G_TYPE_INT64, static_cast<gint64>(event.nCode), "param1", G_TYPE_INT64,
        static_cast<gint64>(event.nParam1), "param2", G_TYPE_INT64, static_cast<gint64>(event.nParam2), nullptr);
    gst_bus_post(m_spImpl->spBus.get(),
                 gst_message_new_application(GST_OBJECT(m_spImpl->spPipeline.get()), pStructure));
}

HRESULT CMediaGraph::AddFilter(const CWString& strFactory, const CWString& strName, CWString* pstrAdded)
{
    if (!IsValid() || strFactory.IsEmpty())
        return E_FAIL;
    // Not recorded as part of a render, so a failed render leaves the filter in place. The name
    // may come out numbered, which is why pstrAdded gives back the real one.
    GstElement* pElement = m_spImpl->AddElement(strFactory.ToUtf8().c_str(), strName.ToUtf8(), false);
    if (!pElement)
        return E_FAIL;
    if (pstrAdded)
        *pstrAdded = CWString::FromUtf8(GST_OBJECT_NAME(pElement));
    return S_OK;
}

HRESULT CMediaGraph::AddFilterFromMoniker(const CMediaMoniker& moniker, const CWString& strName, CWString* pstrAdded)
{
    CWString strAdded;
    const HRESULT hr = AddFilter(moniker.GetFactory(), strName, &strAdded);
    if (FAILED(hr))
        return hr;
    if (moniker.GetDevice().IsNotEmpty()) {
        CGstElementPtr spElement = m_spImpl->Find(strAdded.ToUtf8());
        // A moniker that names a device is refused if the element has no way to select it, and the
        // filter just added is removed again.
        if (!MediaGraphHasProperty(spElement.get(), "device")) {
            RemoveFilter(strAdded);
            return E_FAIL;
        }
        g_object_set(spElement.get(), "device", moniker.GetDevice().ToUtf8().c_str(), nullptr);
    }
    if (pstrAdded)
        *pstrAdded = strAdded;
    return S_OK;
}

HRESULT CMediaGraph::RemoveFilter(const CWString& strName)
{
    if (!IsValid() || !HasFilter(strName))
        return E_FAIL;
    const std::string strUtf8 = strName.ToUtf8();
    // LoadFile may have put a reader in front of the filter under this derived name; it goes too,
    // and if there is none nothing happens.
    m_spImpl->RemoveElement(strUtf8 + " Reader");
    m_spImpl->RemoveElement(strUtf8);
    return S_OK;
}

std::vector<CWString> CMediaGraph::GetFilterNames() const
{
    std::vector<CWString> aNames;
    std::lock_guard lock(m_spImpl->mutex);
    for (const auto& strName : m_spImpl->aOrder)
        aNames.push_back(CWString::FromUtf8(strName));
    return aNames;
}

bool CMediaGraph::HasFilter(const CWString& strName) const
{
    return IsValid() && m_spImpl->Find(strName.ToUtf8()) != nullptr;
}

CWString CMediaGraph::GetFilterFactory(const CWString& strName) const
{
    CGstElementPtr spElement = IsValid() ? m_spImpl->Find(strName.ToUtf8()) : nullptr;
    GstElementFactory* pFactory = spElement ? gst_element_get_factory(spElement.get()) : nullptr;
    return pFactory ? CWString::FromUtf8(GST_OBJECT_NAME(pFactory)) : CWString();
}

bool CMediaGraph::IsFilterConnected(const CWString& strName) const
{
    CGstElementPtr spElement = IsValid() ? m_spImpl->Find(strName.ToUtf8()) : nullptr;
    return spElement && MediaGraphAnyPad(spElement.get(), [](GstPad* p) { return gst_pad_is_linked(p); });
}

// Tries three ways in turn: the filter's "location" for a plain path, its "uri", and last a
// separate reader linked to its "sink" pad.
HRESULT CMediaGraph::LoadFile(const CWString& strFilter, const CWString& strPath)
{
    CGstElementPtr spElement = IsValid() ? m_spImpl->Find(strFilter.ToUtf8()) : nullptr;
    if (!spElement || strPath.IsEmpty())
        return E_FAIL;
    const bool bAddress = strPath.Find(u"://") >= 0;
    if (MediaGraphHasProperty(spElement.get(), "location") && !bAddress) {
        g_object_set(spElement.get(), "location", strPath.ToUtf8().c_str(), nullptr);
        return S_OK;
    }
    const CWString strUri = MediaGraphUri(strPath);
    if (strUri.IsEmpty())
        return E_FAIL;
    if (MediaGraphHasProperty(spElement.get(), "uri")) {
        g_object_set(spElement.get(), "uri", strUri.ToUtf8().c_str(), nullptr);
        return S_OK;
    }
    CGstPadPtr spSink(gst_element_get_static_pad(spElement.get(), "sink"));
    if (!spSink)
        return E_FAIL;
    const std::string strReader = strFilter.ToUtf8() + " Reader";
    // A reader from an earlier load goes first, which frees both its name and the filter's input
    // pad. The name is fixed and not made unique, so that RemoveFilter can find it.
    m_spImpl->RemoveElement(strReader);
    GstElement* pReader = gst_element_make_from_uri(GST_URI_SRC, strUri.ToUtf8().c_str(), strReader.c_str(), nullptr);
    if (!pReader)
        return E_FAIL;
    gst_bin_add(m_spImpl->Bin(), pReader);
    {
        std::lock_guard lock(m_spImpl->mutex);
        m_spImpl->aOrder.push_back(strReader);
    }
    CGstPadPtr spSource(gst_element_get_static_pad(pReader, "src"));
    // A reader that cannot feed the filter is taken out again rather than left loose in the graph.
    if (!spSource || gst_pad_link(spSource.get(), spSink.get()) != GST_PAD_LINK_OK) {
        m_spImpl->RemoveElement(strReader);
        return E_FAIL;
    }
    return S_OK;
}

// Only adds the source; nothing is linked until RenderOutputPins is called with the name given
// back.
HRESULT CMediaGraph::AddSourceFilter(const CWString& strPath, const CWString& strName, CWString* pstrAdded)
{
    const CWString strUri = IsValid() ? MediaGraphUri(strPath) : CWString();
    if (strUri.IsEmpty())
        return E_FAIL;
    const std::string strUnique = m_spImpl->UniqueName(strName.ToUtf8());
    GstElement* pSource = gst_element_make_from_uri(GST_URI_SRC, strUri.ToUtf8().c_str(), strUnique.c_str(), nullptr);
    if (!pSource || !gst_bin_add(m_spImpl->Bin(), pSource))
        return E_FAIL;
    {
        std::lock_guard lock(m_spImpl->mutex);
        m_spImpl->aOrder.push_back(strUnique);
    }
    if (pstrAdded)
        *pstrAdded = CWString::FromUtf8(strUnique);
    return S_OK;
}

HRESULT CMediaGraph::RenderOutputPins(const CWString& strFilter)
{
    CGstElementPtr spElement = IsValid() ? m_spImpl->Find(strFilter.ToUtf8()) : nullptr;
    if (!spElement)
        return E_FAIL;
    std::vector<CGstPadPtr> aPads;
    // The callback returns false so that all pads are visited, and takes its own references
    // because those of the helper end with the call.
    MediaGraphAnyPad(spElement.get(), [&](GstPad* p) {
        if (GST_PAD_DIRECTION(p) == GST_PAD_SRC && !gst_pad_is_linked(p))
            aPads.emplace_back(GST_PAD(gst_object_ref(p)));
        return false;
    });
    bool bSometimes = false;
    // Demuxers and the like create some outputs only once they have read data; their templates
    // tell in advance that such pads may come.
    for (const GList* p = gst_element_class_get_pad_template_list(GST_ELEMENT_GET_CLASS(spElement.get())); p;
         p = p->next) {
        auto* pTemplate = static_cast<GstPadTemplate*>(p->data);
        bSometimes = bSometimes || (GST_PAD_TEMPLATE_DIRECTION(pTemplate) == GST_PAD_SRC &&
                                    GST_PAD_TEMPLATE_PRESENCE(pTemplate) == GST_PAD_SOMETIMES);
    }
    // Nothing is unconnected and nothing can appear later, so there is no work, which is not an
    // error.
    if (aPads.empty() && !bSometimes)
        return S_FALSE;
    if (bSometimes) {
        g_signal_connect(spElement.get(), "pad-added", G_CALLBACK(&CImpl::OnSourcePadAdded), m_spImpl.get());
        m_spImpl->AwaitStreams(spElement.get());
    }
    for (const auto& spPad : aPads) {
        if (FAILED(m_spImpl->RenderPad(spPad.get()))) {
            m_spImpl->TakeBackRender();
            return E_FAIL;
        }
    }
    return m_spImpl->Preroll();
}

HRESULT CMediaGraph::RenderFile(const CWString& strPath)
{
    const CWString strUri = IsValid() ? MediaGraphUri(strPath) : CWString();
    if (strUri.IsEmpty())
        return E_FAIL;
    // uridecodebin reads and decodes in one element, so its pads go to OnDecodedPadAdded without a
    // further decoder. It is recorded, so a failed render removes it.
    GstElement* pSource = m_spImpl->AddElement("uridecodebin", "Source", true);
    if (!pSource)
        return E_FAIL;
    g_object_set(pSource, "uri", strUri.ToUtf8().c_str(), nullptr);
    g_signal_connect(pSource, "pad-added", G_CALLBACK(&CImpl::OnDecodedPadAdded), m_spImpl.get());
    m_spImpl->AwaitStreams(pSource);
    return m_spImpl->Preroll();
}

HRESULT CMediaGraph::AddFrameRenderer(const CWString& strName, IMediaFrameSink* pSink, CWString* pstrAdded)
{
    if (!IsValid() || !pSink)
        return E_FAIL;
    const std::string strUnique = m_spImpl->UniqueName(strName.ToUtf8());
    GstElement* pConvert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* pAppSink = gst_element_factory_make("appsink", nullptr);
    if (!pConvert || !pAppSink) {
        for (GstElement* p : {pConvert, pAppSink}) {
            if (p)
                gst_object_unref(gst_object_ref_sink(p));
        }
        return E_FAIL;
    }
    GstElement* pBin = gst_bin_new(strUnique.c_str());
    gst_bin_add_many(GST_BIN(pBin), pConvert, pAppSink, nullptr);
    gst_element_link(pConvert, pAppSink);
    CGstCapsPtr spCaps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", nullptr));
    gst_app_sink_set_caps(GST_APP_SINK(pAppSink), spCaps.get());
    // With "sync" frames are handed over at their time on the clock. At most two wait, after which
    // the stream blocks; and the last frame is not kept alive once used.
    g_object_set(pAppSink, "sync", TRUE, "max-buffers", 2u, "enable-last-sample", FALSE, nullptr);
    {
        // The entry must be in the list before the callbacks are set, as they are given its
        // address.
        std::scoped_lock lock(m_spImpl->mutex, m_spImpl->sinkMutex);
        m_spImpl->aFrameRenderers.push_back({m_spImpl.get(), pSink, strUnique});
        m_spImpl->aOrder.push_back(strUnique);
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &SMediaGraphFrameRenderer::OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(pAppSink), &callbacks, &m_spImpl->aFrameRenderers.back(), nullptr);
    CGstPadPtr spTarget(gst_element_get_static_pad(pConvert, "sink"));
    gst_element_add_pad(pBin, gst_ghost_pad_new("sink", spTarget.get()));
    // Unlinked, it would hold up every preroll; a stream unlocks it.
    gst_element_set_locked_state(pBin, TRUE);
    gst_bin_add(m_spImpl->Bin(), pBin);
    if (pstrAdded)
        *pstrAdded = CWString::FromUtf8(strUnique);
    return S_OK;
}

void CMediaGraph::DetachFrameSinks()
{
    // Once this returns, no sink is being called or will be called again, so the caller may
    // destroy them. Calling it from within OnVideoFrame would deadlock.
    std::lock_guard sinkLock(m_spImpl->sinkMutex);
    for (auto& renderer : m_spImpl->aFrameRenderers)
        renderer.pSink = nullptr;
}

void CMediaGraph::SetAudioMuted(bool bMuted)
{
    std::lock_guard lock(m_spImpl->mutex);
    // Applies only to streams rendered from now on; ReplaceAudioRenderer silences one that exists.
    m_spImpl->bMuted = bMuted;
}

HRESULT CMediaGraph::ReplaceAudioRenderer()
{
    if (!IsValid())
        return E_FAIL;
    for (const auto& strName : GetFilterNames()) {
        CGstElementPtr spRenderer = m_spImpl->Find(strName.ToUtf8());
        if (!spRenderer)
            continue;
        // Our own bin is known by its name, since the class of a plain bin says nothing of audio;
        // a sink added as a filter is known by its class.
        const bool bOurs = strName.StartsWith(u"Audio Renderer", ECase::Sensitive) && GST_IS_BIN(spRenderer.get());
        if (!bOurs && !MediaGraphKlassHas(spRenderer.get(), "Sink/Audio"))
            continue;
        CGstPadPtr spSink(gst_element_get_static_pad(spRenderer.get(), "sink"));
        // Fetched before the renderer goes, because removing it breaks the link and the upstream
        // pad would be lost.
        CGstPadPtr spPeer(spSink ? gst_pad_get_peer(spSink.get()) : nullptr);
        m_spImpl->RemoveElement(strName.ToUtf8());
        GstElement* pNull = m_spImpl->AddElement("fakesink", kMediaGraphNullRenderer, false);
        if (!pNull)
            return E_FAIL;
        if (spPeer) {
            CGstPadPtr spNullSink(gst_element_get_static_pad(pNull, "sink"));
            if (gst_pad_link(spPeer.get(), spNullSink.get()) != GST_PAD_LINK_OK)
                return E_FAIL;
        }
        gst_element_sync_state_with_parent(pNull);
        // Only the first audio renderer found is replaced; with several, each call deals with one.
        return S_OK;
    }
    return kMediaErrorNotFound;
}

HRESULT CMediaGraph::SetVolume(long nVolume)
{
    if (!IsValid() || nVolume > 0 || nVolume < -10000)
        return E_FAIL;
    // Hundredths of a decibel become a linear factor: 0 gives 1.0, -600 about 0.5 and -2000 gives
    // 0.1. The lowest value is made true silence instead of 0.00001.
    const double dVolume = nVolume <= -10000 ? 0.0 : std::pow(10.0, nVolume / 2000.0);
    {
        std::lock_guard lock(m_spImpl->mutex);
        m_spImpl->dVolume = dVolume;
    }
    for (const auto& strName : GetFilterNames()) {
        CGstElementPtr spElement = m_spImpl->Find(strName.ToUtf8());
        if (!spElement || !GST_IS_BIN(spElement.get()))
            continue;
        // Relies on the volume element inside our audio bin being named "volume"; the search goes
        // by that name.
        if (CGstElementPtr spVolume{gst_bin_get_by_name(GST_BIN(spElement.get()), "volume")})
            g_object_set(spVolume.get(), "volume", dVolume, nullptr);
    }
    return S_OK;
}

HRESULT CMediaGraph::Run()
{
    if (!IsValid())
        return E_FAIL;
    // S_FALSE means that the change is still under way; GetState can wait for it.
    switch (gst_element_set_state(m_spImpl->spPipeline.get(), GST_STATE_PLAYING)) {
    case GST_STATE_CHANGE_FAILURE:
        return E_FAIL;
    case GST_STATE_CHANGE_ASYNC:
        return S_FALSE;
    default:
        return S_OK;
    }
}

HRESULT CMediaGraph::Pause()
{
    if (!IsValid())
        return E_FAIL;
    // A change still under way counts as success here, unlike in Run.
    return gst_element_set_state(m_spImpl->spPipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ? E_FAIL
                                                                                                           : S_OK;
}

HRESULT CMediaGraph::Stop()
{
    // The pipeline stays paused and keeps its position and resources, so GetState reports Paused
    // after a stop, not Stopped.
    return Pause();
}

HRESULT CMediaGraph::GetState(DWORD nTimeoutMs, EMediaState& eState)
{
    eState = EMediaState::Stopped;
    if (!IsValid())
        return E_FAIL;
    GstState eCurrent = GST_STATE_NULL;
    // A timeout of 0 only asks and does not wait. The state reported is the one reached so far,
    // even when the result says that a change is still going on.
    const GstStateChangeReturn eResult = gst_element_get_state(m_spImpl->spPipeline.get(), &eCurrent, nullptr,
                                                               nTimeoutMs * GST_MSECOND);
    if (eCurrent == GST_STATE_PLAYING)
        eState = EMediaState::Running;
    else if (eCurrent == GST_STATE_PAUSED)
        eState = EMediaState::Paused;
    if (eResult == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    return eResult == GST_STATE_CHANGE_ASYNC ? VFW_S_STATE_INTERMEDIATE : S_OK;
}

HRESULT CMediaGraph::CheckCanSeek()
{
    if (!IsValid())
        return E_FAIL;
    std::unique_ptr<GstQuery, decltype(&gst_query_unref)> spQuery(gst_query_new_seeking(GST_FORMAT_TIME),
                                                                  &gst_query_unref);
    if (!gst_element_query(m_spImpl->spPipeline.get(), spQuery.get()))
        return E_FAIL;
    gboolean bSeekable = FALSE;
    gst_query_parse_seeking(spQuery.get(), nullptr, &bSeekable, nullptr, nullptr);
    // Three answers: S_OK for yes, S_FALSE for no, and E_FAIL above when the pipeline cannot tell.
    return bSeekable ? S_OK : S_FALSE;
}

HRESULT CMediaGraph::GetDuration(REFERENCE_TIME& nDuration)
{
    nDuration = 0;
    gint64 nNs = 0;
    if (!IsValid() || !gst_element_query_duration(m_spImpl->spPipeline.get(), GST_FORMAT_TIME, &nNs) || nNs < 0)
        return E_FAIL;
    // GStreamer counts nanoseconds, REFERENCE_TIME units of 100 ns: one second is 1,000,000,000
    // there and 10,000,000 here.
    nDuration = nNs / 100;
    return S_OK;
}

HRESULT CMediaGraph::GetAvailable(REFERENCE_TIME& nEarliest, REFERENCE_TIME& nLatest)
{
    nEarliest = 0;
    nLatest = 0;
    if (!IsValid())
        return E_FAIL;
    std::unique_ptr<GstQuery, decltype(&gst_query_unref)> spQuery(gst_query_new_seeking(GST_FORMAT_TIME),
                                                                  &gst_query_unref);
    if (!gst_element_query(m_spImpl->spPipeline.get(), spQuery.get()))
        return E_FAIL;
    gint64 nStart = 0;
    gint64 nEnd = 0;
    gst_query_parse_seeking(spQuery.get(), nullptr, nullptr, &nStart, &nEnd);
    nEarliest = nStart > 0 ? nStart / 100 : 0;
    if (nEnd < 0) { // unknown: up to the duration
        REFERENCE_TIME nDuration = 0;
        // If the duration is unknown too, it is left at 0, and so is nLatest; the call still
        // succeeds.
        GetDuration(nDuration);
        nLatest = nDuration;
    } else {
        nLatest = nEnd / 100;
    }
    return S_OK;
}

HRESULT CMediaGraph::GetCurrentPosition(REFERENCE_TIME& nPosition)
{
    nPosition = 0;
    gint64 nNs = 0;
    if (!IsValid() || !gst_element_query_position(m_spImpl->spPipeline.get(), GST_FORMAT_TIME, &nNs))
        return E_FAIL;
    nPosition = nNs / 100;
    return S_OK;
}

HRESULT CMediaGraph::SetPosition(REFERENCE_TIME nPosition, ESeek eSeek)
{
    if (!IsValid() || nPosition < 0)
        return E_FAIL;
    // Flushing throws away the data in flight, so the new position takes effect without playing
    // out the old. KeyFrame lands on a key frame, which is quicker but can miss the position asked
    // for.
    const auto eFlags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH |
                                                  (eSeek == ESeek::KeyFrame ? GST_SEEK_FLAG_KEY_UNIT : 0));
    return gst_element_seek_simple(m_spImpl->spPipeline.get(), GST_FORMAT_TIME, eFlags, nPosition * 100) ? S_OK
                                                                                                         : E_FAIL;
}
