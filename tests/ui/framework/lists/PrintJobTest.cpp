// The print job and its preview on a fake 600 dpi A4 printer: the page images at 150 dpi, the
// page grid's order, sheets with the page at the printable offset, the document printed to a
// file and read back, "Print to PDF", the set-up kept per printer, and a printer system with no
// geometry (no pages, never a division by zero).

#include "ui/framework/lists/PrintJob.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../KitTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Compositor.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/lists/ImagePrint.h"
#include "ui/framework/lists/PrintPreviewWnd.h"

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a
// caller sees a failed header or page check, not a crash.
std::string PrintReadBytes(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Counts page objects by searching the raw PDF text. The search word also matches the page tree's
// "/Type /Pages", so twelve characters are compared to leave that one out: six pages and one tree
// node give seven matches and a result of 6. It relies on the page dictionaries being uncompressed
// and written with one space.
int PrintPdfPages(const std::string& strData)
{
    int nPages = 0;
    for (size_t n = strData.find("/Type /Page"); n != std::string::npos; n = strData.find("/Type /Page", n + 1))
        nPages += strData.compare(n, 12, "/Type /Pages") != 0 ? 1 : 0;
    return nPages;
}

// A grid of pages; each page is filled black, and the cells asked for are recorded.
class CPrintGridRenderer final : public IPrintRenderer {
public:
    // A 0 by 0 grid is accepted as well; the preview test uses it for a document without pages.
    CPrintGridRenderer(int nAcross, int nDown) : m_nAcross(nAcross), m_nDown(nDown) {}
    int Paginate(CPrintJob* /*pJob*/, int& nPagesAcross, int& nPagesDown) override
    {
        nPagesAcross = m_nAcross;
        nPagesDown = m_nDown;
        return 1;
    }
    // Records the cell before drawing, so m_aCells holds the order in which the job asked for
    // pages. The fill covers the image to its edges, which lets a test find the page's borders on
    // a white sheet by looking for the change of colour.
    int RenderPage(CPrintJob* /*pJob*/, int nColumn, int nRow, VXPaintImage& image) override
    {
        m_aCells.emplace_back(nColumn, nRow);
        m_nWidth = image.GetWidth();
        m_nHeight = image.GetHeight();
        const RECT rc = {0, 0, image.GetWidth(), image.GetHeight()};
        HBRUSH hBrush = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(image.GetDC(), &rc, hBrush);
        DeleteObject(hBrush);
        return 1;
    }

    int m_nAcross;
    int m_nDown;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::pair<int, int>> m_aCells;
};

// Installs a fake printer system for the length of a test. The lambdas write what the job does
// into the members and read the members again at each call, so a test can change the default
// printer or the save path after SetUp.
class PrintJobTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        SPrinterSystem system;
        system.fnListPrinters = [] { return std::vector<CWString>{u"Office", u"Fake"}; };
        system.fnDefaultPrinter = [this] { return m_strDefault; };
        // The PDF is read inside the call, so the tests don't depend on the file still existing
        // when Print returns. Title and printer are kept as one "printer|title" string for a
        // single comparison.
        system.fnPrintOn = [this](const CWString& strPrinter, const CWString& strTitle, const CWString& strPdf) {
            m_astrPrinted.push_back(strPrinter.ToUtf8() + "|" + strTitle.ToUtf8());
            m_strDocument = PrintReadBytes(strPdf.ToUtf8());
            return true;
        };
        // An empty path is returned until a test sets m_strSavePath.
        system.fnChooseSavePath = [this](const CWString&) { return m_strSavePath; };
        // Stands in for the set-up dialog: it notes the printers offered and answers with Office
        // and Letter, whatever was selected before.
        system.fnSetup = [this](const std::vector<CWString>& aPrinters, CWString& strPrinter, int& nPaper) {
            m_aOffered = aPrinters;
            strPrinter = u"Office";
            nPaper = ePaperLetter;
            return true;
        };
        // The earlier system is kept because the installed lambdas capture this fixture and must
        // not outlive it.
        m_previous = SetPrinterSystem(system);
    }
    void TearDown() override
    {
        // Put back while the members still exist, since the fake system's lambdas point at them.
        SetPrinterSystem(m_previous);
        CloseSettingsRegistry();
        kit_test::CKitTest::TearDown();
    }

    // Names the printer a new job starts with; an empty string means that the system has no
    // default.
    CWString m_strDefault = u"Fake";
    CWString m_strSavePath;
    std::vector<std::string> m_astrPrinted;
    std::vector<CWString> m_aOffered;
    // Holds the bytes of the last document sent through fnPrintOn, and stays empty when a job
    // saves to a PDF of its own.
    std::string m_strDocument;
    SPrinterSystem m_previous;
};

