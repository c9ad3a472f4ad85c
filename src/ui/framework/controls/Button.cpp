/*
 * Draws and drives a skinned push button and the check box, radio button and up-down arrow built
 * on it. Mouse, key and focus handlers update the press state and repaint; NotifyItemsAtPoint
 * condenses enabled, pressed, focus and pointer position into visualState and starts a fade when
 * it changes. Painting uses the skin's picture or, when there is none, plain GDI shapes. A click
 * runs OnClick: the check box and radio button first change their state through BM_SETCHECK, then
 * NotifyParent posts WM_COMMAND. The up-down button repeats its click from a timer that starts in
 * OnPressStart and is stopped in OnPressEnd.
 */
#include "ui/framework/controls/Button.h"

#include <algorithm>

#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/window/WindowText.h"
#include "ui/framework/controls/ButtonText.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kButtonFadeInMs = 150;
constexpr int kButtonFadeOutMs = 250;
constexpr int kButtonTextGap = 4;
// Last bound on the radio group walk, in case the dialog manager keeps returning controls without
// closing the circle.
constexpr int kButtonGroupWalkLimit = 10000;
// Product colours of the 3D frame (light and dark edge).
constexpr int kButtonFrameColourLight = 2;
constexpr int kButtonFrameColourDark = 3;
constexpr int kButtonIndeterminateOpacity = 128;
// The plain box of a check box or radio button whose skin has no picture for it.
constexpr int kPlainBoxSize = 13;

// A sunken white box (round for a radio button) with a tick, a dot or, half set, a grey square.
// A triangle a third of the button high, centred, its point up or down.
void DrawPlainArrow(HDC hDC, const VXRect& rc, bool bDown, COLORREF crArrow)
{
    // nHalf is both the triangle's height and half its base. For a 16 by 12 button it is min(8 -
    // 2, 12 / 3) = 4, so a downward arrow has its base at top + 4 and its tip at top + 8. The
    // lower bound of 1 keeps a tiny button from getting a zero or negative size.
    const int nHalf = std::max(1, std::min(rc.Width() / 2 - 2, rc.Height() / 3));
    const int x = rc.left + rc.Width() / 2;
    const int yTip = rc.top + (rc.Height() - nHalf) / 2 + (bDown ? nHalf : 0);
    const int yBase = bDown ? yTip - nHalf : yTip + nHalf;
    const POINT aPoints[] = {{x, yTip}, {x - nHalf, yBase}, {x + nHalf, yBase}};
    const HBRUSH hFill = CreateSolidBrush(crArrow);
    const HPEN hEdge = CreatePen(PS_SOLID, 1, crArrow);
    const HGDIOBJ hOldBrush = SelectObject(hDC, hFill);
    const HGDIOBJ hOldPen = SelectObject(hDC, hEdge);
    Polygon(hDC, aPoints, 3);
    // GDI objects must be out of the device context before they are deleted, so the old pen and
    // brush go back first.
    SelectObject(hDC, hOldPen);
    SelectObject(hDC, hOldBrush);
    DeleteObject(hEdge);
    DeleteObject(hFill);
}

