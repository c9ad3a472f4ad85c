/*
 * Runs the modal dialogs around a burn: what to do after it, ISO level, disc overflow,
 * transcoding, audio gaps and effects, waiting for the next disc, and CD text. The free functions
 * at the end are the entry points; those that edit a caller's values copy them back only after OK,
 * so a cancelled dialog leaves them as they were. The transcoding and effects dialogs instead work
 * on longer-lived settings, which they save in OnOK. The disc-waiting and effects dialogs also
 * poll by timer while they are open.
 */
#include "disc/burn/BurnDialogs.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "disc/burn/BurnQueue.h"
#include "disc/burn/BurnTranscoder.h"
#include "disc/burn/DiscNaming.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Trackbar.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "playback/zones/PlaybackModeNames.h"
#include "playback/zones/PlayerCoreSettings.h"
#include "system/commands/HVCommand.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr UINT_PTR kDiscTimer = 1;
constexpr UINT kDiscTimerMs = 1000;
constexpr int kWaitBlocksPerSecond = 75;
constexpr int64_t kWaitBlockBytes = 2048;

// Makes text of a 64-bit number so that the capacity message can insert it with %s; PRId64 picks
// the right length modifier on each platform.
CWString Int64Text(int64_t nValue)
{
    char szValue[32] = {};
    std::snprintf(szValue, sizeof(szValue), "%" PRId64, nValue);
    return CWString::FromUtf8(szValue);
}

} // namespace

BOOL CBurnCompleteDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(kBurnCompleteClearId)->SendMessage(BM_SETCHECK, BST_CHECKED);
    return TRUE;
}

// Both buttons close the dialog through EndDialog rather than OnOK, which would overwrite the
// result with the state of the clear box. Together with OnOK the results are 0 for OK with the box
// ticked, 1 for burn, 2 for OK with it unticked and 3 for print.
BOOL CBurnCompleteDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = static_cast<int>(LOWORD(wParam));
    if (nId == kBurnCompleteBurnId || nId == kBurnCompletePrintId) {
        m_nResult = nId == kBurnCompleteBurnId ? 1 : 3;
        EndDialog(IDOK);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CBurnCompleteDlg::OnOK()
{
    m_nResult = GetDlgItem(kBurnCompleteClearId)->SendMessage(BM_GETCHECK) == BST_CHECKED ? 0 : 2;
    CDialog::OnOK();
}

// Cancelling gives the same result as OK with the clear box ticked.
void CBurnCompleteDlg::OnCancel()
{
    m_nResult = 0;
    CDialog::OnCancel();
}

BOOL CAdvancedISOOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowLevel();
    return TRUE;
}

