/*
 * Checks how face names map to families, how text is measured and drawn, and how font files are
 * added at run time. The drawing tests select a font into a CTextCanvas, draw, and compare the ink
 * that results with the measured extent and metrics. Many expectations are therefore relations
 * between two results and not fixed pixel counts. The threaded tests first take a result on one
 * thread and then require the threads to reproduce it.
 */
#include "platform/gdi/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/FontFamilies.h"
#include "platform/gdi/FontMap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/TextTestSupport.h"
#include "support/HalvoraTest.h"

namespace {

TEST(FontMapTest, WindowsFacesMapToInstalledFamilies)
{
    struct SCase {
        const char16_t* szFace;
        const char* szFamily;
    };
    // The lower-case rows check that case is ignored, both for a face that is substituted and for
    // one that is installed under its own name.
    const SCase kCases[] = {
        {u"Arial", "Liberation Sans"},
        {u"arial", "Liberation Sans"},
        {u"Times New Roman", "Liberation Serif"},
        {u"Courier New", "Liberation Mono"},
        {u"Microsoft Sans Serif", "Liberation Sans"},
        {u"Tahoma", "DejaVu Sans"},
        {u"Verdana", "DejaVu Sans"},
        {u"MS Shell Dlg", "DejaVu Sans"},
        {u"Segoe UI", "DejaVu Sans"},
        {u"dejavu serif", "DejaVu Serif"}, // installed: used as it is
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szFamily);
        EXPECT_EQ(c.szFamily, MapFaceToFamily(c.szFace));
    }
    // Unknown faces get fontconfig's sans-serif, an installed family.
    const std::string strUnknown = MapFaceToFamily(u"No Such Face 4711");
    // An empty face name takes the same fallback as an unknown one.
    EXPECT_EQ(strUnknown, MapFaceToFamily(u""));
    // The fallback is not fixed to one family. Whichever of these two it is, that name is mapped
    // again and must come back unchanged; a third family would fail here.
    EXPECT_EQ(strUnknown, MapFaceToFamily(strUnknown == "DejaVu Sans" ? u"DejaVu Sans" : u"Liberation Sans"));
}

// The test environment's fonts, whatever else the machine holds: the faces the tests install.
TEST(FontMapTest, TestsSeeOnlyTheFacesTheyInstall)
{
    std::vector<std::string> astrFamilies;
    for (const CWString& strFamily : ListFontFamilies())
        astrFamilies.push_back(strFamily.ToUtf8());
    // Pango adds its generic names.
    const std::vector<std::string> kInstalled{"DejaVu Sans",     "DejaVu Sans Mono", "DejaVu Serif", "Liberation Mono",
                                              "Liberation Sans", "Liberation Serif", "Monospace",    "Sans",
                                              "Serif",           "System-ui"};
    // Comparing whole vectors also checks the order and the number of entries, so a stray font on
    // the machine or an unsorted list fails.
    EXPECT_EQ(kInstalled, astrFamilies);
}

TEST(TextFontTest, CreateFontKeepsTheLogFontAndFailsWithoutOne)
{
    EXPECT_EQ(nullptr, CreateFontIndirectW(nullptr));
    HFONT hFont = CreateFontW(-15, 0, 0, 0, FW_BOLD, TRUE, TRUE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                              CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS,
                              u"A face name longer than the thirty-one characters a LOGFONT holds");
    ASSERT_NE(nullptr, hFont);
    LOGFONTW lf{};
    // GetObjectW returns the number of bytes it copied, so a full LOGFONTW gives its own size.
    ASSERT_EQ(static_cast<int>(sizeof(lf)), GetObjectW(hFont, sizeof(lf), &lf));
    EXPECT_EQ(-15, lf.lfHeight);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    EXPECT_EQ(1, lf.lfItalic);
    EXPECT_EQ(1, lf.lfUnderline);
    EXPECT_EQ(NONANTIALIASED_QUALITY, lf.lfQuality);
    // The name field holds 32 units including the terminator, which leaves 31 characters: the text
    // is cut after "thi".
    EXPECT_EQ(std::u16string(u"A face name longer than the thi"), std::u16string(lf.lfFaceName));
    EXPECT_EQ(OBJ_FONT, GetObjectType(hFont));
    EXPECT_TRUE(DeleteObject(hFont));
}

