/*
 * Puts a text edit control on the screen: window messages become calls on the inherited text
 * model, and the glyphs and lines the model lays out are painted from here. RelayoutHost and
 * LayoutChildren cut the scroll bar, buttons and margins from the client area and give the rest to
 * the model's Layout, which has to run before PaintContent has anything to draw. Glyph and line
 * positions are kept unscrolled, and scrollX and scrollY are subtracted when drawing. Pictures
 * come from a replacement skin when one is set, otherwise from the program's skin.
 */
#include "ui/framework/controls/Edit.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Caret.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WindowRegion.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/framework/SkinMetrics.h"
#include "ui/framework/ToolTipWnd.h"

namespace {

constexpr DWORD kEditWindowStyle = 0x52010000; // WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP
constexpr int kEditButtonWidth = 16;
constexpr int kEditToolTipAutoHide = 30000;
// A COLORREF keeps red in its low byte, so 255 is pure red.
constexpr COLORREF kEditHoverColour = 255;
// Cursor ids (the system's numbers for the arrow, the I-beam and the hand).
constexpr int kEditCursorArrow = 32512;
constexpr int kEditCursorIBeam = 32513;
constexpr int kEditCursorHand = 32649;
constexpr UINT kEditDlgCodes = 0x81;   // DLGC_WANTARROWS | DLGC_WANTCHARS
constexpr UINT kEditDlgAllKeys = 0x04; // DLGC_WANTALLKEYS
constexpr UINT kEditDlgWantTab = 0x02; // DLGC_WANTTAB

// Returned by reference so that the setter and the getter below share the one static pointer.
IVXEditSkin*& EditSkinSlot()
{
    static IVXEditSkin* s_pSkin = nullptr;
    return s_pSkin;
}

COLORREF EditProductColour(int nId)
{
    return static_cast<COLORREF>(GetProductInfoInt(nId));
}

bool IsEditKeyDown(int nKey)
{
    // The high bit means the key is down. The low bit is the toggle state and is masked off, so a
    // key that was merely pressed an odd number of times does not count.
    return (GetKeyState(nKey) & 0x8000) != 0;
}

void FillEditRect(HDC hDC, const VXRect& rc, COLORREF cr)
{
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    const RECT r = rc.ToRECT();
    HBRUSH hBrush = CreateSolidBrush(cr);
    FillRect(hDC, &r, hBrush);
    DeleteObject(hBrush);
}

// The program's skin item when no edit skin stands in for the skin.
const CVXSkinItem* EditProgramSkinItem(std::u16string_view strWindow, std::u16string_view strItem)
{
    // Null has two meanings here: the skin lacks the item, or a replacement skin is in force.
    // Callers that ask whether a picture exists have to test GetVXEditSkin themselves, as
    // HasPicture and ShapeWindow do.
    const CVXSkinning* pSkinning = GetVXEditSkin() ? nullptr : GetSkinning(false);
    return pSkinning ? pSkinning->GetItem(strWindow, strItem) : nullptr;
}

// The skin's item in the state over the rectangle (a state its picture lacks shows its first);
// false when the skin has no such item.
bool EditDrawSkinItem(HDC hDC, std::u16string_view strWindow, std::u16string_view strItem, int nState, const VXRect& rc)
{
    // The replacement skin's answer is final; there is no second try with the program's skin.
    if (IVXEditSkin* pSkin = GetVXEditSkin())
        return pSkin->DrawItem(hDC, strWindow, strItem, nState, rc);
    const CVXSkinItem* pItem = EditProgramSkinItem(strWindow, strItem);
    const RECT r = rc.ToRECT();
    return pItem && (pItem->Draw(hDC, r, nState, 255) || pItem->Draw(hDC, r, 0, 255));
}

// The width of a space in the font on a screen DC, 0 when it cannot be measured. Edits mostly
// share one font: its space is measured once, not for each edit a window makes.
int MeasureEditSpace(HFONT hFont)
{
    // The cache is keyed by the font's description and not by its handle, because the system can
    // reuse the handle of a deleted font for a different one. The comparison is bytewise, which is
    // why both structures start zeroed.
    static LOGFONTW s_lastFont{};
    // -1 means nothing has been measured yet, since 0 is a width the cache may hold.
    static int s_nLastWidth = -1;
    LOGFONTW logFont{};
    if (!hFont || !GetObjectW(hFont, sizeof(logFont), &logFont))
        return 0;
    if (s_nLastWidth >= 0 && std::memcmp(&logFont, &s_lastFont, sizeof(logFont)) == 0)
        return s_nLastWidth;
    HDC hDC = ::GetDC(nullptr);
    if (!hDC)
        return 0;
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    SIZE size{};
    const bool bMeasured = GetTextExtentPoint32W(hDC, u" ", 1, &size) != 0;
    // The font must be out of the DC before the DC is released, or its owner could not delete it
    // properly later.
    SelectObject(hDC, hOld);
    ::ReleaseDC(nullptr, hDC);
    if (!bMeasured)
        return 0;
    // The cache is written after a successful measurement only, so a failure is tried again on the
    // next call.
    s_lastFont = logFont;
    s_nLastWidth = std::max(0, static_cast<int>(size.cx));
    return s_nLastWidth;
}

} // namespace

COLORREF VXEditCueColour(COLORREF crText, COLORREF crBackground)
{
    // Each colour channel moves 51/128, about 40 percent, of the way from the text to the
    // background. Black text on white gives 0 + (255 * 51 >> 7) = 101 per channel, and white on
    // black gives 255 - 102 = 153.
    COLORREF crCue = 0;
    for (const int nShift : {0, 8, 16}) {
        const int nText = static_cast<int>((crText >> nShift) & 0xFF);
        const int nBack = static_cast<int>((crBackground >> nShift) & 0xFF);
        // An arithmetic shift: a darker background rounds toward it, as a lighter one does.
        const int nCue = nText + (((nBack - nText) * 51) >> 7);
        crCue |= static_cast<COLORREF>(std::clamp(nCue, 0, 255)) << nShift;
    }
    return crCue;
}

void SetVXEditSkin(IVXEditSkin* pSkin)
{
    // The skin is borrowed, not owned: it has to stay alive until another pointer or null replaces
    // it. Setting it neither lays out nor repaints existing edits.
    EditSkinSlot() = pSkin;
}

