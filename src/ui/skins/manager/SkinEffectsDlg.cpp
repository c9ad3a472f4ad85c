/*
 * Lets the user tune the colour effects laid over a skin and shows each change at once. The dialog
 * keeps no copy of the settings: a change loads the stored effects, alters its own fields, stores
 * them and calls Refresh, which loads them again, updates the swatch and the list and sends the
 * command that applies the skin. Track bar moves take the same path, but only after a short timer
 * has run out.
 */
#include "ui/skins/manager/SkinEffectsDlg.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Static.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/KitServices.h"

namespace {

constexpr int kBrightnessId = 2059;
constexpr int kBrightnessResetId = 2060;
constexpr int kContrastId = 1969;
constexpr int kContrastResetId = 2061;
constexpr int kEffectListId = 1673;
constexpr int kSwatchId = 1851;
constexpr int kSwatchLabelId = 1852;
constexpr UINT_PTR kTrackTimer = 1;
constexpr UINT kTrackDelayMs = 100;
constexpr int kEffectsApplySkinCommand = 33012;

// The position in this table is the effect number: the list is filled in this order and its
// selected index is stored as the effect. "Greyscale", for example, is 4.
constexpr const char16_t* kEffectTexts[] = {
    u"None",     u"Add Color",       u"Add Color (high contrast)", u"Old Fashioned",   u"Greyscale",
    u"Negative", u"Flip Colors (1)", u"Flip Colors (2)",           u"Flip Colors (3)",
};
// Catches a missing or extra text, but not two texts in the wrong order.
static_assert(std::size(kEffectTexts) == eSkinEffectCount);

} // namespace

namespace {

// The effects' values run from -0.5 to +0.5 in twenty pages of the track bar.
constexpr float kEffectMin = -0.5F;
constexpr float kEffectMax = 0.5F;
constexpr int kEffectSteps = 20;

void SetEffectTrackBar(CWnd* pTrack, double dValue)
{
    if (pTrack)
        SetTrackbarValue(pTrack->GetSafeHwnd(), kEffectSteps, static_cast<float>(dValue), kEffectMin, kEffectMax);
}

// A position is a hundredth: the value is kept to that, not to the float's last digit.
double ReadEffectTrackBar(const CWnd& track)
{
    // A reading of 0.123 becomes 12.3, is rounded to 12 and comes back as 0.12.
    return std::round(GetTrackbarValue(track.GetSafeHwnd(), kEffectMin, kEffectMax) * 100.0) / 100.0;
}

} // namespace

CSkinEffectsDlg::CSkinEffectsDlg(CWnd* pParentWnd) : CDialog(kSkinEffectsDlgId, pParentWnd)
{
}

// The dialog owns the bitmap; the static control that displays it does not delete it.
CSkinEffectsDlg::~CSkinEffectsDlg()
{
    if (m_hSwatch)
        DeleteObject(m_hSwatch);
}

BOOL CSkinEffectsDlg::OnInitDialog()
{
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kBrightnessResetId, kContrastResetId, kSwatchLabelId, IDOK})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    const BOOL bResult = CDialog::OnInitDialog();
    SetTrackBars();
    if (CWnd* pList = GetDlgItem(kEffectListId)) {
        for (const char16_t* pszText : kEffectTexts)
            (void)pList->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(pszText).GetString()));
    }
    if (CWnd* pSwatch = GetDlgItem(kSwatchId)) {
        RECT rc{};
        ::GetClientRect(pSwatch->GetSafeHwnd(), &rc);
        // At least one pixel each way, so that a swatch without a client area still gets a 32-bit
        // bitmap.
        m_nSwatchWidth = std::max(1, static_cast<int>(rc.right - rc.left));
        m_nSwatchHeight = std::max(1, static_cast<int>(rc.bottom - rc.top));
        m_hSwatch = CreateBitmap(m_nSwatchWidth, m_nSwatchHeight, 1, 32, nullptr);
    }
    // Runs last because it needs the filled list and the bitmap. With false it only shows the
    // stored settings and does not apply the skin again.
    Refresh(false);
    return bResult;
}

// Refresh does not move the track bars, so code that changes their values other than by dragging
// has to call this as well.
void CSkinEffectsDlg::SetTrackBars()
{
    const CSkinEffects effects = CSkinEffects::Load();
    SetEffectTrackBar(GetDlgItem(kBrightnessId), effects.m_dBrightness);
    SetEffectTrackBar(GetDlgItem(kContrastId), effects.m_dContrast);
}

