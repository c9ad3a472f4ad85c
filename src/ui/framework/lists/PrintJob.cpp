/*
 * Turns a renderer's pages into white page images, preview sheets or a PDF, and hands the PDF to a
 * CUPS printer or copies it to a path the user picks. Paginate sets the geometry, page image size
 * and page counts that RenderPage, RenderSheet, WritePdf and Print read, so it comes before them
 * and again after a change of printer or paper. The steps that depend on the machine first look
 * for a callback in one process-wide SPrinterSystem and use the built-in way when it is empty.
 * PrintList ties a list control to a job and runs the preview.
 */
#include "ui/framework/lists/PrintJob.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PdfWriter.h"
#include "platform/shell/ProgramLaunch.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/lists/ListPageRenderer.h"
#include "ui/framework/lists/PrintPreviewWnd.h"

extern char** environ;

namespace {

constexpr int kPrinterDpi = 600;
constexpr double kUnprintableInches = 0.25;
// Width and height in inches. MakePaperGeometry takes row 1 for ePaperLetter and row 0 for any
// other value.
constexpr double kPaperInches[2][2] = {{8.27, 11.69}, {8.5, 11.0}};
constexpr char16_t kPrinterSettingsFormat[] = u"%s - %s";
constexpr char16_t kPrinterSettingsName[] = u"Printer Settings";
constexpr char16_t kPropertiesKey[] = u"Properties";

// One instance for the whole process, made on first use. An empty callback in it means the
// built-in behaviour.
SPrinterSystem& PrinterSystem()
{
    static SPrinterSystem s_system;
    return s_system;
}

// The standard output of a program run with the arguments; empty when it cannot run.
std::string ReadProgramOutput(const std::string& strName, const std::vector<std::string>& aArguments)
{
    const std::string strPath = FindProgramOnPath(strName);
    int afd[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The copy that adddup2 puts on descriptor 1
    // lacks the flag, so the child keeps just its standard output.
    if (strPath.empty() || pipe2(afd, O_CLOEXEC) != 0)
        return {};
    std::vector<char*> apszArgv;
    std::vector<std::string> aAll = {strName};
    aAll.insert(aAll.end(), aArguments.begin(), aArguments.end());
    // The argument pointers point into the strings of aAll, so aAll must not change between here
    // and the spawn. posix_spawn needs the closing null.
    for (std::string& str : aAll)
        apszArgv.push_back(str.data());
    apszArgv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, afd[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t nPid = 0;
    const int nError = posix_spawn(&nPid, strPath.c_str(), &actions, nullptr, apszArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the read loop: while it is open, read never reports
    // the end of the output and the loop would hang.
    close(afd[1]);
    std::string strOutput;
    if (nError == 0) {
        char buffer[4096];
        // Reading to the end comes before waitpid. A child with more output than the pipe holds
        // would otherwise block on writing while the parent waits for it to exit.
        for (ssize_t n; (n = read(afd[0], buffer, sizeof(buffer))) > 0;)
            strOutput.append(buffer, static_cast<size_t>(n));
        int nStatus = 0;
        waitpid(nPid, &nStatus, 0);
    }
    close(afd[0]);
    return strOutput;
}

// One printer per output line. Blank lines are skipped and a last line without a newline still
// counts: "A\n\nB" gives A and B.
std::vector<CWString> ListCupsPrinters()
{
    std::vector<CWString> aPrinters;
    const std::string strOutput = ReadProgramOutput("lpstat", {"-e"});
    size_t nStart = 0;
    while (nStart < strOutput.size()) {
        size_t nEnd = strOutput.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strOutput.size();
        if (nEnd > nStart)
            aPrinters.push_back(CWString::FromUtf8(strOutput.substr(nStart, nEnd - nStart)));
        nStart = nEnd + 1;
    }
    return aPrinters;
}

CWString DefaultCupsPrinter()
{
    // "system default destination: <name>"
    const std::string strOutput = ReadProgramOutput("lpstat", {"-d"});
    // The name is what follows the first ": ", less trailing newlines and blanks, so "system
    // default destination: Office\n" gives "Office". Output without ": " means no default and
    // gives an empty string.
    const size_t nColon = strOutput.find(": ");
    if (nColon == std::string::npos)
        return {};
    std::string strName = strOutput.substr(nColon + 2);
    while (!strName.empty() && (strName.back() == '\n' || strName.back() == ' '))
        strName.pop_back();
    return CWString::FromUtf8(strName);
}

// Waits for lp to end and succeeds only on exit status 0. The wait matters because Print removes
// the PDF as soon as this returns. The "--" stops lp from reading the path as an option.
bool PrintOnCups(const CWString& strPrinter, const CWString& strTitle, const CWString& strPdfPath)
{
    const std::string strLp = FindProgramOnPath("lp");
    if (strLp.empty())
        return false;
    pid_t nPid = 0;
    if (SpawnProgram(strLp, {"lp", "-d", strPrinter.ToUtf8(), "-t", strTitle.ToUtf8(), "--", strPdfPath.ToUtf8()},
                     nPid) != 0)
        return false;
    const int nStatus = ReapProgram(nPid);
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

CWString ChoosePdfPath(const CWString& strTitle)
{
    CWString strName = strTitle.IsEmpty() ? CWString(u"List") : strTitle;
    // A slash in the title would be taken as a folder: "Jan/Feb" becomes "Jan_Feb.pdf".
    strName.ReplaceChar(u'/', u'_');
    CWString strPath = strName + u".pdf";
    if (!ShowFileDialog(0, strPath, Translate(u"Print to PDF"), CWString(), u"PDF Documents (*.pdf)|*.pdf|", nullptr))
        return {};
    return strPath;
}

// The printer, then the paper, each chosen from a box of buttons.
bool ChooseSetup(const std::vector<CWString>& aPrinters, CWString& strPrinter, int& nPaper)
{
    SMessageBoxRequest request;
    request.m_strText = Translate(u"Printer").GetString();
    request.m_strCaption = Translate(u"Print Setup").GetString();
    for (const CWString& str : aPrinters)
        request.m_astrButtons.emplace_back(str.GetString());
    request.m_strDefaultButton = strPrinter.GetString();
    request.m_strCancelButton = u"";
    // An empty answer counts as cancelled. The printer and paper are written back only after both
    // boxes are answered, so cancelling the second one also leaves the caller's values as they
    // were.
    const SMessageBoxAnswer printer = ShowMessageBoxRequest(request);
    if (printer.m_strButton.empty())
        return false;
    request.m_strText = Translate(u"Paper").GetString();
    request.m_astrButtons = {u"A4", u"Letter"};
    request.m_strDefaultButton = nPaper == ePaperLetter ? u"Letter" : u"A4";
    const SMessageBoxAnswer paper = ShowMessageBoxRequest(request);
    if (paper.m_strButton.empty())
        return false;
    strPrinter = CWString(printer.m_strButton);
    nPaper = paper.m_strButton == u"Letter" ? ePaperLetter : ePaperA4;
    return true;
}

// Paper is white and opaque before anything is drawn on it.
constexpr uint32_t kWhitePixel = 0xFFFFFFFFu;

void FillWhite(VXPaintImage& image)
{
    // GDI may still hold batched drawing for this bitmap. The flush makes it land before the
    // pixels are written directly, not on top of the white.
    GdiFlush();
    std::fill(image.GetBits(), image.GetBits() + static_cast<size_t>(image.GetWidth()) * image.GetHeight(),
              kWhitePixel);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int HalfAway(double dValue)
{
    return static_cast<int>(std::lround(dValue));
}

// The product is formed as a double, so large sizes times a resolution don't overflow an int. A
// zero denominator gives 0.
int MulDivRound(int nValue, int nNumerator, int nDenominator)
{
    return nDenominator == 0 ? 0 : HalfAway(static_cast<double>(nValue) * nNumerator / nDenominator);
}

} // namespace

// Returns the callbacks that were in place, so a caller can put them back later.
SPrinterSystem SetPrinterSystem(SPrinterSystem system)
{
    SPrinterSystem previous = std::move(PrinterSystem());
    PrinterSystem() = std::move(system);
    return previous;
}

// Sizes are in printer dots, with the same unprintable margin on all four sides. A4 is 8.27 x 600
// = 4962 by 7014 dots; less 150 on each side, 4662 by 6714 are printable.
SPrinterGeometry MakePaperGeometry(int nPaper)
{
    const double* pInches = kPaperInches[nPaper == ePaperLetter ? 1 : 0];
    SPrinterGeometry geometry;
    geometry.nDpiX = kPrinterDpi;
    geometry.nDpiY = kPrinterDpi;
    geometry.nPaperWidth = HalfAway(pInches[0] * kPrinterDpi);
    geometry.nPaperHeight = HalfAway(pInches[1] * kPrinterDpi);
    geometry.nOffsetX = HalfAway(kUnprintableInches * kPrinterDpi);
    geometry.nOffsetY = geometry.nOffsetX;
    geometry.nPrintableWidth = geometry.nPaperWidth - 2 * geometry.nOffsetX;
    geometry.nPrintableHeight = geometry.nPaperHeight - 2 * geometry.nOffsetY;
    return geometry;
}

// The renderer stays the caller's and must outlive the job. Without a default printer the job
// starts on the print-to-PDF entry.
CPrintJob::CPrintJob(IPrintRenderer* pRenderer, const CWString& strTitle) : m_pRenderer(pRenderer), m_strTitle(strTitle)
{
    const SPrinterSystem& system = PrinterSystem();
    const CWString strDefault = system.fnDefaultPrinter ? system.fnDefaultPrinter() : DefaultCupsPrinter();
    LoadPrinterSettings(strDefault.IsEmpty() ? CWString(kPrintToPdfName) : strDefault);
}

CPrintJob::~CPrintJob() = default;

void CPrintJob::LoadPrinterSettings(const CWString& strPrinter)
{
    m_strPrinter = strPrinter;
    m_nPaper = ePaperA4;
    CSettingsKey key;
    int32_t nPaper = 0;
    // Each printer has its own value, named like "Printer Settings - Office". The paper is taken
    // only when exactly four bytes were read; a missing value, another size or an unknown number
    // leaves A4.
    if (key.Open(kPropertiesKey) &&
        key.ReadBinary(CWString::FormatNew(kPrinterSettingsFormat, kPrinterSettingsName, strPrinter), &nPaper,
                       sizeof(nPaper)) == static_cast<int>(sizeof(nPaper)))
        m_nPaper = nPaper == ePaperLetter ? ePaperLetter : ePaperA4;
}

void CPrintJob::SavePrinterSettings() const
{
    CSettingsKey key;
    const int32_t nPaper = m_nPaper;
    if (key.Open(kPropertiesKey, kSettingsCreate))
        (void)key.WriteBinary(CWString::FormatNew(kPrinterSettingsFormat, kPrinterSettingsName, m_strPrinter), &nPaper,
                              sizeof(nPaper));
}

// Converts inches to pixels of the page image, which has the render resolution and not the
// printer's.
int CPrintJob::ScaleToDevice(double dInches) const
{
    return HalfAway(dInches * c_nRenderResolution);
}

int CPrintJob::RunPreview()
{
    if (!m_pRenderer)
        return 0;
    const SPrinterSystem& system = PrinterSystem();
    if (system.fnPreview)
        return system.fnPreview(*this) == kPreviewPrinted ? 1 : 0;
    CPrintPreviewWnd preview(this);
    return preview.DoModal(VXWndRef()) == kPreviewPrinted ? 1 : 0;
}

int CPrintJob::PrinterSetup()
{
    const SPrinterSystem& system = PrinterSystem();
    std::vector<CWString> aPrinters = system.fnListPrinters ? system.fnListPrinters() : ListCupsPrinters();
    // The PDF entry is added after the real printers, so there is a choice even when no printer is
    // found.
    aPrinters.emplace_back(kPrintToPdfName);
    // The choice is made on copies, so cancelling leaves the job unchanged. Accepting it stores
    // the paper for that printer but keeps the old geometry and page counts until Paginate runs
    // again.
    CWString strPrinter = m_strPrinter;
    int nPaper = m_nPaper;
    if (!(system.fnSetup ? system.fnSetup(aPrinters, strPrinter, nPaper) : ChooseSetup(aPrinters, strPrinter, nPaper)))
        return 0;
    m_strPrinter = strPrinter;
    m_nPaper = nPaper;
    SavePrinterSettings();
    return 1;
}

int CPrintJob::Paginate()
{
    const SPrinterSystem& system = PrinterSystem();
    m_geometry = system.fnGeometry ? system.fnGeometry(m_strPrinter, m_nPaper) : MakePaperGeometry(m_nPaper);
    // The counts are cleared first, so the early returns below leave a job without pages, which
    // Print refuses.
    m_nPagesAcross = 0;
    m_nPagesDown = 0;
    // A printer that names no resolution lays out no pages.
    if (m_geometry.nDpiX <= 0 || m_geometry.nDpiY <= 0) {
        m_nPageImageWidth = 0;
        m_nPageImageHeight = 0;
        return 0;
    }
    // The page image covers the printable area only, scaled from printer dots to the render
    // resolution. It must be set before the renderer paginates, because the list's renderer reads
    // it back from the job.
    m_nPageImageWidth = MulDivRound(m_geometry.nPrintableWidth, c_nRenderResolution, m_geometry.nDpiX);
    m_nPageImageHeight = MulDivRound(m_geometry.nPrintableHeight, c_nRenderResolution, m_geometry.nDpiY);
    if (m_nPageImageWidth <= 0 || m_nPageImageHeight <= 0)
        return 0;
    const int nResult = m_pRenderer ? m_pRenderer->Paginate(this, m_nPagesAcross, m_nPagesDown) : 0;
    if (m_nPagesAcross < 0 || m_nPagesDown < 0)
        m_nPagesAcross = m_nPagesDown = 0;
    return nResult;
}

// Pages run left to right, then down: with 3 across, page 4 is column 1 of row 1. The check on the
// pages across also guards the division. The image is resized and made white before the renderer
// draws.
bool CPrintJob::RenderPage(int nPage, VXPaintImage& image)
{
    if (!m_pRenderer || m_nPagesAcross <= 0 || nPage < 0 || nPage >= GetPageCount() ||
        !image.SetSize(m_nPageImageWidth, m_nPageImageHeight))
        return false;
    FillWhite(image);
    return m_pRenderer->RenderPage(this, nPage % m_nPagesAcross, nPage / m_nPagesAcross, image) != 0;
}

// Draws the whole paper for display, margins included. A page that cannot be rendered leaves a
// blank white sheet and still returns true; false means the sheet image could not be sized.
bool CPrintJob::RenderSheet(VXPaintImage& image, int nPage)
{
    const int nWidth = MulDivRound(m_geometry.nPaperWidth, c_nRenderResolution, m_geometry.nDpiX);
    const int nHeight = MulDivRound(m_geometry.nPaperHeight, c_nRenderResolution, m_geometry.nDpiY);
    if (!image.SetSize(nWidth, nHeight))
        return false;
    // The page image is kept from one call to the next, so that paging through a preview need not
    // make a new one each time.
    if (!m_spSheetPage)
        m_spSheetPage = std::make_unique<VXPaintImage>();
    VXPaintImage& page = *m_spSheetPage;
    // The renderer finds the page's drawing context as new, whatever the page before left in it.
    const HDC hKept = page.GetDC();
    const int nSaved = hKept ? SaveDC(hKept) : 0;
    const bool bPage = RenderPage(nPage, page);
    GdiFlush();
    // Rendering may resize the image and so give it another context. The saved state belongs to
    // the old one and is restored only if that is still in use.
    if (nSaved != 0 && page.GetDC() == hKept)
        (void)RestoreDC(hKept, nSaved);
    // Row by row: white paper around the page, the page's rows at the printable offset.
    const int nLeft = std::min(nWidth, MulDivRound(m_geometry.nOffsetX, c_nRenderResolution, m_geometry.nDpiX));
    const int nTop = MulDivRound(m_geometry.nOffsetY, c_nRenderResolution, m_geometry.nDpiY);
    const int nCopy = bPage ? std::min(page.GetWidth(), nWidth - nLeft) : 0;
    for (int y = 0; y < nHeight; ++y) {
        uint32_t* pRow = image.GetBits() + static_cast<size_t>(y) * nWidth;
        const int nPageRow = y - nTop;
        if (nCopy <= 0 || nPageRow < 0 || nPageRow >= page.GetHeight()) {
            std::fill(pRow, pRow + nWidth, kWhitePixel);
            continue;
        }
        const uint32_t* pPageRow = page.GetBits() + static_cast<size_t>(nPageRow) * page.GetWidth();
        std::fill(pRow, pRow + nLeft, kWhitePixel);
        std::copy(pPageRow, pPageRow + nCopy, pRow + nLeft);
        std::fill(pRow + nLeft + nCopy, pRow + nWidth, kWhitePixel);
    }
    return true;
}

bool CPrintJob::WritePdf(const CWString& strPath)
{
    // PDF lengths are in points, 72 to the inch: A4's 4962 dots at 600 per inch make 595.44
    // points.
    const double dPaperWidth = 72.0 * m_geometry.nPaperWidth / m_geometry.nDpiX;
    const double dPaperHeight = 72.0 * m_geometry.nPaperHeight / m_geometry.nDpiY;
    std::unique_ptr<CPdfWriter> spPdf = CPdfWriter::Create(strPath.ToUtf8(), dPaperWidth, dPaperHeight);
    if (!spPdf)
        return false;
    // The page image is stretched onto the printable area.
    const double dScale = 72.0 * m_geometry.nPrintableWidth / m_geometry.nDpiX / m_nPageImageWidth;
    const double dX = 72.0 * m_geometry.nOffsetX / m_geometry.nDpiX;
    const double dY = 72.0 * m_geometry.nOffsetY / m_geometry.nDpiY;
    int nPrinted = 0;
    for (int nPage = 0; nPage < GetPageCount(); ++nPage) {
        VXPaintImage image;
        if (!RenderPage(nPage, image))
            continue;
        // The pixels are changed directly below, so pending drawing has to reach them first.
        GdiFlush();
        // The page is opaque whatever the drawing left in the alpha channel.
        uint32_t* pBits = image.GetBits();
        // GDI drawing can leave the alpha byte at zero. Setting it turns 0x00123456 into
        // 0xFF123456 and keeps the colour.
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
            pBits[i] |= 0xFF000000u;
        // The bitmap is borrowed from the image's context and still belongs to the image, which
        // lives until the end of this round of the loop.
        if (spPdf->AddPage(static_cast<HBITMAP>(GetCurrentObject(image.GetDC(), OBJ_BITMAP)), dX, dY, dScale))
            ++nPrinted;
    }
    return spPdf->Finish() && nPrinted > 0;
}

// Returns 1 when the PDF was saved or the printer took it, and 0 without pages, on failure or when
// the user picks no path. The document goes through a temporary PDF in both cases.
int CPrintJob::Print()
{
    CLogScope scope(eLogGeneral, u"CPrintJob::Print");
    if (GetPageCount() == 0)
        return 0;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    std::string strTemplate = (error ? std::string("/tmp") : folder.string()) + "/halvora-print-XXXXXX.pdf";
    // mkstemps creates the file and fills in the X's within strTemplate itself. The 4 is the
    // length of ".pdf", which stays at the end. The descriptor is closed since the PDF is written
    // by path.
    const int nFile = mkstemps(strTemplate.data(), 4);
    if (nFile < 0)
        return 0;
    close(nFile);
    const CWString strPdf = CWString::FromUtf8(strTemplate);
    int nResult = 0;
    if (WritePdf(strPdf)) {
        const SPrinterSystem& system = PrinterSystem();
        const CWString strDocument = CWString::FormatNew(u"Vantrel Printing - %s", m_strTitle);
        if (m_strPrinter == kPrintToPdfName) {
            const CWString strTarget = system.fnChooseSavePath ? system.fnChooseSavePath(m_strTitle)
                                                               : ChoosePdfPath(m_strTitle);
            if (strTarget.IsNotEmpty()) {
                std::filesystem::copy_file(strTemplate, strTarget.ToUtf8(),
                                           std::filesystem::copy_options::overwrite_existing, error);
                nResult = error ? 0 : 1;
            }
        } else {
            nResult = (system.fnPrintOn ? system.fnPrintOn(m_strPrinter, strDocument, strPdf)
                                        : PrintOnCups(m_strPrinter, strDocument, strPdf))
                          ? 1
                          : 0;
        }
    }
    scope.Log(u"%d pages on %s: %d", GetPageCount(), m_strPrinter, nResult);
    // Reached on every path once the temporary file exists, so it is removed after a failed or
    // cancelled print too.
    std::filesystem::remove(strTemplate, error);
    return nResult;
}

// ---- The list's pages

namespace {

// Lets a job drive VXListPrinter by giving it the job's page size and title with each call.
class CListPrintRenderer final : public IPrintRenderer {
public:
    CListPrintRenderer(VXHeaderListCtrl* pList, const CWString& strTitle) : m_printer(pList), m_strTitle(strTitle) {}

    int Paginate(CPrintJob* pJob, int& nPagesAcross, int& nPagesDown) override
    {
        return m_printer.Paginate(Context(pJob), nPagesAcross, nPagesDown);
    }
    int RenderPage(CPrintJob* pJob, int nColumn, int nRow, VXPaintImage& image) override
    {
        return m_printer.RenderPage(Context(pJob), nColumn, nRow, image.GetDC());
    }

private:
    // Built anew for each call, because the job's page image size changes when it is paginated for
    // another paper.
    VXPageContext Context(const CPrintJob* pJob) const
    {
        VXPageContext context;
        context.nPixelsPerInch = CPrintJob::c_nRenderResolution;
        context.nPrintableWidth = pJob->GetPageImageWidth();
        context.nPrintableHeight = pJob->GetPageImageHeight();
        context.strTitle = m_strTitle;
        return context;
    }

    VXListPrinter m_printer;
    CWString m_strTitle;
};

} // namespace

int PrintList(VXHeaderListCtrl* pList, const CWString& strTitle)
{
    // The renderer is declared before the job, which keeps a plain pointer to it, so it is
    // destroyed after the job.
    CListPrintRenderer renderer(pList, strTitle);
    CPrintJob job(&renderer, strTitle);
    return job.RunPreview();
}