IVXEditSkin* GetVXEditSkin()
{
    return EditSkinSlot();
}

// ---- Buttons

VXEditButtonItem::VXEditButtonItem(std::u16string_view strWindow, std::u16string_view strItem)
    : m_strWindow(strWindow), m_strItem(strItem)
{
    SetString(u"Style", u"Button No Stretch Image");
}

const CVXSkinItem* VXEditButtonItem::GetProgramSkinItem() const
{
    return EditProgramSkinItem(m_strWindow.View(), m_strItem.View());
}

VXSize VXEditButtonItem::GetSkinSize() const
{
    if (IVXEditSkin* pSkin = GetVXEditSkin())
        return pSkin->GetItemSize(m_strWindow.View(), m_strItem.View());
    const CVXSkinItem* pItem = GetProgramSkinItem();
    // The -1 pair marks a missing picture. GetIdealWidth and GetIdealHeight take any size that is
    // not positive as missing and answer 16 instead.
    return pItem ? VXSize(pItem->GetSize().cx, pItem->GetSize().cy) : VXSize(-1, -1);
}

int VXEditButtonItem::GetIdealWidth() const
{
    const int cx = GetSkinSize().cx;
    return cx > 0 ? cx : kEditButtonWidth;
}

int VXEditButtonItem::GetIdealHeight() const
{
    const int cy = GetSkinSize().cy;
    return cy > 0 ? cy : kEditButtonWidth;
}

bool VXEditButtonItem::HasPicture() const
{
    // A replacement skin counts as having the picture without being asked for the item.
    return GetVXEditSkin() || GetProgramSkinItem();
}

void VXEditButtonItem::Paint(VXDrawContext& dc, VXPoint ptCursor, int)
{
    if (!GetInt(u"Visible", 1) || !dc.GetDC())
        return;
    // The strongest state wins: a disabled button shows 3 even while pressed, a pressed one shows
    // 2 wherever the cursor is, and hovering gives 1 only when neither applies.
    int nState = 0;
    if (!GetInt(u"Enabled", 1))
        nState = 3;
    else if (GetInt(u"Left Button Down", 0))
        nState = 2;
    else if (HitTest(ptCursor, false))
        nState = 1;
    // The replacement skin gets the button's whole rectangle and decides the placement itself,
    // unlike the program's picture below.
    if (IVXEditSkin* pSkin = GetVXEditSkin()) {
        pSkin->DrawItem(dc.GetDC(), m_strWindow.View(), m_strItem.View(), nState, GetRect());
        return;
    }
    // At its own size in the middle; a state the picture lacks shows its first. Without a
    // picture nothing is drawn.
    if (const CVXSkinItem* pItem = GetProgramSkinItem()) {
        VXLayoutRect area;
        area.Init(GetRect());
        const RECT rc = area.CenterBox(pItem->GetSize().cx, pItem->GetSize().cy, 0, true).ToRECT();
        if (!pItem->Draw(dc.GetDC(), rc, nState, 255))
            pItem->Draw(dc.GetDC(), rc, 0, 255);
    }
}

// ---- Creation and lifetime

VXEdit::VXEdit() = default;

VXEdit::~VXEdit()
{
    // The window has to go while the object is still a VXEdit. Once a base destructor runs,
    // virtual calls no longer reach this class's OnDestroy, and the timer, caret and button
    // pointers would be left as they are.
    MarkDeleting();
    if (IsWindow())
        Destroy();
    // Needed apart from OnDestroy for an edit whose window was never created.
    m_spPopup.reset();
}

bool VXEdit::Create(VXEdit* pEdit, const VXWndRef& refParent, bool bInPlace, UINT nId, const CWString& strClassName)
{
    if (!pEdit)
        return false;
    if (bInPlace) {
        if (!VXWnd::CreateInPlaceOfDialogItem(pEdit, static_cast<int>(nId), strClassName, nId, nullptr, true, true,
                                              refParent))
            return false;
        pEdit->EnsureToolTip(kEditToolTipAutoHide);
        return true;
    }
    // The control starts with an empty rectangle, for which LayoutChildren returns at once; the
    // buttons and text get their places when the window is given a size.
    if (!VXWnd::Create(pEdit, 0, strClassName, CWString(), kEditWindowStyle, nId, nullptr, true, true, VXRect(),
                       refParent))
        return false;
    // Windows made while the creation hook is armed would be taken for this one: the tooltip
    // comes once the control exists.
    pEdit->EnsureToolTip(kEditToolTipAutoHide);
    return true;
}

void VXEdit::OnCreateChildren()
{
    // The font helper's interface font; the control keeps copies of it.
    if (const HFONT hFont = CreateDefaultUiFont()) {
        SetFont(hFont, false);
        DeleteObject(hFont);
    } else {
        // A stock object, so it is not deleted as the font above is.
        SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), false);
    }
    // Measured from the font just set, so it has to follow SetFont.
    gapWidth = MeasureEditSpace(GetNormalFont());
    struct SEditButtonPlan {
        const char16_t* pszWindow;
        const char16_t* pszItem;
        const char16_t* pszTip;
        VXSkinItem** ppSlot;
    };
    const SEditButtonPlan aButtons[] = {
        {u"PlayerBar", u"SearchMenuButton", u"Wizards, options and more", &menuButton},
        {u"PlayerBar", u"SearchClearButton", u"Clear search", &clearButton},
        {u"PlayerBar", u"SearchGoButton", u"Execute search", &goButton},
        {u"Frame", u"ComboBox", nullptr, &dropButton},
    };
    // The slots such as menuButton are second pointers to these children, and OnDestroy clears
    // them without deleting anything. LayoutChildren casts the menu, go and clear slots to
    // VXEditButtonItem, so they must keep pointing to that type.
    for (const SEditButtonPlan& button : aButtons) {
        auto* pButton = new VXEditButtonItem(button.pszWindow, button.pszItem);
        if (button.pszTip)
            pButton->SetString(u"Tooltip", Translate(CWString(button.pszTip)));
        // Buttons start hidden; LayoutChildren shows those that get a place.
        pButton->SetInt(u"Visible", 0);
        AddChild(VXWndRef::FromItem(pButton));
        *button.ppSlot = pButton;
    }
}

