/*
 * Drives the print preview: it turns button commands into calls on the print job and shows the
 * sheet the job renders. Paging and a confirmed set-up lead to UpdatePage, which paginates if
 * asked, renders the current page into the page view's image, rewrites the label and asks for a
 * repaint. The paint pass then only scales that finished image. Printing, cancelling and closing
 * end in Finish, which stores the modal result and takes the window down. The job is held as a
 * plain pointer and must outlive the window.
 */
#include "ui/framework/lists/PrintPreviewWnd.h"

#include <algorithm>

#include "system/tools/Translation.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/lists/PrintJob.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr COLORREF kPageViewColour = RGB(96, 96, 96);
constexpr int kPageViewMargin = 4;

// A button whose window is not registered still gets 75 pixels, the same floor that a short
// caption gets.
int IdealWidth(const VXWndRef& ref)
{
    VXBasicWnd* pWnd = ref.GetRegisteredWnd();
    return pWnd ? std::max(pWnd->GetIdealSize().cx, 75) : 75;
}

} // namespace

CPrintPreviewWnd::CPrintPreviewWnd(CPrintJob* pJob) : m_pJob(pJob)
{
}

CPrintPreviewWnd::~CPrintPreviewWnd() = default;

CWString CPrintPreviewWnd::GetTitle()
{
    return Translate(u"Print Preview");
}

void CPrintPreviewWnd::OnCreateChildren()
{
    VXPopupWnd::OnCreateChildren();
    m_refLabel = AddLabel(CWString());
    m_refPrevious = AddButton(u"<<");
    m_refNext = AddButton(u">>");
    m_refSetup = AddButton(Translate(u"Setup"));
    m_refPrint = AddButton(Translate(u"Print"));
    m_refCancel = AddButton(Translate(u"Cancel"));
    AddCommandHandler(m_refPrevious, [this] { MovePage(-1); });
    AddCommandHandler(m_refNext, [this] { MovePage(1); });
    AddCommandHandler(m_refSetup, [this] { OnSetup(); });
    AddCommandHandler(m_refPrint, [this] { OnPrint(); });
    AddCommandHandler(m_refCancel, [this] { OnCancelPreview(); });
    // Comes last because it writes the page text into the label made above; the first pagination
    // happens here too.
    UpdatePage(true);
}

void CPrintPreviewWnd::LayoutChildren(VXLayoutRect& area)
{
    VXRect rc = area.GetArea(0);
    rc.left += c_nMargin;
    rc.top += c_nMargin;
    rc.right -= c_nMargin;
    rc.bottom -= c_nMargin;
    // The bar is as high as the skin's window frame item asks for, but at least 23 pixels; the
    // page view gets what is left above it.
    const int nBarHeight = std::max(GetSkinItemMinSize(true, u"Window", u"Frame", u"").cy, 23);
    const int nBarTop = rc.bottom - nBarHeight;
    int x = rc.left;
    m_refLabel.SetRect(VXRect(x, nBarTop + 4, x + c_nLabelWidth, rc.bottom));
    x += c_nLabelWidth + c_nMargin;
    m_refPrevious.SetRect(VXRect(x, nBarTop, x + c_nPagingWidth, rc.bottom));
    x += c_nPagingWidth + c_nMargin;
    m_refNext.SetRect(VXRect(x, nBarTop, x + c_nPagingWidth, rc.bottom));
    int nRight = rc.right;
    // Placed from the right edge inwards, so "Cancel" is outermost and "Setup" innermost. Each
    // width comes from the caption, which varies with the translation.
    for (const VXWndRef* pRef : {&m_refCancel, &m_refPrint, &m_refSetup}) {
        const int nWidth = IdealWidth(*pRef);
        pRef->SetRect(VXRect(nRight - nWidth, nBarTop, nRight, rc.bottom));
        nRight -= nWidth + c_nMargin;
    }
    m_pageView.SetRect(VXRect(rc.left, rc.top, rc.right, nBarTop - c_nMargin));
}

VXPaintImage& CPrintPageView::GetSheet()
{
    if (!m_spSheet)
        m_spSheet = std::make_unique<VXPaintImage>();
    return *m_spSheet;
}