TEST_F(PrintJobTest, PagesAreDrawnAt150DpiAndPrintedInGridOrder)
{
    CPrintGridRenderer renderer(2, 3);
    CPrintJob job(&renderer, u"Albums");
    ASSERT_EQ(1, job.Paginate());
    // A4 at 600 dpi less a quarter inch each side: 4662 x 6714 printer pixels.
    EXPECT_EQ(1166, job.GetPageImageWidth());
    // Four printer pixels make one image pixel: 4662 / 4 = 1165.5 and 6714 / 4 = 1678.5, and both
    // halves round up.
    EXPECT_EQ(1679, job.GetPageImageHeight());
    // The argument is in inches, so 1.0 gives 150 pixels and 1/300 gives exactly the half pixel
    // checked next.
    EXPECT_EQ(150, job.ScaleToDevice(1.0));
    EXPECT_EQ(1, job.ScaleToDevice(1.0 / 300)); // half a pixel, away from zero
    ASSERT_EQ(6, job.GetPageCount());

    VXPaintImage page;
    // Page indexes start at 0 and run along the columns first: with two columns, index 3 is column
    // 3 % 2 = 1 and row 3 / 2 = 1. Index 6 is one past the end and must be refused.
    ASSERT_TRUE(job.RenderPage(3, page));
    EXPECT_EQ((std::pair{1, 1}), renderer.m_aCells.back()) << "page 4 is column 1, row 1";
    EXPECT_FALSE(job.RenderPage(6, page));

    // The sheet: white paper with the black page at the offset (a quarter inch: 38 pixels).
    VXPaintImage sheet;
    ASSERT_TRUE(job.RenderSheet(sheet, 0));
    // The sheet is the full paper, 4962 x 7014 printer pixels. A quarter of that is 1240.5 x
    // 1753.5, rounded up like the page size.
    ASSERT_EQ(1241, sheet.GetWidth());
    ASSERT_EQ(1754, sheet.GetHeight());
    // GDI may hold drawing calls back in a batch, so they are flushed before the bits are read
    // directly.
    GdiFlush();
    // Rows are indexed from the top, and the mask drops the top byte so that the comparison is of
    // colour alone.
    const auto Pixel = [&](int x, int y) { return sheet.GetBits()[y * sheet.GetWidth() + x] & 0xFFFFFFu; };
    EXPECT_EQ(0xFFFFFFu, Pixel(37, 37));
    EXPECT_EQ(0u, Pixel(38, 38));
    // The page covers x 38 to 1203 and y 38 to 1716. This is its last black pixel, and the one
    // diagonally after it must be paper again, so an offset or size wrong by one pixel fails here.
    EXPECT_EQ(0u, Pixel(38 + 1165, 38 + 1678));
    EXPECT_EQ(0xFFFFFFu, Pixel(38 + 1166, 38 + 1679));

    // The page and sheet drawn above were recorded too; without clearing, they would stand before
    // the printed cells in the order check.
    renderer.m_aCells.clear();
    ASSERT_EQ(1, job.Print());
    ASSERT_EQ((std::vector<std::string>{"Fake|Vantrel Printing - Albums"}), m_astrPrinted);
    // Searching backwards from position 0 can match nowhere but at the start, so this checks the
    // file's header.
    EXPECT_EQ(0u, m_strDocument.rfind("%PDF-", 0));
    EXPECT_EQ(6, PrintPdfPages(m_strDocument));
    EXPECT_NE(std::string::npos, m_strDocument.find("/MediaBox [ 0 0 595.44 841.68 ]")) << "A4 paper";
    const std::vector<std::pair<int, int>> aOrder = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(aOrder, renderer.m_aCells);
}

