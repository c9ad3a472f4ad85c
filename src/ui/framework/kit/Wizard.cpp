/*
 * Drives a multi-page dialog by moving one index, currentPage, through a list of pages. Back, Next
 * and the first showing go through GoToPage, which asks the current page for leave, creates the
 * target's window if needed, steps over pages that do not apply, then refreshes the buttons and
 * header texts. Layout shows the current page and hides the other created ones, and painting draws
 * the cached title and description. Running past the end calls OnFinish; by default it and
 * OnCancel set modalResult and destroy the window.
 */
#include "ui/framework/kit/Wizard.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/KitChildren.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr int kWizardSeparatorHeight = 2;
constexpr int kWizardSeparatorBlock = 10;
constexpr int kWizardDescriptionIndent = 16;
constexpr COLORREF kWizardHeaderColour = 0xFFFFFF;

} // namespace

CWString VXWizardPage::GetBackText()
{
    return Translate(CWString(u"< Back"));
}

CWString VXWizardPage::GetNextText()
{
    // Goes by position in the list, not by whether later pages apply: of three pages, index 2
    // shows "Finish".
    const bool bLast = wizard && wizard->GetPageIndex(this) == wizard->GetPageCount() - 1;
    return Translate(CWString(bLast ? u"Finish" : u"Next >"));
}

bool VXWizardPage::IsBackEnabled()
{
    return wizard && wizard->GetPageIndex(this) > 0;
}

VXWizard::VXWizard() = default;

VXWizard::~VXWizard()
{
    // The window goes first, while the owned page objects still exist. Pages added with bOwned
    // false are left to whoever added them.
    if (IsWindow())
        Destroy();
    for (const auto& page : pages) {
        if (page.bOwned)
            VXMessageWnd::DeleteWhenIdle(page.pPage);
    }
}

void VXWizard::AddPage(VXWizardPage* pPage, bool bOwned)
{
    pages.push_back(SPage{pPage, bOwned});
}

VXWizardPage* VXWizard::GetPage(int nIndex)
{
    // Before the first GoToPage currentPage is INT_MAX, so -1 then gives null through the range
    // test.
    if (nIndex == -1)
        nIndex = currentPage;
    return nIndex >= 0 && nIndex < GetPageCount() ? pages[static_cast<size_t>(nIndex)].pPage : nullptr;
}

int VXWizard::GetPageIndex(const VXWizardPage* pPage) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (pages[static_cast<size_t>(i)].pPage == pPage)
            return i;
    }
    return -1;
}

void VXWizard::GoBack()
{
    // The page is asked here too, so a direct call obeys the same rule as the button. From page 0
    // the target is -1, which GoToPage refuses.
    VXWizardPage* pPage = GetPage(-1);
    if (pPage && !pPage->IsBackEnabled())
        return;
    GoToPage(currentPage - 1, true);
}

void VXWizard::GoNext()
{
    VXWizardPage* pPage = GetPage(-1);
    if (pPage && !pPage->IsNextEnabled())
        return;
    GoToPage(currentPage + 1, true);
}

int VXWizard::GoToPage(int nTarget, bool bRelayout)
{
    if (nTarget < 0 || nTarget == currentPage)
        return 0;
    const bool bForward = nTarget > currentPage;
    if (VXWizardPage* pCurrent = GetPage(-1)) {
        if (!(bForward ? pCurrent->CanLeaveForward() : pCurrent->CanLeaveBackward()))
            return 0;
    }
    const int nStep = bForward ? 1 : -1;
    for (;;) {
        currentPage = nTarget;
        // The default OnFinish destroys the window, so return before touching buttons or layout.
        if (nTarget >= GetPageCount()) {
            OnFinish();
            return 1;
        }
        // currentPage is now -1, so the nested call runs forward and finds no page to ask for
        // leave. If page 0 does not apply, going back from page 1 tries 0, reaches -1, then tries
        // 0 again and ends on 1.
        if (nTarget < 0) {
            // Nothing before applies: stay on the first page that does.
            return GoToPage(0, bRelayout);
        }
        VXWizardPage* pPage = GetPage(nTarget);
        // The window is made before IsApplicable is asked, so skipped pages have one too and
        // layout must hide them.
        if (!pPage->IsWindow())
            VXWnd::Create(pPage, WS_EX_CONTROLPARENT, VXWizardPage::c_pszClassName, CWString(),
                          WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, true, true, VXRect(),
                          VXWndRef::FromWnd(this));
        if (pPage->IsApplicable())
            break;
        nTarget += nStep;
    }
    UpdateButtons();
    if (bRelayout)
        RecalcLayout(true);
    return 1;
}

void VXWizard::UpdateButtons()
{
    VXWizardPage* pPage = GetPage(-1);
    if (!pPage)
        return;
    backButton.SetText(pPage->GetBackText());
    ::EnableWindow(backButton.GetHwnd(), pPage->IsBackEnabled());
    nextButton.SetText(pPage->GetNextText());
    ::EnableWindow(nextButton.GetHwnd(), pPage->IsNextEnabled());
    // PaintContent draws these copies, so the window is invalidated once they are renewed.
    title = pPage->GetTitle();
    description = pPage->GetDescription();
    InvalidateRect(nullptr, false);
}