void VXEdit::OnDestroy()
{
    if (m_hWnd)
        KillTimer(m_hWnd, kVXEditTimerNotify);
    m_spPopup.reset();
    // The caret belongs to the thread's queue and not to the window, so it is destroyed here if an
    // edit is still going on.
    if (editing) {
        DestroyCaret();
        editing = 0;
    }
    // Cleared before the base handler runs, so that anything it sets off finds null, which
    // EnableWindow and LayoutChildren test for, and not a dead button.
    menuButton = clearButton = goButton = dropButton = nullptr;
    m_scrollBars.Forget();
    VXItemHostWnd::OnDestroy();
}

void VXEdit::OnTimer(UINT_PTR nId)
{
    if (nId == kVXEditTimerNotify) {
        OnNotifyTimer();
        return;
    }
    VXItemHostWnd::OnTimer(nId);
}

// ---- Kit window operations

bool VXEdit::EnableWindow(bool bEnable)
{
    const bool bResult = VXItemHostWnd::EnableWindow(bEnable);
    // The state is read back through IsEnabled after the base call and not taken from the
    // argument.
    if (menuButton)
        menuButton->SetInt(u"Enabled", IsEnabled());
    Redraw(0);
    return bResult;
}

CWString VXEdit::GetWindowText() const
{
    return GetText(0);
}

bool VXEdit::SetWindowText(const CWString& strText)
{
    // The new text replaces the whole item list, locked items included, with a single plain item.
    RemoveAllItems();
    AppendItem(strText, 0, kVXEditNotifyNow);
    return true;
}

void VXEdit::SetFont(HFONT hFont, bool bRedraw)
{
    SetFonts(hFont);
    if (m_hWnd) {
        // The message below carries the control's own copy of the font, so the caller may delete
        // hFont as soon as this returns, as OnCreateChildren does.
        InvalidateRect(nullptr, true);
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetNormalFont()), bRedraw ? 1 : 0);
    }
}

VXSize VXEdit::GetIdealSize()
{
    const int nLineHeight = GetLineHeight();
    const int nMinWidth = GetAverageCharWidth(nullptr) * widthInChars;
    // The starting height is one line, or three for a multi-line edit; the text can raise it but
    // not lower it.
    VXSize size(0, nLineHeight * (multiLine ? 3 : 1));
    // A control not laid out yet is laid out once to be measured.
    if (GetVisualLines().empty())
        Layout(VXRect(0, 0, nMinWidth, nLineHeight + 32));
    // What the text covers, from the text area's left and its first line's top.
    const std::vector<VXRect>& arcLines = GetVisualLines();
    const int nLeft = GetTextArea().left;
    for (const VXEditGlyph& glyph : GetGlyphs())
        size.cx = std::max(size.cx, glyph.right - nLeft);
    if (!arcLines.empty())
        size.cy = std::max(size.cy, arcLines.back().bottom - arcLines.front().top);
    size.cx = std::max(size.cx, nMinWidth);
    const VXRect& rcText = GetTextArea();
    int nFrameX = 0;
    int nFrameY = 0;
    // The frame is whatever lies between the control and its text area: a control from 0 to 200
    // with text from 8 to 190 gives 8 + 10 = 18 across. Before the first layout m_rcControl is
    // empty, and the minimums below decide alone.
    if (m_rcControl.Width() > 0) {
        nFrameX = (rcText.left - m_rcControl.left) + (m_rcControl.right - rcText.right);
        nFrameY = (rcText.top - m_rcControl.top) + (m_rcControl.bottom - rcText.bottom);
    }
    if (frameStyle == kVXEditFrameSearch) {
        const CVXSkinning* pSkin = GetSkinning(false);
        nFrameY = std::max(nFrameY, pSkin ? pSkin->GetInt(u"Playerbar::Search", u"PaddingY", 10) : 10);
    } else if (frameStyle == kVXEditFrameStandard) {
        nFrameY = std::max(nFrameY, 8);
    } else {
        // Room for a vertical scroll bar is kept whether or not one shows: with a 17 pixel bar the
        // width grows by at least 27.
        nFrameX = std::max(nFrameX, 5 + 5 + GetSystemMetrics(SM_CXVSCROLL));
        nFrameY = std::max(nFrameY, 3 + 3);
    }
    size.cx += nFrameX;
    size.cy += nFrameY;
    size.cy = std::max(size.cy, GetSkinFrameHeight());
    return size;
}

// ---- Messages

LRESULT VXEdit::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_CHAR:
        // Control characters that arrive as WM_CHAR, such as Backspace (8) and Enter (13), fail
        // the test below and go on to the base procedure, as does everything typed while no edit
        // is active.
        if (editing) {
            const char16_t ch = static_cast<char16_t>(wParam);
            // Beyond ASCII every unit is typed (surrogate halves arrive one by one).
            if ((ch >= 0x20 && std::iswprint(static_cast<wint_t>(ch))) || ch >= 0xA0 || (ch == u'\t' && allowTabs)) {
                InsertText(CWString(ch));
                return 0;
            }
        }
        break;
    case WM_KEYDOWN:
        // AltGr reports as Ctrl plus Alt, so with Alt down the key is not offered to the model,
        // where it could pass for a Ctrl shortcut.
        if (!IsEditKeyDown(VK_MENU)) {
            // The call goes through the model's type so that a method of the same name on the
            // window side cannot be picked.
            VXEditModel* pModel = this;
            if (pModel->OnKeyDown(static_cast<UINT>(wParam), IsEditKeyDown(VK_CONTROL), IsEditKeyDown(VK_SHIFT)))
                return 0;
        }
        break;
    case WM_SYSCOLORCHANGE:
        // A repaint is enough, because UpdateColours fetches the colours anew for each paint.
        Redraw(0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(GetNormalFont());
    default:
        break;
    }
    return VXItemHostWnd::WindowProc(nMessage, wParam, lParam);
}

void VXEdit::OnMouseMove(VXPoint pt)
{
    // While the button is held, only the caret follows the mouse; the anchor stays where the press
    // put it, which is what makes the selection grow.
    if (captured) {
        const VXEditPos pos = HitTest(pt, true);
        if (IsPosValid(pos))
            SetSelectionPos(pos, kVXEditMoveCaret);
        ValidateSelection();
        SetCaretFromSelection();
    }
    VXItemHostWnd::OnMouseMove(pt);
}