TEST(TextMetricsTest, MetricsHoldTogether)
{
    struct SCase {
        const char16_t* szFace;
        LONG nHeight;
        LONG nWeight;
    };
    // The heights cover the three meanings of the field: negative for the em size, positive for
    // the cell height, and 0 for a default.
    const SCase kCases[] = {
        {u"Arial", -12, FW_NORMAL},       {u"Arial", -24, FW_BOLD},  {u"Tahoma", -11, FW_NORMAL},
        {u"Courier New", -13, FW_NORMAL}, {u"Arial", 16, FW_NORMAL}, {u"Verdana", 0, FW_DONTCARE},
    };
    // Nothing is drawn in this test, so a tiny canvas is enough to measure on.
    CTextCanvas canvas(8, 8);
    for (const auto& c : kCases) {
        // Each char16_t is narrowed to a char for the message, which works because the face names
        // are ASCII.
        SCOPED_TRACE(
            testing::Message() << std::string(c.szFace, c.szFace + std::char_traits<char16_t>::length(c.szFace)) << " "
                               << c.nHeight);
        canvas.UseFont(c.szFace, c.nHeight, c.nWeight);
        const TEXTMETRICW tm = canvas.Metrics();
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GE(tm.tmInternalLeading, 0);
        EXPECT_GE(tm.tmExternalLeading, 0);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        // FW_DONTCARE is a request, not a weight, so the metrics report the normal weight for it.
        EXPECT_EQ(c.nWeight == FW_DONTCARE ? FW_NORMAL : c.nWeight, tm.tmWeight);
        // A height of 0 enters neither this branch nor the next; the general relations are all
        // that is checked for it.
        if (c.nHeight < 0) {
            EXPECT_EQ(-c.nHeight, tm.tmHeight - tm.tmInternalLeading) << "a negative height is the em size";
        }
        if (c.nHeight > 0) {
            // The cell may fall one pixel short of the request but must not exceed it: for 16,
            // both 15 and 16 pass.
            EXPECT_LE(tm.tmHeight, c.nHeight) << "a positive height is the cell";
            EXPECT_GE(tm.tmHeight, c.nHeight - 1);
        }
        EXPECT_EQ(tm.tmHeight, canvas.Extent(u"Ag").cy);
        // The pitch bit is set for a variable pitch.
        EXPECT_EQ(c.szFace != std::u16string_view(u"Courier New"), (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0);
    }

    canvas.UseFont(u"Arial", -16);
    const LONG nRegular = canvas.Extent(u"Library of Sounds").cx;
    canvas.UseFont(u"Arial", -16, FW_BOLD);
    EXPECT_GE(canvas.Extent(u"Library of Sounds").cx, nRegular) << "bold is not narrower";
}

TEST(TextMetricsTest, ANewDcDrawsWithTheSystemFont)
{
    CTextCanvas canvas(8, 8);
    WCHAR szFace[LF_FACESIZE] = {};
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(lf), &lf));
    // The returned count includes the terminator, hence the + 1.
    EXPECT_EQ(static_cast<int>(std::char_traits<char16_t>::length(lf.lfFaceName) + 1),
              GetTextFaceW(canvas.Dc(), LF_FACESIZE, szFace));
    EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(szFace));
    // The stock font's height is an em size stored as a negative number. It equals the cell height
    // without the internal leading.
    EXPECT_EQ(-lf.lfHeight, canvas.Metrics().tmHeight - canvas.Metrics().tmInternalLeading);
    EXPECT_EQ(lf.lfWeight, canvas.Metrics().tmWeight);

    // A short buffer gets what fits, terminated.
    WCHAR szShort[3] = {u'x', u'x', u'x'};
    // Three units hold two characters and the terminator, and the result 3 counts the terminator.
    // The buffer was filled with x, so the terminator must really have been written.
    EXPECT_EQ(3, GetTextFaceW(canvas.Dc(), 3, szShort));
    EXPECT_EQ(std::u16string(lf.lfFaceName).substr(0, 2), std::u16string(szShort));
}

