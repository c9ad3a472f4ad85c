// The "ComboBox" control: the field, its drop-down list and the notices between them.

#include "platform/controls/ComboBox.h"

#include <algorithm>
#include <string>

#include "platform/controls/ControlFontDC.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBoxControl.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

constexpr int kComboDefaultMinVisible = 30;
// Added to the font's line height to get the field height, so a 16-pixel line makes a 22-pixel
// field. CB_SETITEMHEIGHT and CB_GETITEMHEIGHT add and subtract the same amount for index -1, so
// callers deal in heights without the padding.
constexpr int kComboFieldPadding = 6; // the sunken edge and a pixel of air, top and bottom

// How CloseUp ends a drop: Ok commits the highlighted row, Cancel restores the committed row and
// sends CBN_SELENDCANCEL, and Quiet restores it without that notice. CBN_CLOSEUP follows in each
// case.
enum class EComboClose { Ok, Cancel, Quiet };

} // namespace

// Joins a fixed-height field, an optional edit child and a popup list into one control. The items
// and the current row live in the list, so CB_ messages are mostly translated to LB_ messages.
// Rows reach the field through Commit, which sets m_nCommitted, the list's selection and the edit
// text together but tells the parent nothing; callers send CBN_SELCHANGE when the user made the
// choice. Keys come in from the control itself or from the subclassed edit, and both routes meet
// in OnKey. Drop and CloseUp are the two places that change m_bDropped.
class CComboBoxControl final : public CStandardControl {
public:
    explicit CComboBoxControl(HWND hWnd) : CStandardControl(hWnd) {}

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // From the edit child's procedure (keys the combo box takes, focus leaving).
    bool OnEditKey(UINT nMessage, WPARAM nKey);
    // Called for a focus loss of either the control or its edit child. Moves between the control's
    // own windows are ignored, so the parent sees the whole as one focus holder.
    void OnFocusLeaving(HWND hNewFocus);
    bool IsDropped() const { return m_bDropped; }

private:
    LRESULT OnCreate(const CREATESTRUCTW* pCreate);
    LRESULT OnComboMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
    void OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT ForwardOwnerDraw(UINT nMessage, LPARAM lParam);
    // Returns true when the key was consumed. On false the caller lets default processing, or the
    // edit child, have it.
    bool OnKey(UINT nMessage, WPARAM nKey);
    void OnLButtonDown();
    void OnSetFocus();
    void OnPaint();
    void Drop();
    void CloseUp(EComboClose eClose);
    // The selection the parent knows becomes nIndex; the field shows it.
    void Commit(int nIndex);
    void ShowSelectionText();
    void Layout();
    RECT ButtonRect() const;
    RECT ItemRect() const;
    // The low two style bits hold the combo box kind, and only the drop-down list kind goes
    // without an edit. This reads the style, while m_hEdit tells whether the child has been
    // created.
    bool HasEdit() const { return (Style() & 3) != CBS_DROPDOWNLIST; }
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    LRESULT List(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return SendMessageW(m_hList, nMessage, wParam, lParam);
    }

    HWND m_hList = nullptr;
    HWND m_hEdit = nullptr;
    // Full height of the window, padding included. Set it before resizing the window:
    // WM_WINDOWPOSCHANGING forces the height to this value and takes anything taller as room for
    // the list.
    int m_nFieldHeight = 20;
    int m_nDropHeight = 0; // the list's room as the creator or a resize gave it
    int m_nMinVisible = kComboDefaultMinVisible;
    // The row the parent has been told of or has set, -1 for none. While the list is open its own
    // selection may run ahead of this; CloseUp compares the two to decide whether to send
    // CBN_SELCHANGE, and restores this one on a cancel.
    int m_nCommitted = -1;
    bool m_bDropped = false;
    // True between CBN_SETFOCUS and CBN_KILLFOCUS, so that each is sent once however the focus
    // moves between the control and its edit.
    bool m_bFocused = false;
    // Set while ShowSelectionText writes the edit, so that the edit's notices for that change are
    // not passed on as typing by the user.
    bool m_bSettingText = false;
};

