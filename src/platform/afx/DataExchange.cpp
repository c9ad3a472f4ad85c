// Dialog data exchange between controls and members.

#include "platform/afx/DataExchange.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/afx/MessageBox.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/dialogs/Dialog.h"

namespace {

// Moves values between dialog controls and variables, in the direction that m_bSaveAndValidate
// gives, and refuses text that does not convert or values out of bounds. An exchange first
// prepares its control, which CDataExchange remembers, and a later Fail points at that remembered
// control; a check therefore has to come right after the exchange of the value it checks. The
// first refusal sets a flag that exchanges and checks test before they act, so the rest of the
// pass does nothing. Numbers go through from_chars and to_chars, which ignore the locale.
bool AfxIsEditControl(HWND hWnd)
{
    WCHAR szClass[16] = {};
    ::GetClassNameW(hWnd, szClass, 16);
    return CWString(szClass).CompareNoCase(u"Edit") == 0;
}

// The control's text as ASCII without surrounding blanks; false when it holds anything else.
bool AfxControlNumberText(HWND hWnd, std::string& strOut)
{
    CWString strText = CWnd::FromHandle(hWnd)->GetWindowText();
    strText.Trim();
    strOut.clear();
    for (char16_t ch : strText.View()) {
        // A character outside ASCII ends the copy with false, and strOut then holds only the part
        // before it, so it may be used only after true.
        if (ch > 0x7F)
            return false;
        strOut.push_back(static_cast<char>(ch));
    }
    // Blank text is no number, so an empty field is refused rather than read as 0.
    return !strOut.empty();
}

template <class TNumber>
bool AfxParseNumber(const std::string& strText, TNumber& value)
{
    const char* pBegin = strText.data();
    const char* pEnd = pBegin + strText.size();
    // from_chars takes no '+'; a second sign after it is still refused.
    if (*pBegin == '+' && pEnd - pBegin > 1 && pBegin[1] != '-')
        ++pBegin;
    if (std::is_unsigned_v<TNumber> && *pBegin == '-')
        return false;
    const auto [pStop, ec] = std::from_chars(pBegin, pEnd, value);
    // The whole text must be consumed: "12abc" stops at the a and is refused, and "99999999999" is
    // out of range for an int.
    return ec == std::errc() && pStop == pEnd;
}

// A double is written with 15 significant digits, so 0.1 + 0.2 shows as 0.3; saving it unedited
// can change its last bits.
template <class TNumber>
CWString AfxNumberText(TNumber value)
{
    // Integers here need at most 11 characters and a double little more than 20, so the conversion
    // cannot run out of room and its error code is not tested.
    char szBuffer[64];
    std::to_chars_result result;
    if constexpr (std::is_floating_point_v<TNumber>)
        result = std::to_chars(szBuffer, szBuffer + sizeof(szBuffer), value, std::chars_format::general,
                               std::numeric_limits<TNumber>::digits10);
    else
        result = std::to_chars(szBuffer, szBuffer + sizeof(szBuffer), value);
    return CWString::FromUtf8(std::string_view(szBuffer, static_cast<size_t>(result.ptr - szBuffer)));
}

template <class TNumber>
void AfxExchangeNumber(CDataExchange* pDX, int nIDC, TNumber& value, LPCWSTR pszRefusal)
{
    if (pDX->HasFailed())
        return;
    const HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (hWnd == nullptr)
        return;
    if (!pDX->m_bSaveAndValidate) {
        ::SetWindowTextW(hWnd, AfxNumberText(value).GetString());
        return;
    }
    std::string strText;
    // Parsing goes into a local, so a refused text leaves the member with its old value.
    TNumber parsed{};
    if (!AfxControlNumberText(hWnd, strText) || !AfxParseNumber(strText, parsed)) {
        pDX->Fail(pszRefusal);
        return;
    }
    value = parsed;
}

// The check runs on a value that the exchange has already stored: a number out of range is refused
// but stays in the member.
template <class TNumber>
void AfxCheckRange(CDataExchange* pDX, TNumber value, TNumber minValue, TNumber maxValue)
{
    // The inside test is negated as a whole, so a NaN, for which both comparisons are false, is
    // refused too.
    if (!pDX->m_bSaveAndValidate || pDX->HasFailed() || (value >= minValue && value <= maxValue))
        return;
    CWString strMessage = u"Enter a number from ";
    strMessage += AfxNumberText(minValue);
    strMessage += u" to ";
    strMessage += AfxNumberText(maxValue);
    strMessage += u".";
    pDX->Fail(strMessage.GetString());
}

} // namespace

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    // Cleared for each control, so that a refusal never selects text on the strength of an earlier
    // edit.
    m_bEditLastControl = false;
    m_hWndLastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    // Where asserts are compiled out, a missing control gives null and the exchanges leave their
    // value alone.
    assert(m_hWndLastControl != nullptr && "CDataExchange: the dialog has no control of that id");
    return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    const HWND hWnd = PrepareCtrl(nIDC);
    // Must follow PrepareCtrl, which clears the flag. A control of another window class, such as a
    // combo box, gets the focus on refusal but no EM_SETSEL.
    m_bEditLastControl = hWnd != nullptr && AfxIsEditControl(hWnd);
    return hWnd;
}

