#include "media/tv/TVWizardPage.h"

#include <algorithm>

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CommonControls.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

constexpr int kWizardRowGap = 6;
constexpr int kWizardLabelGap = 6;
constexpr int kWizardUnitWidth = 60;

CWString ScreenCentre(HWND hWnd)
{
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    return CWString::FormatNew(u"%d,%d", static_cast<int>((rc.left + rc.right) / 2),
                               static_cast<int>((rc.top + rc.bottom) / 2));
}

} // namespace

HWND CTVWizardPage::AddControl(const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId)
{
    RegisterStandardControls();
    const HWND hWnd = ::CreateWindowExW(0, pszClass, strText.GetString(), WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10,
                                        GetHwnd(), reinterpret_cast<HMENU>(static_cast<intptr_t>(nId)), nullptr,
                                        nullptr);
    if (hWnd)
        ::SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return hWnd;
}

void CTVWizardPage::AddRow(HWND hControl, int nHeight, const CWString& strLabel, int nIndent)
{
    const HWND hLabel = strLabel.IsEmpty() ? nullptr : AddControl(u"Static", strLabel, SS_LEFT | SS_NOPREFIX, -1);
    m_aRows.push_back(SRow{hControl, hLabel, nullptr, hControl, nHeight, nIndent, 0, true});
}

VXStepCtrl* CTVWizardPage::AddStepRow(const CWString& strCaption, const CWString& strUnit, int nId, int nHeight)
{
    VXStepCtrl* pStep = AddStepControl(*this);
    if (!pStep)
        return nullptr;
    ::SetWindowLongPtrW(pStep->GetHwnd(), GWLP_ID, nId);
    pStep->headingText = strCaption;
    pStep->Refresh(true);
    m_aRows.push_back(SRow{pStep->GetHwnd(), nullptr, nullptr, pStep->edit.GetHwnd(), nHeight, 0, 0, true});
    AddToRowEnd(AddControl(u"Static", strUnit, SS_LEFT | SS_NOPREFIX, -1), kWizardUnitWidth);
    return pStep;
}

void CTVWizardPage::AddToRowEnd(HWND hControl, int nWidth)
{
    if (!m_aRows.empty()) {
        m_aRows.back().hRight = hControl;
        m_aRows.back().nRightWidth = nWidth;
    }
}

void CTVWizardPage::ShowRow(HWND hControl, bool bShow)
{
    for (SRow& row : m_aRows) {
        if (row.hControl != hControl)
            continue;
        row.bShown = bShow;
        for (HWND hWnd : {row.hControl, row.hLabel, row.hRight})
            if (hWnd)
                ::ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
    }
}

HWND CTVWizardPage::Control(int nId) const
{
    return GetHwnd() ? ::GetDlgItem(GetHwnd(), nId) : nullptr;
}

CWString CTVWizardPage::GetText(HWND hWnd)
{
    if (!hWnd)
        return CWString();
    const int nLength = ::GetWindowTextLengthW(hWnd);
    std::u16string strText(static_cast<size_t>(nLength) + 1, u'\0');
    ::GetWindowTextW(hWnd, strText.data(), nLength + 1);
    strText.resize(static_cast<size_t>(nLength));
    return CWString(strText.c_str());
}

bool CTVWizardPage::IsChecked(HWND hWnd)
{
    return hWnd && ::SendMessageW(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CTVWizardPage::SetChecked(HWND hWnd, bool bChecked)
{
    if (hWnd)
        ::SendMessageW(hWnd, BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CTVWizardPage::AddComboItem(HWND hCombo, const CWString& strText, intptr_t nData)
{
    const LRESULT nIndex = ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
    if (nIndex >= 0)
        ::SendMessageW(hCombo, CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(nData));
}

intptr_t CTVWizardPage::GetComboData(HWND hCombo, intptr_t nDefault)
{
    const LRESULT nIndex = hCombo ? ::SendMessageW(hCombo, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (nIndex < 0)
        return nDefault;
    return static_cast<intptr_t>(::SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
}

void CTVWizardPage::SelectComboData(HWND hCombo, intptr_t nData)
{
    const LRESULT nCount = hCombo ? ::SendMessageW(hCombo, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < nCount; ++i) {
        if (static_cast<intptr_t>(::SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == nData) {
            ::SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

void CTVWizardPage::LayoutChildren(VXLayoutRect& area)
{
    const VXRect rc = area.GetArea(1);
    int y = rc.top;
    CWString strPlaces;
    for (const SRow& row : m_aRows) {
        if (!row.bShown)
            continue;
        int x = rc.left + row.nIndent;
        if (row.hLabel) {
            ::SetWindowPos(row.hLabel, nullptr, x, y + 3, m_nLabelWidth - kWizardLabelGap, row.nHeight - 3,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            x += m_nLabelWidth;
        }
        int nRight = rc.right;
        if (row.hRight) {
            ::SetWindowPos(row.hRight, nullptr, rc.right - row.nRightWidth, y, row.nRightWidth, row.nHeight,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            nRight -= row.nRightWidth + kWizardLabelGap;
        }
        // The height left to the bottom for the last tall row.
        const int nHeight = row.nHeight < 0 ? std::max(rc.bottom - y, 20) : row.nHeight;
        ::SetWindowPos(row.hControl, nullptr, x, y, std::max(nRight - x, 10), nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        strPlaces += CWString::FormatNew(u" %d=%s", ::GetDlgCtrlID(row.hControl), ScreenCentre(row.hInput));
        y += nHeight + kWizardRowGap;
    }
    LogLine(eLogTV, u"CTVWizardPage::LayoutChildren", u"Page %s:%s", GetTitle(), strPlaces);
}

LRESULT CTVWizardPage::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_COMMAND && lParam) {
        OnControlCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    return VXWizardPage::WindowProc(nMessage, wParam, lParam);
}

void CTVWizard::LayoutChildren(VXLayoutRect& area)
{
    VXWizard::LayoutChildren(area);
    VXWizardPage* pPage = GetPage(-1);
    LogLine(eLogTV, u"CTVWizard::LayoutChildren", u"Wizard %s, %s: Next at %s", pPage ? pPage->GetTitle() : CWString(),
            pPage ? pPage->GetDescription() : CWString(), ScreenCentre(nextButton.GetHwnd()));
}
