/*
 * Tests the helpers behind a list cell: the markup that highlights found words, the layout of
 * check box, image and text, and the underline of a link under the mouse. The markup tests need no
 * window and check that marking a text and parsing it again gives back the same characters. The
 * layout tests fill a cell record from a real list, change its fields and pass it to the helper
 * under test. Offsets are checked against the cell's rectangle.
 */
#include "ui/framework/lists/ListCell.h"

#include <gtest/gtest.h>

#include "ListCtrlTestSupport.h"
#include "platform/gdi/ImageList.h"

using listctrl_test::CListCtrlTestFixture;

namespace {

// Joins the runs into the text a reader would see, without its formatting, so it can be compared
// with the original cell text.
std::u16string ListCellPlainText(const std::vector<VXMarkupRun>& aRuns)
{
    std::u16string str;
    for (const VXMarkupRun& run : aRuns)
        str += run.strText.View();
    return str;
}

class ListCellTestFixture : public CListCtrlTestFixture<VXListCtrl> {
protected:
    void SetUp() override
    {
        CListCtrlTestFixture<VXListCtrl>::SetUp();
        // Images of 20 by 12, so that width and height cannot be mixed up unnoticed in the layout
        // sums.
        m_hImages = ImageList_Create(20, 12, ILC_COLOR32, 1, 1);
    }
    void TearDown() override
    {
        CListCtrlTestFixture<VXListCtrl>::TearDown();
        // Destroyed after the base teardown, in reverse order of SetUp.
        ImageList_Destroy(m_hImages);
    }
    // The record of row 0's cell in column 1 (no check box there).
    VXListCellInfo Cell()
    {
        // Needs row 0 and column 1 to exist and the layout to be settled, as the rectangle is read
        // from the list.
        VXListCellInfo info;
        InitCellInfo(info, m_spList.get(), 0, 1);
        m_spList->GetCellRect(m_spList->GetItemByIndex(0), 1, info.rcCell);
        return info;
    }

    HIMAGELIST m_hImages = nullptr;
};

} // namespace

TEST(ListCellMarkup, FindMatchesKeepTheirLettersAndBecomeSpans)
{
    // The colours are COLORREFs with red in the low byte: 0xFF is the red text and 0xFF0000 the
    // blue background. The markup writes them the other way round, as FF0000 and FF.
    const CWString strMarked = MarkCellFindMatches(CWString(u"Abcab"), {CWString(u"ab")}, 0xFF, 0xFF0000);
    EXPECT_EQ(CWString(u"<font color=\"#FF0000\" bgcolor=\"#FF\">Ab</font>c"
                       u"<font color=\"#FF0000\" bgcolor=\"#FF\">ab</font>"),
              strMarked);
    std::vector<VXMarkupRun> aRuns;
    ParseMarkupRuns(strMarked, aRuns);
    ASSERT_EQ(3u, aRuns.size());
    EXPECT_EQ(RGB(255, 0, 0), aRuns[0].crText);
    // The parser reads the short "#FF" as 0000FF, so leaving out the leading zeros loses nothing.
    EXPECT_EQ(RGB(0, 0, 255), aRuns[0].crBack);
    EXPECT_EQ(CLR_INVALID, aRuns[1].crText) << "the plain c";
    EXPECT_EQ(CWString(u"ab"), aRuns[2].strText);
}

TEST(ListCellMarkup, CellTextsWithMarkupCharactersShowAsThemselves)
{
    struct SCase {
        const char16_t* szText;
        std::vector<CWString> aWords;
    };
    const SCase kCases[] = {
        {u"Rock & <Roll>", {CWString(u"roll")}},
        {u"a<b>c</b>&amp;", {CWString(u"b")}},
        {u"&lt; 5 \"q\"", {CWString(u"5")}},
        {u"no match <here>", {CWString(u"zz")}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.szText).ToUtf8());
        std::vector<VXMarkupRun> aRuns;
        // The texts hold tags, entities and quotes of their own. Marking has to escape them, or
        // the parser would swallow characters or switch to bold.
        ParseMarkupRuns(MarkCellFindMatches(CWString(c.szText), c.aWords, 0, 0xFFFFFF), aRuns);
        EXPECT_EQ(std::u16string(c.szText), ListCellPlainText(aRuns));
        for (const VXMarkupRun& run : aRuns)
            EXPECT_FALSE(run.bBold) << "no tag of the text took effect";
    }
}

