/*
 * Shows the recorder settings on a child form inside an Options page and carries edits back to
 * them. The page owns the settings object, and the form works on that same object by reference.
 * Some controls update it as they change; the numbers, the slider and the trim box are read when
 * Save runs. OnOK is what writes the settings to storage. A 100 ms timer keeps the percent text in
 * step with the slider.
 */
#include "dialogs/recorder/RecorderOptionsPage.h"

#include <algorithm>

#include "disc/analog/AnalogVolumeDlgs.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Trackbar.h"
#include "platform/controls/UpDown.h"
#include "platform/dialogs/Dialog.h"
#include "system/net/HelpTopics.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace {

constexpr UINT_PTR kVolumeTimerId = 0;
constexpr int kMaximumMs = 3000000;
constexpr int kMaximumVolume = 65535;

// The function-local static is built on first use, so a runner can be set during start-up whatever
// the initialisation order. While it is empty, RunAutoVolume uses the real dialog.
RecorderAutoVolumeRunner& AutoVolumeRunner()
{
    static RecorderAutoVolumeRunner s_fnRunner;
    return s_fnRunner;
}

// Closing without OK, and OK with a nonzero m_nEndFlag, both give -1, which RunAutoVolume takes as
// "leave the volume alone".
int RunAutoVolumeDialog(CWnd* pParent, int nMixerId, int nComponentType, const CWString& strLineName)
{
    CAutoVolumeDlg dialog(nMixerId, pParent);
    dialog.SetMixerControl(nComponentType, strLineName);
    const INT_PTR nResult = dialog.DoModal();
    return nResult == IDOK && dialog.m_nEndFlag == 0 ? dialog.GetVolume() : -1;
}

} // namespace

void SetRecorderAutoVolumeRunner(RecorderAutoVolumeRunner fnRunner)
{
    AutoVolumeRunner() = std::move(fnRunner);
}

// ---- CRecorderOptionsForm

CRecorderOptionsForm::CRecorderOptionsForm(CRecorderSettings& settings)
    : CDialog(kRecorderOptionsTemplateId), m_settings(settings)
{
}

// Rounds down to a multiple of 5, moves by 5 per delta and keeps the result within 5..600. From
// 93, delta -1 gives 90 + 5 = 95 and delta +1 gives 90 - 5 = 85; from 5, delta +1 gives 0, which
// is raised to 5.
int CRecorderOptionsForm::StepMinutes(int nMinutes, int nDelta)
{
    const int nStepped = nMinutes / 5 * 5 - 5 * nDelta;
    return nStepped > 600 ? 600 : nStepped < 1 ? 5 : nStepped;
}

// The TRUE argument accepts a minus sign, so negative entries come through and range limits are
// left to the caller.
int CRecorderOptionsForm::ReadNumber(int nId) const
{
    BOOL bNumber = FALSE;
    const int nValue = static_cast<int>(GetDlgItemInt(m_hWnd, nId, &bNumber, TRUE));
    return bNumber ? nValue : 0;
}

bool CRecorderOptionsForm::IsChecked(int nId) const
{
    return IsDlgButtonChecked(m_hWnd, nId) == BST_CHECKED;
}

