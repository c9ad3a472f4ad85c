/*
 * Checks what a CDivantaTheme answers and draws from a small skin that the test has just written
 * to disk. The skin's colours are few and plain, so one pixel read back tells which picture was
 * used. The later tests take the part of a plug-in: they make lists through the theme's host
 * interface, hand them tiles, and get pixels by calling OnListsFrame and then DrawLists under a
 * clock moved by hand. The last of them loads a plug-in named in the settings and follows the list
 * address it reports.
 */
#include "ui/fullscreen/DivantaTheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../framework/KitTestSupport.h"
#include "core/Clock.h"
#include "DivantaSkinFiles.h"
#include "platform/com/Bstr.h"
#include "platform/gdi/DeviceContext.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaSkinItems.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/render3d/DXCaptionList.h"

namespace fs = std::filesystem;
using divanta_test::WriteRowBitmap;

namespace {

class CDivantaThemeTest : public kit_test::CKitTest {
protected:
    // A skin of that list whose picture "Item.bmp" is red (plain) and green (selected).
    CWString WriteListSkin(const std::string& strList)
    {
        // The folder is the same at each call, so a second skin in one test overwrites the first.
        // A theme goes on with what it loaded until Load is called again.
        const fs::path folder = HomePath() / "Skin";
        fs::create_directories(folder);
        WriteRowBitmap(folder / "Item.bmp", {0xFF0000, 0x00FF00});
        // The stream is a temporary, closed at the end of this statement, so the skin is complete
        // on disk before its path is returned to be loaded.
        std::ofstream(folder / "main.xml") << "<ZNFS Version=\"2.3\"><List>" << strList << "</List></ZNFS>";
        return CWString::FromUtf8((folder / "main.xml").string());
    }
    CWString WriteSkin(int bShowSelectionInPlugin)
    {
        // The skin says "item.BMP" while the file is "Item.bmp": the picture has to be found in
        // spite of the case, also on a file system that tells the two apart.
        return WriteListSkin("<Text TextColor=\"102030\" SelectedTextColor=\"405060\"/>"
                             "<ListBackground Bitmap=\"item.BMP\" ShowSelectionInPlugin=\"" +
                             std::to_string(bShowSelectionInPlugin) + "\"/>");
    }
    // The colour drawn in the middle of a 20 x 10 image by the named item (0 when none drew).
    static uint32_t DrawnColour(CDivantaTheme& theme, const char16_t* pszName, int* pnResult)
    {
        VXPaintImage image;
        EXPECT_TRUE(image.SetSize(20, 10));
        // The pixels start at zero, which is what makes 0 mean "nothing was drawn" in the result.
        image.Clear();
        *pnResult = theme.DrawItem(pszName, &image, RECT{0, 0, 20, 10});
        // GDI may hold drawing calls back in a batch, so they are flushed before the pixels are
        // read straight from memory.
        GdiFlush();
        // Row 5, column 10 of an image 20 wide is index 110. The mask drops the top byte, so the
        // result compares with a plain 0xRRGGBB value.
        return image.GetBits()[5 * 20 + 10] & 0xFFFFFF;
    }
};

TEST_F(CDivantaThemeTest, NamedColoursAndItemsComeFromTheSkinWhateverTheirCase)
{
    CDivantaTheme theme(nullptr);
    ASSERT_TRUE(theme.GetSkin().Load(WriteSkin(0), true));
    // The skin writes colours as RRGGBB and GetColor answers with red in the lowest byte: "102030"
    // is red 10, green 20, blue 30, and comes back as 0x302010.
    EXPECT_EQ(theme.GetColor(u"cOLOR: list text"), 0x302010U);
    EXPECT_EQ(theme.GetColor(u"Color: List Text Selected"), 0x605040U);
    EXPECT_EQ(theme.GetColor(u"Color: List"), kDivantaNoColor);
    EXPECT_EQ(theme.GetColor(nullptr), kDivantaNoColor);

    struct SCase {
        const char16_t* pszName;
        int nResult;
        uint32_t nColour;
    };
    // The skin was written with ShowSelectionInPlugin 0, so the plug-in's selected name still gets
    // the red picture while the theme's own selected name gets the green one. An unknown name
    // answers 0 and leaves the image cleared.
    const SCase aCases[] = {
        {u"Draw Item: List Item Background", 1, 0xFF0000},
        {u"draw item: list item background selected", 1, 0x00FF00},
        {u"Draw Item: Plugin List Item Background", 1, 0xFF0000},
        {u"Draw Item: Plugin List Item Background Selected", 1, 0xFF0000},
        {u"Draw Item: Nothing", 0, 0},
    };
    for (const SCase& c : aCases) {
        int nResult = -1;
        // This call also fills nResult, so it has to stand before the check of the result.
        EXPECT_EQ(DrawnColour(theme, c.pszName, &nResult), c.nColour) << CWString(c.pszName).ToUtf8();
        EXPECT_EQ(nResult, c.nResult) << CWString(c.pszName).ToUtf8();
    }
    // An image that was never given a size and a null image both answer 0, even for a name that
    // draws otherwise.
    VXPaintImage empty;
    EXPECT_EQ(theme.DrawItem(u"Draw Item: List Item Background", &empty, RECT{0, 0, 20, 10}), 0);
    EXPECT_EQ(theme.DrawItem(u"Draw Item: List Item Background", nullptr, RECT{0, 0, 20, 10}), 0);

    // The same skin file is rewritten with the switch on and loaded again. The draws above already
    // used the first skin's pictures, hence the release before the next draw.
    ASSERT_TRUE(theme.GetSkin().Load(WriteSkin(1), true));
    theme.ReleasePictures();
    int nResult = 0;
    EXPECT_EQ(DrawnColour(theme, u"Draw Item: Plugin List Item Background Selected", &nResult), 0x00FF00U)
        << "the selected picture once the skin shows selections in plug-ins";
    const RECT rc = theme.GetLayoutRect(u"Window");
    EXPECT_TRUE(rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0) << "no window, no layout";
    // Text heights and fonts are read from a layout that exists, never made for the asking.
    EXPECT_EQ(theme.GetSize(u"Size: Medium Text Height"), 0);
    EXPECT_EQ(theme.GetFont(u"Font: Medium"), nullptr);
    // GetLayout makes the layout, so it must come after the two checks above, which expect 0 and
    // null while there is none. From here on the same names answer with real heights.
    const CDivantaLayout& layout = theme.GetLayout();
    // The five names stand for the layout's text heights 0 to 4, from extra small to extra large.
    // "Size: Medium" lacks the "Text Height" ending and so is an unknown name, answered with 0.
    const struct {
        const char16_t* pszName;
        int nHeight;
    } kSizes[] = {
        {u"Size: Extra Small Text Height", layout.GetTextHeight(0)},
        {u"size: small text height", layout.GetTextHeight(1)},
        {u"Size: Medium Text Height", layout.GetTextHeight(2)},
        {u"Size: Large Text Height", layout.GetTextHeight(3)},
        {u"Size: Extra Large Text Height", layout.GetTextHeight(4)},
        {u"Size: Medium", 0},
    };
    for (const auto& size : kSizes)
        EXPECT_EQ(theme.GetSize(size.pszName), size.nHeight) << CWString(size.pszName).ToUtf8();
    // The loop above would also pass if the heights were all equal, for example all 0; this shows
    // that they grow with the index.
    EXPECT_GT(layout.GetTextHeight(2), layout.GetTextHeight(1));
    // Fonts use the same numbering as the heights, so "Large" is index 3 here too.
    EXPECT_EQ(theme.GetFont(u"FONT: LARGE"), layout.GetFont(3));
    // A new image of the caller's own.
    std::unique_ptr<VXPaintImage> spImage(static_cast<VXPaintImage*>(theme.CreateImage()));
    EXPECT_NE(spImage, nullptr);
    // The theme is a local variable, so Destroy may be called here only with the delete flag
    // clear.
    EXPECT_EQ(theme.Destroy(0), &theme) << "without the delete flag the theme stays";
}

// A list item of the theme's style: the skin's list picture, then the text inside the margins,
// the list's own margins when all four are -1; an empty text leaves the picture alone.
// A shown text replaces the one shown before, for its time, in the skin's list text colour
// unless given one; centred, or from the left margin for the left flag.
TEST_F(CDivantaThemeTest, AShownTextReplacesTheLastInTheListColourCentredOrFromTheMargin)
{
    CDivantaTheme theme(nullptr);
    ASSERT_TRUE(theme.GetSkin().Load(WriteSkin(0), true));
    // UINT32_MAX in the colour's place means that no colour is given. Neither a null nor an empty
    // text makes the caption list, so GetCaptions stays null until the first real text.
    theme.ShowText(nullptr, UINT32_MAX, 1000.0F, 1, 1, 0);
    theme.ShowText(u"", UINT32_MAX, 1000.0F, 1, 1, 0);
    EXPECT_EQ(nullptr, theme.GetCaptions()) << "an empty text shows nothing";
    struct SCase {
        const char16_t* pszText;
        uint32_t nColour;
        int bTurnIn;
        int bLeft;
        uint32_t nShownColour;
        int nLayout;
    };
    // The first text gives no colour and gets the skin's 102030, here 0x302010 with red lowest,
    // and is centred. The second brings its own colour, and its left flag takes the centred bit
    // out of the layout.
    for (const SCase& test : {SCase{u"Play All", UINT32_MAX, 1, 0, 0x302010, kDXCaptionFullHeight | kDXCaptionCentred},
                              SCase{u"Song 3", 0x00FF00, 0, 1, 0x00FF00, kDXCaptionFullHeight}}) {
        theme.ShowText(test.pszText, test.nColour, 1000.0F, 1, test.bTurnIn, test.bLeft);
        const CDXCaptionList* pCaptions = theme.GetCaptions();
        ASSERT_NE(nullptr, pCaptions);
        // In the second round a count of 1 shows that "Song 3" took the place of "Play All"
        // instead of joining it.
        ASSERT_EQ(1, pCaptions->GetCaptionCount());
        const DXTextSpec& caption = pCaptions->GetCaption(0);
        EXPECT_EQ(CWString(test.pszText), caption.m_strText);
        EXPECT_EQ(1000.0F, caption.m_fDuration);
        EXPECT_EQ(test.nShownColour, caption.m_nColor);
        EXPECT_EQ(test.bTurnIn, caption.m_nFadeIn);
        EXPECT_EQ(test.nLayout, caption.m_nLayout);
    }
}

TEST_F(CDivantaThemeTest, AListItemOfTheStyleDrawsItsTextInsideTheListsMarginsOrTheGivenOnes)
{
    CDivantaTheme theme(nullptr);
    // The first of the four margins is the left one, so 60 of the item's 120 pixels are kept free
    // of text. White text on a red picture lets a pixel that is not red count as text.
    ASSERT_TRUE(theme.GetSkin().Load(
        WriteListSkin("<Text TextColor=\"FFFFFF\"/><ListBackground Bitmap=\"Item.bmp\" InternalMargins=\"60,0,0,0\"/>"),
        true));
    const CDivantaStyle& style = theme.GetStyle();
    EXPECT_EQ(&style, &theme.GetStyle()) << "made once";
    // The first column that is not the red picture's, -1 for none.
    const auto FirstTextColumn = [&](const CWString& strText, const RECT& rcMargins) {
        VXPaintImage image;
        EXPECT_TRUE(image.SetSize(120, 30));
        // A cleared pixel is not red either, so a result of -1 proves that the picture covers the
        // whole item as well as that there is no text.
        image.Clear();
        EXPECT_EQ(1, DrawListItem(style, image.GetDC(), strText, false, RECT{0, 0, 120, 30}, rcMargins));
        GdiFlush();
        // Columns are the outer loop, so the first hit is the leftmost text column whatever row it
        // is in.
        for (int x = 0; x < 120; ++x)
            for (int y = 0; y < 30; ++y)
                if ((image.GetBits()[y * 120 + x] & 0xFFFFFF) != 0xFF0000)
                    return x;
        return -1;
    };
    EXPECT_EQ(-1, FirstTextColumn(CWString(), RECT{-1, -1, -1, -1})) << "the picture alone";
    const int nOwn = FirstTextColumn(u"ii", RECT{-1, -1, -1, -1});
    // Four zeros are real margins, unlike four times -1: the text is centred in the full width.
    // Its centre is then at 60, against 90 between the list's margin at 60 and the right edge at
    // 120, hence the expected shift of 30.
    const int nNone = FirstTextColumn(u"ii", RECT{0, 0, 0, 0});
    // With -1 no text would have been drawn and the difference below would say nothing about
    // margins.
    ASSERT_GE(nNone, 0);
    EXPECT_NEAR(nOwn - nNone, 30, 2) << "centred in the 60 pixels right of the list's left margin";
}

// A list item's text takes the given font, and the given colours where the skin gives none.
TEST_F(CDivantaThemeTest, AListItemsTextTakesTheGivenFontAndItsColoursWhereTheSkinGivesNone)
{
    CDivantaTheme theme(nullptr);
    // A text without colours leaves them to the drawing.
    ASSERT_TRUE(
        theme.GetSkin().Load(WriteListSkin("<Text Alpha=\"100\"/><ListBackground Bitmap=\"Item.bmp\"/>"), true));
    // Green text over the red picture, blue over the green selected one.
    const SDivantaItemText text{kDivantaMediumFont, RGB(0, 255, 0), RGB(0, 0, 255), false};
    struct SDrawn {
        uint32_t nChannels = 0;
        int nRows = 0;
    };
    // The colour channels the text added to the picture and the number of rows it covers.
    const auto Draw = [&](bool bSelected, const SDivantaItemText& look) {
        VXPaintImage image;
        EXPECT_TRUE(image.SetSize(200, 60));
        image.Clear();
        EXPECT_EQ(1, DrawListItem(theme.GetStyle(), image.GetDC(), u"Wall", bSelected, RECT{0, 0, 200, 60},
                                  RECT{0, 0, 0, 0}, look));
        GdiFlush();
        const uint32_t nPicture = bSelected ? 0x00FF00 : 0xFF0000;
        SDrawn drawn;
        for (int y = 0; y < 60; ++y) {
            bool bRow = false;
            for (int x = 0; x < 200; ++x) {
                const uint32_t nPixel = image.GetBits()[y * 200 + x] & 0xFFFFFF;
                if (nPixel != nPicture) {
                    // Smoothed glyph edges mix text and picture, so the picture's own channel is
                    // masked out. Over red, a pixel 0x807F00 adds 0x007F00, which is green alone.
                    drawn.nChannels |= nPixel & ~nPicture;
                    bRow = true;
                }
            }
            drawn.nRows += bRow ? 1 : 0;
        }
        return drawn;
    };
    const SDrawn plain = Draw(false, text);
    EXPECT_NE(0U, plain.nChannels & 0x00FF00) << "green";
    // Blue here would mean that the colour for selected items was used for a plain one; the red
    // check further down is the counterpart for the green picture.
    EXPECT_EQ(0U, plain.nChannels & 0x0000FF);
    const SDrawn selected = Draw(true, text);
    EXPECT_NE(0U, selected.nChannels & 0x0000FF) << "blue";
    EXPECT_EQ(0U, selected.nChannels & 0xFF0000);
    SDivantaItemText large = text;
    // The fonts are numbered by size, so one more is the next larger font. The same word must then
    // cover more pixel rows.
    large.nFont = kDivantaMediumFont + 1;
    EXPECT_GT(Draw(false, large).nRows, plain.nRows) << "the larger font";
}

// A plug-in's tile: the host's list picture, selected for the second tile.
class CThemeTestTile final : public IDivantaScreenItem {
public:
    CThemeTestTile(IDivantaTheme* pHost, int* pnDestroyed) : m_pHost(pHost), m_pnDestroyed(pnDestroyed) {}