// Redraws all four buttons from m_nLevel, so exactly one is checked for levels 1 to 4 and none for
// another value. Button index 0 stands for level 1.
void CAdvancedISOOptions::ShowLevel()
{
    for (int i = 0; i < 4; ++i)
        GetDlgItem(kIsoLevelIds[i])->SendMessage(BM_SETCHECK, m_nLevel == i + 1 ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CAdvancedISOOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = static_cast<int>(LOWORD(wParam));
    for (int i = 0; i < 4; ++i) {
        if (nId == kIsoLevelIds[i]) {
            m_nLevel = i + 1;
            ShowLevel();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDiscOverflowDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowChoice();
    return TRUE;
}

void CDiscOverflowDlg::ShowChoice()
{
    for (int i = 0; i < 3; ++i)
        GetDlgItem(kOverflowChoiceIds[i])->SendMessage(BM_SETCHECK, m_nChoice == i + 1 ? BST_CHECKED : BST_UNCHECKED);
}

// A click is stored at once as index plus one and the three buttons are redrawn from it, so the
// member and the screen cannot drift apart.
BOOL CDiscOverflowDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = static_cast<int>(LOWORD(wParam));
    for (int i = 0; i < 3; ++i) {
        if (nId == kOverflowChoiceIds[i]) {
            m_nChoice = i + 1;
            ShowChoice();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Without a transcoder from the caller the dialog makes its own and keeps it for its lifetime. One
// that is passed in stays the caller's and has to outlive the dialog.
CBurnTranscodingOptionsDlg::CBurnTranscodingOptionsDlg(CBurnTranscoder* pTranscoder, CWnd* pParent)
    : CDialog(kBurnTranscodeDlgId, pParent)
{
    if (!pTranscoder) {
        m_spOwned = std::make_unique<CBurnTranscoder>();
        pTranscoder = m_spOwned.get();
    }
    m_pTranscoder = pTranscoder;
}

CBurnTranscodingOptionsDlg::~CBurnTranscodingOptionsDlg() = default;

bool CBurnTranscodingOptionsDlg::IsChecked(int nId)
{
    return GetDlgItem(nId)->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

BOOL CBurnTranscodingOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWnd* pList = GetDlgItem(kTranscodeTargetId);
    // The order fixes the meaning of the selection elsewhere in this class: entry 0 is MP3, entry
    // 1 is Windows Media.
    for (const char16_t* pszName : {kMp3EncoderName, kWindowsMediaEncoderName})
        (void)pList->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszName));
    const bool bMp3 = m_pTranscoder->GetCurrentEncoderName() == kMp3EncoderName;
    (void)pList->SendMessage(CB_SETCURSEL, bMp3 ? 0 : 1);
    // Setting the selection from code sends no CBN_SELCHANGE, so the dependent texts and boxes are
    // brought up to date here.
    UpdateControls(m_pTranscoder->GetAudioFormat());
    return TRUE;
}

// Takes the target from the combo box and the rest from nFormat, so the box needs its selection
// before this is called. With WMA selected the texts offer mp3 as the other format and wma for the
// forced conversions. Format 0 means transcoding is off: the boxes are unticked and the dependent
// controls disabled.
void CBurnTranscodingOptionsDlg::UpdateControls(int nFormat)
{
    const bool bWma = GetDlgItem(kTranscodeTargetId)->SendMessage(CB_GETCURSEL) == 1;
    const CWString strTarget = bWma ? u"wma" : u"mp3";
    const CWString strOther = bWma ? u"mp3" : u"wma";
    SetDlgItemText(kTranscodeOtherId,
                   CWString::FormatNew(Translate(u"Allow %s format as well").GetString(), strOther).GetString());
    SetDlgItemText(
        kTranscodeForceId,
        CWString::FormatNew(Translate(u"Force conversions of %s files with higher bitrates").GetString(), strTarget)
            .GetString());
    GetDlgItem(kTranscodeOnId)->SendMessage(BM_SETCHECK, nFormat != 0 ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(kTranscodeOtherId)->SendMessage(BM_SETCHECK, nFormat == 3 || nFormat == 4 ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(kTranscodeForceId)
        ->SendMessage(BM_SETCHECK,
                      nFormat != 0 && m_pTranscoder->GetForceReducedBitrates() ? BST_CHECKED : BST_UNCHECKED);
    for (const int nId : {kTranscodeTargetId, kTranscodeOtherId, kTranscodeForceId, kTranscodeAdvancedId})
        GetDlgItem(nId)->EnableWindow(nFormat != 0 ? TRUE : FALSE);
}

// Packs the controls into one format number: 1 for MP3, 2 for WMA, plus 2 when the other format is
// allowed too. WMA with the other box ticked gives 1 + 1 + 2 = 4, which is why UpdateControls
// ticks that box for 3 and 4.
void CBurnTranscodingOptionsDlg::ReadControls()
{
    if (IsChecked(kTranscodeOnId)) {
        const bool bWma = GetDlgItem(kTranscodeTargetId)->SendMessage(CB_GETCURSEL) == 1;
        (void)m_pTranscoder->SelectAudioFormat(1 + (bWma ? 1 : 0) + (IsChecked(kTranscodeOtherId) ? 2 : 0));
    } else {
        (void)m_pTranscoder->SelectAudioFormat(0);
    }
    m_pTranscoder->SetForceReducedBitrates(IsChecked(kTranscodeForceId));
}

BOOL CBurnTranscodingOptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = static_cast<int>(LOWORD(wParam));
    const int nCode = static_cast<int>(HIWORD(wParam));
    // The transcoder is changed right away and the controls are then redrawn from what it reports,
    // so they show the format it actually holds. Saving waits for OnOK.
    if (nId == kTranscodeOnId || nId == kTranscodeOtherId || (nId == kTranscodeTargetId && nCode == CBN_SELCHANGE)) {
        ReadControls();
        UpdateControls(m_pTranscoder->GetAudioFormat());
        return TRUE;
    }
    if (nId == kTranscodeAdvancedId) {
        if (!m_pTranscoder->Configure())
            ShowMessageBox(Translate(u"The current encoder is not configurable."), Translate(u"Information"));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CBurnTranscodingOptionsDlg::OnOK()
{
    ReadControls();
    m_pTranscoder->SaveAudioFormat();
    CDialog::OnOK();
}

namespace {

// Holds the query in a function-local static, so it is ready on first use whatever the order of
// static initialization. While it is empty, the DSP settings count as leaving the length
// unchanged.
std::function<bool()>& DspLengthQuery()
{
    static std::function<bool()> s_fnQuery;
    return s_fnQuery;
}

constexpr UINT_PTR kGapTimer = 1;
constexpr UINT kGapTimerMs = 100;
constexpr int kSonwerkCommand = 10016;

} // namespace

void SetDspLengthQuery(std::function<bool()> fnQuery)
{
    DspLengthQuery() = std::move(fnQuery);
}

CAudioBurningEffects::CAudioBurningEffects(bool bDecodeDirectly, CWnd* pParent)
    : CDialog(kAudioCDEffectsDlgId, pParent),
      m_spSettings(std::make_unique<CBurnPlaybackSettings>()),
      m_bDecodeDirectly(bDecodeDirectly)
{
    (void)m_spSettings->Load();
    m_bOmitSilence = m_spSettings->trimSilence != 0;
}

CAudioBurningEffects::~CAudioBurningEffects() = default;

BOOL CAudioBurningEffects::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWnd* pModes = GetDlgItem(kEffectsModeId);
    CWStringArray aModes;
    GetTrackChangeModeNames(aModes);
    for (const CWString& strMode : aModes)
        (void)pModes->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strMode.GetString()));
    GetDlgItem(kEffectsDirectId)->SendMessage(BM_SETCHECK, m_bDecodeDirectly ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(kEffectsSilenceId)->SendMessage(BM_SETCHECK, m_bOmitSilence ? BST_CHECKED : BST_UNCHECKED);
    (void)pModes->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(std::clamp(m_spSettings->betweenTracksMode, 0, 3)));
    // This resets the slider to the mode's range and default position, so the stored gap has to be
    // set after it or it would be lost.
    OnTransitionChange();
    (void)GetDlgItem(kEffectsSliderId)->SendMessage(TBM_SETPOS, TRUE, m_spSettings->betweenTracksMs / 100);
    UpdateGapText();
    CheckDirectDecoding();
    (void)SetTimer(kGapTimer, kGapTimerMs);
    return TRUE;
}

// Slider positions are tenths of a second. Mode 0 runs to 6.0 s and starts at 0.5 s, modes 1 and 2
// run to 16.0 s and start at 4.0 s, and mode 3 is held at 0 with the slider disabled. Changing the
// mode therefore discards the position chosen before.
void CAudioBurningEffects::OnTransitionChange()
{
    const int nMode = static_cast<int>(GetDlgItem(kEffectsModeId)->SendMessage(CB_GETCURSEL));
    CWnd* pSlider = GetDlgItem(kEffectsSliderId);
    const int nMax = nMode == 0 ? 60 : nMode == 3 ? 1 : 160;
    const int nPosition = nMode == 0 ? 5 : nMode == 3 ? 0 : 40;
    pSlider->EnableWindow(nMode != 3 ? TRUE : FALSE);
    (void)pSlider->SendMessage(TBM_SETRANGE, TRUE, MAKELONG(0, nMax));
    (void)pSlider->SendMessage(TBM_SETPOS, TRUE, nPosition);
    SetDlgItemText(kEffectsLabelId, Translate(nMode == 1 || nMode == 2 ? u"Duration:" : u"Gap:").GetString());
    UpdateGapText();
}

// Position 25 is shown as 2.5 s, and 0 as gapless. The timer calls this every 100 ms, which is how
// the text follows the slider, as OnCommand handles no slider notification.
void CAudioBurningEffects::UpdateGapText()
{
    const int nPosition = static_cast<int>(GetDlgItem(kEffectsSliderId)->SendMessage(TBM_GETPOS));
    char szLength[32] = {};
    std::snprintf(szLength, sizeof(szLength), "%.1f s", nPosition / 10.0);
    SetDlgItemText(kEffectsLengthId,
                   (nPosition == 0 ? Translate(u"gapless") : CWString::FromUtf8(szLength)).GetString());
}

void CAudioBurningEffects::CheckDirectDecoding()
{
    if (m_bDecodeDirectly && !AllowsDirectDecoding())
        GetDlgItem(kEffectsDirectId)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
}

// Does more than answer: on a conflict it turns m_bDecodeDirectly off and tells the user which
// settings are to blame. A repeated call then returns false at the first test, so the message is
// not shown twice for one choice.
bool CAudioBurningEffects::AllowsDirectDecoding()
{
    if (!m_bDecodeDirectly)
        return false;
    const bool bDspChanges = DspLengthQuery() && DspLengthQuery()();
    if (!m_bOmitSilence && !bDspChanges)
        return true;
    // Cleared before the message box opens, because the box keeps handling messages and a check
    // made meanwhile must already see direct decoding as off.
    m_bDecodeDirectly = false;
    CWString strText = Translate(u"Direct decoding has been disabled because it's not compatible\nwith the following "
                                 u"DSP setting(s):\n\n");
    if (m_bOmitSilence)
        strText += Translate(u"  - Omit silent sections (this can shorten the length of audio data)\n");
    if (bDspChanges)
        strText += Translate(u"  - Current DSP settings can possibly change the length of the audio data");
    ShowMessageBox(strText, Translate(u"Information"));
    return false;
}

// Converts between slider tenths and stored milliseconds: position 40 is saved as 4000 ms. With
// bRead false the settings are only written to the controls.
void CAudioBurningEffects::StoreControls(bool bRead)
{
    CWnd* pModes = GetDlgItem(kEffectsModeId);
    CWnd* pSlider = GetDlgItem(kEffectsSliderId);
    if (bRead) {
        m_spSettings->betweenTracksMode = static_cast<int>(pModes->SendMessage(CB_GETCURSEL));
        m_spSettings->betweenTracksMs = static_cast<int>(pSlider->SendMessage(TBM_GETPOS)) * 100;
    }
    (void)pModes->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(m_spSettings->betweenTracksMode));
    (void)pSlider->SendMessage(TBM_SETPOS, TRUE, m_spSettings->betweenTracksMs / 100);
}

BOOL CAudioBurningEffects::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = static_cast<int>(LOWORD(wParam));
    if (nId == kEffectsModeId && HIWORD(wParam) == CBN_SELCHANGE) {
        OnTransitionChange();
        return TRUE;
    }
    if (nId == kEffectsDirectId || nId == kEffectsSilenceId) {
        // Either box can create the conflict, so the check follows both: ticking silence omission
        // while direct decoding is on unticks the direct box.
        bool& bFlag = nId == kEffectsDirectId ? m_bDecodeDirectly : m_bOmitSilence;
        bFlag = GetDlgItem(nId)->SendMessage(BM_GETCHECK) == BST_CHECKED;
        CheckDirectDecoding();
        return TRUE;
    }
    if (nId == kEffectsSonwerkId) {
        (void)SendHVCommandArgs(kSonwerkCommand, 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

bool CAudioBurningEffects::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage == WM_TIMER && wParam == kGapTimer) {
        UpdateGapText();
        nResult = 0;
        return true;
    }
    // The timer is stopped while the window still exists, and the message then goes on to the base
    // class.
    if (nMessage == WM_DESTROY)
        (void)KillTimer(kGapTimer);
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}

void CAudioBurningEffects::OnOK()
{
    // Checked again because the DSP settings may have changed since the last click; the rest of
    // the dialog's state is stored afterwards. The direct decoding flag is not put into the
    // settings here but read by ShowAudioBurningEffects.
    CheckDirectDecoding();
    StoreControls(true);
    m_spSettings->trimSilence = m_bOmitSilence ? 1 : 0;
    (void)m_spSettings->Save(kPlayerCoreTransitions);
    CDialog::OnOK();
}

// Returns true when the disc can take the burn. False with an empty message means that no disc
// could be read, so the caller can keep waiting quietly; false with a text names a disc that does
// not fit. Only audio needs a blank disc, while data has to fit into the free space.
bool CheckBurnDisc(ICdWriter& control, bool bAudio, int nRequiredSeconds, int64_t nRequiredBytes, CWString& strMessage)
{
    strMessage.Empty();
    SCdWriterDisc disc;
    if (!control.QueryDisc(disc) || !disc.bPresent)
        return false;
    if (!disc.bWritable) {
        strMessage = Translate(u"The loaded disc is not writable. Please insert a writable CD.");
        return false;
    }
    if (bAudio && !disc.bBlank) {
        strMessage = Translate(u"The loaded disc is not empty. It must be empty for audio mode burning.");
        return false;
    }
    // 333000 free blocks are 681984000 bytes or 4440 seconds. The cast comes before the
    // multiplication because from 1048576 blocks on the product exceeds a 32-bit int. Seconds are
    // rounded down, so a part of a second does not count.
    const int64_t nBytes = int64_t(disc.nFreeBlocks) * kWaitBlockBytes;
    const int nSeconds = disc.nFreeBlocks / kWaitBlocksPerSecond;
    if (bAudio ? nSeconds >= nRequiredSeconds : nBytes >= nRequiredBytes)
        return true;
    const CWString strStart = Translate(u"Capacity of disc is too small. Disc must be of equal or greater size than "
                                        u"first disc used in the burn. ");
    if (bAudio) {
        strMessage = strStart +
                     CWString::FormatNew(Translate(u"Required: %d seconds, disc inserted: %d seconds").GetString(),
                                         nRequiredSeconds, nSeconds);
    } else {
        strMessage = strStart +
                     CWString::FormatNew(Translate(u"Required: %s bytes, disc inserted: %s bytes").GetString(),
                                         Int64Text(nRequiredBytes), Int64Text(nBytes));
    }
    return false;
}

// The writer is held by reference and polled for as long as the dialog is open, so it has to
// outlive it.
CMultipleCopiesDlg::CMultipleCopiesDlg(ICdWriter& control, bool bAudio, const CWString& strLabel, int nRequiredSeconds,
                                       int64_t nRequiredBytes, CWnd* pParent)
    : CDialog(kMultipleCopiesDlgId, pParent),
      m_control(control),
      m_bAudio(bAudio),
      m_strLabel(strLabel),
      m_nRequiredSeconds(nRequiredSeconds),
      m_nRequiredBytes(nRequiredBytes)
{
}

BOOL CMultipleCopiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kMultipleCopiesLabelId, m_strLabel.GetString());
    SetWindowText(m_strCaption.GetString());
    (void)SetTimer(kDiscTimer, kDiscTimerMs);
    return TRUE;
}

