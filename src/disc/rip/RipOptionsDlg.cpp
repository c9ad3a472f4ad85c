// The dialog side of the advanced ripping settings: a tab per drive, the settings' controls
// and the limits' combos, read back and saved on OK.
#include <algorithm>

#include "disc/analog/AnalogVolumeDlgs.h"
#include "disc/lookup/CdManager.h"
#include "disc/rip/RipOptions.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/TabControl.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// Offered in the cue template's editor as the keywords a template may use; the bars separate the
// entries, as in kDefaultCueTemplates.
constexpr char16_t kCueTemplateKeywords[] =
    u"[Name]|[Artist]|[Album]|[Track #]|[Genre]|[Date (year)]|[Comment]|[Rating]";
// Has to agree with the upper bound ClampLimits sets for encoding: a larger nMaxEncoding would
// select an entry that the combo does not list.
constexpr int kMaxEncodingChoices = 4;

// A control that is not there reads as unchecked.
bool IsChecked(const CWnd& dialog, int nId)
{
    const CWnd* pBox = dialog.GetDlgItem(nId);
    return pBox && pBox->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(const CWnd& dialog, int nId, bool bChecked)
{
    if (CWnd* pBox = dialog.GetDlgItem(nId))
        pBox->SendMessage(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Enable(const CWnd& dialog, int nId, bool bEnable)
{
    if (CWnd* pItem = dialog.GetDlgItem(nId))
        pItem->EnableWindow(bEnable ? TRUE : FALSE);
}

// A missing control answers 0, which for CB_GETCURSEL and TCM_GETCURSEL is the first entry and not
// "no selection" (-1).
LRESULT ItemMessage(const CWnd& dialog, int nId, UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0)
{
    const CWnd* pItem = dialog.GetDlgItem(nId);
    return pItem ? pItem->SendMessage(nMessage, wParam, lParam) : 0;
}

void AddChoice(const CWnd& dialog, int nId, const CWString& strText)
{
    (void)ItemMessage(dialog, nId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
}

// The combo lists 1..nCount with nValue chosen.
void FillNumbers(const CWnd& dialog, int nId, int nCount, int nValue)
{
    (void)ItemMessage(dialog, nId, CB_RESETCONTENT);
    // Number i sits at index i - 1, so a limit of 3 is selected as index 2; OnCmdMsg adds the 1
    // back.
    for (int i = 1; i <= nCount; ++i)
        AddChoice(dialog, nId, CWString::FormatNew(u"%d", i));
    (void)ItemMessage(dialog, nId, CB_SETCURSEL, static_cast<WPARAM>(nValue - 1));
}

// Gives -1 when the combo has no selection.
int ChosenIndex(const CWnd& dialog, int nId)
{
    return static_cast<int>(ItemMessage(dialog, nId, CB_GETCURSEL));
}

} // namespace

// Fills the controls from the fields that were loaded when the page was built. The lists are
// filled before anything is selected in them, and the drive's and limits' values come last because
// they depend on the chosen tab and on the encoder.
BOOL CRipOptionsPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId :
         {kRipAnalogSettingsId, kRipChooseFirstMatchId, kRipShowSubmissionId, kRipShowFailureId, kRipCueFilesId,
          kRipCueTemplateLabelId, kRipOverwriteId, kRipSecureLogId, kRipOnTheFlyId, IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    // The index in this list is stored directly as nCopyMode, so the order must stay 0 Normal, 1
    // Secure, 2 Analog.
    for (const char16_t* pszMode : {u"Normal", u"Secure", u"Analog"})
        AddChoice(*this, kRipCopyModeId, Translate(pszMode));
    // The index is nReadSpeed: 0 for Max down to 4 for 1X. Reordering the list would change the
    // meaning of the settings already stored.
    for (const CWString& strSpeed :
         {Translate(u"Max"), CWString(u"8X"), CWString(u"4X"), CWString(u"2X"), CWString(u"1X")})
        AddChoice(*this, kRipReadSpeedId, strSpeed);
    // Stays 0, the first tab, when no first drive was set or the drive is not among the records.
    int nFirst = 0;
    // Tab i stands for m_aRecords[i]; SelectedRecord relies on the two staying in step.
    for (size_t i = 0; i < m_aRecords.size(); ++i) {
        CWString strTab = m_aRecords[i].strDrive;
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The tab item wants a writable pointer, so it gets the buffer of a copy and the record's
        // own text stays untouched.
        item.pszText = strTab.GetBuffer(strTab.GetLength() + 1);
        (void)ItemMessage(*this, kRipDriveTabId, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        strTab.ReleaseBuffer(m_aRecords[i].strDrive.GetLength());
        if (m_aRecords[i].strDrive.CompareNoCase(m_strFirstDrive.View()) == 0)
            nFirst = static_cast<int>(i);
    }
    (void)ItemMessage(*this, kRipDriveTabId, TCM_SETCURSEL, static_cast<WPARAM>(nFirst));
    // The box means the opposite of the field: checked, the first match is taken and no choice is
    // shown. ReadControls turns it round again.
    SetChecked(*this, kRipChooseFirstMatchId, !bShowMultiMatch);
    SetChecked(*this, kRipShowSubmissionId, bShowSubmission);
    SetChecked(*this, kRipShowFailureId, bShowFailure);
    SetChecked(*this, kRipCueFilesId, bCueFiles);
    SetChecked(*this, kRipOverwriteId, bOverwrite);
    SetChecked(*this, kRipSecureLogId, bSecureLog);
    (void)m_cueTemplate.Initialize(m_hWnd, kRipCueTemplateId, kDefaultCueTemplates, kCueTemplateKeywords,
                                   kCueTemplateSet, false, false);
    // Has to follow both the check box and Initialize: it reads the box, not bCueFiles, and needs
    // the editor's window handles.
    EnableTemplate();
    const bool bDrives = !m_aRecords.empty();
    for (int nId : {kRipCopyModeId, kRipReadSpeedId, kRipDriveTabId, kRipAnalogSettingsId, kRipOnTheFlyId,
                    kRipMaxRippingId, kRipMaxEncodingId, kRipMaxCombinedId})
        Enable(*this, nId, bDrives);
    // Without drives the limit combos stay empty and disabled, while the lookup, cue file,
    // overwrite and log options can still be changed and saved.
    if (!bDrives) {
        ShowMessageBox(Translate(u"No CD drives found."), Translate(u"Warning"));
        return TRUE;
    }
    ShowSelectedDrive();
    FillLimitCombos();
    return TRUE;
}

// The pointer leads into m_aRecords, so changes made through it are what SaveSettings later finds.
// Null when no tab is selected or there are no drives.
CDReaderRecord* CRipOptionsPage::SelectedRecord()
{
    const int nTab = static_cast<int>(ItemMessage(*this, kRipDriveTabId, TCM_GETCURSEL));
    return nTab >= 0 && nTab < static_cast<int>(m_aRecords.size()) ? &m_aRecords[static_cast<size_t>(nTab)] : nullptr;
}

void CRipOptionsPage::ShowSelectedDrive()
{
    // A stored number outside the lists is clamped for display and stays as it is in the record
    // until the user picks an entry: a read speed of 7 shows as index 4, 1X.
    const CDReaderRecord* pRecord = SelectedRecord();
    if (!pRecord)
        return;
    (void)ItemMessage(*this, kRipReadSpeedId, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(pRecord->nReadSpeed, 0, 4)));
    (void)ItemMessage(*this, kRipCopyModeId, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(pRecord->nCopyMode, 0, 2)));
    SetDlgItemText(kRipDriveTextId, CWString::FormatNew(u"%s %s", pRecord->strDrive, pRecord->strName).GetString());
    EnableAnalogSettings();
}

// Runs after a change of tab as well as of copy mode, since either can change whether the shown
// drive copies in analog mode.
void CRipOptionsPage::EnableAnalogSettings()
{
    const CDReaderRecord* pRecord = SelectedRecord();
    Enable(*this, kRipAnalogSettingsId, pRecord && pRecord->nCopyMode == 2);
}

// The volume is one value for all the drives; the selected record only tells the dialog which
// drive to test.
void CRipOptionsPage::ChooseAnalogVolume()
{
    const CDReaderRecord* pRecord = SelectedRecord();
    if (!pRecord)
        return;
    CAnalogCopyVolumeDlg dialog(GetCDManager(), this);
    dialog.SetDrive(pRecord->strDrive);
    // The field runs from 0 to 65535, the dialog from 0 to 100, and both conversions round down:
    // the default 32767 is shown as 49, and confirming 49 stores 32112.
    dialog.m_nVolume = nVolume * 100 / 65535;
    const INT_PTR nResult = dialog.DoModal();
    // Looked at before the dialog's result, so that after an error nVolume keeps its old value.
    if (dialog.m_nErrorCode != 0) {
        ShowMessageBox(VolumeTestResultText(dialog.m_nErrorCode), Translate(u"Error"));
        return;
    }
    if (nResult == IDOK)
        nVolume = dialog.m_nVolume * 65535 / 100;
}

// Refills all three combos after each change, because the length of the combined list depends on
// the other two limits.
void CRipOptionsPage::FillLimitCombos()
{
    if (m_aRecords.empty())
        return;
    // The box shows what the encoder manager answers, not what was clicked; AddDisc takes the same
    // answer for a task's bufferInput.
    SetChecked(*this, kRipOnTheFlyId, m_spEncoders->SupportsBufferInput() != 0);
    // Must come before the lists are filled: FillNumbers selects by value and needs each limit
    // within its list.
    ClampLimits();
    const bool bOnTheFly = m_spEncoders->SupportsBufferInput() != 0;
    for (int nId : {kRipMaxRippingId, kRipMaxEncodingId, kRipMaxCombinedId})
        Enable(*this, nId, true);
    FillNumbers(*this, kRipMaxRippingId, static_cast<int>(m_aRecords.size()), nMaxRipping);
    // With 2 ripping and 3 encoding processes the list runs from 1 to 5; on the fly each rip does
    // its own encoding, so it runs from 1 to 2.
    FillNumbers(*this, kRipMaxCombinedId, nMaxRipping + (bOnTheFly ? 0 : nMaxEncoding), nMaxCombined);
    FillNumbers(*this, kRipMaxEncodingId, kMaxEncodingChoices, nMaxEncoding);
    // The encoding combo is shown blank, but nMaxEncoding keeps its number for when on-the-fly
    // encoding is switched off again.
    if (bOnTheFly) {
        Enable(*this, kRipMaxEncodingId, false);
        Enable(*this, kRipMaxCombinedId, false);
        (void)ItemMessage(*this, kRipMaxEncodingId, CB_SETCURSEL, static_cast<WPARAM>(-1));
    }
}

// The keyword control and its edit field are separate windows and are switched one by one; either
// handle may be null when the control was not created.
void CRipOptionsPage::EnableTemplate()
{
    const bool bOn = IsChecked(*this, kRipCueFilesId);
    Enable(*this, kRipCueTemplateLabelId, bOn);
    if (m_cueTemplate.GetHwnd())
        ::EnableWindow(m_cueTemplate.GetHwnd(), bOn ? TRUE : FALSE);
    if (m_cueTemplate.GetEdit())
        ::EnableWindow(m_cueTemplate.GetEdit(), bOn ? TRUE : FALSE);
}

// Drive settings and limits go into the fields as soon as they are picked, the check boxes only
// through ReadControls on OK.
BOOL CRipOptionsPage::OnCmdMsg(UINT nID, int nCode)
{
    CDReaderRecord* pRecord = SelectedRecord();
    // Stored at once, since the user may go to another tab before OK and these combos then show
    // the other drive.
    if (nCode == CBN_SELCHANGE && (nID == kRipCopyModeId || nID == kRipReadSpeedId)) {
        if (pRecord && nID == kRipCopyModeId) {
            pRecord->nCopyMode = ChosenIndex(*this, kRipCopyModeId);
            EnableAnalogSettings();
        }
        if (pRecord && nID == kRipReadSpeedId)
            pRecord->nReadSpeed = ChosenIndex(*this, kRipReadSpeedId);
        return TRUE;
    }
    if (nCode == CBN_SELCHANGE && (nID == kRipMaxRippingId || nID == kRipMaxEncodingId || nID == kRipMaxCombinedId)) {
        const int nChosen = ChosenIndex(*this, static_cast<int>(nID)) + 1;
        (nID == kRipMaxRippingId ? nMaxRipping : nID == kRipMaxEncodingId ? nMaxEncoding : nMaxCombined) = nChosen;
        // Clamps the other limits to the new choice and rebuilds their lists.
        FillLimitCombos();
        return TRUE;
    }
    // The encoder manager saves this switch immediately, so unlike the page's own fields it does
    // not wait for OK.
    if (nCode == BN_CLICKED && nID == kRipOnTheFlyId) {
        m_spEncoders->SetRipAndEncodeSimultaneous(!m_spEncoders->GetRipAndEncodeSimultaneous());
        m_spEncoders->SaveSettings();
        FillLimitCombos();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == kRipAnalogSettingsId) {
        ChooseAnalogVolume();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == kRipCueFilesId) {
        EnableTemplate();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CRipOptionsPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    // The drive being left needs no saving here: OnCmdMsg has already put its choices into its
    // record.
    if (pHeader && pHeader->idFrom == kRipDriveTabId && pHeader->code == TCN_SELCHANGE) {
        ShowSelectedDrive();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// Reads only the check boxes, since the combos' values are in the fields already.
void CRipOptionsPage::ReadControls()
{
    bShowMultiMatch = !IsChecked(*this, kRipChooseFirstMatchId);
    bShowSubmission = IsChecked(*this, kRipShowSubmissionId);
    bShowFailure = IsChecked(*this, kRipShowFailureId);
    bCueFiles = IsChecked(*this, kRipCueFilesId);
    bOverwrite = IsChecked(*this, kRipOverwriteId);
    bSecureLog = IsChecked(*this, kRipSecureLogId);
}

void CRipOptionsPage::OnOK()
{
    // A blank template is replaced before SavePresets runs, so that no empty one is stored.
    // Without the control's window the template loaded earlier stays in place.
    if (m_cueTemplate.GetHwnd() && m_cueTemplate.GetText().IsEmpty()) {
        m_cueTemplate.SetText(CKeywordWnd::GetCurrentPreset(kCueTemplateSet, kDefaultCueTemplates));
        ShowMessageBox(Translate(u"You left the track naming template blank. The default template will be used."),
                       Translate(u"Warning"));
    }
    ReadControls();
    if (m_cueTemplate.GetHwnd()) {
        // Saved first, so that the preset read back on the next line is the one the user has just
        // entered.
        m_cueTemplate.SavePresets();
        m_strCueTemplate = CKeywordWnd::GetCurrentPreset(kCueTemplateSet, kDefaultCueTemplates);
    }
    // Writes the fields, so ReadControls and the template must have been dealt with before.
    SaveSettings();
    EndDialog(IDOK);
}