BOOL CRecorderOptionsForm::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kRecorderAutoVolumeId, kRecorderWaitBoxId, kRecorderMaximumBoxId, kRecorderSplitBoxId,
                                 kRecorderTrimBoxId});
    (void)SendDlgItemMessageW(m_hWnd, kRecorderVolumeBarId, TBM_SETRANGEMIN, FALSE, 0);
    (void)SendDlgItemMessageW(m_hWnd, kRecorderVolumeBarId, TBM_SETRANGEMAX, FALSE, kMaximumVolume);
    (void)SendDlgItemMessageW(m_hWnd, kRecorderVolumeBarId, TBM_SETPOS, TRUE, m_settings.nVolume);
    FillDevices();
    FillSources();
    (void)SetDlgItemInt(m_hWnd, kRecorderMinimumGapEditId, UINT(m_settings.nMinimumGapMs), TRUE);
    (void)SetDlgItemInt(m_hWnd, kRecorderGapLevelEditId, UINT(m_settings.nMaximumGapLevel), TRUE);
    (void)SetDlgItemInt(m_hWnd, kRecorderMinimumTrackEditId, UINT(m_settings.nMinimumTrackMs), TRUE);
    (void)SetDlgItemInt(m_hWnd, kRecorderMinutesEditId, UINT(m_settings.nMaximumTrackMinutes), TRUE);
    (void)CheckDlgButton(m_hWnd, kRecorderSplitBoxId, m_settings.bSplitTracks ? BST_CHECKED : BST_UNCHECKED);
    (void)CheckDlgButton(m_hWnd, kRecorderTrimBoxId, m_settings.bTrimGapSilence ? BST_CHECKED : BST_UNCHECKED);
    (void)CheckDlgButton(m_hWnd, kRecorderWaitBoxId, m_settings.bWaitForSound ? BST_CHECKED : BST_UNCHECKED);
    (void)CheckDlgButton(m_hWnd, kRecorderMaximumBoxId, m_settings.bEnableMaximumLength ? BST_CHECKED : BST_UNCHECKED);
    // These calls read the check boxes and the slider, not the settings, so they must follow the
    // lines that set those controls.
    EnableSplitting();
    EnableMaximumLength();
    ShowVolumePercent();
    (void)SetTimer(kVolumeTimerId, 100);
    return TRUE;
}

// Box positions serve directly as indexes into aDevices, so the entries are added in list order.
// An index outside the list becomes 0 in the settings too, which keeps the shown and the stored
// choice equal.
void CRecorderOptionsForm::FillDevices()
{
    (void)SendDlgItemMessageW(m_hWnd, kRecorderDeviceBoxId, CB_RESETCONTENT, 0, 0);
    if (m_settings.aDevices.empty()) {
        const CWString strNone = Translate(u"No recording devices found.");
        (void)SendDlgItemMessageW(m_hWnd, kRecorderDeviceBoxId, CB_ADDSTRING, 0, LPARAM(strNone.GetString()));
        (void)SendDlgItemMessageW(m_hWnd, kRecorderDeviceBoxId, CB_SETCURSEL, 0, 0);
        if (CWnd* pBox = GetDlgItem(kRecorderDeviceBoxId))
            pBox->EnableWindow(FALSE);
        // With -1, GetMixerId and GetWaveInId return 0 and GetDeviceName an empty string.
        m_settings.nDevice = -1;
        return;
    }
    for (const SRecordingDevice& device : m_settings.aDevices)
        (void)SendDlgItemMessageW(m_hWnd, kRecorderDeviceBoxId, CB_ADDSTRING, 0, LPARAM(device.strName.GetString()));
    if (m_settings.nDevice < 0 || m_settings.nDevice >= int(m_settings.aDevices.size()))
        m_settings.nDevice = 0;
    (void)SendDlgItemMessageW(m_hWnd, kRecorderDeviceBoxId, CB_SETCURSEL, WPARAM(m_settings.nDevice), 0);
}

// Display names are stored untranslated and translated here. nSource keeps its number when the
// device changes, so it may not fit the new list: a stored 3 with two sources left becomes 0.
void CRecorderOptionsForm::FillSources()
{
    (void)SendDlgItemMessageW(m_hWnd, kRecorderSourceBoxId, CB_RESETCONTENT, 0, 0);
    for (const SRecordingSource& source : m_settings.aSources) {
        const CWString strName = Translate(source.strDisplayName);
        (void)SendDlgItemMessageW(m_hWnd, kRecorderSourceBoxId, CB_ADDSTRING, 0, LPARAM(strName.GetString()));
    }
    if (m_settings.nSource < 0 || m_settings.nSource >= int(m_settings.aSources.size()))
        m_settings.nSource = 0;
    (void)SendDlgItemMessageW(m_hWnd, kRecorderSourceBoxId, CB_SETCURSEL, WPARAM(m_settings.nSource), 0);
}

void CRecorderOptionsForm::EnableSplitting()
{
    const BOOL bEnable = IsChecked(kRecorderSplitBoxId) ? TRUE : FALSE;
    for (int nId :
         {kRecorderTrimBoxId, kRecorderMinimumGapEditId, kRecorderGapLevelEditId, kRecorderMinimumTrackEditId})
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->EnableWindow(bEnable);
}