// The timer is stopped during the check, because CheckDisc may open a message box whose message
// loop would deliver further ticks and stack up more boxes. It is started again only when the
// dialog stays open.
bool CMultipleCopiesDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage != WM_TIMER || wParam != kDiscTimer)
        return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
    (void)KillTimer(kDiscTimer);
    if (CheckDisc())
        EndDialog(IDOK);
    else
        (void)SetTimer(kDiscTimer, kDiscTimerMs);
    nResult = 0;
    return true;
}

bool CMultipleCopiesDlg::CheckDisc()
{
    CWString strMessage;
    if (CheckBurnDisc(m_control, m_bAudio, m_nRequiredSeconds, m_nRequiredBytes, strMessage))
        return true;
    if (strMessage.IsNotEmpty())
        ShowMessageBox(strMessage, Translate(u"Information"));
    return false;
}

BOOL CEditCDTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kEditCDTextArtistId, m_strArtist.GetString());
    SetDlgItemText(kEditCDTextTitleId, m_strTitle.GetString());
    return TRUE;
}

// The texts are read before the base class ends the dialog; ShowEditCDText fetches them from the
// members after DoModal has returned.
void CEditCDTextDlg::OnOK()
{
    m_strArtist = GetDlgItemText(kEditCDTextArtistId);
    m_strTitle = GetDlgItemText(kEditCDTextTitleId);
    CDialog::OnOK();
}

