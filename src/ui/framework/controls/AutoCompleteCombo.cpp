/*
 * Runs a combo box that completes typed text inline. The parent's reflected notices arrive in
 * OnChildNotify; an edit update goes to OnEditUpdate, which asks FindCompletion for a unique match
 * and shows its rest as a selected tail. PreTranslateMessage sees Tab before the control does and
 * takes that tail. m_nLastLength links these steps: it holds the length before the latest edit, so
 * growing text can be told from shrinking text.
 */
#include "ui/framework/controls/AutoCompleteCombo.h"

#include "platform/gdi/GdiObject.h"
#include "platform/window/Keyboard.h"
#include "ui/framework/controls/EditCtrlEx.h"

CAutoCompleteCombo::~CAutoCompleteCombo()
{
    // The window goes first because it still uses the font.
    if (m_hWnd)
        DestroyWindow();
    if (m_hFont)
        DeleteObject(m_hFont);
}

BOOL CAutoCompleteCombo::Create(const RECT& rc, CWnd* pParent)
{
    // A combo box's creation height includes its drop-down list, so the rectangle is extended
    // downwards by 200.
    RECT rcDropped = rc;
    rcDropped.bottom += c_nDropDownHeight;
    const DWORD nStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS |
                         CBS_AUTOHSCROLL | CBS_DROPDOWN;
    if (!CComboBox::Create(nStyle, rcDropped, pParent, c_nControlId))
        return FALSE;
    if (!m_hFont)
        m_hFont = CreateDefaultUiFont();
    SetFont(m_hFont, TRUE);
    return TRUE;
}

void CAutoCompleteCombo::SetItems(const std::vector<CWString>& astrItems)
{
    SendMessage(WM_SETREDRAW, FALSE);
    ModifyStyle(CBS_SORT, 0);
    // The copy must keep the same order as the control's list, because SetText finds an index in
    // the copy and selects it in the control.
    m_spItems = std::make_unique<std::vector<CWString>>(astrItems);
    ResetContent();
    UINT nBytes = 0;
    // InitStorage wants bytes: two for each UTF-16 unit plus two for the terminator, so "Rock"
    // counts 4 * 2 + 2 = 10.
    for (const CWString& strItem : astrItems)
        nBytes += static_cast<UINT>(strItem.GetLength()) * 2 + 2;
    InitStorage(static_cast<int>(astrItems.size()), nBytes);
    for (const CWString& strItem : astrItems)
        AddString(strItem.GetString());
    SendMessage(WM_SETREDRAW, TRUE);
}

std::vector<CWString> CAutoCompleteCombo::Items() const
{
    if (m_spItems)
        return *m_spItems;
    std::vector<CWString> astrItems;
    const int nCount = m_hWnd ? GetCount() : 0;
    for (int i = 0; i < nCount; ++i)
        astrItems.push_back(GetLBText(i));
    return astrItems;
}

int CAutoCompleteCombo::SetText(const CWString& strText)
{
    int nFound = -1;
    if (m_spItems) {
        // The loop stops at the first match, so of duplicate items the earliest is selected.
        for (size_t i = 0; i < m_spItems->size() && nFound < 0; ++i)
            if ((*m_spItems)[i].CompareNoCase(strText.View()) == 0)
                nFound = static_cast<int>(i);
    } else if (m_hWnd) {
        nFound = FindStringExact(-1, strText.GetString());
    }
    if (m_hWnd) {
        SetCurSel(nFound);
        if (nFound < 0) {
            SetWindowText(strText.GetString());
            CComboBox::SetEditSel(0, -1);
        }
    }
    m_strCommitted = strText;
    m_nLastLength = strText.GetLength();
    return 1;
}

CWString CAutoCompleteCombo::FindCompletion(bool bForTab) const
{
    const CWString strTyped = GetWindowText();
    const CWString* pMatch = nullptr;
    const std::vector<CWString> astrItems = Items();
    for (const CWString& strItem : astrItems) {
        if (strItem.GetLength() < strTyped.GetLength() || !strItem.StartsWith(strTyped.View(), ECase::Insensitive))
            continue;
        // A second match ends the search without a completion, and duplicates count as two. An
        // exact item gets no preference over a longer one.
        if (pMatch)
            return CWString();
        pMatch = &strItem;
    }
    if (!pMatch)
        return CWString();
    // With "rocka" typed and the item "Rockabilly", Tab gets "Rockabilly" in the item's own case,
    // while typing gets "rocka" + "billy" and keeps the user's letters.
    return bForTab ? *pMatch : strTyped + pMatch->MidFrom(strTyped.GetLength());
}

void CAutoCompleteCombo::OnEditUpdate()
{
    const CWString strTyped = GetWindowText();
    const int nLength = strTyped.GetLength();
    const DWORD nSelection = GetEditSel();
    // Completes only when the text grew and the caret stands at its end, so inserting in the
    // middle is left alone.
    if (nLength > m_nLastLength && LOWORD(nSelection) == nLength) {
        const CWString strCompletion = FindCompletion(false);
        if (strCompletion.IsNotEmpty()) {
            SetWindowText(strCompletion.GetString());
            CComboBox::SetEditSel(nLength, -1);
        }
    }
    // Stores the typed length, not the completed one. After "Rocka" shows "Rockabilly" this is 5:
    // typing "b" over the tail gives length 6 and completes again, while deleting the tail gives 5
    // and does not.
    m_nLastLength = nLength;
}

BOOL CAutoCompleteCombo::OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (nMessage == WM_COMMAND) {
        if (HIWORD(wParam) == CBN_EDITUPDATE)
            OnEditUpdate();
        else if (HIWORD(wParam) == CBN_SETFOCUS)
            m_nLastLength = GetWindowTextLength();
    }
    return CComboBox::OnChildNotify(nMessage, wParam, lParam, pResult);
}

BOOL CAutoCompleteCombo::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        // Each key down rewrites the flag, so any key after Escape clears it.
        m_bEscapePressed = pMsg->wParam == VK_ESCAPE;
        if (pMsg->wParam == VK_TAB) {
            const DWORD nSelection = GetEditSel();
            const int nStart = LOWORD(nSelection);
            const int nEnd = HIWORD(nSelection);
            // Tab is taken only with a selected tail that reaches the end of the text. Taking it
            // collapses the selection, so the next Tab gets its normal handling.
            if (nEnd == GetWindowTextLength() && nStart != nEnd) {
                const CWString strCompletion = FindCompletion(true);
                // Text equal to the last SetText value has nothing new to take, so Tab passes on
                // to the base class.
                if (strCompletion.IsNotEmpty() && strCompletion != m_strCommitted) {
                    SetWindowText(strCompletion.GetString());
                    CComboBox::SetEditSel(strCompletion.GetLength(), strCompletion.GetLength());
                    return TRUE;
                }
            }
        }
    }
    return CComboBox::PreTranslateMessage(pMsg);
}
