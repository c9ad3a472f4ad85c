// The tests' full-screen plug-ins, built against the Divanta plug-in ABI only. One source, one
// kind of library per definition:
//   HALVORA_TEST_DIVANTA_ONE     one plug-in, "Weather", with the buttons "Forecast" and "Radar"
//                                (selected), which writes every command it hears to
//                                "DivantaPlugin.txt" in $HALVORA_HOME, one "command=argument" a line;
//   HALVORA_TEST_DIVANTA_NAMES   "Weather", "weather", an empty name, no name, an object of type
//                                25, then the end;
//   HALVORA_TEST_DIVANTA_TYPE25  only an object of type 25;
//   HALVORA_TEST_DIVANTA_NONE    no object at all.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ui/fullscreen/DivantaPluginAbi.h"

namespace {

const SDivantaPluginHost* g_pHost = nullptr;

std::string ToUtf8(const char16_t* psz)
{
    std::string str;
    for (; psz && *psz; ++psz)
        str += *psz < 0x80 ? char(*psz) : '?';
    return str;
}

class CTestDivantaPlugin final : public IDivantaPlugin {
public:
    CTestDivantaPlugin(int nType, const char16_t* pszName) : m_nType(nType), m_pszName(pszName) {}

    void Destroy(int nFlags) override
    {
        if (nFlags & 1)
            delete this;
    }
    int GetType() override { return m_nType; }
    int Reserved() override { return 0; }
    BSTR GetProperty(const char16_t* pszName, const char16_t* pszArgument) override
    {
        (void)pszArgument;
        const std::u16string_view svName(pszName);
        if (svName == u"Name" && m_pszName && g_pHost)
            return g_pHost->AllocString(m_pszName);
#ifdef HALVORA_TEST_DIVANTA_ONE
        // The sink's address comes as "%p" text; the buttons go in during this call.
        void* pSink = nullptr;
        if (svName == u"Button Configuration" && std::sscanf(ToUtf8(pszArgument).c_str(), "%p", &pSink) == 1 && pSink) {
            auto* pButtons = static_cast<IDivantaButtonSink*>(pSink);
            (void)pButtons->AddButton(u"Forecast", u"forecast", 0);
            (void)pButtons->AddButton(u"Radar", u"radar", 1);
        }
#endif
        return nullptr;
    }
    int DoCommand(const char16_t* pszCommand, const char16_t* pszArgument) override
    {
#ifdef HALVORA_TEST_DIVANTA_ONE
        if (const char* pszHome = std::getenv("HALVORA_HOME"))
            std::ofstream(std::string(pszHome) + "/DivantaPlugin.txt", std::ios::app)
                << ToUtf8(pszCommand) << "=" << ToUtf8(pszArgument) << "\n";
#else
        (void)pszCommand;
        (void)pszArgument;
#endif
        return 1;
    }

private:
    ~CTestDivantaPlugin() = default;

    int m_nType;
    const char16_t* m_pszName;
};

} // namespace

extern "C" __attribute__((visibility("default"))) void HalvoraDivantaAttach(const SDivantaPluginHost* pHost)
{
    g_pHost = pHost;
}

extern "C" __attribute__((visibility("default"))) IDivantaPlugin* GetDivantaPlugin(int nIndex, void* /*pTheme*/)
{
#if defined(HALVORA_TEST_DIVANTA_ONE)
    return nIndex == 0 ? new CTestDivantaPlugin(kDivantaPluginType, u"Weather") : nullptr;
#elif defined(HALVORA_TEST_DIVANTA_NAMES)
    switch (nIndex) {
    case 0:
        return new CTestDivantaPlugin(kDivantaPluginType, u"Weather");
    case 1:
        return new CTestDivantaPlugin(kDivantaPluginType, u"weather");
    case 2:
        return new CTestDivantaPlugin(kDivantaPluginType, u"");
    case 3:
        return new CTestDivantaPlugin(kDivantaPluginType, nullptr);
    case 4:
        return new CTestDivantaPlugin(25, u"Other");
    default:
        return nullptr;
    }
#elif defined(HALVORA_TEST_DIVANTA_TYPE25)
    return nIndex == 0 ? new CTestDivantaPlugin(25, u"Other") : nullptr;
#else
    (void)nIndex;
    return nullptr;
#endif
}
