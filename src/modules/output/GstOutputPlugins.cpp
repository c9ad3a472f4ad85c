// The output plug-ins that ship with the program: the GStreamer audio sinks of this machine, each
// a plug-in of its own. They have no settings dialog. No output comes first, as GStreamer always
// has it: the automatic sink is then plug-in 1, the one a zone plays to until the user chooses.

#include <algorithm>
#include <string>
#include <vector>

#include "system/modules/IOutputPlugin.h"
#include "system/modules/ModuleLoader.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gst/gst.h>

namespace {

struct SOutputSink {
    const char16_t* pszName;
    const char* pszFactory;
    const char16_t* pszElements; // what the player plays to
};
const SOutputSink kSinks[] = {
    {u"No output (fakesink)", "fakesink", u"fakesink sync=true"},
    {u"Automatic output (GStreamer)", "autoaudiosink", u"autoaudiosink"},
    {u"PulseAudio output", "pulsesink", u"pulsesink"},
    {u"ALSA output", "alsasink", u"alsasink"},
};

int CopyOutputText(const char16_t* pszText, char16_t* pszBuffer)
{
    if (!pszBuffer)
        return 1;
    const std::u16string strText(pszText);
    const size_t nCopied = std::min(strText.size(), static_cast<size_t>(kOutputPluginNameUnits - 1));
    strText.copy(pszBuffer, nCopied);
    pszBuffer[nCopied] = u'\0';
    return 0;
}

std::vector<const SOutputSink*> InstalledSinks()
{
    std::vector<const SOutputSink*> apSinks;
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return apSinks;
    for (const SOutputSink& sink : kSinks) {
        if (GstElementFactory* pFactory = gst_element_factory_find(sink.pszFactory)) {
            gst_object_unref(pFactory);
            apSinks.push_back(&sink);
        }
    }
    return apSinks;
}

class CSinkOutputPlugin final : public IOutputPlugin {
public:
    explicit CSinkOutputPlugin(const SOutputSink& sink) : m_sink(sink) {}

    void Destroy(int /*nFlag*/) override { delete this; }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    int Query(int nCode, char16_t* pszBuffer) override
    {
        if (nCode == kOutputQueryName)
            return CopyOutputText(m_sink.pszName, pszBuffer);
        if (nCode == kOutputQueryElements)
            return CopyOutputText(m_sink.pszElements, pszBuffer);
        return 0;
    }
    int Set(int nCode, const char16_t* pszText) override
    {
        if (nCode == kOutputSetZone && pszText)
            m_strZone = pszText;
        return 0;
    }
    int Command(int /*nCode*/, HWND /*hParent*/, LPARAM /*nArgument*/) override { return 0; }

private:
    ~CSinkOutputPlugin() = default;

    const SOutputSink& m_sink;
    std::u16string m_strZone;
};

} // namespace

HALVORA_MODULE_ENTRY int GetOutputPlugin(int nIndex, IOutputPlugin** ppPlugin)
{
    if (!ppPlugin)
        return 1;
    *ppPlugin = nullptr;
    const std::vector<const SOutputSink*> apSinks = InstalledSinks();
    if (nIndex < 0 || nIndex >= static_cast<int>(apSinks.size()))
        return 1;
    *ppPlugin = new CSinkOutputPlugin(*apSinks[static_cast<size_t>(nIndex)]);
    return 0;
}
