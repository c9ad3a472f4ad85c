// The tests' full-screen plug-ins, built against the Divanta plug-in ABI only. One source, one
// kind of library per definition:
//   HALVORA_TEST_DIVANTA_ONE     one plug-in, "Weather", with the buttons "Forecast" and "Radar"
//                                (selected), which writes every command it hears to
//                                "DivantaPlugin.txt" in $HALVORA_HOME, one "command=argument" a line.
//                                Shown, it makes its main list with the host's CreateList: one tile
//                                filling its rectangle, drawn with the host's selected list picture,
//                                whose sink writes "List Command=<action>"; it reports the list's
//                                address as its "Main Screen Object List" ("Report Address" sets the
//                                text reported instead) and closes the list when hidden;
//   HALVORA_TEST_DIVANTA_NAMES   "Weather", "weather", an empty name, no name, an object of type
//                                25, then the end;
//   HALVORA_TEST_DIVANTA_TYPE25  only an object of type 25;
//   HALVORA_TEST_DIVANTA_NONE    no object at all.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "ui/fullscreen/DivantaPluginAbi.h"

namespace {

const SDivantaPluginHost* g_pHost = nullptr;

#ifdef HALVORA_TEST_DIVANTA_ONE
std::string ToUtf8(const char16_t* psz)
{
    std::string str;
    for (; psz && *psz; ++psz)
        str += *psz < 0x80 ? char(*psz) : '?';
    return str;
}

std::u16string FromAscii(const std::string& str)
{
    return std::u16string(str.begin(), str.end());
}

void WriteHeard(const std::string& strLine)
{
    if (const char* pszHome = std::getenv("HALVORA_HOME"))
        std::ofstream(std::string(pszHome) + "/DivantaPlugin.txt", std::ios::app) << strLine << "\n";
}

// The plug-in's one tile: the host's selected list picture over the whole item.
class CTestPluginTile final : public IDivantaScreenItem {
public:
    explicit CTestPluginTile(IDivantaTheme* pTheme) : m_pTheme(pTheme) {}

    void Destroy(int nFlags) override
    {
        WriteHeard("Tile=destroyed");
        if (nFlags & 1)
            delete this;
    }
    void SetIndex(int nIndex) override { m_nIndex = nIndex; }
    int GetIndex() override { return m_nIndex; }
    void Update(int /*bVisible*/, int /*bDirty*/) override {}
    int GetKind() override { return 4; }
    int Draw(int nWidth, int nHeight, IDivantaEffect* /*pEffect*/, VXPaintImage* pImage) override
    {
        return m_pTheme->DrawItem(u"Draw Item: List Item Background Selected", pImage, RECT{0, 0, nWidth, nHeight});
    }
    void SetRect(int /*nLeft*/, int /*nTop*/, int /*nRight*/, int /*nBottom*/) override {}
    SIZE GetSize(RECT /*rcView*/) override { return SIZE{-1, -1}; }
    RECT GetRect() override { return RECT{0, 0, 0, 0}; }
    int MatchesPrefix(const char16_t* /*pszText*/, int /*nLength*/) override { return 0; }
    BSTR GetText() override { return g_pHost ? g_pHost->AllocString(u"Forecast tile") : nullptr; }
    int Release() override { return 0; }

private:
    ~CTestPluginTile() = default;

    IDivantaTheme* const m_pTheme;
    int m_nIndex = -1;
};

class CTestPluginListSink final : public IDivantaObjectListSink {
public:
    int OnCommand(IDivantaObjectList* /*pList*/, int nAction, int nParam) override
    {
        WriteHeard("List Command=" + std::to_string(nAction) + "," + std::to_string(nParam));
        return nAction == 5 ? 1 : 0;
    }
    void OnSelectionChanging(IDivantaObjectList* /*pList*/, int /*nOld*/, int /*nNew*/) override {}
    void OnSelectionChanged(IDivantaObjectList* /*pList*/, int /*nOld*/, int /*nNew*/) override {}
    void OnActiveChanged(IDivantaObjectList* /*pList*/, int bActive) override
    {
        WriteHeard("List Active=" + std::to_string(bActive));
    }
    void OnLayout(IDivantaObjectList* /*pList*/) override {}
};
#endif

class CTestDivantaPlugin final : public IDivantaPlugin {
public:
    CTestDivantaPlugin(int nType, const char16_t* pszName, IDivantaTheme* pTheme = nullptr)
        : m_nType(nType), m_pszName(pszName), m_pTheme(pTheme)
    {
    }

