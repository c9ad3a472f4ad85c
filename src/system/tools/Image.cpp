/*
 * Creates image objects from the tools module and measures text with the module's font service,
 * which is loaded once and shared. Each font accessor goes through GetFontHelper, which takes the
 * lock, tries the module a single time and remembers the outcome. When it gives null, the sizes
 * are estimated from the font's pixel height, while CreateScaledFont has nothing to offer and
 * returns null.
 */
#include "system/tools/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "system/modules/IToolsModule.h"
#include "system/modules/ModuleLoader.h"

namespace {

// The font the estimates assume: 9 pt at 96 DPI.
const FontDesc kFallbackDesc{u"Segoe UI", -12, 400, false, false};

struct SFontState {
    std::mutex m_mutex;
    std::unique_ptr<CFontHelper> m_spFonts;
    // Set before the load is tried, so a missing module is looked for once and not again at each
    // measurement.
    bool m_bTried = false;
};

SFontState& FontState()
{
    static SFontState s_state;
    return s_state;
}

int FallbackPixels(FontRef pFont)
{
    const int nHeight = pFont ? pFont->GetDesc().m_nHeight : kFallbackDesc.m_nHeight;
    // The sign of the height is dropped, and a height of 0 takes the default's 12.
    return nHeight != 0 ? std::abs(nHeight) : std::abs(kFallbackDesc.m_nHeight);
}

// Half the character height per character and a third more for the line, wrapped by count.
SIZE EstimateText(std::u16string_view strText, FontRef pFont, int nMaxWidth)
{
    const int nPixels = FallbackPixels(pFont);
    const int nCharWidth = std::max(1, nPixels / 2);
    const int nLineHeight = nPixels * 4 / 3;
    const bool bWrap = nMaxWidth > 0 && nMaxWidth < kMeasureUnlimited;
    const int nPerLine = bWrap ? std::max(1, nMaxWidth / nCharWidth) : kMeasureUnlimited;
    int nLines = 0;
    int nWidest = 0;
    size_t nStart = 0;
    while (true) {
        // The last line has no line feed: find gives npos, which min turns into the end of the
        // text. An empty line, or an empty text, still counts as one line below.
        const size_t nEnd = std::min(strText.find(u'\n', nStart), strText.size());
        const int nUnits = static_cast<int>(nEnd - nStart);
        // In 64 bits: an unlimited line is INT_MAX units long.
        nLines += std::max(1, static_cast<int>((int64_t{nUnits} + nPerLine - 1) / nPerLine));
        nWidest = std::max(nWidest, std::min(nUnits, nPerLine) * nCharWidth);
        if (nEnd >= strText.size())
            break;
        nStart = nEnd + 1;
    }
    return SIZE{nWidest, nLines * nLineHeight};
}

} // namespace

std::unique_ptr<CVXImage> CreateVXImage()
{
    return std::unique_ptr<CVXImage>(
        CModuleLoader::CreateInterface<CVXImage>(HALVORA_TOOLS_MODULE, HALVORA_IMAGE_ENTRY));
}

CFontHelper* GetFontHelper()
{
    SFontState& state = FontState();
    std::lock_guard lock(state.m_mutex);
    if (!state.m_bTried) {
        state.m_bTried = true;
        state.m_spFonts.reset(CModuleLoader::CreateInterface<CFontHelper>(HALVORA_TOOLS_MODULE, HALVORA_FONTS_ENTRY));
    }
    return state.m_spFonts.get();
}

FontDesc GetDefaultFontDesc()
{
    CFontHelper* pFonts = GetFontHelper();
    return pFonts ? pFonts->GetDefaultFontDesc() : kFallbackDesc;
}

int GetAverageCharWidth(FontRef pFont)
{
    CFontHelper* pFonts = GetFontHelper();
    return pFonts ? pFonts->GetAverageCharWidth(pFont) : std::max(1, FallbackPixels(pFont) / 2);
}

SIZE MeasureText(std::u16string_view strText, FontRef pFont, unsigned nFormat, int nMaxWidth)
{
    CFontHelper* pFonts = GetFontHelper();
    return pFonts ? pFonts->MeasureText(strText, pFont, nFormat, nMaxWidth) : EstimateText(strText, pFont, nMaxWidth);
}

std::unique_ptr<CVXFont> CreateScaledFont(int nSizePercent, int nWeightPercent, bool bItalic, bool bUnderline)
{
    CFontHelper* pFonts = GetFontHelper();
    if (!pFonts)
        return nullptr;
    return std::unique_ptr<CVXFont>(pFonts->CreateScaledFont(nSizePercent, nWeightPercent, bItalic, bUnderline));
}

void ResetFontHelperForTests()
{
    SFontState& state = FontState();
    std::lock_guard lock(state.m_mutex);
    // This destroys the service, so a pointer that GetFontHelper gave out earlier must not be used
    // afterwards.
    state.m_spFonts.reset();
    state.m_bTried = false;
}
