/*
 * Hosts one value editor inside a child window: a plain edit, a combo box, or an edit with a
 * button and a tag list, chosen by the kind number given to Create. The builders make the
 * children, ShowAt places and shows the frame, and the children's notices come back through the
 * On...Notify handlers. These and PreTranslateMessage turn changes, keys, confirmation, cancelling
 * and lost focus into codes that Notify hands to the sink, or else to the parent window. Two flags
 * hold this together: one mutes focus notices while focus is moved on purpose, the other silences
 * the frame once destruction has begun.
 */
#include "ui/framework/kit/UniversalEdit.h"

#include <algorithm>

#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr int kEditFrameIdealWidth = 100;
constexpr int kEditFrameEditChars = 44;
// Counted in text lines: at 16 pixels a line, CreateEdit stores 12 * 16 + 4 = 196 as the ideal
// height, and the floor in GetIdealSize is 6 * 16 = 96.
constexpr int kEditFrameMultiLines = 12;
constexpr int kEditFrameMinMultiLines = 6;
constexpr int kEditFrameTagListMinWidth = 200;

// A function-local static is built on first use, so factories can be registered during start-up of
// other modules without depending on initialisation order.
SVXEditFrameFactories& EditFrameFactories()
{
    static SVXEditFrameFactories s_factories;
    return s_factories;
}

bool EditFrameKeyDown(int nKey)
{
    return GetKeyState(nKey) < 0;
}

} // namespace

// The swap leaves the previous table in the parameter, so the caller gets it back and can restore
// it later.
SVXEditFrameFactories SetVXEditFrameFactories(SVXEditFrameFactories factories)
{
    std::swap(EditFrameFactories(), factories);
    return factories;
}

// The colours are read from the skin once, with -1 as the fallback for a missing entry; a
// read-only frame takes its background from a different key.
VXEditFrame::VXEditFrame(bool bReadOnly) : m_bReadOnly(bReadOnly ? 1 : 0)
{
    if (const CVXSkinning* pSkinning = GetSkinning(false)) {
        m_nTextColour = pSkinning->GetInt(u"Frame::Edit", u"TextColor", -1);
        m_nBackColour = pSkinning->GetInt(u"Frame::Edit", bReadOnly ? u"DisabledBackColor" : u"BackColor", -1);
    }
}

VXEditFrame::~VXEditFrame()
{
    // The window goes first, while the child pointers are still valid for OnDestroy. The child
    // objects are then handed over for deferred deletion; an edit or combo box the frame does not
    // own is left to its owner.
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        Destroy();
    if (m_pEdit && m_bOwnsEdit)
        VXMessageWnd::DeleteWhenIdle(m_pEdit);
    if (m_pButton)
        VXMessageWnd::DeleteWhenIdle(m_pButton);
    if (m_pCombo && m_bOwnsCombo)
        VXMessageWnd::DeleteWhenIdle(m_pCombo);
}

// Kinds 0 and 1 are the single-line and multi-line edit, 2 and 4 the editable and the
// drop-list-only combo box, 3 the tag list, 5 and 6 an editable combo box with multiple or single
// choice. Other numbers create nothing.
bool VXEditFrame::Create(const VXWndRef& refParent, int nKind)
{
    switch (nKind) {
    case 0:
    case 1:
        return CreateEdit(nullptr, nKind == 1, refParent);
    case 2:
    case 4:
        return CreateCombo(nKind == 4, refParent);
    case 3:
        return CreateTagList(refParent);
    case 5:
    case 6:
        return CreateMultiCombo(nKind == 5, refParent);
    default:
        return false;
    }
}

// The window starts with an empty rectangle and without WS_VISIBLE; ShowAt later gives it its
// place and shows it.
bool VXEditFrame::CreateWindowFor(const VXWndRef& refParent)
{
    return VXWnd::Create(this, WS_EX_NOACTIVATE, kVXEditFrameClassName, u"", WS_CHILD | WS_CLIPCHILDREN, 0, nullptr,
                         true, true, VXRect(), refParent);
}

int VXEditFrame::LineHeight() const
{
    return TextLinesHeight(1);
}

