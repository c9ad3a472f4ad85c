/*
 * Steps, reset and typed text go through SetValue, while trackbar moves go through OnScroll; both
 * store the value and end in Refresh, which rewrites the children from it. Refresh raises the
 * updating flag while it writes, so that the edit's change notice is not taken for typing. The
 * mode decides which children are made and how they are laid out; children it does not use stay
 * empty references, so their handles are tested before use.
 */
#include "ui/framework/kit/StepCtrl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/NumberText.h"
#include "platform/controls/Trackbar.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/kit/KitChildren.h"
#include "ui/framework/KitServices.h"

namespace {

constexpr int kStepCtrlGap = 8;
constexpr int kStepCtrlTrackColumn = 30;
constexpr UINT kStepCtrlChanged = 1;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A bare cast would cut 2.7 down to 2.
int StepCtrlRound(double d)
{
    return static_cast<int>(d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
}

} // namespace

HWND VXStepCtrl::Create(int nMode, const VXWndRef& refParent)
{
    // Stored before the window is made, because OnCreateChildren picks the children by it; the
    // initial -1 would build none.
    mode = nMode;
    if (!VXWnd::CreateWithClass(this, c_pszClassName, refParent))
        return nullptr;
    ModifyStyle(0, WS_CLIPCHILDREN);
    return m_hWnd;
}

void VXStepCtrl::AddStepButtons()
{
    stepUpButton = VXKitAddUpDown(*this, 0);
    stepDownButton = VXKitAddUpDown(*this, 1);
    AddCommandHandler(stepUpButton, [this] { OnStepUp(); });
    AddCommandHandler(stepDownButton, [this] { OnStepDown(); });
}

void VXStepCtrl::OnCreateChildren()
{
    switch (mode) {
    case 0:
        valueLabel = VXKitAddLabel(*this, CWString());
        trackbar = VXKitAddTrackbar(*this, false, trackbarPositions);
        resetButton = VXKitAddButton(*this, Translate(CWString(u"Reset")));
        AddCommandHandler(resetButton, [this] { OnReset(); });
        break;
    case 1:
        valueLabel = VXKitAddLabel(*this, CWString());
        AddStepButtons();
        break;
    case 2:
        heading = VXKitAddLabel(*this, headingText, true);
        valueLabel = VXKitAddLabel(*this, CWString(), true);
        trackbar = VXKitAddTrackbar(*this, true, trackbarPositions);
        resetButton = VXKitAddButton(*this, Translate(CWString(u"Reset")));
        AddCommandHandler(resetButton, [this] { OnReset(); });
        break;
    case 3:
        heading = VXKitAddLabel(*this, headingText);
        edit = VXKitAddEdit(*this, CWString());
        AddStepButtons();
        break;
    default:
        break;
    }
    // The labels and the edit start with empty text, so this first pass fills them and sets the
    // trackbar's range and position.
    Refresh(true);
}

void VXStepCtrl::SetValue(bool bNotify, bool bForce, double dValue)
{
    // Needs minimum <= maximum. At 99.5 with a step of 1 and a maximum of 100, stepping up stores
    // 100; the next step clamps to 100 again and returns without a notice.
    const double dClamped = std::clamp(dValue, minimum, maximum);
    if (!bForce && dClamped == value)
        return;
    value = dClamped;
    Refresh(true);
    if (bNotify)
        PostNotice();
}

void VXStepCtrl::PostNotice()
{
    // Posted rather than sent, so the parent handles it after the current change has finished. The
    // pointer travels as VXMessageWnd*, and the receiver must cast it back from that same type.
    if (HWND hParent = m_hWnd ? ::GetParent(m_hWnd) : nullptr)
        ::PostMessageW(hParent, WM_VX_STEPNOTIFY, kStepCtrlChanged,
                       reinterpret_cast<LPARAM>(static_cast<VXMessageWnd*>(this)));
}

CWString VXStepCtrl::FormatValue() const
{
    if (m_hWnd && !::IsWindowEnabled(m_hWnd) && !disabledText.IsEmpty())
        return disabledText;
    // Zero counts as positive and shows "+". Where this sign is used the number is passed through
    // fabs, so -1.5 reads "-1.50x" and not "--1.50x".
    const char16_t* pszSign = value >= 0 ? u"+" : u"-";
    switch (displayFormat) {
    case FormatFactor:
        return CWString::FormatNew(u"%s%.2fx", pszSign, std::fabs(value));
    case FormatCustom:
        // The value is passed as a double, so the owner's format needs one floating-point
        // conversion such as %.1f.
        return CWString::FormatNew(format.GetString(), value);
    case FormatSignCustom:
        return CWString(pszSign) + CWString::FormatNew(format.GetString(), std::fabs(value));
    default:
        return CWString::FormatNew(u"%d", StepCtrlRound(value));
    }
}

void VXStepCtrl::Refresh(bool bMoveTrackbar)
{
    if (!IsWindow())
        return;
    updating = true;
    if (heading.GetHwnd())
        heading.SetText(headingText);
    if (bMoveTrackbar && trackbar.GetHwnd()) {
        int nPos = TrackbarValueToPos(static_cast<float>(value), static_cast<float>(minimum),
                                      static_cast<float>(maximum), trackbarPositions);
        // A vertical trackbar has position 0 at the top, so the position is mirrored to put the
        // maximum there: 30 of 100 becomes 70. OnScroll mirrors it back.
        if (mode == 2)
            nPos = trackbarPositions - nPos;
        ::SendMessageW(trackbar.GetHwnd(), TBM_SETRANGE, FALSE, MAKELONG(0, trackbarPositions));
        ::SendMessageW(trackbar.GetHwnd(), TBM_SETPOS, TRUE, nPos);
    }
    const CWString strText = FormatValue();
    if (valueLabel.GetHwnd())
        valueLabel.SetText(strText);
    // Equal text is not written again, which leaves the caret alone while the user types.
    if (VXBasicWnd* pEdit = edit.GetRegisteredWnd(); pEdit && pEdit->GetWindowText() != strText)
        pEdit->SetWindowText(strText);
    // Without the clip style the invalidation also reaches the children, so they repaint over the
    // erased background.
    ModifyStyle(WS_CLIPCHILDREN, 0);
    InvalidateRect(nullptr, true);
    ModifyStyle(0, WS_CLIPCHILDREN);
    updating = false;
}

void VXStepCtrl::OnScroll()
{
    // The position count is the divisor below, so zero must not get through.
    if (!trackbar.GetHwnd() || trackbarPositions <= 0)
        return;
    int nPos = static_cast<int>(::SendMessageW(trackbar.GetHwnd(), TBM_GETPOS, 0, 0));
    if (mode == 2)
        nPos = trackbarPositions - nPos;
    const float fPos = std::clamp(static_cast<float>(nPos), 0.0f, static_cast<float>(trackbarPositions));
    // With a range of 0 to 50 and 100 positions, position 30 gives 15. The position is already
    // limited, so SetValue's clamp is not needed.
    value = static_cast<float>(minimum) +
            (static_cast<float>(maximum) - static_cast<float>(minimum)) * fPos / static_cast<float>(trackbarPositions);
    // The trackbar is the source of this change, so it is not moved while the user drags it.
    Refresh(false);
    PostNotice();
}

void VXStepCtrl::OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    OnScroll();
    VXContainerWnd::OnVScroll(nCode, nPosition, refScrollBar);
}