namespace {

// Gives null when the parent is not a combo box control, and the edit procedure then acts as a
// plain edit.
CComboBoxControl* ComboOfEdit(HWND hEdit)
{
    return dynamic_cast<CComboBoxControl*>(CStandardControl::FromHandle(GetParent(hEdit)));
}

// The edit child's procedure: the combo box takes its opening keys, and Enter / Escape
// while the list is open, and hears where the focus goes.
LRESULT ComboEditProcedure(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The edit class's own procedure is looked up for each message, so nothing has to be stored
    // per window when the edit is subclassed.
    WNDCLASSW wc{};
    GetClassInfoW(nullptr, u"Edit", &wc);
    CComboBoxControl* pCombo = ComboOfEdit(hWnd);
    if (pCombo && (nMessage == WM_KEYDOWN || nMessage == WM_SYSKEYDOWN) && pCombo->OnEditKey(nMessage, wParam))
        return 0;
    // With the list open, Enter and Escape must reach the edit and not the dialog's default and
    // cancel buttons, so the edit asks for all keys on top of what it normally wants.
    if (pCombo && nMessage == WM_GETDLGCODE && pCombo->IsDropped())
        return CallWindowProcW(wc.lpfnWndProc, hWnd, nMessage, wParam, lParam) | DLGC_WANTALLKEYS;
    // The edit handles its focus loss first; only then may the combo box close the list and notify
    // the parent.
    const LRESULT nResult = CallWindowProcW(wc.lpfnWndProc, hWnd, nMessage, wParam, lParam);
    if (pCombo && nMessage == WM_KILLFOCUS)
        pCombo->OnFocusLeaving(reinterpret_cast<HWND>(wParam));
    return nResult;
}

} // namespace

void RegisterComboBoxControl()
{
    // CS_DBLCLKS turns the second press of a quick pair into WM_LBUTTONDBLCLK, which is why
    // WindowProc treats that message like WM_LBUTTONDOWN. Otherwise fast clicking would miss every
    // other toggle.
    RegisterStandardControlClass<CComboBoxControl>(u"ComboBox", CS_DBLCLKS | CS_PARENTDC);
}

LRESULT CComboBoxControl::OnCreate(const CREATESTRUCTW* pCreate)
{
    // Taken before the scroll bar bits are stripped from the window. The list and edit styles
    // below are derived from this copy.
    const DWORD dwStyle = Style();
    // The scroll bar styles are the list's: the field has none.
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(dwStyle & ~(WS_VSCROLL | WS_HSCROLL)));
    m_nFieldHeight = CControlFontDC(GetFont()).LineHeight() + kComboFieldPadding;
    // The creation height covers field and list together: a height of 200 with a 22-pixel field
    // leaves 178 for the list. A height no larger than the field gives 0, which Drop reads as no
    // limit set by the creator.
    m_nDropHeight = pCreate ? std::max(0, pCreate->cy - m_nFieldHeight) : 0;
    DWORD dwListStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_COMBOBOX | LBS_NOINTEGRALHEIGHT;
    if (dwStyle & CBS_SORT)
        dwListStyle |= LBS_SORT;
    // Both owner-draw kinds become a fixed-height list, so one row height serves for all items.
    // CB_SETITEMHEIGHT and CB_GETITEMHEIGHT rely on this and ignore which item was named.
    if (dwStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
        dwListStyle |= LBS_OWNERDRAWFIXED;
    if (dwStyle & CBS_HASSTRINGS)
        dwListStyle |= LBS_HASSTRINGS;
    // The list is a popup so that it can extend past the combo box and its parent.
    // WS_EX_NOACTIVATE keeps a click on it from activating it, which would take the focus from the
    // field and close the list.
    m_hList = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"ComboLBox", u"", dwListStyle, 0, 0,
                              pCreate ? pCreate->cx : 100, 100, m_hWnd, nullptr, nullptr, m_hWnd);
    // A result of -1 from WM_CREATE makes the window's creation fail.
    if (!m_hList)
        return -1;
    if (HasEdit()) {
        DWORD dwEditStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (dwStyle & CBS_UPPERCASE)
            dwEditStyle |= ES_UPPERCASE;
        if (dwStyle & CBS_LOWERCASE)
            dwEditStyle |= ES_LOWERCASE;
        m_hEdit = CreateWindowExW(0, u"Edit", pCreate && pCreate->lpszName ? pCreate->lpszName : u"", dwEditStyle, 0, 0,
                                  10, 10, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kComboEditId)), nullptr,
                                  nullptr);
        if (!m_hEdit)
            return -1;
        // Subclassed only after creation, so the messages sent while the edit is being created go
        // straight to the edit class.
        SetWindowLongPtrW(m_hEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProcedure));
    }
    RECT rc{};
    GetWindowRect(m_hWnd, &rc);
    // Shrinks the window to the field. As m_nFieldHeight is already final, WM_WINDOWPOSCHANGING
    // sees an equal height and leaves the m_nDropHeight worked out above alone.
    SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, m_nFieldHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Layout();
    return 0;
}

