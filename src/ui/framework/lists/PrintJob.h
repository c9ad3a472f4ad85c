#pragma once
// CPrintJob: one printing of a renderer's pages. Every page is drawn as an image at 150 dots
// per inch, for the preview and for the printer alike, and stretched onto the printer's
// printable area. Printers are the desktop's CUPS destinations and the always-present
// "Print to PDF", whose document the user saves where they choose.
//
// Rulings:
// - A printer's geometry is its paper (A4 or Letter, chosen in the set-up and kept per printer
//   under "Properties", "Printer Settings - <printer>": 4 bytes of paper number) at 600 dots
//   per inch with a quarter inch unprintable on every side; CUPS fits it to the real device.
// - The document goes to CUPS as a PDF through `lp -d <printer> -t <title> <file>`, an
//   argument vector, never a shell line. "Print to PDF" copies the PDF where the user saves it.
// - No printer at all still leaves "Print to PDF"; a geometry of zero (a printer system that
//   names no paper) gives no pages rather than a division by zero.
// IPrintRenderer: the content to print (a list's pages).
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CPrintJob;
class VXPaintImage;
class VXHeaderListCtrl;

class IPrintRenderer {
public:
    virtual ~IPrintRenderer() = default;
    // Non-zero when the content could be laid out; sets the page grid.
    virtual int Paginate(CPrintJob* pJob, int& nPagesAcross, int& nPagesDown) = 0;
    // Draws page (column, row) into the image of the job's page image size; non-zero when drawn.
    virtual int RenderPage(CPrintJob* pJob, int nColumn, int nRow, VXPaintImage& image) = 0;
};

struct SPrinterGeometry {
    int nDpiX = 0;
    int nDpiY = 0;
    int nPaperWidth = 0; // printer pixels
    int nPaperHeight = 0;
    int nOffsetX = 0;
    int nOffsetY = 0;
    int nPrintableWidth = 0;
    int nPrintableHeight = 0;
};

enum EPaper : int {
    ePaperA4 = 0,
    ePaperLetter = 1,
};

inline constexpr char16_t kPrintToPdfName[] = u"Print to PDF";

// How printers are found and documents leave the program. Each member may be replaced (tests
// do); empty members use the defaults.
struct SPrinterSystem {
    // The CUPS destinations (default: `lpstat -e`); "Print to PDF" is added to them.
    std::function<std::vector<CWString>()> fnListPrinters;
    // The default destination (default: `lpstat -d`); empty: "Print to PDF".
    std::function<CWString()> fnDefaultPrinter;
    // A printer's geometry for the paper (default: the rulings' fixed one).
    std::function<SPrinterGeometry(const CWString& strPrinter, int nPaper)> fnGeometry;
    // Prints the PDF on the CUPS printer; false when it was not taken.
    std::function<bool(const CWString& strPrinter, const CWString& strTitle, const CWString& strPdfPath)> fnPrintOn;
    // Where "Print to PDF" saves; empty when the user cancelled.
    std::function<CWString(const CWString& strTitle)> fnChooseSavePath;
    // The set-up: the chosen printer and paper; false when cancelled.
    std::function<bool(const std::vector<CWString>& aPrinters, CWString& strPrinter, int& nPaper)> fnSetup;
    // The preview's modal run: its result (1 printed, 2 not); default: the preview window.
    std::function<int(CPrintJob& job)> fnPreview;
};

// Replaces the printer system; returns the previous one.
SPrinterSystem SetPrinterSystem(SPrinterSystem system);

// The fixed geometry of a paper at 600 dots per inch.
SPrinterGeometry MakePaperGeometry(int nPaper);

class CPrintJob {
public:
    static constexpr int c_nRenderResolution = 150;

    CPrintJob(IPrintRenderer* pRenderer, const CWString& strTitle);
    virtual ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // Shows the preview modally; 1 when the user printed, 0 otherwise (at once without a
    // renderer).
    int RunPreview();
    int Paginate();
    // 1 when the document was printed (or saved as PDF).
    int Print();
    // 1 when the user confirmed the set-up.
    int PrinterSetup();
    bool RenderPage(int nPage, VXPaintImage& image);
    // The whole paper at the render resolution, white, with the page at the printable offset.
    // An image of the paper's size already is drawn over without a new allocation.
    bool RenderSheet(VXPaintImage& image, int nPage);
    // Inches to render pixels, halves away from zero.
    int ScaleToDevice(double dInches) const;

    int GetPageCount() const { return m_nPagesAcross * m_nPagesDown; }
    int GetPageImageWidth() const { return m_nPageImageWidth; }
    int GetPageImageHeight() const { return m_nPageImageHeight; }
    const CWString& GetPrinter() const { return m_strPrinter; }
    const CWString& GetTitle() const { return m_strTitle; }
    const SPrinterGeometry& GetGeometry() const { return m_geometry; }

private:
    void LoadPrinterSettings(const CWString& strPrinter);
    void SavePrinterSettings() const;
    bool WritePdf(const CWString& strPath);

    IPrintRenderer* m_pRenderer;
    CWString m_strTitle;
    CWString m_strPrinter;
    int m_nPaper = ePaperA4;
    SPrinterGeometry m_geometry;
    int m_nPageImageWidth = 0;
    int m_nPageImageHeight = 0;
    int m_nPagesAcross = 0;
    int m_nPagesDown = 0;
    // The page a sheet is drawn from, kept for the next sheet: paging through the preview
    // allocates no page image of its own.
    std::unique_ptr<VXPaintImage> m_spSheetPage;
};

// Prints the list through the preview with the title; 1 when it was printed.
int PrintList(VXHeaderListCtrl* pList, const CWString& strTitle);