// Draws the edge and white ground first, then the mark for nCheck: 1 is a dot or tick, 2 a grey
// square, and other values leave the box empty. The tick's offsets are fixed and fit the 13 pixel
// box; the dot there is 13 - 4 - 4 = 5 pixels wide.
void DrawPlainBox(HDC hDC, const VXRect& rcBox, bool bRound, int nCheck)
{
    RECT rc = rcBox.ToRECT();
    const HPEN hEdge = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    const HGDIOBJ hOldPen = SelectObject(hDC, hEdge);
    const HGDIOBJ hOldBrush = SelectObject(hDC, GetSysColorBrush(COLOR_WINDOW));
    if (bRound)
        Ellipse(hDC, rc.left, rc.top, rc.right, rc.bottom);
    else
        Rectangle(hDC, rc.left, rc.top, rc.right, rc.bottom);
    const COLORREF crMark = GetSysColor(COLOR_WINDOWTEXT);
    if (nCheck == 1 && bRound) {
        const HBRUSH hDot = CreateSolidBrush(crMark);
        const HPEN hNoEdge = CreatePen(PS_SOLID, 1, crMark);
        SelectObject(hDC, hDot);
        SelectObject(hDC, hNoEdge);
        Ellipse(hDC, rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4);
        // hEdge replaces hNoEdge in the device context so that hNoEdge can be deleted; the brush
        // below is swapped for the same reason. Brushes from GetSysColorBrush belong to the system
        // and are not deleted.
        SelectObject(hDC, hEdge);
        DeleteObject(hNoEdge);
        SelectObject(hDC, GetSysColorBrush(COLOR_WINDOW));
        DeleteObject(hDot);
    } else if (nCheck == 1) {
        const HPEN hTick = CreatePen(PS_SOLID, 2, crMark);
        SelectObject(hDC, hTick);
        const POINT aTick[] = {{rc.left + 3, rc.top + 6}, {rc.left + 5, rc.top + 9}, {rc.left + 10, rc.top + 3}};
        Polyline(hDC, aTick, 3);
        SelectObject(hDC, hEdge);
        DeleteObject(hTick);
    } else if (nCheck == 2) {
        const RECT rcHalf{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
        FillRect(hDC, &rcHalf, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    SelectObject(hDC, hOldBrush);
    SelectObject(hDC, hOldPen);
    DeleteObject(hEdge);
}

// Writes size only when the item exists. The painters take false, which also covers having no
// skinning at all, as the sign to draw the plain version.
bool ButtonSkinItemSize(std::u16string_view strWindow, std::u16string_view strItem, SIZE& size)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(strWindow, strItem) : nullptr;
    if (pItem)
        size = pItem->GetSize();
    return pItem != nullptr;
}

void ButtonDrawSkinItem(VXDrawContext& dc, std::u16string_view strWindow, std::u16string_view strItem, const VXRect& rc,
                        int nFrame, int nOpacity = 255)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(strWindow, strItem) : nullptr)
        pItem->Draw(dc.GetDC(), rc.ToRECT(), nFrame, nOpacity);
}

} // namespace

// ---- VXButton

VXButton::VXButton() = default;

VXButton::~VXButton() = default;

bool VXButton::Create(const CWString& strText, int nId, const VXWndRef& refParent)
{
    const CWString strClass = GetWindowClassName();
    // Style 0: a quick second click is another press, never a double click.
    RegisterWindowClass(strClass, KitWindowProc, LoadCursorW(nullptr, IDC_ARROW), 0);
    if (!VXWnd::Create(this, WS_EX_NOACTIVATE, strClass, CWString(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, nullptr,
                       false, true, VXRect(), refParent))
        return false;
    SetWindowText(strText);
    // An id of -1 leaves the window's id as creation set it.
    if (nId != -1)
        SetWindowLongPtrW(m_hWnd, GWL_ID, nId);
    // The button stores the font handle without owning it; a stock font needs no deleting.
    SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), false);
    return true;
}

// A disabled or missing window gives an empty rectangle, which makes the press, hover and hand
// cursor tests fail without checks of their own.
VXRect VXButton::GetHitRect()
{
    if (!IsWindow() || !IsWindowEnabled(m_hWnd))
        return VXRect();
    return GetClientRect();
}

void VXButton::OnClick()
{
    NotifyParent();
}

void VXButton::NotifyParent()
{
    if (!IsWindow())
        return;
    HWND hParent = GetParent(m_hWnd);
    if (!hParent)
        return;
    const int nId = static_cast<int>(GetWindowLongPtrW(m_hWnd, GWL_ID));
    // Posted rather than sent, so the parent reacts after the current handler has returned. The id
    // is cut to 16 bits and the high word stays 0, which is BN_CLICKED; lParam is 0, so the parent
    // can tell the button by its id but not by a handle.
    PostMessageW(hParent, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(nId)), 0);
}

void VXButton::Repaint()
{
    if (IsWindow())
        InvalidateRect(nullptr, false);
}

bool VXButton::SetWindowText(const CWString& strText)
{
    const bool bSet = VXSkinWnd::SetWindowText(strText);
    Repaint();
    return bSet;
}

void VXButton::SetFont(HFONT hFont, bool bRedraw)
{
    font = hFont;
    if (bRedraw)
        Repaint();
}

