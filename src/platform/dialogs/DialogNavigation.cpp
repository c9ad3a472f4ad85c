// Keyboard navigation in dialogs: Tab order, groups, mnemonics, Enter and Escape.

#include <algorithm>
#include <vector>

#include "core/CharCase.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogInternal.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

// EM_SETSEL: selects an edit control's text when Tab brings the focus to it.
constexpr UINT kDialogEditSetSel = 0x00B1;

DWORD NavigationStyle(HWND hWnd)
{
    return static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE));
}

bool IsNavigable(HWND hWnd)
{
    return IsWindowVisible(hWnd) && IsWindowEnabled(hWnd);
}

// The dialog's controls in Tab order: children in z-order, the children of a
// WS_EX_CONTROLPARENT child in its place (that child itself is no stop).
void CollectNavigationControls(HWND hParent, std::vector<HWND>& ahControls)
{
    for (HWND h = GetWindow(hParent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            // Leaving out a hidden or disabled container here drops its whole subtree, whatever
            // its children's own states say.
            if (IsNavigable(h))
                CollectNavigationControls(h, ahControls);
            continue;
        }
        // Labels, hidden and disabled controls are collected too; callers filter, because a
        // mnemonic search needs the labels.
        ahControls.push_back(h);
    }
}

// The checked radio button of hCtl's group, else hCtl.
HWND CheckedRadioOfGroup(HWND hDlg, HWND hCtl)
{
    if (!(GetControlDlgCode(hCtl) & DLGC_RADIOBUTTON))
        return hCtl;
    // Walks the group until it is back at hCtl. The group walk yields navigable controls or its
    // own argument, so hCtl must itself be navigable for the loop to end; GetNextDlgTabItem checks
    // that first.
    for (HWND h = hCtl;;) {
        if (IsNavigable(h) && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return h;
        h = GetNextDlgGroupItem(hDlg, h, FALSE);
        if (!h || h == hCtl)
            return hCtl;
    }
}

// The character after the single '&' of a text; 0 when there is none.
char16_t MnemonicOf(HWND hWnd)
{
    WCHAR szText[256];
    const int nLength = GetWindowTextW(hWnd, szText, 256);
    // Stopping one short of the end ignores a trailing '&'. A doubled "&&" is skipped as a pair,
    // so "A && &B" gives 'b'.
    for (int i = 0; i + 1 < nLength; ++i) {
        if (szText[i] != u'&')
            continue;
        if (szText[i + 1] != u'&')
            return ToLowerUnit(szText[i + 1]);
        ++i;
    }
    return 0;
}

// Alt+letter (or a letter the focused control does not take): focus and press the control of
// that mnemonic. A label or group box passes the focus to the next control.
bool HandleMnemonic(HWND hDlg, char16_t ch)
{
    const char16_t chLower = ToLowerUnit(ch);
    std::vector<HWND> ahControls;
    CollectNavigationControls(hDlg, ahControls);
    // Search after the focus first, so repeated keys cycle through controls of one letter.
    HWND hFocus = GetFocus();
    auto itStart = std::find(ahControls.begin(), ahControls.end(), hFocus);
    // Puts the focused control last: A B C D with the focus on B is searched as C D A B. When the
    // focus is not in the list the order stays as collected.
    if (itStart != ahControls.end())
        std::rotate(ahControls.begin(), itStart + 1, ahControls.end());
    for (size_t i = 0; i < ahControls.size(); ++i) {
        HWND hCtl = ahControls[i];
        // Only visibility is tested here, since a disabled label may still pass the focus on; the
        // enabled test comes after the label case.
        if (!IsWindowVisible(hCtl) || MnemonicOf(hCtl) != chLower)
            continue;
        const LRESULT nCode = GetControlDlgCode(hCtl);
        if (nCode & DLGC_STATIC) {
            for (size_t j = i + 1; j < ahControls.size(); ++j) {
                HWND hNext = ahControls[j];
                if (IsNavigable(hNext) && !(GetControlDlgCode(hNext) & DLGC_STATIC)) {
                    DialogSetFocus(hDlg, hNext);
                    return true;
                }
            }
            // The letter belonged to a label with nothing after it to focus, and the key still
            // counts as used.
            return true;
        }
        if (!IsWindowEnabled(hCtl))
            continue;
        // Push buttons are clicked without DialogSetFocus, while check boxes and radio buttons
        // below get the focus first and then the click.
        if (nCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            SendMessageW(hCtl, BM_CLICK, 0, 0);
            return true;
        }
        DialogSetFocus(hDlg, hCtl);
        if (nCode & DLGC_BUTTON)
            SendMessageW(hCtl, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// Makes hButton the shown default push button and the others plain ones; hButton null
// gives the mark back to the dialog's own default button.
void MoveDefaultMark(HWND hDlg, HWND hButton)
{
    SDialogState* pState = GetDialogState(hDlg);
    HWND hDefault = hButton;
    // With neither hButton nor a default id, hDefault stays null and each child still marked as
    // default becomes plain.
    if (!hDefault && pState && pState->m_nDefId)
        hDefault = GetDlgItem(hDlg, pState->m_nDefId);
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The style is sent only where a button's present answer differs from what is wanted,
        // which spares the others a redraw.
        const LRESULT nCode = GetControlDlgCode(h);
        if (h != hDefault && (nCode & DLGC_DEFPUSHBUTTON))
            SendMessageW(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        else if (h == hDefault && (nCode & DLGC_UNDEFPUSHBUTTON))
            SendMessageW(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

void PressDefaultButton(HWND hDlg)
{
    HWND hFocus = GetFocus();
    // A focused push button takes precedence over the dialog's default: Enter on a focused Cancel
    // button presses Cancel.
    if (hFocus && IsChild(hDlg, hFocus) && (GetControlDlgCode(hFocus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        PressDialogButton(hDlg, GetDlgCtrlID(hFocus));
        return;
    }
    // The low word is an id only when the high word holds DC_HASDEFID, so both have to be read
    // together.
    const LRESULT lDef = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
    PressDialogButton(hDlg, HIWORD(lDef) == DC_HASDEFID ? LOWORD(lDef) : IDOK);
}

} // namespace

LRESULT GetControlDlgCode(HWND hCtl, MSG* pMsg)
{
    if (!hCtl)
        return 0;
    // The key and the message go along so that a control can answer differently for different
    // keys.
    return SendMessageW(hCtl, WM_GETDLGCODE, pMsg ? pMsg->wParam : 0, reinterpret_cast<LPARAM>(pMsg));
}

void DialogSetFocus(HWND hDlg, HWND hCtl)
{
    if (!hCtl || !IsWindow(hCtl))
        return;
    // One answer decides both the text selection and where the default mark goes.
    const LRESULT nCode = GetControlDlgCode(hCtl);
    if (nCode & DLGC_HASSETSEL)
        SendMessageW(hCtl, kDialogEditSetSel, 0, -1);
    SetFocus(hCtl);
    if (SDialogState* pState = GetDialogState(hDlg))
        pState->m_hFocusSave = hCtl;
    // For a control that is no push button, null returns the mark to the dialog's own default, so
    // the marked button matches what Enter will press.
    MoveDefaultMark(hDlg, nCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON) ? hCtl : nullptr);
}

void PressDialogButton(HWND hDlg, int nId)
{
    HWND hButton = GetDlgItem(hDlg, nId);
    // A missing button does not stop the command: it goes out with a null lParam, so Escape still
    // sends IDCANCEL in a dialog without such a button.
    if (hButton && !IsWindowEnabled(hButton))
        return;
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> ahControls;
    CollectNavigationControls(hDlg, ahControls);
    const int nCount = static_cast<int>(ahControls.size());
    if (nCount == 0)
        return nullptr;
    const auto it = std::find(ahControls.begin(), ahControls.end(), hCtl);
    // A control outside the list starts just beyond one end: -1 steps forward to 0, and with three
    // controls 3 steps back to (3 + 2) % 3 = 2.
    int nIndex = it == ahControls.end() ? (bPrevious ? nCount : -1) : static_cast<int>(it - ahControls.begin());
    // Takes nCount steps, so the last one tests hCtl itself; with no usable stop at all hCtl is
    // returned unchanged.
    for (int nStep = 0; nStep < nCount; ++nStep) {
        // Adding nCount - 1 steps back without a negative operand to %: from 0 of 4 it gives 3.
        nIndex = (nIndex + (bPrevious ? nCount - 1 : 1)) % nCount;
        HWND h = ahControls[static_cast<size_t>(nIndex)];
        if (IsNavigable(h) && (NavigationStyle(h) & WS_TABSTOP))
            return CheckedRadioOfGroup(hDlg, h);
    }
    return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    if (!hCtl || !IsWindow(hCtl) || !IsChild(hDlg, hCtl))
        return nullptr;
    // The group: back to its WS_GROUP control, forward to before the next one.
    HWND hFirst = hCtl;
    // Without a WS_GROUP control before it, the group starts at the first sibling.
    while (!(NavigationStyle(hFirst) & WS_GROUP)) {
        HWND hPrevious = GetWindow(hFirst, GW_HWNDPREV);
        if (!hPrevious)
            break;
        hFirst = hPrevious;
    }
    std::vector<HWND> ahGroup;
    for (HWND h = hFirst; h; h = GetWindow(h, GW_HWNDNEXT)) {
        // hFirst carries WS_GROUP itself as a rule, so only a later control with that style ends
        // the group.
        if (h != hFirst && (NavigationStyle(h) & WS_GROUP))
            break;
        ahGroup.push_back(h);
    }
    const int nCount = static_cast<int>(ahGroup.size());
    int nIndex = static_cast<int>(std::find(ahGroup.begin(), ahGroup.end(), hCtl) - ahGroup.begin());
    // One step fewer than the group has members, so hCtl is not tested again and is the answer
    // when no other member can take the focus.
    for (int nStep = 1; nStep < nCount; ++nStep) {
        nIndex = (nIndex + (bPrevious ? nCount - 1 : 1)) % nCount;
        HWND h = ahGroup[static_cast<size_t>(nIndex)];
        if (IsNavigable(h))
            return h;
    }
    return hCtl;
}

// Keys are offered to navigation first, and whatever it does not use is translated and dispatched
// at the end. Both ways answer TRUE, so a caller must dispatch a message itself only after FALSE;
// doing it after TRUE would deliver the message twice.
BOOL IsDialogMessageW(HWND hDlg, MSG* pMsg)
{
    if (!hDlg || !pMsg || !IsWindow(hDlg))
        return FALSE;
    if (pMsg->hwnd != hDlg && !IsChild(hDlg, pMsg->hwnd))
        return FALSE;
    switch (pMsg->message) {
    case WM_KEYDOWN: {
        // Asks the window the message is for, with the message, before any key is interpreted.
        const LRESULT nCode = GetControlDlgCode(pMsg->hwnd, pMsg);
        if (nCode & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            break;
        switch (pMsg->wParam) {
        case VK_TAB:
            if (nCode & DLGC_WANTTAB)
                break;
            if (HWND hNext = GetNextDlgTabItem(hDlg, GetFocus(), GetKeyState(VK_SHIFT) < 0 ? TRUE : FALSE))
                DialogSetFocus(hDlg, hNext);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (nCode & DLGC_WANTARROWS)
                break;
            const BOOL bPrevious = pMsg->wParam == VK_LEFT || pMsg->wParam == VK_UP ? TRUE : FALSE;
            HWND hNext = GetNextDlgGroupItem(hDlg, GetFocus(), bPrevious);
            // With nowhere to go the arrow is used up; focusing the same control again would
            // reselect an edit's text or click a radio button once more.
            if (!hNext || hNext == GetFocus())
                return TRUE;
            DialogSetFocus(hDlg, hNext);
            // Arrowing onto an automatic radio button chooses it.
            if ((GetControlDlgCode(hNext) & DLGC_RADIOBUTTON) &&
                (NavigationStyle(hNext) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageW(hNext, BM_CLICK, 0, 0);
            return TRUE;
        }
        case VK_RETURN:
            PressDefaultButton(hDlg);
            return TRUE;
        case VK_ESCAPE:
            PressDialogButton(hDlg, IDCANCEL);
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        const LRESULT nCode = GetControlDlgCode(pMsg->hwnd, pMsg);
        if (nCode & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            break;
        const auto ch = static_cast<char16_t>(pMsg->wParam);
        // Tab, Enter and Escape act on WM_KEYDOWN, so their characters are swallowed here instead
        // of reaching a control that did not ask for them.
        if (ch == u'\t' || ch == u'\r' || ch == 0x1B)
            return TRUE;
        // Blanks and control characters are no mnemonics and go on to the control.
        if (ch > u' ' && HandleMnemonic(hDlg, ch))
            return TRUE;
        break;
    }
    case WM_SYSCHAR:
        // No WM_GETDLGCODE question here, so Alt+letter works even while the focused control wants
        // all characters.
        if (HandleMnemonic(hDlg, static_cast<char16_t>(pMsg->wParam)))
            return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(pMsg);
    DispatchMessageW(pMsg);
    return TRUE;
}