    // The destructor is private, so a tile has to be made with new and goes away only through
    // Destroy with bit 0 set. The count is raised before the delete, since the members are gone
    // after it.
    void Destroy(int nFlags) override
    {
        ++*m_pnDestroyed;
        if (nFlags & 1)
            delete this;
    }
    void SetIndex(int nIndex) override { m_nIndex = nIndex; }
    int GetIndex() override { return m_nIndex; }
    void Update(int /*bVisible*/, int /*bDirty*/) override {}
    int GetKind() override { return 4; }
    int Draw(int nWidth, int nHeight, IDivantaEffect* /*pEffect*/, VXPaintImage* pImage) override
    {
        // The list tells the tile its position through SetIndex. Position 1 gets the green
        // picture; any other, also the initial -1, gets the red one.
        const char16_t* pszItem = m_nIndex == 1 ? u"Draw Item: List Item Background Selected"
                                                : u"Draw Item: List Item Background";
        return m_pHost->DrawItem(pszItem, pImage, RECT{0, 0, nWidth, nHeight});
    }
    void SetRect(int /*nLeft*/, int /*nTop*/, int /*nRight*/, int /*nBottom*/) override {}
    SIZE GetSize(RECT /*rcView*/) override { return SIZE{-1, -1}; }
    RECT GetRect() override { return RECT{0, 0, 0, 0}; }
    int MatchesPrefix(const char16_t* /*pszText*/, int /*nLength*/) override { return 0; }
    // The string is newly allocated at each call and belongs to the caller, who frees it with
    // SysFreeString.
    BSTR GetText() override { return SysAllocString(u"Tile"); }
    int Release() override { return 0; }

private:
    ~CThemeTestTile() = default;