TEST(TextMeasureTest, ExtentsAddUpAndPartialExtentsEndEachCharacter)
{
    CTextCanvas canvas(8, 8);
    canvas.UseFont(u"Verdana", -13);
    const std::u16string str = u"Play list";
    const SIZE size = canvas.Extent(str);
    // The split falls before the space. The sum matches only if advances are whole pixels and
    // nothing is adjusted across the split.
    EXPECT_EQ(canvas.Extent(u"Play").cx + canvas.Extent(u" list").cx, size.cx) << "whole-pixel advances add up";
    EXPECT_EQ(0, canvas.Extent(u"").cx);

    std::vector<int> anDx(str.size());
    int nFit = -1;
    SIZE sizeEx{};
    // The limit is exactly the width of three characters, so the expected fit of 3 shows that a
    // character ending on the limit still fits.
    const int nMax = canvas.Extent(u"Pla").cx;
    ASSERT_TRUE(GetTextExtentExPointW(canvas.Dc(), str.data(), static_cast<int>(str.size()), nMax, &nFit, anDx.data(),
                                      &sizeEx));
    // The size covers the whole string although only three characters fit.
    EXPECT_EQ(size.cx, sizeEx.cx);
    EXPECT_EQ(3, nFit);
    EXPECT_EQ(size.cx, anDx.back());
    // The entries are running totals, not single widths: anDx[i - 1] is the extent of the first i
    // characters.
    for (size_t i = 1; i <= str.size(); ++i)
        EXPECT_EQ(canvas.Extent(std::u16string_view(str).substr(0, i)).cx, anDx[i - 1]) << i;
}

TEST(TextMeasureTest, ACharacterBeyondTheBmpIsOneCharacterWhoseTwoUnitsEndTogether)
{
    CTextCanvas canvas(8, 8);
    canvas.UseFont(u"Verdana", -13);
    // Four UTF-16 units for three characters: the note is a surrogate pair at indexes 1 and 2, and
    // b is at index 3.
    const std::u16string str = u"a\U0001F3B5b";
    std::vector<int> anDx(str.size());
    SIZE size{};
    // The limit is 0 and no fit count is asked for, yet the positions and the size must still be
    // filled for the whole string.
    ASSERT_TRUE(
        GetTextExtentExPointW(canvas.Dc(), str.data(), static_cast<int>(str.size()), 0, nullptr, anDx.data(), &size));
    EXPECT_EQ(anDx[1], anDx[2]) << "the pair's two units end where the character ends";
    EXPECT_LT(anDx[2], anDx[3]);
    EXPECT_EQ(size.cx, anDx[3]) << "the last character ends at the full extent";
    EXPECT_EQ(canvas.Extent(u"a\U0001F3B5").cx, anDx[2]);
}

TEST(TextMeasureTest, BadArgumentsFail)
{
    CTextCanvas canvas(8, 8);
    SIZE size{};
    TEXTMETRICW tm{};
    EXPECT_FALSE(GetTextExtentPoint32W(nullptr, u"a", 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.Dc(), u"a", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.Dc(), nullptr, 2, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.Dc(), u"a", 1, nullptr));
    EXPECT_FALSE(GetTextMetricsW(canvas.Dc(), nullptr));
    // The brush is a valid GDI object, so the call must check that the handle is a DC and not
    // merely that it exists.
    EXPECT_FALSE(GetTextMetricsW(reinterpret_cast<HDC>(GetStockObject(WHITE_BRUSH)), &tm));
    // A length of -1 does not mean "up to the terminator" here, unlike in DrawTextW, which is
    // called that way further down.
    EXPECT_FALSE(TextOutW(canvas.Dc(), 0, 0, u"a", -1));
    EXPECT_FALSE(ExtTextOutW(canvas.Dc(), 0, 0, ETO_OPAQUE, nullptr, u"a", 1, nullptr));
    EXPECT_EQ(0, GetTextFaceW(nullptr, 4, nullptr));
}

