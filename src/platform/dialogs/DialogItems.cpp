// The controls of a dialog by id: texts, numbers and check states.

#include <charconv>
#include <string>

#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

// Gives access to a dialog's controls through their ids. The search walks the direct children in
// z-order and the first match wins, so a control nested in another child is not found and a second
// control with the same id stays hidden behind the first. Setting and reading go to the control
// itself as messages, and the number functions are layered on the text ones. No handle is kept
// between calls, so a control destroyed in the meantime simply yields FALSE or 0.
HWND GetDlgItem(HWND hDlg, int nIdDlgItem)
{
    if (!hDlg || !IsWindow(hDlg))
        return nullptr;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (static_cast<int>(GetWindowLongPtrW(h, GWLP_ID)) == nIdDlgItem)
            return h;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    return hWnd && IsWindow(hWnd) ? static_cast<int>(GetWindowLongPtrW(hWnd, GWLP_ID)) : 0;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIdDlgItem, LPCWSTR pszText)
{
    HWND hCtl = GetDlgItem(hDlg, nIdDlgItem);
    return hCtl
               ? static_cast<BOOL>(SendMessageW(hCtl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pszText ? pszText : u"")))
               : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIdDlgItem, LPWSTR pszText, int nMaxCount)
{
    // Terminating the buffer before the lookup leaves the caller an empty string when the control
    // does not exist.
    if (pszText && nMaxCount > 0)
        pszText[0] = 0;
    HWND hCtl = GetDlgItem(hDlg, nIdDlgItem);
    if (!hCtl || !pszText || nMaxCount <= 0)
        return 0;
    return static_cast<UINT>(GetWindowTextW(hCtl, pszText, nMaxCount));
}

BOOL SetDlgItemInt(HWND hDlg, int nIdDlgItem, UINT nValue, BOOL bSigned)
{
    // The same bits read two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" otherwise.
    const std::string strNumber = bSigned ? std::to_string(static_cast<int>(nValue))
                                          : std::to_string(static_cast<unsigned>(nValue));
    const std::u16string strText(strNumber.begin(), strNumber.end());
    return SetDlgItemTextW(hDlg, nIdDlgItem, strText.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int nIdDlgItem, BOOL* pbTranslated, BOOL bSigned)
{
    if (pbTranslated)
        *pbTranslated = FALSE;
    WCHAR szText[64];
    if (!GetDlgItemTextW(hDlg, nIdDlgItem, szText, 64) && !GetDlgItem(hDlg, nIdDlgItem))
        return 0;
    std::string strText;
    for (const WCHAR* p = szText; *p; ++p) {
        // Refused before the narrowing cast, which would otherwise turn 0x0131 into 0x31, the
        // digit '1'.
        if (*p > 0x7F)
            return 0;
        strText += static_cast<char>(*p);
    }
    const size_t nFirst = strText.find_first_not_of(" \t");
    const size_t nLast = strText.find_last_not_of(" \t");
    if (nFirst == std::string::npos)
        return 0;
    // For "  42 " nFirst is 2 and nLast is 3, so the view covers two characters.
    std::string_view sv(strText.data() + nFirst, nLast - nFirst + 1);
    // std::from_chars takes a leading minus for signed types but no plus sign.
    if (!sv.empty() && sv[0] == '+')
        sv.remove_prefix(1);
    if (bSigned) {
        int nValue = 0;
        const auto [pEnd, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), nValue);
        // The whole text has to be used up: "12a" stops at the letter, and 2147483648 is out of
        // range for an int.
        if (sv.empty() || ec != std::errc() || pEnd != sv.data() + sv.size())
            return 0;
        if (pbTranslated)
            *pbTranslated = TRUE;
        return static_cast<UINT>(nValue);
    }
    unsigned nValue = 0;
    // For an unsigned type from_chars accepts no minus sign, so "-5" ends as 0 with the flag
    // FALSE.
    const auto [pEnd, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), nValue);
    if (sv.empty() || ec != std::errc() || pEnd != sv.data() + sv.size())
        return 0;
    if (pbTranslated)
        *pbTranslated = TRUE;
    return nValue;
}

BOOL CheckDlgButton(HWND hDlg, int nIdButton, UINT nCheck)
{
    HWND hButton = GetDlgItem(hDlg, nIdButton);
    if (!hButton)
        return FALSE;
    SendMessageW(hButton, BM_SETCHECK, nCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIdButton)
{
    HWND hButton = GetDlgItem(hDlg, nIdButton);
    return hButton ? static_cast<UINT>(SendMessageW(hButton, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIdFirst, int nIdLast, int nIdCheck)
{
    if (!hDlg || !IsWindow(hDlg))
        return FALSE;
    // Walks the children once instead of looking up each id, so gaps in the range do no harm; an
    // nIdCheck outside the range clears all of them.
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        const int nId = GetDlgCtrlID(h);
        if (nId >= nIdFirst && nId <= nIdLast)
            SendMessageW(h, BM_SETCHECK, nId == nIdCheck ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIdDlgItem, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    HWND hCtl = GetDlgItem(hDlg, nIdDlgItem);
    return hCtl ? SendMessageW(hCtl, nMessage, wParam, lParam) : 0;
}
