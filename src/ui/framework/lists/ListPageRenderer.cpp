/*
 * Splits a list into printable pages and draws one of them on a device context. Paginate has to
 * run first: it makes the two fonts, measures the rows and columns with them and stores where each
 * page starts, and RenderPage then reads those stored starts, widths and line heights. Both work
 * out band and row heights from the same fractions of an inch, so a change to one of these in
 * Paginate must be repeated in RenderPage or rows will no longer fit the pages counted. RenderPage
 * cuts the title, footer, header and rows one after the other from a shrinking rectangle.
 */
#include "ui/framework/lists/ListPageRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/DateTime.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/Text.h"
#include "system/tools/Image.h"
#include "ui/framework/lists/HeaderListCtrl.h"
#include "ui/framework/lists/ListCell.h"

namespace {

constexpr int kListPrintPixelsPerInch = 150;
// A4 in inches, and the margin kept on every side.
constexpr double kListPrintPaperWidth = 210.0 / 25.4;
constexpr double kListPrintPaperHeight = 297.0 / 25.4;
constexpr double kListPrintMargin = 0.5;

constexpr COLORREF kListPrintBlack = RGB(0, 0, 0);
constexpr COLORREF kListPrintWhite = RGB(255, 255, 255);

// A memory DC with a font selected, for measuring; the previous font goes back at the end.
class CListPrintMeasureDC {
public:
    // The DC has the default bitmap of a new memory DC, which is enough because it serves for
    // measuring and nothing is drawn on it. The font is borrowed and must outlive this object.
    explicit CListPrintMeasureDC(HFONT hFont) : m_hDC(CreateCompatibleDC(nullptr))
    {
        m_hOld = SelectObject(m_hDC, hFont);
    }
    ~CListPrintMeasureDC()
    {
        // The font has to be out of the DC before the DC goes, since a font still selected
        // somewhere cannot be deleted by DeleteFonts later.
        SelectObject(m_hDC, m_hOld);
        DeleteDC(m_hDC);
    }
    CListPrintMeasureDC(const CListPrintMeasureDC&) = delete;
    CListPrintMeasureDC& operator=(const CListPrintMeasureDC&) = delete;

    int Width(const CWString& strText) const
    {
        SIZE size{};
        // Empty text and a failed measurement both give 0, which Paginate reads as a cell without
        // content.
        if (strText.IsEmpty() || !GetTextExtentPoint32W(m_hDC, strText.GetString(), strText.GetLength(), &size))
            return 0;
        return size.cx;
    }
    int LineHeight() const
    {
        TEXTMETRICW metrics{};
        return GetTextMetricsW(m_hDC, &metrics) ? metrics.tmHeight : 0;
    }

private:
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

HFONT ListPrintFont(int nPixelHeight, int nWeight)
{
    const FontDesc desc = GetDefaultFontDesc();
    const CWString strFace(desc.m_strFace.c_str());
    // A negative height asks for the character height without the internal leading, so the line
    // height measured afterwards comes out as its own value. The lower limit of 1 keeps 0 away
    // from CreateFontW, which would take it as the default size.
    return CreateFontW(-std::max(1, nPixelHeight), 0, 0, 0, nWeight, 0, 0, 0, 0, 0, 0, 0, 0, strFace.GetString());
}

void ListPrintFill(HDC hDC, const RECT& rc, COLORREF cr)
{
    const HBRUSH hBrush = CreateSolidBrush(cr);
    FillRect(hDC, &rc, hBrush);
    DeleteObject(hBrush);
}

void ListPrintText(HDC hDC, HFONT hFont, const CWString& strText, RECT rc, COLORREF cr, UINT nFormat)
{
    const HGDIOBJ hOld = SelectObject(hDC, hFont);
    SetTextColor(hDC, cr);
    SetBkMode(hDC, TRANSPARENT);
    // DT_NOPREFIX prints an ampersand as it is, and DT_SINGLELINE is what makes the callers'
    // DT_VCENTER work. Text too long for rc is clipped at its edge, so a cell does not run into
    // the next column.
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rc, nFormat | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hDC, hOld);
}

// Cuts a strip of nHeight off the top of rc.
RECT ListPrintTakeTop(RECT& rc, int nHeight)
{
    // With rc from 0 to 100 and a height of 30, the strip is 0 to 30 and rc becomes 30 to 100.
    // When less than nHeight is left, the strip takes what there is and rc ends up empty, so later
    // strips are empty too.
    RECT rcStrip = rc;
    rcStrip.bottom = std::min(rc.bottom, rc.top + nHeight);
    rc.top = rcStrip.bottom;
    return rcStrip;
}

} // namespace

