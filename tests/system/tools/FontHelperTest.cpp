/*
 * Checks text measuring, scaled fonts and the choice of font families, first with the tools module
 * loaded and then without it. Sizes are compared with each other rather than with fixed pixel
 * counts, so the checks do not depend on the exact font. Both fixtures reset the font helper
 * before and after each test, because it is shared state reached through GetFontHelper. The second
 * fixture points the module loader at an empty folder before its reset, so the free functions have
 * to work without a helper.
 */
#include <filesystem>
#include <string>

#include "core/WString.h"
#include "support/HalvoraTest.h"
#include "system/modules/ModuleLoader.h"
#include "system/tools/Image.h"

namespace {

constexpr unsigned kOneLine = 0x100;
// Contains the bit of kOneLine as well, so the two formats differ in one bit only.
constexpr unsigned kWrap = 0x300;

class FontHelperTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ResetFontHelperForTests();
        m_pFonts = GetFontHelper();
        ASSERT_NE(nullptr, m_pFonts) << "VXTools.so should be in the module folder";
    }
    void TearDown() override
    {
        // Reset before the base fixture's teardown, so the next test does not start with this
        // helper.
        ResetFontHelperForTests();
        CHalvoraTest::TearDown();
    }

    // Not owned. It is for calls that need the helper itself, while most checks use the free
    // functions.
    CFontHelper* m_pFonts = nullptr;
};

TEST_F(FontHelperTest, MeasuringGrowsWithTheTextAndWrapsAtTheWidth)
{
    const SIZE sizeShort = MeasureText(u"Play");
    const SIZE sizeLong = MeasureText(u"Play the whole album");
    const SIZE sizeEmpty = MeasureText(u"");
    const SIZE sizeLine = MeasureText(u"AyWI");
    EXPECT_GT(sizeShort.cx, 0);
    EXPECT_GT(sizeLong.cx, sizeShort.cx);
    // Both texts fit on one line, so the height does not depend on the length.
    EXPECT_EQ(sizeShort.cy, sizeLong.cy);
    EXPECT_EQ(0, sizeEmpty.cx);
    EXPECT_EQ(sizeLine.cy, sizeEmpty.cy) << "the empty text measures one line's height";

    const std::u16string_view strSentence = u"The quick brown fox jumps over the lazy dog again and again";
    const SIZE sizeOneLine = MeasureText(strSentence, nullptr, kOneLine, kMeasureUnlimited);
    const int nMaxWidth = sizeOneLine.cx / 3;
    // A width limit breaks the text in all three formats, even in kOneLine, which gave a single
    // line above when the width was unlimited. A third of the full width needs at least three
    // lines.
    for (unsigned nFormat : {kWrap, 0u, kOneLine}) {
        SCOPED_TRACE(nFormat);
        const SIZE sizeWrapped = MeasureText(strSentence, nullptr, nFormat, nMaxWidth);
        EXPECT_LE(sizeWrapped.cx, nMaxWidth);
        EXPECT_GE(sizeWrapped.cy, 3 * sizeLine.cy) << "at least three lines";
    }
    EXPECT_EQ(sizeLine.cy, sizeOneLine.cy);

    const SIZE sizeBreak = MeasureText(u"first\nsecond");
    EXPECT_EQ(2 * sizeLine.cy, sizeBreak.cy) << "a line break starts a line at any width";

    // There is no space to break at, so the word itself has to be split to stay within 40.
    const SIZE sizeLongWord = MeasureText(u"Supercalifragilisticexpialidocious", nullptr, kWrap, 40);
    EXPECT_LE(sizeLongWord.cx, 40) << "a word wider than the width is broken";
}

TEST_F(FontHelperTest, ScaledFontsFollowSizeAndWeightPercent)
{
    const FontDesc desc = GetDefaultFontDesc();
    // The arguments are percentages of the default size and weight. With a default weight of 400,
    // 175 percent gives 400 * 175 / 100 = 700.
    std::unique_ptr<CVXFont> spHeading = CreateScaledFont(100, 175);
    std::unique_ptr<CVXFont> spSecondary = CreateScaledFont(90, 100);
    std::unique_ptr<CVXFont> spLarge = CreateScaledFont(150, 100);
    ASSERT_NE(nullptr, spHeading);

    EXPECT_EQ(desc.m_nHeight, spHeading->GetDesc().m_nHeight);
    EXPECT_EQ(700, spHeading->GetDesc().m_nWeight);
    EXPECT_EQ(desc.m_nWeight, spSecondary->GetDesc().m_nWeight);
    // Font heights can be negative, so the sizes are compared without their sign.
    EXPECT_LT(std::abs(spSecondary->GetDesc().m_nHeight), std::abs(desc.m_nHeight));

    const std::u16string_view strText = u"Recently Added";
    EXPECT_GT(MeasureText(strText, spHeading.get()).cx, MeasureText(strText).cx) << "bold is wider";
    EXPECT_LT(MeasureText(strText, spSecondary.get()).cx, MeasureText(strText).cx);
    EXPECT_GT(MeasureText(strText, spLarge.get()).cy, MeasureText(strText).cy);
    EXPECT_GT(GetAverageCharWidth(spLarge.get()), GetAverageCharWidth(nullptr));
    EXPECT_GT(GetAverageCharWidth(nullptr), 0);

    EXPECT_EQ(desc.m_strFace, m_pFonts->GetDefaultFont()->GetDesc().m_strFace);
    EXPECT_NE(nullptr, m_pFonts->GetListFont());
}

