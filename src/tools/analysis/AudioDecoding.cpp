/*
 * Builds the reading end of a pipeline in two stages: the file source is joined to decodebin at
 * once, while decodebin's output is joined later, from its pad-added signal, once the stream's
 * type is known.
 */
#include "tools/analysis/AudioDecoding.h"

namespace {

void OnDecodedPad(GstElement*, GstPad* pPad, gpointer pData)
{
    CGstPadPtr spSink(gst_element_get_static_pad(static_cast<GstElement*>(pData), "sink"));
    // The first audio stream takes the sink pad; a second one in the same file finds it linked and
    // is left out.
    if (!spSink || gst_pad_is_linked(spSink.get()))
        return;
    CGstCapsPtr spCaps(gst_pad_get_current_caps(pPad));
    if (!spCaps)
        spCaps.reset(gst_pad_query_caps(pPad, nullptr));
    const GstStructure* pStructure = spCaps ? gst_caps_get_structure(spCaps.get(), 0) : nullptr;
    if (pStructure && g_str_has_prefix(gst_structure_get_name(pStructure), "audio/"))
        (void)gst_pad_link(pPad, spSink.get());
}

} // namespace

bool AddAudioFileDecoder(GstBin* pBin, const char* pszPath, GstElement* pAudioSink)
{
    GstElement* pSource = gst_element_factory_make("filesrc", nullptr);
    GstElement* pDecode = gst_element_factory_make("decodebin", nullptr);
    // Neither is in a bin yet, so the one that was made is released here.
    if (!pSource || !pDecode) {
        if (pSource)
            gst_object_unref(pSource);
        if (pDecode)
            gst_object_unref(pDecode);
        return false;
    }
    g_object_set(pSource, "location", pszPath, nullptr);
    gst_bin_add_many(pBin, pSource, pDecode, nullptr);
    g_signal_connect(pDecode, "pad-added", G_CALLBACK(OnDecodedPad), pAudioSink);
    return gst_element_link(pSource, pDecode) != FALSE;
}
