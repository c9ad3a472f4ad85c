// The logo over the tree as a user of a skin of the family "Orvelle - Family" meets it: the
// skin's logo picture stands centred over the tree on its background, the footer strip under it
// says "Source", and a click on the logo brings the Start page back into the tab after the user
// went to Audio.

#include <cstdlib>
#include <string>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

// The skin's pictures (MakeSkinArt): the logo's face, its background and the footer's caption.
constexpr uint32_t kLogoFace = 0x4ca8db;
constexpr uint32_t kLogoBackground = 0xe8edf5;
constexpr uint32_t kCaptionColour = 0xe8eef4;
constexpr int kLogoHeight = 60;
constexpr int kTabRowBand = 24;

bool IsNear(uint32_t nA, uint32_t nB, int nTolerance)
{
    for (int nShift : {0, 8, 16})
        if (std::abs(static_cast<int>(nA >> nShift & 0xFF) - static_cast<int>(nB >> nShift & 0xFF)) > nTolerance)
            return false;
    return true;
}

int CountNear(const SScreenImage& screen, const RECT& rc, uint32_t nColour, int nTolerance)
{
    int nCount = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            nCount += IsNear(screen.At(x, y) & 0xFFFFFF, nColour, nTolerance) ? 1 : 0;
    return nCount;
}

// Whether the tab row above the view shows what it showed in `before`.
bool SameTabRow(const SScreenImage& before, const SScreenImage& now, const RECT& rcView)
{
    const RECT rcRow{rcView.left, rcView.top, rcView.right, rcView.top + kTabRowBand};
    return FindScreenChange(before, now, rcRow).IsEmpty();
}

class DesktopLogoTest : public CDesktopTest {};

TEST_F(DesktopLogoTest, TheFamilySkinShowsItsLogoOverTheTreeAndAClickOnItGoesHome)
{
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Standard View Skin", u"Orvelle Family/"));
    }
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_EQ(1u, Parts().count("Main Frame - Logo Window")) << "the family's layout has no logo pane";
    const RECT rcLogo = Parts().at("Main Frame - Logo Window");
    const RECT rcTree = Parts().at("Main Frame - Tree");
    EXPECT_EQ(rcLogo.bottom, rcTree.top) << "the logo stands right over the tree";
    EXPECT_EQ(rcTree.left, rcLogo.left);
    EXPECT_EQ(rcTree.right, rcLogo.right);
    EXPECT_GT(rcLogo.bottom - rcLogo.top, kLogoHeight) << "the logo's height and the footer's";

    const SScreenImage start = SettledScreen();
    const int xMiddle = (rcLogo.left + rcLogo.right) / 2;
    const RECT rcPicture{xMiddle - 60, rcLogo.top + 10, xMiddle + 60, rcLogo.top + kLogoHeight - 10};
    EXPECT_GT(CountNear(start, rcPicture, kLogoFace, 12), 120 * 40 / 2) << "the logo picture is not centred on top";
    const RECT rcLeftOfPicture{rcLogo.left + 2, rcLogo.top + 20, xMiddle - 80, rcLogo.top + 40};
    EXPECT_GT(CountNear(start, rcLeftOfPicture, kLogoBackground, 12),
              (rcLeftOfPicture.right - rcLeftOfPicture.left) * 10)
        << "no background beside the picture";
    const RECT rcFooter{rcLogo.left, rcLogo.top + kLogoHeight, rcLogo.right, rcLogo.bottom};
    EXPECT_GT(CountNear(start, rcFooter, kCaptionColour, 40), 20) << "the footer carries no caption";

    const RECT rcView = Parts().at("Main Frame - HV View 1");
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    const size_t nMark = ProgramLogMark();
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(WaitForScreen("audio", [&](const SScreenImage& now) { return !SameTabRow(start, now, rcView); }))
        << "Audio did not open in the tab";
    // The empty library's Audio view offers an import; the user here is after the logo.
    ASSERT_TRUE(DismissImportOffer(nMark)) << "the empty Audio view offered no import";
    Desktop().Click(xMiddle, rcLogo.top + kLogoHeight / 2);
    EXPECT_TRUE(WaitForScreen("home", [&](const SScreenImage& now) { return SameTabRow(start, now, rcView); }))
        << "the logo did not bring the Start page back";
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
