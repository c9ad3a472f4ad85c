// Dialog windows: the class, making dialogs from templates, the default procedure, dialog
// units and modal loops.

#include "platform/dialogs/Dialog.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/dialogs/DialogInternal.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

// The characters whose average width is the horizontal base unit.
constexpr char16_t kDialogAverageText[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Base units of hFont: the rounded average width of kDialogAverageText, and the height.
SIZE MeasureDialogFontUncached(HFONT hFont);

// A font's base units depend only on its description, and measuring lays out text: once per
// description.
SIZE MeasureDialogFont(HFONT hFont)
{
    // Zeroed first, because the raw bytes of the structure serve as the map key below. Bytes that
    // differ without changing the font merely cost another measurement.
    LOGFONTW font{};
    if (GetObjectW(hFont, sizeof(font), &font) != static_cast<int>(sizeof(font)))
        return MeasureDialogFontUncached(hFont);
    const std::string strKey(reinterpret_cast<const char*>(&font), sizeof(font));
    static std::mutex s_lock;
    static std::map<std::string, SIZE> s_mapUnits;
    {
        // The lock is dropped while measuring. Two threads may then measure the same font at once,
        // but emplace keeps the first entry and both results are the same.
        std::lock_guard lock(s_lock);
        if (const auto it = s_mapUnits.find(strKey); it != s_mapUnits.end())
            return it->second;
    }
    const SIZE units = MeasureDialogFontUncached(hFont);
    std::lock_guard lock(s_lock);
    s_mapUnits.emplace(strKey, units);
    return units;
}

SIZE MeasureDialogFontUncached(HFONT hFont)
{
    SIZE units{0, 0};
    HDC hdc = CreateCompatibleDC(nullptr);
    if (!hdc)
        return SIZE{8, 16};
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    SIZE extent{};
    TEXTMETRICW tm{};
    if (GetTextExtentPoint32W(hdc, kDialogAverageText, 52, &extent) && GetTextMetricsW(hdc, &tm)) {
        // The text has 52 characters; dividing by 26 gives twice the average width, and adding 1
        // before halving rounds it. A width of 340 gives 13, then 14 / 2 = 7, for a true average
        // of about 6.5.
        units.cx = (extent.cx / 26 + 1) / 2;
        units.cy = tm.tmHeight;
    }
    // The font is taken out of the device context before that is deleted, since it belongs to the
    // caller.
    SelectObject(hdc, hOld);
    DeleteDC(hdc);
    // Units of zero would collapse the whole layout to nothing, so a failed measurement falls back
    // to 8 by 16.
    if (units.cx <= 0 || units.cy <= 0)
        return SIZE{8, 16};
    return units;
}

int DialogUnitsToPixels(int n, int nBase, int nDivisor)
{
    // Rounded to the nearest pixel, halves away from zero.
    const long long v = static_cast<long long>(n) * nBase;
    // Integer division cuts toward zero, so a negative value is negated, rounded and negated back.
    // With base 7 and divisor 4, 2 units are 14 / 4 = 3.5 and give (14 + 2) / 4 = 4, and -2 units
    // give -4.
    return static_cast<int>(v >= 0 ? (v + nDivisor / 2) / nDivisor : -((-v + nDivisor / 2) / nDivisor));
}

// Converts edges instead of sizes, so neighbours that touch in dialog units touch in pixels. With
// a base width of 7, x = 1 and cx = 1 give 2 to 4, and x = 2 and cx = 1 give 4 to 5: the widths
// differ by a pixel, but there is no gap.
RECT DialogRectToPixels(const SDialogState& state, int x, int y, int cx, int cy)
{
    RECT rc;
    rc.left = DialogUnitsToPixels(x, state.m_cxBase, 4);
    rc.top = DialogUnitsToPixels(y, state.m_cyBase, 8);
    rc.right = DialogUnitsToPixels(x + cx, state.m_cxBase, 4);
    rc.bottom = DialogUnitsToPixels(y + cy, state.m_cyBase, 8);
    return rc;
}

LRESULT CALLBACK DialogClassProcedure(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(hDlg, nMessage, wParam, lParam);
}

// What the messages answer when the dialog procedure leaves them.
LRESULT DefaultDialogHandling(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Null while CreateWindowExW is still running, because MakeDialog attaches the state
    // afterwards; hence the checks below.
    SDialogState* pState = GetDialogState(hDlg);
    switch (nMessage) {
    case WM_CLOSE:
        // Closing counts as pressing Cancel, so the dialog procedure decides whether the dialog
        // ends.
        PressDialogButton(hDlg, IDCANCEL);
        return 0;
    case WM_GETFONT:
        return pState ? reinterpret_cast<LRESULT>(pState->m_hFont) : 0;
    case WM_ACTIVATE:
        if (!pState)
            break;
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Remembers the focused control so that the next activation, which falls through to
            // WM_SETFOCUS, can give the focus back to it.
            HWND hFocus = GetFocus();
            if (hFocus && IsChild(hDlg, hFocus))
                pState->m_hFocusSave = hFocus;
            return 0;
        }
        [[fallthrough]];
    case WM_SETFOCUS:
        if (!pState)
            break;
        // The saved control may have been destroyed or moved elsewhere since, in which case the
        // first Tab stop takes the focus.
        if (pState->m_hFocusSave && IsWindow(pState->m_hFocusSave) && IsChild(hDlg, pState->m_hFocusSave))
            DialogSetFocus(hDlg, pState->m_hFocusSave);
        else if (HWND hFirst = GetNextDlgTabItem(hDlg, nullptr, FALSE))
            DialogSetFocus(hDlg, hFirst);
        return 0;
    case DM_GETDEFID:
        if (!pState || !pState->m_nDefId)
            return 0;
        // The id is in the low word and DC_HASDEFID in the high word; a plain 0 means there is no
        // default button.
        return MAKELONG(pState->m_nDefId, DC_HASDEFID);
    case DM_SETDEFID: {
        if (!pState)
            return FALSE;
        HWND hOld = pState->m_nDefId ? GetDlgItem(hDlg, pState->m_nDefId) : nullptr;
        pState->m_nDefId = static_cast<int>(wParam);
        HWND hNew = GetDlgItem(hDlg, pState->m_nDefId);
        // The old button loses its default look before the new one gains it. The dialog codes are
        // asked first, so a control that is not a push button keeps its style.
        if (hOld && hOld != hNew && (GetControlDlgCode(hOld) & DLGC_DEFPUSHBUTTON))
            SendMessageW(hOld, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (hNew && (GetControlDlgCode(hNew) & DLGC_UNDEFPUSHBUTTON))
            SendMessageW(hNew, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam makes wParam the control's handle; otherwise wParam gives
        // the direction from the focused control, nonzero meaning backwards.
        HWND hTarget = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                      : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (hTarget && IsChild(hDlg, hTarget))
            DialogSetFocus(hDlg, hTarget);
        return 0;
    }
    case WM_NCDESTROY:
        if (pState) {
            // The slot is cleared before the state is freed, so GetDialogState returns null from
            // here on. The stock font used as a fallback is not the dialog's to delete, which
            // m_bOwnFont records.
            SetWindowLongPtrW(hDlg, kDialogStateOffset, 0);
            if (pState->m_bOwnFont)
                DeleteObject(pState->m_hFont);
            delete pState;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hDlg, nMessage, wParam, lParam);
}

// Whether a message's answer is the procedure's own return value rather than DWLP_MSGRESULT.
bool AnswersWithReturnValue(UINT nMessage)
{
    // These messages carry their answer, a focus flag or a brush, in the return value itself.
    return nMessage == WM_INITDIALOG || (nMessage >= WM_CTLCOLORMSGBOX && nMessage <= WM_CTLCOLORSTATIC);
}

// The owner of a new dialog: the top-level window of the parent given.
HWND DialogOwnerOf(HWND hWndParent, DWORD dwStyle)
{
    // A child dialog keeps its parent as given. For a popup the owner must be the top-level
    // window, since the modal loop disables the owner and disabling a mere control would leave the
    // rest of its window usable.
    if (!hWndParent || (dwStyle & WS_CHILD))
        return hWndParent;
    HWND hRoot = GetAncestor(hWndParent, GA_ROOT);
    return hRoot ? hRoot : hWndParent;
}

// Makes the window and its controls and sends WM_INITDIALOG; shows it unless bModal (the
// modal loop shows it). Null when a control cannot be made or WM_INITDIALOG destroyed it.
HWND MakeDialog(const CDialogTemplate* pTemplate, HWND hWndParent, DLGPROC pfnDialog, LPARAM lParam, bool bModal)
{
    RegisterDialogClass();
    if (!pTemplate)
        return nullptr;
    // Owned here until the window exists, then handed to the window and freed on WM_NCDESTROY.
    auto spState = std::make_unique<SDialogState>();
    if ((pTemplate->m_dwStyle & DS_SETFONT) && !pTemplate->m_strFontName.empty()) {
        LOGFONTW lf{};
        // Points become pixels at 96 per inch: 8 points give 768 / 72, rounded to 11. The minus
        // sign asks for character height instead of cell height.
        lf.lfHeight = -DialogUnitsToPixels(pTemplate->m_nPointSize, 96, 72);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        // A long name is cut to leave room for the terminator, which the zeroed structure already
        // holds.
        const size_t nFace = std::min<size_t>(pTemplate->m_strFontName.size(), LF_FACESIZE - 1);
        std::copy_n(pTemplate->m_strFontName.begin(), nFace, lf.lfFaceName);
        spState->m_hFont = CreateFontIndirectW(&lf);
        spState->m_bOwnFont = spState->m_hFont != nullptr;
    }
    if (!spState->m_hFont)
        spState->m_hFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const SIZE units = MeasureDialogFont(spState->m_hFont);
    spState->m_cxBase = units.cx;
    spState->m_cyBase = units.cy;

    DWORD dwStyle = pTemplate->m_dwStyle;
    DWORD dwExStyle = pTemplate->m_dwExStyle;
    if (dwStyle & DS_MODALFRAME)
        dwExStyle |= WS_EX_DLGMODALFRAME;
    // A dialog used as a control inside another has no caption, and WS_EX_CONTROLPARENT lets Tab
    // reach its controls.
    if (dwStyle & DS_CONTROL) {
        dwStyle &= ~(WS_CAPTION | WS_SYSMENU);
        dwExStyle |= WS_EX_CONTROLPARENT;
    }
    const bool bVisible = (dwStyle & WS_VISIBLE) != 0;
    // Made hidden, so that it does not appear before its controls exist and WM_INITDIALOG has run.
    dwStyle &= ~WS_VISIBLE;
    HWND hOwner = DialogOwnerOf(hWndParent, dwStyle);

    RECT rc = DialogRectToPixels(*spState, pTemplate->x, pTemplate->y, pTemplate->cx, pTemplate->cy);
    const int cxClient = rc.right - rc.left;
    const int cyClient = rc.bottom - rc.top;
    // The template gives the client size, so the frame is added around it, using the styles as
    // adjusted above.
    RECT rcWindow{0, 0, cxClient, cyClient};
    AdjustWindowRectEx(&rcWindow, dwStyle, FALSE, dwExStyle);
    const int cxWindow = rcWindow.right - rcWindow.left;
    const int cyWindow = rcWindow.bottom - rcWindow.top;
    POINT pt{rc.left, rc.top};
    // Centred on the owner's window, in the parent's client area for a child, or in the work area
    // without an owner. An owner from 100 to 900 and a dialog 300 wide give x = 100 + (800 - 300)
    // / 2 = 350.
    if (dwStyle & DS_CENTER) {
        RECT rcArea{};
        if (hOwner && !(dwStyle & WS_CHILD)) {
            GetWindowRect(hOwner, &rcArea);
        } else if (dwStyle & WS_CHILD) {
            GetClientRect(hOwner, &rcArea);
        } else {
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcArea, 0);
        }
        pt.x = rcArea.left + (rcArea.right - rcArea.left - cxWindow) / 2;
        pt.y = rcArea.top + (rcArea.bottom - rcArea.top - cyWindow) / 2;
    } else if (hOwner && !(dwStyle & WS_CHILD)) {
        // A popup's position counts from its owner's client area.
        ClientToScreen(hOwner, &pt);
    }
    HWND hDlg = CreateWindowExW(dwExStyle, WC_DIALOG, pTemplate->m_strCaption.c_str(), dwStyle, pt.x, pt.y, cxWindow,
                                cyWindow, hOwner, nullptr, nullptr, nullptr);
    if (!hDlg)
        return nullptr;
    // From here the window owns the state, so later failures clean up by destroying the window.
    // m_bModal is set before WM_INITDIALOG because EndDialog may be called from there and reads
    // it.
    SDialogState* pState = spState.release();
    SetWindowLongPtrW(hDlg, kDialogStateOffset, reinterpret_cast<LONG_PTR>(pState));
    pState->m_bModal = bModal;
    SetWindowLongPtrW(hDlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(pfnDialog));
    SendMessageW(hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(pState->m_hFont), FALSE);

    for (const auto& item : pTemplate->m_aItems) {
        const RECT rcItem = DialogRectToPixels(*pState, item.x, item.y, item.cx, item.cy);
        HWND hCtl = CreateWindowExW(item.m_dwExStyle | WS_EX_NOPARENTNOTIFY, item.m_strClass.c_str(),
                                    item.m_strText.c_str(), item.m_dwStyle | WS_CHILD, rcItem.left, rcItem.top,
                                    rcItem.right - rcItem.left, rcItem.bottom - rcItem.top, hDlg,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.m_nId)), nullptr, nullptr);
        if (!hCtl) {
            // An unknown class (or a control that refused) fails the whole dialog.
            SetWindowLongPtrW(hDlg, DWLP_DLGPROC, 0);
            // The procedure was detached first, so it sees no destruction messages for a dialog it
            // never initialised; DefDlgProcW still frees the state.
            DestroyWindow(hDlg);
            return nullptr;
        }
        SendMessageW(hCtl, WM_SETFONT, reinterpret_cast<WPARAM>(pState->m_hFont), FALSE);
        // The first control that reports itself as a default push button supplies the default id.
        if (!pState->m_nDefId && (GetControlDlgCode(hCtl) & DLGC_DEFPUSHBUTTON))
            pState->m_nDefId = item.m_nId;
    }

    HWND hFocus = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    const LRESULT lSetFocus = SendMessageW(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(hFocus), lParam);
    // WM_INITDIALOG may have destroyed the window and freed pState with it, so this check must
    // come before pState is used again.
    if (!IsWindow(hDlg))
        return nullptr;
    // A nonzero answer accepts the proposed control; zero means the procedure may have set the
    // focus itself. The choice is saved and applied once the dialog is shown.
    if (lSetFocus && hFocus && IsWindow(hFocus))
        pState->m_hFocusSave = hFocus;
    else if (HWND hNow = GetFocus(); hNow && IsChild(hDlg, hNow))
        pState->m_hFocusSave = hNow;
    if (bVisible && !bModal) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
        if (pState->m_hFocusSave && IsWindow(pState->m_hFocusSave))
            DialogSetFocus(hDlg, pState->m_hFocusSave);
    }
    return hDlg;
}

