#include "ui/framework/lists/ListPageRenderer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ListCtrlTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"

namespace {

// The pages of a PDF: its page objects, "/Type /Page" but not "/Type /Pages".
int ListPageRendererPdfPages(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    std::stringstream data;
    data << file.rdbuf();
    const std::string strData = data.str();
    if (strData.rfind("%PDF-", 0) != 0)
        return -1;
    int nPages = 0;
    for (size_t n = strData.find("/Type /Page"); n != std::string::npos; n = strData.find("/Type /Page", n + 1))
        nPages += strData.compare(n, 12, "/Type /Pages") != 0 ? 1 : 0;
    return nPages;
}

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
    const SCase kCases[] = {
        {{u"a", u"", u"c"}, {1, 0, 1}, {0}, "an empty column takes no space, title included"},
        {{strLong, u"b"}, {1, 1}, {0, 1}, "a first column as wide as the page leaves no empty page before it"},
        {{u"a", strLong, u"c"}, {1, 1, 1}, {0, 1, 2}, "a page-wide column in the middle stands alone"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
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
    ASSERT_GE(nVertical, 3);
    EXPECT_EQ(0, anStarts[0]);
    const int nFirst = anStarts[1] - anStarts[0];
    const int nSecond = anStarts[2] - anStarts[1];
    EXPECT_LT(nFirst, nSecond) << "the title band takes room on the first page only";
    EXPECT_GT(nFirst, 10);
}

TEST_F(ListPageRendererTest, PdfHoldsOnePagePerGridPageAndTheLabelNamesVerticalThenHorizontal)
{
    EXPECT_EQ(CWString(u"<b>Page 2.3</b>"), VXListPrinter::FormatPageLabel(2, 1));

    const CWString strWide(std::u16string(60, u'M'));
    Fill(3, 120, [&](int, int) { return strWide; });
    VXListPrinter printer(m_spList.get());
    int nHorizontal = 0;
    int nVertical = 0;
    printer.Paginate(m_context, nHorizontal, nVertical);
    ASSERT_EQ(3, nHorizontal);
    ASSERT_GE(nVertical, 2);
    const std::string strPath = (HomePath() / "list.pdf").string();
    ASSERT_TRUE(WriteListPdf(printer, m_context, CWString::FromUtf8(strPath)));
    EXPECT_EQ(nHorizontal * nVertical, ListPageRendererPdfPages(strPath));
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
    GdiFlush();
    const int nInch = m_context.nPixelsPerInch;
    auto pixel = [&](int x, int y) {
        const std::lock_guard lock(spPage->Mutex());
        return spPage->GetPixel(x, y) & 0xFFFFFFu;
    };
    EXPECT_EQ(0x000000u, pixel(2, 2)) << "the title band";
    const int nBottom = m_context.nPrintableHeight;
    EXPECT_EQ(0x000000u, pixel(nInch, nBottom - 1)) << "the footer's frame";
    EXPECT_EQ(0xFFFFFFu, pixel(nInch, nBottom / 2)) << "no rows, white paper";
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    DeleteObject(hBitmap);
}

TEST_F(ListPageRendererTest, PrintListPrintsOrSavesWhereTheUserChooses)
{
    Fill(1, 5, [](int nRow, int) { return CWString::FormatNew(u"Song %d", nRow); });
    const std::string strSaved = (HomePath() / "saved.pdf").string();
    struct SCase {
        bool bPrinterTakes;
        CWString strChosen;
        int nResult;
        bool bSaved;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, CWString(), 1, false, "a printer takes it: nothing to save"},
        {false, CWString::FromUtf8(strSaved), 1, true, "no printer: saved where chosen"},
        {false, CWString(), 0, false, "no printer and the save cancelled"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::filesystem::remove(strSaved);
        int nPrintedPages = -1;
        int nAsked = 0;
        VXPrintSystem system;
        system.fnPrint = [&](const CWString& strPdf) {
            nPrintedPages = ListPageRendererPdfPages(strPdf.ToUtf8());
            return c.bPrinterTakes;
        };
        system.fnChooseSavePath = [&](HWND, const CWString& strTitle) {
            ++nAsked;
            EXPECT_EQ(CWString(u"Songs"), strTitle);
            return c.strChosen;
        };
        const VXPrintSystem previous = SetPrintSystem(system);
        EXPECT_EQ(c.nResult, PrintList(m_spList.get(), CWString(u"Songs")));
        SetPrintSystem(previous);
        EXPECT_EQ(1, nPrintedPages);
        EXPECT_EQ(c.bPrinterTakes ? 0 : 1, nAsked);
        if (c.bSaved)
            EXPECT_EQ(1, ListPageRendererPdfPages(strSaved));
        else
            EXPECT_FALSE(std::filesystem::exists(strSaved));
    }
}

TEST_F(ListPageRendererTest, ThePrintSystemGetsThePdfAsOneArgumentOfLp)
{
    Fill(1, 3, [](int nRow, int) { return CWString::FormatNew(u"Song %d", nRow); });
    // A stand-in for CUPS: keeps a copy of the file it is given and records its arguments.
    const std::filesystem::path folder = HomePath() / "bin";
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = HomePath() / "printed.pdf";
    const std::filesystem::path arguments = HomePath() / "arguments.txt";
    {
        std::ofstream script(folder / "lp");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << arguments.string() << "'\ncp \"$1\" '"
               << copy.string() << "'\n";
    }
    std::filesystem::permissions(folder / "lp", std::filesystem::perms::owner_all);
    const std::string strOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder.string() + ":" + strOldPath).c_str(), 1);
    VXPrintSystem system;
    system.fnChooseSavePath = [](HWND, const CWString&) {
        ADD_FAILURE() << "a printer took it: nothing to save";
        return CWString();
    };
    const VXPrintSystem previous = SetPrintSystem(system);
    const int nResult = PrintList(m_spList.get(), CWString(u"Songs"));
    SetPrintSystem(previous);
    setenv("PATH", strOldPath.c_str(), 1);

    EXPECT_EQ(1, nResult);
    EXPECT_EQ(1, ListPageRendererPdfPages(copy.string()));
    std::ifstream file(arguments);
    std::string strCount;
    std::getline(file, strCount);
    EXPECT_EQ("1", strCount) << "the file is the one argument";
}

} // namespace