int ShowBurnComplete()
{
    CBurnCompleteDlg dialog;
    (void)dialog.DoModal();
    return dialog.GetResult();
}

bool WaitForBurnDisc(ICdWriter& control, bool bAudio, const CWString& strLabel, int nRequiredSeconds,
                     int64_t nRequiredBytes, const CWString& strCaption)
{
    CMultipleCopiesDlg dialog(control, bAudio, strLabel, nRequiredSeconds, nRequiredBytes);
    dialog.SetCaption(strCaption);
    return dialog.DoModal() == IDOK;
}

// The strings go in as the starting texts and are overwritten only when the dialog ends with OK.
bool ShowEditCDText(CWString& strArtist, CWString& strTitle)
{
    CEditCDTextDlg dialog(strArtist, strTitle);
    if (dialog.DoModal() != IDOK)
        return false;
    strArtist = dialog.GetArtist();
    strTitle = dialog.GetTitle();
    return true;
}

bool ShowBurnTranscodingOptions()
{
    CBurnTranscodingOptionsDlg dialog;
    return dialog.DoModal() == IDOK;
}

bool ShowAudioBurningEffects(bool& bDecodeDirectly)
{
    CAudioBurningEffects dialog(bDecodeDirectly);
    if (dialog.DoModal() != IDOK)
        return false;
    bDecodeDirectly = dialog.GetDecodeDirectly();
    return true;
}

bool ShowAdvancedISOOptions(int& nLevel)
{
    CAdvancedISOOptions dialog(nLevel);
    if (dialog.DoModal() != IDOK)
        return false;
    nLevel = dialog.GetLevel();
    return true;
}

// Registers the dialog as the answer to a disc overflow, so this has to run before the first one
// is asked about. The function captures nothing and makes a new dialog for each question. What
// DoModal returns is ignored: the choice from 1 to 3 is the whole answer.
void InstallDiscOverflowDialog()
{
    SetDiscOverflowAsker([] {
        CDiscOverflowDlg dialog;
        (void)dialog.DoModal();
        return dialog.GetChoice();
    });
}

bool ShowFileRenameForBurning(const CWStringArray& astrNames, int nLimit)
{
    CFileRenameForBurningDlg dialog(astrNames, nLimit);
    return dialog.DoModal() == IDOK;
}
