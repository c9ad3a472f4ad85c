// Input and DSP plug-ins of the tests, built against ClassicPluginAbi.h alone, one kind per
// build: HALVORA_TEST_OWN_SOURCE (our input source: two file types, an About dialog, no
// configuration), HALVORA_TEST_CLASSIC_INPUT (a classic input module whose About crashes),
// HALVORA_TEST_CLASSIC_DSP and HALVORA_TEST_CLASSIC_VIS. Dialogs that open write their name to
// the file $HALVORA_TEST_PLUGIN_DIALOGS.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/modules/ClassicPluginAbi.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

[[maybe_unused]] void Opened(const char* pszDialog)
{
    if (const char* pszFile = std::getenv("HALVORA_TEST_PLUGIN_DIALOGS")) {
        if (FILE* pFile = std::fopen(pszFile, "a")) {
            std::fprintf(pFile, "%s\n", pszDialog);
            std::fclose(pFile);
        }
    }
}

} // namespace

#if defined(HALVORA_TEST_OWN_SOURCE)
namespace {

class CTestSource final : public IInputSource {
public:
    void Delete(int32_t) override { delete this; }
    int32_t Command(int32_t nCode, void*, intptr_t) override
    {
        switch (nCode) {
        case kInputSourceHasAbout:
            return 1;
        case kInputSourceHasConfig:
            return 0;
        case kInputSourceShowAbout:
            Opened("own about");
            return 0;
        default:
            return 1;
        }
    }
    int32_t GetText(int32_t nIndex, char16_t* pszBuffer, uint32_t cchBuffer) override
    {
        const char16_t* pszText = nIndex == kInputSourceTextName      ? u"Test Source"
                                  : nIndex == kInputSourceTextTypes   ? u"tst;Test Files;tsx;Other Files"
                                  : nIndex == kInputSourceTextVersion ? u"2"
                                                                      : nullptr;
        if (!pszText)
            return 1;
        uint32_t n = 0;
        for (; pszText[n] && n + 1 < cchBuffer; ++n)
            pszBuffer[n] = pszText[n];
        pszBuffer[n] = 0;
        return 0;
    }
};

} // namespace

PLUGIN_EXPORT IInputSource* GetInputSource()
{
    return new CTestSource();
}
#elif defined(HALVORA_TEST_CLASSIC_INPUT)
namespace {

void Config(void*)
{
    Opened("classic config");
}

void About(void*)
{
    // A plug-in that crashes: only the helper may go down with it.
    std::abort();
}

void Nothing()
{
}

SClassicInputModule g_module{
    0x100,   "Classic Test Input", nullptr, nullptr, "cla;clb\0Classic Files\0", 1, 1, &Config, &About, &Nothing,
    &Nothing};

} // namespace

PLUGIN_EXPORT SClassicInputModule* winampGetInModule2()
{
    return &g_module;
}
#elif defined(HALVORA_TEST_CLASSIC_DSP)
namespace {

void Config(SClassicDspModule*)
{
    Opened("dsp config");
}

SClassicDspModule g_module{"Test DSP Module", nullptr, nullptr, &Config};

SClassicDspModule* GetModule(int32_t nIndex)
{
    return nIndex == 0 ? &g_module : nullptr;
}

SClassicDspHeader g_header{0x20, "Test DSP", &GetModule};

} // namespace

PLUGIN_EXPORT SClassicDspHeader* winampDSPGetHeader2()
{
    return &g_header;
}
#elif defined(HALVORA_TEST_CLASSIC_VIS)
PLUGIN_EXPORT void* winampVisGetHeader()
{
    return nullptr;
}
#endif