void VXStepCtrl::OnHScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    OnScroll();
    VXContainerWnd::OnHScroll(nCode, nPosition, refScrollBar);
}

void VXStepCtrl::OnEditNotify(VXMessageWnd* pSender, UINT nCode)
{
    VXBasicWnd* pEdit = edit.GetRegisteredWnd();
    if (pEdit && pSender == pEdit && nCode == kStepCtrlChanged && !updating) {
        const CWString strTyped = pEdit->GetWindowText();
        // An emptied edit keeps the old value, so the user can clear it and type a new number.
        if (!strTyped.IsEmpty()) {
            // Forced, so that the text is normalised even when the value stays the same. Typing
            // 250 with a maximum of 100 rewrites the text to "100", and the caret is then
            // restored.
            SetValue(true, true, TextToDouble(strTyped));
            if (pEdit->GetWindowText() != strTyped)
                RestoreEditCaret();
        }
    }
    VXContainerWnd::OnEditNotify(pSender, nCode);
}

void VXStepCtrl::RestoreEditCaret()
{
    // Rewriting the text ends the edit's typing session: the user types on at its end.
    auto* pEdit = dynamic_cast<VXEdit*>(edit.GetRegisteredWnd());
    if (pEdit && pEdit->GetHwnd() && ::GetFocus() == pEdit->GetHwnd())
        pEdit->BeginEdit(pEdit->GetTextEnd(), 0);
}

