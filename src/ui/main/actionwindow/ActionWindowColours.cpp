#include "ui/main/actionwindow/ActionWindowColours.h"

#include "system/tools/ProductInfo.h"
#include "ui/framework/lists/ListWnd.h"

namespace {

struct SColourSource {
    int productId; // -1: ours only
    COLORREF fallback;
};

// The highlight (41) marks a link or tag row under the pointer on a page's light face: dark.
constexpr SColourSource kSources[] = {
    {19, RGB(214, 222, 206)}, {46, RGB(120, 146, 104)}, {45, RGB(255, 255, 255)}, {41, RGB(20, 56, 12)},
    {43, RGB(246, 248, 242)}, {44, RGB(32, 40, 28)},    {40, RGB(90, 96, 86)},    {-1, RGB(134, 154, 120)},
    {-1, RGB(246, 248, 242)}, {-1, RGB(150, 164, 140)},
};

} // namespace

bool HasProductDefinition()
{
    return GetProductInfo(0) != nullptr;
}

bool IsActionProductOptionOn(int nOption)
{
    return !HasProductDefinition() || GetProductOption(nOption);
}

COLORREF ActionWindowColour(EActionWindowColour eColour)
{
    const SColourSource& source = kSources[eColour];
    // A definition that leaves the colour out (0) keeps ours rather than black.
    const uint32_t nProduct = source.productId >= 0 ? GetProductInfoInt(source.productId) : 0;
    return nProduct ? static_cast<COLORREF>(nProduct) : source.fallback;
}

void ApplyActionListColours(VXListColours& colours)
{
    const COLORREF crBack = ActionWindowColour(kActionColourListBack);
    const COLORREF crText = ActionWindowColour(kActionColourListText);
    colours.back = crBack;
    colours.alternateRow = crBack;
    colours.hotRow = crBack;
    colours.gridLine = crBack;
    colours.text = crText;
    colours.hotText = crText;
    colours.emphasisedText = crText;
}