// Pictures print one to a page, as large as the page holds them with their shape, centred; a
// file that is no picture keeps its empty page.
TEST_F(PrintJobTest, EachPictureFillsItsOwnPageWithItsShapeKept)
{
    const std::filesystem::path folder = HomePath() / "Pictures";
    std::filesystem::create_directories(folder);
    // Writes a PNG of one opaque colour and returns its path. Opaque pixels can be told from the
    // untouched page, whose pixels are 0.
    auto makePicture = [&](const char* pszName, int nWidth, int nHeight, COLORREF crColor) {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_TRUE(spImage && spImage->CreateBlank(nWidth, nHeight, crColor, 255));
        const CWString strPath = CWString::FromUtf8((folder / pszName).string());
        EXPECT_TRUE(spImage && spImage->SavePng(strPath.View()));
        return strPath;
    };
    const CWString strWide = makePicture("wide.png", 400, 100, RGB(255, 0, 0));
    const CWString strTall = makePicture("tall.png", 100, 400, RGB(0, 0, 255));
    const CWString strText = CWString::FromUtf8((folder / "notes.png").string());
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // printing starts.
    std::ofstream(strText.ToUtf8()) << "no picture";

    struct SPage {
        uint32_t nCentre = 0;
        uint32_t nCorner = 0;
        uint32_t nMiddleLeft = 0;
        uint32_t nMiddleTop = 0;
    };
    std::vector<SPage> aPages;
    int nPageCount = -1;
    // Installing an empty system is the way to get hold of the current one, which is then copied
    // and given a preview.
    SPrinterSystem system = SetPrinterSystem({});
    SPrinterSystem withPreview = system;
    // Takes the place of the preview window: it lays the job out, draws the pages and samples four
    // points of each. It holds references to this test's locals, so the system without it is put
    // back straight after PrintImages.
    withPreview.fnPreview = [&](CPrintJob& job) {
        (void)job.Paginate();
        nPageCount = job.GetPageCount();
        for (int i = 0; i < job.GetPageCount(); ++i) {
            VXPaintImage page;
            EXPECT_TRUE(job.RenderPage(i, page));
            GdiFlush();
            const int w = page.GetWidth();
            const int h = page.GetHeight();
            const auto pixel = [&](int x, int y) { return page.GetBits()[y * w + x]; };
            // The edge samples lie one pixel inside the page. On the 1166 x 1679 page the 400 x
            // 100 picture becomes about 1166 x 292, so it reaches the left sample but not the top
            // one; the 100 x 400 picture becomes about 420 x 1679 and does the opposite.
            aPages.push_back(SPage{pixel(w / 2, h / 2), pixel(0, 0), pixel(1, h / 2), pixel(w / 2, 1)});
        }
        return 2;
    };
    (void)SetPrinterSystem(withPreview);
    EXPECT_EQ(0, PrintImages({strWide, strText, strTall}, u"Pictures"));
    (void)SetPrinterSystem(system);

    // The counts are asserted first because the checks below index aPages; -1 would mean that the
    // preview was not called.
    ASSERT_EQ(3, nPageCount);
    ASSERT_EQ(3u, aPages.size());
    // The wide picture spans the page's width, not its height; the tall one its height.
    EXPECT_EQ(0xFFFF0000u, aPages[0].nCentre);
    // Pixels read as alpha, red, green, blue from the top byte down, so opaque red is 0xFFFF0000,
    // and 0 means that nothing was drawn there.
    EXPECT_EQ(0xFFFF0000u, aPages[0].nMiddleLeft);
    EXPECT_EQ(0u, aPages[0].nMiddleTop);
    EXPECT_EQ(0u, aPages[1].nCentre) << "no picture, an empty page";
    EXPECT_EQ(0xFF0000FFu, aPages[2].nCentre);
    EXPECT_EQ(0xFF0000FFu, aPages[2].nMiddleTop);
    EXPECT_EQ(0u, aPages[2].nMiddleLeft);
    EXPECT_EQ(0u, aPages[2].nCorner);
}

TEST_F(PrintJobTest, PrintToPdfSavesWhereTheUserChoseAndNoPagesPrintNothing)
{
    m_strDefault.Empty(); // no CUPS printer: "Print to PDF"
    m_strSavePath = CWString::FromUtf8((HomePath() / "list.pdf").string());
    CPrintGridRenderer renderer(1, 1);
    CPrintJob job(&renderer, u"List");
    EXPECT_EQ(CWString(kPrintToPdfName), job.GetPrinter());
    EXPECT_EQ(0, job.Print()) << "not paginated: no pages, no document";
    ASSERT_EQ(1, job.Paginate());
    ASSERT_EQ(1, job.Print());
    // The PDF went to the chosen path without passing through fnPrintOn.
    EXPECT_TRUE(m_astrPrinted.empty());
    EXPECT_EQ(1, PrintPdfPages(PrintReadBytes(m_strSavePath.ToUtf8())));

    // A printer system that names no geometry lays out nothing.
    SPrinterSystem system = SetPrinterSystem({});
    // A default-made geometry stands for a printer that reports no sizes. Paginate must then fail
    // before it scales anything, and sheet and print calls must give up as well.
    system.fnGeometry = [](const CWString&, int) { return SPrinterGeometry(); };
    const SPrinterSystem saved = SetPrinterSystem(system);
    CPrintJob none(&renderer, u"None");
    EXPECT_EQ(0, none.Paginate());
    EXPECT_EQ(0, none.GetPageCount());
    VXPaintImage sheet;
    EXPECT_FALSE(none.RenderSheet(sheet, 0));
    EXPECT_EQ(0, none.Print());
    (void)SetPrinterSystem(saved);
}

