// An output plug-in module of the tests: two plug-ins named "<module> A" and "<module> B"; the
// second has a settings dialog, which records the zone it was given. The module "Broken" gives
// plug-ins whose names cannot be had. Each plug-in plays to a WAV file of its name in the folder
// HALVORA_TEST_OUTPUT_FOLDER ("<module> A.wav"), and gives no elements without that folder.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "system/modules/IOutputPlugin.h"

namespace {

constexpr int kPluginCount = 2;

class CTestOutputPlugin final : public IOutputPlugin {
public:
    explicit CTestOutputPlugin(int nIndex) : m_nIndex(nIndex) {}

    void Destroy(int /*nFlag*/) override { delete this; }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    int Query(int nCode, char16_t* pszBuffer) override
    {
        const std::u16string strModule = HALVORA_TEST_OUTPUT_NAME;
        if (nCode == kOutputQueryHasSettings)
            return m_nIndex == 1 ? 1 : 0;
        if (nCode == kOutputQueryElements)
            return WavFileElements(strModule, pszBuffer);
        if (nCode != kOutputQueryName || !pszBuffer || strModule == u"Broken")
            return 1;
        const std::u16string strName = strModule + (m_nIndex == 0 ? u" A" : u" B");
        strName.copy(pszBuffer, strName.size());
        pszBuffer[strName.size()] = u'\0';
        return 0;
    }
    int Set(int nCode, const char16_t* pszText) override
    {
        if (nCode == kOutputSetZone && pszText)
            m_strZone = pszText;
        return 0;
    }
    // The settings dialog: it writes the plug-in and the zone it was given to the record file.
    int Command(int nCode, HWND /*hParent*/, LPARAM /*nArgument*/) override
    {
        if (nCode != kOutputCommandSettings)
            return 0;
        const char* pszRecord = std::getenv("HALVORA_TEST_OUTPUT_RECORD");
        std::FILE* pFile = pszRecord ? std::fopen(pszRecord, "a") : nullptr;
        if (pFile) {
            std::string strZone;
            for (char16_t ch : m_strZone)
                strZone += static_cast<char>(ch);
            std::fprintf(pFile, "settings %d zone %s\n", m_nIndex, strZone.c_str());
            std::fclose(pFile);
        }
        return 1;
    }

private:
    ~CTestOutputPlugin() = default;

    int WavFileElements(const std::u16string& strModule, char16_t* pszBuffer) const
    {
        const char* pszFolder = std::getenv("HALVORA_TEST_OUTPUT_FOLDER");
        if (!pszFolder || !pszBuffer)
            return 1;
        std::string strName;
        for (char16_t ch : strModule)
            strName += static_cast<char>(ch);
        const std::string strElements = "audioconvert dithering=0 noise-shaping=0 ! audioresample ! "
                                        "audio/x-raw,format=S16LE,rate=44100,channels=2 ! wavenc ! "
                                        "filesink sync=false location=\"" +
                                        std::string(pszFolder) + "/" + strName + (m_nIndex == 0 ? " A" : " B") +
                                        ".wav\"";
        if (strElements.size() >= kOutputPluginNameUnits)
            return 1;
        for (size_t i = 0; i < strElements.size(); ++i)
            pszBuffer[i] = static_cast<char16_t>(static_cast<unsigned char>(strElements[i]));
        pszBuffer[strElements.size()] = u'\0';
        return 0;
    }

    int m_nIndex;
    std::u16string m_strZone;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int GetOutputPlugin(int nIndex, IOutputPlugin** ppPlugin)
{
    if (!ppPlugin || nIndex < 0 || nIndex >= kPluginCount)
        return 1;
    *ppPlugin = new CTestOutputPlugin(nIndex);
    return 0;
}