// With an external edit the frame only re-parents its window and clears the ownership flag, so
// neither OnDestroy nor the destructor disposes of it. Without one it creates its own. On failure
// m_bCreated stays unset, which keeps LayoutChildren from acting.
bool VXEditFrame::CreateEdit(VXEdit* pExternal, bool bMultiLine, const VXWndRef& refParent)
{
    if (!CreateWindowFor(refParent))
        return false;
    m_nKind = bMultiLine ? 1 : 0;
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    if (pExternal) {
        m_pEdit = pExternal;
        m_bOwnsEdit = 0;
        if (pExternal->GetHwnd())
            ::SetParent(pExternal->GetHwnd(), GetHwnd());
    } else {
        m_pEdit = new VXEdit();
        m_pEdit->readOnly = m_bReadOnly;
        m_pEdit->multiLine = bMultiLine ? 1 : 0;
        m_pEdit->widthInChars = kEditFrameEditChars;
        if (!VXEdit::Create(m_pEdit, VXWndRef::FromWnd(this), false, c_nIdEdit))
            return false;
        VXWndRef::FromWnd(m_pEdit).SetRect(VXRect(rc));
        ::ShowWindow(m_pEdit->GetHwnd(), SW_SHOW);
    }
    const int nLine = LineHeight();
    m_idealSize = VXSize(kEditFrameIdealWidth, bMultiLine ? kEditFrameMultiLines * nLine + 4 : nLine + 4);
    m_bCreated = 1;
    return true;
}

bool VXEditFrame::CreateComboChild(bool bEditable, bool bMultiChoice)
{
    m_pCombo = new VXComboBox();
    if (!VXComboBox::Create(m_pCombo, !bEditable, c_nIdCombo, false, VXWndRef::FromWnd(this)))
        return false;
    // The value list is the combo box's own from now on.
    m_pCombo->SetData(std::make_unique<VXComboValueList>(m_pCombo, bMultiChoice));
    m_pCombo->separator = separator;
    // The combo box takes the font of the frame's parent, so its text matches the surrounding
    // window; a null answer leaves the combo box's own font.
    if (const HWND hParent = ::GetParent(GetHwnd())) {
        if (const auto hFont = reinterpret_cast<HFONT>(::SendMessageW(hParent, WM_GETFONT, 0, 0)))
            m_pCombo->SetFont(hFont, false);
    }
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    VXWndRef::FromWnd(m_pCombo).SetRect(VXRect(rc));
    return true;
}

bool VXEditFrame::CreateCombo(bool bDropListOnly, const VXWndRef& refParent)
{
    if (!CreateWindowFor(refParent))
        return false;
    m_nKind = bDropListOnly ? 4 : 2;
    if (!CreateComboChild(!bDropListOnly, false))
        return false;
    m_idealSize = VXSize(kEditFrameIdealWidth, GetSkinItemMinSize(true, u"Window", u"Frame", u"").cy);
    m_bCreated = 1;
    return true;
}

bool VXEditFrame::CreateMultiCombo(bool bMultiChoice, const VXWndRef& refParent)
{
    if (!CreateWindowFor(refParent))
        return false;
    m_nKind = bMultiChoice ? 5 : 6;
    if (!CreateComboChild(true, bMultiChoice))
        return false;
    RECT rc{};
    ::GetWindowRect(m_pCombo->GetHwnd(), &rc);
    // The height is measured from the combo box window just created, whereas CreateCombo takes it
    // from the skin's minimum frame size.
    m_idealSize = VXSize(kEditFrameIdealWidth, rc.bottom - rc.top);
    m_bCreated = 1;
    return true;
}

// Null for kinds without a combo box. The list stays owned by the combo box, so the pointer must
// not be deleted or kept beyond it.
VXComboData* VXEditFrame::GetValueList() const
{
    return m_pCombo ? m_pCombo->GetData() : nullptr;
}

bool VXEditFrame::CreateTagList(const VXWndRef& refParent)
{
    if (!CreateWindowFor(refParent))
        return false;
    m_nKind = 3;
    m_pEdit = new VXEdit();
    m_pEdit->readOnly = m_bReadOnly;
    if (!VXEdit::Create(m_pEdit, VXWndRef::FromWnd(this), false, c_nIdEdit))
        return false;
    m_pButton = new VXButton();
    m_pButton->Create(Translate(CWString(u"Add New Tag")), static_cast<int>(c_nIdButton), VXWndRef::FromWnd(this));
    // The list window comes from the registered factory. Without one m_hList stays null, and
    // layout, focus and Tab handling all test for that.
    if (EditFrameFactories().fnTagList)
        m_hList = EditFrameFactories().fnTagList(GetHwnd(), c_nIdList);
    m_bCreated = 1;
    return true;
}

