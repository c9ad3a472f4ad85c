/*
 * Paginates lists with VXListPrinter and checks how columns and rows fall on pages, then renders a
 * page into a bitmap and looks at its pixels. Fill builds a settled list from a text function, and
 * a printer made on that list gets the page's measures from m_context. Paginate comes first: it
 * yields the page counts, and the tests read the column and row results, or render, after it.
 */
#include "ui/framework/lists/ListPageRenderer.h"

#include <string>

#include "ListCtrlTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"

namespace {

class ListPageRendererTest : public listctrl_test::CListCtrlTestFixture<VXListCtrl> {
protected:
    // Columns C0..Cn-1; every row's cells hold texts made by fnText(row, column).
    template <typename TText>
    void Fill(int nColumns, int nRows, TText fnText)
    {
        CreateList(std::vector<int>(static_cast<size_t>(nColumns), 80));
        AddRows(nRows);
        for (int nRow = 0; nRow < nRows; ++nRow)
            for (int nColumn = 0; nColumn < nColumns; ++nColumn)
                m_spList->SetItemText(Row(nRow), nColumn, fnText(nRow, nColumn));
        Settle();
    }
    VXViewItem* Row(int nIndex) { return m_spList->GetItemByIndex(nIndex); }

    VXPageContext m_context = MakeDefaultPageContext(CWString(u"My List"));
};

TEST_F(ListPageRendererTest, ColumnsWithNoTextAreLeftOutAndWideColumnsTakeAPageAlone)
{
    const CWString strLong(std::u16string(400, u'W'));
    struct SCase {
        std::vector<CWString> astrCells;
        std::vector<int> anPrinted;
        std::vector<int> anPageStarts;
        const char* szWhy;
    };
    // anPageStarts holds the first column of each page across. In the last case the long text
    // fills page 1 by itself, so c has to start page 2.
    const SCase kCases[] = {
        {{u"a", u"", u"c"}, {1, 0, 1}, {0}, "an empty column takes no space, title included"},
        {{strLong, u"b"}, {1, 1}, {0, 1}, "a first column as wide as the page leaves no empty page before it"},
        {{u"a", strLong, u"c"}, {1, 1, 1}, {0, 1, 2}, "a page-wide column in the middle stands alone"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Each case needs a list of its own, so the fixture is rebuilt here. GoogleTest's SetUp
        // ran before the first TearDown and its TearDown follows the last SetUp, so the calls stay
        // paired. The previous round's printer is already gone.
        TearDown();
        SetUp();
        Fill(static_cast<int>(c.astrCells.size()), 3, [&](int, int nColumn) { return c.astrCells[nColumn]; });
        VXListPrinter printer(m_spList.get());
        int nHorizontal = 0;
        int nVertical = 0;
        EXPECT_EQ(1, printer.Paginate(m_context, nHorizontal, nVertical));
        EXPECT_EQ(c.anPrinted, printer.GetColumnPrinted());
        EXPECT_EQ(c.anPageStarts, printer.GetColumnPageStarts());
        EXPECT_EQ(static_cast<int>(c.anPageStarts.size()), nHorizontal);
        for (size_t i = 0; i < c.anPrinted.size(); ++i) {
            // A column has zero width exactly when it is not printed. The 400 W's must not get
            // more than the printable width.
            EXPECT_EQ(c.anPrinted[i] == 0, printer.GetColumnWidths()[i] == 0);
            EXPECT_LE(printer.GetColumnWidths()[i], m_context.nPrintableWidth);
        }
    }
}

TEST_F(ListPageRendererTest, RowsSplitOverPagesWithTheTitleBandOnlyOnTheFirst)
{
    Fill(2, 200, [](int nRow, int nColumn) { return CWString::FormatNew(u"r%dc%d", nRow, nColumn); });
    VXListPrinter printer(m_spList.get());
    int nHorizontal = 0;
    int nVertical = 0;
    printer.Paginate(m_context, nHorizontal, nVertical);
    const std::vector<int>& anStarts = printer.GetRowPageStarts();
    // Guards the read of anStarts[2] and makes sure that the second page is a full one; a short
    // last page could not be compared with the first.
    ASSERT_GE(nVertical, 3);
    EXPECT_EQ(0, anStarts[0]);
    const int nFirst = anStarts[1] - anStarts[0];
    const int nSecond = anStarts[2] - anStarts[1];
    EXPECT_LT(nFirst, nSecond) << "the title band takes room on the first page only";
    EXPECT_GT(nFirst, 10);
}

TEST_F(ListPageRendererTest, AWideListMakesAGridOfPagesAndTheLabelNamesVerticalThenHorizontal)
{
    // The arguments are zero-based, horizontal before vertical: vertical 1 is printed as 2 and
    // horizontal 2 as 3.
    EXPECT_EQ(CWString(u"<b>Page 2.3</b>"), VXListPrinter::FormatPageLabel(2, 1));

    const CWString strWide(std::u16string(60, u'M'));
    Fill(3, 120, [&](int, int) { return strWide; });
    VXListPrinter printer(m_spList.get());
    int nHorizontal = 0;
    int nVertical = 0;
    printer.Paginate(m_context, nHorizontal, nVertical);
    ASSERT_EQ(3, nHorizontal);
    EXPECT_GE(nVertical, 2);
}

TEST_F(ListPageRendererTest, AnEmptyListPrintsOnePageWithTitleHeaderAndFooter)
{
    CreateList({80, 80});
    VXListPrinter printer(m_spList.get());
    int nHorizontal = 0;
    int nVertical = 0;
    printer.Paginate(m_context, nHorizontal, nVertical);
    EXPECT_EQ(1, nHorizontal);
    EXPECT_EQ(1, nVertical);

    const std::shared_ptr<CGdiSurface> spPage = CGdiSurface::Create(m_context.nPrintableWidth,
                                                                    m_context.nPrintableHeight);
    const HBITMAP hBitmap = CreateBitmapFromSurface(spPage);
    const HDC hDC = CreateCompatibleDC(nullptr);
    const HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    ASSERT_EQ(1, printer.RenderPage(m_context, 0, 0, hDC));
    EXPECT_EQ(0, printer.RenderPage(m_context, 1, 0, hDC)) << "a page the grid does not have";
    // GDI may hold drawing calls back in a batch. The pixels are read from the surface and not
    // through GDI, so the batch is flushed first.
    GdiFlush();
    const int nInch = m_context.nPixelsPerInch;
    auto pixel = [&](int x, int y) {
        const std::lock_guard lock(spPage->Mutex());
        // The mask drops the top byte, so that the red, green and blue values alone are compared.
        return spPage->GetPixel(x, y) & 0xFFFFFFu;
    };
    EXPECT_EQ(0x000000u, pixel(2, 2)) << "the title band";
    const int nBottom = m_context.nPrintableHeight;
    EXPECT_EQ(0x000000u, pixel(nInch, nBottom - 1)) << "the footer's frame";
    EXPECT_EQ(0xFFFFFFu, pixel(nInch, nBottom / 2)) << "no rows, white paper";
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    DeleteObject(hBitmap);
}

} // namespace
