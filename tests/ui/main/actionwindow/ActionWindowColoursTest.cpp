// The action window's own colours, used where the product definition gives none: every text
// stands out from the face it is drawn on, the highlight of a row under the pointer too.

#include "ui/main/actionwindow/ActionWindowColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double ColourLuminance(COLORREF cr)
{
    const auto channel = [](int nValue) {
        const double d = nValue / 255.0;
        return d <= 0.03928 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(cr)) + 0.7152 * channel(GetGValue(cr)) + 0.0722 * channel(GetBValue(cr));
}

double ColourContrast(COLORREF crA, COLORREF crB)
{
    const double dA = ColourLuminance(crA);
    const double dB = ColourLuminance(crB);
    return (std::max(dA, dB) + 0.05) / (std::min(dA, dB) + 0.05);
}

TEST(ActionWindowColoursTest, EveryTextReadsOnTheFaceItIsDrawnOn)
{
    struct SCase {
        EActionWindowColour eText;
        EActionWindowColour eFace;
        double dMinimum; // 4.5 for body text, 3 for the large bold titles
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kActionColourDropText, kActionColourPageFace, 4.5, "a page's text, links and tag rows"},
        {kActionColourTitleHilight, kActionColourPageFace, 4.5, "a link or tag row under the pointer"},
        {kActionColourTitleText, kActionColourTitleBack, 3.0, "the expanded pane's title"},
        {kActionColourTitleText, kActionColourCollapsed, 3.0, "a collapsed pane's title"},
        {kActionColourListText, kActionColourListBack, 4.5, "the navigation list"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_GE(ColourContrast(ActionWindowColour(c.eText), ActionWindowColour(c.eFace)), c.dMinimum);
    }
}

} // namespace
