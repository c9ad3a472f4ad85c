/*
 * Prepares addresses for recording in two ways: it fetches a playlist and lists its entries in
 * order, and it decodes an address with GStreamer and writes it to a descriptor as Windows Media
 * audio. ReadStreamPlaylist gathers the reply in CPlaylistSink and hands the text to
 * ParseStreamPlaylist, which needs no network. ConvertStreamToWindowsMedia builds the pipeline,
 * and OnDecodedPad joins the decoder to the rest once a pad appears. It then blocks its caller,
 * watching the bus for the end or an error and the flag for a stop.
 */
#include "dialogs/streamrecorder/StreamSources.h"

#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "platform/media/MediaDevices.h"
#include "system/files/PathText.h"
#include "system/modules/IHttpEngine.h"
#include "system/modules/ModuleLoader.h"

namespace {

std::string Trimmed(std::string str)
{
    const auto bBlank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!str.empty() && bBlank(str.back()))
        str.pop_back();
    size_t nStart = 0;
    while (nStart < str.size() && bBlank(str[nStart]))
        ++nStart;
    return str.substr(nStart);
}

bool StartsWithNoCase(const std::string& str, std::string_view svStart)
{
    return str.size() >= svStart.size() && strncasecmp(str.data(), svStart.data(), svStart.size()) == 0;
}

bool IsWebAddress(const std::string& str)
{
    return StartsWithNoCase(str, "http://") || StartsWithNoCase(str, "https://");
}

// Collects the playlist's bytes, no more than the limit.
class CPlaylistSink final : public IHttpTransferSink {
public:
    bool OnResponse(long nStatus, int64_t) override { return nStatus < 400; }
    void OnHeaderLine(const char*, size_t) override {}
    EDataAnswer OnData(const void* pData, size_t nSize) override
    {
        // A piece that would pass the limit is refused whole, so the text never grows beyond it; a
        // playlist of exactly the limit still fits.
        if (m_strText.size() + nSize > kMaxStreamPlaylistBytes)
            return eFail;
        m_strText.append(static_cast<const char*>(pData), nSize);
        return eContinue;
    }
    bool IsCancelled() override { return false; }
    void OnProgress(int64_t, int64_t) override {}
    const std::string& GetText() const { return m_strText; }

private:
    std::string m_strText;
};

struct SGstUnref {
    void operator()(GstElement* p) const { gst_object_unref(p); }
};

// Links each audio pad of the decoder to the converter.
void OnDecodedPad(GstElement*, GstPad* pPad, gpointer pConvert)
{
    // A new pad may have no negotiated caps yet; the query then tells what it could deliver.
    GstCaps* pCaps = gst_pad_get_current_caps(pPad);
    if (!pCaps)
        pCaps = gst_pad_query_caps(pPad, nullptr);
    const GstStructure* pStructure = pCaps ? gst_caps_get_structure(pCaps, 0) : nullptr;
    // The structure belongs to the caps, so its name is compared before they are released.
    const bool bAudio = pStructure && g_str_has_prefix(gst_structure_get_name(pStructure), "audio/");
    if (pCaps)
        gst_caps_unref(pCaps);
    if (!bAudio)
        return;
    GstPad* pSink = gst_element_get_static_pad(static_cast<GstElement*>(pConvert), "sink");
    // The converter has one input. The first audio pad takes it, and further audio pads stay
    // unlinked.
    if (pSink && !gst_pad_is_linked(pSink))
        (void)gst_pad_link(pPad, pSink);
    if (pSink)
        gst_object_unref(pSink);
}

} // namespace

bool IsStreamPlaylistType(const CWString& strFileType)
{
    return strFileType.CompareNoCase(u"m3u") == 0 || strFileType.CompareNoCase(u"m3u8") == 0 ||
           strFileType.CompareNoCase(u"pls") == 0;
}