void VXEdit::OnLButtonDown(VXPoint pt)
{
    // A press on one of the buttons leaves the selection alone and is handled by the base class.
    if (!ItemAtPoint(pt))
        OnTextMouseDown(pt, HitTest(pt, true));
    VXItemHostWnd::OnLButtonDown(pt);
}

void VXEdit::OnLButtonUp(VXPoint pt)
{
    if (captured) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED before it returns. Capture
        // that has meanwhile passed to another window is left there.
        captured = 0;
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
    }
    VXItemHostWnd::OnLButtonUp(pt);
}

void VXEdit::OnLButtonDblClk(VXPoint pt)
{
    // The first click of the pair has already set the selection, so the word is found from there.
    // Both ends are moved on copies, and the anchor is stored directly because SetSelectionPos is
    // asked to move the caret alone.
    VXEditPos anchor = m_selection.anchor;
    VXEditPos caret = m_selection.caret;
    MoveToStart(kVXEditWord, anchor);
    MoveToEnd(kVXEditWord, caret);
    m_selection.anchor = anchor;
    SetSelectionPos(caret, kVXEditMoveCaret);
    EnsureVisible(anchor);
    ValidateSelection();
    SetCaretFromSelection();
    Redraw(0);
    VXItemHostWnd::OnLButtonDblClk(pt);
}

void VXEdit::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    if (multiLine) {
        // Brings the bar's range and position up to date before the wheel is measured against
        // them.
        UpdateScrollBar();
        int nPos = 0;
        // The delta is a signed 16-bit value carried in an unsigned one: 0xFF88 has to become
        // -120, not 65416.
        if (m_scrollBars.TakeWheel(static_cast<int16_t>(static_cast<uint16_t>(nDelta)), nPos)) {
            scrollY = nPos;
            UpdateScrollBar();
            SetCaretFromSelection();
            Redraw(0);
            return;
        }
    }
    VXItemHostWnd::OnMouseWheel(nDelta, ptClient);
}

void VXEdit::OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    if (m_scrollBars.GetHwnd(SB_VERT)) {
        const int nPos = m_scrollBars.Scroll(SB_VERT, nCode, nPosition);
        if (nPos != scrollY) {
            scrollY = std::max(nPos, 0);
            SetCaretFromSelection();
            // Painted at once, so the text keeps up with the thumb while it is dragged; the wheel
            // handler leaves the repaint to the next WM_PAINT.
            Redraw(1);
        }
    }
    VXItemHostWnd::OnVScroll(nCode, nPosition, refScrollBar);
}

bool VXEdit::OnContextMenu(const VXWndRef&, VXPoint)
{
    POINT pt{};
    GetCursorPos(&pt);
    ShowContextMenu(VXPoint(pt.x, pt.y));
    // A command chosen from the menu may have destroyed the window, so it is checked again before
    // editing starts.
    if (!editing && IsWindow())
        BeginEdit(VXEditPos(), 0);
    return true;
}

void VXEdit::OnSetFocus(const VXWndRef& refLosing)
{
    VXItemHostWnd::OnSetFocus(refLosing);
    if (!editing)
        BeginEdit(VXEditPos(), -1);
}

void VXEdit::OnKillFocus(const VXWndRef& refReceiving)
{
    VXItemHostWnd::OnKillFocus(refReceiving);
    const HWND hReceiving = refReceiving.GetHwnd();
    // Focus that goes to the control's own menu or to one of its child windows does not end the
    // edit, and the parent hears nothing. A null receiver, as when another program takes the
    // focus, counts as leaving.
    if (menuShowing || (hReceiving && (hReceiving == m_hWnd || IsChild(m_hWnd, hReceiving))))
        return;
    if (editing)
        EndEdit(1);
    Redraw(0);
    // The parent is told after EndEdit, so it sees the edit closed. The pointer is converted to
    // VXMessageWnd first because the class has more than one base; the receiver must cast it back
    // to that same type.
    if (const HWND hParent = GetParent(m_hWnd))
        ::SendMessageW(hParent, WM_VX_EDITNOTIFY, VXN_EDIT_KILLFOCUS,
                       reinterpret_cast<LPARAM>(static_cast<VXMessageWnd*>(this)));
}

int VXEdit::GetCursorForPoint(VXPoint pt)
{
    // The go button is asked first since it may name a cursor of its own, with 0 meaning the
    // arrow. Next come the other buttons, then locked items; an empty or read-only edit shows the
    // arrow, and what remains gets the I-beam.
    if (goButton && goButton->GetInt(u"Visible", 1) && goButton->HitTest(pt, true)) {
        const int nCursor = goButton->GetCursor(pt);
        return nCursor ? nCursor : kEditCursorArrow;
    }
    if (ItemAtPoint(pt))
        return kEditCursorArrow;
    const VXEditPos pos = HitTest(pt, false);
    if (const VXEditItem* pItem = GetItem(pos.item); pItem && pItem->locked)
        return kEditCursorHand;
    if (GetItemCount() == 0 || readOnly)
        return kEditCursorArrow;
    return kEditCursorIBeam;
}

bool VXEdit::OnSetCursor(const VXWndRef&, int, UINT)
{
    VXWnd::SetCursorId(GetCursorForPoint(GetCursorClientPos(this)));
    // True keeps the default handling from putting the class cursor back.
    return true;
}

LRESULT VXEdit::OnGetDlgCode()
{
    UINT nCode = kEditDlgCodes;
    // With this code a dialog leaves Enter to the edit instead of pressing its default button. A
    // single-line edit without allowTabs leaves Tab to the dialog for moving the focus.
    if (multiLine)
        nCode |= kEditDlgAllKeys;
    if (allowTabs)
        nCode |= kEditDlgWantTab;
    return nCode;
}

void VXEdit::OnTripleClick(VXPoint pt)
{
    SelectAll();
    VXItemHostWnd::OnTripleClick(pt);
}

CWString VXEdit::GetToolTipText(VXPoint pt)
{
    const VXEditPos pos = HitTest(pt, false);
    if (const VXEditItem* pItem = GetItem(pos.item); pItem && pItem->description.IsNotEmpty())
        return pItem->description;
    return VXItemHostWnd::GetToolTipText(pt);
}

