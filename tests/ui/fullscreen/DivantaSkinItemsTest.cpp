// The full-screen skin's free items: relative rectangles, caption fields, "[Location]" pictures
// and the items' alpha.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "core/Clock.h"
#include "core/DateTime.h"
#include "DivantaSkinFiles.h"
#include "platform/gdi/DeviceContext.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/kit/Menu.h"
#include "ui/fullscreen/DivantaButtons.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaScrollBar.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaSkinItems.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace fs = std::filesystem;

namespace {

// Each test starts and ends with GetCurrent(true) on the state holder, since tests move the shared
// state on with GoToPlayingNow while others count on being at home from their first line.
class DivantaSkinItemsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        GetDivantaStateHolder().GetCurrent(true);
    }
    void TearDown() override
    {
        // Done before the base TearDown, so that a test which went to Playing Now does not leave
        // the next one there.
        GetDivantaStateHolder().GetCurrent(true);
        CHalvoraTest::TearDown();
    }

    // Builds a level path from literals, outermost level first, the order in which
    // ExpandDivantaCaption reads it.
    static CWStringArray PathOf(std::initializer_list<const char16_t*> apszElements)
    {
        CWStringArray astrPath;
        for (const char16_t* psz : apszElements)
            astrPath.Add(CWString(psz));
        return astrPath;
    }
};

// The text is split at its last backslash: what stands before it names the reference, what follows
// is left, top, right and bottom in percent. Without a backslash the name passed as the third
// argument is used, here "Window".
TEST_F(DivantaSkinItemsTest, ARelativeRectangleIsAReferenceAndFourPercentagesTopSecond)
{
    // For "10,5,90,95" in (100, 50, 300, 150), 200 wide and 100 high, left is 100 + 20 = 120, top
    // 50 + 5 = 55, right 100 + 180 = 280 and bottom 50 + 95 = 145. With fewer than four numbers
    // the result is an empty rectangle at the reference's top left corner, and -2.7 is cut towards
    // zero to -2.
    const struct {
        const char16_t* pszText;
        VXRect rcReference;
        const char16_t* pszReference;
        VXRect rcExpected;
    } kCases[] = {
        {u"Client\\10,5,90,95", VXRect(0, 0, 200, 100), u"Client", VXRect(20, 5, 180, 95)},
        {u"10,5,90,95", VXRect(100, 50, 300, 150), u"Window", VXRect(120, 55, 280, 145)},
        {u"Client\\", VXRect(10, 20, 200, 100), u"Window", VXRect(10, 20, 10, 20)},
        {u"Title\\Left\\0,0,50,100", VXRect(0, 0, 100, 40), u"Title\\Left", VXRect(0, 0, 50, 40)},
        {u"Client\\-2.7,0,10,10", VXRect(0, 0, 100, 100), u"Client", VXRect(-2, 0, 10, 10)},
        {u"Client\\10,20,30", VXRect(5, 5, 100, 100), u"Client", VXRect(5, 5, 5, 5)},
        {u"", VXRect(7, 8, 100, 100), u"Window", VXRect(7, 8, 7, 8)},
    };
    for (const auto& c : kCases) {
        // A new rectangle for each case, so no percentages from the case before can hide a text
        // that fails to parse.
        CDivantaRelativeRect rect;
        ParseRelativeRect(c.pszText, rect, u"Window");
        EXPECT_EQ(CWString(c.pszReference), rect.strReference) << CWString(c.pszText).ToUtf8();
        VXRect rc;
        EXPECT_EQ(c.rcExpected, ResolveRelativeRect(rc, c.rcReference, rect)) << CWString(c.pszText).ToUtf8();
    }
}

