/*
 * Plays one audio track of a CD, or of a disc image with a cue sheet, as a GStreamer source
 * element. MakeCdTrackUri packs the track number and the disc's path into one address, and the
 * scheme in that address leads GStreamer to the element, so RegisterCdTrackSource has to run
 * first. The element keeps the address when it is set, and parses it again at start to open the
 * disc and find the track's sector range. From then on the next sector to read is the shared
 * state: seeking moves it, and each buffer produced advances it until the range ends.
 */
#include "modules/player/PlayerCdTrackSource.h"

#include <cdio/cdio.h>
#include <gst/audio/audio.h>
#include <gst/base/gstbasesrc.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

namespace {

constexpr char kCdTrackScheme[] = "halvora-cdtrack";
constexpr char kCdTrackElement[] = "halvoracdtracksource";
// A sector is 2352 bytes, or 588 stereo frames of 16 bits, and 44100 / 588 = 75. It is 64 bits
// wide so that products with GST_SECOND don't overflow.
constexpr gint64 kSectorsPerSecond = 75;
// About a fifth of a second a buffer, as the decoders give.
constexpr lsn_t kSectorsPerBuffer = 15;

struct HalvoraCdTrackSource {
    // Has to stay the first member: GObject casts the same pointer to the base type and back.
    GstBaseSrc parent;
    // Owned copy, null until an address is set and freed in CdTrackFinalize.
    gchar* pszUri;
    // Open only between a successful start and the stop, null otherwise.
    CdIo_t* pCdio;
    lsn_t nFirst; // the track's first sector
    lsn_t nEnd;   // one past its last
    lsn_t nNext;  // the next to read
};

struct HalvoraCdTrackSourceClass {
    GstBaseSrcClass parentClass;
};

GstStaticPadTemplate s_cdTrackPad = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format=(string)S16LE, layout=(string)interleaved, "
                    "rate=(int)44100, channels=(int)2, channel-mask=(bitmask)0x3"));

// Declared ahead because the type macro below names it before its definition.
void CdTrackUriHandlerInit(gpointer pInterface, gpointer pData);

// Generates halvora_cd_track_source_get_type and the parent class pointer, and expects the
// class_init and init functions further down under exactly this prefix.
G_DEFINE_TYPE_WITH_CODE(HalvoraCdTrackSource, halvora_cd_track_source, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, CdTrackUriHandlerInit))

struct SCdTrackAddress {
    int nTrack = 0;
    std::string strSource; // a local path
};

std::optional<SCdTrackAddress> ParseCdTrackUri(std::string_view strUri)
{
    const std::string strPrefix = std::string(kCdTrackScheme) + ":";
    if (strUri.substr(0, strPrefix.size()) != strPrefix)
        return std::nullopt;
    strUri.remove_prefix(strPrefix.size());
    const size_t nColon = strUri.find(':');
    if (nColon == 0 || nColon > 2 || nColon == std::string_view::npos)
        return std::nullopt;
    SCdTrackAddress address;
    for (char ch : strUri.substr(0, nColon)) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        address.nTrack = address.nTrack * 10 + (ch - '0');
    }
    const std::string strFileUri(strUri.substr(nColon + 1));
    CGCharPtr spPath(g_filename_from_uri(strFileUri.c_str(), nullptr, nullptr));
    if (!spPath || address.nTrack < 1 || address.nTrack > 99)
        return std::nullopt;
    address.strSource = spPath.get();
    return address;
}

bool IsCueSheetPath(const std::string& strPath)
{
    // The path must be longer than the extension itself; upper and lower case are alike.
    return strPath.size() > 4 && g_ascii_strcasecmp(strPath.c_str() + strPath.size() - 4, ".cue") == 0;
}

void CdTrackFinalize(GObject* pObject)
{
    g_free(reinterpret_cast<HalvoraCdTrackSource*>(pObject)->pszUri);
    G_OBJECT_CLASS(halvora_cd_track_source_parent_class)->finalize(pObject);
}

