// The output and filter elements of the player's pipelines.

#include <string>

#include "modules/player/PlayerGstHandles.h"
#include "platform/base/SoundServer.h"

namespace {

// A chain of elements in a bin with ghost pads at both ends, or null.
GstElement* PlayerMakeChain(const char* pszName, std::initializer_list<GstElement*> aElements)
{
    GstElement* pBin = gst_bin_new(pszName);
    GstElement* pPrevious = nullptr;
    GstElement* pFirst = nullptr;
    bool bComplete = true;
    for (GstElement* pElement : aElements) {
        // The loop goes on after a missing element so that the remaining ones still enter the bin
        // and are freed with it.
        if (!pElement) {
            bComplete = false;
            continue;
        }
        gst_bin_add(GST_BIN(pBin), pElement);
        if (!pFirst)
            pFirst = pElement;
        if (pPrevious && !gst_element_link(pPrevious, pElement))
            bComplete = false;
        pPrevious = pElement;
    }
    if (!bComplete || !pFirst) {
        // The new bin has a floating reference; it is made an owned one and dropped, which frees
        // the bin and the elements in it.
        gst_object_unref(gst_object_ref_sink(pBin));
        return nullptr;
    }
    CGstPadPtr spSink(gst_element_get_static_pad(pFirst, "sink"));
    gst_element_add_pad(pBin, gst_ghost_pad_new("sink", spSink.get()));
    // A chain ending in a sink, such as the WAV file's, has no source pad, and its bin then acts
    // as a sink itself.
    if (GstPad* pSrc = gst_element_get_static_pad(pPrevious, "src")) {
        gst_element_add_pad(pBin, gst_ghost_pad_new("src", pSrc));
        gst_object_unref(pSrc);
    }
    return pBin;
}

// A converter that changes samples only when formats differ: no dither, no noise shaping.
GstElement* PlayerMakeExactConverter()
{
    GstElement* pConvert = gst_element_factory_make("audioconvert", nullptr);
    if (pConvert)
        g_object_set(pConvert, "dithering", 0, "noise-shaping", 0, nullptr);
    return pConvert;
}

} // namespace

// Returns a new element for the caller to place in a pipeline, or null when a part of it cannot be
// made.
GstElement* MakeAudioOutput(EEngineOutput eOutput, const CWString& strWavFile, const CWString& strElements)
{
    // Without a sound server the choice becomes the silent output that still keeps time, so
    // playback advances at its normal pace.
    if (eOutput == eEngineOutputAuto)
        eOutput = IsSoundServerRunning() ? eEngineOutputDesktop : eEngineOutputNone;
    switch (eOutput) {
    case eEngineOutputDesktop:
        return gst_element_factory_make("autoaudiosink", "output");
    case eEngineOutputElements: {
        GError* pError = nullptr;
        // TRUE gives the bin ghost pads for the unlinked pads inside, which is how it can be
        // linked like a single element.
        GstElement* pBin = gst_parse_bin_from_description(strElements.ToUtf8().c_str(), TRUE, &pError);
        if (pError) {
            g_printerr("halvora: the output plug-in's elements \"%s\" cannot be made: %s\n",
                       strElements.ToUtf8().c_str(), pError->message);
            g_error_free(pError);
            // A bin can come back together with an error; it is not used but freed.
            if (pBin)
                gst_object_unref(gst_object_ref_sink(pBin));
            return nullptr;
        }
        return pBin;
    }
    case eEngineOutputWavFile: {
        GstElement* pCaps = gst_element_factory_make("capsfilter", nullptr);
        GstElement* pFile = gst_element_factory_make("filesink", nullptr);
        if (pCaps) {
            // Every source is brought to this one format, 44100 samples × 2 channels × 2 bytes =
            // 176400 bytes a second. The converter and resampler stand ahead of the filter to meet
            // it.
            CGstCapsPtr spCaps(gst_caps_from_string("audio/x-raw,format=S16LE,rate=44100,channels=2"));
            g_object_set(pCaps, "caps", spCaps.get(), nullptr);
        }
        // Without sync the file is written as fast as data arrives, not at the pace of the clock.
        if (pFile)
            g_object_set(pFile, "location", strWavFile.ToUtf8().c_str(), "sync", FALSE, nullptr);
        return PlayerMakeChain("output",
                               {PlayerMakeExactConverter(), gst_element_factory_make("audioresample", nullptr), pCaps,
                                gst_element_factory_make("wavenc", nullptr), pFile});
    }
    default: {
        GstElement* pSink = gst_element_factory_make("fakesink", "output");
        // With sync the samples are dropped in real time; otherwise they are dropped as fast as
        // they are decoded.
        if (pSink)
            g_object_set(pSink, "sync", eOutput == eEngineOutputNone ? TRUE : FALSE, nullptr);
        return pSink;
    }
    }
}

