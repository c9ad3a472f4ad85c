/*
 * Turns one source file into a Flash or WMV file by running a GStreamer pipeline: file source,
 * decoder, picture converter, encoder, muxer, file sink. ConvertGalleryVideo picks encoder and
 * muxer by kind, builds the chain and hands it to RunPipeline, which blocks the calling thread
 * until the end of the stream, an error or the cancel flag. The decoder shows its outputs only
 * once data flows, so the middle link is made in a callback during the run.
 */
#include "tools/sharing/gallery/GalleryVideo.h"

#include <gst/gst.h>
#include <unistd.h>

#include <memory>

#include "platform/media/MediaDevices.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

// The longest wait for a bus message, and so about the longest a set cancel flag goes unseen.
constexpr GstClockTime kPollInterval = 500 * GST_MSECOND;

struct SGstUnref {
    void operator()(GstElement* p) const { gst_object_unref(p); }
};
struct SBusUnref {
    void operator()(GstBus* p) const { gst_object_unref(p); }
};
struct SMessageUnref {
    void operator()(GstMessage* p) const { gst_message_unref(p); }
};

// Runs the pipeline to its end; false on an error or a cancel.
bool RunPipeline(GstElement* pPipeline, const std::atomic<BOOL>& bCancel)
{
    if (gst_element_set_state(pPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    std::unique_ptr<GstBus, SBusUnref> spBus(gst_element_get_bus(pPipeline));
    bool bOk = false;
    while (!bCancel.load()) {
        // The filter drops other message kinds, so the loop wakes for an end, an error or the
        // timeout.
        std::unique_ptr<GstMessage, SMessageUnref> spMessage(gst_bus_timed_pop_filtered(
            spBus.get(), kPollInterval, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        // Null means the wait timed out: the loop goes round to look at the cancel flag again.
        if (!spMessage)
            continue;
        bOk = GST_MESSAGE_TYPE(spMessage.get()) == GST_MESSAGE_EOS;
        break;
    }
    (void)gst_element_set_state(pPipeline, GST_STATE_NULL);
    return bOk;
}

} // namespace

bool ConvertGalleryVideo(const CWString& strSource, const CWString& strTarget, EGalleryVideo eKind,
                         const std::atomic<BOOL>& bCancel)
{
    CLogScope scope(eLogGeneral, u"ConvertGalleryVideo");
    const bool bFlash = eKind == EGalleryVideo::Flash;
    const char16_t* pszEncoder = bFlash ? u"avenc_flv" : u"avenc_wmv2";
    const char16_t* pszMuxer = bFlash ? u"flvmux" : u"asfmux";
    // The initialization comes first in the chain because factories can be looked up only after
    // GStreamer has started.
    if (!EnsureMediaInitialized() || !MediaFactoryExists(pszEncoder) || !MediaFactoryExists(pszMuxer)) {
        scope.Log(u"No %s or %s", CWString(pszEncoder), CWString(pszMuxer));
        return false;
    }
    // Built element by element: the paths never pass through a pipeline description.
    std::unique_ptr<GstElement, SGstUnref> spPipeline(gst_pipeline_new(nullptr));
    GstElement* pSource = gst_element_factory_make("filesrc", nullptr);
    GstElement* pDecode = gst_element_factory_make("decodebin", nullptr);
    GstElement* pConvert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* pEncode = gst_element_factory_make(CWString(pszEncoder).ToUtf8().c_str(), nullptr);
    GstElement* pMux = gst_element_factory_make(CWString(pszMuxer).ToUtf8().c_str(), nullptr);
    GstElement* pSink = gst_element_factory_make("filesink", nullptr);
    for (GstElement* pElement : {pSource, pDecode, pConvert, pEncode, pMux, pSink})
        if (!pElement) {
            scope.Log(u"An element is missing");
            return false;
        }
    // The bin takes over the new elements, so the raw pointers stay valid as long as spPipeline
    // and are not released one by one.
    gst_bin_add_many(GST_BIN(spPipeline.get()), pSource, pDecode, pConvert, pEncode, pMux, pSink, nullptr);
    g_object_set(pSource, "location", strSource.ToUtf8().c_str(), nullptr);
    g_object_set(pSink, "location", strTarget.ToUtf8().c_str(), nullptr);
    // Two separate halves: decodebin has no source pad yet, so pDecode and pConvert are joined
    // later by the "pad-added" handler.
    if (!gst_element_link(pSource, pDecode) || !gst_element_link_many(pConvert, pEncode, pMux, pSink, nullptr))
        return false;
    // The first picture stream goes to the encoder; others stay unlinked.
    g_signal_connect(pDecode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pPad, gpointer pData) {
                         GstPad* pSinkPad = gst_element_get_static_pad(static_cast<GstElement*>(pData), "sink");
                         GstCaps* pCaps = gst_pad_get_current_caps(pPad);
                         // The caps name tells the stream kind: "video/x-raw" passes,
                         // "audio/x-raw" does not.
                         const bool bVideo = pCaps &&
                                             g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(pCaps, 0)),
                                                              "video/");
                         if (bVideo && !gst_pad_is_linked(pSinkPad))
                             (void)gst_pad_link(pPad, pSinkPad);
                         if (pCaps)
                             gst_caps_unref(pCaps);
                         gst_object_unref(pSinkPad);
                     }),
                     pConvert);
    const bool bOk = RunPipeline(spPipeline.get(), bCancel);
    // A run that stopped early may have left a partial file behind.
    if (!bOk)
        (void)unlink(strTarget.ToUtf8().c_str());
    scope.Log(u"%s: %s", strTarget, CWString(bOk ? u"converted" : u"failed"));
    return bOk;
}