void VXWizard::OnCreateChildren()
{
    VXPopupWnd::OnCreateChildren();
    backButton = VXKitAddButton(*this, CWString(), c_nBackId);
    nextButton = VXKitAddButton(*this, CWString(), c_nNextId);
    cancelButton = VXKitAddButton(*this, Translate(CWString(u"Cancel")), IDCANCEL);
    separatorLine = VXKitAddEmptyStatic(*this);
    ::SetFocus(nextButton.GetHwnd());
    idealSize = ClientToWindowSize(GetPageSize(), true);
    // The buttons must exist by now, since this fills in their captions. Coming from INT_MAX, page
    // 0 counts as a backward move; if it does not apply, the step to -1 turns the search forward.
    GoToPage(0, false);
}

void VXWizard::OnCommand(UINT nId)
{
    switch (nId) {
    case c_nBackId:
        GoBack();
        return;
    case c_nNextId:
        GoNext();
        return;
    case IDCANCEL:
        OnCancel();
        return;
    default:
        VXPopupWnd::OnCommand(nId);
        return;
    }
}

void VXWizard::OnFinish()
{
    modalResult = IDOK;
    // The owner is enabled before the window goes; otherwise Windows could activate some other
    // window in place of a disabled owner.
    EnableOwner();
    Destroy();
}

void VXWizard::OnCancel()
{
    modalResult = IDCANCEL;
    EnableOwner();
    Destroy();
}

void VXWizard::LayoutChildren(VXLayoutRect& area)
{
    EqualizeAttachedWidths();
    const VXRect rcFull = area.GetArea(1);
    headerRect = VXRect(rcFull.left, rcFull.top, rcFull.right, rcFull.top + c_nHeaderHeight);
    area.InsetTop(c_nHeaderBlock);
    area.Inset(c_nMargin);
    VXLayoutRect bar = area.CutBottom(GetSkinFrameHeight(), c_nMargin, true);
    // Placed from the right edge inwards, so Cancel is rightmost, then Next, then Back.
    PlaceChildRight(bar, c_nCancelGap, cancelButton);
    PlaceChildRight(bar, 0, nextButton);
    PlaceChildRight(bar, -1, backButton);
    const VXRect& rc = area.GetArea(1);
    separatorLine.SetWindowRect(VXRect(rc.left, rc.bottom - kWizardSeparatorHeight, rc.right, rc.bottom), SWP_NOZORDER);
    // The 10 cut off here cover the line's 2 and leave 8 between it and the page.
    area.InsetBottom(kWizardSeparatorBlock);
    for (int i = 0; i < GetPageCount(); ++i) {
        VXWizardPage* pPage = GetPage(i);
        if (!pPage->IsWindow())
            continue;
        if (i == currentPage)
            pPage->SetWindowPosRect(VXWndRef(), area.GetArea(1), SWP_NOZORDER | SWP_SHOWWINDOW);
        else
            pPage->SetWindowPosRect(VXWndRef(), VXRect(), SWP_NOZORDER | SWP_HIDEWINDOW);
    }
}

VXSize VXWizard::ClientToWindowSize(const VXSize& sizeClient, bool bScrollBars)
{
    VXSize size = VXPopupWnd::ClientToWindowSize(sizeClient, bScrollBars);
    // Adds 86 (two margins of 8, 2 for the line, 68 for the header) plus the height the button bar
    // uses.
    size.cy += 2 * c_nMargin + 2 + GetSkinFrameHeight() + c_nHeaderBlock;
    return size;
}

bool VXWizard::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    VXPopupWnd::PaintContent(dc, rcClient, ptCursor);
    dc.FillRect(headerRect, kWizardHeaderColour);
    HDC hDC = dc.GetDC();
    if (!hDC)
        return true;
    const VXRect rcText(headerRect.left + c_nMargin, headerRect.top + c_nMargin, headerRect.right - c_nMargin,
                        headerRect.bottom - c_nMargin);
    LOGFONTW lf{};
    HFONT hFont = GetFont() ? GetFont() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    GetObjectW(hFont, sizeof(lf), &lf);
    lf.lfWeight = FW_BOLD;
    HFONT hBold = CreateFontIndirectW(&lf);
    HGDIOBJ hOld = SelectObject(hDC, hBold ? hBold : hFont);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, 0);
    RECT rcTitle = rcText.ToRECT();
    DrawTextW(hDC, title.GetString(), title.GetLength(), &rcTitle, DT_SINGLELINE | DT_NOPREFIX);
    // Measured while the title's font is still selected, so the description starts one title line
    // down.
    SIZE sizeLine{};
    GetTextExtentPoint32W(hDC, u"Ay", 2, &sizeLine);
    SelectObject(hDC, hFont);
    RECT rcDescription{rcText.left + kWizardDescriptionIndent, rcText.top + sizeLine.cy, rcText.right, rcText.bottom};
    DrawTextW(hDC, description.GetString(), description.GetLength(), &rcDescription, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(hDC, hOld);
    if (hBold)
        DeleteObject(hBold);
    return true;
}