// The engine finds "gain" and "limiter" by these names to set them for each stream, so the names
// must stay. The limiter is off until a stream's gain asks for it. The converters let each
// neighbour work in a format it accepts.
GstElement* MakeReplayGainFilter()
{
    GstElement* pLimiter = gst_element_factory_make("rglimiter", "limiter");
    if (pLimiter)
        g_object_set(pLimiter, "enabled", FALSE, nullptr);
    return PlayerMakeChain("replaygain", {PlayerMakeExactConverter(), gst_element_factory_make("volume", "gain"),
                                          PlayerMakeExactConverter(), pLimiter, PlayerMakeExactConverter()});
}

// Both words must occur in the element's class, in any order: "Filter/Effect/Audio" passes,
// "Filter/Effect/Video" does not.
bool IsAudioEffectFactory(const std::string& strFactory)
{
    GstElementFactory* pFactory = gst_element_factory_find(strFactory.c_str());
    if (!pFactory)
        return false;
    const char* pszClass = gst_element_factory_get_metadata(pFactory, GST_ELEMENT_METADATA_KLASS);
    const std::string_view strClass = pszClass ? pszClass : "";
    const bool bEffect = strClass.find("Effect") != std::string_view::npos &&
                         strClass.find("Audio") != std::string_view::npos;
    // Released only after the search, since strClass views text that belongs to the factory.
    gst_object_unref(pFactory);
    return bEffect;
}

// Takes over pOutput: the result is pOutput itself when there are no effects, else a bin around
// it. On null it has gone with the bin, so the caller must not use it again.
GstElement* AddEffectsBeforeOutput(GstElement* pOutput, const std::vector<std::string>& aEffects)
{
    if (!pOutput || aEffects.empty())
        return pOutput;
    GstElement* pBin = gst_bin_new("effects");
    std::vector<GstElement*> aChain;
    for (const std::string& strEffect : aEffects) {
        GstElement* pEffect = gst_element_factory_make(strEffect.c_str(), nullptr);
        // Tested before its converter is added, so an effect that cannot be made leaves nothing in
        // the chain. Two usable effects give 2 × 2 + 2 = 6 elements.
        if (!pEffect)
            continue;
        aChain.push_back(gst_element_factory_make("audioconvert", nullptr));
        aChain.push_back(pEffect);
    }
    aChain.push_back(PlayerMakeExactConverter());
    aChain.push_back(pOutput);
    GstElement* pPrevious = nullptr;
    bool bComplete = true;
    for (GstElement* pElement : aChain) {
        if (!pElement) {
            bComplete = false;
            continue;
        }
        gst_bin_add(GST_BIN(pBin), pElement);
        if (pPrevious && !gst_element_link(pPrevious, pElement))
            bComplete = false;
        pPrevious = pElement;
    }
    // The chain is never empty here, as the last converter and the output are added in any case.
    if (!bComplete || !aChain.front()) {
        gst_object_unref(gst_object_ref_sink(pBin));
        return nullptr;
    }
    // Only the input needs a ghost pad, because the output ends the chain.
    CGstPadPtr spSink(gst_element_get_static_pad(aChain.front(), "sink"));
    gst_element_add_pad(pBin, gst_ghost_pad_new("sink", spSink.get()));
    return pBin;
}