    IDivantaTheme* const m_pHost;
    // The counter belongs to the test and outlives the tile, so it can be read after the tile has
    // deleted itself.
    int* const m_pnDestroyed;
    int m_nIndex = -1;
};

// Writes what it hears into one string, so that a test can compare the order of the calls as well
// as their values.
class CThemeTestSink final : public IDivantaObjectListSink {
public:
    int OnCommand(IDivantaObjectList* /*pList*/, int nAction, int /*nParam*/) override
    {
        m_strHeard += "command " + std::to_string(nAction) + ";";
        // With 0 the sink declines the action and leaves it to the list, which then moves its
        // selection.
        return 0;
    }
    void OnSelectionChanging(IDivantaObjectList* /*pList*/, int /*nOld*/, int /*nNew*/) override {}
    void OnSelectionChanged(IDivantaObjectList* pList, int nOld, int nNew) override
    {
        m_strHeard += "selected " + std::to_string(nOld) + ">" + std::to_string(nNew) + " of " +
                      std::to_string(pList->GetCount()) + ";";
    }
    void OnActiveChanged(IDivantaObjectList* /*pList*/, int /*bActive*/) override {}
    void OnLayout(IDivantaObjectList* /*pList*/) override {}

    std::string m_strHeard;
};

class CDivantaThemeObjectsTest : public CDivantaThemeTest {
protected:
    void SetUp() override
    {
        CDivantaThemeTest::SetUp();
        // Install gives back the clock that was in place, which is kept for TearDown to restore.
        m_pSystemClock = CClock::Install(&m_clock);
        GetDivantaStateHolder().GetCurrent(true);
    }
    void TearDown() override
    {
        GetDivantaStateHolder().GetCurrent(true);
        // The manual clock is a member of this fixture, so the former clock must be back before
        // the fixture is destroyed.
        CClock::Install(m_pSystemClock);
        CDivantaThemeTest::TearDown();
    }
    // The theme's lists drawn after the time, in steps a frame may age them by.
    uint32_t ListsDrawnAt(CDivantaTheme& theme, VXPaintImage& frame, int nAfterMs, int x, int y)
    {
        // Both ends count: 200 draws five frames, at 0, 50, 100, 150 and 200 ms, and 0 draws a
        // single one. The clock has moved on 50 ms after the last frame, so a following call
        // continues from there.
        for (int nMs = 0; nMs <= nAfterMs; nMs += 50) {
            theme.OnListsFrame();
            // Cleared for each frame, or the half transparent steps of a fade would pile up on one
            // another.
            frame.Clear();
            theme.DrawLists(frame.GetDC());
            m_clock.Advance(50);
        }
        GdiFlush();
        return frame.GetBits()[y * frame.GetWidth() + x] & 0xFFFFFF;
    }

