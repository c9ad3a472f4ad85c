/*
 * Wraps a source element picked by name in a bin that playbin can make from an address alone.
 * MakeChosenSourceUri tests a factory and writes its name in front of the file's address; when
 * GStreamer hands that address back, ChosenSourceSetUri cuts off the scheme, MakeReader makes and
 * sets up the element, and its pad becomes the bin's output. Both ends share the tests for how a
 * factory takes a file. RegisterChosenSource has to run before such an address is played, and one
 * bin serves one address for its whole life.
 */
#include "modules/player/PlayerChosenSource.h"

#include <string_view>

namespace {

constexpr char kChosenSourceScheme[] = "halvora-source";
constexpr char kChosenSourceElement[] = "halvorachosensource";

struct HalvoraChosenSource {
    // The parent instance must stay the first member: GObject allocates this struct as a GstBin,
    // and the functions below cast between the two pointers.
    GstBin parent;
    // Null until an address has been accepted; after that it also marks the bin as taken.
    GstElement* pReader; // owned by the bin
    gchar* pszUri;
};

struct HalvoraChosenSourceClass {
    GstBinClass parentClass;
};

// Any caps are allowed because the format depends on the reader. The ghost pad is built from the
// template of this name, so the two must keep the same "src".
GstStaticPadTemplate s_chosenSourcePad = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                                                 GST_STATIC_CAPS_ANY);

// Declared ahead because the type macro below names it, while its body needs the handlers defined
// further down.
void ChosenSourceUriHandlerInit(gpointer pInterface, gpointer pData);

// The macro generates halvora_chosen_source_get_type and the parent class pointer, and expects the
// class_init and init functions under exactly these prefixed names.
G_DEFINE_TYPE_WITH_CODE(HalvoraChosenSource, halvora_chosen_source, GST_TYPE_BIN,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, ChosenSourceUriHandlerInit))

void ChosenSourceFinalize(GObject* pObject)
{
    // g_free accepts null, so a bin that never got an address ends the same way. The parent's
    // finalize comes last, because it releases the instance itself.
    g_free(reinterpret_cast<HalvoraChosenSource*>(pObject)->pszUri);
    G_OBJECT_CLASS(halvora_chosen_source_parent_class)->finalize(pObject);
}

void halvora_chosen_source_class_init(HalvoraChosenSourceClass* pClass)
{
    G_OBJECT_CLASS(pClass)->finalize = &ChosenSourceFinalize;
    GstElementClass* pElementClass = GST_ELEMENT_CLASS(pClass);
    gst_element_class_add_static_pad_template(pElementClass, &s_chosenSourcePad);
    gst_element_class_set_static_metadata(pElementClass, "Chosen source", "Source/File",
                                          "Reads a file through the source element chosen for its type", "Halvora");
}

void halvora_chosen_source_init(HalvoraChosenSource* pSource)
{
    pSource->pReader = nullptr;
    pSource->pszUri = nullptr;
}

// Looks the property up on the class, so no element has to be made. The class reference may create
// the class and is given back before returning.
bool ElementHasLocation(GType type)
{
    auto* pClass = static_cast<GObjectClass*>(g_type_class_ref(type));
    const bool bHas = pClass && g_object_class_find_property(pClass, "location") != nullptr;
    if (pClass)
        g_type_class_unref(pClass);
    return bHas;
}

// Schemes are compared without regard to case, as addresses allow. A factory that is no source, or
// lists no protocols, gives false.
bool FactoryTakesProtocol(GstElementFactory* pFactory, const char* pszProtocol)
{
    if (gst_element_factory_get_uri_type(pFactory) != GST_URI_SRC)
        return false;
    const gchar* const* ppszProtocols = gst_element_factory_get_uri_protocols(pFactory);
    for (; ppszProtocols && *ppszProtocols; ++ppszProtocols) {
        if (g_ascii_strcasecmp(*ppszProtocols, pszProtocol) == 0)
            return true;
    }
    return false;
}