// Opens the disc and sets the sector range that CdTrackCreate, CdTrackDoSeek and CdTrackQuery rely
// on. A cue sheet is opened as an image, anything else as a device.
gboolean CdTrackStart(GstBaseSrc* pBase)
{
    auto* pSource = reinterpret_cast<HalvoraCdTrackSource*>(pBase);
    const std::optional<SCdTrackAddress> address = ParseCdTrackUri(pSource->pszUri ? pSource->pszUri : "");
    if (!address) {
        GST_ELEMENT_ERROR(pBase, RESOURCE, NOT_FOUND, ("No CD track address was given"), (nullptr));
        return FALSE;
    }
    pSource->pCdio = IsCueSheetPath(address->strSource) ? cdio_open_cue(address->strSource.c_str())
                                                        : cdio_open(address->strSource.c_str(), DRIVER_DEVICE);
    if (!pSource->pCdio) {
        GST_ELEMENT_ERROR(pBase, RESOURCE, OPEN_READ, ("There is no disc in %s", address->strSource.c_str()),
                          (nullptr));
        return FALSE;
    }
    const auto nTrack = track_t(address->nTrack);
    const track_t nFirstTrack = cdio_get_first_track_num(pSource->pCdio);
    const track_t nTracks = cdio_get_num_tracks(pSource->pCdio);
    // A disc's numbering need not begin at 1: with first track 5 and three tracks, 5 to 7 are
    // accepted. Data tracks are refused, as they hold no samples.
    const bool bAudioTrack = nFirstTrack != CDIO_INVALID_TRACK && nTrack >= nFirstTrack &&
                             nTrack < nFirstTrack + nTracks &&
                             cdio_get_track_format(pSource->pCdio, nTrack) == TRACK_FORMAT_AUDIO;
    pSource->nFirst = bAudioTrack ? cdio_get_track_lsn(pSource->pCdio, nTrack) : CDIO_INVALID_LSN;
    // The library gives the last sector inclusively; one more makes the range half-open, so that
    // end minus first is the length.
    pSource->nEnd = bAudioTrack ? cdio_get_track_last_lsn(pSource->pCdio, nTrack) + 1 : CDIO_INVALID_LSN;
    if (pSource->nFirst == CDIO_INVALID_LSN || pSource->nEnd <= pSource->nFirst) {
        // A failed start is not stopped: the disc is let go here.
        cdio_destroy(pSource->pCdio);
        pSource->pCdio = nullptr;
        GST_ELEMENT_ERROR(pBase, RESOURCE, NOT_FOUND, ("The disc has no audio track %d", address->nTrack), (nullptr));
        return FALSE;
    }
    pSource->nNext = pSource->nFirst;
    return TRUE;
}

gboolean CdTrackStop(GstBaseSrc* pBase)
{
    auto* pSource = reinterpret_cast<HalvoraCdTrackSource*>(pBase);
    if (pSource->pCdio)
        cdio_destroy(pSource->pCdio);
    pSource->pCdio = nullptr;
    return TRUE;
}

gboolean CdTrackIsSeekable(GstBaseSrc*)
{
    return TRUE;
}

// The element works in time format, so the segment's start is in nanoseconds. It is rounded down
// to a whole sector: 2.5 s gives 187.5, hence sector 187 of the track. A position past the end is
// clamped to the end, where the next CdTrackCreate reports the end of the stream.
gboolean CdTrackDoSeek(GstBaseSrc* pBase, GstSegment* pSegment)
{
    auto* pSource = reinterpret_cast<HalvoraCdTrackSource*>(pBase);
    const gint64 nSector = gint64(pSegment->start) * kSectorsPerSecond / GST_SECOND;
    pSource->nNext = lsn_t(std::clamp<gint64>(pSource->nFirst + nSector, pSource->nFirst, pSource->nEnd));
    pSegment->time = pSegment->start;
    return TRUE;
}