// The last element of the path is the level itself. "[location]" joins the ones above it with " >
// ", and "[view]" is just the nearest of them, so A, B, C gives "A > B" and "B". Field names match
// in either case.
TEST_F(DivantaSkinItemsTest, CaptionFieldsNameTheLevelTheViewAboveAndTheTime)
{
    // This product text stands in for "[view]" when the path has no level above, with one element
    // as well as with none.
    const CWString strProgram = GetProductText(3);
    CWString strProgramLower = strProgram;
    strProgramLower.MakeLower();
    // Capitalization 0 leaves the text alone, 1 makes it upper case and 2 lower case. It applies
    // to the whole expanded caption. A field that comes out empty takes the blank before it along:
    // "Now: [location]" ends as "Now:".
    const struct {
        std::vector<const char16_t*> apszPath;
        const char16_t* pszText;
        int nCapitalization;
        CWString strExpected;
    } kCases[] = {
        {{u"A", u"B", u"C"}, u"[location]", 0, u"A > B"},
        {{u"A", u"B", u"C"}, u"[VIEW]", 0, u"B"},
        {{u"A"}, u"[location]", 0, u""},
        {{u"A"}, u"[view]", 0, strProgram},
        {{}, u"[view]", 2, strProgramLower},
        {{u"Audio", u"Rock"}, u"[Location] - [view]", 1, u"AUDIO - AUDIO"},
        {{u"Audio"}, u"Now: [location]", 0, u"Now:"},
        {{u"Audio"}, u"", 0, u""},
    };
    for (const auto& c : kCases) {
        CWStringArray astrPath;
        for (const char16_t* psz : c.apszPath)
            astrPath.Add(CWString(psz));
        EXPECT_EQ(c.strExpected, ExpandDivantaCaption(astrPath, c.pszText, c.nCapitalization))
            << CWString(c.pszText).ToUtf8();
    }
    // Hours and minutes only, with no AM or PM.
    const std::string strTime = ExpandDivantaCaption(PathOf({u"A"}), u"[TIME]", 0).ToUtf8();
    // regex_match has to cover the whole text, so a trailing AM or PM would fail here. The
    // separator may be a colon or a dot.
    EXPECT_TRUE(std::regex_match(strTime, std::regex("[0-9]{1,2}[:.][0-9]{2}"))) << strTime;
    EXPECT_EQ(GetLocalTimeAsDate().GetClockText().ToUtf8(), strTime);
}

// The keyword in the file name is replaced by the current section, then by "Generic" if there is
// no such file, and the result is an empty string if neither exists. The painter remembers what it
// found until Reset, so the order of Touch, Reset and ResolveImagePath calls is what this test is
// about.
TEST_F(DivantaSkinItemsTest, ALocationPictureIsTheSectionsFileThenTheGenericOneAndIsLookedUpOnce)
{
    CDivantaTheme theme(nullptr);
    CDivantaSkinItemPainter& painter = theme.GetSkinItems();
    const fs::path folder = HomePath() / "skin";
    fs::create_directories(folder);
    // The file holds a single letter and is no picture: resolving a path only asks whether the
    // file is there. The temporary stream closes it at the end of the statement.
    const auto Touch = [&folder](const char* pszName) { std::ofstream(folder / pszName) << "x"; };
    const CWString strTemplate = CWString::FromUtf8((folder / "Back [location].png").string());
    const auto Named = [&folder](const char* pszName) { return CWString::FromUtf8((folder / pszName).string()); };

    EXPECT_EQ(CWString(), painter.ResolveImagePath(strTemplate)) << "neither file";
    // Forgets the lookup above, so the next answer comes from the disk whatever the miss left
    // behind.
    painter.Reset();
    Touch("Back Generic.png");
    EXPECT_EQ(Named("Back Generic.png"), painter.ResolveImagePath(strTemplate)) << "home has no section";
    ASSERT_EQ(1, GetDivantaState().GoToPlayingNow());
    // There is a section now but no file for it yet, so the generic one serves. This is the answer
    // that the next lookup repeats although the section's own file has appeared by then.
    EXPECT_EQ(Named("Back Generic.png"), painter.ResolveImagePath(strTemplate));
    Touch("Back Playing Now.png");
    EXPECT_EQ(Named("Back Generic.png"), painter.ResolveImagePath(strTemplate))
        << "a file is looked up once per skin, not on every paint";
    painter.Reset();
    EXPECT_EQ(Named("Back Playing Now.png"), painter.ResolveImagePath(strTemplate));
    // The disc section is looked up under a fixed name instead of its display text; another name,
    // such as "Library", passes unchanged.
    EXPECT_EQ(CWString(u"CD & DVD"), GetDivantaLocationKeyword(GetProductText(kDivantaDiscText)));
    EXPECT_EQ(CWString(u"Library"), GetDivantaLocationKeyword(u"Library"));
    // Plain.png was never written: without the keyword the path is handed back with no check that
    // it exists.
    EXPECT_EQ(Named("Plain.png"), painter.ResolveImagePath(Named("Plain.png"))) << "no keyword: as it stands";
}