// Fits the sheet by the tighter of the two ratios. A 1000 x 2000 sheet in a 408 x 408 view has 400
// x 400 of room, so the scale is min(0.4, 0.2) = 0.2 and the sheet is drawn 200 x 400, 104 pixels
// from the left and 4 from the top.
VXRect CPrintPageView::GetSheetRect() const
{
    if (!m_spSheet || m_spSheet->GetWidth() <= 0 || m_spSheet->GetHeight() <= 0)
        return VXRect();
    const int nRoomWidth = m_rc.Width() - 2 * kPageViewMargin;
    const int nRoomHeight = m_rc.Height() - 2 * kPageViewMargin;
    if (nRoomWidth <= 0 || nRoomHeight <= 0)
        return VXRect();
    const double dScale = std::min(static_cast<double>(nRoomWidth) / m_spSheet->GetWidth(),
                                   static_cast<double>(nRoomHeight) / m_spSheet->GetHeight());
    // A very narrow sheet could round down to 0 pixels and count as empty; one pixel keeps it
    // drawn.
    const int nWidth = std::max(1, static_cast<int>(m_spSheet->GetWidth() * dScale));
    const int nHeight = std::max(1, static_cast<int>(m_spSheet->GetHeight() * dScale));
    const int x = m_rc.left + (m_rc.Width() - nWidth) / 2;
    const int y = m_rc.top + (m_rc.Height() - nHeight) / 2;
    return VXRect(x, y, x + nWidth, y + nHeight);
}

void CPrintPageView::Paint(VXDrawContext& dc) const
{
    dc.FillRect(m_rc, kPageViewColour);
    const VXRect rcSheet = GetSheetRect();
    if (!rcSheet.IsRectEmpty())
        dc.DrawImage(rcSheet, *m_spSheet);
}

bool CPrintPreviewWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    const bool bPainted = VXPopupWnd::PaintContent(dc, rcClient, ptCursor);
    // The page view is a plain member and no child window, so it is painted here, after the base
    // class has drawn its content.
    m_pageView.Paint(dc);
    return bPainted;
}

CWString CPrintPreviewWnd::GetPageLabel() const
{
    const int nCount = m_pJob->GetPageCount();
    if (nCount == 0)
        return Translate(u"No pages");
    return CWString::FormatNew(Translate(u"Page %d of %d").GetString(), m_nPage + 1, nCount);
}

void CPrintPreviewWnd::UpdatePage(bool bPaginate)
{
    if (bPaginate)
        (void)m_pJob->Paginate();
    const int nCount = m_pJob->GetPageCount();
    // A new paper can change the page count: index 7 with 3 pages left becomes 2.
    m_nPage = nCount == 0 ? 0 : std::clamp(m_nPage, 0, nCount - 1);
    // A page that fails to render drops the sheet, so the view never shows the previous page under
    // the new page's label.
    if (nCount == 0 || !m_pJob->RenderSheet(m_pageView.GetSheet(), m_nPage))
        m_pageView.ClearSheet();
    if (VXBasicWnd* pLabel = m_refLabel.GetRegisteredWnd())
        pLabel->SetWindowText(GetPageLabel());
    InvalidateRect(nullptr, false);
}

void CPrintPreviewWnd::MovePage(int nDelta)
{
    const int nCount = m_pJob->GetPageCount();
    const int nPage = nCount == 0 ? 0 : std::clamp(m_nPage + nDelta, 0, nCount - 1);
    // At the first or last page the clamp gives the same index, and the page is not rendered
    // again.
    if (nPage == m_nPage)
        return;
    m_nPage = nPage;
    UpdatePage(false);
}

void CPrintPreviewWnd::OnSetup()
{
    if (m_pJob->PrinterSetup())
        UpdatePage(true);
}

void CPrintPreviewWnd::OnPrint()
{
    Finish(m_pJob->Print() ? kPreviewPrinted : kPreviewNotPrinted);
}

void CPrintPreviewWnd::OnCancelPreview()
{
    Finish(kPreviewNotPrinted);
}

void CPrintPreviewWnd::OnClose()
{
    Finish(kPreviewNotPrinted);
}

void CPrintPreviewWnd::Finish(int nResult)
{
    // The result is stored before the window goes, and the owner is enabled before Destroy; with
    // the owner still disabled, Windows would activate some other window instead.
    modalResult = nResult;
    EnableOwner();
    Destroy();
}