void VXEditFrame::SetValueText(const CWString& strText)
{
    // Only the first text set is remembered as the initial value; later calls change the control
    // but not this baseline.
    if (!m_bInitialValueSet) {
        m_bInitialValueSet = 1;
        m_strInitialValue = strText;
    }
    if (m_pCombo)
        m_pCombo->SetSelectionText(strText);
    else if (m_pEdit)
        m_pEdit->SetText(strText, kVXEditNotifyNone);
}

CWString VXEditFrame::GetValueText() const
{
    if (m_pCombo)
        return m_pCombo->GetSelectionText();
    return m_pEdit ? m_pEdit->GetText(0) : CWString();
}

VXSize VXEditFrame::GetIdealSize()
{
    VXSize size = m_idealSize;
    // An edit may enlarge the stored size but not shrink it. The combo box branch below instead
    // replaces the stored size with the value list's.
    if ((m_nKind == 0 || m_nKind == 1) && m_pEdit) {
        const VXSize edit = m_pEdit->GetIdealSize();
        size.cx = std::max(size.cx, edit.cx);
        size.cy = std::max(size.cy, edit.cy);
        if (m_nKind == 1)
            size.cy = std::max(size.cy, kEditFrameMinMultiLines * LineHeight());
    } else if (m_pCombo) {
        size = m_pCombo->GetData()->GetIdealSize();
    } else if (m_nKind == 3) {
        // The list's own ideal size: its rows' extent.
        VXSize list(0, 0);
        // A handle that maps to no kit window leaves the list at 0 by 0, so the width falls back
        // to the 200-pixel minimum; a list 260 wide gives 260.
        if (auto* pList = m_hList ? dynamic_cast<VXBasicWnd*>(KitObjectFromHandle(m_hList)) : nullptr)
            list = pList->GetIdealSize();
        size.cx = std::max(list.cx, kEditFrameTagListMinWidth);
        size.cy = list.cy + GetSkinFrameHeight() + TextLinesHeightPadded(1) + 5;
    }
    return size;
}

