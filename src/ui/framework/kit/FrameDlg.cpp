/*
 * Gives a popup its button bar and leaves the remaining area to derived dialogs. Creation runs
 * InitDialog, which adds the buttons the Has hooks ask for and ties them to virtual handlers;
 * layout runs LayoutFrame, which cuts the bar and the separator off the bottom. OnOK and OnCancel
 * store the result and destroy the window. The simple variant lays its content out once in a very
 * tall area to measure it, and again in the real one.
 */
#include "ui/framework/kit/FrameDlg.h"

#include <algorithm>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/KitChildren.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr int kFrameDlgSeparatorHeight = 2;
constexpr int kFrameDlgSeparatorBlock = 10;

} // namespace

void VXFrameDlg::InitDialog()
{
    VXPopupWnd::OnCreateChildren();
    firstButton = VXKitAddButton(*this, CWString(), IDOK);
    if (HasCancelButton())
        cancelButton = VXKitAddButton(*this, CWString(), IDCANCEL);
    if (HasHelpButton())
        helpButton = VXKitAddButton(*this, CWString(), c_nHelpId);
    if (HasLeftButton())
        leftButton = VXKitAddButton(*this, CWString(), c_nLeftId);
    if (HasSeparatorLine())
        separatorLine = VXKitAddEmptyStatic(*this);
    SetButtonTexts();
    AddCommandHandler(firstButton, [this] { OnOK(); });
    AddCommandHandler(cancelButton, [this] { OnCancel(); });
    AddCommandHandler(helpButton, [this] { OnHelp(); });
    AddCommandHandler(leftButton, [this] { OnLeftButton(); });
    ::SetFocus(firstButton.GetHwnd());
}

void VXFrameDlg::SetButtonTexts()
{
    const std::pair<VXWndRef*, std::pair<int, const char16_t*>> aButtons[] = {
        {&firstButton, {IDOK, singleButton ? u"Done" : u"OK"}},
        {&cancelButton, {IDCANCEL, u"Cancel"}},
        {&helpButton, {c_nHelpId, u"Help"}},
        {&leftButton, {c_nLeftId, u"Left"}},
    };
    for (const auto& [pRef, idText] : aButtons) {
        if (!pRef->GetHwnd())
            continue;
        CWString strText = Translate(CWString(idText.second));
        // A text set by the dialog replaces the translated default and is used as it stands,
        // untranslated.
        if (const auto it = buttonTexts.find(idText.first); it != buttonTexts.end())
            strText = it->second;
        pRef->SetText(strText);
    }
}

// Takes the largest of the skin size, the minimum and the ideal sizes: widths of 60, 90 and 40
// give 90 when the skin asks for no more. The left button is not measured; LayoutFrame places it
// separately.
VXSize VXFrameDlg::GetButtonSize()
{
    VXSize size = GetSkinItemMinSize(true, u"Window", u"Frame", u"");
    size.cx = std::max(size.cx, c_nMinButtonWidth);
    size.cy = std::max(size.cy, c_nMinButtonHeight);
    for (const VXWndRef* pRef : {&firstButton, &cancelButton, &helpButton}) {
        VXBasicWnd* pButton = pRef->GetRegisteredWnd();
        if (!pButton)
            continue;
        const VXSize sizeOwn = pButton->GetIdealSize();
        size.cx = std::max(size.cx, sizeOwn.cx);
        size.cy = std::max(size.cy, sizeOwn.cy);
    }
    return size;
}

void VXFrameDlg::LayoutFrame(VXLayoutRect& area)
{
    EqualizeAttachedWidths();
    area.Inset(c_nMargin);
    const VXSize sizeButton = GetButtonSize();
    VXLayoutRect bar = area.CutBottom(sizeButton.cy, c_nMargin, true);
    // Boxes are cut from the right end, so this order puts Help outermost, then Cancel, then the
    // first button.
    for (const VXWndRef* pRef : {&helpButton, &cancelButton, &firstButton}) {
        if (pRef->GetHwnd())
            MoveChild(*pRef, bar.CutRightBox(sizeButton.cx, sizeButton.cy, c_nMargin, true, true, false));
    }
    if (leftButton.GetHwnd())
        PlaceChildLeft(bar, -1, leftButton);
    // The bar is already cut off, so the line sits just above it. With the area's bottom at 300 it
    // covers 298 to 300, and the content then ends at 290.
    if (separatorLine.GetHwnd()) {
        const VXRect& rc = area.GetArea(1);
        separatorLine.SetWindowRect(VXRect(rc.left, rc.bottom - kFrameDlgSeparatorHeight, rc.right, rc.bottom),
                                    SWP_NOZORDER);
        area.InsetBottom(kFrameDlgSeparatorBlock);
    }
}

void VXFrameDlg::GetClientArea(VXLayoutRect& area)
{
    area.InitFromClient(this);
    LayoutFrame(area);
}

VXSize VXFrameDlg::ClientToWindowSize(const VXSize& sizeClient, bool bScrollBars)
{
    VXSize size = VXPopupWnd::ClientToWindowSize(sizeClient, bScrollBars);
    // With a separator this adds 8 + 10 = 18 px, plus the skin's frame height, to the base height.
    size.cy += c_nMargin;
    if (HasSeparatorLine())
        size.cy += kFrameDlgSeparatorBlock;
    size.cy += GetSkinFrameHeight();
    return size;
}

void VXFrameDlg::OnOK()
{
    modalResult = IDOK;
    // The owner is enabled before the window goes; otherwise Windows would activate some other
    // window in its place.
    EnableOwner();
    Destroy();
}

void VXFrameDlg::OnCancel()
{
    modalResult = IDCANCEL;
    EnableOwner();
    Destroy();
}

void VXFrameDlg::OnClose()
{
    if (singleButton)
        OnOK();
    else
        OnCancel();
}

void VXSimpleFrameDlg::InitDialog()
{
    VXFrameDlg::InitDialog();
    // Measure the content in a tall area of the content width.
    VXLayoutRect area;
    area.Init(c_nMargin, c_nMargin, c_nMargin + GetContentWidth(), 100000);
    area.spacing = kVXDefaultLayoutSpacing;
    const int nTop = area.GetArea(1).top;
    // The fall of the area's top measures the content's height. Controls that a derived dialog
    // creates only after this call are not measured.
    LayoutContent(area);
    const int nUsed = area.GetArea(1).top - nTop;
    const VXSize sizeWindow = ClientToWindowSize(VXSize(GetContentWidth() + 2 * c_nMargin, 0), false);
    idealSize.cx = std::max(idealSize.cx, sizeWindow.cx);
    // A negative height counts as 0. A height of 60 with 200 px of content gives 60 + 200 - 8 =
    // 252.
    idealSize.cy = std::max(idealSize.cy, 0) + nUsed - c_nMargin;
}

void VXSimpleFrameDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    LayoutContent(area);
}