bool VXStepCtrl::EnableWindow(bool bEnable)
{
    // The window's own state changes first, because Refresh lets FormatValue choose between
    // disabledText and the number by it.
    const bool bResult = VXContainerWnd::EnableWindow(bEnable);
    for (const VXWndRef* pRef : {&edit, &trackbar, &resetButton, &stepUpButton, &stepDownButton}) {
        if (pRef->GetHwnd())
            ::EnableWindow(pRef->GetHwnd(), bEnable);
    }
    Refresh(true);
    return bResult;
}

VXSize VXStepCtrl::GetIdealSize()
{
    if (mode != 3)
        return VXSize(-1, -1);
    return VXSize(GetChildIdealWidth(heading) + kStepCtrlGap + c_nStepColumn + GetChildIdealWidth(edit), -1);
}

void VXStepCtrl::PlaceStepColumn(VXLayoutRect& area)
{
    VXLayoutRect column = area.CutRight(c_nStepColumn, 0, true);
    const VXRect& rc = column.GetArea(1);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
    const int nHalf = rc.Height() / 2;
    MoveChild(stepUpButton, VXRect(rc.left, rc.top, rc.right, rc.top + nHalf));
    MoveChild(stepDownButton, VXRect(rc.left, rc.top + nHalf, rc.right, rc.bottom));
}

void VXStepCtrl::LayoutChildren(VXLayoutRect& area)
{
    VXContainerWnd::LayoutChildren(area);
    switch (mode) {
    case 0: {
        int nLabelWidth = area.GetArea(1).Width();
        HDC hDC = CreateCompatibleDC(nullptr);
        HGDIOBJ hOld = SelectObject(hDC, GetFont() ? GetFont() : GetStockObject(DEFAULT_GUI_FONT));
        // The sample text gives the label a fixed width, so the trackbar does not shift as the
        // value's text changes. If measuring fails, the full area width stays.
        SIZE size{};
        if (GetTextExtentPoint32W(hDC, u"ABCDEFGH", 8, &size))
            nLabelWidth = size.cx;
        // The font is deselected before the context is deleted; it is not owned here and is not
        // destroyed.
        SelectObject(hDC, hOld);
        DeleteDC(hDC);
        MoveChild(valueLabel, area.CutLeftBox(nLabelWidth, -1, kStepCtrlGap, false, true, false));
        PlaceChildRight(area, kStepCtrlGap, resetButton);
        PlaceChildCentered(area, trackbar);
        break;
    }
    case 1:
        PlaceStepColumn(area);
        PlaceChildCentered(area, valueLabel);
        break;
    case 2: {
        PlaceChildRow(area, -1, heading);
        PlaceChildRow(area, -1, resetButton);
        PlaceChildRow(area, -1, valueLabel);
        // A reference, so narrowing it changes the area itself. A width of 100 starting at 0
        // leaves the column 35 to 65.
        VXRect& rc = area.GetArea(1);
        if (rc.Width() > kStepCtrlTrackColumn) {
            const int nLeft = rc.left + (rc.Width() - kStepCtrlTrackColumn) / 2;
            rc.left = nLeft;
            rc.right = nLeft + kStepCtrlTrackColumn;
        }
        MoveChild(trackbar, rc);
        break;
    }
    case 3:
        PlaceChildLeft(area, kStepCtrlGap, heading);
        PlaceStepColumn(area);
        PlaceChildCentered(area, edit);
        break;
    default:
        break;
    }
}

VXStepCtrl* AddStepControl(VXContainerWnd& container)
{
    auto spControl = std::make_unique<VXStepCtrl>();
    if (!spControl->Create(3, VXWndRef::FromWnd(&container)))
        return nullptr;
    // Until here a failed Create destroys the control through the smart pointer; from here the
    // container takes it over.
    VXStepCtrl* pControl = spControl.release();
    container.AddChild(VXWndRef::FromWnd(pControl));
    return pControl;
}