void CSkinEffectsDlg::Refresh(bool bApply)
{
    const CSkinEffects effects = CSkinEffects::Load();
    CWnd* pSwatch = GetDlgItem(kSwatchId);
    if (m_hSwatch && pSwatch) {
        HDC hDC = CreateCompatibleDC(nullptr);
        const HGDIOBJ hOld = SelectObject(hDC, m_hSwatch);
        HBRUSH hBrush = CreateSolidBrush(RGB(effects.m_nRed, effects.m_nGreen, effects.m_nBlue));
        const RECT rc{0, 0, m_nSwatchWidth, m_nSwatchHeight};
        FillRect(hDC, &rc, hBrush);
        DeleteObject(hBrush);
        // The bitmap must leave the DC before the DC is deleted and before the control gets it, as
        // a bitmap can be selected into only one DC at a time.
        SelectObject(hDC, hOld);
        DeleteDC(hDC);
        (void)pSwatch->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hSwatch));
    }
    // The colour matters only to some effects; for the others the swatch and its label are hidden.
    // SW_SHOWNA shows them without activating them.
    const int nShow = SkinEffectUsesColor(effects.m_nEffect) ? SW_SHOWNA : SW_HIDE;
    for (int nId : {kSwatchId, kSwatchLabelId}) {
        if (CWnd* pWnd = GetDlgItem(nId))
            pWnd->ShowWindow(nShow);
    }
    // Selecting by message sends no CBN_SELCHANGE, so this does not lead back into ChooseEffect.
    if (CWnd* pList = GetDlgItem(kEffectListId))
        (void)pList->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(effects.m_nEffect));
    if (!bApply)
        return;
    ApplyEffects();
    ::SetForegroundWindow(GetSafeHwnd());
}

void CSkinEffectsDlg::ApplyEffects()
{
    (void)SendHVCommandArgs(kEffectsApplySkinCommand, 0);
}

// IsWindowVisible also looks at the parents, so the answer is false while the dialog itself is
// hidden.
bool CSkinEffectsDlg::IsSwatchShown() const
{
    const CWnd* pSwatch = GetDlgItem(kSwatchId);
    return pSwatch && ::IsWindowVisible(pSwatch->GetSafeHwnd());
}

void CSkinEffectsDlg::ChooseEffect(int nEffect)
{
    CSkinEffects effects = CSkinEffects::Load();
    effects.m_nEffect = nEffect;
    (void)effects.Store();
    Refresh(true);
}

void CSkinEffectsDlg::ChooseColor(uint8_t nRed, uint8_t nGreen, uint8_t nBlue)
{
    CSkinEffects effects = CSkinEffects::Load();
    effects.m_nRed = nRed;
    effects.m_nGreen = nGreen;
    effects.m_nBlue = nBlue;
    (void)effects.Store();
    Refresh(true);
}

void CSkinEffectsDlg::ResetBrightness()
{
    CSkinEffects effects = CSkinEffects::Load();
    effects.m_dBrightness = 0.0;
    (void)effects.Store();
    SetTrackBars();
    Refresh(true);
}

void CSkinEffectsDlg::ResetContrast()
{
    CSkinEffects effects = CSkinEffects::Load();
    effects.m_dContrast = 0.0;
    (void)effects.Store();
    SetTrackBars();
    Refresh(true);
}

// Both bars are read together since they share one timer. If a control is missing, its stored
// value is kept.
void CSkinEffectsDlg::ReadTrackBars()
{
    CSkinEffects effects = CSkinEffects::Load();
    if (const CWnd* pTrack = GetDlgItem(kBrightnessId))
        effects.m_dBrightness = ReadEffectTrackBar(*pTrack);
    if (const CWnd* pTrack = GetDlgItem(kContrastId))
        effects.m_dContrast = ReadEffectTrackBar(*pTrack);
    (void)effects.Store();
    Refresh(true);
}

void CSkinEffectsDlg::PickColor()
{
    const CSkinEffects effects = CSkinEffects::Load();
    // The common dialog needs room for 16 custom colours. The array is local, so colours defined
    // there are gone at the next opening.
    COLORREF anCustom[16] = {};
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = GetSafeHwnd();
    choose.rgbResult = RGB(effects.m_nRed, effects.m_nGreen, effects.m_nBlue);
    choose.lpCustColors = anCustom;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Cancelling returns FALSE, and then nothing is stored or applied.
    if (ChooseColorW(&choose))
        ChooseColor(GetRValue(choose.rgbResult), GetGValue(choose.rgbResult), GetBValue(choose.rgbResult));
}

BOOL CSkinEffectsDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == kEffectListId && nCode == CBN_SELCHANGE) {
        const CWnd* pList = GetDlgItem(kEffectListId);
        // CB_GETCURSEL gives -1 when nothing is selected; the message then counts as handled but
        // changes nothing.
        const int nEffect = pList ? static_cast<int>(pList->SendMessage(CB_GETCURSEL)) : -1;
        if (nEffect >= 0)
            ChooseEffect(nEffect);
        return TRUE;
    }
    // A static control reports clicks only when it has the SS_NOTIFY style.
    if (nID == kSwatchId && nCode == STN_CLICKED) {
        PickColor();
        return TRUE;
    }
    if (nID == kBrightnessResetId && nCode == BN_CLICKED) {
        ResetBrightness();
        return TRUE;
    }
    if (nID == kContrastResetId && nCode == BN_CLICKED) {
        ResetContrast();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// Setting the timer again under the same id restarts its wait: moves at 0, 50 and 90 ms lead to a
// single read at about 190 ms.
bool CSkinEffectsDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_HSCROLL:
        // A drag sends many moves; the skin reloads once they pause.
        SetTimer(kTrackTimer, kTrackDelayMs);
        nResult = 0;
        return true;
    case WM_TIMER:
        if (wParam != kTrackTimer)
            break;
        // Window timers repeat until they are killed; without this the skin would be applied again
        // every 100 ms.
        KillTimer(kTrackTimer);
        ReadTrackBars();
        nResult = 0;
        return true;
    default:
        break;
    }
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}