// The percentage is held within 0 to 100 and scaled to 255 with the fraction dropped, so 50 gives
// 127 and not 128. An empty attribute means opaque, unlike "0".
TEST_F(DivantaSkinItemsTest, AFreeItemsAlphaIsAPercentageWhereZeroIsTransparent)
{
    const struct {
        const char16_t* pszAlpha;
        int nExpected;
    } kCases[] = {{u"", 255}, {u"100", 255}, {u"0", 0}, {u"50", 127}, {u"150", 255}, {u"-5", 0}};
    for (const auto& c : kCases)
        EXPECT_EQ(c.nExpected, ReadDivantaItemAlpha(c.pszAlpha)) << CWString(c.pszAlpha).ToUtf8();
}

// The strongest alpha drawn in the rectangle of a frame of the skin's free items.
BYTE StrongestItemAlpha(CDivantaSkinItemPainter& painter, VXPaintImage& frame, const VXRect& rc)
{
    // Every call paints a whole new frame, which is also what starts the items' fades and moves
    // them on; some callers want only that and drop the result. Without the clearing, ink of the
    // last frame would count too.
    frame.Clear();
    painter.DrawPictures(frame.GetDC(), 1);
    painter.DrawPictures(frame.GetDC(), 0);
    painter.DrawTexts(frame.GetDC());
    // GDI may hold back drawing calls in a batch, so they are flushed before the pixels are read
    // straight from memory.
    GdiFlush();
    BYTE nStrongest = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            nStrongest = std::max(nStrongest, frame.GetAlphaAt(x, y));
    return nStrongest;
}