gboolean CdTrackQuery(GstBaseSrc* pBase, GstQuery* pQuery)
{
    auto* pSource = reinterpret_cast<HalvoraCdTrackSource*>(pBase);
    // The range means something only while a disc is open. Other queries, and durations in other
    // formats, go to the base class.
    if (GST_QUERY_TYPE(pQuery) == GST_QUERY_DURATION && pSource->pCdio) {
        GstFormat eFormat = GST_FORMAT_UNDEFINED;
        gst_query_parse_duration(pQuery, &eFormat, nullptr);
        if (eFormat == GST_FORMAT_TIME) {
            // Multiplied before dividing, since a sector's 13333333.3 ns would lose its fraction
            // each time: 18000 sectors give exactly 240 s.
            gst_query_set_duration(pQuery, GST_FORMAT_TIME,
                                   gint64(pSource->nEnd - pSource->nFirst) * GST_SECOND / kSectorsPerSecond);
            return TRUE;
        }
    }
    return GST_BASE_SRC_CLASS(halvora_cd_track_source_parent_class)->query(pBase, pQuery);
}

// The offset and size asked for are ignored; the position comes from nNext alone.
GstFlowReturn CdTrackCreate(GstBaseSrc* pBase, guint64, guint, GstBuffer** ppBuffer)
{
    auto* pSource = reinterpret_cast<HalvoraCdTrackSource*>(pBase);
    if (pSource->nNext >= pSource->nEnd)
        return GST_FLOW_EOS;
    // The last buffer may be shorter: a track of 100 sectors gives six buffers of 15 and one of
    // 10.
    const lsn_t nCount = std::min(kSectorsPerBuffer, pSource->nEnd - pSource->nNext);
    GstBuffer* pBuffer = gst_buffer_new_allocate(nullptr, gsize(nCount) * CDIO_CD_FRAMESIZE_RAW, nullptr);
    GstMapInfo map;
    if (!gst_buffer_map(pBuffer, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(pBuffer);
        return GST_FLOW_ERROR;
    }
    const driver_return_code_t eRead = cdio_read_audio_sectors(pSource->pCdio, map.data, pSource->nNext, nCount);
    gst_buffer_unmap(pBuffer, &map);
    if (eRead != DRIVER_OP_SUCCESS) {
        gst_buffer_unref(pBuffer);
        GST_ELEMENT_ERROR(pBase, RESOURCE, READ, ("The disc's sector %d cannot be read", int(pSource->nNext)),
                          (nullptr));
        return GST_FLOW_ERROR;
    }
    // Counted from the track's start, not the disc's, so it agrees with the times used for seeking
    // and duration.
    GST_BUFFER_PTS(pBuffer) = gint64(pSource->nNext - pSource->nFirst) * GST_SECOND / kSectorsPerSecond;
    GST_BUFFER_DURATION(pBuffer) = gint64(nCount) * GST_SECOND / kSectorsPerSecond;
    // Moved only after a successful read, so the error above names the sector where the failed
    // read began.
    pSource->nNext += nCount;
    *ppBuffer = pBuffer;
    return GST_FLOW_OK;
}

void halvora_cd_track_source_class_init(HalvoraCdTrackSourceClass* pClass)
{
    G_OBJECT_CLASS(pClass)->finalize = &CdTrackFinalize;
    GstElementClass* pElementClass = GST_ELEMENT_CLASS(pClass);
    gst_element_class_add_static_pad_template(pElementClass, &s_cdTrackPad);
    gst_element_class_set_static_metadata(pElementClass, "CD track source", "Source/Audio",
                                          "Reads an audio CD track's sectors", "Halvora");
    GstBaseSrcClass* pBaseClass = GST_BASE_SRC_CLASS(pClass);
    pBaseClass->start = &CdTrackStart;
    pBaseClass->stop = &CdTrackStop;
    pBaseClass->is_seekable = &CdTrackIsSeekable;
    pBaseClass->do_seek = &CdTrackDoSeek;
    pBaseClass->query = &CdTrackQuery;
    pBaseClass->create = &CdTrackCreate;
}

void halvora_cd_track_source_init(HalvoraCdTrackSource* pSource)
{
    pSource->pszUri = nullptr;
    pSource->pCdio = nullptr;
    pSource->nFirst = pSource->nEnd = pSource->nNext = 0;
    // Makes the base class keep its segments in time rather than bytes, which CdTrackDoSeek and
    // the buffer timestamps depend on.
    gst_base_src_set_format(GST_BASE_SRC(pSource), GST_FORMAT_TIME);
}

GstURIType CdTrackGetType(GType)
{
    return GST_URI_SRC;
}

const gchar* const* CdTrackGetProtocols(GType)
{
    // Static because GStreamer reads the list after the return; the null ends it.
    static const gchar* const s_apszProtocols[] = {kCdTrackScheme, nullptr};
    return s_apszProtocols;
}

// The caller owns the returned copy, which is null when no address was set.
gchar* CdTrackGetUri(GstURIHandler* pHandler)
{
    return g_strdup(reinterpret_cast<HalvoraCdTrackSource*>(pHandler)->pszUri);
}

// Parses the address only to check it; a refused one leaves the previous address in place.
gboolean CdTrackSetUri(GstURIHandler* pHandler, const gchar* pszUri, GError** ppError)
{
    if (!ParseCdTrackUri(pszUri ? pszUri : "")) {
        g_set_error(ppError, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "Not a CD track address: %s", pszUri);
        return FALSE;
    }
    auto* pSource = reinterpret_cast<HalvoraCdTrackSource*>(pHandler);
    g_free(pSource->pszUri);
    pSource->pszUri = g_strdup(pszUri);
    return TRUE;
}

void CdTrackUriHandlerInit(gpointer pInterface, gpointer)
{
    auto* pHandler = static_cast<GstURIHandlerInterface*>(pInterface);
    pHandler->get_type = &CdTrackGetType;
    pHandler->get_protocols = &CdTrackGetProtocols;
    pHandler->get_uri = &CdTrackGetUri;
    pHandler->set_uri = &CdTrackSetUri;
}

// NN of ".../TrackNN.cda".
int TrackNumberOfFile(const CWString& strPath)
{
    const std::string strName = strPath.ToUtf8();
    const size_t nSlash = strName.rfind('/');
    const std::string_view strFile = std::string_view(strName).substr(nSlash == std::string::npos ? 0 : nSlash + 1);
    // "Track07.cda" has 11 characters: five of name, two digits and four of extension. The view
    // runs to the end of strName, so the extension compare finds its terminating null.
    if (strFile.size() != 11 || g_ascii_strncasecmp(strFile.data(), "track", 5) != 0 ||
        g_ascii_strcasecmp(strFile.data() + 7, ".cda") != 0)
        return 0;
    const char chTens = strFile[5];
    const char chOnes = strFile[6];
    if (chTens < '0' || chTens > '9' || chOnes < '0' || chOnes > '9')
        return 0;
    return (chTens - '0') * 10 + (chOnes - '0');
}

} // namespace

