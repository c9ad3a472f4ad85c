// The colour dialog: swatches drawn by the dialog itself, and red, green and blue fields.

#include <algorithm>
#include <array>

#include "platform/controls/Edit.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/CommonDialogsInternal.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

constexpr int kColourRed = 706;
constexpr int kColourGreen = 707;
constexpr int kColourBlue = 708;
constexpr int kColourAddCustom = 712;
constexpr int kColourColumns = 8;
constexpr int kColourCustomCount = 16;

constexpr std::array<COLORREF, 48> kColourBasic = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};

// Where the swatches lie, in dialog units: a cell per colour, the swatch inset in it.
constexpr RECT kColourBasicArea = {7, 16, 135, 88};
constexpr RECT kColourCustomArea = {7, 108, 135, 132};
constexpr RECT kColourPreview = {180, 16, 255, 54};
constexpr int kColourCellWidth = 16;
constexpr int kColourCellHeight = 12;

bool ColourCellHit(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

class CColourDialog {
public:
    explicit CColourDialog(const CHOOSECOLORW& cc)
    {
        m_crCurrent = (cc.Flags & CC_RGBINIT) ? (cc.rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
        for (int i = 0; i < kColourCustomCount; ++i)
            m_aCustom[static_cast<size_t>(i)] = cc.lpCustColors != nullptr ? cc.lpCustColors[i] : RGB(255, 255, 255);
    }

    static INT_PTR CALLBACK Procedure(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        if (nMessage == WM_INITDIALOG) {
            ::SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
            return reinterpret_cast<CColourDialog*>(lParam)->OnInitDialog(hDlg);
        }
        auto* pThis = reinterpret_cast<CColourDialog*>(::GetWindowLongPtrW(hDlg, DWLP_USER));
        return pThis != nullptr ? pThis->OnMessage(nMessage, wParam, lParam) : FALSE;
    }

    COLORREF GetColour() const { return m_crCurrent; }
    const std::array<COLORREF, kColourCustomCount>& GetCustom() const { return m_aCustom; }

private:
    BOOL OnInitDialog(HWND hDlg)
    {
        m_hDlg = hDlg;
        for (int nId : {kColourRed, kColourGreen, kColourBlue})
            ::SendDlgItemMessageW(hDlg, nId, EM_LIMITTEXT, 3, 0);
        ShowValues();
        return TRUE;
    }

    // The swatch of cell nIndex of an area, in pixels.
    RECT CellRect(const RECT& rcArea, int nIndex) const
    {
        RECT rc = {rcArea.left + (nIndex % kColourColumns) * kColourCellWidth + 2,
                   rcArea.top + (nIndex / kColourColumns) * kColourCellHeight + 2,
                   rcArea.left + (nIndex % kColourColumns + 1) * kColourCellWidth - 2,
                   rcArea.top + (nIndex / kColourColumns + 1) * kColourCellHeight - 2};
        ::MapDialogRect(m_hDlg, &rc);
        return rc;
    }

    void ShowValues()
    {
        m_bShowing = true;
        ::SetDlgItemInt(m_hDlg, kColourRed, GetRValue(m_crCurrent), FALSE);
        ::SetDlgItemInt(m_hDlg, kColourGreen, GetGValue(m_crCurrent), FALSE);
        ::SetDlgItemInt(m_hDlg, kColourBlue, GetBValue(m_crCurrent), FALSE);
        m_bShowing = false;
        ::InvalidateRect(m_hDlg, nullptr, TRUE);
    }

    void ReadValues()
    {
        auto value = [this](int nId) {
            BOOL bTranslated = FALSE;
            const UINT nValue = ::GetDlgItemInt(m_hDlg, nId, &bTranslated, FALSE);
            return static_cast<BYTE>(bTranslated ? std::min<UINT>(nValue, 255) : 0);
        };
        m_crCurrent = RGB(value(kColourRed), value(kColourGreen), value(kColourBlue));
        ::InvalidateRect(m_hDlg, nullptr, TRUE);
    }

    void Paint()
    {
        PAINTSTRUCT ps;
        const HDC hdc = ::BeginPaint(m_hDlg, &ps);
        auto swatch = [hdc](RECT rc, COLORREF cr, bool bSelected) {
            const HBRUSH hBrush = ::CreateSolidBrush(cr);
            ::FillRect(hdc, &rc, hBrush);
            ::DeleteObject(hBrush);
            ::FrameRect(hdc, &rc, ::GetSysColorBrush(COLOR_WINDOWTEXT));
            if (bSelected) {
                rc = {rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom + 2};
                ::DrawFocusRect(hdc, &rc);
            }
        };
        for (size_t i = 0; i < kColourBasic.size(); ++i)
            swatch(CellRect(kColourBasicArea, static_cast<int>(i)), kColourBasic[i], kColourBasic[i] == m_crCurrent);
        for (int i = 0; i < kColourCustomCount; ++i)
            swatch(CellRect(kColourCustomArea, i), m_aCustom[static_cast<size_t>(i)], i == m_nCustomSlot);
        RECT rcPreview = kColourPreview;
        ::MapDialogRect(m_hDlg, &rcPreview);
        swatch(rcPreview, m_crCurrent, false);
        ::EndPaint(m_hDlg, &ps);
    }

    void OnClick(POINT pt)
    {
        for (size_t i = 0; i < kColourBasic.size(); ++i) {
            const RECT rc = CellRect(kColourBasicArea, static_cast<int>(i));
            if (ColourCellHit(rc, pt)) {
                m_crCurrent = kColourBasic[i];
                ShowValues();
                return;
            }
        }
        for (int i = 0; i < kColourCustomCount; ++i) {
            const RECT rc = CellRect(kColourCustomArea, i);
            if (ColourCellHit(rc, pt)) {
                m_nCustomSlot = i;
                m_crCurrent = m_aCustom[static_cast<size_t>(i)];
                ShowValues();
                return;
            }
        }
    }

    BOOL OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        switch (nMessage) {
        case WM_PAINT:
            Paint();
            return TRUE;
        case WM_LBUTTONDOWN:
            OnClick(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDOK:
            case IDCANCEL:
                ::EndDialog(m_hDlg, LOWORD(wParam));
                return TRUE;
            case kColourAddCustom:
                // Into the chosen slot, then on to the next one.
                m_aCustom[static_cast<size_t>(m_nCustomSlot)] = m_crCurrent;
                m_nCustomSlot = (m_nCustomSlot + 1) % kColourCustomCount;
                ::InvalidateRect(m_hDlg, nullptr, TRUE);
                return TRUE;
            case kColourRed:
            case kColourGreen:
            case kColourBlue:
                if (HIWORD(wParam) == EN_CHANGE && !m_bShowing)
                    ReadValues();
                return TRUE;
            default:
                return FALSE;
            }
        default:
            return FALSE;
        }
    }

    HWND m_hDlg = nullptr;
    COLORREF m_crCurrent = 0;
    std::array<COLORREF, kColourCustomCount> m_aCustom{};
    int m_nCustomSlot = 0;
    bool m_bShowing = false;
};

} // namespace

BOOL ChooseColorW(LPCHOOSECOLORW pChooseColor)
{
    SetCommonDialogError(0);
    if (pChooseColor == nullptr || pChooseColor->lStructSize < sizeof(CHOOSECOLORW)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    CColourDialog dialog(*pChooseColor);
    const INT_PTR nResult = ::DialogBoxParamW(nullptr, u"ChooseColour", pChooseColor->hwndOwner,
                                              &CColourDialog::Procedure, reinterpret_cast<LPARAM>(&dialog));
    if (nResult == -1) {
        SetCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (nResult != IDOK)
        return FALSE;
    pChooseColor->rgbResult = dialog.GetColour();
    if (pChooseColor->lpCustColors != nullptr)
        std::copy(dialog.GetCustom().begin(), dialog.GetCustom().end(), pChooseColor->lpCustColors);
    return TRUE;
}