void VXButton::NotifyItemsAtPoint(VXPoint ptCursor)
{
    // The first test that holds wins: 3 disabled, 2 pressed, 1 focused or under the pointer, 0
    // idle. A focused button therefore stays at 1 after the pointer has left.
    int nState = 0;
    if (!IsWindow() || !IsWindowEnabled(m_hWnd)) {
        nState = 3;
    } else if (pressed) {
        nState = 2;
    } else if (HasFocus()) {
        nState = 1;
    } else {
        const VXRect rcHit = GetHitRect();
        nState = VXRect::PtInRect(&rcHit, ptCursor.x, ptCursor.y) ? 1 : 0;
    }
    // Without this return each call would restart the fade, even with nothing to show.
    if (nState == visualState)
        return;
    // The snapshot shows the old state, so the state changes after it is taken.
    StartAnimation(nState != 0 ? kButtonFadeInMs : kButtonFadeOutMs, GetClientRect());
    visualState = nState;
}

bool VXButton::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    DrawParentBackground(dc, rcClient, true);
    SIZE size{};
    if (!ButtonSkinItemSize(u"Frame", u"Button", size)) {
        // A skin without the button picture still shows a plain push button with its text.
        RECT rcEdge = rcClient.ToRECT();
        DrawEdge(dc.GetDC(), &rcEdge, visualState == 2 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        (void)DrawKitText(dc.GetDC(), GetWindowText(), rcClient, kVXButtonTextCentred, GetFont(),
                          GetSysColor(IsWindowEnabled(m_hWnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        return true;
    }
    ButtonDrawSkinItem(dc, u"Frame", u"Button", rcClient, GetStateFrame());
    // The text area leaves out the last column and row, and a press moves it by one pixel right
    // and down. A client area of 0, 0, 80, 24 gives 0, 0, 79, 23, and 1, 1, 80, 24 while pressed.
    VXRect rcText(rcClient.left, rcClient.top, rcClient.right - 1, rcClient.bottom - 1);
    if (visualState == 2)
        rcText = VXRect(rcText.left + 1, rcText.top + 1, rcText.right + 1, rcText.bottom + 1);
    DrawButtonText(true, *this, dc, rcText, GetWindowText(), u"Frame::Button");
    return true;
}

void VXButton::OnMouseMove(VXPoint pt)
{
    CKeepAlive keep(this);
    VXSkinWnd::OnMouseMove(pt);
    Repaint();
}

void VXButton::OnLButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    VXSkinWnd::OnLButtonDown(pt);
    const VXRect rcHit = GetHitRect();
    if (!IsWindow() || !VXRect::PtInRect(&rcHit, pt.x, pt.y))
        return;
    // No capture: the release belongs to whichever window is under the pointer.
    pressed = true;
    Repaint();
    SetFocusRef();
    // Runs last, once pressed is set. Its counterpart OnPressEnd follows from OnLButtonUp or from
    // OnMouseLeave, whichever ends the press.
    OnPressStart();
}

void VXButton::OnLButtonUp(VXPoint pt)
{
    CKeepAlive keep(this);
    VXSkinWnd::OnLButtonUp(pt);
    // A release whose press began elsewhere is not a click.
    if (!pressed)
        return;
    const VXRect rcHit = GetHitRect();
    // pressed is still true while OnClick runs and is cleared afterwards. OnPressEnd follows
    // whether or not the release hit the button.
    if (VXRect::PtInRect(&rcHit, pt.x, pt.y))
        OnClick();
    pressed = false;
    Repaint();
    OnPressEnd();
}

void VXButton::OnMouseLeave()
{
    CKeepAlive keep(this);
    // Leaving cancels the press, since without capture the release may go to another window.
    // Coming back with the mouse button still down does not press again.
    if (pressed) {
        pressed = false;
        Repaint();
        OnPressEnd();
    }
    Repaint();
}

void VXButton::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    CKeepAlive keep(this);
    VXSkinWnd::OnKeyDown(nKey, nRepeat, nFlags);
    // Acts on key down and ignores the repeat count, so holding Return clicks again with each
    // repeated message.
    if (nKey == VK_RETURN && IsWindow())
        OnClick();
}

void VXButton::OnSetFocus(const VXWndRef& refLosing)
{
    VXSkinWnd::OnSetFocus(refLosing);
    Repaint();
}

void VXButton::OnKillFocus(const VXWndRef& refReceiving)
{
    VXSkinWnd::OnKillFocus(refReceiving);
    Repaint();
}

bool VXButton::OnSetCursor(const VXWndRef&, int, UINT)
{
    // Asks for the pointer's position now, because WM_SETCURSOR carries no coordinates.
    POINT pt{};
    GetCursorPos(&pt);
    if (m_hWnd)
        ::ScreenToClient(m_hWnd, &pt);
    const VXRect rcHit = GetHitRect();
    const bool bHand = VXRect::PtInRect(&rcHit, pt.x, pt.y) && ShowsHandCursor();
    SetCursorId(bHand ? kVXCursorHand : kVXCursorArrow);
    return true;
}

// ---- VXCheckbox

void VXCheckbox::OnClick()
{
    CKeepAlive keep(this);
    // A click turns 0 into 1, 1 into 0 and the half-set 2 into 1. SendMessageW returns after the
    // state has changed, so the parent's later WM_COMMAND finds the new value.
    if (IsWindow())
        ::SendMessageW(m_hWnd, BM_SETCHECK, checkState == 1 ? 0 : 1, 0);
    NotifyParent();
}

CWString VXCheckbox::GetValueText() const
{
    return CWString::FormatNew(u"%d", checkState);
}

// Other code reads and sets the check through the standard button messages; the radio buttons
// clear each other this way too.
LRESULT VXCheckbox::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case BM_GETCHECK:
        return checkState;
    case BM_SETCHECK:
        SetCheckState(static_cast<int>(wParam));
        return 0;
    default:
        return VXButton::WindowProc(nMessage, wParam, lParam);
    }
}

