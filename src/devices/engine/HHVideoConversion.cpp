/*
 * Turns a device's conversion mode number into one of five fixed encoding profiles and checks
 * whether the installed GStreamer can produce it. A profile is one text of caps parts separated by
 * colons; the check splits it and looks up an element for the container, the video and the audio
 * part, in that order. The profiles are constants, so a pointer handed out stays valid for the
 * whole run and is not freed by the caller.
 */
#include "devices/engine/HHVideoConversion.h"

#include <string>
#include <vector>

#include "platform/media/MediaDevices.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gst/gst.h>

namespace {

constexpr char kWindowsMedia[] =
    "video/x-ms-asf,parsed=true:video/x-wmv,wmvversion=2:audio/x-wma,wmaversion=2:video/x-raw,width=320,height=240,framerate=15/1";

constexpr SHHVideoConversion kWmv{u"wmv", kWindowsMedia};
constexpr SHHVideoConversion k3gp{
    u"3gp", "video/quicktime,variant=3gpp:video/x-h263,variant=itu:audio/mpeg,mpegversion=4:video/x-raw,width=176,"
            "height=144,framerate=15/1"};
constexpr SHHVideoConversion kFlv{
    u"flv", "video/x-flv:video/x-flash-video,flvversion=1:audio/mpeg,mpegversion=1,layer=3:video/x-raw,framerate=25/1"};
constexpr SHHVideoConversion kAvi{
    u"avi", "video/x-msvideo:video/mpeg,mpegversion=4,systemstream=false:audio/mpeg,mpegversion=1,layer=3:video/x-raw,"
            "framerate=25/1"};
constexpr SHHVideoConversion kMp4{
    u"mp4",
    "video/quicktime,variant=iso:video/x-h263,variant=itu:audio/mpeg,mpegversion=4:video/x-raw,width=352,height=288,"
    "framerate=25/1"};

} // namespace

const SHHVideoConversion* FindHHVideoConversion(int nMode)
{
    switch (nMode) {
    case 0:
        return nullptr;
    case 1:
    case 3:
        return &kWmv;
    case 2:
        return &k3gp;
    case 7:
        return &kFlv;
    case 8:
    case 10:
        return &kAvi;
    default:
        // Numbers without a case of their own end here, negative ones too: 4, 5, 6 and 9 give MP4
        // just as 11 does.
        return &kMp4;
    }
}

namespace {

// Whether an element of the kind makes the caps on its source pad.
bool HasElementFor(GstElementFactoryListType nKind, const std::string& strCaps)
{
    GstCaps* pCaps = gst_caps_from_string(strCaps.c_str());
    // Caps that do not parse count as having no element, so a mistyped profile part is reported as
    // missing.
    if (!pCaps)
        return false;
    // The lowest rank lets in elements that automatic selection would pass over. FALSE in the
    // filter accepts a pad whose caps merely overlap the wanted ones instead of requiring it to
    // cover them fully.
    GList* pFactories = gst_element_factory_list_get_elements(nKind, GST_RANK_NONE);
    GList* pMatching = gst_element_factory_list_filter(pFactories, pCaps, GST_PAD_SRC, FALSE);
    const bool bFound = pMatching != nullptr;
    gst_plugin_feature_list_free(pMatching);
    gst_plugin_feature_list_free(pFactories);
    gst_caps_unref(pCaps);
    return bFound;
}

} // namespace

CWString FindMissingHHVideoElements(const SHHVideoConversion& conversion)
{
    if (!EnsureMediaInitialized())
        return u"GStreamer";
    std::vector<std::string> astrParts;
    const std::string strProfile = conversion.pszProfile;
    // For "video/x-flv:video/x-flash-video,..." the first colon is at 11, so the first part is the
    // 11 characters before it and the next search starts at 12. The last part has no colon and
    // ends the loop.
    for (size_t nFrom = 0;;) {
        const size_t nColon = strProfile.find(':', nFrom);
        astrParts.push_back(strProfile.substr(nFrom, nColon == std::string::npos ? std::string::npos : nColon - nFrom));
        if (nColon == std::string::npos)
            break;
        nFrom = nColon + 1;
    }
    const struct {
        const char* pszWhat;
        GstElementFactoryListType nKind;
    } kParts[] = {
        {"muxer", GST_ELEMENT_FACTORY_TYPE_MUXER},
        {"video encoder", GST_ELEMENT_FACTORY_TYPE_ENCODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO},
        {"audio encoder", GST_ELEMENT_FACTORY_TYPE_ENCODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO},
    };
    std::string strMissing;
    // Parts pair with kParts by position. The fourth part, the raw video restriction, has no
    // partner there and is not checked.
    for (size_t i = 0; i < std::size(kParts) && i < astrParts.size(); ++i) {
        if (HasElementFor(kParts[i].nKind, astrParts[i]))
            continue;
        if (!strMissing.empty())
            strMissing += "; ";
        strMissing += std::string(kParts[i].pszWhat) + " for " + astrParts[i];
    }
    return CWString::FromUtf8(strMissing);
}
