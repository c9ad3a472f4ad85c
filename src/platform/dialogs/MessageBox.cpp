// Message boxes drawn as our own dialogs.

#include "platform/dialogs/MessageBox.h"

#include <algorithm>

#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Backend.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

// Callers' buttons share this id space and are found with GetDlgItem, so a custom button must not
// use 20 to 23. The standard ids from IDOK (1) to IDCONTINUE (11) stay clear of them.
constexpr int kBoxIconId = 20;
constexpr int kBoxTextId = 21;
constexpr int kBoxCheckId = 22;
constexpr int kBoxInputId = 23;
constexpr UINT_PTR kBoxTimerId = 1;
// Pixels: the margin, the icon, the gap between parts, a button's least size.
constexpr int kBoxMargin = 11;
constexpr int kBoxIconSize = 32;
constexpr int kBoxGap = 7;
constexpr int kBoxButtonWidth = 75;
constexpr int kBoxButtonHeight = 23;
constexpr int kBoxTextMaxWidth = 420;
// The "Edit" class's ES_AUTOHSCROLL.
constexpr DWORD kBoxEditAutoScroll = 0x0080;

// Links ShowMessageBoxDialog with MessageBoxProc, which keeps a pointer to it in DWLP_USER. It can
// live on the caller's stack because the dialog call is modal. m_pParams is borrowed; m_hIcon is
// owned until WM_DESTROY.
struct SMessageBoxRun {
    const SMessageBoxParams* m_pParams = nullptr;
    SMessageBoxOutcome m_outcome;
    HICON m_hIcon = nullptr;
};

// A round badge with a sign in it, in the kind's colours.
HICON MakeMessageBoxIcon(int nIcon)
{
    COLORREF crBack = RGB(0, 90, 200);
    COLORREF crSign = RGB(255, 255, 255);
    const char16_t* pszSign = u"i";
    switch (nIcon & MB_ICONMASK) {
    case MB_ICONERROR:
        crBack = RGB(210, 30, 30);
        pszSign = u"X";
        break;
    case MB_ICONWARNING:
        crBack = RGB(250, 200, 30);
        crSign = RGB(0, 0, 0);
        pszSign = u"!";
        break;
    case MB_ICONQUESTION:
        pszSign = u"?";
        break;
    case MB_ICONINFORMATION:
        break;
    // No icon bits, or a value such as 0x50 that names no kind, gives null, which callers must
    // accept.
    default:
        return nullptr;
    }
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP hColor = CreateBitmap(kBoxIconSize, kBoxIconSize, 1, 32, nullptr);
    HBITMAP hMask = CreateBitmap(kBoxIconSize, kBoxIconSize, 1, 1, nullptr);
    HGDIOBJ hOldBitmap = SelectObject(hdc, hColor);
    RECT rc{0, 0, kBoxIconSize, kBoxIconSize};
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    SetDCBrushColor(hdc, crBack);
    HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(DC_BRUSH));
    HGDIOBJ hOldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    Ellipse(hdc, 1, 1, kBoxIconSize - 1, kBoxIconSize - 1);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    std::copy_n(u"Arial", 6, lf.lfFaceName);
    HFONT hFont = CreateFontIndirectW(&lf);
    HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, crSign);
    DrawTextW(hdc, pszSign, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // GDI objects should not be deleted, nor the bitmap handed on, while selected into a DC, so
    // the old ones go back first.
    SelectObject(hdc, hOldFont);
    SelectObject(hdc, hOldPen);
    SelectObject(hdc, hOldBrush);
    SelectObject(hdc, hOldBitmap);
    DeleteObject(hFont);
    DeleteDC(hdc);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = hColor;
    info.hbmMask = hMask;
    HICON hIcon = CreateIconIndirect(&info);
    // CreateIconIndirect makes its own copies of both bitmaps, so these remain ours to delete.
    DeleteObject(hColor);
    DeleteObject(hMask);
    return hIcon;
}

