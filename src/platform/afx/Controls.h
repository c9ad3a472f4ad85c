/*
 * Turns method calls into the window messages of buttons, statics, edits, combo boxes and tree
 * views. Create passes the window class name to CWnd::Create; after that a method packs its
 * arguments into the two message parameters, sends them and casts the answer back. Sending waits
 * for the control's reply, which is why pointers to local variables can be passed. Failures are
 * not translated: a combo box's negative error code, for instance, reaches the caller as it is.
 */
#pragma once
// The class library's control wrappers: a CWnd whose methods send the control's own messages.
// They hold no state of their own, so a wrapper bound with DDX_Control or SubclassDlgItem, or
// created with Create, and a derived control class see the same control.
// Thread: the control's window thread.

#include "core/WString.h"
#include "platform/afx/Wnd.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Static.h"
#include "platform/controls/TreeView.h"
#include "platform/gdi/Icon.h"

// One window class covers push buttons, check boxes and radio buttons; the style given to Create
// decides which it is.
class CButton : public CWnd {
public:
    BOOL Create(LPCWSTR pszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_BUTTON, pszCaption, dwStyle, rect, pParentWnd, nID);
    }
    // 0 is unchecked, 1 checked and 2 the undetermined state of a three-state box.
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
    // A set of bits: the check state together with flags such as pushed and focused, so mask it
    // before comparing.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    // Returns the icon shown before, or null, so that the caller can dispose of it if it owns it.
    HICON SetIcon(HICON hIcon)
    {
        return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
    }
};

class CStatic : public CWnd {
public:
    // The default id is -1 in 16 bits, customary for labels that are not looked up by id.
    BOOL Create(LPCWSTR pszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF)
    {
        return CWnd::Create(WC_STATIC, pszText, dwStyle, rect, pParentWnd, nID);
    }
    HICON SetIcon(HICON hIcon)
    {
        // This message takes the icon in the first parameter, while the button's BM_SETIMAGE takes
        // the image type there and the icon in the second.
        return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
    }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_EDITW, u"", dwStyle, rect, pParentWnd, nID);
    }
    // 0 and -1 select the whole text; a start of -1 removes the selection. EM_SETSEL does not
    // scroll by itself, so the caret is brought into view with a second message unless bNoScroll
    // is set.
    void SetSel(int nStart, int nEnd, BOOL bNoScroll = FALSE)
    {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(nStart), nEnd);
        if (!bNoScroll)
            SendMessage(EM_SCROLLCARET);
    }
    // Reads the positions through pointers, because the message's return value packs them into 16
    // bits each and fails for long texts. The end is one past the last selected character; equal
    // values mean a bare caret.
    void GetSel(int& nStart, int& nEnd) const
    {
        DWORD dwStart = 0;
        DWORD dwEnd = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
        nStart = static_cast<int>(dwStart);
        nEnd = static_cast<int>(dwEnd);
    }
    // With nothing selected the text is inserted at the caret. By default the change cannot be
    // undone.
    void ReplaceSel(LPCWSTR pszText, BOOL bCanUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(pszText));
    }
    // 0 stands for the control's largest limit. The limit applies to what the user enters, not to
    // text the program sets.
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
    void SetMargins(UINT nLeft, UINT nRight)
    {
        SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(nLeft, nRight));
    }
    void GetRect(RECT* pRect) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(pRect)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
    // The 0 in the first parameter makes the hint disappear as soon as the control has the focus.
    BOOL SetCueBanner(LPCWSTR pszText)
    {
        return static_cast<BOOL>(SendMessage(EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(pszText)));
    }
    BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
    BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
};

class CComboBox : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(u"ComboBox", u"", dwStyle, rect, pParentWnd, nID);
    }
    // Returns the new item's index, which in a sorted list need not be the last, or a negative
    // value on failure.
    int AddString(LPCWSTR pszText)
    {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszText)));
    }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // -1 clears the selection, and the answer is then -1 as well, although nothing failed. The
    // parent gets no selection change notification for this call.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    // The search begins after nStartAfter and wraps round; -1 covers the list from its top. The
    // whole text must match, but case is ignored.
    int FindStringExact(int nStartAfter, LPCWSTR pszText) const
    {
        return static_cast<int>(
            SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(pszText)));
    }
    // Asks for the length first and adds one unit for the terminator: Jazz has length 4 and gets a
    // buffer of 5. An invalid index gives a negative length and so an empty string. If the copy
    // fails, the buffer is released with length 0, so no stray contents are returned.
    CWString GetLBText(int nIndex) const
    {
        const auto nLength = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex));
        if (nLength < 0)
            return CWString();
        CWString strText;
        char16_t* pBuffer = strText.GetBuffer(static_cast<int>(nLength) + 1);
        const auto nCopied = SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pBuffer));
        strText.ReleaseBuffer(nCopied > 0 ? static_cast<int>(nCopied) : 0);
        return strText;
    }
    // Reserves memory ahead of adding many items; it adds none itself.
    int InitStorage(int nItems, UINT nBytes)
    {
        return static_cast<int>(SendMessage(CB_INITSTORAGE, static_cast<WPARAM>(nItems), static_cast<LPARAM>(nBytes)));
    }
    // The start is in the low word and the end in the high word: 2 to 5 comes back as 0x00050002.
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
    BOOL SetEditSel(int nStart, int nEnd)
    {
        // Both positions travel as 16-bit halves of one parameter, so -1 becomes 0xFFFF: as the
        // end it means the end of the text, as the start it removes the selection.
        return static_cast<BOOL>(
            SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(nStart), static_cast<WORD>(nEnd))));
    }
    // The error code -1 arrives as a value with all bits set and cannot be told from an item that
    // stores just that.
    DWORD_PTR GetItemData(int nIndex) const
    {
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
    }
    int SetItemData(int nIndex, DWORD_PTR nData)
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(nData)));
    }
};

class CTreeCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(u"SysTreeView32", u"", dwStyle, rect, pParentWnd, nID);
    }
    // nCode is one of the TVGN values and decides the relation; for those that concern the whole
    // tree, such as the caret or the root, hItem may be null.
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    // Null takes the selection away without choosing another item.
    BOOL SelectItem(HTREEITEM hItem)
    {
        return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem)));
    }
    BOOL Expand(HTREEITEM hItem, UINT nCode)
    {
        return static_cast<BOOL>(SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    BOOL EnsureVisible(HTREEITEM hItem)
    {
        return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem)));
    }
    // The item's children go with it, so handles kept for them become invalid too.
    BOOL DeleteItem(HTREEITEM hItem)
    {
        return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem)));
    }
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    // Null unless a label is being edited at the moment.
    HWND GetEditControl() const { return reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL)); }
};
