// The built program started headless with /Play on a generated tone: its player bar shows the
// file's title and a time that moves, and the position slider's thumb moves between two
// screenshots taken 2 s apart.

#include <cairo.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/gdi/Drawing.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/playerbar/PlayerBarTemplates.h"
#include "ui/main/playerbar/StandardPlayerBarWnd.h"

namespace fs = std::filesystem;

namespace {

class PlayerBarProcessTest : public CHalvoraTest {
protected:
    static void WriteSetting(const char16_t* pszKey, const char16_t* pszName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(pszKey, key, kSettingsCreate));
        key.WriteString(pszName, strValue);
        key.Close();
        CloseSettingsRegistry();
    }
};

// One screenshot's pixels.
class CShot {
public:
    explicit CShot(const fs::path& path) : m_pSurface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~CShot() { cairo_surface_destroy(m_pSurface); }
    CShot(const CShot&) = delete;
    CShot& operator=(const CShot&) = delete;

    bool IsValid() const { return cairo_surface_status(m_pSurface) == CAIRO_STATUS_SUCCESS; }
    uint32_t Pixel(int x, int y) const
    {
        const auto* pRow = cairo_image_surface_get_data(m_pSurface) + y * cairo_image_surface_get_stride(m_pSurface);
        return reinterpret_cast<const uint32_t*>(pRow)[x] & 0xFFFFFF;
    }

private:
    cairo_surface_t* m_pSurface;
};

// The left edge of the slider's light thumb on its middle row; -1 when none shows.
int ThumbLeft(const CShot& shot, const VXRect& rcBar, const VXRect& rcSlider)
{
    const int y = rcBar.top + (rcSlider.top + rcSlider.bottom) / 2;
    for (int x = rcBar.left + rcSlider.left; x < rcBar.left + rcSlider.right; ++x) {
        const uint32_t n = shot.Pixel(x, y);
        if (((n >> 16) & 0xFF) > 220 && ((n >> 8) & 0xFF) > 220 && (n & 0xFF) > 220)
            return x;
    }
    return -1;
}

// As the screenshot holds it: 0xRRGGBB.
uint32_t PixelOf(const VXDrawContext& dc, int x, int y)
{
    const COLORREF cr = GetPixel(dc.GetDC(), x, y);
    return uint32_t(GetRValue(cr)) << 16 | uint32_t(GetGValue(cr)) << 8 | GetBValue(cr);
}

void SetPixelOf(VXDrawContext& dc, int x, int y, uint32_t nArgb)
{
    SetPixel(dc.GetDC(), x, y, RGB(BYTE(nArgb >> 16), BYTE(nArgb >> 8), BYTE(nArgb)));
}

// The normal title template expanded for a record of that name (no album), as the bar does.
CWString ExpandForName(CPlayerBarTemplates& templates, const char16_t* pszName)
{
    class CNameSource final : public IPlayerBarFieldSource {
    public:
        explicit CNameSource(const char16_t* psz) : m_strName(psz) {}
        bool GetPseudoFieldValue(const CWString& strField, CWString& strValue) override
        {
            strValue = strField.CompareNoCase(u"Name") == 0 ? m_strName : CWString();
            return true;
        }
        CWString m_strName;
    } source(pszName);
    CWString strOut;
    templates.Expand(nullptr, nullptr, templates.GetTitle(ePlayerTemplateNormal), source, strOut);
    return strOut;
}

} // namespace