// StyleDivantaMenu copies the look of the theme's style into a plain VXMenu. The test runs it on a
// skin with a menu background and one without, and expects everything but the back bitmap to be
// the same.
TEST_F(DivantaSkinItemsTest, APopupMenuIsDressedFromTheSkinsMenuStyle)
{
    const fs::path folder = HomePath() / "MenuSkin";
    fs::create_directories(folder);
    divanta_test::WriteRowBitmap(folder / "Back.bmp", {0x781430, 0x781430, 0x781430});
    // Two states side by side: plain, selected.
    divanta_test::WriteRowBitmap(folder / "Item.bmp", {0x102030, 0x102030, 0x40A0B0, 0x40A0B0});
    const struct {
        const char* pszBackground;
        bool bBack;
    } kSkins[] = {{"<Background Bitmap=\"Back.bmp\"/>", true}, {"", false}};
    for (const auto& c : kSkins) {
        SCOPED_TRACE(c.bBack ? "with a background" : "without a background");
        // Both rounds write the same main.xml; the stream truncates the old text and closes at the
        // end of the statement, before Load reads it.
        std::ofstream(folder / "main.xml") << "<ZNFS Version=\"2.3\"><Menu>" << c.pszBackground
                                           << "<Item Bitmap=\"Item.bmp\" InternalMargins=\"6,3,5,2\" Spacing=\"7\"/>"
                                              "<Text TextColor=\"102030\" SelectedTextColor=\"A0B0C0\"/></Menu></ZNFS>";
        // A new theme for each skin, so that the background of the first cannot linger in the
        // second.
        CDivantaTheme theme(nullptr);
        ASSERT_TRUE(theme.GetSkin().Load(CWString::FromUtf8((folder / "main.xml").string()), true));
        VXMenu menu;
        StyleDivantaMenu(menu, theme.GetStyle());
        // Asserted, not just expected, because the width is read through this pointer next.
        ASSERT_EQ(c.bBack, menu.GetBackBitmap() != nullptr);
        if (c.bBack)
            EXPECT_EQ(3, menu.GetBackBitmap()->GetWidth());
        ASSERT_NE(nullptr, menu.GetItemBitmap(false));
        ASSERT_NE(nullptr, menu.GetItemBitmap(true));
        // The menu gets the picture uncut, all 4 pixels wide, and finds a state by its cell: 4 / 2
        // = 2 pixels each, plain in cell 0 and selected in cell 1.
        EXPECT_EQ(4, menu.GetItemBitmap(true)->GetWidth());
        EXPECT_EQ(2, menu.GetItemCellCount()) << "the selected state is the picture's second cell";
        EXPECT_EQ(1, menu.GetHighlightCell());
        EXPECT_TRUE(menu.skinned);
        EXPECT_EQ(theme.GetFont(u"Font: Medium"), menu.GetFont());
        EXPECT_EQ(theme.GetSkin().GetMenuTextColor(), uint32_t(menu.textColor));
        EXPECT_EQ(theme.GetSkin().GetMenuSelectedTextColor(), uint32_t(menu.highlightTextColor));
        EXPECT_FALSE(menu.drawSeparators);
        EXPECT_FALSE(menu.drawArrows);
        // The top and bottom margins, 3 and 2, are added to the height of the medium font; the
        // spacing of 7 is kept apart in itemSpacing.
        EXPECT_EQ(3 + 2 + theme.GetLayout().GetTextHeight(kDivantaMediumFont), menu.itemHeight);
        EXPECT_EQ(7, menu.itemSpacing);
        // The four margins are read as left, top, right, bottom and kept as distances, not as a
        // rectangle's corners.
        EXPECT_EQ(VXRect(6, 3, 5, 2), menu.textInset);
    }
}