void VXCheckbox::SetCheckState(int nState)
{
    // The value is stored as given, without a range check; painting treats values other than 1 and
    // 2 as unchecked.
    checkState = nState;
    Repaint();
}

// Cuts the box off the left side, draws the text in what remains and returns the rectangle
// DrawButtonText reports, which the radio button needs to place its line. Each path also sets
// hitRect, so the clickable area follows the latest paint.
VXRect VXCheckbox::PaintBoxAndText(VXDrawContext& dc, const VXRect& rcClient)
{
    SIZE size{};
    VXLayoutRect area;
    area.Init(rcClient);
    if (!ButtonSkinItemSize(u"Frame", GetSkinItemName(), size)) {
        // A skin without the box's picture still shows a plain box and the text.
        const VXRect rcBox = area.CutLeftBox(kPlainBoxSize, kPlainBoxSize, kButtonTextGap, true, true, false);
        // The kind without a half-set frame gets the round box.
        DrawPlainBox(dc.GetDC(), rcBox, !HasIndeterminateFrame(), checkState);
        const VXRect rcText = area.remainingArea;
        const VXRect rcDrawn = DrawButtonText(false, *this, dc, rcText, GetWindowText(), GetTextSection());
        hitRect = VXRect(rcClient.left, rcClient.top, rcText.right, rcClient.bottom);
        return rcDrawn;
    }
    const VXRect rcBox = size.cx < 0 ? area.CutLeftBox(-1, -1, kButtonTextGap, true, true, false)
                                     : area.CutLeftBox(size.cx, size.cy, kButtonTextGap, true, true, false);
    const int nState = GetStateFrame();
    // Frames come in pairs, unchecked then checked, for each state: state frame 1 uses 2 and 3.
    // Half set has no picture of its own, so the checked frame is laid over the unchecked one at
    // 128 of 255, about half strength.
    if (checkState == 2 && HasIndeterminateFrame()) {
        ButtonDrawSkinItem(dc, u"Frame", GetSkinItemName(), rcBox, 2 * nState);
        ButtonDrawSkinItem(dc, u"Frame", GetSkinItemName(), rcBox, 2 * nState + 1, kButtonIndeterminateOpacity);
    } else {
        ButtonDrawSkinItem(dc, u"Frame", GetSkinItemName(), rcBox, (checkState == 1 ? 1 : 0) + 2 * nState);
    }
    const VXRect rcText = area.remainingArea;
    const VXRect rcDrawn = DrawButtonText(false, *this, dc, rcText, GetWindowText(), GetTextSection());
    // Reaches to the right end of the text area and over the full height, so a click beside a
    // short text still counts.
    hitRect = VXRect(rcClient.left, rcClient.top, rcText.right, rcClient.bottom);
    return rcDrawn;
}

bool VXCheckbox::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    DrawParentBackground(dc, rcClient, true);
    PaintBoxAndText(dc, rcClient);
    return true;
}

// ---- VXRadioButton

void VXRadioButton::OnClick()
{
    CKeepAlive keep(this);
    // Clicking a button that is already set changes nothing, yet the parent is still notified.
    if (IsWindow() && checkState == 0)
        ::SendMessageW(m_hWnd, BM_SETCHECK, 1, 0);
    NotifyParent();
}