// Glyph bearings are the same for "H" and "HIH", so the ink grows exactly as the extent.
TEST(TextDrawTest, InkWidthFollowsTheMeasuredExtent)
{
    for (const char16_t* szFace : {u"Arial", u"Tahoma", u"Times New Roman"}) {
        for (LONG nHeight : {-11, -16, -27}) {
            SCOPED_TRACE(testing::Message() << nHeight);
            CTextCanvas canvas(400, 60);
            canvas.UseFont(szFace, nHeight);
            const int x = 10;
            // Clears before drawing, so the bounds returned belong to this string alone.
            auto inkOf = [&](std::u16string_view str) {
                canvas.Clear();
                EXPECT_TRUE(TextOutW(canvas.Dc(), x, 5, str.data(), static_cast<int>(str.size())));
                return canvas.InkBounds();
            };
            // The ink of a single H is the reference that the longer strings are measured against.
            const RECT rcH = inkOf(u"H");
            for (std::u16string_view str : {u"HIH", u"MINIMUM", u"HHHHHHHHHHHHHH"}) {
                const RECT rcInk = inkOf(str);
                EXPECT_EQ(rcH.left, rcInk.left);
                // Subtracting the lone H on both sides takes out the side bearings; one pixel is
                // allowed for rounding.
                EXPECT_NEAR(canvas.Extent(str).cx - canvas.Extent(u"H").cx, rcInk.right - rcH.right, 1);
                // The ink must also stay inside the measured cell, from x to x plus the extent and
                // from 5 to 5 plus the height.
                EXPECT_GE(rcInk.left, x);
                EXPECT_LE(rcInk.right, x + canvas.Extent(str).cx);
                EXPECT_GE(rcInk.top, 5);
                EXPECT_LE(rcInk.bottom, 5 + canvas.Metrics().tmHeight);
            }
        }
    }
}

TEST(TextDrawTest, AlignmentPlacesTheCellAroundThePoint)
{
    struct SCase {
        UINT nAlign;
        int nLeftOfX; // the cell's left edge relative to x, in extents: 0, -1/2, -1
        int nTopKind; // 0: y is the top, 1: the baseline, 2: the bottom
    };
    const SCase kCases[] = {
        {TA_LEFT | TA_TOP, 0, 0},      {TA_RIGHT | TA_TOP, 2, 0},   {TA_CENTER | TA_TOP, 1, 0},
        {TA_LEFT | TA_BASELINE, 0, 1}, {TA_LEFT | TA_BOTTOM, 0, 2}, {TA_RIGHT | TA_BOTTOM, 2, 2},
    };
    CTextCanvas canvas(300, 120);
    canvas.UseFont(u"Arial", -20);
    SetBkMode(canvas.Dc(), OPAQUE);
    SetBkColor(canvas.Dc(), RGB(0, 0, 0)); // the cell box shows as ink
    const TEXTMETRICW tm = canvas.Metrics();
    const LONG cx = canvas.Extent(u"Mix").cx;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nAlign);
        canvas.Clear();
        SetTextAlign(canvas.Dc(), c.nAlign);
        EXPECT_TRUE(TextOutW(canvas.Dc(), 150, 60, u"Mix", 3));
        // nLeftOfX counts half extents. With an extent of 31, for example, 0 gives 150, 1 gives
        // 150 - 15 = 135 and 2 gives 150 - 31 = 119.
        const LONG nLeft = 150 - cx * c.nLeftOfX / 2;
        // The point marks the top, the baseline or the bottom of the cell, so the top lies 0,
        // tmAscent or tmHeight above it.
        const LONG nTop = c.nTopKind == 0 ? 60 : c.nTopKind == 1 ? 60 - tm.tmAscent : 60 - tm.tmHeight;
        const RECT rc = canvas.InkBounds();
        EXPECT_NEAR(nLeft, rc.left, 1);
        // Vertical positions must be exact, while the left and right edges may be a pixel off.
        EXPECT_EQ(nTop, rc.top);
        EXPECT_NEAR(nLeft + cx, rc.right, 1);
        EXPECT_EQ(nTop + tm.tmHeight, rc.bottom);
    }
}

