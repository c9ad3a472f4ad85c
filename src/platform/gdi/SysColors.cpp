/*
 * Serves a fixed palette of system colours, as plain values and as shared brushes built from the
 * same table. A brush argument may also be a small integer, a colour index plus one, which
 * ResolveBrushValue turns into the matching shared brush before use.
 */
#include "platform/gdi/SysColors.h"

#include <array>
#include <memory>

#include "platform/gdi/GdiObject.h"

namespace {

// Position is the index callers pass, so entries must keep their order; the unused slot 25 holds
// the later ones in place.
constexpr std::array<COLORREF, kSysColorCount> kColors = {
    RGB(200, 200, 200), // COLOR_SCROLLBAR
    RGB(0, 0, 0),       // COLOR_BACKGROUND
    RGB(153, 180, 209), // COLOR_ACTIVECAPTION
    RGB(191, 205, 219), // COLOR_INACTIVECAPTION
    RGB(240, 240, 240), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(100, 100, 100), // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(0, 0, 0),       // COLOR_CAPTIONTEXT
    RGB(180, 180, 180), // COLOR_ACTIVEBORDER
    RGB(244, 247, 252), // COLOR_INACTIVEBORDER
    RGB(171, 171, 171), // COLOR_APPWORKSPACE
    RGB(0, 120, 215),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240), // COLOR_BTNFACE
    RGB(160, 160, 160), // COLOR_BTNSHADOW
    RGB(109, 109, 109), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105), // COLOR_3DDKSHADOW
    RGB(227, 227, 227), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(0, 0, 0),       // (unused index 25)
    RGB(0, 102, 204),   // COLOR_HOTLIGHT
    RGB(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 120, 215),   // COLOR_MENUHILIGHT
    RGB(240, 240, 240), // COLOR_MENUBAR
};

bool IsValidIndex(int nIndex)
{
    return nIndex >= 0 && nIndex < kSysColorCount;
}

const std::array<HBRUSH, kSysColorCount>& SysColorBrushes()
{
    // Built on the first request, once even when threads race, so repeated calls for an index
    // return the same handle.
    static const std::array<HBRUSH, kSysColorCount> s_ahBrushes = [] {
        std::array<HBRUSH, kSysColorCount> ahBrushes{};
        for (int i = 0; i < kSysColorCount; ++i) {
            auto spBrush = std::make_shared<CGdiBrush>();
            spBrush->m_crColor = kColors[i];
            spBrush->m_bStock = true;
            ahBrushes[i] = static_cast<HBRUSH>(CGdiObjectTable::Insert(std::move(spBrush)));
        }
        return ahBrushes;
    }();
    return s_ahBrushes;
}

} // namespace

COLORREF GetSysColor(int nIndex)
{
    // An index out of range yields 0, which is also black, so the result alone cannot reveal a bad
    // index.
    return IsValidIndex(nIndex) ? kColors[nIndex] : 0;
}

HBRUSH GetSysColorBrush(int nIndex)
{
    return IsValidIndex(nIndex) ? SysColorBrushes()[nIndex] : nullptr;
}

bool IsSysColorBrushValue(HBRUSH hBrush)
{
    const uintptr_t nValue = reinterpret_cast<uintptr_t>(hBrush);
    // Zero stays a null brush, which is why indices are shifted by one; a real handle this low
    // would be mistaken for a colour.
    return nValue != 0 && nValue <= static_cast<uintptr_t>(kSysColorCount);
}

HBRUSH ResolveBrushValue(HBRUSH hBrush)
{
    if (!IsSysColorBrushValue(hBrush))
        return hBrush;
    // The value 6 becomes index 5, the COLOR_WINDOW brush.
    return GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(hBrush)) - 1);
}