    CManualClock m_clock;
    IClock* m_pSystemClock = nullptr;
};

TEST_F(CDivantaThemeObjectsTest, PluginsMakeListsAndEffectObjectsThroughTheHostAndTheHostDrawsThemUntilClosed)
{
    CDivantaTheme theme(nullptr);
    ASSERT_TRUE(theme.GetSkin().Load(WriteSkin(0), true));
    IDivantaTheme* pHost = &theme;
    IDivantaObjectList* pList = pHost->CreateList(nullptr);
    ASSERT_NE(pList, nullptr);
    int nDestroyed = 0;
    CThemeTestSink sink;
    pList->SetSink(&sink);
    EXPECT_EQ(pList->GetSink(), &sink);
    pList->SetStyle(u"Items Per Screen");
    // One row of two tiles without spacing divides the 40 x 10 list into two tiles of 20 x 10. The
    // second one therefore spans 20 to 40, and the point (25, 5) hits it.
    pList->SetItemsPerScreen(1, 2);
    pList->SetSpacing(0, 0);
    auto* pFirst = new CThemeTestTile(pHost, &nDestroyed);
    auto* pSecond = new CThemeTestTile(pHost, &nDestroyed);
    // From here the list holds the tile and destroys it when it is closed, so the test never
    // deletes one itself.
    ASSERT_EQ(1, pList->AddItem(pFirst));
    ASSERT_EQ(1, pList->AddItem(pSecond));
    const RECT rcList{0, 0, 40, 10};
    ASSERT_EQ(1, pList->Layout(&rcList));
    const RECT rcSecond = pList->GetItemRect(1);
    EXPECT_TRUE(rcSecond.left == 20 && rcSecond.top == 0 && rcSecond.right == 40 && rcSecond.bottom == 10);
    EXPECT_EQ(1, pList->HitTest(25, 5, 1, 0));
    EXPECT_EQ(pList->GetItem(1), pSecond);
    EXPECT_EQ(pList->FindItem(pFirst), 0);
    EXPECT_EQ(pList->GetItem(2), nullptr);

    // The list's screen takes the keys; the plug-in's sink has the first refusal and hears the step.
    ASSERT_EQ(1, pHost->ActivateScreen(pList->GetScreen()));
    EXPECT_EQ(1, pList->HandleAction(eDivantaActionRight, 0));
    // The command is heard before the selection moves. Had the sink not returned 0, the second
    // part could be missing.
    EXPECT_EQ(sink.m_strHeard, "command 2;selected 0>1 of 2;");
    EXPECT_EQ(pList->GetSelectedItem(), pSecond);
    BSTR bstrState = pList->GetStateText();
    EXPECT_EQ(StringFromBstr(bstrState), CWString(u"(1:1)(1:0)"));
    SysFreeString(bstrState);

    // The host draws the list: each tile fades in with its own picture.
    VXPaintImage frame;
    ASSERT_TRUE(frame.SetSize(40, 10));
    // The first call runs the clock through 200 ms, enough for the fade to finish. The second
    // needs just one more frame and looks at x = 30, inside the second tile.
    EXPECT_EQ(ListsDrawnAt(theme, frame, 200, 5, 5), 0xFF0000U);
    EXPECT_EQ(ListsDrawnAt(theme, frame, 0, 30, 5), 0x00FF00U);

    // An effect object made under the list's own one shows over the tiles, and leaves with its exit.
    IDivantaEffect* pBadge = pHost->CreateObject(u"Badge", pList->GetEffectObject());
    ASSERT_NE(pBadge, nullptr);
    VXPaintImage blue;
    ASSERT_TRUE(blue.SetSize(4, 4));
    // Sixteen pixels for the 4 x 4 image, blue with a full alpha byte.
    std::fill_n(blue.GetBits(), 16, 0xFF0000FFU);
    EXPECT_EQ(1, pBadge->SetImage(&blue));
    // A time of 0 puts the badge in place at once, so a single frame shows it over the first tile
    // at (5, 5).
    EXPECT_EQ(1, pBadge->Animate(0, 0, 10, 10, nullptr, 0.0F));
    EXPECT_EQ(ListsDrawnAt(theme, frame, 0, 5, 5), 0x0000FFU);
    EXPECT_EQ(1, pBadge->End(u"Fade Out", 100.0F));
    EXPECT_EQ(0, pBadge->End(u"Fade Out", 100.0F)) << "an object ends once";
    // Four frames, at 0, 50, 100 and 150 ms, go past the 100 ms fade, and the red tile below is
    // seen again.
    EXPECT_EQ(ListsDrawnAt(theme, frame, 150, 5, 5), 0xFF0000U) << "faded out and gone";

    // Closed, the list lets its items go and draws no more; the host frees it at the next frame.
    EXPECT_EQ(1, pList->Close());
    EXPECT_EQ(nDestroyed, 2);
    // A closed list may still be called until the next OnListsFrame frees it, so this second Close
    // has to come before that frame.
    EXPECT_EQ(0, pList->Close());
    theme.OnListsFrame();
    frame.Clear();
    theme.DrawLists(frame.GetDC());
    GdiFlush();
    EXPECT_EQ(frame.GetBits()[5 * 40 + 5], 0U);
}

TEST_F(CDivantaThemeObjectsTest, APluginsMainListIsTakenOnlyWhileItNamesAnOpenListTheHostMadeForIt)
{
    {
        // The block closes the settings key before the theme is made, so the plug-in's path is
        // stored by the time the theme looks for plug-ins.
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Plugins\\Divanta\\Weather", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Path", CWString::FromUtf8(HALVORA_TEST_DIVANTA_ONE)));
    }
    CDivantaTheme theme(nullptr);
    ASSERT_TRUE(theme.GetSkin().Load(WriteSkin(0), true));
    GetDivantaState().BindWindow(&theme);
    const CDivantaPluginList& plugins = theme.GetPluginList();
    ASSERT_EQ(1, plugins.GetCount());
    EXPECT_EQ(theme.GetMainScreenObjectList(), theme.GetMenuList().GetListInterface()) << "at home";
    CWStringArray astrPath;
    astrPath.Add(u"Weather");
    (void)GetDivantaState().PushLevel();
    (void)GetDivantaState().GetCurrent().SetPath(eDivantaItemPlugin, astrPath);
    // The pushed level has a plug-in's path, and this index says which plug-in it is. Both
    // together make plug-in 0 the one whose list is asked for.
    GetDivantaState().GetCurrent().SetPluginIndex(0);
    EXPECT_EQ(theme.GetMainScreenObjectList(), nullptr) << "a plug-in that names no list has none";
    EXPECT_EQ(theme.GetMainScreen(), nullptr);

    // Shown, the plug-in makes its list with the host and names it.
    ASSERT_EQ(1, plugins.DoCommand(0, u"Visible Mode", u"0"));
    ASSERT_EQ(1, plugins.DoCommand(0, u"Draw Rectangle", u"0,0,40,10"));
    IDivantaObjectList* pList = theme.GetMainScreenObjectList();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetCount(), 1);
    EXPECT_EQ(theme.GetMainScreen(), static_cast<IDivantaScreen*>(pList->GetScreen()));
    EXPECT_EQ(1, theme.ShowMainScreen());
    EXPECT_EQ(theme.GetScreens().GetActive(), theme.GetMainScreen());
    // The text is kept because the plug-in is made to report other values below and then this one
    // again.
    const CWString strAddress = plugins.GetProperty(0, u"Main Screen Object List", CWString());

    // Any other text names nothing the host follows: a number, a list the host did not make for
    // it, garbage, the list after the plug-in closed it.
    char szMenuList[32] = "";
    std::snprintf(szMenuList, sizeof(szMenuList), "%p", static_cast<void*>(theme.GetMenuList().GetListInterface()));
    // The menu list's address is that of a real, open list, yet it was not made for this plug-in.
    // The true address with a "0" added is a well-formed number that points elsewhere.
    for (const CWString& strReported :
         {CWString(u"0x10"), CWString::FromUtf8(szMenuList), CWString(u"list"), strAddress + u"0"}) {
        ASSERT_EQ(1, plugins.DoCommand(0, u"Report Address", strReported));
        EXPECT_EQ(theme.GetMainScreenObjectList(), nullptr) << strReported.ToUtf8();
    }
    // The true address is accepted again, so the refusals above did not close or forget the list.
    ASSERT_EQ(1, plugins.DoCommand(0, u"Report Address", strAddress));
    EXPECT_EQ(theme.GetMainScreenObjectList(), pList);
    ASSERT_EQ(1, plugins.DoCommand(0, u"Visible Mode", u"1"));
    EXPECT_EQ(theme.GetMainScreenObjectList(), nullptr) << "a closed list's address is refused";
    // This frame frees the closed list. The plug-in still reports its address, which must now be
    // refused without reading the memory behind it.
    theme.OnListsFrame();
    EXPECT_EQ(theme.GetMainScreenObjectList(), nullptr) << "and its memory is gone";
}

} // namespace