// Both items start when a frame first finds them at their location: the text fades over 250
// milliseconds, the box grows and gains opacity over 500. Leaving runs the same way backwards from
// the first frame painted after the change.
TEST_F(DivantaSkinItemsTest, ATextFadesInAndOutAndABoxPictureZoomsInThenShrinksAway)
{
    CManualClock clock;
    // The manual clock goes in before the theme is made, and the block below ends the theme before
    // the former clock is put back.
    IClock* pSystemClock = CClock::Install(&clock);
    {
        const fs::path folder = HomePath() / "FadeSkin";
        fs::create_directories(folder);
        // One red pixel, stretched over the item's whole rectangle.
        divanta_test::WriteRowBitmap(folder / "Box.bmp", {0xFF0000});
        // Both items show at home only.
        std::ofstream(folder / "main.xml")
            << "<ZNFS Version=\"2.3\"><Picture><Item Bitmap=\"Box.bmp\" Style=\"1\" Location=\"\""
               " Rect=\"Client\\0,0,50,100\"/></Picture><Text><Item Text=\"Halvora\" Location=\"\""
               " Rect=\"Client\\50,0,100,100\" Size=\"30\" TextColor=\"FFFFFF\"/></Text></ZNFS>";
        CDivantaTheme theme(nullptr);
        ASSERT_TRUE(theme.GetSkin().Load(CWString::FromUtf8((folder / "main.xml").string()), true));
        // The items' rectangles are percentages of this area: in 100 x 40 the box gets (0, 0, 50,
        // 40) and the text (50, 0, 100, 40).
        theme.GetLayout().GetSkinLayout().SetArea(u"Client", 0, 0, 100, 40);
        CDivantaSkinItemPainter& painter = theme.GetSkinItems();
        VXPaintImage frame;
        ASSERT_TRUE(frame.SetSize(100, 40));
        // The corner is covered only when the box is nearly full size, the centre as soon as it
        // shows at all, so the two tell size and opacity apart.
        const VXRect rcCorner(0, 0, 6, 6);
        const VXRect rcCentre(22, 17, 28, 23);
        const VXRect rcText(50, 0, 100, 40);
        // After 125 of 500 milliseconds the box is about 12 x 10 around (25, 20): it covers the
        // centre patch with 255 / 4, about 64, and misses the corner. The text is at 125 of 250,
        // about 128.
        const struct {
            uint64_t nAdvanceMs;
            int nCorner, nCentre, nText;
            const char* pszWhen;
        } kFrames[] = {
            {0, 0, 0, 0, "shown: both start transparent"},
            {125, 0, 64, 128, "a box at a quarter of its size and opacity, the text at half"},
            {375, 255, 255, 255, "both full after their half and quarter second"},
        };
        for (const auto& f : kFrames) {
            clock.Advance(f.nAdvanceMs);
            (void)StrongestItemAlpha(painter, frame, rcText);
            // Reads the frame the call above has just painted.
            EXPECT_NEAR(f.nCorner, frame.GetAlphaAt(2, 2), 3) << f.pszWhen;
            EXPECT_NEAR(f.nCentre, StrongestItemAlpha(painter, frame, rcCentre), 3) << f.pszWhen;
            EXPECT_NEAR(f.nText, StrongestItemAlpha(painter, frame, rcText), 3) << f.pszWhen;
        }
        ASSERT_EQ(1, GetDivantaState().GoToPlayingNow());
        // This frame is the first to see the new location and so starts the way out; without it
        // the 250 milliseconds below would not count.
        EXPECT_EQ(255, StrongestItemAlpha(painter, frame, rcCentre)) << "leaving starts where it was";
        clock.Advance(250);
        EXPECT_EQ(0, StrongestItemAlpha(painter, frame, rcText)) << "the text has faded out";
        EXPECT_EQ(0, StrongestItemAlpha(painter, frame, rcCorner)) << "the box has shrunk to half";
        // At 250 of 500 milliseconds the box is 25 x 20 with half its opacity, so it still covers
        // the centre patch.
        EXPECT_NEAR(128, StrongestItemAlpha(painter, frame, rcCentre), 3);
        clock.Advance(250);
        EXPECT_EQ(0, StrongestItemAlpha(painter, frame, VXRect(0, 0, 100, 40))) << "both gone";
    }
    CClock::Install(pSystemClock);
}

// The rows of the rectangle that hold some ink.
int InkedRows(const VXPaintImage& frame, const VXRect& rc)
{
    // Unlike StrongestItemAlpha this paints nothing and counts in the frame as it was last drawn.
    // A row counts once, however many of its pixels have ink.
    int nRows = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (frame.GetAlphaAt(x, y) > 0) {
                ++nRows;
                break;
            }
    return nRows;
}

