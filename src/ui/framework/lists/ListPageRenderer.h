#pragma once
// VXListPrinter: the pages of a kit list's contents. Rows are split over vertical pages and
// columns that do not fit the page width over horizontal pages; every page has a header row
// with the column titles and a footer with "Page v.h" and the print date, and the first
// vertical page a title band. Every size is a fraction of an inch of the page's resolution,
// so any resolution gives the same layout.
//
// CPrintJob (PrintJob.h) prints and previews them.
//
// Rulings:
// - A column with no text in any row is left out of every page, its title included.
// - A column wider than the page is cut to the printable width and fills a horizontal page
//   alone; a first column that fills the page does not leave an empty page before it.
// - The page is A4 at 150 pixels per inch with half an inch of margin on every side.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"

class VXHeaderListCtrl;

// What a page is drawn for: its resolution, its printable size in pixels and the document's
// title (drawn in the title band).
struct VXPageContext {
    int nPixelsPerInch = 150;
    int nPrintableWidth = 0;
    int nPrintableHeight = 0;
    CWString strTitle;
};

// The page context of one printed A4 page (the rulings above).
VXPageContext MakeDefaultPageContext(const CWString& strTitle);

class VXListPrinter {
public:
    explicit VXListPrinter(VXHeaderListCtrl* pList);
    virtual ~VXListPrinter();
    VXListPrinter(const VXListPrinter&) = delete;
    VXListPrinter& operator=(const VXListPrinter&) = delete;

    // Makes the fonts and splits rows and columns into pages; 1.
    virtual int Paginate(const VXPageContext& context, int& nHorizontalPages, int& nVerticalPages);
    // Draws page (h, v) on hDC, whose (0, 0) is the printable area's top left and which is
    // at least as large as the printable area; 1, 0 for a page that Paginate did not make.
    virtual int RenderPage(const VXPageContext& context, int nHorizontalPage, int nVerticalPage, HDC hDC);

    // What the last Paginate stored.
    const std::vector<int>& GetRowPageStarts() const { return m_anRowPageStarts; }
    const std::vector<int>& GetColumnPageStarts() const { return m_anColumnPageStarts; }
    const std::vector<int>& GetColumnWidths() const { return m_anColumnWidths; }
    const std::vector<int>& GetColumnPrinted() const { return m_anColumnPrinted; }
    // The footer's label of a page: "<b>Page v.h</b>" (1-based).
    static CWString FormatPageLabel(int nHorizontalPage, int nVerticalPage);

private:
    void DeleteFonts();
    // The full-row item (a group's heading) of the row; null for a row of cells.
    const VXViewItem* HeadingOfRow(int nRow) const;
    int Inches(const VXPageContext& context, double dInches) const;

    VXHeaderListCtrl* m_pList;
    HFONT m_hBodyFont = nullptr;
    HFONT m_hTitleFont = nullptr;
    int m_nBodyLineHeight = 0;
    int m_nTitleLineHeight = 0;
    std::vector<int> m_anColumns;
    std::vector<int> m_anRowPageStarts;
    std::vector<int> m_anColumnPageStarts;
    std::vector<int> m_anColumnWidths;
    std::vector<int> m_anColumnPrinted;
};