CWString VXRadioButton::GetCheckText() const
{
    return CWString::FormatNew(u"%d", checkState);
}

void VXRadioButton::SetCheckState(int nState)
{
    // Setting clears the rest of the group first. Those buttons receive 0, which skips this
    // branch, so the walk does not start again from them.
    if (nState != 0)
        UncheckOthersInGroup();
    VXCheckbox::SetCheckState(nState);
}

void VXRadioButton::UncheckOthersInGroup()
{
    if (!IsWindow())
        return;
    HWND hParent = GetParent(m_hWnd);
    const CWString strOwnClass = GetWindowClassName();
    HWND hFirst = nullptr;
    HWND hControl = m_hWnd;
    for (int nStep = 0; nStep < kButtonGroupWalkLimit; ++nStep) {
        // The dialog manager returns the group's controls in a circle, so the walk normally ends
        // back at this button. hFirst ends it when the circle does not include this button, and
        // the IsWindow test when a control has gone.
        hControl = GetNextDlgGroupItem(hParent, hControl, FALSE);
        if (!hControl || hControl == m_hWnd || hControl == hFirst || !::IsWindow(hControl))
            return;
        if (!hFirst)
            hFirst = hControl;
        // A group can hold other controls, so only those of this button's window class are
        // cleared.
        if (::GetWindowClassName(hControl) == strOwnClass)
            ::SendMessageW(hControl, BM_SETCHECK, 0, 0);
    }
}

bool VXRadioButton::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    DrawParentBackground(dc, rcClient, true);
    const VXRect rcDrawn = PaintBoxAndText(dc, rcClient);
    if (!separatorLine || !GetSkinning(false))
        return true;
    SIZE size{};
    if (!ButtonSkinItemSize(u"Frame", GetSkinItemName(), size))
        return true;
    // The line starts 4 pixels after the drawn text, or right at its end when there is no text.
    const int nStart = rcDrawn.right + (GetWindowText().IsEmpty() ? 0 : kButtonTextGap);
    // Centres a line two pixels thick: with a height of 20 the light row is at top + 9 and the
    // dark row at top + 10.
    const int y = rcClient.top + (rcClient.Height() - 2) / 2;
    dc.DrawLine(nStart, y, rcClient.right, y, GetProductInfoInt(kButtonFrameColourLight));
    dc.DrawLine(nStart, y + 1, rcClient.right, y + 1, GetProductInfoInt(kButtonFrameColourDark));
    return true;
}

// ---- VXUpDown

void VXUpDown::OnPressStart()
{
    // The press itself does not click. A short press clicks once, on release; a held one clicks at
    // each timer tick and once more if released on the button.
    if (IsWindow())
        SetTimer(m_hWnd, c_nRepeatTimer, c_nFirstRepeatMs, nullptr);
}

void VXUpDown::OnPressEnd()
{
    if (IsWindow())
        KillTimer(m_hWnd, c_nRepeatTimer);
}

void VXUpDown::OnTimer(UINT_PTR nId)
{
    if (nId != c_nRepeatTimer) {
        VXButton::OnTimer(nId);
        return;
    }
    CKeepAlive keep(this);
    // Stopped during the click so that no tick can arrive inside OnClick, then started again with
    // the repeat interval in place of the first delay. The window is tested before that because
    // the click may have destroyed it.
    KillTimer(m_hWnd, c_nRepeatTimer);
    OnClick();
    if (IsWindow())
        SetTimer(m_hWnd, c_nRepeatTimer, c_nRepeatMs, nullptr);
}

bool VXUpDown::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    DrawParentBackground(dc, rcClient, true);
    // Direction 1 means down; any other value is drawn as up.
    const char16_t* pszItem = direction == 1 ? u"Down" : u"Up";
    SIZE size{};
    if (ButtonSkinItemSize(u"UpDown", pszItem, size)) {
        ButtonDrawSkinItem(dc, u"UpDown", pszItem, rcClient, GetStateFrame());
        return true;
    }
    // A skin without the arrows still shows a plain button with a triangle on it.
    RECT rcEdge = rcClient.ToRECT();
    DrawEdge(dc.GetDC(), &rcEdge, visualState == 2 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    DrawPlainArrow(dc.GetDC(), rcClient, direction == 1,
                   GetSysColor(IsWindowEnabled(m_hWnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    return true;
}