// Without a "Size" the font starts from the rectangle's height and gives way to its width. The
// short caption is bound by the height, the long one by the 200 pixels of width, and the inked
// rows show the difference.
TEST_F(DivantaSkinItemsTest, ATextWithoutASizeIsWrittenAsLargeAsItsRectangleHoldsItWhole)
{
    CManualClock clock;
    IClock* pSystemClock = CClock::Install(&clock);
    {
        const fs::path folder = HomePath() / "FitSkin";
        fs::create_directories(folder);
        // Two captions without a size in rectangles of 200x40: a short one and one far too
        // long for the height's font.
        std::ofstream(folder / "main.xml")
            << "<ZNFS Version=\"2.3\"><Text><Item Text=\"Hi\" Location=\"\" Rect=\"Client\\0,0,100,50\""
               " TextColor=\"FFFFFF\"/><Item Text=\"Halvora Theater View: Library, Audio, Albums\" Location=\"\""
               " Rect=\"Client\\0,50,100,100\" TextColor=\"FFFFFF\"/></Text></ZNFS>";
        CDivantaTheme theme(nullptr);
        ASSERT_TRUE(theme.GetSkin().Load(CWString::FromUtf8((folder / "main.xml").string()), true));
        // Gives each caption one half: rows 0 to 40 for the short one, 40 to 80 for the long one.
        theme.GetLayout().GetSkinLayout().SetArea(u"Client", 0, 0, 200, 80);
        CDivantaSkinItemPainter& painter = theme.GetSkinItems();
        VXPaintImage frame;
        ASSERT_TRUE(frame.SetSize(200, 80));
        (void)StrongestItemAlpha(painter, frame, VXRect(0, 0, 200, 80));
        // The paint before this started the fade and the one after it shows the texts at full
        // opacity; a single paint would leave no ink to count.
        clock.Advance(250);
        (void)StrongestItemAlpha(painter, frame, VXRect(0, 0, 200, 80));
        const int nShort = InkedRows(frame, VXRect(0, 0, 200, 40));
        const int nLong = InkedRows(frame, VXRect(0, 40, 200, 80));
        EXPECT_GE(nShort, 20) << "a short caption fills most of its height";
        EXPECT_GT(nLong, 0);
        // Measured against the short caption because font heights vary: if that has 30 inked rows,
        // the long one must have fewer than 20.
        EXPECT_LT(nLong, nShort * 2 / 3) << "the long caption is written smaller to fit its width";
    }
    CClock::Install(pSystemClock);
}

} // namespace

// With a theme bound to the state, the path ends in the button that has the focus. An item's
// "Location" can therefore name a button, while "[location]" in its text, which leaves out the
// last element, gives the level.
TEST_F(DivantaSkinItemsTest, TheItemsSeeTheLevelsPathWithTheFocusedButtonLast)
{
    const fs::path folder = HomePath() / "ButtonSkin";
    fs::create_directories(folder);
    CDivantaTheme theme(nullptr);
    // The shared state is bound to the local theme so that it can find its button bar, and is
    // unbound on the last line, before the theme goes.
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    ASSERT_EQ(1, state.GoToPlayingNow());
    CDivantaButtonBar& buttons = theme.GetButtonBar();
    ASSERT_EQ(1, buttons.Update(VXRect(1200, 0, 1600, 600)));
    // Two are needed: one that the text belongs to and another to take the focus away.
    ASSERT_GE(buttons.GetButtonCount(), 2);
    ASSERT_EQ(1, buttons.SetSelection(0));
    // The label is read from the bar, not written out, since it has to match the "Location" in the
    // skin below exactly.
    const CWString strFirst = CDivantaButtonBar::DisplayText(buttons.GetButton(0));
    const CWString strLevel = GetProductText(kDivantaPlayingNowText);
    EXPECT_EQ(strLevel + u"\\" + strFirst, state.GetCurrent().GetPathText(true));
    // A text shown only for the first button.
    std::ofstream(folder / "main.xml") << "<ZNFS Version=\"2.3\"><Text><Item Text=\"[location]\" Location=\"*\\"
                                       << strFirst.ToUtf8()
                                       << "\" Rect=\"Client\\0,0,50,100\" Size=\"30\" TextColor=\"FFFFFF\"/>"
                                          "</Text></ZNFS>";
    ASSERT_TRUE(theme.GetSkin().Load(CWString::FromUtf8((folder / "main.xml").string()), true));
    theme.GetLayout().GetSkinLayout().SetArea(u"Client", 0, 0, 100, 40);
    CDivantaSkinItemPainter& painter = theme.GetSkinItems();
    VXPaintImage frame;
    ASSERT_TRUE(frame.SetSize(100, 40));
    CManualClock clock;
    IClock* pSystemClock = CClock::Install(&clock);
    (void)StrongestItemAlpha(painter, frame, VXRect(0, 0, 50, 40));
    // Far more than the 250 milliseconds of a text's fade. The paint before it starts the fade,
    // the one after it shows the end.
    clock.Advance(1000);
    EXPECT_GT(StrongestItemAlpha(painter, frame, VXRect(0, 0, 50, 40)), 0) << "the level's name, for its button";
    // The path now ends in the second button and no longer fits "*\\" with the first one's label.
    // Again one paint notices the change and a later one shows the result.
    ASSERT_EQ(1, buttons.SetSelection(1));
    (void)StrongestItemAlpha(painter, frame, VXRect(0, 0, 50, 40));
    clock.Advance(1000);
    EXPECT_EQ(0, StrongestItemAlpha(painter, frame, VXRect(0, 0, 50, 40))) << "gone with the focus";
    CClock::Install(pSystemClock);
    (void)state.BindWindow(nullptr);
}