TEST(TextDrawTest, UpdateCpDrawsAtAndAdvancesTheCurrentPosition)
{
    CTextCanvas canvas(300, 60);
    canvas.UseFont(u"Arial", -16);
    SetTextAlign(canvas.Dc(), TA_UPDATECP);
    const LONG cx = canvas.Extent(u"One").cx;
    EXPECT_TRUE(TextOutW(canvas.Dc(), 200, 40, u"One", 3));
    POINT pt{};
    ASSERT_TRUE(GetCurrentPositionEx(canvas.Dc(), &pt));
    EXPECT_EQ(cx, pt.x) << "x and y are ignored: the text starts at the current position (0, 0)";
    // Text drawn at the given x of 200 would leave ink in this area. InkBounds reports a right
    // edge of 0 where there is none.
    EXPECT_EQ(0, canvas.InkBounds(RECT{150, 0, 300, 60}).right);
}

TEST(TextDrawTest, ExtTextOutFillsAndClipsToItsRectangle)
{
    CTextCanvas canvas(200, 60);
    canvas.UseFont(u"Arial", -20);
    SetBkColor(canvas.Dc(), RGB(0, 0, 255));
    const RECT rcFill{10, 10, 50, 30};
    // With ETO_OPAQUE the rectangle is filled even when there is no text; a null string is
    // accepted because the count is 0.
    EXPECT_TRUE(ExtTextOutW(canvas.Dc(), 0, 0, ETO_OPAQUE, &rcFill, nullptr, 0, nullptr));
    EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(10, 10));
    EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(49, 29));
    // The right and bottom edges are exclusive: (49, 29) is the last filled pixel and (50, 30)
    // keeps the background.
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(50, 30));

    canvas.Clear();
    const RECT rcClip{0, 0, 30, 60};
    EXPECT_TRUE(ExtTextOutW(canvas.Dc(), 5, 5, ETO_CLIPPED, &rcClip, u"HHHHHHHH", 8, nullptr));
    // Both checks are needed: this one shows that something was drawn, the next that nothing
    // passed x = 30.
    EXPECT_NE(0, canvas.InkBounds(rcClip).right);
    EXPECT_EQ(0, canvas.InkBounds(RECT{30, 0, 200, 60}).right);

    // Character advances given by the caller.
    canvas.Clear();
    const INT anDx[] = {40, 40, 40};
    EXPECT_TRUE(ExtTextOutW(canvas.Dc(), 5, 5, 0, nullptr, u"III", 3, anDx));
    const RECT rcInk = canvas.InkBounds();
    EXPECT_NEAR(80, rcInk.right - rcInk.left, 3);
}

TEST(TextDrawTest, FontQualityAndDecorations)
{
    CTextCanvas canvas(200, 60);
    canvas.UseFont(u"Arial", -20, FW_NORMAL, NONANTIALIASED_QUALITY);
    EXPECT_TRUE(TextOutW(canvas.Dc(), 5, 5, u"Oslo", 4));
    int nGrey = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            const COLORREF cr = canvas.Pixel(x, y);
            // The comparison adds 1 for a pixel that is neither text black nor background white,
            // which is what a smoothed edge would leave.
            nGrey += cr != RGB(0, 0, 0) && cr != RGB(255, 255, 255);
        }
    }
    EXPECT_EQ(0, nGrey) << "no antialiasing";
    // Without this, a blank canvas would pass the count of grey pixels.
    EXPECT_NE(0, canvas.InkBounds().right);

    // An underlined font draws a line below the baseline across the run.
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfUnderline = TRUE;
    // copy writes no terminator; the zero-initialised structure supplies it.
    std::u16string_view(u"Arial").copy(lf.lfFaceName, LF_FACESIZE);
    HFONT hFont = CreateFontIndirectW(&lf);
    HGDIOBJ hOld = SelectObject(canvas.Dc(), hFont);
    canvas.Clear();
    const TEXTMETRICW tm = canvas.Metrics();
    EXPECT_TRUE(TextOutW(canvas.Dc(), 5, 5, u"ooo", 3));
    // The letter o has no descender, so ink from one row below the baseline down to the end of the
    // cell belongs to the underline.
    const RECT rcBelow = canvas.InkBounds(RECT{0, 5 + tm.tmAscent + 1, 200, 5 + tm.tmHeight});
    EXPECT_LE(rcBelow.right - rcBelow.left, canvas.Extent(u"ooo").cx);
    EXPECT_GE(rcBelow.right - rcBelow.left, canvas.Extent(u"ooo").cx - 2);
    // The old font goes back in before the delete, so that the font is not destroyed while a DC
    // still has it selected.
    SelectObject(canvas.Dc(), hOld);
    DeleteObject(hFont);
}