TEST_F(PrintJobTest, TheSetupsPrinterAndPaperAreKeptForThatPrinter)
{
    CPrintGridRenderer renderer(1, 1);
    {
        CPrintJob job(&renderer, u"List");
        ASSERT_EQ(1, job.PrinterSetup());
        // The system's printers keep their order and "Print to PDF" is added at the end.
        EXPECT_EQ((std::vector<CWString>{u"Office", u"Fake", kPrintToPdfName}), m_aOffered);
        EXPECT_EQ(CWString(u"Office"), job.GetPrinter());
        ASSERT_EQ(1, job.Paginate());
        EXPECT_EQ(1200, job.GetPageImageWidth()) << "Letter: 8.5 inches less half an inch";
    }
    // A new job starts from the default printer, so making Office the default shows whether its
    // paper was stored beyond the first job.
    m_strDefault = u"Office";
    CPrintJob later(&renderer, u"List");
    ASSERT_EQ(1, later.Paginate());
    EXPECT_EQ(1200, later.GetPageImageWidth()) << "the Letter paper came back with the printer";
    m_strDefault = u"Fake";
    CPrintJob other(&renderer, u"List");
    ASSERT_EQ(1, other.Paginate());
    // Fake still gets A4, so the Letter choice was stored for Office and not for printers in
    // general.
    EXPECT_EQ(1166, other.GetPageImageWidth());
}

TEST_F(PrintJobTest, ThePreviewPagesThroughTheSheetsAndPrints)
{
    CPrintGridRenderer renderer(1, 1);
    CPrintJob job(&renderer, u"List");
    CPrintPreviewWnd preview(&job);
    ASSERT_TRUE(preview.Create(false, VXWndRef(), VXSize(0, 0)));
    Pump();
    EXPECT_EQ("Page 1 of 1", preview.GetPageLabel().ToUtf8());
    preview.MovePage(1);
    preview.MovePage(-1);
    EXPECT_EQ(0, preview.GetPageIndex());
    // The sheet stands whole and centred in the page view, as large as fits within its margin.
    const VXRect rcView = preview.GetPageView().GetRect();
    const VXRect rcSheet = preview.GetPageView().GetSheetRect();
    ASSERT_FALSE(rcSheet.IsRectEmpty());
    EXPECT_GE(rcSheet.left, rcView.left);
    EXPECT_LE(rcSheet.right, rcView.right);
    EXPECT_GE(rcSheet.top, rcView.top);
    EXPECT_LE(rcSheet.bottom, rcView.bottom);
    // An odd remainder cannot be split evenly, so the two margins may differ by one pixel.
    EXPECT_LE(std::abs((rcSheet.left - rcView.left) - (rcView.right - rcSheet.right)), 1);
    EXPECT_LE(std::abs((rcSheet.top - rcView.top) - (rcView.bottom - rcSheet.bottom)), 1);
    // The 8 is both margins together, 4 pixels a side. The sheet keeps its shape, so it needs to
    // fill the view in just one direction.
    const bool bFillsWidth = std::abs(rcSheet.Width() - (rcView.Width() - 8)) <= 1;
    const bool bFillsHeight = std::abs(rcSheet.Height() - (rcView.Height() - 8)) <= 1;
    EXPECT_TRUE(bFillsWidth || bFillsHeight);
    const std::filesystem::path shot = HomePath() / "preview.png";
    ASSERT_TRUE(CCompositor::Get().SaveWindowPng(preview.GetHwnd(), shot.string()));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    preview.OnPrint();
    Pump();
    EXPECT_EQ(kPreviewPrinted, preview.modalResult);
    EXPECT_EQ(1u, m_astrPrinted.size());

    // Paginate still returns 1 for this grid, but there are no pages, so OnPrint must report that
    // nothing was printed and leave the count of documents at 1.
    CPrintGridRenderer empty(0, 0);
    CPrintJob nothing(&empty, u"Empty");
    CPrintPreviewWnd emptyPreview(&nothing);
    ASSERT_TRUE(emptyPreview.Create(false, VXWndRef(), VXSize(0, 0)));
    Pump();
    emptyPreview.OnPrint();
    Pump();
    EXPECT_EQ(kPreviewNotPrinted, emptyPreview.modalResult);
    EXPECT_EQ(1u, m_astrPrinted.size());
}

} // namespace