namespace {

// A list's scroll bar shows the skin's "Scroll" pictures on its parts, at each part's opacity:
// the up arrow that cannot step at a fifth; a skin without them gets plain shapes.
TEST_F(DivantaSkinItemsTest, TheScrollBarsPartsShowTheSkinsScrollPicturesAtTheirOpacity)
{
    const fs::path folder = HomePath() / "ScrollSkin";
    fs::create_directories(folder);
    // Each part gets a pure colour of its own, so a pixel tells which picture was drawn there.
    divanta_test::WriteRowBitmap(folder / "Up.bmp", {0xFF0000});
    divanta_test::WriteRowBitmap(folder / "Down.bmp", {0x00FF00});
    divanta_test::WriteRowBitmap(folder / "Handle.bmp", {0x0000FF});
    std::ofstream(folder / "main.xml") << "<ZNFS Version=\"2.3\"><Scroll><Up Bitmap=\"Up.bmp\"/>"
                                          "<Down Bitmap=\"Down.bmp\"/><Handle Bitmap=\"Handle.bmp\"/></Scroll></ZNFS>";
    CDivantaTheme theme(nullptr);
    ASSERT_TRUE(theme.GetSkin().Load(CWString::FromUtf8((folder / "main.xml").string()), true));
    CDivantaScrollBar bar;
    // Position 0.0 is the top of the list, which is why the up arrow cannot step.
    bar.Place(VXRect(0, 0, 20, 228), 20, 0.0);
    VXPaintImage frame;
    ASSERT_TRUE(frame.SetSize(20, 228));
    frame.Clear();
    bar.Draw(frame.GetDC(), &theme, RGB(255, 255, 255), false, true);
    // Takes the pixel at the part's middle height in column 10 of the 20 pixel wide frame, and
    // masks out the alpha byte.
    const auto ColourAt = [&frame](const VXRect& rc) {
        return frame.GetBits()[size_t((rc.top + rc.bottom) / 2) * 20 + 10] & 0xFFFFFFU;
    };
    EXPECT_EQ(0x00FF00U, ColourAt(bar.GetPart(eDivantaScrollDown)));
    EXPECT_EQ(0x0000FFU, ColourAt(bar.GetPart(eDivantaScrollHandle)));
    // The cleared frame is black beneath, so a fifth of full red reads as 0.2 * 255 = 51.
    EXPECT_NEAR(0.2 * 255, double(ColourAt(bar.GetPart(eDivantaScrollUp)) >> 16), 2)
        << "the up arrow that cannot step at a fifth of its picture";

    CDivantaTheme plain(nullptr);
    // Clears the skin's pictures away, so that white can only come from the shapes drawn next.
    // This theme has loaded no skin.
    frame.Clear();
    bar.Draw(frame.GetDC(), &plain, RGB(255, 255, 255), true, true);
    EXPECT_EQ(0xFFFFFFU, ColourAt(bar.GetPart(eDivantaScrollUp))) << "no picture: a plain shape";
}

} // namespace