    void Destroy(int nFlags) override
    {
        CloseList();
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
        if (svName == u"Main Screen Object List" && g_pHost) {
            if (!m_strReported.empty())
                return g_pHost->AllocString(m_strReported.c_str());
            char szAddress[32] = "";
            std::snprintf(szAddress, sizeof(szAddress), "%p", static_cast<void*>(m_pList));
            return m_pList ? g_pHost->AllocString(FromAscii(szAddress).c_str()) : nullptr;
        }
#endif
        return nullptr;
    }
    int DoCommand(const char16_t* pszCommand, const char16_t* pszArgument) override
    {
#ifdef HALVORA_TEST_DIVANTA_ONE
        const std::string strCommand = ToUtf8(pszCommand);
        const std::string strArgument = ToUtf8(pszArgument);
        WriteHeard(strCommand + "=" + strArgument);
        if (strCommand == "Visible Mode")
            strArgument == "0" ? OpenList() : CloseList();
        RECT rc{};
        if (strCommand == "Draw Rectangle" && m_pList &&
            std::sscanf(strArgument.c_str(), "%d,%d,%d,%d", &rc.left, &rc.top, &rc.right, &rc.bottom) == 4)
            (void)m_pList->Layout(&rc);
        if (strCommand == "Report Address")
            m_strReported = FromAscii(strArgument);
#else
        (void)pszArgument;
        // The other kinds have nothing to configure.
        if (std::u16string_view(pszCommand) == u"Configure")
            return 0;
#endif
        return 1;
    }

private:
    ~CTestDivantaPlugin() = default;

    void OpenList()
    {
#ifdef HALVORA_TEST_DIVANTA_ONE
        if (m_pList || !m_pTheme)
            return;
        m_pList = m_pTheme->CreateList(nullptr);
        m_pList->SetStyle(u"Items Per Screen");
        m_pList->SetItemsPerScreen(1, 1);
        m_pList->SetSink(&m_sink);
        (void)m_pList->AddItem(new CTestPluginTile(m_pTheme));
#endif
    }
    void CloseList()
    {
        if (m_pList)
            (void)m_pList->Close();
        m_pList = nullptr;
    }

    int m_nType;
    const char16_t* m_pszName;
    [[maybe_unused]] IDivantaTheme* const m_pTheme;
    IDivantaObjectList* m_pList = nullptr;
    std::u16string m_strReported;
#ifdef HALVORA_TEST_DIVANTA_ONE
    CTestPluginListSink m_sink;
#endif
};

} // namespace

extern "C" __attribute__((visibility("default"))) void HalvoraDivantaAttach(const SDivantaPluginHost* pHost)
{
    g_pHost = pHost;
}

extern "C" __attribute__((visibility("default"))) IDivantaPlugin* GetDivantaPlugin(int nIndex, void* pTheme)
{
#if defined(HALVORA_TEST_DIVANTA_ONE)
    return nIndex == 0 ? new CTestDivantaPlugin(kDivantaPluginType, u"Weather", static_cast<IDivantaTheme*>(pTheme))
                       : nullptr;
#elif defined(HALVORA_TEST_DIVANTA_NAMES)
    (void)pTheme;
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
    (void)pTheme;
    return nIndex == 0 ? new CTestDivantaPlugin(25, u"Other") : nullptr;
#else
    (void)nIndex;
    (void)pTheme;
    return nullptr;
#endif
}