void VXEditFrame::ShowAt(const VXRect& rc, bool bTakeFocus)
{
    ::SetWindowPos(GetHwnd(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER);
    ::ShowWindow(GetHwnd(), SW_SHOW);
    // The children are placed in the frame's client coordinates, so the area is built from the
    // size alone and starts at the origin, not at rc's position.
    VXLayoutRect area;
    area.InitFromSize(rc.Width(), rc.Height());
    LayoutChildren(area);
    if (!bTakeFocus)
        return;
    TakeFocus();
    if (m_nKind == 4 && m_pCombo)
        m_pCombo->ShowDropDown(true, -1);
}

void VXEditFrame::TakeFocus()
{
    // Focus already inside stays where it is: moving it through the frame again would end the
    // edit and begin it anew with the text selected, and the next key would replace the typing.
    const HWND hFocus = ::GetFocus();
    if (hFocus && ::IsChild(GetHwnd(), hFocus))
        return;
    // While this is set IsFocusOutside answers false, so focus passing through the frame to the
    // child in OnSetFocus is not reported as having left.
    m_bSuppressFocusNotices = 1;
    ::SetFocus(GetHwnd());
    m_bSuppressFocusNotices = 0;
}

void VXEditFrame::OnSetFocus(const VXWndRef& refLosing)
{
    // The frame does not keep focus itself. The edit comes before the list, so a tag list starts
    // in its text field.
    if (m_pEdit && m_pEdit->GetHwnd())
        ::SetFocus(m_pEdit->GetHwnd());
    else if (m_hList)
        ::SetFocus(m_hList);
    else if (m_pCombo)
        ::SetFocus(m_pCombo->GetHwnd());
    VXSkinWnd::OnSetFocus(refLosing);
}

// Answers what the sink or, without a sink, the parent window returns; 0 when nobody can be asked.
// The m_bDestroyed test also swallows notices caused by the focus move in OnDestroy.
int VXEditFrame::Notify(int nCode, int nKey)
{
    if (m_bDestroyed)
        return 0;
    // The owner reads the value: text typed just now becomes the combo box's selection first.
    if (m_pCombo)
        m_pCombo->ReportPendingChange();
    if (sink)
        return sink->OnEditFrameNotify(this, nCode, nKey);
    const HWND hParent = GetHwnd() ? ::GetParent(GetHwnd()) : nullptr;
    if (!hParent)
        return 0;
    return static_cast<int>(::SendMessageW(hParent, WM_UNIVERSAL_EDIT_NOTIFY, static_cast<WPARAM>(nCode), nKey));
}

// True means the key is used up; false lets it go on to the focused child. The kind decides which
// keys the child needs for itself and which go to the owner.
bool VXEditFrame::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || m_bDestroyed)
        return VXSkinWnd::PreTranslateMessage(pMsg);
    const int nKey = static_cast<int>(pMsg->wParam);
    const bool bDropped = m_pCombo && m_pCombo->IsDroppedDown();
    switch (nKey) {
    case VK_TAB: {
        const HWND hFocus = ::GetFocus();
        // In a tag list Tab steps from the edit to the list and Shift+Tab back. At either end the
        // key falls through to the owner, and is used up only if the owner answers non-zero.
        if (m_nKind == 3 && m_pEdit && m_hList) {
            if (EditFrameKeyDown(VK_SHIFT) && hFocus == m_hList) {
                ::SetFocus(m_pEdit->GetHwnd());
                return true;
            }
            if (!EditFrameKeyDown(VK_SHIFT) && hFocus == m_pEdit->GetHwnd()) {
                ::SetFocus(m_hList);
                return true;
            }
        }
        return Notify(c_nCodeKey, nKey) != 0;
    }
    case VK_RETURN:
        if (m_nKind == 1)
            return false;
        // Ctrl+Enter reaches the owner as a key and does not end the edit; for kinds 3, 5 and 6 it
        // confirms like plain Enter.
        if (EditFrameKeyDown(VK_CONTROL) && (m_nKind == 0 || m_nKind == 2 || m_nKind == 4)) {
            Notify(c_nCodeKey, nKey);
            return true;
        }
        // The reason is stored before the notice, so the owner can read it while handling the end
        // of the edit.
        m_nEndReason = c_nEndConfirmed;
        Notify(c_nCodeEnded, 0);
        return true;
    case VK_ESCAPE:
        // With the list open, Esc only closes it; a further Esc then cancels the edit.
        if (bDropped) {
            // Closed as Esc in the list closes it: the earlier choice stays.
            m_pCombo->GetData()->accept = 0;
            m_pCombo->ShowDropDown(false, -1);
            return true;
        }
        m_nEndReason = c_nEndCancelled;
        Notify(c_nCodeEnded, 0);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (m_nKind == 1)
            return false;
        Notify(c_nCodeKey, nKey);
        return true;
    case VK_END:
    case VK_HOME:
        // Without Ctrl these keys stay with the child for moving the caret; a multi-line edit
        // keeps them even with Ctrl.
        if (m_nKind == 1 || !EditFrameKeyDown(VK_CONTROL))
            return false;
        Notify(c_nCodeKey, nKey);
        return true;
    case VK_UP:
    case VK_DOWN:
        // The multi-line edit, the tag list and the drop-list-only combo box use the arrows
        // themselves.
        if (m_nKind != 0 && m_nKind != 2 && m_nKind != 5 && m_nKind != 6)
            return false;
        // Shift (selecting in the combo box's list) and an open list keep the key.
        if (m_pCombo && (bDropped || EditFrameKeyDown(VK_SHIFT)))
            return false;
        Notify(c_nCodeKey, nKey);
        return true;
    default:
        return false;
    }
}