TEST_F(PlayerBarProcessTest, PlayingAToneShowsItsTitleAMovingTimeAndThumbAndItsSpectrum)
{
    const fs::path tone = HomePath() / "tone.wav";
    WriteTestWav(tone, kTestWavSampleRate * 30);
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    const fs::path first = HomePath() / "first.png";
    const fs::path later = HomePath() / "later.png";
    const pid_t nProgram = StartProgram(
        {"/Play", tone.string()},
        {.screenshot = first, .aEnvironment = {{"HALVORA_SCREENSHOT_LATER", later.string()}}});
    ASSERT_GT(nProgram, 0);
    const bool bShots = WaitForScreenshot(first) && WaitForScreenshot(later);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShots) << "the program wrote no snapshots";

    const std::map<std::string, RECT> mapRects = ReadScreenshotLayout(later);
    const auto it = mapRects.find("Main Frame - Player");
    ASSERT_NE(it, mapRects.end());
    const VXRect rcBar(it->second);
    // The main window's bar hosts the search box and shows the analysers.
    const SStandardPlayerBarLayout layout = StandardPlayerBarLayout(VXRect(0, 0, rcBar.Width(), rcBar.Height()), true,
                                                                    true);
    CShot shotFirst(first);
    CShot shotLater(later);
    ASSERT_TRUE(shotFirst.IsValid() && shotLater.IsValid());

    // The title line as the display-text model expands it for the file, drawn as the bar draws
    // it, is what the screenshot shows.
    CPlayerBarTemplates templates;
    templates.Load();
    const CWString strTitle = ExpandForName(templates, u"tone");
    ASSERT_EQ(u"tone", strTitle);
    const VXRect rcTitle = layout.rcTitle;
    VXDrawContext expected;
    ASSERT_TRUE(expected.Prepare(rcTitle.Width(), rcTitle.Height()));
    const VXRect rcLocal(0, 0, rcTitle.Width(), rcTitle.Height());
    for (int y = 0; y < rcTitle.Height(); ++y)
        for (int x = 0; x < rcTitle.Width(); ++x)
            SetPixelOf(expected, x, y,
                       shotFirst.Pixel(rcBar.left + layout.rcDisplayBackground.right - 2, rcBar.top + rcTitle.top + y));
    std::unique_ptr<CSkinTextItem> spTitle = MakeDisplayTextItem(true);
    spTitle->SetString(u"Text", strTitle);
    spTitle->SetRect(rcLocal);
    spTitle->Paint(expected, VXPoint(-1, -1), 0);
    int nTextPixels = 0;
    int nDifferent = 0;
    for (int y = 0; y < rcTitle.Height(); ++y) {
        for (int x = 0; x < rcTitle.Width(); ++x) {
            const uint32_t nWant = PixelOf(expected, x, y);
            nTextPixels += nWant != PixelOf(expected, rcTitle.Width() - 1, y) ? 1 : 0;
            nDifferent += nWant != shotLater.Pixel(rcBar.left + rcTitle.left + x, rcBar.top + rcTitle.top + y) ? 1 : 0;
        }
    }
    EXPECT_GT(nTextPixels, 20) << "the expected title draws";
    EXPECT_EQ(0, nDifferent) << "the title line shows the file's title";

    // The status line's time moved, and so did the position slider's thumb.
    const VXRect rcStatus = layout.rcStatus;
    bool bStatusMoved = false;
    for (int y = rcStatus.top; y < rcStatus.bottom && !bStatusMoved; ++y)
        for (int x = rcStatus.left; x < rcStatus.left + 60 && !bStatusMoved; ++x)
            bStatusMoved = shotFirst.Pixel(rcBar.left + x, rcBar.top + y) !=
                           shotLater.Pixel(rcBar.left + x, rcBar.top + y);
    EXPECT_TRUE(bStatusMoved) << "the elapsed time changed";
    const int nThumbFirst = ThumbLeft(shotFirst, rcBar, layout.rcPositionSlider);
    const int nThumbLater = ThumbLeft(shotLater, rcBar, layout.rcPositionSlider);
    ASSERT_GE(nThumbFirst, 0);
    EXPECT_GT(nThumbLater, nThumbFirst);

    // The engine publishes what it plays, and the analysers at the display's ends show it.
    const VXRect rcAnalyser = layout.rcLeftAnalyser;
    ASSERT_FALSE(rcAnalyser.IsRectEmpty());
    const uint32_t nBackground = shotLater.Pixel(rcBar.left + rcAnalyser.left, rcBar.top + rcAnalyser.top);
    int nBarPixels = 0;
    for (int y = rcAnalyser.top; y < rcAnalyser.bottom; ++y)
        for (int x = rcAnalyser.left; x < rcAnalyser.right; ++x)
            nBarPixels += shotLater.Pixel(rcBar.left + x, rcBar.top + y) != nBackground ? 1 : 0;
    EXPECT_GT(nBarPixels, 50) << "the tone's spectrum shows";
}