void VXEdit::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // Null is turned away first because it would equal a button slot that is itself null.
    if (!pItem)
        return;
    if (pItem == menuButton) {
        ShowMenuAtButton();
        if (!editing && IsWindow())
            BeginEdit(VXEditPos(), 0);
    } else if (pItem == clearButton) {
        Clear();
    } else if (pItem == goButton) {
        OnGoButton();
    } else if (pItem == dropButton) {
        OnDropButton();
    } else {
        VXItemHostWnd::OnItemClicked(nIndex, pItem);
    }
}

void VXEdit::ShowMenuAtButton()
{
    if (!menuButton)
        return;
    const VXRect& rc = menuButton->GetRect();
    // A button from (10, 4) to (26, 20) opens its menu at (14, 20): 4 in from its left and 8 below
    // its middle.
    POINT pt{rc.left + 4, rc.CenterPoint().y + 8};
    ClientToScreen(m_hWnd, &pt);
    ShowContextMenu(VXPoint(pt.x, pt.y));
}

bool VXEdit::OpenMenuButtonMenu()
{
    if (!menuButtonVisible || !menuButton)
        return false;
    ShowMenuAtButton();
    return true;
}

void VXEdit::SetMenuButtonVisible(bool bVisible)
{
    // The flag is what LayoutChildren reads, so the text moves to make or fill the room at the
    // next layout, not here.
    menuButtonVisible = bVisible ? 1 : 0;
    if (menuButton)
        menuButton->SetInt(u"Visible", menuButtonVisible);
}

void VXEdit::OnTextMouseDown(VXPoint pt, const VXEditPos& pos)
{
    // A locked item takes the click as a whole: no caret is placed and no drag begins.
    if (const VXEditItem* pItem = GetItem(pos.item); pItem && pItem->locked) {
        OnLockedItemClick(pos.item, pt);
        return;
    }
    if (editing) {
        if (IsPosValid(pos))
            SetSelectionPos(pos, IsEditKeyDown(VK_SHIFT) ? kVXEditMoveCaret : kVXEditMoveBoth);
        ValidateSelection();
        SetCaretFromSelection();
        Redraw(0);
    } else {
        BeginEdit(pos, -1);
    }
    // Capture is taken only if the window survived the calls above. It keeps mouse moves coming
    // when a drag leaves the window, and OnLButtonUp gives it back.
    if (!IsWindow())
        return;
    captured = 1;
    SetCapture(m_hWnd);
}

// ---- Model operations bound to the window

void VXEdit::Redraw(int nNow)
{
    if (!IsWindow())
        return;
    // A nonzero argument paints before returning; otherwise the area is marked and painted with
    // the next WM_PAINT, which lets several changes share one paint.
    if (nNow)
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    else
        InvalidateRect(nullptr, true);
}

int VXEdit::NotifyChanged()
{
    // Sent and not posted: the parent's handler has finished before this returns, so callers have
    // to allow for whatever it does to the control.
    if (const HWND hParent = IsWindow() ? GetParent(m_hWnd) : nullptr)
        ::SendMessageW(hParent, WM_VX_EDITNOTIFY, VXN_CHANGED,
                       reinterpret_cast<LPARAM>(static_cast<VXMessageWnd*>(this)));
    return 1;
}

int VXEdit::PrepareScrollBar(VXRect& rcLayout)
{
    if (!IsWindow() || !IsCreated())
        return 1;
    // The rectangle is the caller's layout area itself and not a copy, so room taken from it for a
    // bar is gone for whatever is placed afterwards.
    m_scrollBars.Prepare(m_hWnd, rcLayout, kVXScrollBarNever, multiLine ? kVXScrollBarAlways : kVXScrollBarNever);
    return 1;
}

int VXEdit::UpdateScrollBar()
{
    if (!multiLine)
        return 1;
    const VXRect& rcText = GetTextArea();
    const int nLastBottom = GetVisualLines().empty() ? rcText.top : GetVisualLines().back().bottom;
    // The furthest scroll offset leaves one spare line below the text. With a text area from 4 to
    // 104, 16 pixel lines and ten of them, the last bottom is 164 and the limit is 16 + 164 + 4 -
    // 104 = 80. Text that fits gives a negative number, which becomes 0.
    m_scrollBars.SetScroll(SB_VERT, std::max(0, GetLineHeight() + nLastBottom + rcText.top - rcText.bottom),
                           rcText.Height(), GetLineHeight(), scrollY);
    return 1;
}

// ---- Layout

void VXEdit::PlaceButton(VXLayoutRect& area, VXEditButtonItem* pButton)
{
    // A button the skin has no picture for takes no room.
    if (!pButton->HasPicture())
        return;
    const int nWidth = pButton->GetIdealWidth();
    // The box is cut 4 pixels wider than the button and the button leaves those at its right: with
    // a width of 16 and an area ending at 200, the box is 180 to 200 and the button 180 to 196.
    const VXRect rc = area.CutRightBox(nWidth < 0 ? area.GetArea(1).Width() : nWidth + 4, -1, 0, false, true, false);
    pButton->SetRect(VXRect(rc.left, rc.top, rc.right - 4, rc.bottom));
    pButton->SetInt(u"Visible", 1);
}

