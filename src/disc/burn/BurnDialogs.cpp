#include "disc/burn/BurnDialogs.h"

#include <cinttypes>
#include <cstdio>

#include "disc/burn/BurnQueue.h"
#include "disc/burn/BurnTranscoder.h"
#include "disc/burn/DiscNaming.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr UINT_PTR kDiscTimer = 1;
constexpr UINT kDiscTimerMs = 1000;
constexpr int kWaitBlocksPerSecond = 75;
constexpr int64_t kWaitBlockBytes = 2048;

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
    for (const char16_t* pszName : {kMp3EncoderName, kWindowsMediaEncoderName})
        (void)pList->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszName));
    const bool bMp3 = m_pTranscoder->GetCurrentEncoderName() == kMp3EncoderName;
    (void)pList->SendMessage(CB_SETCURSEL, bMp3 ? 0 : 1);
    UpdateControls(m_pTranscoder->GetAudioFormat());
    return TRUE;
}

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

bool ShowAdvancedISOOptions(int& nLevel)
{
    CAdvancedISOOptions dialog(nLevel);
    if (dialog.DoModal() != IDOK)
        return false;
    nLevel = dialog.GetLevel();
    return true;
}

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