LRESULT CComboBoxControl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
        // The list is a popup, not a child, so it is destroyed here explicitly. Clearing the
        // handle also makes a later Drop return at once.
        if (m_hList)
            DestroyWindow(m_hList);
        m_hList = nullptr;
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // The window keeps the field's height; a taller size is the list's room.
        auto* pPos = reinterpret_cast<WINDOWPOS*>(lParam);
        // With a 22-pixel field, a resize to 200 stores 178 as list room and goes through as 22. A
        // resize to 10 is also turned into 22 but leaves the stored room as it was.
        if (pPos && !(pPos->flags & SWP_NOSIZE) && pPos->cy != m_nFieldHeight) {
            if (pPos->cy > m_nFieldHeight)
                m_nDropHeight = pPos->cy - m_nFieldHeight;
            pPos->cy = m_nFieldHeight;
        }
        return 0;
    }
    case WM_SIZE:
        Layout();
        return 0;
    case WM_SETFONT:
        CStandardControl::WindowProc(nMessage, wParam, lParam);
        if (m_hEdit)
            SendMessageW(m_hEdit, WM_SETFONT, wParam, FALSE);
        SendMessageW(m_hList, WM_SETFONT, wParam, FALSE);
        m_nFieldHeight = CControlFontDC(GetFont()).LineHeight() + kComboFieldPadding;
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        Layout();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // OnPaint fills the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_ENABLE:
        if (m_hEdit)
            EnableWindow(m_hEdit, wParam != 0);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Arrows and characters are wanted at all times, for moving the selection and for
        // type-ahead. Enter, Escape and the rest are claimed only while the list is open, so a
        // closed combo box leaves them to the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_bDropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        OnSetFocus();
        return 0;
    case WM_KILLFOCUS:
        OnFocusLeaving(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return OnKey(nMessage, wParam) ? 0 : Default(nMessage, wParam, lParam);
    case WM_CHAR:
        if (!HasEdit() && wParam >= 0x20)
            List(WM_CHAR, wParam, lParam); // type-ahead in the list
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLButtonDown();
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel distance is signed, hence the cast to short: 120 moves up a row, -120 (0xFF88)
        // moves down one. Each message moves one row whatever its distance, and goes through OnKey
        // so that the parent is notified as for an arrow key.
        if (!m_bDropped)
            OnKey(WM_KEYDOWN, static_cast<short>(HIWORD(wParam)) > 0 ? VK_UP : VK_DOWN);
        return 0;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM:
        return ForwardOwnerDraw(nMessage, lParam);
    case kComboListPicked:
        // The picked row becomes the list's selection first, because CloseUp reads the row to
        // commit from there.
        List(LB_SETCURSEL, wParam);
        CloseUp(EComboClose::Ok);
        return 0;
    case kComboListCancelled:
        CloseUp(EComboClose::Cancel);
        return 0;
    case WM_SETTEXT: {
        const auto* psz = reinterpret_cast<LPCWSTR>(lParam);
        if (m_hEdit)
            return SetWindowTextW(m_hEdit, psz);
        // Without an edit the text can only be that of an item, so setting it selects the exact
        // match. No match, or a null text, gives LB_ERR (-1), and Commit then clears the
        // selection.
        const LRESULT nFound = psz ? List(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam) : LB_ERR;
        Commit(static_cast<int>(nFound));
        return nFound == LB_ERR ? CB_ERR : TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (m_hEdit)
            return SendMessageW(m_hEdit, nMessage, wParam, lParam);
        const int nSel = static_cast<int>(List(LB_GETCURSEL));
        std::u16string str;
        if (nSel >= 0) {
            // One unit more than the text length leaves room for the terminator LB_GETTEXT writes.
            // The second resize cuts the string to the length returned; the max turns an LB_ERR of
            // -1 into an empty string.
            str.resize(static_cast<size_t>(std::max<LRESULT>(0, List(LB_GETTEXTLEN, nSel))) + 1);
            str.resize(static_cast<size_t>(
                std::max<LRESULT>(0, List(LB_GETTEXT, nSel, reinterpret_cast<LPARAM>(str.data())))));
        }
        if (nMessage == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(str.size());
        auto* pBuffer = reinterpret_cast<WCHAR*>(lParam);
        if (!pBuffer || wParam == 0)
            return 0;
        // wParam counts the terminator. For "Berlin" and a buffer of 4, three units and a null are
        // written and 3 is returned.
        const size_t nCopy = std::min<size_t>(str.size(), wParam - 1);
        std::copy_n(str.data(), nCopy, pBuffer);
        pBuffer[nCopy] = 0;
        return static_cast<LRESULT>(nCopy);
    }
    default:
        if ((nMessage >= CB_GETEDITSEL && nMessage <= CB_GETCOMBOBOXINFO) || nMessage == CB_SETMINVISIBLE ||
            nMessage == CB_GETMINVISIBLE)
            return OnComboMessage(nMessage, wParam, lParam);
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

LRESULT CComboBoxControl::OnComboMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case CB_ADDSTRING:
        return List(LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING:
        return List(LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        const LRESULT nResult = List(LB_DELETESTRING, wParam);
        // Deleting a row can shift or drop the selection, so the index is read back from the list.
        // Commit is not used here, so text in the edit stays as it is.
        m_nCommitted = static_cast<int>(List(LB_GETCURSEL));
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return nResult;
    }
    case CB_RESETCONTENT:
        List(LB_RESETCONTENT);
        Commit(-1);
        return CB_OKAY;
    case CB_GETCOUNT:
        return List(LB_GETCOUNT);
    case CB_GETCURSEL:
        return List(LB_GETCURSEL);
    case CB_SETCURSEL: {
        const int nIndex = static_cast<int>(wParam);
        const bool bValid = nIndex >= 0 && nIndex < List(LB_GETCOUNT);
        // An index out of range, -1 included, clears the selection and returns CB_ERR. No
        // CBN_SELCHANGE is sent, since the parent made the change itself.
        Commit(bValid ? nIndex : -1);
        return bValid ? nIndex : CB_ERR;
    }
    case CB_GETLBTEXT:
        return List(LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return List(LB_GETTEXTLEN, wParam);
    case CB_FINDSTRING:
        return List(LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return List(LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        const LRESULT nFound = List(LB_FINDSTRING, wParam, lParam);
        if (nFound != LB_ERR)
            Commit(static_cast<int>(nFound));
        return nFound;
    }
    case CB_GETITEMDATA:
        return List(LB_GETITEMDATA, wParam);
    case CB_SETITEMDATA:
        return List(LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX:
        return List(LB_GETTOPINDEX);
    case CB_SETTOPINDEX:
        return List(LB_SETTOPINDEX, wParam);
    case CB_INITSTORAGE:
        return List(LB_INITSTORAGE, wParam, lParam);
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop();
        else
            CloseUp(EComboClose::Quiet);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return m_bDropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT rc{};
        GetWindowRect(m_hWnd, &rc);
        rc.bottom = rc.top + m_nFieldHeight + std::max(m_nDropHeight, static_cast<int>(List(LB_GETITEMHEIGHT)));
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = rc;
        return TRUE;
    }
    case CB_SETITEMHEIGHT: {
        const int nHeight = LOWORD(lParam);
        if (nHeight == 0 || nHeight > 255)
            return CB_ERR;
        if (static_cast<int>(wParam) == -1) {
            // The new height must be stored before the window is resized. With the old one still
            // in place, going from 22 to 30 would be forced back to 22 and the 8 extra pixels
            // recorded as list room.
            m_nFieldHeight = nHeight + kComboFieldPadding;
            SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
            RECT rc{};
            GetWindowRect(m_hWnd, &rc);
            SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, m_nFieldHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            Layout();
            return CB_OKAY;
        }
        return List(LB_SETITEMHEIGHT, 0, lParam);
    }
    case CB_GETITEMHEIGHT:
        return static_cast<int>(wParam) == -1 ? m_nFieldHeight - kComboFieldPadding : List(LB_GETITEMHEIGHT);
    case CB_GETEDITSEL:
        if (!m_hEdit)
            return CB_ERR;
        return SendMessageW(m_hEdit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
        if (!m_hEdit)
            return CB_ERR;
        // Both ends are 16-bit values in lParam. The casts to short keep the sign, so 0xFFFF
        // arrives as -1 and keeps its special meaning for EM_SETSEL.
        SendMessageW(m_hEdit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                     static_cast<short>(HIWORD(lParam)));
        return TRUE;
    case CB_LIMITTEXT:
        if (!m_hEdit)
            return CB_ERR;
        SendMessageW(m_hEdit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_SETMINVISIBLE:
        // Drop uses this value as the upper bound of a clamp whose lower bound is 1, so zero and
        // negative values must be refused.
        if (static_cast<int>(wParam) <= 0)
            return FALSE;
        m_nMinVisible = static_cast<int>(wParam);
        return TRUE;
    case CB_GETMINVISIBLE:
        return m_nMinVisible;
    case CB_GETCOMBOBOXINFO: {
        auto* pInfo = reinterpret_cast<COMBOBOXINFO*>(lParam);
        if (!pInfo)
            return FALSE;
        pInfo->rcItem = ItemRect();
        pInfo->rcButton = ButtonRect();
        pInfo->stateButton = m_bDropped ? STATE_SYSTEM_PRESSED : 0;
        pInfo->hwndCombo = m_hWnd;
        pInfo->hwndItem = m_hEdit ? m_hEdit : m_hWnd;
        pInfo->hwndList = m_hList;
        return TRUE;
    }
    default:
        return CB_ERR;
    }
}

// The list sends its owner-draw messages to the combo box. The same record is passed to the parent
// with type, id and, where the record has one, window changed to the combo box's. The parent
// writes its answer, such as a measured height, straight into the list's record.
LRESULT CComboBoxControl::ForwardOwnerDraw(UINT nMessage, LPARAM lParam)
{
    HWND hParent = GetParent(m_hWnd);
    if (!hParent || !lParam)
        return FALSE;
    const UINT nId = GetControlId();
    // The list's records speak for the combo box.
    switch (nMessage) {
    case WM_MEASUREITEM: {
        auto* p = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        p->CtlType = ODT_COMBOBOX;
        p->CtlID = nId;
        break;
    }
    case WM_DRAWITEM: {
        auto* p = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        p->CtlType = ODT_COMBOBOX;
        p->CtlID = nId;
        p->hwndItem = m_hWnd;
        break;
    }
    default: {
        auto* p = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
        p->CtlType = ODT_COMBOBOX;
        p->CtlID = nId;
        p->hwndItem = m_hWnd;
        break;
    }
    }
    return SendMessageW(hParent, nMessage, nId, lParam);
}

void CComboBoxControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const auto hFrom = reinterpret_cast<HWND>(lParam);
    const UINT nCode = HIWORD(wParam);
    if (hFrom == m_hList) {
        if (nCode == LBN_SELCHANGE) {
            // Commit comes before the notice so that a parent asking for the selection or the
            // field's text in its handler gets the new row. It also brings m_nCommitted level with
            // the list, so a later Ok close does not report the same change again.
            Commit(static_cast<int>(List(LB_GETCURSEL)));
            NotifyParentCommand(CBN_SELCHANGE);
        } else if (nCode == LBN_DBLCLK) {
            NotifyParentCommand(CBN_DBLCLK);
        }
        return;
    }
    if (hFrom != m_hEdit || !m_hEdit)
        return;
    switch (nCode) {
    case EN_UPDATE:
        if (!m_bSettingText)
            NotifyParentCommand(CBN_EDITUPDATE);
        break;
    case EN_CHANGE:
        if (!m_bSettingText)
            NotifyParentCommand(CBN_EDITCHANGE);
        break;
    case EN_SETFOCUS:
        // The focus landing in the edit counts as the combo box gaining it. The flag suppresses a
        // second CBN_SETFOCUS.
        if (!m_bFocused) {
            m_bFocused = true;
            NotifyParentCommand(CBN_SETFOCUS);
        }
        break;
    default:
        break;
    }
}

// Picks out the edit's keys that belong to the list. Up, Down and F4 always do; Enter, Escape and
// the page keys only while it is open. Home and End are not among them, so they keep moving the
// caret.
bool CComboBoxControl::OnEditKey(UINT nMessage, WPARAM nKey)
{
    const bool bAlt = nMessage == WM_SYSKEYDOWN;
    (void)bAlt;
    if (nKey == VK_F4 || nKey == VK_UP || nKey == VK_DOWN)
        return OnKey(nMessage, nKey);
    if (m_bDropped && (nKey == VK_RETURN || nKey == VK_ESCAPE || nKey == VK_PRIOR || nKey == VK_NEXT))
        return OnKey(nMessage, nKey);
    return false;
}

bool CComboBoxControl::OnKey(UINT nMessage, WPARAM nKey)
{
    const bool bAlt = nMessage == WM_SYSKEYDOWN;
    // This test precedes the plain arrow handling below, since Alt with an arrow opens or closes
    // the list instead of moving the selection. Closing this way accepts the highlighted row.
    if (nKey == VK_F4 || (bAlt && (nKey == VK_UP || nKey == VK_DOWN))) {
        if (m_bDropped)
            CloseUp(EComboClose::Ok);
        else
            Drop();
        return true;
    }
    if (bAlt)
        return false;
    switch (nKey) {
    case VK_RETURN:
    case VK_ESCAPE:
        if (!m_bDropped)
            return false;
        CloseUp(nKey == VK_RETURN ? EComboClose::Ok : EComboClose::Cancel);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        List(WM_KEYDOWN, nKey); // the list moves and reports LBN_SELCHANGE
        return true;
    case VK_HOME:
    case VK_END:
        // With the list closed, Home and End belong to the text of an editable field. Without an
        // edit they move to the first or last row even when closed.
        if (HasEdit() && !m_bDropped)
            return false;
        List(WM_KEYDOWN, nKey);
        return true;
    default:
        return false;
    }
}

void CComboBoxControl::OnLButtonDown()
{
    // The focus is settled before the list is toggled. A focus change after Drop could arrive as a
    // loss and close the list again.
    if (HasEdit()) {
        if (GetFocus() != m_hEdit)
            SetFocus(m_hEdit);
    } else if (GetFocus() != m_hWnd) {
        SetFocus(m_hWnd);
    }
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(m_hWnd, &pt);
    const RECT rcButton = ButtonRect();
    const bool bOnButton = pt.x >= rcButton.left && pt.x < rcButton.right && pt.y >= rcButton.top &&
                           pt.y < rcButton.bottom;
    // A field without an edit toggles the list wherever it is pressed; with an edit only the arrow
    // button does. Closing by a press is a cancel, so a row merely highlighted is not taken.
    if (!HasEdit() || bOnButton) {
        if (m_bDropped)
            CloseUp(EComboClose::Cancel);
        else
            Drop();
    }
}

void CComboBoxControl::OnSetFocus()
{
    // The edit is the real focus holder. The focus loss this causes on the combo box is ignored by
    // OnFocusLeaving, and CBN_SETFOCUS is sent when the edit reports EN_SETFOCUS.
    if (m_hEdit) {
        SetFocus(m_hEdit);
        return;
    }
    if (!m_bFocused) {
        m_bFocused = true;
        NotifyParentCommand(CBN_SETFOCUS);
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CComboBoxControl::OnFocusLeaving(HWND hNewFocus)
{
    // A null window means the focus left for no window of this thread, which counts as a real
    // loss, hence the check before the comparisons. It also keeps a null m_hEdit from matching.
    if (hNewFocus && (hNewFocus == m_hWnd || hNewFocus == m_hEdit || hNewFocus == m_hList))
        return;
    if (m_bDropped)
        CloseUp(EComboClose::Cancel);
    if (m_bFocused) {
        m_bFocused = false;
        NotifyParentCommand(CBN_KILLFOCUS);
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CComboBoxControl::Drop()
{
    if (m_bDropped || !m_hList)
        return;
    // Sent before anything is measured, so a parent that fills the list in its handler gets a
    // popup sized for the new items.
    NotifyParentCommand(CBN_DROPDOWN);
    RECT rcCombo{};
    GetWindowRect(m_hWnd, &rcCombo);
    const int nItemHeight = std::max(1, static_cast<int>(List(LB_GETITEMHEIGHT)));
    const int nRows = std::clamp(static_cast<int>(List(LB_GETCOUNT)), 1, m_nMinVisible);
    // The 2 covers the list's top and bottom border. Five rows of 16 pixels give 82; with 60
    // pixels of list room that is cut to 60. The room never cuts it below one row plus border,
    // here 18.
    int nHeight = nRows * nItemHeight + 2;
    if (m_nDropHeight > 0)
        nHeight = std::min(nHeight, std::max(m_nDropHeight, nItemHeight + 2));
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    // Below the field, or above it when the work area ends first and there is more room there.
    int nTop = rcCombo.bottom;
    const int nRoomBelow = mi.rcWork.bottom - rcCombo.bottom;
    const int nRoomAbove = rcCombo.top - mi.rcWork.top;
    // Suppose the work area runs from 0 to 1040, the field from 980 to 1002, and the list needs
    // 82. Only 38 remain below and 980 above, so the list opens upwards at 898. If the room above
    // is no larger, it stays below and is shortened, though not under one row.
    if (nHeight > nRoomBelow && nRoomAbove > nRoomBelow) {
        nHeight = std::min(nHeight, nRoomAbove);
        nTop = rcCombo.top - nHeight;
    } else {
        nHeight = std::min(nHeight, std::max(nRoomBelow, nItemHeight + 2));
    }
    m_bDropped = true;
    List(LB_SETCURSEL, static_cast<WPARAM>(m_nCommitted));
    SetWindowPos(m_hList, HWND_TOPMOST, rcCombo.left, nTop, rcCombo.right - rcCombo.left, nHeight,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    List(LB_SETCURSEL, static_cast<WPARAM>(m_nCommitted)); // shown at the list's new size
    // With the capture, mouse input goes to the list even when the pointer is outside it, so a
    // press elsewhere can be noticed. CloseUp gives the capture back.
    SetCapture(m_hList);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CComboBoxControl::CloseUp(EComboClose eClose)
{
    if (!m_bDropped)
        return;
    // Cleared first because the notices and the capture release below can lead back here; a nested
    // call then returns at once and CBN_CLOSEUP is sent once.
    m_bDropped = false;
    const int nHighlighted = static_cast<int>(List(LB_GETCURSEL));
    if (eClose == EComboClose::Ok) {
        // Opened on row 2 with row 5 highlighted, an Ok close commits 5 and sends CBN_SELCHANGE,
        // CBN_SELENDOK and CBN_CLOSEUP in that order. If the highlight is still on 2,
        // CBN_SELCHANGE is left out.
        if (nHighlighted != m_nCommitted) {
            Commit(nHighlighted);
            NotifyParentCommand(CBN_SELCHANGE);
        }
        NotifyParentCommand(CBN_SELENDOK);
    } else {
        if (eClose == EComboClose::Cancel)
            NotifyParentCommand(CBN_SELENDCANCEL);
        List(LB_SETCURSEL, static_cast<WPARAM>(m_nCommitted));
    }
    if (GetCapture() == m_hList)
        ReleaseCapture();
    ShowWindow(m_hList, SW_HIDE);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    NotifyParentCommand(CBN_CLOSEUP);
}

// Takes -1 for no selection, which also empties the edit. The index is not checked here;
// CB_SETCURSEL checks its caller's value beforehand.
void CComboBoxControl::Commit(int nIndex)
{
    m_nCommitted = nIndex;
    List(LB_SETCURSEL, static_cast<WPARAM>(nIndex));
    ShowSelectionText();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CComboBoxControl::ShowSelectionText()
{
    if (!m_hEdit)
        return;
    std::u16string str;
    // Owner-drawn items without CBS_HASSTRINGS carry only data, not text, so the edit is emptied
    // for them.
    if (m_nCommitted >= 0 &&
        (!(Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (Style() & CBS_HASSTRINGS))) {
        str.resize(static_cast<size_t>(std::max<LRESULT>(0, List(LB_GETTEXTLEN, m_nCommitted))) + 1);
        str.resize(static_cast<size_t>(
            std::max<LRESULT>(0, List(LB_GETTEXT, m_nCommitted, reinterpret_cast<LPARAM>(str.data())))));
    }
    m_bSettingText = true;
    SetWindowTextW(m_hEdit, str.c_str());
    // Selects the whole text, so that typing replaces it.
    SendMessageW(m_hEdit, EM_SETSEL, 0, -1);
    m_bSettingText = false;
}

RECT CComboBoxControl::ButtonRect() const
{
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    const int nWidth = GetSystemMetrics(SM_CXVSCROLL);
    // In a client area of 120 by 22 with 17-pixel scroll bars, the button spans 101 to 118 across
    // and 2 to 20 down, inside the 2-pixel sunken edge. In a very narrow window the left side
    // stops at the client edge.
    return RECT{std::max(rc.left, rc.right - 2 - nWidth), rc.top + 2, rc.right - 2, rc.bottom - 2};
}

RECT CComboBoxControl::ItemRect() const
{
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    // Ends one pixel before the button: 3 to 100 across in the same 120-pixel example. In a narrow
    // window the right side can fall left of the left side, so Layout limits the edit's size to
    // zero.
    return RECT{rc.left + 3, rc.top + 3, ButtonRect().left - 1, rc.bottom - 3};
}

void CComboBoxControl::Layout()
{
    if (!m_hEdit)
        return;
    const RECT rc = ItemRect();
    SetWindowPos(m_hEdit, nullptr, rc.left, rc.top, std::max<LONG>(0, rc.right - rc.left),
                 std::max<LONG>(0, rc.bottom - rc.top), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CComboBoxControl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rcClient{};
    GetClientRect(m_hWnd, &rcClient);
    const bool bEnabled = IsWindowEnabled(m_hWnd) != FALSE;
    // The default colours go into the DC before the parent is asked, so the parent's WM_CTLCOLOR
    // handler can replace them. If it returns no brush, a system colour fills the field.
    SetTextColor(hdc, GetSysColor(bEnabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    HBRUSH hbr = nullptr;
    if (HWND hParent = GetParent(m_hWnd))
        hbr = reinterpret_cast<HBRUSH>(SendMessageW(hParent, m_hEdit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX,
                                                    reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(m_hWnd)));
    FillRect(hdc, &rcClient, hbr ? hbr : GetSysColorBrush(bEnabled ? COLOR_WINDOW : COLOR_3DFACE));
    RECT rcEdge = rcClient;
    DrawEdge(hdc, &rcEdge, EDGE_SUNKEN, BF_RECT);

    RECT rcButton = ButtonRect();
    FillRect(hdc, &rcButton, GetSysColorBrush(COLOR_3DFACE));
    RECT rcButtonEdge = rcButton;
    DrawEdge(hdc, &rcButtonEdge, m_bDropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int nMidX = (rcButton.left + rcButton.right) / 2;
    const int nMidY = (rcButton.top + rcButton.bottom) / 2;
    const POINT aArrow[] = {{nMidX - 4, nMidY - 2}, {nMidX + 4, nMidY - 2}, {nMidX, nMidY + 2}};
    HGDIOBJ hOldBrush = SelectObject(hdc, GetSysColorBrush(bEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HGDIOBJ hOldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    Polygon(hdc, aArrow, 3);
    SelectObject(hdc, hOldPen);
    SelectObject(hdc, hOldBrush);

    if (!m_hEdit) {
        const RECT rcItem = ItemRect();
        const int nSel = static_cast<int>(List(LB_GETCURSEL));
        const bool bHighlight = m_bFocused && !m_bDropped;
        if (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            // With nothing selected the item id is -1 as an unsigned value and the item data is 0,
            // so the parent's drawing code must expect a field without an item. ODS_COMBOBOXEDIT
            // tells it that this is the field and not a list row.
            DRAWITEMSTRUCT dis{ODT_COMBOBOX,
                               GetControlId(),
                               static_cast<UINT>(nSel),
                               ODA_DRAWENTIRE,
                               ODS_COMBOBOXEDIT | (bHighlight ? ODS_SELECTED | ODS_FOCUS : 0U),
                               m_hWnd,
                               hdc,
                               rcItem,
                               nSel >= 0 ? static_cast<ULONG_PTR>(List(LB_GETITEMDATA, nSel)) : 0};
            if (HWND hParent = GetParent(m_hWnd))
                SendMessageW(hParent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        } else {
            if (bHighlight) {
                FillRect(hdc, &rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            }
            WCHAR szText[512] = {};
            // This comes back to the control's own WM_GETTEXT, which returns the list's current
            // row. At most 511 units are fetched; text too wide for the field ends in an ellipsis.
            GetWindowTextW(m_hWnd, szText, 512);
            HGDIOBJ hOldFont = SelectObject(hdc, GetFont());
            SetBkMode(hdc, TRANSPARENT);
            RECT rcText{rcItem.left + 2, rcItem.top, rcItem.right - 2, rcItem.bottom};
            DrawTextW(hdc, szText, -1, &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            SelectObject(hdc, hOldFont);
            if (bHighlight)
                DrawFocusRect(hdc, &rcItem);
        }
    }
    EndPaint(m_hWnd, &ps);
}