void VXEdit::LayoutChildren(VXLayoutRect& area)
{
    // A copy made before anything is cut off. It is kept as m_rcControl, from which GetIdealSize
    // works out the frame.
    VXRect rc = area.GetArea(1);
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    m_rcControl = rc;
    if (frameStyle == kVXEditFrameSearch)
        ShapeWindow(rc);
    else
        Unshape();

    // Rectangles are reset and the two text buttons hidden first, so a button that gets no place
    // this time cannot be drawn or clicked at its old one.
    ResetItemRects();
    for (VXSkinItem* pItem : {clearButton, goButton}) {
        if (pItem)
            pItem->SetInt(u"Visible", 0);
    }
    // The order of the cuts decides the order on screen: the scroll bar is dealt with first, then
    // the drop button at the right, then the margins, the menu button at the left and the go or
    // clear button. The text gets what is left.
    PrepareScrollBar(area.GetArea(1));
    if (ShowsDropButton() && dropButton) {
        int nWidth = GetSystemMetrics(SM_CXHSCROLL);
        if (nWidth < 0)
            nWidth = area.GetArea(1).Width();
        const VXRect rcDrop = area.CutRightBox(nWidth, -1, 0, false, true, false);
        dropButton->SetRect(rcDrop);
        dropButton->SetInt(u"Visible", 1);
    }
    area.InsetLeft(4);
    area.InsetRight(4);
    VXRect rcMenu;
    auto* pMenu = static_cast<VXEditButtonItem*>(menuButton);
    const bool bMenuPlaced = menuButtonVisible && pMenu && pMenu->HasPicture();
    // Only the width is reserved here. The button's height on screen depends on the first text
    // line, which is not known until Layout has run.
    if (bMenuPlaced) {
        rcMenu = area.CutLeftBox(kEditButtonWidth, -1, 2, false, true, false);
        menuButton->SetInt(u"Visible", 1);
    } else {
        area.InsetLeft(2);
    }
    // At most one of the two is placed, the go button first, and neither while there is no text.
    if (HasText()) {
        if (ShowsGoButton() && goButton)
            PlaceButton(area, static_cast<VXEditButtonItem*>(goButton));
        else if (clearButtonOn && ShowsClearButton() && clearButton)
            PlaceButton(area, static_cast<VXEditButtonItem*>(clearButton));
    }
    const int nInset = multiLine ? 4 : 1;
    area.InsetTop(nInset);
    area.InsetBottom(nInset);

    Layout(area.GetArea(1));
    UpdateScrollBar();
    // Centres the menu button on the first line: a line from 5 to 21 and a button 12 high give a
    // top of 5 + (16 - 12) / 2 = 7.
    if (bMenuPlaced && !GetVisualLines().empty()) {
        const VXRect& rcLine = GetVisualLines().front();
        const int nHeight = pMenu->GetIdealHeight();
        const int nTop = rcLine.top + (rcLine.Height() - nHeight) / 2;
        pMenu->SetRect(VXRect(rcMenu.left, nTop, rcMenu.left + pMenu->GetIdealWidth(), nTop + nHeight));
    }
    // The new layout may have moved the caret out of view, so scrolling is settled before the
    // caret is placed.
    EnsureVisible(m_selection.caret);
    SetCaretFromSelection();
    // RelayoutHost sets the flag when it means to invalidate a smaller area itself.
    if (!m_bDeferRedraw)
        Redraw(0);
    OnLayoutDone();
}

void VXEdit::RelayoutHost()
{
    if (!IsWindow()) {
        // Without a window the text is still laid out in its last area, so positions can be asked
        // for.
        Layout(GetTextArea());
        return;
    }
    const bool bPartial = smallChange && IsSelectionEmpty();
    const size_t nOldLineCount = GetVisualLines().size();
    // Copied, because GetTextArea returns the member that the layout is about to overwrite; a
    // reference would compare equal to itself below.
    const VXRect rcOldText = GetTextArea();
    VXLayoutRect area;
    area.InitFromClient(this);
    area.spacing = kVXDefaultLayoutSpacing;
    m_bDeferRedraw = bPartial;
    LayoutChildren(area);
    m_bDeferRedraw = false;
    // A partial repaint holds only if nothing else moved. The first character typed can bring up
    // the clear button, which narrows the text area and shifts everything, so that case repaints
    // the whole window.
    if (!bPartial || VXPoint(scrollX, scrollY) != changeScroll || !(GetTextArea() == rcOldText)) {
        InvalidateRect(nullptr, true);
        return;
    }
    const VXRect rcDirty = GetTypedDirtyRect(nOldLineCount);
    InvalidateRect(&rcDirty, true);
}

VXRect VXEdit::GetTypedDirtyRect(size_t nOldLineCount) const
{
    const VXRect rcClient = GetClientRect();
    const std::vector<VXRect>& arcLines = GetVisualLines();
    const std::vector<VXEditGlyph>& aGlyphs = GetGlyphs();
    // With no lines left there is nothing to narrow the repaint to.
    if (arcLines.empty())
        return rcClient;
    int nCaretLine = 0;
    GetPosX(m_selection.caret, &nCaretLine);
    // Greedy wrapping places a glyph from the glyphs before it alone, so nothing above the
    // word that held the caret moves.
    const int nFirst = std::max(std::min(nCaretLine, changeLine) - 1, 0);
    int nLast = static_cast<int>(arcLines.size()) - 1;
    // A changed line count moves everything below, so the repaint then runs to the last line. With
    // an equal count it ends at the first line feed at or after the caret in the caret's own item,
    // or at the last line when there is none. The search relies on glyphs being ordered by line.
    if (arcLines.size() == nOldLineCount) {
        // The paragraph ends at the next line feed; what follows it stays where it was.
        auto it = std::lower_bound(aGlyphs.begin(), aGlyphs.end(), nCaretLine,
                                   [](const VXEditGlyph& g, int n) { return g.line < n; });
        while (it != aGlyphs.end() &&
               !(it->ch == u'\n' && it->item == m_selection.caret.item && it->offset >= m_selection.caret.offset))
            ++it;
        if (it != aGlyphs.end())
            nLast = it->line;
    }
    VXRect rc(rcClient.left, arcLines[static_cast<size_t>(nFirst)].top - scrollY, rcClient.right,
              arcLines[static_cast<size_t>(nLast)].bottom - scrollY);
    // Reaching the last line also clears the space beneath it down to the window's edge.
    if (nLast == static_cast<int>(arcLines.size()) - 1)
        rc.bottom = rcClient.bottom;
    return rc;
}

void VXEdit::Unshape()
{
    // An empty m_rcShaped means no region is set, which spares an ordinary edit a SetWindowRgn
    // call at each layout.
    if (m_rcShaped.Width() <= 0)
        return;
    SetWindowRgn(m_hWnd, nullptr, TRUE);
    m_rcShaped = VXRect();
}