// The edit and its spin buttons are switched together, since OnNotify writes a spin step into the
// edit without checking whether it is enabled.
void CRecorderOptionsForm::EnableMaximumLength()
{
    const BOOL bEnable = IsChecked(kRecorderMaximumBoxId) ? TRUE : FALSE;
    for (int nId : {kRecorderMinutesEditId, kRecorderMinutesSpinId})
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->EnableWindow(bEnable);
}

// Scales 0..65535 to 0..100, rounding down: position 32768 gives 3276800 / 65535 = 50. The largest
// product, 6553500, fits an int.
void CRecorderOptionsForm::ShowVolumePercent()
{
    const int nPosition = int(SendDlgItemMessageW(m_hWnd, kRecorderVolumeBarId, TBM_GETPOS, 0, 0));
    SetDlgItemText(kRecorderVolumeTextId, CWString::FormatNew(u"%d%%", nPosition * 100 / kMaximumVolume).GetString());
}

// Takes the check boxes and the source choice into the settings first, so the adjustment runs on
// the source now shown. A result then goes to the settings, the slider and the text, but not yet
// to storage.
void CRecorderOptionsForm::RunAutoVolume()
{
    m_settings.bSplitTracks = IsChecked(kRecorderSplitBoxId);
    m_settings.bWaitForSound = IsChecked(kRecorderWaitBoxId);
    m_settings.bEnableMaximumLength = IsChecked(kRecorderMaximumBoxId);
    m_settings.bTrimGapSilence = IsChecked(kRecorderTrimBoxId);
    const int nSource = int(SendDlgItemMessageW(m_hWnd, kRecorderSourceBoxId, CB_GETCURSEL, 0, 0));
    if (nSource >= 0)
        m_settings.nSource = nSource;
    // This refers to an element of aSources, so RebuildSources must not run while the reference is
    // in use.
    const SRecordingSource& source = m_settings.GetSource();
    const int nPercent =
        AutoVolumeRunner()
            ? AutoVolumeRunner()(this, m_settings.GetMixerId(), source.nComponentType, source.strLineName)
            : RunAutoVolumeDialog(this, m_settings.GetMixerId(), source.nComponentType, source.strLineName);
    if (nPercent < 0)
        return;
    // Converts percent to slider units: 20 becomes 20 * 65535 / 100 = 13107. The clamp guards
    // against a runner that returns more than 100.
    m_settings.nVolume = std::clamp(nPercent, 0, 100) * kMaximumVolume / 100;
    (void)SendDlgItemMessageW(m_hWnd, kRecorderVolumeBarId, TBM_SETPOS, TRUE, m_settings.nVolume);
    ShowVolumePercent();
}

// The source box has no case here: its selection is read by RunAutoVolume and Save.
BOOL CRecorderOptionsForm::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == kRecorderDeviceBoxId && nCode == CBN_SELCHANGE) {
        const int nDevice = int(SendDlgItemMessageW(m_hWnd, kRecorderDeviceBoxId, CB_GETCURSEL, 0, 0));
        if (nDevice >= 0)
            m_settings.nDevice = nDevice;
        // The sources come from the device's mixer, so they are rebuilt with the new nDevice
        // before the box is refilled.
        m_settings.RebuildSources();
        FillSources();
        return TRUE;
    }
    if (nCode != BN_CLICKED)
        return CDialog::OnCmdMsg(nID, nCode);
    switch (nID) {
    case kRecorderSplitBoxId:
        m_settings.bSplitTracks = IsChecked(kRecorderSplitBoxId);
        EnableSplitting();
        return TRUE;
    case kRecorderWaitBoxId:
        m_settings.bWaitForSound = IsChecked(kRecorderWaitBoxId);
        return TRUE;
    case kRecorderMaximumBoxId:
        m_settings.bEnableMaximumLength = IsChecked(kRecorderMaximumBoxId);
        EnableMaximumLength();
        return TRUE;
    case kRecorderAutoVolumeId:
        RunAutoVolume();
        return TRUE;
    case IDOK:
    case IDCANCEL:
        // Enter and Escape belong to the Options dialog, not to this form.
        return TRUE;
    default:
        return CDialog::OnCmdMsg(nID, nCode);
    }
}