// Pango objects serve one thread at a time: threads that draw at once each take an engine.
TEST(TextThreadTest, ThreadsMeasureAndDrawAtOnce)
{
    HFONT hFont = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"Verdana");
    SIZE sizeExpected{};
    {
        // The reference extent is taken on one thread, and this canvas is gone before the others
        // start.
        CTextCanvas canvas(8, 8);
        HGDIOBJ hOld = SelectObject(canvas.Dc(), hFont);
        sizeExpected = canvas.Extent(u"Now Playing");
        SelectObject(canvas.Dc(), hOld);
    }
    std::atomic<int> nMismatches{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it. Everything else is shared by
        // reference and outlives the threads, which are joined below.
        aThreads.emplace_back([&, t] {
            CTextCanvas canvas(200, 40);
            // Two threads share hFont and two use the stock font, so different fonts are in use at
            // the same time.
            HGDIOBJ hOld = SelectObject(canvas.Dc(), t % 2 ? hFont : GetStockObject(DEFAULT_GUI_FONT));
            for (int i = 0; i < 40; ++i) {
                RECT rc{0, 0, 200, 40};
                // The ampersand is a prefix mark here and is not drawn as a character. The
                // rectangle is set anew for each pass because it is handed over by pointer.
                DrawTextW(canvas.Dc(), u"Now &Playing", -1, &rc, DT_SINGLELINE | DT_END_ELLIPSIS);
                // The reference was measured with hFont, so the threads with the stock font skip
                // the comparison.
                if (t % 2 && canvas.Extent(u"Now Playing").cx != sizeExpected.cx)
                    ++nMismatches;
            }
            // Nothing in the loop looks at pixels, so this catches a thread whose drawing left no
            // ink.
            if (canvas.InkBounds().right == 0)
                ++nMismatches;
            SelectObject(canvas.Dc(), hOld);
        });
    }
    for (auto& thread : aThreads)
        thread.join();
    EXPECT_EQ(0, nMismatches.load());
    DeleteObject(hFont);
}

class TextFontFileTest : public CHalvoraTest {};

TEST_F(TextFontFileTest, FontFilesAreAddedAndRemoved)
{
    const std::filesystem::path pathFont = HomePath() / "Skin Font.ttf";
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", pathFont);
    const std::filesystem::path pathText = HomePath() / "not-a-font.ttf";
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before it is offered as a font.
    std::ofstream(pathText) << "plain text";

    const std::u16string strFont = pathFont.u16string();
    EXPECT_EQ(0, AddFontResourceExW(u"", FR_PRIVATE, nullptr));
    EXPECT_EQ(0, AddFontResourceExW(nullptr, FR_PRIVATE, nullptr));
    EXPECT_EQ(0, AddFontResourceExW((HomePath() / "missing.ttf").u16string().c_str(), FR_PRIVATE, nullptr));
    EXPECT_EQ(0, AddFontResourceExW(pathText.u16string().c_str(), FR_PRIVATE, nullptr));
    EXPECT_EQ(0, AddFontResourceExW(HomePath().u16string().c_str(), FR_PRIVATE, nullptr)) << "a folder";
    // The result is the number of fonts added: 1 for this file, and 0 for each of the refused
    // paths above.
    EXPECT_EQ(1, AddFontResourceExW(strFont.c_str(), FR_PRIVATE, nullptr));
    EXPECT_EQ("DejaVu Sans Mono", MapFaceToFamily(u"DejaVu Sans Mono"));
    EXPECT_TRUE(RemoveFontResourceExW(strFont.c_str(), FR_PRIVATE, nullptr));
    // One add is undone by one remove, so a second remove finds nothing and fails.
    EXPECT_FALSE(RemoveFontResourceExW(strFont.c_str(), FR_PRIVATE, nullptr)) << "removed once per add";
    EXPECT_FALSE(RemoveFontResourceExW(pathText.u16string().c_str(), FR_PRIVATE, nullptr));
}