// Builds the template in memory. The 100 by 50 size and the 1 by 1 controls are placeholders that
// LayOutMessageBox replaces with pixel positions. The order of the add calls sets the tab order:
// text field, check box, then buttons.
CDialogTemplate MessageBoxTemplate(const SMessageBoxParams& params)
{
    CDialogTemplate dialog;
    dialog.m_strCaption = params.m_strCaption;
    dialog.m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    dialog.m_strFontName = u"MS Shell Dlg";
    dialog.m_nPointSize = 8;
    dialog.cx = 100;
    dialog.cy = 50;
    auto add = [&](const char16_t* pszClass, int nId, const std::u16string& strText, DWORD dwStyle) {
        dialog.m_aItems.push_back(
            SDialogItemTemplate{pszClass, nId, strText, 0, 0, 1, 1, WS_CHILD | WS_VISIBLE | dwStyle, 0});
    };
    if (params.m_nIcon & MB_ICONMASK)
        add(WC_STATIC, kBoxIconId, u"", SS_ICON);
    add(WC_STATIC, kBoxTextId, params.m_strText, SS_LEFT | SS_NOPREFIX);
    if (params.m_bPrompt)
        add(u"Edit", kBoxInputId, params.m_strInput, WS_TABSTOP | WS_BORDER | kBoxEditAutoScroll);
    if (!params.m_strCheckText.empty())
        add(WC_BUTTON, kBoxCheckId, params.m_strCheckText, WS_TABSTOP | BS_AUTOCHECKBOX);
    for (size_t i = 0; i < params.m_aButtons.size(); ++i) {
        // WS_GROUP on the first button starts a new group, so the arrow keys move among the
        // buttons and not back into the check box.
        const DWORD dwStyle = (i == 0 ? WS_GROUP : 0) | WS_TABSTOP |
                              (i == params.m_nDefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        add(WC_BUTTON, params.m_aButtons[i].m_nId, params.m_aButtons[i].m_strText, dwStyle);
    }
    return dialog;
}

SIZE MeasureBoxText(HDC hdc, const std::u16string& strText, int nMaxWidth, UINT nFormat)
{
    RECT rc{0, 0, nMaxWidth, 0};
    DrawTextW(hdc, strText.c_str(), static_cast<int>(strText.size()), &rc, nFormat | DT_CALCRECT);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// Places the parts in pixels: icon and text, the text field, the check box, the buttons.
void LayOutMessageBox(HWND hDlg, const SMessageBoxParams& params)
{
    // A new DC holds the stock font, so the dialog's own is selected to measure the texts as the
    // controls will draw them.
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(hDlg, WM_GETFONT, 0, 0)));
    const UINT nTextFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
    // An empty message is measured as a blank so that it still takes up one line's height.
    const SIZE textSize = MeasureBoxText(hdc, params.m_strText.empty() ? u" " : params.m_strText, kBoxTextMaxWidth,
                                         nTextFormat);
    // The buttons share the width of the widest label plus 20 pixels, but at least 75: a 90 pixel
    // label makes them all 110 wide. Without DT_NOPREFIX the & of a mnemonic is not counted.
    int nButtonWidth = kBoxButtonWidth;
    for (const auto& button : params.m_aButtons)
        nButtonWidth = std::max<int>(nButtonWidth, MeasureBoxText(hdc, button.m_strText, 1000, DT_SINGLELINE).cx + 20);
    const SIZE checkSize = MeasureBoxText(hdc, params.m_strCheckText, 1000, DT_SINGLELINE);
    DeleteDC(hdc);

    const bool bIcon = GetDlgItem(hDlg, kBoxIconId) != nullptr;
    const int xText = kBoxMargin + (bIcon ? kBoxIconSize + kBoxGap : 0);
    const int nButtons = static_cast<int>(params.m_aButtons.size());
    const int cxButtons = nButtons * nButtonWidth + std::max(0, nButtons - 1) * 6;
    // The widest part decides the client width. With an icon, a 200 by 16 text, two 75 pixel
    // buttons and no check box or text field, xText is 11 + 32 + 7 = 50, the text needs 50 + 200 +
    // 11 = 261 and the buttons 156 + 22 = 178, so 261 wins.
    int cxClient = std::max<int>(xText + textSize.cx, kBoxMargin + checkSize.cx + 20) + kBoxMargin;
    if (params.m_bPrompt)
        cxClient = std::max(cxClient, xText + 220 + kBoxMargin);
    cxClient = std::max(cxClient, cxButtons + 2 * kBoxMargin);

    int y = kBoxMargin;
    // Icon and text share a row as high as the taller of them, and a shorter text is centred in
    // it: a 16 pixel text beside the icon starts 8 pixels lower.
    const int cyTop = std::max<int>(textSize.cy, bIcon ? kBoxIconSize : 0);
    if (bIcon)
        MoveWindow(GetDlgItem(hDlg, kBoxIconId), kBoxMargin, y, kBoxIconSize, kBoxIconSize, FALSE);
    MoveWindow(GetDlgItem(hDlg, kBoxTextId), xText, y + (cyTop - textSize.cy) / 2, cxClient - xText - kBoxMargin,
               textSize.cy, FALSE);
    y += cyTop + kBoxGap;
    if (HWND hInput = GetDlgItem(hDlg, kBoxInputId)) {
        MoveWindow(hInput, xText, y, cxClient - xText - kBoxMargin, 21, FALSE);
        y += 21 + kBoxGap;
    }
    if (HWND hCheck = GetDlgItem(hDlg, kBoxCheckId)) {
        MoveWindow(hCheck, kBoxMargin, y, checkSize.cx + 24, 17, FALSE);
        y += 17 + kBoxGap;
    }
    int x = (cxClient - cxButtons) / 2;
    for (const auto& button : params.m_aButtons) {
        MoveWindow(GetDlgItem(hDlg, button.m_nId), x, y + 4, nButtonWidth, kBoxButtonHeight, FALSE);
        x += nButtonWidth + 6;
    }
    const int cyClient = y + 4 + kBoxButtonHeight + kBoxMargin;

    RECT rcWindow{0, 0, cxClient, cyClient};
    AdjustWindowRectEx(&rcWindow, static_cast<DWORD>(GetWindowLongPtrW(hDlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hDlg, GWL_EXSTYLE)));
    const int cxWindow = rcWindow.right - rcWindow.left;
    const int cyWindow = rcWindow.bottom - rcWindow.top;
    RECT rcArea{};
    HWND hOwner = GetWindow(hDlg, GW_OWNER);
    // Centres on the owner, or on the work area when there is no visible owner or its rectangle
    // can't be read. An owner from 100 to 900 and a box 300 wide give a left edge of 100 + (800 -
    // 300) / 2 = 350.
    if (!hOwner || !IsWindowVisible(hOwner) || !GetWindowRect(hOwner, &rcArea))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcArea, 0);
    SetWindowPos(hDlg, nullptr, rcArea.left + (rcArea.right - rcArea.left - cxWindow) / 2,
                 rcArea.top + (rcArea.bottom - rcArea.top - cyWindow) / 2, cxWindow, cyWindow,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Buttons, Escape and the timeout all end here. The check state and the text are read before
// EndDialog, while the controls still exist.
void FinishMessageBox(HWND hDlg, SMessageBoxRun& run, int nId)
{
    run.m_outcome.m_nId = nId;
    run.m_outcome.m_bChecked = IsDlgButtonChecked(hDlg, kBoxCheckId) == BST_CHECKED;
    if (GetDlgItem(hDlg, kBoxInputId)) {
        const int nLength = GetWindowTextLengthW(GetDlgItem(hDlg, kBoxInputId));
        // GetDlgItemTextW counts the terminating zero in its limit, so the buffer has one unit
        // more than the text and resize drops it again: three letters use four units.
        std::u16string strInput(static_cast<size_t>(nLength) + 1, u'\0');
        GetDlgItemTextW(hDlg, kBoxInputId, strInput.data(), nLength + 1);
        strInput.resize(static_cast<size_t>(std::max(0, nLength)));
        run.m_outcome.m_strInput = strInput;
    }
    EndDialog(hDlg, nId);
}

// pRun is null for messages that arrive before WM_INITDIALOG has stored it, hence the checks in
// the later cases.
INT_PTR MessageBoxProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    auto* pRun = reinterpret_cast<SMessageBoxRun*>(GetWindowLongPtrW(hDlg, DWLP_USER));
    switch (nMessage) {
    case WM_INITDIALOG: {
        pRun = reinterpret_cast<SMessageBoxRun*>(lParam);
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        const SMessageBoxParams& params = *pRun->m_pParams;
        if (HWND hIcon = GetDlgItem(hDlg, kBoxIconId)) {
            pRun->m_hIcon = MakeMessageBoxIcon(params.m_nIcon);
            SendMessageW(hIcon, STM_SETICON, reinterpret_cast<WPARAM>(pRun->m_hIcon), 0);
        }
        if (params.m_bChecked)
            CheckDlgButton(hDlg, kBoxCheckId, BST_CHECKED);
        LayOutMessageBox(hDlg, params);
        if (params.m_nTimeoutMs > 0)
            SetTimer(hDlg, kBoxTimerId, static_cast<UINT>(params.m_nTimeoutMs), nullptr);
        // TRUE lets the dialog manager focus the first tab stop, which is the text field in a
        // prompt.
        if (params.m_bPrompt || params.m_aButtons.empty())
            return TRUE;
        // The default button takes the focus once the box is shown.
        const int nDefault = params.m_aButtons[std::min(params.m_nDefaultButton, params.m_aButtons.size() - 1)].m_nId;
        // The TRUE in lParam marks wParam as a window handle. Returning FALSE then keeps the
        // dialog manager from setting the focus itself.
        PostMessageW(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, nDefault)), TRUE);
        return FALSE;
    }
    case WM_TIMER:
        if (!pRun || wParam != kBoxTimerId)
            return FALSE;
        // Timers repeat, so this one is stopped before the box closes, to keep a second tick from
        // finishing it again.
        KillTimer(hDlg, kBoxTimerId);
        pRun->m_outcome.m_bTimedOut = true;
        FinishMessageBox(hDlg, *pRun, pRun->m_pParams->m_nTimeoutId);
        return TRUE;
    case WM_COMMAND: {
        if (!pRun || HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        const int nId = LOWORD(wParam);
        const auto& aButtons = pRun->m_pParams->m_aButtons;
        if (std::any_of(aButtons.begin(), aButtons.end(), [&](const auto& b) { return b.m_nId == nId; })) {
            FinishMessageBox(hDlg, *pRun, nId);
            return TRUE;
        }
        // Escape and the close button arrive as IDCANCEL. When no button has that id, m_nCancelId
        // is answered, so a lone OK box gives IDOK. With 0 the command is swallowed and a Yes/No
        // box stays open. Check box clicks also end up here and change nothing.
        if (nId == IDCANCEL && pRun->m_pParams->m_nCancelId)
            FinishMessageBox(hDlg, *pRun, pRun->m_pParams->m_nCancelId);
        return TRUE;
    }
    case WM_DESTROY:
        // STM_SETICON does not hand over ownership, so the icon is released here; clearing the
        // handle prevents a second DestroyIcon.
        if (pRun && pRun->m_hIcon) {
            DestroyIcon(pRun->m_hIcon);
            pRun->m_hIcon = nullptr;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

struct SStandardButtonSet {
    int nType;
    std::vector<int> anIds;
    int nCancelId;
};

const char16_t* StandardButtonText(int nId)
{
    switch (nId) {
    case IDOK:
        return u"OK";
    case IDCANCEL:
        return u"Cancel";
    case IDABORT:
        return u"&Abort";
    case IDRETRY:
        return u"&Retry";
    case IDIGNORE:
        return u"&Ignore";
    case IDYES:
        return u"&Yes";
    case IDNO:
        return u"&No";
    case IDTRYAGAIN:
        return u"&Try Again";
    case IDCONTINUE:
        return u"&Continue";
    default:
        return u"";
    }
}

} // namespace

// A backend that is neither CHeadlessBackend nor derived from it counts as interactive.
bool IsInteractiveDesktop()
{
    return dynamic_cast<CHeadlessBackend*>(&CWindowManager::Get().Backend()) == nullptr;
}

// Blocks until the box closes. A result of zero or less is taken as a box that could not be made
// and yields a default outcome, so the ids of buttons, cancel and timeout must be positive to be
// reported.
SMessageBoxOutcome ShowMessageBoxDialog(HWND hWndOwner, const SMessageBoxParams& params)
{
    SMessageBoxRun run;
    run.m_pParams = &params;
    const CDialogTemplate dialog = MessageBoxTemplate(params);
    const INT_PTR nResult = DialogBoxIndirectParamW(nullptr, &dialog, hWndOwner, MessageBoxProc,
                                                    reinterpret_cast<LPARAM>(&run));
    if (nResult <= 0)
        return SMessageBoxOutcome{};
    run.m_outcome.m_nId = static_cast<int>(nResult);
    return run.m_outcome;
}

int MessageBoxW(HWND hWndOwner, LPCWSTR pszText, LPCWSTR pszCaption, UINT nType)
{
    static const SStandardButtonSet kSets[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, 0},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
        {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
    };
    const auto* pSet = std::find_if(std::begin(kSets), std::end(kSets), [&](const SStandardButtonSet& set) {
        return set.nType == static_cast<int>(nType & MB_TYPEMASK);
    });
    // Type values 7 to 15 match no set, so 0 is answered without showing a box.
    if (pSet == std::end(kSets))
        return 0;
    SMessageBoxParams params;
    params.m_strText = pszText ? pszText : u"";
    params.m_strCaption = pszCaption ? pszCaption : u"Error";
    params.m_nIcon = static_cast<int>(nType & MB_ICONMASK);
    for (int nId : pSet->anIds)
        params.m_aButtons.push_back(SMessageBoxButton{nId, StandardButtonText(nId)});
    // The default button's index sits in bits 8 to 11: MB_DEFBUTTON3 is 0x200, giving 2. The cap
    // at the last button turns that into 1, the No button, in an MB_YESNO box.
    params.m_nDefaultButton = std::min<size_t>((nType & MB_DEFMASK) >> 8, params.m_aButtons.size() - 1);
    params.m_nCancelId = pSet->nCancelId;
    return ShowMessageBoxDialog(hWndOwner, params).m_nId;
}