VXPageContext MakeDefaultPageContext(const CWString& strTitle)
{
    VXPageContext context;
    context.nPixelsPerInch = kListPrintPixelsPerInch;
    // The margin comes off both sides: 8.268 - 1 inches at 150 pixels per inch gives 1090 pixels
    // of width, and 11.693 - 1 inches gives 1604 of height.
    context.nPrintableWidth = static_cast<int>(
        std::lround((kListPrintPaperWidth - 2 * kListPrintMargin) * kListPrintPixelsPerInch));
    context.nPrintableHeight = static_cast<int>(
        std::lround((kListPrintPaperHeight - 2 * kListPrintMargin) * kListPrintPixelsPerInch));
    context.strTitle = strTitle;
    return context;
}

VXListPrinter::VXListPrinter(VXHeaderListCtrl* pList) : m_pList(pList)
{
}

VXListPrinter::~VXListPrinter()
{
    DeleteFonts();
}

// Paginate calls this again before it makes new fonts, so the handles are set to null to keep a
// font from being deleted twice.
void VXListPrinter::DeleteFonts()
{
    for (HFONT* phFont : {&m_hBodyFont, &m_hTitleFont}) {
        if (*phFont)
            DeleteObject(*phFont);
        *phFont = nullptr;
    }
}

int VXListPrinter::Inches(const VXPageContext& context, double dInches) const
{
    return static_cast<int>(std::lround(dInches * context.nPixelsPerInch));
}

CWString VXListPrinter::FormatPageLabel(int nHorizontalPage, int nVerticalPage)
{
    // The vertical page comes first although it is the second parameter: horizontal page 1 and
    // vertical page 0 give "Page 1.2". The bold tags are for DrawMarkupText.
    return CWString::FormatNew(u"<b>Page %d.%d</b>", nVerticalPage + 1, nHorizontalPage + 1);
}

// Can be called again at any time; the fonts and the stored page starts are then replaced. A null
// list still gives one page in each direction, with no columns or rows.
int VXListPrinter::Paginate(const VXPageContext& context, int& nHorizontalPages, int& nVerticalPages)
{
    DeleteFonts();
    m_hBodyFont = ListPrintFont(Inches(context, 0.18), FW_NORMAL);
    m_nBodyLineHeight = CListPrintMeasureDC(m_hBodyFont).LineHeight();
    // The title size follows from the measured body line, not from the resolution, so the body
    // font has to be measured first. A body line of 20 gives a title character height of 35.
    m_hTitleFont = ListPrintFont(m_nBodyLineHeight * 175 / 100, FW_BOLD);
    m_nTitleLineHeight = CListPrintMeasureDC(m_hTitleFont).LineHeight();

    m_anColumns.clear();
    const int nRows = m_pList ? m_pList->GetItemCount() : 0;
    if (m_pList)
        m_pList->GetColumnOrder(m_anColumns);

    const int nHeaderHeight = m_nBodyLineHeight + 2 * Inches(context, 0.03);
    const int nFooterHeight = nHeaderHeight + Inches(context, 0.05);
    const int nRowHeight = m_nBodyLineHeight + 2 * Inches(context, 0.01);
    m_anRowPageStarts.assign(1, 0);
    // The first page also pays for the title band; header and footer are counted up front on all
    // pages. At 100 pixels per inch, with line heights of 20 and 40 and a printable height of 300,
    // this starts at 123 and rows take 22: rows 0 to 7 reach 299, row 8 opens page two at 79, and
    // row 19 opens page three.
    int nUsed = m_nTitleLineHeight + 2 * Inches(context, 0.08) + Inches(context, 0.1) + nHeaderHeight + nFooterHeight;
    for (int nRow = 0; nRow < nRows; ++nRow) {
        nUsed += nRowHeight;
        // A row that does not fit starts a page, unless it is already the first of its page.
        if (nUsed > context.nPrintableHeight && nRow > m_anRowPageStarts.back()) {
            m_anRowPageStarts.push_back(nRow);
            nUsed = nFooterHeight + nHeaderHeight + nRowHeight;
        }
    }

    const CListPrintMeasureDC measure(m_hBodyFont);
    const int nPadding = 2 * Inches(context, 0.1);
    m_anColumnPageStarts.assign(1, 0);
    m_anColumnWidths.assign(m_anColumns.size(), 0);
    m_anColumnPrinted.assign(m_anColumns.size(), 0);
    int nRunning = 0;
    for (size_t i = 0; i < m_anColumns.size(); ++i) {
        // Measures the cells of all rows, not just those of one page, so a column keeps its width
        // on each vertical page. Headings are left out because they span the page and would widen
        // the column for nothing.
        int nWidth = 0;
        for (int nRow = 0; nRow < nRows; ++nRow)
            if (!HeadingOfRow(nRow))
                nWidth = std::max(nWidth, measure.Width(m_pList->GetItemText(nRow, m_anColumns[i])));
        // Tested before the title is measured, so a title alone does not keep a column. The
        // skipped column keeps its index, with width 0 and printed 0, so the three column vectors
        // stay parallel.
        if (nWidth < 1)
            continue;
        CWString strTitle;
        m_pList->GetColumnText(m_anColumns[i], strTitle);
        nWidth = std::min(std::max(nWidth, measure.Width(strTitle)) + nPadding, context.nPrintableWidth);
        m_anColumnPrinted[i] = 1;
        m_anColumnWidths[i] = nWidth;
        // A page that holds no printed column yet takes the column, however wide it is.
        if (nRunning == 0 || nRunning + nWidth < context.nPrintableWidth) {
            nRunning += nWidth;
            continue;
        }
        m_anColumnPageStarts.push_back(static_cast<int>(i));
        nRunning = nWidth;
    }
    nHorizontalPages = static_cast<int>(m_anColumnPageStarts.size());
    nVerticalPages = static_cast<int>(m_anRowPageStarts.size());
    return 1;
}