namespace {

// A skin picture of "Style" 2 is a video file: while its item shows, its frames fill the item's
// rectangle, its shape kept with "MaintainAspectRatio"; leaving the location ends it.
TEST_F(DivantaSkinItemsTest, AVideoPictureShowsItsFramesInItsShapeWhileItsLocationMatches)
{
    const fs::path folder = HomePath() / "VideoSkin";
    fs::create_directories(folder);
    // The clip is 160 x 120, a 4:3 shape that differs from the 2:1 rectangle it is shown in.
    ASSERT_TRUE(WriteMediaTestColourVideo(folder / "Clip.ogv", {0x20D040}, 30, 10, 160, 120));
    std::ofstream(folder / "main.xml") << "<ZNFS Version=\"2.3\"><Picture><Item Bitmap=\"Clip.ogv\" Style=\"2\""
                                          " MaintainAspectRatio=\"1\" Location=\"\" Rect=\"Client\\0,0,100,100\"/>"
                                          "</Picture></ZNFS>";
    CDivantaTheme theme(nullptr);
    ASSERT_TRUE(theme.GetSkin().Load(CWString::FromUtf8((folder / "main.xml").string()), true));
    theme.GetLayout().GetSkinLayout().SetArea(u"Client", 0, 0, 200, 100);
    CDivantaSkinItemPainter& painter = theme.GetSkinItems();
    VXPaintImage frame;
    ASSERT_TRUE(frame.SetSize(200, 100));
    // The clip's colour has green 208 and red 32; the limits are wide because video coding shifts
    // colours a little.
    const auto GreenAt = [&frame](int x, int y) {
        const uint32_t nPixel = frame.GetBits()[size_t(y) * 200 + size_t(x)];
        return (nPixel >> 8 & 0xFF) > 150 && (nPixel >> 16 & 0xFF) < 80;
    };
    // The decoder runs in real time: a loaded machine is slow to start it.
    bool bShown = false;
    // Waits in real time, since advancing the test's clock would not hurry the decoder: up to 400
    // paints with 50 milliseconds between them, some 20 seconds, ending at the first green pixel.
    for (int i = 0; i < 400 && !bShown; ++i) {
        frame.Clear();
        painter.DrawPictures(frame.GetDC(), 0);
        GdiFlush();
        bShown = GreenAt(100, 50);
        if (!bShown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(bShown) << "no frame of the video reached its rectangle";
    // 4:3 in 200 x 100: 133 wide in the middle.
    EXPECT_TRUE(GreenAt(40, 50));
    // The picture spans about 33 to 167, so x = 40 lies inside and x = 20 in the left margin,
    // which stays transparent instead of black.
    EXPECT_FALSE(GreenAt(20, 50)) << "the video is stretched out of its shape";
    EXPECT_EQ(0, frame.GetAlphaAt(20, 50));

    // Away from home the item leaves: once its shrink is over nothing of it is drawn.
    ASSERT_EQ(1, GetDivantaState().GoToPlayingNow());
    // The first round notices the new location and starts the shrink, the 600 milliseconds outlast
    // its 500, and the second round paints the frame that is checked.
    for (int i = 0; i < 2; ++i) {
        frame.Clear();
        painter.DrawPictures(frame.GetDC(), 0);
        painter.DrawTexts(frame.GetDC());
        Clock().Advance(600);
    }
    GdiFlush();
    EXPECT_EQ(0, frame.GetAlphaAt(100, 50));
}

} // namespace