TEST(ListCellMarkup, ColoursAreWrittenInRgbOrderWithoutLeadingZeros)
{
    // The bytes are swapped from blue-green-red to red-green-blue: 0x00563412 has red 12, green 34
    // and blue 56. Zero still keeps one digit.
    const std::pair<COLORREF, const char16_t*> kCases[] = {
        {0xFF, u"FF0000"}, {0xFF0000, u"FF"}, {0, u"0"}, {0x00563412, u"123456"}};
    for (const auto& [cr, szExpected] : kCases)
        EXPECT_EQ(CWString(szExpected), CellMarkupColour(cr)) << std::hex << cr;
}

TEST(ListCellMarkup, ParsesTagsAndEntities)
{
    std::vector<VXMarkupRun> aRuns;
    // Covers a numeric entity (65 is A), a named one, two tags and a < that opens no tag.
    ParseMarkupRuns(CWString(u"<b>x</b>&#65;&gt; <i>y</i> 1 < 2"), aRuns);
    ASSERT_GE(aRuns.size(), 3u);
    EXPECT_TRUE(aRuns[0].bBold);
    EXPECT_EQ(u"xA> y 1 < 2", ListCellPlainText(aRuns)) << "a lone < stays text";
}

TEST_F(ListCellTestFixture, LayoutReservesImagesAndText)
{
    CreateList({100, 150});
    AddRows(1);
    Settle();
    VXListCellInfo info = Cell();
    VXRect rcCheck;
    VXRect rcImage;
    VXRect rcText;
    LayoutCell(info, rcCheck, rcImage, rcText);
    // Without an image the text is set in by 5 on the left and 3 on the right.
    EXPECT_EQ(info.rcCell.left + 5, rcText.left) << "no image";
    EXPECT_EQ(info.rcCell.right - 3, rcText.right);
    EXPECT_TRUE(rcCheck.IsRectEmpty());

    SetCellImage(info, m_hImages, 0, 0, 0, 1);
    LayoutCell(info, rcCheck, rcImage, rcText);
    EXPECT_EQ(info.rcCell.left + 2, rcImage.left);
    EXPECT_EQ(20, rcImage.Width());
    // The image starts 2 in and is followed by a margin of 4, then the usual text inset of 5: 31
    // in all.
    EXPECT_EQ(info.rcCell.left + 2 + 20 + 4 + 5, rcText.left) << "left-aligned image";
    // Centred, with an odd spare pixel going above: 5 spare rows put the image 3 down.
    EXPECT_EQ(info.rcCell.top + (info.rcCell.Height() - 12 + 1) / 2, rcImage.top);

    // The 2 aligns the image to the right. The text then gives up 20 + 4 on that side besides its
    // own 3.
    SetCellImage(info, m_hImages, 0, 2, 0, 1);
    LayoutCell(info, rcCheck, rcImage, rcText);
    EXPECT_EQ(info.rcCell.right - 2, rcImage.right);
    EXPECT_EQ(info.rcCell.right - 20 - 4 - 3, rcText.right) << "right-aligned image";

    // The last argument is the number of pictures in the strip, so one picture is 20 / 2 = 10
    // wide.
    SetCellImage(info, m_hImages, 0, 0, 0, 2);
    SIZE size{};
    GetCellImageSize(info, size, 1);
    EXPECT_EQ(10 + 4, size.cx) << "a strip of two, with the margin";

    // The image is still set; only the text loses its rectangle.
    info.bNoText = 1;
    LayoutCell(info, rcCheck, rcImage, rcText);
    EXPECT_TRUE(rcText.IsRectEmpty());
}

TEST_F(ListCellTestFixture, ACheckBoxGlyphAdvancesByItsWidthPlusThree)
{
    CreateList({100, 150});
    // Set before SetListStyle, which is called with the plain report style, so that the list has
    // check boxes when the row is added.
    m_spList->listViewExStyle = LVS_EX_CHECKBOXES;
    m_spList->SetListStyle(LVS_REPORT);
    AddRows(1);
    Settle();
    VXListCellInfo info;
    // Column 0 this time, as the box belongs to the first column. The box pushes image and text on
    // by the same amount.
    InitCellInfo(info, m_spList.get(), 0, 0);
    m_spList->GetCellRect(m_spList->GetItemByIndex(0), 0, info.rcCell);
    SetCellImage(info, m_hImages, 0, 0, 0, 1);
    VXRect rcCheck;
    VXRect rcImage;
    VXRect rcText;
    LayoutCell(info, rcCheck, rcImage, rcText);
    ASSERT_FALSE(rcCheck.IsRectEmpty());
    const int nAdvance = rcCheck.Width() + 3;
    EXPECT_EQ(info.rcCell.left + 2 + nAdvance, rcImage.left);
    EXPECT_EQ(info.rcCell.left + 2 + nAdvance + 20 + 4 + 5, rcText.left);
}

