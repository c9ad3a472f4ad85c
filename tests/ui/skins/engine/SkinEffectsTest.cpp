/*
 * Checks how a colour effect, with brightness and contrast, recolours single colours,
 * premultiplied pixels and a loaded skin. The fixture keeps the preferences key open for the whole
 * test, because effects travel through it: Store writes the fields, Load reads them back, and a
 * skin being loaded picks up the stored effect without being handed one. Effects set directly on
 * an object need no storing before ApplyToColor or ApplyToPixels.
 */
#include "ui/skins/engine/SkinEffects.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "ui/skins/engine/StandardSkin.h"

namespace {

class SkinEffectsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(g_PreferencesKey.Open(kPreferencesKeyName, kSettingsCreate));
    }
    void TearDown() override
    {
        // The key is closed before the base class takes down its own part, in the reverse order of
        // SetUp.
        g_PreferencesKey.Close();
        CHalvoraTest::TearDown();
    }
};

TEST_F(SkinEffectsTest, EachEffectChangesAColourAsItsNameSays)
{
    struct SCase {
        int nEffect;
        double dBrightness;
        double dContrast;
        uint32_t nIn;
        uint32_t nExpected;
        const char* szWhy;
    };
    // Colours are 0xRRGGBB. The two colour-adding rows set no colour, so they rest on a new
    // object's red, green and blue being FF, 80 and 00. In the last row each channel c becomes 128
    // + (c - 128) * 2 and is then clamped: A0 gives 192 (C0), 60 gives 64 (40), and 00 gives -128,
    // cut to 00.
    const SCase kCases[] = {
        {eSkinEffectNone, 0, 0, 0x123456, 0x123456, "nothing to do"},
        {eSkinEffectAddColor, 0, 0, 0x000000, 0x804000, "half the colour FF8000 on black"},
        {eSkinEffectAddColorHighContrast, 0, 0, 0x808080, 0xFF8000, "mid grey gives the colour itself"},
        {eSkinEffectGreyscale, 0, 0, 0xFF0000, 0x4C4C4C, "red's luma"},
        {eSkinEffectNegative, 0, 0, 0x102030, 0xEFDFCF, "each channel turned over"},
        {eSkinEffectFlipColors1, 0, 0, 0x102030, 0x203010, "red from green, green from blue"},
        {eSkinEffectFlipColors2, 0, 0, 0x102030, 0x301020, "red from blue, green from red"},
        {eSkinEffectFlipColors3, 0, 0, 0x102030, 0x302010, "red and blue change places"},
        {eSkinEffectOldFashioned, 0, 0, 0xFFFFFF, 0xFFFFEF, "white turns to old paper"},
        {eSkinEffectNone, 0.5, 0, 0x000000, 0x808080, "full brightness lifts black to mid grey"},
        {eSkinEffectNone, -0.5, 0, 0xFFFFFF, 0x808080, "least brightness halves white"},
        {eSkinEffectNone, 0, -0.5, 0xFF0000, 0x808080, "least contrast leaves mid grey"},
        {eSkinEffectNone, 0, 0.5, 0xA06000, 0xC04000, "most contrast doubles the distance from grey"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CSkinEffects effects;
        effects.m_nEffect = c.nEffect;
        effects.m_dBrightness = c.dBrightness;
        effects.m_dContrast = c.dContrast;
        EXPECT_EQ(c.nExpected, effects.ApplyToColor(c.nIn));
    }
}

TEST_F(SkinEffectsTest, PixelsKeepTheirAlphaAndSettingsComeBackClamped)
{
    CSkinEffects effects;
    effects.m_nEffect = eSkinEffectNegative;
    // Half-transparent white, premultiplied, and a fully transparent pixel.
    std::vector<uint32_t> anPixels = {0x80808080u, 0x00000000u, 0xFF000000u};
    effects.ApplyToPixels(anPixels);
    // Each channel is turned over against the pixel's own alpha: 80 - 80 = 00 for the
    // half-transparent white, FF - 00 = FF for opaque black. Turning over against 255 would give
    // the transparent pixel colours above its alpha, which premultiplied pixels may not have.
    EXPECT_EQ((std::vector<uint32_t>{0x80000000u, 0x00000000u, 0xFFFFFFFFu}), anPixels);

    effects.m_nRed = 1;
    effects.m_nGreen = 2;
    effects.m_nBlue = 3;
    effects.m_dBrightness = 0.25;
    effects.m_dContrast = -2.0;
    ASSERT_TRUE(effects.Store());
    const CSkinEffects loaded = CSkinEffects::Load();
    EXPECT_EQ(eSkinEffectNegative, loaded.m_nEffect);
    EXPECT_EQ(1, loaded.m_nRed);
    EXPECT_EQ(3, loaded.m_nBlue);
    EXPECT_DOUBLE_EQ(0.25, loaded.m_dBrightness);
    EXPECT_DOUBLE_EQ(-0.5, loaded.m_dContrast) << "clamped";
    // Written past Store, so that Load alone meets a number that matches no effect.
    ASSERT_TRUE(g_PreferencesKey.WriteInt(u"Skin Effect", 42));
    EXPECT_EQ(eSkinEffectNone, CSkinEffects::Load().m_nEffect) << "an unknown effect is none";
}

TEST_F(SkinEffectsTest, TheStandardSkinLoadsItsColoursAndPicturesWithTheEffect)
{
    const std::filesystem::path folder = HomePath() / "Plain";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "skin.xml") << "<Skin Name=\"Plain\" Family=\"F\"><Section Name=\"List\">"
                                          "<Value Key=\"TextColor\" Color=\"102030\"/>"
                                          "<Value Key=\"PaddingY\" Int=\"10\"/>"
                                          "</Section></Skin>";
    CSkinEffects effects;
    effects.m_nEffect = eSkinEffectNegative;
    ASSERT_TRUE(effects.Store());
    CStandardSkinning skin;
    CWString strError;
    ASSERT_TRUE(skin.Load(CWString::FromUtf8(folder.string()), strError)) << strError.ToUtf8();
    // COLORREF 0x00BBGGRR of EFDFCF.
    EXPECT_EQ(0xCFDFEF, skin.GetInt(u"List", u"TextColor", -1));
    EXPECT_EQ(10, skin.GetInt(u"List", u"PaddingY", -1)) << "numbers stay";
}

} // namespace
