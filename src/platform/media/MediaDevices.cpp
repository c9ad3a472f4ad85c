/*
 * Lists media devices and filters as monikers, each made of a factory name, a device string and
 * display properties. Categories that begin with "Filter/" and the two filter lists walk the
 * GStreamer registry through MediaDevicesFilters, which applies a test to each factory's class
 * text; other categories ask a device monitor, and each device found is turned into a moniker by
 * way of a temporary element. The enumerations and factory lookups go through
 * EnsureMediaInitialized first and come back empty or false when GStreamer cannot start.
 */
#include "platform/media/MediaDevices.h"

#include <mutex>
#include <string>

#include "platform/media/GstHandles.h"

namespace {

using CMediaDevicesFactoryList = std::unique_ptr<GList, decltype(&gst_plugin_feature_list_free)>;

// The parts of a class text ("Codec/Decoder/Audio"): all of the wanted parts must be present.
bool MediaDevicesKlassHasAll(const char* pszKlass, const std::string& strWanted)
{
    if (!pszKlass)
        return false;
    // The slashes at both ends make parts match whole: "/Decoder/" is found in
    // "/Codec/Decoder/Audio/", but "/Code/" is not. The order of the parts does not matter.
    const std::string strKlass = std::string("/") + pszKlass + "/";
    size_t nStart = 0;
    // The bound includes the size itself, so an empty wanted text is still tested once, as "//",
    // and matches no ordinary class text. After the last part nStart is size + 1 and the loop
    // ends.
    while (nStart <= strWanted.size()) {
        size_t nEnd = strWanted.find('/', nStart);
        if (nEnd == std::string::npos)
            nEnd = strWanted.size();
        const std::string strPart = "/" + strWanted.substr(nStart, nEnd - nStart) + "/";
        if (strKlass.find(strPart) == std::string::npos)
            return false;
        nStart = nEnd + 1;
    }
    return true;
}

bool MediaDevicesKlassHas(const char* pszKlass, const char* pszPart)
{
    return MediaDevicesKlassHasAll(pszKlass, pszPart);
}

bool MediaDevicesHasPadTemplates(GstElementFactory* pFactory)
{
    bool bSink = false;
    bool bSource = false;
    // Read from the factory, so no element has to be created. The list belongs to the factory and
    // must not be freed here.
    for (const GList* p = gst_element_factory_get_static_pad_templates(pFactory); p; p = p->next) {
        const auto* pTemplate = static_cast<const GstStaticPadTemplate*>(p->data);
        bSink = bSink || pTemplate->direction == GST_PAD_SINK;
        bSource = bSource || pTemplate->direction == GST_PAD_SRC;
    }
    return bSink && bSource;
}

CMediaMonikerPtr MediaDevicesFilterMoniker(GstElementFactory* pFactory)
{
    const CWString strFactory = CWString::FromUtf8(GST_OBJECT_NAME(pFactory));
    const char* pszLong = gst_element_factory_get_metadata(pFactory, GST_ELEMENT_METADATA_LONGNAME);
    // The device string stays empty: a filter is fully named by its factory.
    return std::make_shared<const CMediaMoniker>(
        strFactory, CWString(),
        CMediaMoniker::CProperties{{u"FriendlyName", CWString::FromUtf8(pszLong ? pszLong : "")}});
}

// Every element factory that passes the test, by rank (highest first) and then name.
template <typename TTest>
std::vector<CMediaMonikerPtr> MediaDevicesFilters(const TTest& test)
{
    std::vector<CMediaMonikerPtr> aMonikers;
    if (!EnsureMediaInitialized())
        return aMonikers;
    // The lowest rank is asked for, so elements that automatic plugging would pass over are listed
    // as well.
    CMediaDevicesFactoryList list(gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_ANY, GST_RANK_NONE),
                                  &gst_plugin_feature_list_free);
    // Sorting can change the head of the list, so the owner lets go of the old head and takes the
    // new one.
    list.reset(g_list_sort(list.release(), gst_plugin_feature_rank_compare_func));
    for (GList* p = list.get(); p; p = p->next) {
        auto* pFactory = GST_ELEMENT_FACTORY(p->data);
        if (test(pFactory, gst_element_factory_get_metadata(pFactory, GST_ELEMENT_METADATA_KLASS)))
            aMonikers.push_back(MediaDevicesFilterMoniker(pFactory));
    }
    return aMonikers;
}

CWString MediaDevicesProperty(const GstStructure* pProperties, const char* pszName)
{
    const char* psz = pProperties ? gst_structure_get_string(pProperties, pszName) : nullptr;
    return psz ? CWString::FromUtf8(psz) : CWString();
}