TEST_F(FontHelperTest, WindowsFacesDrawWithInstalledFamilies)
{
    // A family that is installed comes back under its own name. The test therefore needs DejaVu
    // Sans on the machine.
    const std::u16string strInstalled = m_pFonts->GetFamilyForFace(u"DejaVu Sans");
    EXPECT_EQ(u"DejaVu Sans", strInstalled);
    // The last two names differ only in case, and both must resolve to a family.
    for (const char16_t* pszFace : {u"MS Shell Dlg", u"Tahoma", u"Verdana", u"Arial", u"Segoe UI", u"segoe ui"}) {
        SCOPED_TRACE(CWString(pszFace).ToUtf8());
        const std::u16string strFamily = m_pFonts->GetFamilyForFace(pszFace);
        EXPECT_FALSE(strFamily.empty());
        // This machine has none of the Windows faces, so each resolves to an installed stand-in.
        EXPECT_NE(std::u16string(pszFace), strFamily);

        FontDesc desc = GetDefaultFontDesc();
        desc.m_strFace = pszFace;
        // The created font belongs to the caller, so it goes straight into a unique_ptr.
        std::unique_ptr<CVXFont> spFont(m_pFonts->CreateFontFromDesc(desc));
        EXPECT_GT(MeasureText(u"Library", spFont.get()).cx, 0);
    }
}

TEST_F(FontHelperTest, ThreadsMeasureAtTheSameTime)
{
    // Measured before any thread starts, so the expected size comes from a call with nothing
    // running beside it.
    const SIZE sizeExpected = MeasureText(u"Now Playing");
    std::vector<std::thread> aThreads;
    // The threads only count differences over their 4 * 50 measurements, and the check itself is
    // made on the main thread after they end.
    std::atomic<int> nMismatches{0};
    for (int i = 0; i < 4; ++i) {
        aThreads.emplace_back([&] {
            for (int n = 0; n < 50; ++n) {
                const SIZE size = MeasureText(u"Now Playing");
                if (size.cx != sizeExpected.cx || size.cy != sizeExpected.cy)
                    ++nMismatches;
            }
        });
    }
    // The lambdas hold references to locals of this test, so all threads must have ended before it
    // returns.
    for (auto& thread : aThreads)
        thread.join();
    EXPECT_EQ(0, nMismatches.load());
}

// Without the module images are null and fonts fall back to estimates that still behave.
class ImageModuleMissingTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        const std::filesystem::path empty = HomePath() / "no-modules";
        std::filesystem::create_directories(empty);
        // Set before the reset, so that the next request for the helper looks in the empty folder.
        CModuleLoader::SetModuleFolderForTests(CWString::FromUtf8(empty.string()));
        ResetFontHelperForTests();
    }
    void TearDown() override
    {
        // The folder is set through a static function and would outlast this fixture, so it is
        // cleared before the helper is reset.
        CModuleLoader::SetModuleFolderForTests(CWString());
        ResetFontHelperForTests();
        CHalvoraTest::TearDown();
    }
};

TEST_F(ImageModuleMissingTest, ImagesAreNullAndFontsHaveDefaults)
{
    // Without the module the functions that create objects return null, while the measuring ones
    // still give usable values.
    EXPECT_EQ(nullptr, CreateVXImage());
    EXPECT_EQ(nullptr, GetFontHelper());
    EXPECT_EQ(nullptr, CreateScaledFont(100, 175));
    EXPECT_FALSE(GetDefaultFontDesc().m_strFace.empty());
    EXPECT_GT(GetAverageCharWidth(), 0);

    const SIZE sizeEmpty = MeasureText(u"");
    const SIZE sizeShort = MeasureText(u"Play");
    const SIZE sizeLong = MeasureText(u"Play the whole album");
    EXPECT_EQ(0, sizeEmpty.cx);
    EXPECT_GT(sizeEmpty.cy, 0);
    EXPECT_GT(sizeLong.cx, sizeShort.cx);
    // The estimate must also honour a width limit: at half the width the text gets narrower and
    // takes more than one line.
    const SIZE sizeWrapped = MeasureText(u"Play the whole album", nullptr, kWrap, sizeLong.cx / 2);
    EXPECT_LE(sizeWrapped.cx, sizeLong.cx / 2);
    EXPECT_GT(sizeWrapped.cy, sizeLong.cy);
    EXPECT_EQ(2 * sizeShort.cy, MeasureText(u"a\nb").cy);
}

} // namespace