TEST_F(ListCellTestFixture, ACellWithNoTextMeasuresNone)
{
    struct CNoTextList : VXListCtrl {
        int FillCellInfo(VXListCellInfo& info) override
        {
            // Runs for each cell the list asks about, so column 1 counts as having no text even
            // though the item stores one.
            info.bNoText = info.nColumn == 1 ? 1 : 0;
            return 1;
        }
    };
    auto spList = MakeVXWnd<CNoTextList>();
    ASSERT_TRUE(spList->CreateWithStyle(VXWndRef::FromWnd(m_spParent.get()), LVS_REPORT, VXRect(0, 0, 300, 200), 8));
    spList->InsertColumn(u"A", 0, HDF_LEFT, 80);
    spList->InsertColumn(u"B", 1, HDF_LEFT, 80);
    VXViewItem* pItem = spList->InsertTextItem(0, CWString(u"some text"));
    spList->SetItemText(pItem, 1, CWString(u"hidden"));
    EXPECT_GT(spList->MeasureCell(0, pItem, spList->GetFont()), 10);
    // -1 means nothing to measure, which a caller can tell apart from a width of 0.
    EXPECT_EQ(-1, spList->MeasureCell(1, pItem, spList->GetFont()));
}

TEST_F(ListCellTestFixture, HoverLinkUnderlinesOnlyOverTheText)
{
    CreateList({100, 150});
    AddRows(1);
    m_spList->SetItemText(m_spList->GetItemByIndex(0), 1, CWString(u"link"));
    Settle();
    VXListCellInfo info = Cell();
    info.bMouseOverCell = 1;
    VXRect rcText;
    // Starts at 1 so that the 0 below has to come from GetTextRect.
    int bTruncated = 1;
    GetTextRect(info, rcText, m_spList->GetFont(), bTruncated);
    ASSERT_FALSE(rcText.IsRectEmpty());
    EXPECT_EQ(0, bTruncated);

    // A point inside the rectangle of the text itself, which is narrower than the cell.
    info.ptClient = POINT{rcText.left + 2, (rcText.top + rcText.bottom) / 2};
    ApplyHoverLink(info);
    EXPECT_EQ(1, info.bInteractive);
    EXPECT_EQ(1, info.bFontSet);
    EXPECT_EQ(1, info.font.lfUnderline);
    EXPECT_EQ(kVXCellHandCursor, info.nHoverCursor);

    // The mouse flag is still set, but the point is right of the text. The same record is used
    // again, so the call has to take back the font and the cursor it set before.
    info.ptClient = POINT{rcText.right + 20, rcText.top};
    ApplyHoverLink(info);
    EXPECT_EQ(0, info.bFontSet);
    EXPECT_EQ(0, info.nHoverCursor);
}

TEST_F(ListCellTestFixture, FindHighlightDrawsTheWholeTextLiterally)
{
    CreateList({100, 300});
    AddRows(1);
    Settle();
    VXListCellInfo info = Cell();
    info.strTextOverride = CWString(u"x <b>ab</b> & y");
    info.bUseTextOverride = 1;
    VXRect rcPlain;
    int bTruncated = 0;
    // Measured before the find words are set, as the plain width to compare with.
    GetTextRect(info, rcPlain, m_spList->GetFont(), bTruncated);
    m_spList->findActive = 1;
    // Upper case against "ab" in the text, so the match ignores case. If the cell's own <b> were
    // obeyed as a tag, the marked width would come out different.
    m_spList->findWords.Add(CWString(u"AB"));
    VXRect rcMarked;
    GetTextRect(info, rcMarked, m_spList->GetFont(), bTruncated);
    EXPECT_GT(rcPlain.Width(), 0);
    EXPECT_EQ(rcPlain.Width(), rcMarked.Width()) << "the tags and the ampersand of the text are drawn, not obeyed";
}
