/*
 * Runs DrawTextW and DrawTextExW on an off-screen canvas and checks the returned height, the
 * adjusted rectangle, the rewritten string and the ink left behind. Expected sizes are measured
 * with the canvas's own font and not written as pixel counts, so they follow whatever metrics that
 * font has. Ink stays on the canvas from one call to the next, so a test that draws again clears
 * it before looking at the new result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/Text.h"
#include "platform/gdi/TextTestSupport.h"

namespace {

class DrawTextTest : public ::testing::Test {
protected:
    // The font is selected before anything is measured, because Ext and LineHeight depend on it.
    // Google Test builds a new fixture for each test, so no ink or DC state carries over.
    DrawTextTest() : m_canvas(400, 200) { m_canvas.UseFont(u"Arial", -16); }

    int Ext(std::u16string_view str) const { return m_canvas.Extent(str).cx; }
    int LineHeight() const { return m_canvas.Metrics().tmHeight; }
    // rc is taken by value, so a change DrawTextW makes to it, as with DT_CALCRECT, is lost to the
    // caller. Tests that need the adjusted rectangle call DrawTextW themselves.
    int Draw(std::u16string_view str, RECT rc, UINT nFormat)
    {
        return DrawTextW(m_canvas.Dc(), str.data(), static_cast<int>(str.size()), &rc, nFormat);
    }
    // DrawText with a writable copy of the text, which it may change.
    std::u16string Modified(std::u16string str, int nWidth, UINT nFormat, int nCount = -1)
    {
        RECT rc{0, 0, nWidth, 40};
        EXPECT_NE(0, DrawTextW(m_canvas.Dc(), str.data(), nCount, &rc, nFormat | DT_MODIFYSTRING | DT_SINGLELINE));
        // Reading up to the first terminator drops the tail of the original text that lies behind
        // a shortened result.
        return std::u16string(str.c_str());
    }

    CTextCanvas m_canvas;
};

TEST_F(DrawTextTest, CalcRectGivesTheTextsBox)
{
    const int h = LineHeight();
    // Two pixels more than "Hello" leaves room for that word but not for a second one, which
    // forces the break.
    const int nNarrow = Ext(u"Hello") + 2;
    const int nTab = 8 * m_canvas.Metrics().tmAveCharWidth;
    const int nWidest = std::max(Ext(u"Hello"), Ext(u"world"));
    // nRight is the expected width of the box, measured from its left edge. A negative value is an
    // upper limit: -80 means at most 80 pixels, for text whose exact shortened width is not known
    // beforehand.
    struct SCase {
        const char16_t* szText;
        int nWidth;
        UINT nFormat;
        int nRight;
        int nLines;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"Hello world", 300, DT_SINGLELINE, Ext(u"Hello world"), 1, "a single line is as wide as its text"},
        {u"Hello world", 20, DT_SINGLELINE | DT_CENTER, Ext(u"Hello world"), 1, "wider than the rectangle"},
        {u"Hello world", nNarrow, DT_WORDBREAK, nNarrow, 2, "word break keeps the given width"},
        {u"Hello world again", 300, DT_WORDBREAK, 300, 1, "word break on one line"},
        {u"Hello   world", nNarrow, DT_WORDBREAK, nNarrow, 2, "spaces at the break go"},
        {u"Incomprehensibilities x", 30, DT_WORDBREAK, Ext(u"Incomprehensibilities"), 2, "a long word runs over"},
        {u"Hello\nworld", 300, 0, nWidest, 2, "LF breaks the line"},
        {u"Hello\r\nworld\rabc", 300, 0, nWidest, 3, "CR LF and CR break lines"},
        {u"Hello\r\nworld", 300, DT_SINGLELINE, Ext(u"Helloworld"), 1, "a single line drops the breaks"},
        {u"Hello\n\nworld", 300, DT_WORDBREAK, 300, 3, "an empty line counts"},
        {u"&File", 300, DT_SINGLELINE, Ext(u"File"), 1, "the prefix takes no room"},
        {u"&File", 300, DT_SINGLELINE | DT_NOPREFIX, Ext(u"&File"), 1, "no prefix"},
        {u"a&&b&", 300, DT_SINGLELINE, Ext(u"a&b"), 1, "&& is & and a trailing & goes"},
        {u"a\tb", 300, DT_SINGLELINE | DT_EXPANDTABS, nTab + Ext(u"b"), 1, "tabs every 8 average characters"},
        {u"A very long title for the line", 80, DT_SINGLELINE | DT_END_ELLIPSIS, -80, 1, "ellipsis fits the width"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The rectangle starts away from the origin to show that left and top are kept, and is
        // only 5 pixels high, so the bottom has to come from the line count.
        RECT rc{10, 20, 10 + c.nWidth, 25};
        // Draw passes an explicit length and works on a copy, which checks the return value. The
        // next call passes -1 for terminated text and changes rc itself, which the checks after it
        // read.
        EXPECT_EQ(c.nLines * h, Draw(c.szText, rc, c.nFormat | DT_CALCRECT));
        DrawTextW(m_canvas.Dc(), c.szText, -1, &rc, c.nFormat | DT_CALCRECT);
        EXPECT_EQ(10, rc.left);
        EXPECT_EQ(20, rc.top);
        EXPECT_EQ(20 + c.nLines * h, rc.bottom);
        if (c.nRight >= 0)
            EXPECT_EQ(10 + c.nRight, rc.right);
        else
            EXPECT_LE(rc.right, 10 - c.nRight);
    }
    // Without ink InkBounds returns a right edge of 0, which the tests below also use to mean that
    // nothing was drawn.
    EXPECT_EQ(0, m_canvas.InkBounds().right) << "DT_CALCRECT draws nothing";
}

TEST_F(DrawTextTest, CalcRectEdgeCases)
{
    RECT rc{5, 5, 100, 100};
    EXPECT_EQ(0, DrawTextW(m_canvas.Dc(), u"", -1, &rc, DT_CALCRECT));
    // The box collapses onto the top-left corner; the old right and bottom of 100 do not survive.
    EXPECT_EQ(Box(RECT{5, 5, 5, 5}), Box(rc)) << "empty text has an empty box";

    // DT_EDITCONTROL breaks a word that is wider than the line.
    rc = RECT{0, 0, Ext(u"Incompre"), 0};
    // The line has room for the first 8 of the word's 21 letters, so at least three lines are
    // needed. The right edge stays at the given width, whereas plain DT_WORDBREAK widens the box
    // to the long word.
    const int nHeight = DrawTextW(m_canvas.Dc(), u"Incomprehensibilities", -1, &rc,
                                  DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL);
    EXPECT_GE(nHeight, 3 * LineHeight());
    EXPECT_EQ(Ext(u"Incompre"), rc.right);

    // Tab length and margins of DrawTextEx.
    DRAWTEXTPARAMS params{sizeof(params), 4, 3, 7, 0};
    std::u16string str = u"a\tbc";
    rc = RECT{0, 0, 300, 0};
    EXPECT_EQ(LineHeight(),
              DrawTextExW(m_canvas.Dc(), str.data(), -1, &rc, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS, &params));
    // Left margin 3, then the tab stop at 4 average characters, which lies past the "a", then "bc"
    // and the right margin of 7. All four characters count as drawn, the tab included.
    EXPECT_EQ(3 + 4 * m_canvas.Metrics().tmAveCharWidth + Ext(u"bc") + 7, rc.right);
    EXPECT_EQ(4u, params.uiLengthDrawn);
    // The size field is checked before use: a value that does not match the structure makes the
    // call fail with 0.
    params.cbSize = 1;
    EXPECT_EQ(0, DrawTextExW(m_canvas.Dc(), str.data(), -1, &rc, DT_CALCRECT, &params)) << "a wrong cbSize";

    // DT_EXTERNALLEADING adds the font's line gap to each line.
    rc = RECT{0, 0, 300, 0};
    EXPECT_EQ(2 * (LineHeight() + m_canvas.Metrics().tmExternalLeading),
              DrawTextW(m_canvas.Dc(), u"a\nb", -1, &rc, DT_CALCRECT | DT_EXTERNALLEADING));
}

TEST_F(DrawTextTest, BadArgumentsFail)
{
    RECT rc{0, 0, 100, 100};
    EXPECT_EQ(0, DrawTextW(nullptr, u"a", -1, &rc, 0));
    EXPECT_EQ(0, DrawTextW(m_canvas.Dc(), u"a", -1, nullptr, 0));
    // The count of 3 claims text that a null pointer cannot supply, so the call must fail before
    // reading any.
    EXPECT_EQ(0, DrawTextW(m_canvas.Dc(), nullptr, 3, &rc, 0));
}

TEST_F(DrawTextTest, AlignmentAndReturnValue)
{
    const int h = LineHeight();
    const RECT rc{100, 20, 300, 120};
    struct SCase {
        UINT nFormat;
        int nLeft;
        int nTop;
        int nResult;
    };
    const int w = Ext(u"HIH");
    // The rectangle is 200 wide and 100 high. The result is the distance from its top to the
    // bottom of the text, so it is h for text at the top, (100 - h) / 2 + h when centred and the
    // full 100 at the bottom.
    const SCase kCases[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, 100, 20, h},
        {DT_RIGHT | DT_SINGLELINE, 300 - w, 20, h},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 100 + (200 - w) / 2, 20 + (100 - h) / 2, (100 - h) / 2 + h},
        {DT_BOTTOM | DT_SINGLELINE, 100, 120 - h, 100},
        {DT_BOTTOM | DT_VCENTER, 100, 20, h}, // both need DT_SINGLELINE
    };
    // Glyphs do not fill their cell, so their ink alone would give a smaller box than w by h. The
    // black background makes the exact cell measurable.
    SetBkMode(m_canvas.Dc(), OPAQUE);
    SetBkColor(m_canvas.Dc(), RGB(0, 0, 0)); // the text's cell shows as ink
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nFormat);
        m_canvas.Clear();
        EXPECT_EQ(c.nResult, Draw(u"HIH", rc, c.nFormat));
        EXPECT_EQ(Box(RECT{c.nLeft, c.nTop, c.nLeft + w, c.nTop + h}), Box(m_canvas.InkBounds()));
    }
}

TEST_F(DrawTextTest, TextIsClippedToTheRectangleUnlessNoClip)
{
    const RECT rc{10, 10, 60, 30};
    Draw(u"A line much wider than its box", rc, DT_SINGLELINE);
    // Checked first, so that the clipping check below cannot pass merely because nothing was
    // drawn.
    EXPECT_NE(0, m_canvas.InkBounds(rc).right);
    EXPECT_EQ(0, m_canvas.InkBounds(RECT{60, 0, 400, 200}).right);

    m_canvas.Clear();
    Draw(u"A line much wider than its box", rc, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_NE(0, m_canvas.InkBounds(RECT{60, 0, 400, 200}).right);
}

TEST_F(DrawTextTest, WrappedLinesStackDown)
{
    const int h = LineHeight();
    // Wide enough for either word but not for both, so "world" moves to the second line and the
    // space between them is dropped.
    const RECT rc{0, 0, Ext(u"Hello") + 2, 200};
    EXPECT_EQ(2 * h, Draw(u"Hello world", rc, DT_WORDBREAK));
    const RECT rcLine1 = m_canvas.InkBounds(RECT{0, 0, 400, h});
    const RECT rcLine2 = m_canvas.InkBounds(RECT{0, h, 400, 2 * h});
    // The text starts at x = 0, so the ink's right edge is close to the measured width; 2 pixels
    // allow for the space a glyph leaves at its sides.
    EXPECT_NEAR(Ext(u"Hello"), rcLine1.right, 2);
    EXPECT_NEAR(Ext(u"world"), rcLine2.right, 2);
    EXPECT_EQ(0, m_canvas.InkBounds(RECT{0, 2 * h, 400, 200}).right);
}

// The underline of "&File" lies under the F only; the other prefix flags hide it or show it alone.
TEST_F(DrawTextTest, PrefixUnderlinesItsCharacter)
{
    const RECT rc{10, 10, 300, 60};
    Draw(u"File", rc, DT_SINGLELINE);
    // A second canvas holds "File" without a prefix, with the same font and position. Comparing
    // against it cancels the letters and leaves only what the prefix added.
    CTextCanvas plain(400, 200);
    plain.UseFont(u"Arial", -16);
    RECT rcPlain = rc;
    DrawTextW(plain.Dc(), u"File", -1, &rcPlain, DT_SINGLELINE);

    // Captures by reference, so each call compares what the canvas shows at that moment. The scan
    // of 300 x 80 pixels covers all of rc.
    auto differences = [&]() {
        std::vector<POINT> apt;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 300; ++x) {
                if (m_canvas.Pixel(x, y) != plain.Pixel(x, y))
                    apt.push_back(POINT{x, y});
            }
        }
        return apt;
    };
    const int xEndOfF = 10 + Ext(u"F");
    m_canvas.Clear();
    Draw(u"&File", rc, DT_SINGLELINE);
    const std::vector<POINT> aptUnderline = differences();
    ASSERT_FALSE(aptUnderline.empty());
    for (const POINT& pt : aptUnderline) {
        EXPECT_GE(pt.x, 10);
        EXPECT_LT(pt.x, xEndOfF) << "nothing under the i";
        EXPECT_GT(pt.y, 10 + m_canvas.Metrics().tmAscent) << "below the baseline";
    }
    // The underline has to span the letter and not just touch it: at least its width less one
    // pixel.
    EXPECT_GE(static_cast<int>(aptUnderline.size()), Ext(u"F") - 1);

    m_canvas.Clear();
    Draw(u"&File", rc, DT_SINGLELINE | DT_HIDEPREFIX);
    // No difference at all means the ampersand is still taken out of the text, with only its
    // underline missing.
    EXPECT_TRUE(differences().empty());

    m_canvas.Clear();
    Draw(u"&File", rc, DT_SINGLELINE | DT_PREFIXONLY);
    // The letters are not drawn in this mode, so the ink bounds are those of the underline.
    const RECT rcUnderline = m_canvas.InkBounds();
    EXPECT_EQ(10, rcUnderline.left);
    EXPECT_LE(rcUnderline.right, xEndOfF);
    EXPECT_LE(rcUnderline.bottom - rcUnderline.top, 3) << "only the underline";
}

TEST_F(DrawTextTest, EllipsesShortenTheShownText)
{
    const std::u16string strTitle = u"A long title that does not fit";
    // Measured from the expected result, so exactly that much fits and one more letter would not.
    const int nWidth = Ext(u"A long ti...");
    const std::u16string strEnd = Modified(strTitle, nWidth, DT_END_ELLIPSIS);
    EXPECT_EQ(u"A long ti...", strEnd);
    // At the same width the word variant does not cut inside "title" but drops the whole word.
    EXPECT_EQ(u"A long...", Modified(strTitle, nWidth, DT_WORD_ELLIPSIS));
    EXPECT_EQ(u"Fits", Modified(u"Fits", 300, DT_END_ELLIPSIS)) << "unchanged when it fits";

    struct SCase {
        const char16_t* szPath;
        const char16_t* szShown;
    };
    const SCase kPaths[] = {
        {u"C:\\Music\\Long folder name\\Song.mp3", u"C:\\Music\\...\\Song.mp3"},
        {u"/home/user/Music/Long folder name/Song.mp3", u"/home/user/.../Song.mp3"},
    };
    for (const auto& c : kPaths) {
        SCOPED_TRACE(std::string(c.szShown, c.szShown + std::char_traits<char16_t>::length(c.szShown)));
        // The canvas is given exactly the width of the expected text. Folders in the middle give
        // way first while the file name is kept whole, with either kind of slash.
        EXPECT_EQ(c.szShown, Modified(c.szPath, Ext(c.szShown), DT_PATH_ELLIPSIS));
    }
    // Too narrow for anything: the ellipsis and the file name are all that is left.
    EXPECT_EQ(u"...\\Song.mp3", Modified(u"C:\\Music\\Song.mp3", 5, DT_PATH_ELLIPSIS));

    // The shown text is drawn: nothing past the width.
    m_canvas.Clear();
    RECT rc{0, 0, nWidth, 40};
    // DT_NOCLIP matters here: with clipping the ink would stop at the edge even if the full title
    // were drawn.
    DrawTextW(m_canvas.Dc(), strTitle.c_str(), -1, &rc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(m_canvas.InkBounds().right, nWidth);
}

TEST_F(DrawTextTest, ModifyStringNeverWritesPastTheCount)
{
    // Five characters counted, then a guard the write must not touch.
    std::u16string strBuffer = u"abcdefghij|guard";
    // The count passed is 10, the letters up to "j". The result "ab..." and its terminator take 6
    // places, so they fit, and the text from index 10 on must be unchanged.
    RECT rc{0, 0, Ext(u"ab..."), 40};
    DrawTextW(m_canvas.Dc(), strBuffer.data(), 10, &rc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_EQ(u"ab...", std::u16string(strBuffer.c_str()));
    EXPECT_EQ(u"|guard", strBuffer.substr(10));

    std::u16string strShort = u"abc|";
    rc = RECT{0, 0, 1, 40};
    // With a width of 1 only the ellipsis is left, and its three dots fill the count of 3
    // completely. A terminator would overwrite the "|", so the whole buffer is compared, not just
    // the part before a terminator.
    DrawTextW(m_canvas.Dc(), strShort.data(), 3, &rc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_EQ(u"...|", strShort) << "cut to the count, no terminator past it";
}

} // namespace