// The step starts from the text in the edit, so a typed number counts. A result of 0 lets the
// up-down control move its own position as well.
BOOL CRecorderOptionsForm::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader && pHeader->idFrom == UINT_PTR(kRecorderMinutesSpinId) && pHeader->code == UINT(UDN_DELTAPOS)) {
        const auto* pStep = reinterpret_cast<const NMUPDOWN*>(lParam);
        const int nMinutes = StepMinutes(ReadNumber(kRecorderMinutesEditId), pStep->iDelta);
        (void)SetDlgItemInt(m_hWnd, kRecorderMinutesEditId, UINT(nMinutes), TRUE);
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CRecorderOptionsForm::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Polling the slider covers mouse, keyboard and programmed moves alike, without handling its
    // notifications.
    if (nMessage == WM_TIMER && wParam == kVolumeTimerId) {
        ShowVolumePercent();
        return 0;
    }
    if (nMessage == WM_DESTROY)
        (void)KillTimer(kVolumeTimerId);
    return CDialog::WindowProc(nMessage, wParam, lParam);
}

// Reads the controls again, including those without a change handler, so the settings match the
// page before they are written. Numbers beyond a limit are changed without a message: a gap level
// of 120 is stored as 100.
void CRecorderOptionsForm::Save()
{
    m_settings.nVolume = int(SendDlgItemMessageW(m_hWnd, kRecorderVolumeBarId, TBM_GETPOS, 0, 0));
    m_settings.bSplitTracks = IsChecked(kRecorderSplitBoxId);
    m_settings.bWaitForSound = IsChecked(kRecorderWaitBoxId);
    m_settings.bEnableMaximumLength = IsChecked(kRecorderMaximumBoxId);
    m_settings.nMinimumGapMs = std::clamp(ReadNumber(kRecorderMinimumGapEditId), 0, kMaximumMs);
    m_settings.nMaximumGapLevel = std::clamp(ReadNumber(kRecorderGapLevelEditId), 0, 100);
    m_settings.nMinimumTrackMs = std::min(ReadNumber(kRecorderMinimumTrackEditId), kMaximumMs);
    m_settings.nMaximumTrackMinutes = std::max(ReadNumber(kRecorderMinutesEditId), 0);
    m_settings.nSource = int(SendDlgItemMessageW(m_hWnd, kRecorderSourceBoxId, CB_GETCURSEL, 0, 0));
    const int nDevice = int(SendDlgItemMessageW(m_hWnd, kRecorderDeviceBoxId, CB_GETCURSEL, 0, 0));
    if (nDevice >= 0)
        m_settings.nDevice = nDevice;
    m_settings.bTrimGapSilence = IsChecked(kRecorderTrimBoxId);
    m_settings.SaveSettings();
}

// ---- CPropertiesRecorderDlg

CPropertiesRecorderDlg::CPropertiesRecorderDlg() = default;

// m_spForm is declared after m_settings, so it is destroyed first and its reference to the
// settings stays valid.
CPropertiesRecorderDlg::~CPropertiesRecorderDlg() = default;

// If the form cannot be created, the page stays without controls and OnOK writes the settings it
// loaded.
void CPropertiesRecorderDlg::OnInitialize()
{
    CPropertiesPageWnd::OnInitialize();
    m_spForm = std::make_unique<CRecorderOptionsForm>(m_settings);
    if (!m_spForm->Create(kRecorderOptionsTemplateId, CWnd::FromHandle(GetHwnd()))) {
        m_spForm.reset();
        return;
    }
    SetFormWindow(m_spForm->GetSafeHwnd());
    m_spForm->ShowWindow(SW_SHOW);
}

// The form's window goes while the form object still exists, because WM_DESTROY passes through its
// WindowProc, which stops the timer.
void CPropertiesRecorderDlg::OnDestroy()
{
    if (m_spForm && m_spForm->GetSafeHwnd())
        (void)m_spForm->DestroyWindow();
    m_spForm.reset();
    CPropertiesPageWnd::OnDestroy();
}

void CPropertiesRecorderDlg::OnHelp()
{
    (void)OpenHelpTopic(kRecorderSettingsHelpTopic);
}

int CPropertiesRecorderDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (m_spForm && m_spForm->GetSafeHwnd())
        m_spForm->Save();
    else
        m_settings.SaveSettings();
    return 1;
}

// Registers a factory, so a page, and with it the device enumeration in its settings, is made when
// the factory runs and not at start-up.
void InstallRecorderOptionsPage()
{
    RegisterOptionsPage(int(kRecorderOptionsTemplateId), [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesRecorderDlg>().release());
    });
}