CMediaMonikerPtr MediaDevicesDeviceMoniker(GstDevice* pDevice)
{
    // The element is made only to learn its factory and its "device" value, and goes when the
    // function returns.
    CGstElementPtr spElement(gst_device_create_element(pDevice, nullptr));
    if (!spElement)
        return nullptr;
    // A new element comes with a floating reference; sinking it turns it into the one that
    // spElement gives back.
    gst_object_ref_sink(spElement.get());
    GstElementFactory* pFactory = gst_element_get_factory(spElement.get());
    if (!pFactory)
        return nullptr;
    CWString strDevice;
    // Not every source has this property, and asking GObject for a missing one logs a warning. The
    // string returned is ours to free, hence spDevice.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(spElement.get()), "device")) {
        gchar* pszDevice = nullptr;
        g_object_get(spElement.get(), "device", &pszDevice, nullptr);
        CGCharPtr spDevice(pszDevice);
        if (pszDevice)
            strDevice = CWString::FromUtf8(pszDevice);
    }
    CMediaMoniker::CProperties aProperties;
    CGCharPtr spName(gst_device_get_display_name(pDevice));
    aProperties.emplace_back(u"FriendlyName", CWString::FromUtf8(spName ? spName.get() : ""));
    std::unique_ptr<GstStructure, decltype(&gst_structure_free)> spProperties(gst_device_get_properties(pDevice),
                                                                              &gst_structure_free);
    const CWString strDescription = MediaDevicesProperty(spProperties.get(), "device.description");
    if (strDescription.IsNotEmpty())
        aProperties.emplace_back(u"Description", strDescription);
    // The first key with a text wins, so a device with both "api.v4l2.path" and "object.path" gets
    // the former. With none of them it has no "DevicePath".
    for (const char* pszPath : {"device.path", "api.v4l2.path", "api.alsa.path", "device.string", "object.path"}) {
        const CWString strPath = MediaDevicesProperty(spProperties.get(), pszPath);
        if (strPath.IsNotEmpty()) {
            aProperties.emplace_back(u"DevicePath", strPath);
            break;
        }
    }
    return std::make_shared<const CMediaMoniker>(CWString::FromUtf8(GST_OBJECT_NAME(pFactory)), strDevice,
                                                 std::move(aProperties));
}

class CMediaDevicesSystemSource : public IMediaDeviceSource {
public:
    std::vector<CMediaMonikerPtr> EnumCategory(const CWString& strCategory) override
    {
        const std::string strWanted = strCategory.ToUtf8();
        // The prefix alone decides between registry and device monitor: "Filter/Effect/Audio" goes
        // to the registry, "Audio/Source" to the monitor.
        if (strCategory.StartsWith(u"Filter/", ECase::Sensitive)) {
            return MediaDevicesFilters(
                [&](GstElementFactory*, const char* pszKlass) { return MediaDevicesKlassHasAll(pszKlass, strWanted); });
        }
        std::vector<CMediaMonikerPtr> aMonikers;
        if (strCategory.IsEmpty() || !EnsureMediaInitialized())
            return aMonikers;
        CGstObjectPtr<GstDeviceMonitor> spMonitor(gst_device_monitor_new());
        gst_device_monitor_add_filter(spMonitor.get(), strWanted.c_str(), nullptr);
        // The monitor is never started, so this call probes for the devices present now.
        GList* pDevices = gst_device_monitor_get_devices(spMonitor.get());
        for (GList* p = pDevices; p; p = p->next) {
            // A device that yields no element or no factory is left out, since nothing could open
            // it later.
            if (auto spMoniker = MediaDevicesDeviceMoniker(GST_DEVICE(p->data)))
                aMonikers.push_back(std::move(spMoniker));
        }
        g_list_free_full(pDevices, gst_object_unref);
        return aMonikers;
    }

    std::vector<CMediaMonikerPtr> EnumTransformFilters(bool bAudioOnly) override
    {
        return MediaDevicesFilters([bAudioOnly](GstElementFactory* pFactory, const char* pszKlass) {
            const bool bTransform = MediaDevicesKlassHas(pszKlass, "Decoder") ||
                                    MediaDevicesKlassHas(pszKlass, "Demuxer") ||
                                    MediaDevicesKlassHas(pszKlass, "Parser") ||
                                    MediaDevicesKlassHas(pszKlass, "Converter") ||
                                    MediaDevicesKlassHas(pszKlass, "Effect");
            if (!bTransform || !MediaDevicesHasPadTemplates(pFactory))
                return false;
            // Only a class that names video or images is dropped. A plain "Codec/Demuxer" names
            // neither and stays in the audio-only list.
            if (bAudioOnly && (MediaDevicesKlassHas(pszKlass, "Video") || MediaDevicesKlassHas(pszKlass, "Image")))
                return false;
            return true;
        });
    }
};

} // namespace

IMediaDeviceSource& GetSystemMediaDeviceSource()
{
    // Holds no state of its own, so all callers can share the one object.
    static CMediaDevicesSystemSource s_source;
    return s_source;
}

std::vector<CMediaMonikerPtr> EnumMediaSourceFilters()
{
    return MediaDevicesFilters([](GstElementFactory* pFactory, const char* pszKlass) {
        return MediaDevicesKlassHas(pszKlass, "Source") && gst_element_factory_get_uri_type(pFactory) == GST_URI_SRC &&
               gst_element_factory_get_uri_protocols(pFactory) != nullptr;
    });
}

bool EnsureMediaInitialized()
{
    static std::once_flag s_once;
    static bool s_bStarted = false;
    // Callers that arrive during the first call wait for its result. A failure is remembered and
    // not tried again.
    std::call_once(s_once, [] { s_bStarted = gst_init_check(nullptr, nullptr, nullptr); });
    return s_bStarted;
}

bool MediaFactoryExists(const CWString& strFactory)
{
    if (strFactory.IsEmpty() || !EnsureMediaInitialized())
        return false;
    CGstObjectPtr<GstElementFactory> spFactory(gst_element_factory_find(strFactory.ToUtf8().c_str()));
    return spFactory != nullptr;
}

CWString GetMediaFactoryLongName(const CWString& strFactory)
{
    if (strFactory.IsEmpty() || !EnsureMediaInitialized())
        return CWString();
    CGstObjectPtr<GstElementFactory> spFactory(gst_element_factory_find(strFactory.ToUtf8().c_str()));
    if (!spFactory)
        return CWString();
    // The text belongs to the factory, so it is read while spFactory still holds it.
    const char* pszLong = gst_element_factory_get_metadata(spFactory.get(), GST_ELEMENT_METADATA_LONGNAME);
    return CWString::FromUtf8(pszLong ? pszLong : "");
}