void VXEditFrame::LayoutChildren(VXLayoutRect& area)
{
    const VXRect rc = area.GetArea(1);
    // Skips empty and unchanged areas. A call before creation has finished returns without
    // recording the rectangle, so the same rectangle is still laid out later.
    if (rc.Width() <= 0 || rc.Height() <= 0 || !m_bCreated || rc == m_rcLayout)
        return;
    m_rcLayout = rc;
    if (m_nKind == 0 || m_nKind == 1) {
        if (m_pEdit)
            VXWndRef::FromWnd(m_pEdit).SetRect(rc);
        return;
    }
    if (m_pCombo) {
        ::SetWindowPos(m_pCombo->GetHwnd(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return;
    }
    if (m_nKind != 3)
        return;
    VXLayoutRect rest;
    rest.Init(rc);
    if (m_pEdit)
        PlaceChild(rest, 2, VXWndRef::FromWnd(m_pEdit), EWidth::Full);
    VXRect rcRest = rest.GetArea(1);
    // Leaves one pixel free at the left, right and bottom for the border PaintContent draws: a
    // rest of (0, 20, 200, 100) becomes (1, 20, 199, 99).
    rcRest = VXRect(rcRest.left + 1, rcRest.top, rcRest.right - 1, rcRest.bottom - 1);
    VXLayoutRect rows;
    rows.Init(rcRest);
    if (m_pButton)
        PlaceChild(rows, 2, VXWndRef::FromWnd(m_pButton), EWidth::Ideal);
    if (m_hList)
        VXWndRef::FromHwnd(m_hList).SetRect(rows.GetArea(1));
}

// Only the tag list paints here: a filled background, then four one-pixel strips as the border.
// Right and bottom edges are exclusive, so in a client 200 wide the right strip runs from 199 to
// 200.
bool VXEditFrame::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    if (m_nKind != 3)
        return false;
    dc.FillRect(rcClient, static_cast<COLORREF>(GetProductInfoInt(5)));
    const COLORREF crFrame = static_cast<COLORREF>(GetProductInfoInt(3));
    dc.FillRect(VXRect(rcClient.left, rcClient.top, rcClient.right, rcClient.top + 1), crFrame);
    dc.FillRect(VXRect(rcClient.left, rcClient.bottom - 1, rcClient.right, rcClient.bottom), crFrame);
    dc.FillRect(VXRect(rcClient.left, rcClient.top, rcClient.left + 1, rcClient.bottom), crFrame);
    dc.FillRect(VXRect(rcClient.right - 1, rcClient.top, rcClient.right, rcClient.bottom), crFrame);
    return true;
}

// Focus on the frame or on a descendant counts as inside. GetFocus gives null when another
// thread's window has the focus, and that counts as outside.
bool VXEditFrame::IsFocusOutside() const
{
    if (m_bSuppressFocusNotices)
        return false;
    const HWND hFocus = ::GetFocus();
    return hFocus != GetHwnd() && !(hFocus && ::IsChild(GetHwnd(), hFocus));
}

void VXEditFrame::OnReportNotify(VXMessageWnd* pSender, UINT nCode)
{
    if (nCode == 3 && IsFocusOutside())
        Notify(c_nCodeFocusLeft, 0);
    VXSkinWnd::OnReportNotify(pSender, nCode);
}

void VXEditFrame::OnEditNotify(VXMessageWnd* pSender, UINT nCode)
{
    // Edit notices are translated only for the kinds with an edit of their own; combo box kinds
    // report through OnComboNotify.
    if (m_nKind == 0 || m_nKind == 1 || m_nKind == 3) {
        if (nCode == VXN_CHANGED)
            Notify(c_nCodeChanged, 0);
        else if (nCode == VXN_EDIT_KILLFOCUS && IsFocusOutside())
            Notify(c_nCodeFocusLeft, 0);
    }
    VXSkinWnd::OnEditNotify(pSender, nCode);
}

void VXEditFrame::OnComboNotify(VXMessageWnd* pSender, UINT nCode)
{
    if (nCode == VXN_CHANGED)
        Notify(c_nCodeChanged, 0);
    else if (nCode == VXN_COMBO_DROPDOWN)
        Notify(c_nCodeDropDown, 0);
    else if (nCode == VXN_COMBO_KILLFOCUS && IsFocusOutside())
        Notify(c_nCodeFocusLeft, 0);
    VXSkinWnd::OnComboNotify(pSender, nCode);
}

void VXEditFrame::OnCommand(UINT nId)
{
    if (nId == c_nIdButton) {
        OnAddTag();
        return;
    }
    VXSkinWnd::OnCommand(nId);
}

void VXEditFrame::OnDestroy()
{
    // A repeated call goes straight to the base class, so the children are torn down once.
    if (m_bDestroyed) {
        VXSkinWnd::OnDestroy();
        return;
    }
    // Set before focus moves to the parent, since that move makes the children report lost focus
    // and the owner must not hear from a frame being destroyed.
    m_bDestroyed = 1;
    const HWND hFocus = ::GetFocus();
    const HWND hParent = ::GetParent(GetHwnd());
    if (hParent && hFocus && (hFocus == GetHwnd() || ::IsChild(GetHwnd(), hFocus)))
        ::SetFocus(hParent);
    if (m_pEdit && m_pEdit->GetHwnd() && m_bOwnsEdit)
        m_pEdit->Destroy();
    if (m_hList && ::IsWindow(m_hList))
        ::DestroyWindow(m_hList);
    // Cleared because this is a bare handle; the child objects remain until the destructor
    // releases them.
    m_hList = nullptr;
    if (m_pButton && m_pButton->GetHwnd())
        m_pButton->Destroy();
    if (m_pCombo && m_pCombo->GetHwnd())
        m_pCombo->Destroy();
    VXSkinWnd::OnDestroy();
}