void RegisterCdTrackSource()
{
    // Only our own scheme leads to it, so its rank takes nothing from the others.
    (void)gst_element_register(nullptr, kCdTrackElement, GST_RANK_PRIMARY, halvora_cd_track_source_get_type());
}

// Gives nothing unless the file name holds a track number of at least 1 and the source is an
// absolute path to an existing block device or a regular .cue file. stat follows links, so a link
// to the drive works too.
std::optional<std::string> MakeCdTrackUri(const CWString& strTrackPath, const CWString& strReadSource)
{
    const int nTrack = TrackNumberOfFile(strTrackPath);
    const std::string strSource = strReadSource.ToUtf8();
    struct stat info {};
    if (nTrack < 1 || strSource.empty() || strSource[0] != '/' || stat(strSource.c_str(), &info) != 0)
        return std::nullopt;
    const bool bCueSheet = S_ISREG(info.st_mode) && IsCueSheetPath(strSource);
    if (!bCueSheet && !S_ISBLK(info.st_mode))
        return std::nullopt;
    CGCharPtr spFileUri(gst_filename_to_uri(strSource.c_str(), nullptr));
    if (!spFileUri)
        return std::nullopt;
    return std::string(kCdTrackScheme) + ":" + (nTrack < 10 ? "0" : "") + std::to_string(nTrack) + ":" +
           spFileUri.get();
}