void VXEdit::ShapeWindow(const VXRect& rc)
{
    // Layout runs often, typing included, so a window that already has its region for this
    // rectangle is left alone.
    if (rc == m_rcShaped)
        return;
    // A skin without the item, or an image that cannot be made, leaves the window unshaped.
    Unshape();
    if (!GetVXEditSkin() && !EditProgramSkinItem(u"PlayerBar", u"Search"))
        return;
    HDC hDC = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = hDC ? CreateCompatibleBitmap(hDC, rc.Width(), rc.Height()) : nullptr;
    if (!hBitmap) {
        if (hDC)
            DeleteDC(hDC);
        return;
    }
    HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    const VXRect rcImage(0, 0, rc.Width(), rc.Height());
    FillEditRect(hDC, rcImage, kVXEditShapeKey);
    const bool bDrawn = EditDrawSkinItem(hDC, u"PlayerBar", u"Search", 0, rcImage);
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    HRGN hRegion = bDrawn ? CreateRegionFromColorKey(hBitmap, kVXEditShapeKey) : nullptr;
    DeleteObject(hBitmap);
    if (!hRegion)
        return;
    OffsetRgn(hRegion, rc.left, rc.top);
    // On success the system owns the region and it must not be deleted or used again; on failure
    // it is still ours to delete.
    if (SetWindowRgn(m_hWnd, hRegion, TRUE))
        m_rcShaped = rc;
    else
        DeleteObject(hRegion);
}

// ---- Painting

void VXEdit::UpdateColours()
{
    // The search frame has one set of colours, while the other frames have separate text and
    // background colours for a disabled control.
    if (frameStyle == kVXEditFrameSearch) {
        textColor = EditProductColour(69);
        selectedTextColor = EditProductColour(70);
        backgroundColor = EditProductColour(71);
        selectionBackgroundColor = EditProductColour(72);
    } else {
        const bool bEnabled = IsEnabled() != 0;
        textColor = EditProductColour(bEnabled ? 24 : 25);
        backgroundColor = EditProductColour(bEnabled ? 27 : 28);
        selectedTextColor = EditProductColour(26);
        selectionBackgroundColor = EditProductColour(30);
    }
    // Mixed from the two colours set above, so it has to come after them.
    cueColor = VXEditCueColour(textColor, backgroundColor);
    hoverColor = kEditHoverColour;
}

bool VXEdit::DrawFrame(VXDrawContext& dc, const VXRect& rc, VXPoint ptCursor)
{
    HDC hDC = dc.GetDC();
    const bool bHot = VXRect::PtInRect(&rc, ptCursor.x, ptCursor.y);
    // Disabled outranks focus and focus outranks hovering; a read-only edit stays at 0 unless
    // disabled. Only the standard frame uses this state: the search frame is drawn with 0, and the
    // painted frame works out its own.
    int nState = 0;
    if (!IsEnabled())
        nState = 3;
    else if (HasFocus() && !readOnly)
        nState = 2;
    else if (bHot && !readOnly)
        nState = 1;
    // A skin without the item leaves the frame undrawn; the text is drawn all the same.
    if (frameStyle == kVXEditFrameStandard)
        EditDrawSkinItem(hDC, u"Frame::Edit", u"Background", nState, rc);
    else if (frameStyle == kVXEditFrameSearch)
        EditDrawSkinItem(hDC, u"PlayerBar", u"Search", 0, rc);
    else
        DrawPaintedFrame(hDC, rc, bHot);
    return true;
}

bool VXEdit::DrawPaintedFrame(HDC hDC, const VXRect& rc, bool bHot)
{
    const bool bEnabled = IsEnabled() != 0;
    if (IVXEditSkin* pSkin = GetVXEditSkin())
        return pSkin->DrawItem(hDC, u"Frame::Edit", u"Background", !bEnabled ? 3 : (bHot ? 1 : 0), rc);
    const bool bComboBox = ShowsDropButton() != 0;
    // An edit with a drop button can make do with either background item, a plain one needs the
    // edit's own. Without them nothing is drawn.
    if (!EditProgramSkinItem(u"Frame::Edit", u"Background") &&
        !(bComboBox && EditProgramSkinItem(u"Frame::ComboBox", u"Background")))
        return false;
    // The drop button draws its own arrow.
    return DrawSkinnedEditFrame(0, hDC, u"", bComboBox, bEnabled, false, bHot, false, false, rc) != 0;
}

bool VXEdit::HasDropButtonPicture() const
{
    return GetVXEditSkin() || EditProgramSkinItem(u"Frame", u"ComboBox");
}

bool VXEdit::ShowsCue()
{
    if (!IsEnabled() || HasFocus())
        return false;
    // An edit without text may hold no items or a single empty one, and both count as empty.
    return GetItemCount() == 0 || (GetItemCount() == 1 && GetItem(0)->text.IsEmpty());
}

void VXEdit::DrawCue(VXDrawContext& dc)
{
    if (!showCue || !ShowsCue())
        return;
    const CWString strCue = GetCueText();
    if (strCue.IsEmpty())
        return;
    HDC hDC = dc.GetDC();
    HGDIOBJ hOld = SelectObject(hDC, IsCueBold(strCue) ? GetBoldFont() : GetNormalFont());
    SetTextColor(hDC, cueColor);
    SetBkMode(hDC, TRANSPARENT);
    RECT rc = GetTextArea().ToRECT();
    // An ampersand in the cue is drawn as it stands, and the single-line flag is what lets
    // DT_VCENTER take effect.
    UINT nFormat = DT_SINGLELINE | DT_NOPREFIX;
    if (cueFormat & 1)
        nFormat |= DT_CENTER;
    if (cueFormat & 4)
        nFormat |= DT_VCENTER;
    DrawTextW(hDC, strCue.GetString(), strCue.GetLength(), &rc, nFormat);
    SelectObject(hDC, hOld);
}