// A list with virtual rows is not asked for items, so its rows all count as rows of cells.
const VXViewItem* VXListPrinter::HeadingOfRow(int nRow) const
{
    const VXViewItem* pItem = m_pList && !m_pList->IsVirtualRows() ? m_pList->GetItemByIndex(nRow) : nullptr;
    return pItem && pItem->IsFullRow() ? pItem : nullptr;
}

// Takes the same context that Paginate was given, because the stored widths and page starts are in
// its pixels. Pages can be drawn in any order and more than once, as nothing stored is changed
// here.
int VXListPrinter::RenderPage(const VXPageContext& context, int nHorizontalPage, int nVerticalPage, HDC hDC)
{
    if (!m_hBodyFont || nHorizontalPage < 0 || nVerticalPage < 0 ||
        nHorizontalPage >= static_cast<int>(m_anColumnPageStarts.size()) ||
        nVerticalPage >= static_cast<int>(m_anRowPageStarts.size()))
        return 0;
    RECT rc{0, 0, context.nPrintableWidth, context.nPrintableHeight};
    ListPrintFill(hDC, rc, kListPrintWhite);

    if (nVerticalPage == 0) {
        const int nGap = Inches(context, 0.1);
        RECT rcBand = ListPrintTakeTop(rc, m_nTitleLineHeight + 2 * Inches(context, 0.08) + nGap);
        // The gap below the title band is cut off together with it and then left white, so the
        // header row starts clear of the black band.
        rcBand.bottom -= nGap;
        ListPrintFill(hDC, rcBand, kListPrintBlack);
        RECT rcTitle{rcBand.left + Inches(context, 0.2), rcBand.top + Inches(context, 0.08),
                     rcBand.right - Inches(context, 0.2), rcBand.bottom - Inches(context, 0.08)};
        ListPrintText(hDC, m_hTitleFont, context.strTitle, rcTitle, kListPrintWhite, DT_CENTER | DT_VCENTER);
    }

    const int nFooterHeight = m_nBodyLineHeight + 2 * Inches(context, 0.03) + Inches(context, 0.05);
    RECT rcFooter = rc;
    // The footer is reserved from the bottom before the rows are drawn, so it sits at the same
    // place even on a last page with few rows.
    rcFooter.top = std::max(rc.top, rc.bottom - nFooterHeight);
    rc.bottom = rcFooter.top;

    const size_t nFirstColumn = static_cast<size_t>(m_anColumnPageStarts[nHorizontalPage]);
    const size_t nEndColumn = nHorizontalPage + 1 < static_cast<int>(m_anColumnPageStarts.size())
                                  ? static_cast<size_t>(m_anColumnPageStarts[nHorizontalPage + 1])
                                  : m_anColumns.size();
    const int nInset = Inches(context, 0.1);
    // A row index of -1 draws the column titles instead of cells, so titles and cells share their
    // positions. The strip is taken by value and its left edge moves right by each printed
    // column's width.
    auto drawRow = [&](RECT rcStrip, int nRow, COLORREF crText) {
        for (size_t i = nFirstColumn; i < nEndColumn && i < m_anColumns.size(); ++i) {
            if (!m_anColumnPrinted[i])
                continue;
            RECT rcCell = rcStrip;
            rcCell.right = m_anColumnWidths[i] < 0 ? rcStrip.right
                                                   : std::min(rcStrip.right, rcStrip.left + m_anColumnWidths[i]);
            rcStrip.left = rcCell.right;
            CWString strText;
            if (nRow < 0)
                m_pList->GetColumnText(m_anColumns[i], strText);
            else
                strText = m_pList->GetItemText(nRow, m_anColumns[i]);
            const RECT rcText{rcCell.left + nInset, rcCell.top, rcCell.right - nInset, rcCell.bottom};
            ListPrintText(hDC, m_hBodyFont, strText, rcText, crText, DT_VCENTER);
        }
    };

    const RECT rcHeader = ListPrintTakeTop(rc, m_nBodyLineHeight + 2 * Inches(context, 0.03));
    ListPrintFill(hDC, rcHeader, kListPrintBlack);
    drawRow(rcHeader, -1, kListPrintWhite);
    const int nRowEnd = nVerticalPage + 1 < static_cast<int>(m_anRowPageStarts.size())
                            ? m_anRowPageStarts[nVerticalPage + 1]
                            : (m_pList ? m_pList->GetItemCount() : 0);
    const int nRowHeight = m_nBodyLineHeight + 2 * Inches(context, 0.01);
    // The rows, headings included, are repeated on each horizontal page; just the range of columns
    // differs.
    for (int nRow = m_anRowPageStarts[nVerticalPage]; nRow < nRowEnd; ++nRow) {
        const RECT rcRow = ListPrintTakeTop(rc, nRowHeight);
        if (const VXViewItem* pHeading = HeadingOfRow(nRow)) {
            // A group's heading spans the page: its caption at the left, its detail at the right.
            const RECT rcText{rcRow.left + nInset, rcRow.top, rcRow.right - nInset, rcRow.bottom};
            ListPrintText(hDC, m_hBodyFont, pHeading->GetText(0), rcText, kListPrintBlack, DT_VCENTER);
            ListPrintText(hDC, m_hBodyFont, pHeading->GetText(1), rcText, kListPrintBlack, DT_VCENTER | DT_RIGHT);
        } else {
            drawRow(rcRow, nRow, kListPrintBlack);
        }
    }

    // The footer height includes this gap, which separates the last row from the frame.
    rcFooter.top += Inches(context, 0.05);
    const HBRUSH hFrame = CreateSolidBrush(kListPrintBlack);
    FrameRect(hDC, &rcFooter, hFrame);
    DeleteObject(hFrame);
    const RECT rcFooterText{rcFooter.left + Inches(context, 0.2), rcFooter.top + Inches(context, 0.03),
                            rcFooter.right - Inches(context, 0.2), rcFooter.bottom - Inches(context, 0.03)};
    // DrawMarkupText is given no font, so the body font is selected into the DC around the call.
    const HGDIOBJ hOld = SelectObject(hDC, m_hBodyFont);
    SetTextColor(hDC, kListPrintBlack);
    SetBkMode(hDC, TRANSPARENT);
    DrawMarkupText(hDC, FormatPageLabel(nHorizontalPage, nVerticalPage), VXRect(rcFooterText),
                   kVXCellTextVCentre | kVXCellTextSingleLine | kVXCellTextMarkup, false);
    SelectObject(hDC, hOld);
    CWString strDate;
    // The date is read when the page is drawn, not when the list was paginated.
    GetLocalTimeAsDate().FormatLocale(strDate, CWString(), CWString(), CWString(), true);
    ListPrintText(hDC, m_hBodyFont, strDate, rcFooterText, kListPrintBlack, DT_RIGHT | DT_VCENTER);
    return 1;
}