std::vector<std::string> ParseStreamPlaylist(const std::string& strText, bool bPls, bool bRemote)
{
    std::vector<std::pair<long, std::string>> aNumbered;
    size_t nStart = 0;
    while (nStart < strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        // The last line may lack its line feed; nStart then becomes size + 1, which ends the loop.
        // A "\r" before the line feed goes with Trimmed.
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        const std::string strLine = Trimmed(strText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
        if (strLine.empty())
            continue;
        if (!bPls) {
            // Plain lists number their entries by position, so the sort below leaves them as they
            // are. Lines starting with '#' are comments or directives.
            if (strLine.front() != '#')
                aNumbered.emplace_back(long(aNumbered.size()), strLine);
            continue;
        }
        const size_t nEquals = strLine.find('=');
        // At least one character must stand between "file" and the equals sign. "File12=x" has it
        // at index 6 and gives the number "12"; "File=x" has it at 4 and is skipped, as are lines
        // such as "Title1=x".
        if (nEquals == std::string::npos || nEquals <= 4 || !StartsWithNoCase(strLine, "file"))
            continue;
        const std::string strNumber = strLine.substr(4, nEquals - 4);
        // Only digits, and at most nine of them, so stol can neither throw nor overflow.
        if (!std::all_of(strNumber.begin(), strNumber.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) ||
            strNumber.size() > 9)
            continue;
        aNumbered.emplace_back(std::stol(strNumber), Trimmed(strLine.substr(nEquals + 1)));
    }
    // Sorted by value, so File2 comes before File10 wherever they stand in the text; entries with
    // the same number keep their order.
    std::stable_sort(aNumbered.begin(), aNumbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> aEntries;
    // A playlist from the web may name only web addresses, so it cannot point the recorder at
    // local files. A local playlist may name both.
    for (auto& [nNumber, strEntry] : aNumbered)
        if (!strEntry.empty() && (!bRemote || IsWebAddress(strEntry)))
            aEntries.push_back(std::move(strEntry));
    return aEntries;
}

std::vector<std::string> ReadStreamPlaylist(const std::string& strUrl, int nTimeoutMs)
{
    std::unique_ptr<IHttpEngine> spEngine(
        CModuleLoader::CreateInterface<IHttpEngine>(HALVORA_READER_MODULE, HALVORA_HTTP_ENGINE_ENTRY));
    if (!spEngine)
        return {};
    CPlaylistSink sink;
    SHttpTransferDesc desc;
    desc.pszUrl = strUrl.c_str();
    desc.nTimeoutMs = nTimeoutMs;
    // Any other outcome gives an empty list, even if part of the text had arrived; Start treats
    // that as a playlist without streams.
    if (spEngine->Perform(desc, sink).nOutcome != eHttpOk)
        return {};
    const CWString strType = GetFileTypeOfPath(CWString::FromUtf8(strUrl));
    // The address decides both the format and whether entries are restricted; the reply's content
    // type is not looked at.
    return ParseStreamPlaylist(sink.GetText(), strType.CompareNoCase(u"pls") == 0, IsWebAddress(strUrl));
}

bool ConvertStreamToWindowsMedia(const std::string& strUri, int nFd, const std::atomic<bool>& bStop)
{
    if (!EnsureMediaInitialized() || nFd < 0)
        return false;
    std::unique_ptr<GstElement, SGstUnref> spPipeline(gst_pipeline_new("windows-media"));
    GstElement* pDecode = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* pConvert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* pResample = gst_element_factory_make("audioresample", nullptr);
    GstElement* pEncode = gst_element_factory_make("avenc_wmav2", nullptr);
    GstElement* pMux = gst_element_factory_make("asfmux", nullptr);
    GstElement* pSink = gst_element_factory_make("fdsink", nullptr);
    GstElement* apElements[] = {pDecode, pConvert, pResample, pEncode, pMux, pSink};
    // An element is null when its plugin is not installed. The others are not in the pipeline yet,
    // so they are released one by one; after gst_bin_add the pipeline owns them and its release
    // frees them on every later return.
    if (!spPipeline || std::any_of(std::begin(apElements), std::end(apElements), [](GstElement* p) { return !p; })) {
        for (GstElement* p : apElements)
            if (p)
                gst_object_unref(p);
        return false;
    }
    // The address is a property, never part of a pipeline text.
    g_object_set(pDecode, "uri", strUri.c_str(), nullptr);
    // The descriptor is only borrowed: fdsink does not close it, which stays with the caller.
    g_object_set(pSink, "fd", nFd, nullptr);
    for (GstElement* p : apElements)
        gst_bin_add(GST_BIN(spPipeline.get()), p);
    // The decoder is left out because it has no output pads until it has looked at the stream; the
    // signal below links it then.
    if (!gst_element_link_many(pConvert, pResample, pEncode, pMux, pSink, nullptr))
        return false;
    g_signal_connect(pDecode, "pad-added", G_CALLBACK(OnDecodedPad), pConvert);
    if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        (void)gst_element_set_state(spPipeline.get(), GST_STATE_NULL);
        return false;
    }
    GstBus* pBus = gst_element_get_bus(spPipeline.get());
    bool bEnded = false, bFailed = false;
    // After a stop the muxer gets a few seconds to finish its header on the end of the stream.
    int nWaitsAfterStop = -1;
    // The counter is -1 until a stop is seen, so the loop then ends only with the stream or an
    // error. A stop sets it to 50, and 50 rounds of at most 100 ms give the muxer up to 5 seconds
    // before the loop gives up.
    while (!bEnded && !bFailed && nWaitsAfterStop != 0) {
        if (bStop.load() && nWaitsAfterStop < 0) {
            nWaitsAfterStop = 50;
            (void)gst_element_send_event(spPipeline.get(), gst_event_new_eos());
        }
        if (nWaitsAfterStop > 0)
            --nWaitsAfterStop;
        GstMessage* pMessage = gst_bus_timed_pop_filtered(pBus, 100 * GST_MSECOND,
                                                          GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        // Nothing arrived within 100 ms; going round again is what gets the stop flag looked at.
        if (!pMessage)
            continue;
        bEnded = GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_EOS;
        bFailed = GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_ERROR;
        gst_message_unref(pMessage);
    }
    gst_object_unref(pBus);
    (void)gst_element_set_state(spPipeline.get(), GST_STATE_NULL);
    // True needs both an orderly end and a file that is not empty. A stop whose wait ran out gives
    // false, although bytes may have been written.
    return bEnded && ::lseek(nFd, 0, SEEK_END) > 0;
}