void CDataExchange::Fail(LPCWSTR pszMessage)
{
    if (m_bFailed)
        return;
    m_bFailed = true;
    AfxMessageBox(pszMessage, MB_OK | MB_ICONEXCLAMATION);
    // The message box runs its own message loop, during which the control may have been destroyed.
    if (m_hWndLastControl == nullptr || !::IsWindow(m_hWndLastControl))
        return;
    // The dialog's own focus move, so that a default button follows it.
    ::SendMessageW(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndLastControl), TRUE);
    if (m_bEditLastControl)
        ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CWString& strValue)
{
    if (pDX->HasFailed())
        return;
    const HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (hWnd == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        CWnd::FromHandle(hWnd)->GetWindowText(strValue);
    else
        ::SetWindowTextW(hWnd, strValue.GetString());
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& nValue)
{
    AfxExchangeNumber(pDX, nIDC, nValue, u"Enter a whole number.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& nValue)
{
    AfxExchangeNumber(pDX, nIDC, nValue, u"Enter a whole number that is not negative.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& dValue)
{
    AfxExchangeNumber(pDX, nIDC, dValue, u"Enter a number.");
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& nValue)
{
    if (pDX->HasFailed())
        return;
    const HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (hWnd == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        nValue = static_cast<int>(::SendMessageW(hWnd, BM_GETCHECK, 0, 0));
        return;
    }
    // A value that is no check state stops a debug build; otherwise the box is shown unchecked.
    const bool bKnown = nValue == BST_UNCHECKED || nValue == BST_CHECKED || nValue == BST_INDETERMINATE;
    assert(bKnown && "DDX_Check: the value is not a check state");
    ::SendMessageW(hWnd, BM_SETCHECK, bKnown ? static_cast<WPARAM>(nValue) : BST_UNCHECKED, 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& nValue)
{
    if (pDX->HasFailed())
        return;
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (hWnd == nullptr)
        return;
    // Set first, so that -1 remains when no button is checked and the loop can tell that it has
    // found none yet.
    if (pDX->m_bSaveAndValidate)
        nValue = -1;
    // Counts radio buttons only: in a group of radio, static text, radio, the second button has
    // index 1. On loading, a value of -1 matches no index and clears the whole group.
    int nIndex = 0;
    do {
        if (::SendMessageW(hWnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                // The first checked button wins if several are checked.
                if (::SendMessageW(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED && nValue == -1)
                    nValue = nIndex;
            } else {
                ::SendMessageW(hWnd, BM_SETCHECK, nIndex == nValue ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++nIndex;
        }
        // The first control carries WS_GROUP itself, so the style is tested only after moving on
        // to the next sibling.
        hWnd = ::GetWindow(hWnd, GW_HWNDNEXT);
    } while (hWnd != nullptr && (::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_GROUP) == 0);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // An object that already has a window is left alone, so later UpdateData calls do not subclass
    // it again. The direction does not matter here.
    if (rControl.m_hWnd != nullptr || pDX->HasFailed())
        return;
    const HWND hWnd = pDX->PrepareCtrl(nIDC);
    const bool bBound = hWnd != nullptr && rControl.SubclassWindow(hWnd);
    assert(bBound && "DDX_Control: the control could not be bound");
    (void)bBound;
}

void DDV_MaxChars(CDataExchange* pDX, const CWString& strValue, int nChars)
{
    if (!pDX->m_bSaveAndValidate || pDX->HasFailed() || strValue.GetLength() <= nChars)
        return;
    CWString strMessage = u"Enter no more than ";
    strMessage += AfxNumberText(nChars);
    strMessage += u" characters.";
    pDX->Fail(strMessage.GetString());
}

void DDV_MinMaxInt(CDataExchange* pDX, int nValue, int nMin, int nMax)
{
    AfxCheckRange(pDX, nValue, nMin, nMax);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT nValue, UINT nMin, UINT nMax)
{
    AfxCheckRange(pDX, nValue, nMin, nMax);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double dValue, double dMin, double dMax)
{
    AfxCheckRange(pDX, dValue, dMin, dMax);
}
