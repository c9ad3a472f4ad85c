/*
 * Reads text from windows and list items, and registers window classes. GetWindowTextString picks
 * the path by class name: a combo or list box is asked by messages for an item, other windows for
 * their own text. The two message tables let one item reader serve both controls. Text is fetched
 * in two steps, first the length and then the characters into a string's buffer of that size.
 */
#include "system/window/WindowText.h"

#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

constexpr LRESULT kListError = -1;

struct SListMessages {
    UINT nGetCurSel;
    UINT nGetTextLen;
    UINT nGetText;
};

constexpr SListMessages kComboMessages{CB_GETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT};
constexpr SListMessages kListMessages{LB_GETCURSEL, LB_GETTEXTLEN, LB_GETTEXT};

CWString ReadWindowText(HWND hWnd)
{
    const int nLength = GetWindowTextLengthW(hWnd);
    // 0 covers both an empty text and a failed call; both give an empty string.
    if (nLength <= 0)
        return CWString();
    CWString strText;
    char16_t* pBuffer = strText.GetBuffer(nLength);
    // The size passed includes the terminating zero. The text may have shrunk since its length was
    // asked, so the copied count sets the final length.
    const int nCopied = GetWindowTextW(hWnd, pBuffer, nLength + 1);
    strText.ReleaseBuffer(nCopied > 0 ? nCopied : 0);
    return strText;
}

bool ReadListItem(HWND hWnd, const SListMessages& messages, int nIndex, CWString& strText)
{
    const LRESULT nLength = SendMessageW(hWnd, messages.nGetTextLen, static_cast<WPARAM>(nIndex), 0);
    // Both length messages answer -1 for an index that does not exist.
    if (nLength < 0)
        return false;
    char16_t* pBuffer = strText.GetBuffer(static_cast<int>(nLength));
    pBuffer[0] = 0;
    const LRESULT nCopied = SendMessageW(hWnd, messages.nGetText, static_cast<WPARAM>(nIndex),
                                         reinterpret_cast<LPARAM>(pBuffer));
    // A count larger than the announced length gives an empty text, while -1 makes the whole read
    // fail.
    strText.ReleaseBuffer(nCopied > 0 && nCopied <= nLength ? static_cast<int>(nCopied) : 0);
    return nCopied != kListError;
}

} // namespace

bool GetWindowTextString(HWND hWnd, CWString& strText, int nIndex)
{
    strText.Empty();
    if (!IsWindow(hWnd))
        return false;
    const CWString strClass = GetWindowClassName(hWnd);
    const bool bCombo = strClass.CompareNoCase(u"ComboBox") == 0;
    const bool bList = strClass.CompareNoCase(u"ListBox") == 0;
    if (!bCombo && !bList) {
        strText = ReadWindowText(hWnd);
        return true;
    }

    const SListMessages& messages = bCombo ? kComboMessages : kListMessages;
    int nItem = nIndex;
    if (nItem == -1)
        nItem = static_cast<int>(SendMessageW(hWnd, messages.nGetCurSel, 0, 0));
    // Below 0 means no selection, or a negative index other than -1 from the caller: a combo box
    // falls back to its own text, a list box fails.
    if (nItem < 0) {
        if (!bCombo)
            return false;
        strText = ReadWindowText(hWnd);
        return true;
    }
    if (ReadListItem(hWnd, messages, nItem, strText))
        return true;
    strText.Empty();
    return false;
}

CWString GetWindowClassName(HWND hWnd)
{
    constexpr int kMaxClassName = 256;
    char16_t szName[kMaxClassName] = {};
    const int nLength = GetClassNameW(hWnd, szName, kMaxClassName);
    return nLength > 0 ? CWString(szName, nLength) : CWString();
}

CWString RegisterWindowClass(const CWString& strName, WNDPROC pfnProc, HCURSOR hCursor, UINT nStyle, HBRUSH hBackground,
                             HICON hIcon)
{
    WNDCLASSW wc{};
    // An existing class keeps its own procedure, cursor and style; the other arguments are then
    // ignored.
    if (strName.IsNotEmpty() && GetClassInfoW(nullptr, strName.GetString(), &wc))
        return strName;
    // The lookup may have written to the structure, so it is cleared before the new class is
    // described.
    wc = WNDCLASSW{};
    wc.style = nStyle;
    wc.lpfnWndProc = pfnProc ? pfnProc : DefWindowProcW;
    wc.hCursor = hCursor;
    wc.hbrBackground = hBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = strName.GetString();
    if (strName.IsEmpty() || RegisterClassW(&wc) == 0)
        return CWString(u"STATIC");
    return strName;
}