// A file source that takes no file address reads the path given as its location.
bool FactoryTakesFilePath(GstElementFactory* pFactory)
{
    const char* pszClass = gst_element_factory_get_metadata(pFactory, GST_ELEMENT_METADATA_KLASS);
    if (!pszClass || std::string_view(pszClass).find("Source/File") == std::string_view::npos)
        return false;
    // The registry can know a factory whose plug-in is not loaded yet, and its element type is
    // only there after loading. Loading may return another object, so the type is asked of that
    // one.
    CGstObjectPtr<GstPluginFeature> spLoaded(gst_plugin_feature_load(GST_PLUGIN_FEATURE(pFactory)));
    return spLoaded && ElementHasLocation(gst_element_factory_get_element_type(GST_ELEMENT_FACTORY(spLoaded.get())));
}

// Reads the pad templates kept in the registry. The output is needed as soon as the reader is
// made, so a factory whose source pads only appear later does not count.
bool FactoryHasAlwaysSource(GstElementFactory* pFactory)
{
    for (const GList* p = gst_element_factory_get_static_pad_templates(pFactory); p; p = p->next) {
        const auto* pTemplate = static_cast<const GstStaticPadTemplate*>(p->data);
        if (pTemplate->direction == GST_PAD_SRC && pTemplate->presence == GST_PAD_ALWAYS)
            return true;
    }
    return false;
}

// The reader for "FACTORY:URI": it takes the address, or else the file's path as its location.
GstElement* MakeReader(std::string_view strRest, GError** ppError)
{
    const size_t nColon = strRest.find(':');
    if (nColon == std::string_view::npos)
        return nullptr;
    const std::string strFactory(strRest.substr(0, nColon));
    const std::string strUri(strRest.substr(nColon + 1));
    GstElement* pReader = gst_element_factory_make(strFactory.c_str(), nullptr);
    if (!pReader)
        return nullptr;
    CGCharPtr spProtocol(gst_uri_get_protocol(strUri.c_str()));
    GstElementFactory* pFactory = gst_element_get_factory(pReader);
    bool bSet = false;
    // The address is preferred; the path is tried only for a factory that does not take this
    // scheme. A handler that refuses the address is not given the path afterwards.
    if (GST_IS_URI_HANDLER(pReader) && spProtocol && FactoryTakesProtocol(pFactory, spProtocol.get())) {
        bSet = gst_uri_handler_set_uri(GST_URI_HANDLER(pReader), strUri.c_str(), ppError);
    } else if (spProtocol && std::string_view(spProtocol.get()) == "file" && FactoryTakesFilePath(pFactory)) {
        CGCharPtr spPath(g_filename_from_uri(strUri.c_str(), nullptr, nullptr));
        if (spPath) {
            g_object_set(pReader, "location", spPath.get(), nullptr);
            bSet = true;
        }
    }
    if (!bSet) {
        // A new element holds only a floating reference; sinking it first makes it an ordinary
        // one, which the unref then releases.
        gst_object_unref(gst_object_ref_sink(pReader));
        return nullptr;
    }
    return pReader;
}

gboolean ChosenSourceSetUri(GstURIHandler* pHandler, const gchar* pszUri, GError** ppError)
{
    auto* pSource = reinterpret_cast<HalvoraChosenSource*>(pHandler);
    // A bin is made for each address: its reader stays with the address it was made for.
    if (pSource->pReader) {
        g_set_error(ppError, GST_URI_ERROR, GST_URI_ERROR_BAD_STATE, "The source already reads %s", pSource->pszUri);
        return FALSE;
    }
    const std::string_view strUri(pszUri ? pszUri : "");
    const std::string strPrefix = std::string(kChosenSourceScheme) + ":";
    GstElement* pReader = strUri.substr(0, strPrefix.size()) == strPrefix
                              ? MakeReader(strUri.substr(strPrefix.size()), ppError)
                              : nullptr;
    if (!pReader) {
        // A reader that refused the address may have set its own error already. That one is kept,
        // since a GError must not be written over.
        if (ppError && !*ppError)
            g_set_error(ppError, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "No source element can read %s", pszUri);
        return FALSE;
    }
    // The bin takes over the floating reference here, so from now on the reader is dropped with
    // gst_bin_remove.
    gst_bin_add(GST_BIN(pSource), pReader);
    CGstPadPtr spTarget(gst_element_get_static_pad(pReader, "src"));
    GstPadTemplate* pTemplate = gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(pSource), "src");
    GstPad* pGhost = spTarget ? gst_ghost_pad_new_from_template("src", spTarget.get(), pTemplate) : nullptr;
    if (!pGhost || !gst_element_add_pad(GST_ELEMENT(pSource), pGhost)) {
        gst_bin_remove(GST_BIN(pSource), pReader);
        g_set_error(ppError, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "The source element of %s has no output", pszUri);
        return FALSE;
    }
    // Recorded only once the output exists: a refused address leaves both members null and the bin
    // free for another try.
    pSource->pReader = pReader;
    pSource->pszUri = g_strdup(pszUri);
    // A bin deactivates its outputs on its way to READY, which would undo the pull mode that
    // decoding may set up through them before the bin gets there: it goes there now, unlinked.
    (void)gst_element_set_state(GST_ELEMENT(pSource), GST_STATE_READY);
    return TRUE;
}