void VXEdit::PaintGlyphs(HDC hDC, const VXRect& rcClient)
{
    const std::vector<VXEditGlyph>& aGlyphs = GetGlyphs();
    const std::vector<VXRect>& arcLines = GetVisualLines();
    if (aGlyphs.empty() || arcLines.empty())
        return;
    const VXPoint ptCursor = GetCursorClientPos(this);
    const VXEditPos hover = HitTest(ptCursor, false);
    // The position is checked before GetItem's result is used, since the cursor may be over no
    // text at all.
    const int nHoverItem = IsPosValid(hover) && GetItem(hover.item)->locked ? hover.item : -1;

    // Only lines that meet the area being painted are visited.
    VXRect rcPaint = rcClient;
    RECT rcClip{};
    if (GetClipBox(hDC, &rcClip) != ERROR) {
        const VXRect rcBox(rcClip);
        VXRect::IntersectRect(&rcClient, &rcBox, &rcPaint);
    }
    const int nTop = rcPaint.top + scrollY;
    const auto itLine = std::upper_bound(arcLines.begin(), arcLines.end(), nTop,
                                         [](int y, const VXRect& rc) { return y < rc.bottom; });
    const int nFirstLine = static_cast<int>(itLine - arcLines.begin());
    auto it = std::lower_bound(aGlyphs.begin(), aGlyphs.end(), nFirstLine,
                               [](const VXEditGlyph& g, int n) { return g.line < n; });

    // Neighbouring characters with the same font, colour and height are gathered into one run and
    // drawn in a single call. nRunEnd is where the next character must start to join it.
    std::u16string strRun;
    int nRunX = 0;
    int nRunEnd = 0;
    int nRunY = 0;
    HFONT hRunFont = nullptr;
    COLORREF crRun = 0;
    const auto flush = [&] {
        if (strRun.empty())
            return;
        SelectObject(hDC, hRunFont);
        SetTextColor(hDC, crRun);
        // Advances are whole pixels: a run draws where its characters laid out.
        ExtTextOutW(hDC, nRunX, nRunY, 0, nullptr, strRun.data(), static_cast<UINT>(strRun.size()), nullptr);
        strRun.clear();
    };
    // The selected range is looked up when the item changes and not for each glyph; -1 matches no
    // item, so the first glyph triggers a lookup.
    int nSelItem = -1;
    int nSelStart = 0;
    int nSelEnd = 0;
    bool bSelItem = false;
    HGDIOBJ hOld = SelectObject(hDC, GetNormalFont());
    SetBkMode(hDC, TRANSPARENT);
    for (; it != aGlyphs.end(); ++it) {
        const VXRect& rcLine = arcLines[static_cast<size_t>(it->line)];
        // Lines run from top to bottom, so the first one below the painted area ends the loop.
        if (rcLine.top - scrollY >= rcPaint.bottom)
            break;
        const int nLeft = it->left - scrollX;
        const int nRight = it->right - scrollX;
        // The second half of a character beyond the BMP is drawn with its first.
        if (IsEditLowSurrogate(it->ch) && !strRun.empty() && IsEditHighSurrogate(strRun.back())) {
            // This comes before the test for glyphs without width, which would otherwise flush the
            // run and drop a second half that has no advance of its own.
            strRun.push_back(it->ch);
            continue;
        }
        if (nRight < rcClient.left || nLeft >= rcClient.right || it->cx <= 0 || it->ch == 0 || it->ch == u'\n' ||
            it->ch == u'\t') {
            flush();
            continue;
        }
        if (it->item != nSelItem) {
            nSelItem = it->item;
            // The range is half open: 2 to 5 colours the characters at offsets 2, 3 and 4.
            // Selection colour wins over hover colour.
            bSelItem = editing && GetItemSelection(it->item, nSelStart, nSelEnd);
        }
        COLORREF cr = textColor;
        if (bSelItem && it->offset >= nSelStart && it->offset < nSelEnd)
            cr = selectedTextColor;
        else if (it->item == nHoverItem)
            cr = hoverColor;
        const HFONT hFont = it->label ? GetBoldFont() : GetNormalFont();
        // Centres the glyph in its line: a height of 16 in a line of 20 starts 2 pixels down.
        const int y = rcLine.top - scrollY + (rcLine.Height() - it->cy) / 2;
        // A gap also ends the run, because text drawn in one call would close it up and shift the
        // characters that follow.
        if (strRun.empty() || hFont != hRunFont || cr != crRun || y != nRunY || nRunEnd != nLeft) {
            flush();
            nRunX = nLeft;
            nRunEnd = nLeft;
            nRunY = y;
            hRunFont = hFont;
            crRun = cr;
        }
        strRun.push_back(it->ch);
        nRunEnd += it->cx;
    }
    // The loop draws a run only when a later glyph breaks it, so the last one is still waiting
    // here.
    flush();
    SelectObject(hDC, hOld);
}

bool VXEdit::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    UpdateColours();
    HDC hDC = dc.GetDC();
    if (!hDC)
        return false;
    if (!DrawFrame(dc, rcClient, ptCursor))
        return true;

    const VXRect& rcText = GetTextArea();
    // The clip to the text area lasts until RestoreDC. The cue and the buttons are drawn after
    // that, since the buttons lie outside the text area.
    dc.SaveDC();
    IntersectClipRect(hDC, rcText.left, rcText.top, rcText.right, rcText.bottom);
    // The selection is filled before the text because the glyphs are drawn with a transparent
    // background on top of it.
    if (editing && !IsSelectionEmpty()) {
        // The caret may stand before the anchor after a backward drag, so the two are put in order
        // first.
        const VXEditPos first = std::min(m_selection.caret, m_selection.anchor);
        const VXEditPos last = std::max(m_selection.caret, m_selection.anchor);
        int nFirstLine = 0;
        int nLastLine = 0;
        const int xFirst = GetPosX(first, &nFirstLine).x - scrollX;
        const int xLast = GetPosX(last, &nLastLine).x - scrollX;
        const std::vector<VXRect>& arcLines = GetVisualLines();
        for (int n = nFirstLine; n <= nLastLine && n < static_cast<int>(arcLines.size()); ++n) {
            const VXRect& rcLine = arcLines[static_cast<size_t>(n)];
            if (rcLine.bottom - scrollY < rcClient.top || rcLine.top - scrollY >= rcClient.bottom)
                continue;
            VXRect rcFill(n == nFirstLine ? xFirst : rcLine.left - scrollX, rcLine.top - scrollY,
                          n == nLastLine ? xLast : rcLine.right - scrollX, rcLine.bottom - scrollY);
            VXRect rcClipped;
            if (VXRect::IntersectRect(&rcFill, &rcText, &rcClipped))
                FillEditRect(hDC, rcClipped, selectionBackgroundColor);
        }
    }
    PaintGlyphs(hDC, rcClient);
    SetCaretFromSelection();
    dc.RestoreDC();
    DrawCue(dc);
    PaintItems(dc, ptCursor);
    return true;
}