// Threads drawing at once each take an engine of their own, made as the first one was: each
// draws the pixels one thread draws, also once a font file added meanwhile made every engine
// reload its fonts.
TEST_F(TextFontFileTest, EveryThreadDrawingAtOnceDrawsThePixelsOfOneBeforeAndAfterAFontFileIsAdded)
{
    constexpr int kWidth = 240;
    constexpr int kHeight = 40;
    // Draws two lines of text and returns every pixel row by row, so two canvases can be compared
    // with one vector comparison.
    const auto draw = [](CTextCanvas& canvas, BYTE nQuality) {
        canvas.UseFont(u"Verdana", -13, FW_NORMAL, nQuality);
        RECT rc{0, 0, kWidth, kHeight / 2};
        DrawTextW(canvas.Dc(), u"Track title number 4711", -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        // The second line gets a box of 80 by 20, too narrow for its text, which brings in the
        // ellipsis. DT_NOPREFIX keeps the ampersand as a character.
        rc = RECT{0, kHeight / 2, kWidth / 3, kHeight};
        DrawTextW(canvas.Dc(), u"Artist, Album & Genre", -1, &rc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        std::vector<COLORREF> aPixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                aPixels.push_back(canvas.Pixel(x, y));
        return aPixels;
    };
    // Index 0 holds the default quality and index 1 the one without antialiasing. Both are drawn
    // before any thread starts.
    std::vector<COLORREF> aExpected[2];
    for (int nQuality = 0; nQuality < 2; ++nQuality) {
        CTextCanvas canvas(kWidth, kHeight);
        aExpected[nQuality] = draw(canvas, nQuality ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY);
    }
    const auto drawOnThreads = [&] {
        constexpr int kThreads = 4;
        std::atomic<int> nMismatches{0};
        // Holds the threads back until all four have arrived, so that their first drawings really
        // overlap.
        std::barrier start(kThreads);
        std::vector<std::thread> aThreads;
        for (int t = 0; t < kThreads; ++t) {
            aThreads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int i = 0; i < 20; ++i) {
                    // A thread changes quality on each pass, and at the same step neighbouring
                    // threads use different ones. A setting left over from another drawing would
                    // show up as wrong pixels.
                    const int nQuality = (t + i) % 2;
                    CTextCanvas canvas(kWidth, kHeight);
                    if (draw(canvas, nQuality ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY) != aExpected[nQuality])
                        ++nMismatches;
                }
            });
        }
        for (auto& thread : aThreads)
            thread.join();
        return nMismatches.load();
    };
    EXPECT_EQ(0, drawOnThreads());
    const std::filesystem::path pathFont = HomePath() / "Added Font.ttf";
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", pathFont);
    // The added file is the monospaced font, while Verdana maps to DejaVu Sans. The expected
    // pixels therefore stay the same, and a difference would come from the reload itself.
    ASSERT_EQ(1, AddFontResourceExW(pathFont.u16string().c_str(), FR_PRIVATE, nullptr));
    EXPECT_EQ(0, drawOnThreads());
    EXPECT_TRUE(RemoveFontResourceExW(pathFont.u16string().c_str(), FR_PRIVATE, nullptr));
    // Removing the file changes the set of fonts once more, so the comparison is repeated with the
    // original set.
    EXPECT_EQ(0, drawOnThreads());
}

} // namespace