const CDialogTemplate* FindTemplateByName(LPCWSTR pszName)
{
    if (!pszName)
        return nullptr;
    // A small integer passed in place of a name pointer is a numeric template id.
    if (IS_INTRESOURCE(pszName))
        return FindDialogTemplate(static_cast<int>(reinterpret_cast<ULONG_PTR>(pszName)));
    return FindDialogTemplate(std::u16string_view(pszName));
}

} // namespace

SDialogState* GetDialogState(HWND hDlg)
{
    WCHAR szClass[16];
    // Windows of other classes do not keep a dialog state in that slot, so the class is checked
    // before the value is used as a pointer.
    if (!GetClassNameW(hDlg, szClass, 16) || std::u16string_view(szClass) != WC_DIALOG)
        return nullptr;
    return reinterpret_cast<SDialogState*>(GetWindowLongPtrW(hDlg, kDialogStateOffset));
}

void RegisterDialogClass()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        // The control classes must exist before a template can make controls from them, and
        // MakeDialog calls this function first.
        RegisterStandardControls();
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
        wc.lpfnWndProc = DialogClassProcedure;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = WC_DIALOG;
        RegisterClassW(&wc);
    });
}

LRESULT DefDlgProcW(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The slot is still zero during window creation, so those messages go straight to the default
    // handling.
    if (auto pfnDialog = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC))) {
        const INT_PTR nHandled = pfnDialog(hDlg, nMessage, wParam, lParam);
        if (nHandled) {
            // The procedure may have destroyed the window, and then DWLP_MSGRESULT can no longer
            // be read.
            if (AnswersWithReturnValue(nMessage) || !IsWindow(hDlg))
                return nHandled;
            return GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
        }
    }
    if (!IsWindow(hDlg))
        return 0;
    return DefaultDialogHandling(hDlg, nMessage, wParam, lParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE, const CDialogTemplate* pTemplate, HWND hWndParent, DLGPROC pfnDialog,
                                LPARAM lParam)
{
    return MakeDialog(pTemplate, hWndParent, pfnDialog, lParam, false);
}

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR pszName, HWND hWndParent, DLGPROC pfnDialog, LPARAM lParam)
{
    return CreateDialogIndirectParamW(hInstance, FindTemplateByName(pszName), hWndParent, pfnDialog, lParam);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE, const CDialogTemplate* pTemplate, HWND hWndParent, DLGPROC pfnDialog,
                                LPARAM lParam)
{
    // On failure -1 is returned before the owner is touched. EndDialog may already have been
    // called during WM_INITDIALOG; then the dialog is not shown, the loop is skipped and the
    // result still comes back.
    HWND hDlg = MakeDialog(pTemplate, hWndParent, pfnDialog, lParam, true);
    if (!hDlg)
        return -1;
    SDialogState* pState = GetDialogState(hDlg);
    HWND hOwner = GetWindow(hDlg, GW_OWNER);
    // An owner that was already disabled, for example by another modal dialog, is left that way at
    // the end.
    const bool bDisabledOwner = hOwner && IsWindowEnabled(hOwner);
    if (bDisabledOwner)
        EnableWindow(hOwner, FALSE);

    INT_PTR nResult = 0;
    bool bQuit = false;
    WPARAM nQuitCode = 0;
    if (!pState->m_bEnded) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
        SetActiveWindow(hDlg);
        if (pState->m_hFocusSave && IsWindow(pState->m_hFocusSave))
            DialogSetFocus(hDlg, pState->m_hFocusSave);
    }
    // IsWindow is tested first because destroying the window frees pState.
    while (IsWindow(hDlg) && !pState->m_bEnded) {
        if (IsModalLoopsEndRequested()) {
            pState->m_nResult = IDCANCEL;
            break;
        }
        MSG msg;
        const BOOL bGot = GetMessageW(&msg, nullptr, 0, 0);
        // WM_QUIT ends this loop too. Its code is kept and posted again after the clean-up, so the
        // outer message loop sees it as well.
        if (bGot == 0) {
            bQuit = true;
            nQuitCode = msg.wParam;
            break;
        }
        if (bGot < 0)
            break;
        // Keyboard navigation such as Tab, Enter and Escape is handled here; other messages are
        // dispatched as usual.
        if (!IsDialogMessageW(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // A window destroyed without EndDialog leaves the result at 0.
    if (IsWindow(hDlg))
        nResult = pState->m_nResult;
    // The owner is enabled before the dialog goes, so activation returns to it.
    if (bDisabledOwner && IsWindow(hOwner))
        EnableWindow(hOwner, TRUE);
    if (IsWindow(hDlg)) {
        ShowWindow(hDlg, SW_HIDE);
        DestroyWindow(hDlg);
    }
    if (hOwner && IsWindow(hOwner) && IsWindowVisible(hOwner))
        SetActiveWindow(hOwner);
    if (bQuit)
        PostQuitMessage(static_cast<int>(nQuitCode));
    return nResult;
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR pszName, HWND hWndParent, DLGPROC pfnDialog, LPARAM lParam)
{
    return DialogBoxIndirectParamW(hInstance, FindTemplateByName(pszName), hWndParent, pfnDialog, lParam);
}

// Only marks the dialog as ended. The modal loop destroys the window later, so the handle is still
// valid when the calling procedure returns; a modeless dialog is hidden and remains for its
// creator to destroy.
BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    SDialogState* pState = GetDialogState(hDlg);
    if (!pState)
        return FALSE;
    pState->m_bEnded = true;
    pState->m_nResult = nResult;
    if (!pState->m_bModal)
        ShowWindow(hDlg, SW_HIDE);
    // Wakes a modal loop that waits for input.
    PostMessageW(hDlg, WM_NULL, 0, 0);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    static const SIZE s_units = MeasureDialogFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    // The width is in the low word and the height in the high word.
    return MAKELONG(s_units.cx, s_units.cy);
}

BOOL MapDialogRect(HWND hDlg, RECT* pRect)
{
    SDialogState* pState = GetDialogState(hDlg);
    if (!pState || !pRect)
        return FALSE;
    // Uses the same edge conversion as MakeDialog, so the result lines up with the template's
    // controls. With base units of 8 by 16, left 4 becomes 8 and top 8 becomes 16.
    pRect->left = DialogUnitsToPixels(pRect->left, pState->m_cxBase, 4);
    pRect->right = DialogUnitsToPixels(pRect->right, pState->m_cxBase, 4);
    pRect->top = DialogUnitsToPixels(pRect->top, pState->m_cyBase, 8);
    pRect->bottom = DialogUnitsToPixels(pRect->bottom, pState->m_cyBase, 8);
    return TRUE;
}