GstURIType ChosenSourceGetType(GType)
{
    return GST_URI_SRC;
}

const gchar* const* ChosenSourceGetProtocols(GType)
{
    // Static because GStreamer gets the bare pointer and does not free it; the null ends the list.
    static const gchar* const s_apszProtocols[] = {kChosenSourceScheme, nullptr};
    return s_apszProtocols;
}

gchar* ChosenSourceGetUri(GstURIHandler* pHandler)
{
    // The caller owns the copy; before an address is set, g_strdup passes the null on.
    return g_strdup(reinterpret_cast<HalvoraChosenSource*>(pHandler)->pszUri);
}

void ChosenSourceUriHandlerInit(gpointer pInterface, gpointer /*pData*/)
{
    auto* pHandler = static_cast<GstURIHandlerInterface*>(pInterface);
    pHandler->get_type = &ChosenSourceGetType;
    pHandler->get_protocols = &ChosenSourceGetProtocols;
    pHandler->get_uri = &ChosenSourceGetUri;
    pHandler->set_uri = &ChosenSourceSetUri;
}

} // namespace

void RegisterChosenSource()
{
    // Only our own scheme leads to it, so its rank takes nothing from the others.
    (void)gst_element_register(nullptr, kChosenSourceElement, GST_RANK_PRIMARY, halvora_chosen_source_get_type());
}

bool IsSourceFactory(const std::string& strFactory)
{
    CGstObjectPtr<GstElementFactory> spFactory(gst_element_factory_find(strFactory.c_str()));
    return spFactory && gst_element_factory_get_uri_type(spFactory.get()) == GST_URI_SRC;
}

std::optional<std::string> MakeChosenSourceUri(const std::string& strFactory, const std::string& strUri)
{
    if (strFactory.empty() || strFactory.find(':') != std::string::npos ||
        !gst_uri_has_protocol(strUri.c_str(), "file"))
        return std::nullopt;
    CGstObjectPtr<GstElementFactory> spFactory(gst_element_factory_find(strFactory.c_str()));
    if (!spFactory || !FactoryHasAlwaysSource(spFactory.get()))
        return std::nullopt;
    // These are the tests MakeReader applies again, so the two have to change together; otherwise
    // addresses would be written that no reader accepts.
    if (!FactoryTakesProtocol(spFactory.get(), "file") && !FactoryTakesFilePath(spFactory.get()))
        return std::nullopt;
    return std::string(kChosenSourceScheme) + ":" + strFactory + ":" + strUri;
}

std::string GetSourceFactoryName(GstElement* pSource)
{
    if (!pSource)
        return std::string();
    // Looks through the bin to its reader, as the bin's own factory would say nothing about the
    // choice. A bin without a reader still gives its own factory's name.
    if (G_TYPE_CHECK_INSTANCE_TYPE(pSource, halvora_chosen_source_get_type())) {
        if (GstElement* pReader = reinterpret_cast<HalvoraChosenSource*>(pSource)->pReader)
            pSource = pReader;
    }
    GstElementFactory* pFactory = gst_element_get_factory(pSource);
    return pFactory ? GST_OBJECT_NAME(pFactory) : std::string();
}
